#pragma once

// The COM object behind IKivoScheduler: one per appointment window of the add-in. It keeps the
// meeting key and the appointment the add-in hands over, the meeting's options between calls, the
// last committed meeting and the last error text.

#include "KivoSchedulerLib.h"
#include "platform/atl/Atl.h"
#include "scheduler/SchedulerSink.h"
#include "support/MyString.h"

class CKivoScheduler : public CComObjectRootEx<CComSingleThreadModel>,
                       public CComCoClass<CKivoScheduler, &CLSID_KivoScheduler>,
                       public CSchedulerSinkSource<IKivoScheduler>
{
public:
    DECLARE_REGISTRY_CLASS(&CLSID_KivoScheduler, L"Ostrel.KivoScheduler", L"Ostrel.KivoScheduler.1",
                           L"KivoScheduler Class", L"Apartment", &LIBID_KivoSchedulerLib, false)

    BEGIN_COM_MAP(CKivoScheduler)
    COM_INTERFACE_ENTRY(IKivoScheduler)
    END_COM_MAP()

    CKivoScheduler();
    virtual ~CKivoScheduler();

    STDMETHOD(SetMeetingInfo)(BSTR kivoInfo, BSTR apptInfo) override;
    STDMETHOD(GetMeetingInfo)(__int64 hWndParent, BSTR* lpbstrMeetingInfo) override;
    STDMETHOD(Commit)(__int64 hWndParent, SETTING_DIALOG_SHOW_TYPE bDlgShowType) override;
    STDMETHOD(Delete)(__int64 hWndParent) override;
    STDMETHOD(GetActionError)(BSTR* lpbstrError) override;
    STDMETHOD(WarningAsNeeded)(long msgid) override;

    // What the object holds (compact JSON texts end with a line feed).
    const CMyString& GetMeetingKey() const { return m_meetingKey; }
    const CMyString& GetAppointment() const { return m_appointment; }
    const CMyString& GetOwner() const { return m_owner; }
    const CMyString& GetInvitees() const { return m_invitees; }

    // Reads "meetingKey"; a text without it keeps the key. False, changing nothing, for a text that
    // does not parse (an empty text is no text and true).
    bool SetKivoInfo(const CMyString& text);
    // Takes "owner" and "invitees" out and keeps the rest as the appointment. False, changing nothing,
    // for a text that is no JSON object (an empty text is no text and true).
    bool SetApptInfo(const CMyString& text);

    // The commit road: profile, settings, options window, duration warning, commit.
    HRESULT UpdateSettingAndCommit(HWND parent, SETTING_DIALOG_SHOW_TYPE showType);
    HRESULT CommitKivoMeeting(HWND parent);
    // True when the meeting is gone (or there was none).
    bool DeleteScheduledMeeting(HWND parent);
    // Fills the settings (and the meeting message) from the meeting of key, or from the defaults of a
    // new meeting without key; false, with the action error set and the held ones kept, when the
    // meeting could not be fetched or cannot be used.
    bool GetSetting(HWND parent, const CMyString& key);
    // Fetches the profile once per object; true when the client's profile is held. False, with the
    // action error set, when none is held or the client's reply could not be taken.
    bool UpdateUserProfile(HWND parent);
    bool ShouldUsePmiSettings();
    bool NeedDurationWarning() const;
    bool AnythingChanged();
    static bool IsAppointmentChanged(const CMyString& previous, const CMyString& current);

private:
    // How fetching a meeting's settings ended.
    enum class SettingsFetch
    {
        Taken,
        Cancelled, // by the user, or the wait dialog showed why
        Failed,
        Refused, // the meeting came back beyond what can be taken
    };
    // GetSetting, telling how it ended.
    SettingsFetch FetchSettings(HWND parent, const CMyString& key);
    // False, with the action error set, when there is no link to the meeting client.
    bool RequireLink();
    // False, with the action error set, when the meeting key may not enter a request.
    bool RequireUsableKey();

    CMyString m_settings;
    CMyString m_meetingKey;
    CMyString m_lastCommittedSettings;
    CMyString m_owner;
    CMyString m_invitees;
    bool m_profileFetched = false;
    CMyString m_appointment;
    CMyString m_lastCommittedAppointment;
    CMyString m_actionError;
    CMyString m_meetingMessage;
    bool m_durationWarningShown = false;
    // The last commit was accepted but its meeting not read back: the next GetMeetingInfo answers
    // S_FALSE with a message that carries the key alone.
    bool m_keyOnlyPending = false;
};
