// One appointment's link to the scheduling component's scheduler object: hands it the meeting key
// and the appointment as JSON, has it create, update or delete the meeting, and writes the result
// back into the appointment through its service (meeting key and invitation id as stored values,
// the invitation in the body, the join link and rooms in the location, the subject when there is
// none). It also decides when a saved or sent appointment needs its meeting committed again.
//
//     COnlineMeetingSchedulerRef scheduler;
//     CreateKivoSchedulerProxy(&owner, &scheduler);   // or through the product's factory
//     scheduler->Attach(service);
//     scheduler->OnAttach(0);                          // the user added a meeting
//     scheduler->Detach();
#pragma once

#include <vector>

#include "KivoSchedulerLib.h"
#include "MernowLib.h"
#include "addin/appointment/InternalKivoScheduler.h"
#include "addin/core/AddinState.h"
#include "addin/core/Registration.h"
#include "platform/atl/Atl.h"
#include "support/MyString.h"

class CMeetingInfo;

class CKivoSchedulerProxy
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CKivoSchedulerProxy, &CLSID_KivoSchedulerProxy>,
      public IDispatchImpl<IKivoSchedulerProxy, &IID_IKivoSchedulerProxy, &LIBID_MernowLib>,
      public IKivoSchedulerSink,
      public IOnlineMeetingScheduler
{
public:
    DECLARE_REGISTRY_TABLE(MernowScriptTableOf<ScriptKivoSchedulerProxy>)
    BEGIN_COM_MAP(CKivoSchedulerProxy)
    COM_INTERFACE_ENTRY(IKivoSchedulerProxy)
    COM_INTERFACE_ENTRY2(IDispatch, IKivoSchedulerProxy)
    COM_INTERFACE_ENTRY(IKivoSchedulerSink)
    END_COM_MAP()

    // The add-in state, handed by whoever made the proxy: the signed-in user's profile, the
    // location setting and the texts of the messages (none, or gone: a profile with nothing in it,
    // the setting off, the proxy's own texts).
    void SetAddinState(CAddinStateRef addinState) noexcept { m_addinState = addinState; }

    // IInternalKivoScheduler. Every operation that needs the component's scheduler object fails
    // with E_FAIL, changing nothing, when that object could not be made.

    // Keeps the service, makes the scheduler object and reads the stored meeting.
    HRESULT Attach(IAppointmentService* service) override;
    void Detach() override;
    HRESULT OnAttach(int index) override;
    HRESULT OnDetach() override;
    HRESULT OnChangeSetting() override;
    // Runs a pending pre-command, or commits again when the appointment changed or runs long.
    HRESULT OnCommit() override;
    // "toKivoMeeting" and "updateKivoMeeting" become the pending command and run; others do nothing.
    HRESULT ExecutePreCommand(const CMyString& command) override;

    // IOnlineMeetingScheduler
    bool HasMeetingKey() const override { return !m_meetingKey.IsEmpty(); }
    bool IsSeriesMeetingOccurrence() override;
    CMyString GetOwner() const override { return m_owner; }

    // IKivoSchedulerSink: the proxy never advises itself.
    STDMETHOD(Notify)(SINK_TYPE sinkType, BSTR more) override;

    bool IsOccurrence() const noexcept { return m_occurrence; }
    bool ParentHasMeetingKey();
    const CMyString& GetPendingCommand() const noexcept { return m_pendingCommand; }

    // The road: commits with the options window shown as `showType` asks and writes the meeting
    // back. E_ABORT when the user cancelled; any failure leaves the appointment as it was. S_FALSE:
    // the meeting is committed and its key stored, but its invitation could not be written yet (the
    // user was told; the next save writes it).
    HRESULT UpdateSettingAndCommit(SETTING_DIALOG_SHOW_TYPE showType, bool checkSegment);
    HRESULT DeleteMeeting();

    bool AnythingChanged();
    bool IsApptInfoChanged(const CMyString& previous, const CMyString& current) const;
    bool ExceedMinutesLimit();

    CMyString BuildKivoInfo() const;
    CMyString BuildApptInfo();

private:
    HRESULT SendMeetingInfo();
    HRESULT ReadCommittedMeeting(CMeetingInfo& meeting);
    HRESULT KeepUnreadMeeting(const CMeetingInfo& meeting);
    HRESULT WriteMeetingBack(const CMeetingInfo& meeting, bool checkSegment, bool hadKey);
    long CheckOldSegment(const CMyString& oldSegmentId, const CMyString& segment);
    // A message box with text `textId` of the resource library (a text of its own when the library
    // has none).
    void TellUser(UINT textId);
    // The component's action error in a message box; without one, text `fallbackText` of the
    // resource library (0: no box).
    void ShowActionError(UINT fallbackText = 0);
    void UpdateLocation(const CMeetingInfo& meeting, const CMyString& rooms);
    bool IsLinkInLocation(const CMyString& location, const CMeetingInfo& meeting,
                          const CMyString& personalLink) const;
    void SetSubjectIfEmpty(const CMyString& subject);
    void ReadAppointmentState();

    CMyString GetStoreData(const wchar_t* name);
    void StoreData(const wchar_t* name, const CMyString& value);
    CMyString GetApptInfo();
    CMyString GetMeetingRooms();
    CMyString GetStoredSegmentId() { return GetStoreData(L"ovInfo"); }

    CAddinStateRef m_addinState;
    CComPtr<IAppointmentService> m_service;
    CComPtr<IKivoScheduler> m_scheduler;
    CMyString m_meetingKey;
    CMyString m_lastApptInfo;
    CMyString m_lastRooms;
    CMyString m_owner;
    CMyString m_pendingCommand;
    bool m_occurrence = false;
};

// A new proxy for the product object, handed the add-in state: `owner` receives the reference that
// keeps it alive.
HRESULT CreateKivoSchedulerProxy(IUnknown** owner, IOnlineMeetingScheduler** scheduler,
                                 CAddinStateRef addinState = CAddinStateRef()) noexcept;
