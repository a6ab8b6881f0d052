#pragma once

// The options of one meeting as the meeting options window holds them: their defaults for the user
// (profile, configuration and, when the user chose not to see the window, the saved defaults file),
// and the meeting-options JSON through which the scheduler hands them in and takes them out.
//
//     CMeetingOptionsData options(ownerJson);     // the user's defaults
//     options.SetData(lastCommittedOptions);      // a meeting's options
//     CMyString json;
//     options.GetData(json);
//
// Members of the JSON this object does not handle travel on unchanged from SetData to GetData, and so
// do the meeting's tracking fields that the account does not define. The
// options the meeting client offers only in some versions (recording, mute on entry, alternative
// hosts, dial-in countries) are written only while the client reports them.

#include "records/AudioOption.h"
#include "scheduler/BuddyInfo.h"
#include "records/SettingRecords.h"
#include "support/MyString.h"

#include <json/value.h>
#include <windows.h>

#include <map>
#include <vector>

class CMeetingOptionsData
{
public:
    // The defaults of a new meeting of this organizer (compact JSON of the appointment's "owner").
    explicit CMeetingOptionsData(const CMyString& organizer);
    virtual ~CMeetingOptionsData();
    CMeetingOptionsData(const CMeetingOptionsData&) = delete;
    CMeetingOptionsData& operator=(const CMeetingOptionsData&) = delete;

    // Takes the options of a meeting-options text. An empty text changes nothing (S_OK); a text that
    // cannot be a meeting's options (MeetingOptionsCheck.h) changes nothing either: E_INVALIDARG, the
    // reason logged and handed out when asked for.
    HRESULT SetData(const CMyString& settingsJson, CMyString* refusal = nullptr);
    // The held options as compact JSON (one line ending in a line feed).
    void GetData(CMyString& out);
    // Whether two meeting-options texts differ in anything the meeting client keeps. An empty text or
    // one that does not parse counts as a change.
    static bool IsSettingChanged(const CMyString& first, const CMyString& second);

    // Whether the user wants the window shown (the show switch of the user scheduled for).
    bool IsShowSetting() const;
    bool IsUsePMI() const { return m_usePmi; }
    void SetMeetingKey(const CMyString& key) { m_meetingKey = key; }
    // A JSON array of {"displayName", "email"}; entries missing either are skipped.
    void SetInvitees(const CMyString& inviteesJson);
    // The appointment JSON; its "duration" text gives the length in minutes.
    void SetApptInfo(const CMyString& apptJson);

    // What Continue would leave out of the meeting: the meeting's tracking fields that the account no
    // longer defines beyond the room a meeting has (service_limits::kMeetingTrackingFields), the last
    // ones first; said to the user where they choose. Empty when nothing is left out.
    CMyString LeftOutNotice() const;

    // The options that the meeting client (and the user's account) offer, asked afresh each time.
    static bool IsLocalRecordingOffered();
    static bool IsCloudRecordingOffered();
    static bool IsMuteOnEntryOffered();
    static bool IsAlternateHostsOffered();
    static bool IsDialinCountriesOffered();

protected:
    // The defaults of the user configuration and of the profile record; run by the constructor and
    // again when the user leaves the personal meeting.
    void ApplyConfigDefaults();
    void ApplyProfileDefaults();
    // The e-mail of the user the meeting is scheduled for when the organizer is one of the bosses;
    // else null.
    const wchar_t* BossEmail() const;
    // 3rd party without its permission becomes both, both without telephone audio becomes VoIP.
    int NormalisedAudioOption(int option) const;
    // The display name of an e-mail: the last invitee with that e-mail (ignoring case), else the e-mail.
    CMyString DisplayNameOf(const CMyString& email) const;
    // Why an alternative host would not be sent, said to the user; empty when it would. The hosts the
    // meeting came with are sent as they came; any other must be an e-mail address of at most
    // service_limits::kEmail characters (blanks at its ends not counted).
    CMyString AlternateHostRefusal(const CMyString& chosen) const;
    // Whether the meeting came with this very host.
    bool IsHeldAlternateHost(const CMyString& host) const;
    // The address sent for a chosen alternative host: one the meeting came with as it came, any other
    // without blanks at its ends.
    CMyString SentAlternateHost(const CMyString& chosen) const;
    // The meeting's alternative hosts the window shows as people: each that is more than blanks, once.
    // The others are not shown and go back as they came, after the chosen ones: blank ones always, a
    // repeat while the host it repeats stays chosen.
    std::vector<CMyString> ShownAlternateHosts() const;
    std::vector<CMyString> UnshownAlternateHosts() const;
    // The people the window may show: a meeting's room for alternative hosts less the unshown ones.
    size_t AlternateHostRoom() const;
    // The chosen people, in their order, become the meeting's alternative hosts as they are sent, with
    // the unshown ones after them; the chosen ones the meeting would not take are not sent.
    void TakeChosenAlternateHosts(const std::vector<CMyString>& chosen);

