#pragma once

// A stand-in for the meeting options window and the warning dialog that shows no window: it keeps
// the options the scheduler hands it, starts a new meeting from the user's defaults (the profile's
// configuration, or the saved defaults file when the user asked not to see the window), reads the
// show setting and the warning switches as the real windows do, and answers every ShowModal at once:
// continue (and OK) unless a test scripted something else.
//
//     CStandInScript::QueueOptionsAnswer(kOptionsContinue, L"{\"enableJBH\":true}"); // the user's change
//     CStandInScript::QueueWarningAnswer(kWarningBack);
//     ... code that shows the windows ...
//     CStandInScript::Shown();   // what was shown, in order
//
// Options that depend on a capability of the meeting client (recording, mute on entry, alternative
// hosts, dial-in countries) are taken from an answer only when the client offers them.

#include "scheduler/BuddyInfo.h"
#include "scheduler/MeetingOptionsUi.h"
#include "scheduler/records/SettingRecords.h"

#include <json/value.h>

#include <vector>

// One window the stand-in "showed".
struct CStandInShowing
{
    bool warning = false;
    int warningId = 0;
    HWND parent = nullptr;
    CMyString settings;   // the options window's data when it was shown
    CMyString meetingKey; // the options window's meeting key
};

// Test seam: the answers of the stand-in's windows and a record of what they showed. The answers are
// used in order; without one left, the options window continues unchanged and a warning is confirmed.
class CStandInScript
{
public:
    // changesJson: members that replace the options, as the user's choices would.
    static void QueueOptionsAnswer(int result, const CMyString& changesJson = CMyString());
    static void QueueWarningAnswer(int result);
    // Forgets the answers left and what was shown.
    static void Clear();
    static const std::vector<CStandInShowing>& Shown();
    static size_t PendingAnswers();
};

class CStandInOptionsWindow : public IMeetingOptionsWindow
{
public:
    explicit CStandInOptionsWindow(const CMyString& ownerJson);

    void SetData(const CMyString& settingsJson) override;
    CMyString GetData() override;
    void SetInvitees(const CMyString& inviteesJson) override;
    void SetMeetingKey(const CMyString& meetingKey) override { m_meetingKey = meetingKey; }
    // The duration matters only to the real window's own warning.
    void SetApptInfo(const CMyString&) override {}
    bool IsShowSetting() override;
    bool IsUsePMI() override;
    int ShowModal(HWND parent) override;

    // The e-mail of the user the meeting is scheduled for when the organizer is one; else null.
    const wchar_t* ScheduleForEmail() const;

private:
    void SetDefaults();
    void ReadSavedDefaults();
    void ApplyChanges(const Json::Value& changes);
    bool IsOffered(const std::string& member) const;
    void TakeAlternateHosts(const Json::Value& hosts) const;

    CMyString m_owner;
    BossInfo m_boss;
    bool m_organizerIsBoss = false;
    Json::Value m_held;
    Json::Value m_options;
    std::vector<BuddyInfo> m_invitees;
    CMyString m_meetingKey;
};

class CStandInWarningDialog : public IWarningDialog
{
public:
    explicit CStandInWarningDialog(int warningId) : m_warningId(warningId) {}

    int ShowModal() override;

    // The user's switch of the warning: HKCU "warning_<id>"; absent counts as on.
    static bool IsWarningEnabled(int warningId);

private:
    int m_warningId;
};

class CStandInOptionsUi : public IMeetingOptionsUi
{
public:
    std::unique_ptr<IMeetingOptionsWindow> CreateOptionsWindow(const CMyString& ownerJson) override;
    bool IsSettingChanged(const CMyString& first, const CMyString& second) override;
    bool IsWarningEnabled(int warningId) override;
    std::unique_ptr<IWarningDialog> CreateWarningDialog(int warningId) override;
};
