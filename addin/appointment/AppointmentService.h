// The service of one attached appointment item: creates the item's product object, advises it with
// itself, and is how the product object and its schedulers read and change the item.
#pragma once

#include "MernowLib.h"
#include "addin/core/Registration.h"
#include "addin/core/VtableDispatch.h"
#include "platform/atl/Atl.h"

class CAppointmentService
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CAppointmentService, &CLSID_AppointmentService>,
      public IDispatchImpl<IAppointmentService, &IID_IAppointmentService, &LIBID_MernowLib>,
      public IDispatchVtableOnly<IRibbonCtrlService>
{
public:
    DECLARE_REGISTRY_TABLE(MernowScriptTableOf<ScriptAppointmentService>)
    BEGIN_COM_MAP(CAppointmentService)
    COM_INTERFACE_ENTRY(IAppointmentService)
    COM_INTERFACE_ENTRY2(IDispatch, IAppointmentService)
    COM_INTERFACE_ENTRY(IRibbonCtrlService)
    END_COM_MAP()

    // Keeps the item and creates and advises its product object; E_FAIL when that cannot be
    // created (the item stays kept).
    HRESULT Init(IDispatch* item);
    // Un-advises the product object and lets go of it and of the item.
    HRESULT Uninit();
    // Both are appointments with the same entry identifier (unsaved ones: the same window).
    static BOOL IsSameId(IDispatch* a, IDispatch* b);
    // The same appointment: the same identifier, start and creation time (within a second) and
    // recurrence state, which tells occurrences of one series apart.
    static BOOL IsSameItem(IDispatch* a, IDispatch* b);
    BOOL IsSameItem(IDispatch* other) const { return IsSameItem(m_item, other); }
    // The product object with a new reference (null after Uninit); E_POINTER for null `out`.
    HRESULT GetCustObj(ICustAppt** out);
    IDispatch* GetItem() const noexcept { return m_item; }

    // IAppointmentService
    STDMETHOD(GetApptInfo)(BSTR* lpbJsonApptInfo) override;
    STDMETHOD(CommitCustMailSeg)(BSTR bstrCustMailSeg, BSTR bstrOldSegId, BSTR* lpbstrNewSegId) override;
    STDMETHOD(StoreData)(BSTR bstrName, BSTR bstrValue) override;
    STDMETHOD(GetStoreData)(BSTR bstrName, BSTR* lpbstrValue) override;
    STDMETHOD(MakeUnsaved)() override;
    STDMETHOD(get_Location)(BSTR* pVal) override;
    STDMETHOD(put_Location)(BSTR newVal) override;
    STDMETHOD(get_Subject)(BSTR* pVal) override;
    STDMETHOD(put_Subject)(BSTR newVal) override;
    STDMETHOD(get_Owner)(BSTR* pVal) override;
    STDMETHOD(GetMeetingRooms)(BSTR* lpbstrRooms) override;
    STDMETHOD(GetParentStoreData)(BSTR bstrName, BSTR* lpbstrValue) override;
    STDMETHOD(CanIdentifySegment)(BSTR segmentId, VARIANT_BOOL* bFind) override;
    STDMETHOD(IsInviteChanged)(BSTR bstrSegId, BSTR newSegment, VARIANT_BOOL* bChanged) override;
    STDMETHOD(CopyKivoSegmentToClipboard)(BSTR bstrSegId) override;
    STDMETHOD(CopyAllContentToClipboard)() override;
    STDMETHOD(GetInvitees)(BSTR* lpbstrInvitees) override;

    // IRibbonCtrlService: has the host ask the ribbon's controls again.
    STDMETHOD(Refresh)() override;

private:
    HRESULT GetText(LPCOLESTR name, BSTR* value) const;
    HRESULT PutText(LPCOLESTR name, BSTR value);

    CComPtr<IDispatch> m_item;
    CComPtr<ICustAppt> m_product;
    CComPtr<ICustAdviser> m_adviser;
};