    // Option values.
    bool m_joinBeforeHost = false;
    bool m_muteOnEntry = false;
    bool m_hostVideo = false;
    bool m_participantsVideo = false;
    int m_audioOption = kAudioBoth;
    bool m_passwordOn = false;
    CMyString m_password;
    bool m_usePmi = false;
    bool m_signedInUsersOnly = false;
    bool m_telephonyAllowed = true;
    bool m_thirdPartyAudioAllowed = false;
    CMyString m_thirdPartyAudio;
    CMyString m_joinDomains;
    bool m_localRecording = false;
    bool m_cloudRecording = false;
    std::vector<CMyString> m_alternateHosts;
    std::vector<TrackingFieldInfo> m_trackingFields;
    // Entries of the meeting's "trackingFields" for fields the account does not define, sent back as
    // they came.
    Json::Value m_otherTrackingFields{Json::arrayValue};
    DialinCountryInfo m_dialinCountries;
    BossInfo m_scheduleFor;

    // Other state.
    Json::Value m_held;
    CMyString m_organizer;
    CMyString m_meetingKey;
    CMyString m_personalMeetingNumber;
    int m_apptDuration = 0;
    bool m_organizerIsBoss = false;
    bool m_hasBosses = false;
    std::vector<BossInfo> m_bosses;
    bool m_doNotShow = false;
    CMyString m_showSettingUser; // whose show switch m_doNotShow was read from (empty: the user's own)
    bool m_durationWarning = true;
    std::vector<BuddyInfo> m_invitees;
    std::map<CMyString, CMyString> m_countryNameByCode;
    std::map<CMyString, CMyString> m_countryCodeByName;
    UpgradeLinkInfo m_upgradeInfo;

private:
    void ReadSavedDefaults();
    void TakeMeetingValues(const Json::Value& settings);
    void TakeUserValues();
    void TakeGatedValues(const Json::Value& settings);
    // The meeting's values of the account's tracking fields; its entries for fields the account does
    // not define are kept as they are.
    void TakeTrackingValues(const Json::Value& entries);
    // The account's field of that id, the occurrence-th of them; null when there is none.
    TrackingFieldInfo* AccountTrackingField(const CMyString& id, size_t occurrence);
    // The meeting's other fields sent back, and those left out for want of room.
    size_t KeptTrackingFieldCount() const;
    size_t LeftOutTrackingFieldCount() const;
    // The account's fields with their values, then as many of the meeting's others as there is room for.
    Json::Value TrackingFieldsToWrite() const;
    void WriteGatedValues();
    // The held alternative hosts the window shows and those it does not, each in their order.
    void SortAlternateHosts(std::vector<CMyString>* shown, std::vector<CMyString>* unshown) const;
    // The meeting's audio switches, when it came with them, agree with the audio option sent: as they
    // came when they already do, else as the option gives them.
    void WriteAudioSwitchesOfOption();
};

// Six digits of a new GUID, for a meeting password made by default; empty when no GUID can be made.
CMyString MakeRandomMeetingPassword();
