// The product object of one open appointment: which of the product's buttons the appointment
// window's ribbon shows (by the appointment's status: 0 takes no product buttons, 1 has no meeting,
// 2 has a meeting), what a click on them does, and what happens when the item is saved, sent or
// deleted. Controls are told apart by their names (RibbonControls.h).
#pragma once

#include <map>
#include <string>

#include "MernowLib.h"
#include "addin/core/Registration.h"
#include "addin/core/VtableDispatch.h"
#include "platform/atl/Atl.h"
#include "support/MyString.h"

class CKivoAppt : public CComObjectRootEx<CComSingleThreadModel>,
                  public CComCoClass<CKivoAppt, &CLSID_KivoAppt>,
                  public IDispatchImpl<IKivoAppt, &IID_IKivoAppt, &LIBID_MernowLib>,
                  public IDispatchVtableOnly<ICustAdviser>,
                  public IDispatchVtableOnly<ICustCtrl>,
                  public IDispatchVtableOnly<ICustAppt>
{
public:
    CKivoAppt();

    DECLARE_REGISTRY_TABLE(MernowScriptTableOf<ScriptKivoAppt>)
    BEGIN_COM_MAP(CKivoAppt)
    COM_INTERFACE_ENTRY(IKivoAppt)
    COM_INTERFACE_ENTRY2(IDispatch, IKivoAppt)
    COM_INTERFACE_ENTRY(ICustAdviser)
    COM_INTERFACE_ENTRY(ICustCtrl)
    COM_INTERFACE_ENTRY(ICustAppt)
    END_COM_MAP()

    // ICustAdviser: keeps or lets go of the item's appointment service.
    STDMETHOD(UnAdvise)() override;
    STDMETHOD(Advise)(IDispatch* service) override;

    // ICustCtrl
    STDMETHOD(OnDefaultAction)(BSTR controlId) override;
    STDMETHOD(OnGetVisible)(BSTR controlId, VARIANT_BOOL* visible) override;

    // ICustAppt
    STDMETHOD(OnCommit)() override;
    STDMETHOD(OnDelete)() override;
    STDMETHOD(ExecutePreCommand)(BSTR command) override;

    // The control's name (RibbonControlName).
    static CMyString GetControlId(BSTR controlId);
    int GetStatus() const noexcept { return m_status; }

private:
    // Stores the status, sets the visibility of the controls by it and has the ribbon asked again.
    void UpdateStatus(int status);
    static bool HasPACEntry(int index);

    bool m_delegate = false;
    int m_status = 1;
    std::map<std::wstring, bool> m_visibility;
    CComPtr<IAppointmentService> m_service;
};
