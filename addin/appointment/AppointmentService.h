// The service of one attached appointment item: creates the item's product object, advises it with
// itself, and is how the product object and its schedulers read and change the item: the
// appointment's data as JSON, its rooms and invitees, the mailbox owner's addresses, the invitation
// segment of the body and the named values kept on the item.
//
// Appointment JSON (GetApptInfo, styled): "subject", "startTime" (UTC unix seconds as decimal
// text), "duration" (minutes as text), "recurrence" (a series master), "recurrenceState"
// ("notRecurring", "master", "occurrence", "exception"; absent for other states), "timezone" (the
// start time zone's identifier, empty without one). Rooms JSON (styled): [{"displayName"}] sorted
// and each name once, or null. Invitees JSON (styled): [{"displayName", "email"}] in the reverse
// order of the recipients. Owner JSON (compact): [{"smtp"}], at most 30.
//
// Exchange addresses become SMTP addresses through the add-in's address cache (ex2smtp.json), else
// the session's address book; the mailbox owner's distinguished name comes from the item's store
// entry identifier.
#pragma once

#include <cstddef>
#include <vector>

#include "MernowLib.h"
#include "addin/core/AddinState.h"
#include "addin/core/LoadedRibbons.h"
#include "addin/core/ProductObjects.h"
#include "addin/core/Registration.h"
#include "addin/core/VtableDispatch.h"
#include "platform/atl/Atl.h"
#include "support/MyString.h"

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
    // created (the item stays kept). The ribbons (none: a refresh does nothing) must outlive the
    // service. The add-in state gives the body editors' settings and the address cache, and is
    // handed on to the product object (none, or gone: the defaults, no cache).
    HRESULT Init(IDispatch* item, CLoadedRibbons* ribbons = nullptr,
                 CAddinStateRef addinState = CAddinStateRef());
    // Un-advises the product object and lets go of it and of the item.
    HRESULT Uninit();
    // What IsSameId reads of one item, read once where one item is compared with many (finding it
    // among the attached ones); its window is asked for when first needed.
    class CItemProbe
    {
    public:
        explicit CItemProbe(IDispatch* item);
        IDispatch* Item() const noexcept { return m_item; }
        bool IsAppointment() const noexcept { return m_appointment; }
        const CComBSTR& EntryId() const noexcept { return m_entryId; }
        // Null when the item has no window.
        IDispatch* Window() const;

    private:
        IDispatch* m_item;
        bool m_appointment;
        CComBSTR m_entryId;
        mutable bool m_windowRead = false;
        mutable CComPtr<IDispatch> m_window;
    };

    // Both are appointments with the same entry identifier (unsaved ones: the same window).
    static BOOL IsSameId(IDispatch* a, IDispatch* b);
    static BOOL IsSameId(const CItemProbe& a, const CItemProbe& b);
    // The same appointment: the same identifier, start and creation time (within a second) and
    // recurrence state, which tells occurrences of one series apart.
    static BOOL IsSameItem(IDispatch* a, IDispatch* b);
    static BOOL IsSameItem(const CItemProbe& a, const CItemProbe& b);
    BOOL IsSameItem(IDispatch* other) const { return IsSameItem(m_item, other); }
    BOOL IsSameItem(const CItemProbe& other) const;
    // The product object with a new reference (null after Uninit); E_POINTER for null `out`.
    HRESULT GetCustObj(ICustAppt** out);
    IDispatch* GetItem() const noexcept { return m_item; }

    // IAppointmentService
    STDMETHOD(GetApptInfo)(BSTR* lpbJsonApptInfo) override;
    // Writes, replaces or removes the invitation: S_OK when done, S_FALSE when the previous
    // invitation could not be found and stays in the body, E_FAIL when nothing could be written.
    // The new identifier is handed out whenever the body holds a new invitation.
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

    // Names of the item's sendable resource recipients, last recipient first.
    virtual HRESULT GetResourceNames(std::vector<CMyString>& names);

    // Address look-ups on this service's item.

    // SMTP addresses of the owner of the mailbox that holds the item.
    HRESULT GetOwner(std::vector<CMyString>& addresses);
    // SMTP addresses of an Exchange address: from the cache, else through the address book.
    HRESULT ResolveName(const CMyString& exchangeAddress, std::vector<CMyString>& addresses);
    // SMTP addresses of the default directory's entries that match by ambiguous name resolution
    // (at most 32 entries).
    HRESULT SearchAddressBook(const CMyString& exchangeAddress, std::vector<CMyString>& addresses);

    // The mailbox's distinguished name in an Exchange store entry identifier; empty when the bytes
    // are no such identifier (another store provider, a short or malformed identifier).
    static HRESULT GetExAddressFromEntryID(const BYTE* bytes, size_t size, CMyString& address);
    // The part after the first colon of a proxy address ("SMTP:a@b" gives "a@b"); empty without one.
    static CMyString StripAddressType(const CMyString& proxyAddress);
    // Appends an address holding an at sign that the list does not hold yet (without regard to case).
    static void AddSmtpAddress(const CMyString& address, std::vector<CMyString>& addresses);

    // Built for the host's meeting fields; nothing calls them yet.

    // The meeting's global object identifier as upper-case hexadecimal.
    static HRESULT GetCleanGlobalObjectId(IDispatch* item, CMyString& text);
    // Names of the item's blind-copy recipients (the host keeps resources so).
    HRESULT GetBccRecipientNames(std::vector<CMyString>& names);

private:
    HRESULT GetText(LPCOLESTR name, BSTR* value) const;
    HRESULT PutText(LPCOLESTR name, BSTR value);

    CLoadedRibbons* m_ribbons = nullptr;
    CAddinStateRef m_addinState;
    CComPtr<IDispatch> m_item;
    CAdvisedProduct<ICustAppt> m_product;
    CMyString m_owner;
};
