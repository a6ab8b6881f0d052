// The product object of one open appointment: which of the product's buttons the appointment
// window's ribbon shows, what a click on them does, and what happens when the item is saved, sent or
// deleted or opens with a pre-command. It owns the appointment's two schedulers: the online-meeting
// scheduler and the personal-audio-conference scheduler.
//
// Its status drives the buttons: 0 the appointment takes no meeting buttons (an occurrence of a
// series whose master has the meeting), 1 no meeting, 2 a meeting is attached. Controls are told
// apart by their names (RibbonControls.h): clicks compare them ignoring case, the visibility rules
// look them up exactly.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "MernowLib.h"
#include "addin/appointment/InternalKivoScheduler.h"
#include "addin/appointment/PACMeetingScheduler.h"
#include "addin/core/AddinState.h"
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

    void FinalRelease() noexcept;

    // The add-in state, handed by whoever made the object before it is advised, and passed on to
    // its schedulers: the user's conferences and the users one schedules for (none, or gone: no
    // conferences, no delegate).
    void SetAddinState(CAddinStateRef addinState) noexcept;

    // ICustAdviser: binds the appointment's service and schedulers and sets the status, or lets
    // go of them.
    STDMETHOD(UnAdvise)() override;
    STDMETHOD(Advise)(IDispatch* service) override;

    // ICustCtrl: "add" attaches a meeting, "setting" shows its options, "cancel" cancels it,
    // "pac1"/"pacDefault" and "pac2" put a personal audio conference in. S_OK whatever happened.
    STDMETHOD(OnDefaultAction)(BSTR controlId) override;
    // E_INVALIDARG for a null `visible`.
    STDMETHOD(OnGetVisible)(BSTR controlId, VARIANT_BOOL* visible) override;

    // ICustAppt: with a meeting, the scheduler's commit or deletion (its result); S_OK otherwise.
    STDMETHOD(OnCommit)() override;
    STDMETHOD(OnDelete)() override;
    // "toKivoMeeting", "updateKivoMeeting", "SchedulePAC1", "SchedulePAC2" (ignoring case).
    STDMETHOD(ExecutePreCommand)(BSTR command) override;

    // The control's name (RibbonControlName).
    static CMyString GetControlId(BSTR controlId);
    int GetStatus() const noexcept { return m_status; }
    // The appointment's organizer is one of the users the signed-in user schedules for.
    bool IsDelegateOrganizer() const;

private:
    // Stores the status, sets the visibility of the controls by it and has the ribbon asked again.
    void UpdateStatus(int status);
    void RunButton(const CMyString& button);
    static void FocusEditorChild();
    // One of the users the signed-in user schedules for is among the owners of the Owner JSON.
    bool IsBossOwner(const CMyString& owner) const;
    // Whether the user's first and second personal audio conferences exist, from one reading of the
    // configuration.
    std::pair<bool, bool> PACEntries() const;

    CAddinStateRef m_addinState;
    COnlineMeetingSchedulerRef m_proxy;
    CPACMeetingScheduler m_pac;
    bool m_delegate = false;
    int m_status = 1;
    std::map<std::wstring, bool> m_visibility;
    CComPtr<IAppointmentService> m_service;
};
