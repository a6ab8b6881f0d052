/*
 * Holds the options of one meeting while the options window edits them. The constructor fills
 * defaults from the user's configuration, then from the profile, then from the saved defaults file
 * through SetData when the user chose not to see the window. SetData checks an options text, keeps
 * the whole object in m_held and takes its values in three ordered steps. GetData writes the
 * edited members back over m_held, so members the window does not read travel on unchanged.
 * Alternative hosts and tracking fields are held within the service limits, and entries the window
 * does not show go back as they came.
 */
#include "options/window/MeetingOptionsData.h"

#include "options/window/CountryTable.h"
#include "options/window/DefaultSettingsFile.h"
#include "records/MeetingOptionsCheck.h"
#include "records/ServiceLimits.h"
#include "options/window/OptionsContext.h"
#include "scheduler/ClientCapabilities.h"
#include "scheduler/InviteeList.h"
#include "records/JsonText.h"
#include "records/SettingsHelpers.h"
#include "records/WarningSwitch.h"
#include "support/Log.h"

#include <objbase.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace
{

// Six digits, within the ten characters the password check admits.
constexpr int kPasswordLength = 6;
// A GUID has 32 hexadecimal digits; nearly always six of them are decimal, and a few more GUIDs
// make up for the rare one that has fewer.
constexpr int kPasswordGuidTries = 4;

// Leaves out unchanged when the member is missing or is no boolean, so the default already set
// stays.
void TakeBool(const Json::Value& settings, const char* name, bool& out)
{
    const Json::Value* value = FindMember(settings, name);
    if (value && value->isBool())
        out = value->asBool();
}

// Any present member is converted by ReadBool, whatever its JSON type; only a missing member
// leaves out unchanged.
void TakeBoolOfAnyType(const Json::Value& settings, const char* name, bool& out)
{
    if (const Json::Value* value = FindMember(settings, name))
        out = ReadBool(*value);
}

void TakeTextList(const Json::Value& list, std::vector<CMyString>& out)
{
    // Cleared first, so a member that is no array empties the list rather than keeping the old
    // one.
    out.clear();
    if (!list.isArray())
        return;
    for (const Json::Value& item : list)
        out.push_back(ReadText(item));
}

Json::Value JsonText(const CMyString& text)
{
    return Json::Value(text.ToUtf8());
}

Json::Value JsonTextList(const std::vector<CMyString>& texts)
{
    Json::Value list(Json::arrayValue);
    for (const CMyString& text : texts)
        list.append(JsonText(text));
    return list;
}

Json::Value TrackingFieldsJson(const std::vector<TrackingFieldInfo>& fields)
{
    Json::Value list(Json::arrayValue);
    for (const TrackingFieldInfo& field : fields)
    {
        Json::Value entry(Json::objectValue);
        entry["id"] = JsonText(field.id);
        entry["mtValue"] = JsonText(field.mtValue);
        entry["trackingField"] = JsonText(field.trackingField);
        entry["trackingValue"] = JsonText(field.trackingValue);
        // The required flag is written as a JSON boolean and the other members as UTF-8 strings.
        entry["required"] = field.required;
        list.append(entry);
    }
    return list;
}

bool IsBlank(CMyString text)
{
    // The copy is trimmed, so the caller's text stays as it was and a text of blanks alone counts
    // as blank.
    text.TrimSpaces();
    return text.IsEmpty();
}

const UserConfig& Config()
{
    return OptionsContext().Config();
}

const CUserProfile& Profile()
{
    return OptionsContext().Profile();
}

} // namespace

