// The product object of one explorer window: which of the product's explorer buttons the ribbon
// shows, and what a click on them does. Controls are told apart by their names (RibbonControls.h).
#pragma once

#include "MernowLib.h"
#include "addin/core/Registration.h"
#include "addin/core/VtableDispatch.h"
#include "platform/atl/Atl.h"
#include "support/MyString.h"

class CKivoExp : public CComObjectRootEx<CComSingleThreadModel>,
                 public CComCoClass<CKivoExp, &CLSID_KivoExp>,
                 public IDispatchImpl<IKivoExp, &IID_IKivoExp, &LIBID_MernowLib>,
                 public IDispatchVtableOnly<ICustAdviser>,
                 public IDispatchVtableOnly<ICustCtrl>,
                 public IDispatchVtableOnly<ICustExp>
{
public:
    DECLARE_REGISTRY_TABLE(MernowScriptTableOf<ScriptKivoExp>)
    BEGIN_COM_MAP(CKivoExp)
    COM_INTERFACE_ENTRY(IKivoExp)
    COM_INTERFACE_ENTRY2(IDispatch, IKivoExp)
    COM_INTERFACE_ENTRY(ICustAdviser)
    COM_INTERFACE_ENTRY(ICustCtrl)
    COM_INTERFACE_ENTRY(ICustExp)
    END_COM_MAP()

    // ICustAdviser: keeps or lets go of the window's explorer service.
    STDMETHOD(UnAdvise)() override;
    STDMETHOD(Advise)(IDispatch* service) override;

    // ICustCtrl. A click: a new meeting window (schedule, personal audio conference 1 or 2), an
    // instant meeting or screen share through the meeting client (its errors in a message box),
    // the update check with a report when up to date, or the add-in's data folder opened.
    STDMETHOD(OnDefaultAction)(BSTR controlId) override;
    // Visibility: the log folder never; screen sharing when the client's install folder is
    // known; the update check for users who can elevate; one or two personal audio conference
    // buttons by the number of conferences; everything else always.
    STDMETHOD(OnGetVisible)(BSTR controlId, VARIANT_BOOL* visible) override;

    // The control's name for the visibility rules (RibbonControlName).
    static CMyString GetControlId(BSTR controlId);

private:
    static bool IsVisible(const CMyString& button);
    void RunAction(const CMyString& button);
    void NewMeetingWindow(AUTO_SCHEDULE_MEETING_TYPE type);
    static void StartInstantMeeting(int kind);
    static void OpenLogFolder();

    CComPtr<IExplorerService> m_service;
};