CMyString MakeRandomMeetingPassword()
{
    CMyString password;
    // Stops at six digits, after four GUIDs, or when CoCreateGuid fails, so the result can be
    // shorter than six digits or empty.
    for (int attempt = 0; attempt < kPasswordGuidTries && password.GetLength() < kPasswordLength; ++attempt)
    {
        GUID guid = {};
        if (FAILED(CoCreateGuid(&guid)))
            break;
        CMyString text;
        // Only the digits 0-9 of the hexadecimal text are kept, in order: "3F2A9C01-..." gives 3,
        // 2, 9, 0, 1 and then one digit from the next group.
        text.Format(L"%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", guid.Data1, guid.Data2, guid.Data3,
                    guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                    guid.Data4[6], guid.Data4[7]);
        for (int i = 0; i < text.GetLength() && password.GetLength() < kPasswordLength; ++i)
        {
            if (text.GetAt(i) >= L'0' && text.GetAt(i) <= L'9')
                password += text.GetAt(i);
        }
    }
    return password;
}

CMeetingOptionsData::CMeetingOptionsData(const CMyString& organizer)
    : m_held(Json::objectValue), m_organizer(organizer)
{
    CAutoFunTrace trace(L"CUiSettingWnd::CUiSettingWnd");
    ReadCountryTable(OptionsContext().ResourceText(kCountryTableId, "JSON"), m_countryNameByCode,
                     m_countryCodeByName);
    // ApplyConfigDefaults must run first, because it sets m_organizerIsBoss and m_scheduleFor,
    // which BossEmail reads below.
    ApplyConfigDefaults();
    ApplyProfileDefaults();
    // Also a new meeting that no SetData reaches offers only audio the account allows.
    m_audioOption = NormalisedAudioOption(m_audioOption);
    // Records whose switch was read, so that IsShowSetting can tell whether the switch still
    // applies.
    m_showSettingUser = BossEmail() ? BossEmail() : L"";
    m_doNotShow = !ReadShowSetting(BossEmail());
    // The saved defaults are read only when the window is not shown, and they then override the
    // configuration and profile defaults.
    if (m_doNotShow)
        ReadSavedDefaults();
    m_durationWarning = IsWarningEnabled(kDurationWarning);
    m_upgradeInfo = Config().GetUpgradeInfo();
}

CMeetingOptionsData::~CMeetingOptionsData() = default;

void CMeetingOptionsData::ApplyConfigDefaults()
{
    const UserConfig& config = Config();
    m_audioOption = config.GetDefaultAudioOption();
    // A new meeting with 3rd-party audio by default needs its text before any SetData.
    m_thirdPartyAudioAllowed = config.IsThirdPartyAudioEnabled();
    if (m_thirdPartyAudio.IsEmpty())
        m_thirdPartyAudio = config.GetThirdPartyAudioText();
    // A random password is made only when the configuration asks for one; otherwise the password
    // members keep what they hold.
    if (config.UseRandomPasswordByDefault())
    {
        m_passwordOn = true;
        m_password = MakeRandomMeetingPassword();
    }
    // Run again, the list is filled anew rather than appended to.
    m_bosses.clear();
    // The answer of FindBossByOwner decides whether BossEmail names the user in m_scheduleFor.
    m_hasBosses = config.GetBosses(m_bosses);
    m_organizerIsBoss = config.FindBossByOwner(m_organizer, m_scheduleFor);
    // These switches only turn options on; a false in the configuration leaves the member as it
    // was.
    if (config.IsJbhDefault())
        m_joinBeforeHost = true;
    // Overrides the default audio option read at the top.
    if (config.IsBothAudioDefault())
        m_audioOption = kAudioBoth;
    if (config.IsHostVideoDefault())
        m_hostVideo = true;
    if (config.IsParticipantsVideoDefault())
        m_participantsVideo = true;
    // Copied into the member, so edits do not reach the configuration's list.
    m_dialinCountries = *config.GetDialinCountries();
}

void CMeetingOptionsData::ApplyProfileDefaults()
{
    const CUserProfile& profile = Profile();
    // Cloud recording when the profile says so, local otherwise, and both off when auto-recording
    // is not the default, so the two are never both on here.
    if (profile.IsAutoRecordingDefault())
    {
        m_cloudRecording = profile.IsCloudAutoRecordingDefault();
        m_localRecording = !m_cloudRecording;
    }
    else
    {
        m_cloudRecording = false;
        m_localRecording = false;
    }
    profile.GetTrackingFields(m_trackingFields);
    // Signed-in-only is on by default only when the profile also allows restricting join domains.
    m_signedInUsersOnly = profile.CanRestrictJoinDomains() && profile.IsSignedInUsersDefault();
    m_joinDomains = profile.GetDefaultJoinDomains();
    m_telephonyAllowed = profile.IsTelephonyAllowed();
}

const wchar_t* CMeetingOptionsData::BossEmail() const
{
    // Null when the organizer is not one the user schedules for. Otherwise the pointer points into
    // m_scheduleFor.email and is valid only until that member changes.
    return m_organizerIsBoss ? m_scheduleFor.email.GetString() : nullptr;
}

void CMeetingOptionsData::ReadSavedDefaults()
{
    // The file name depends on the user scheduled for, and an empty path reads nothing.
    const CMyString path = OptionsContext().DataFilePath(GetDefaultSettingFileName(BossEmail()).GetString());
    if (path.IsEmpty())
        return;
    const CMyString saved = ReadDefaultSettingsFile(path);
    // A file that fails the check leaves the configuration and profile defaults in place, since
    // SetData takes nothing when it refuses.
    if (!saved.IsEmpty() && FAILED(SetData(saved)))
        LOG_WARNING << L"the saved default options are not used";
}

bool CMeetingOptionsData::IsShowSetting() const
{
    // The switch read as the options were made serves while they are for the same user; options set
    // since may name another user to schedule for, whose switch is read then.
    const wchar_t* user = BossEmail();
    // When BossEmail names the same user as at construction, the stored switch answers; once later
    // options name another user, that user's switch is read afresh.
    if (m_showSettingUser == (user ? user : L""))
        return !m_doNotShow;
    return ReadShowSetting(user);
}

int CMeetingOptionsData::NormalisedAudioOption(int option) const
{
    // Falls back in two steps, so 3rd-party audio with neither 3rd-party audio nor telephony
    // allowed ends as VoIP.
    if (option == kAudioThirdParty && !m_thirdPartyAudioAllowed)
        option = kAudioBoth;
    if (option == kAudioBoth && !m_telephonyAllowed)
        option = kAudioVoip;
    return option;
}

HRESULT CMeetingOptionsData::SetData(const CMyString& settingsJson, CMyString* refusal)
{
    CAutoFunTrace trace(L"CUiSettingWnd::SetData");
    // An empty text changes nothing and succeeds.
    if (settingsJson.IsEmpty())
        return S_OK;
    Json::Value settings;
    CMyString reason;
    // Checked before anything is taken, so a refused text leaves every member as it was.
    if (!CheckMeetingOptions(settingsJson, reason, &settings))
    {
        LOG_WARNING << L"meeting options refused, nothing taken: " << reason.GetString();
        if (refusal)
            *refusal = reason;
        return E_INVALIDARG;
    }
    // The whole checked object is kept, so that GetData writes the members it does not set back
    // unchanged.
    m_held = settings;
    // The order matters: TakeUserValues normalises the audio option that TakeMeetingValues read,
    // and it reads m_organizerIsBoss and m_scheduleFor before TakeGatedValues changes the
    // schedule-for address.
    TakeMeetingValues(settings);
    TakeUserValues();
    TakeGatedValues(settings);
    return S_OK;
}

void CMeetingOptionsData::TakeMeetingValues(const Json::Value& settings)
{
    TakeBool(settings, "enableHostVideo", m_hostVideo);
    TakeBool(settings, "enableParticipantsVideo", m_participantsVideo);
    TakeBool(settings, "enableJBH", m_joinBeforeHost);
    TakeBool(settings, "muteOnEntry", m_muteOnEntry);
    TakeBool(settings, "usePMI", m_usePmi);
    if (const Json::Value* value = FindMember(settings, "audioOption"))
    {
        // Only an integral number is read; any other value keeps the current option.
        if (value->isIntegral())
            ReadInt(*value, m_audioOption);
    }
    if (const Json::Value* value = FindMember(settings, "thirdPartyAudio"))
        ReadString(*value, m_thirdPartyAudio);

    CMyString password;
    const Json::Value* value = FindMember(settings, "meetingPassword");
    // The password is on only for a present, non-empty string. An empty one turns it off but
    // leaves the previous m_password in place.
    m_passwordOn = value && ReadString(*value, password) && !password.IsEmpty();
    if (m_passwordOn)
        m_password = password;
}

void CMeetingOptionsData::TakeUserValues()
{
    const UserConfig& config = Config();
    // Read again on each SetData, so the permission and the text follow the current configuration.
    m_thirdPartyAudioAllowed = config.IsThirdPartyAudioEnabled();
    if (m_thirdPartyAudio.IsEmpty())
        m_thirdPartyAudio = config.GetThirdPartyAudioText();
    m_audioOption = NormalisedAudioOption(m_audioOption);
    // The scheduled-for user's personal meeting number when the organizer is one the user
    // schedules for, else the user's own.
    m_personalMeetingNumber = m_organizerIsBoss ? m_scheduleFor.pmi : config.GetPersonalMeetingId();
}

void CMeetingOptionsData::TakeGatedValues(const Json::Value& settings)
{
    // A present scheduleFor sets only the address. Without one, and when the organizer is no boss,
    // the record is replaced by BossInfo().
    if (const Json::Value* value = FindMember(settings, "scheduleFor"))
        m_scheduleFor.email = ReadText(*value);
    else if (!m_organizerIsBoss)
        m_scheduleFor = BossInfo();

    // Join domains are taken only when the meeting has signed-in-only on; with it off, the domains
    // held stay as they were.
    if (const Json::Value* value = FindMember(settings, "isSignedInUsersMeetingOn"))
    {
        m_signedInUsersOnly = ReadBool(*value);
        const Json::Value* domains = FindMember(settings, "restrictJoinDomains");
        if (m_signedInUsersOnly && domains)
            m_joinDomains = ReadText(*domains);
    }
    TakeBoolOfAnyType(settings, "enableAutoRecordingLocal", m_localRecording);
    TakeBoolOfAnyType(settings, "enableAutoRecordingCloud", m_cloudRecording);

    if (const Json::Value* value = FindMember(settings, "alternateHosts"))
        TakeTextList(*value, m_alternateHosts);

    if (const Json::Value* value = FindMember(settings, "trackingFields"))
        TakeTrackingValues(*value);

    // Each dial-in member is taken only when present, and the others keep the configuration's
    // values; includedTollfree is stored as 1 or 0.
    if (const Json::Value* value = FindMember(settings, "availableDialinCountry"))
    {
        if (const Json::Value* hash = FindMember(*value, "hash"))
            m_dialinCountries.hash = ReadText(*hash);
        if (const Json::Value* tollfree = FindMember(*value, "includedTollfree"))
            m_dialinCountries.includedTollfree = ReadBool(*tollfree) ? 1 : 0;
        if (const Json::Value* selected = FindMember(*value, "selectedCountries"))
            TakeTextList(*selected, m_dialinCountries.selectedCountries);
        if (const Json::Value* all = FindMember(*value, "allCountries"))
            TakeTextList(*all, m_dialinCountries.allCountries);
    }
}

void CMeetingOptionsData::TakeTrackingValues(const Json::Value& entries)
{
    // Holds entries with a missing id, or with no account field left for their id, as they came.
    // It is emptied first, so a second SetData does not add to them.
    m_otherTrackingFields = Json::Value(Json::arrayValue);
    // The n-th entry of an id gives its value to the account's n-th field of that id, so that fields
    // sharing an id keep their own values.
    std::map<CMyString, size_t> entriesOfId;
    for (const Json::Value& entry : entries)
    {
        const Json::Value* id = FindMember(entry, "id");
        const Json::Value* chosen = FindMember(entry, "mtValue");
        // Example: two entries of id "dept" go to the account's first and second "dept" fields; a
        // third finds none and is kept among the other fields.
        TrackingFieldInfo* field = id ? AccountTrackingField(ReadText(*id), entriesOfId[ReadText(*id)]++) : nullptr;
        if (!field)
            m_otherTrackingFields.append(entry);
        else if (chosen)
            field->mtValue = ReadText(*chosen);
    }
}

TrackingFieldInfo* CMeetingOptionsData::AccountTrackingField(const CMyString& id, size_t occurrence)
{
    for (TrackingFieldInfo& field : m_trackingFields)
    {
        // The count goes down only on fields of this id, so occurrence 0 returns the first of
        // them.
        if (field.id == id && occurrence-- == 0)
            return &field;
    }
    return nullptr;
}

size_t CMeetingOptionsData::KeptTrackingFieldCount() const
{
    // The room left after the account's own fields, 0 when they already fill the limit; min keeps
    // the subtraction from going below zero.
    const size_t room = service_limits::kMeetingTrackingFields -
                        std::min(m_trackingFields.size(), service_limits::kMeetingTrackingFields);
    return std::min(static_cast<size_t>(m_otherTrackingFields.size()), room);
}

size_t CMeetingOptionsData::LeftOutTrackingFieldCount() const
{
    // Cannot go below zero, since KeptTrackingFieldCount is at most the size of the other fields.
    return m_otherTrackingFields.size() - KeptTrackingFieldCount();
}

CMyString CMeetingOptionsData::LeftOutNotice() const
{
    const size_t leftOut = LeftOutTrackingFieldCount();
    if (leftOut == 0)
        return CMyString();
    CMyString notice;
    notice.Format(L"This meeting has %u tracking fields your account no longer uses. A meeting keeps at most %u "
                  L"tracking fields, so %u of them, the last in the meeting, will be removed from it.",
                  static_cast<unsigned>(m_otherTrackingFields.size()),
                  static_cast<unsigned>(service_limits::kMeetingTrackingFields), static_cast<unsigned>(leftOut));
    return notice;
}

Json::Value CMeetingOptionsData::TrackingFieldsToWrite() const
{
    // The account's fields come first, then the other fields in order up to the room; those past
    // it are the ones LeftOutNotice counts.
    Json::Value list = TrackingFieldsJson(m_trackingFields);
    const size_t kept = KeptTrackingFieldCount();
    for (Json::ArrayIndex i = 0; i < kept; ++i)
        list.append(m_otherTrackingFields[i]);
    return list;
}

void CMeetingOptionsData::GetData(CMyString& out)
{
    CAutoFunTrace trace(L"CUiSettingWnd::GetData");
    // Written over m_held, which holds the last text SetData took, so members not written here
    // keep the values received.
    m_held["enableHostVideo"] = m_hostVideo;
    m_held["enableParticipantsVideo"] = m_participantsVideo;
    m_held["audioOption"] = m_audioOption;
    // Runs after audioOption is written, because it compares the held switches with m_audioOption.
    WriteAudioSwitchesOfOption();
    const bool localOffered = IsLocalRecordingOffered();
    const bool cloudOffered = IsCloudRecordingOffered();
    // Recording members are written only when one kind of recording is offered; otherwise any
    // received values stay.
    if (localOffered || cloudOffered)
    {
        m_held["enableAutoRecordingMtgLevelFirst"] = true;
        m_held["enableAutoRecordingLocal"] = m_localRecording;
        m_held["enableAutoRecordingCloud"] = m_cloudRecording;
    }
    // The 3rd-party text is written only for that option; otherwise any text held stays.
    if (m_audioOption == kAudioThirdParty)
        m_held["thirdPartyAudio"] = JsonText(m_thirdPartyAudio);
    m_held["enableJBH"] = m_joinBeforeHost;
    if (IsMuteOnEntryOffered())
        m_held["muteOnEntry"] = m_muteOnEntry;
    // Always written: a password that is off goes out as an empty string, which TakeMeetingValues
    // reads back as off.
    m_held["meetingPassword"] = JsonText(m_passwordOn ? m_password : CMyString());
    m_held["usePMI"] = m_usePmi;
    if (!m_scheduleFor.email.IsEmpty())
        m_held["scheduleFor"] = JsonText(m_scheduleFor.email);
    WriteGatedValues();
    out = WriteCompactJsonText(m_held);
}

void CMeetingOptionsData::WriteAudioSwitchesOfOption()
{
    // Switches are kept in step only when the held options already carry them; none are added
    // otherwise.
    if (!HasAudioSwitches(m_held))
        return;
    AudioSwitches held;
    // Switches that already stand for the chosen option are left as they are.
    if (ReadAudioSwitches(m_held, held) && AudioOptionOf(held) == m_audioOption)
        return;
    WriteAudioSwitches(AudioSwitchesOf(m_audioOption), m_held);
}

void CMeetingOptionsData::WriteGatedValues()
{
    const CUserProfile& profile = Profile();
    // Written only when GetProto() yields a value and the account has fields; otherwise the
    // received tracking fields stay.
    if (profile.GetProto() && !m_trackingFields.empty())
        m_held["trackingFields"] = TrackingFieldsToWrite();
    if (profile.GetProto() && (profile.CanRequireSignedInUsers() || profile.CanRestrictJoinDomains()))
    {
        m_held["isSignedInUsersMeetingOn"] = m_signedInUsersOnly;
        // Domains are written only while signed-in-only is on and the profile allows domains;
        // otherwise a held restrictJoinDomains stays.
        if (m_signedInUsersOnly && profile.CanRestrictJoinDomains())
            m_held["restrictJoinDomains"] = JsonText(m_joinDomains);
    }
    if (IsAlternateHostsOffered())
        m_held["alternateHosts"] = JsonTextList(m_alternateHosts);
    if (IsDialinCountriesOffered())
    {
        // A new object replaces the held one, so a received allCountries is dropped on write.
        Json::Value countries(Json::objectValue);
        countries["hash"] = JsonText(m_dialinCountries.hash);
        countries["includedTollfree"] = m_dialinCountries.includedTollfree;
        countries["selectedCountries"] = JsonTextList(m_dialinCountries.selectedCountries);
        m_held["availableDialinCountry"] = countries;
    }
}

void CMeetingOptionsData::SetInvitees(const CMyString& inviteesJson)
{
    m_invitees = ReadInviteeList(inviteesJson);
}

void CMeetingOptionsData::SetApptInfo(const CMyString& apptJson)
{
    Json::Value appointment;
    if (apptJson.IsEmpty() || !ParseJson(apptJson, appointment))
        return;
    const Json::Value* duration = FindMember(appointment, "duration");
    // Only a string duration is read; atoi reads "45 min" as 45 and gives 0 for text that does not
    // start with digits.
    if (duration && duration->isString())
        m_apptDuration = std::atoi(duration->asCString());
}

CMyString CMeetingOptionsData::DisplayNameOf(const CMyString& email) const
{
    CMyString name = email;
    // The last invitee whose address matches, case ignored, gives the name; with no match the
    // address itself is the name.
    for (const BuddyInfo& invitee : m_invitees)
    {
        if (invitee.email.CompareNoCase(email.GetString()) == 0)
            name = invitee.displayName;
    }
    return name;
}

CMyString CMeetingOptionsData::SentAlternateHost(const CMyString& email) const
{
    CMyString sent = email;
    // A host already held is sent exactly as held, blanks included; a newly chosen address is
    // trimmed.
    if (std::find(m_alternateHosts.begin(), m_alternateHosts.end(), email) == m_alternateHosts.end())
        sent.TrimSpaces();
    return sent;
}

void CMeetingOptionsData::SortAlternateHosts(std::vector<CMyString>* shown, std::vector<CMyString>* unshown) const
{
    std::set<CMyString> seen;
    for (const CMyString& host : m_alternateHosts)
    {
        // A host is shown when it is not blank and is the first of its text. Example: [a, " ", a,
        // b] shows a and b and leaves " " and the second a unshown.
        const bool shows = !IsBlank(host) && seen.insert(host).second;
        std::vector<CMyString>* list = shows ? shown : unshown;
        if (list)
            list->push_back(host);
    }
}

std::vector<CMyString> CMeetingOptionsData::ShownAlternateHosts() const
{
    std::vector<CMyString> shown;
    SortAlternateHosts(&shown, nullptr);
    return shown;
}

std::vector<CMyString> CMeetingOptionsData::UnshownAlternateHosts() const
{
    std::vector<CMyString> unshown;
    SortAlternateHosts(nullptr, &unshown);
    return unshown;
}

size_t CMeetingOptionsData::AlternateHostRoom() const
{
    const size_t unshown = UnshownAlternateHosts().size();
    // The limit less the unshown hosts, which go back in any case; 0 when they fill it.
    return service_limits::kAlternateHosts - std::min(unshown, service_limits::kAlternateHosts);
}

void CMeetingOptionsData::TakeChosenAlternateHosts(const std::vector<CMyString>& chosen)
{
    const size_t room = AlternateHostRoom();
    std::vector<CMyString> sent;
    std::set<CMyString> taken;
    for (const CMyString& person : chosen)
    {
        const CMyString host = SentAlternateHost(person);
        // A chosen host that should have been refused, or one past the room, is dropped and
        // logged.
        if (!AlternateHostRefusal(person).IsEmpty() || sent.size() == room)
        {
            LOG_ERROR << L"an alternative host the window did not hold back is not sent";
            continue;
        }
        // Duplicates among the chosen hosts are sent once, compared after trimming.
        if (taken.insert(host).second)
            sent.push_back(host);
    }
    // A blank host goes back as it came; a repeat goes back with the host it repeats, or not at all.
    for (const CMyString& host : UnshownAlternateHosts())
    {
        // Example: unshown [" ", a] with a chosen sends both back; with a no longer chosen, only "
        // " goes back.
        if (IsBlank(host) || taken.count(host) != 0)
            sent.push_back(host);
    }
    m_alternateHosts = sent;
}

bool CMeetingOptionsData::IsHeldAlternateHost(const CMyString& host) const
{
    return std::find(m_alternateHosts.begin(), m_alternateHosts.end(), host) != m_alternateHosts.end();
}

CMyString CMeetingOptionsData::AlternateHostRefusal(const CMyString& chosen) const
{
    // A host already held is never refused, so a host that came with the meeting can stay as it
    // is.
    if (IsHeldAlternateHost(chosen))
        return CMyString();
    const CMyString email = SentAlternateHost(chosen);
    CMyString reason;
    // The length and the form are checked on the trimmed address, the length first.
    if (email.GetLength() > service_limits::kEmail)
        reason.Format(L"it is longer than the %d characters an alternative host's address may have",
                      service_limits::kEmail);
    else if (!email.IsValidEmail())
        reason = L"it is not an e-mail address";
    return reason;
}

// Each of these offers needs the client capability; all but mute on entry also need a permission
// from the profile or the configuration.
bool CMeetingOptionsData::IsLocalRecordingOffered()
{
    return HasClientCapability(kCapabilityAutoRecording) && Profile().IsLocalRecordingAllowed();
}

bool CMeetingOptionsData::IsCloudRecordingOffered()
{
    return HasClientCapability(kCapabilityAutoRecording) && Profile().IsCloudRecordingAllowed();
}

bool CMeetingOptionsData::IsMuteOnEntryOffered()
{
    return HasClientCapability(kCapabilityMuteOnEntry);
}

bool CMeetingOptionsData::IsAlternateHostsOffered()
{
    return HasClientCapability(kCapabilityAlternateHosts) && Profile().HasNoDurationLimit();
}

bool CMeetingOptionsData::IsDialinCountriesOffered()
{
    return HasClientCapability(kCapabilityDialinCountries) && Config().SupportsDialinCountrySelection();
}
