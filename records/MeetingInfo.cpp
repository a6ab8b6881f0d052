/*
 * Holds one meeting decoded from a base64 protobuf message and gives it out as flags and as JSON.
 * ParseBase64 clears the previous meeting and merges the text into a fresh message. On success it
 * keeps that message and copies its option words and texts into members. The flag getters test
 * named bits of those words, several of them off bits, where a clear bit means on. GetJson builds
 * the JSON from the kept message once and caches it until the next ClearMeeting; without a
 * meeting, GetJson and ToJson give empty results.
 */
#include "records/MeetingInfo.h"

#include <string>
#include <utility>

#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "records/AudioOption.h"
#include "records/JsonText.h"
#include "records/MessageParse.h"
#include "records/RecordUtil.h"
#include "support/Log.h"

namespace pb = com::vandrel::webapp::proto;

namespace
{

// Option word bits.
const int kVideoOffBit = 14;
const int kHostVideoOffBit = 22;
const int kParticipantsVideoOffBit = 23;
const int kPersonalMeetingIdBit = 27;
const int kSignedInUsersOnlyBit = 59;
const int kJbhOffBit = 8;
const int kThirdPartyAudioBit = 25;
const int kTelephonyOffBit = 20;
const int kVoipOffBit = 21;
// Recording word bits.
const int kAutoRecordingLocalBit = 18;
const int kAutoRecordingCloudBit = 19;
const int kMuteOnEntryBit = 5;

// One object per tracking field, in the message's order, with every member written whatever its
// value.
Json::Value TrackingFieldsJson(const pb::MeetingProto& meeting)
{
    Json::Value fields(Json::arrayValue);
    for (const pb::TrackingField& field : meeting.tracking_fields())
    {
        Json::Value entry(Json::objectValue);
        entry["id"] = field.id();
        entry["mtValue"] = field.mt_value();
        entry["required"] = field.required();
        entry["trackingField"] = field.tracking_field();
        entry["trackingValue"] = field.tracking_value();
        fields.append(std::move(entry));
    }
    return fields;
}

// Only the members the message sets are written, so a sparse choice stays sparse.
Json::Value DialinCountryJson(const pb::AvailableDialinCountry& countries)
{
    Json::Value json(Json::objectValue);
    if (countries.has_hash())
        json["hash"] = countries.hash();
    if (countries.has_included_tollfree())
        json["includedTollfree"] = countries.included_tollfree();
    if (countries.selected_countries_size() > 0)
    {
        Json::Value selected(Json::arrayValue);
        for (const std::string& country : countries.selected_countries())
            selected.append(country);
        json["selectedCountries"] = std::move(selected);
    }
    // A message present but empty is an empty choice: an empty object, which every reader takes.
    return json;
}

} // namespace

CMeetingInfo::CMeetingInfo() = default;

CMeetingInfo::~CMeetingInfo() = default;

bool CMeetingInfo::ParseBase64(const CMyString& text)
{
    CAutoFunTrace trace(L"CMeetingInfo::ParseBase64");
    if (text.IsEmpty())
        return false;
    try
    {
        // Cleared first, so a failed merge leaves no meeting and an empty JSON cache behind.
        ClearMeeting();
        // Merged into a fresh message, which becomes m_pMeeting only when the merge succeeds.
        auto meeting = std::make_unique<pb::MeetingProto>();
        if (!MergeMessageBase64(*meeting, text))
            return false;
        m_pMeeting = std::move(meeting);
        // The members are read from the stored message after the move, so the members and the
        // message describe the same meeting.
        ReadMeeting(*m_pMeeting);
        return true;
    }
    catch (...)
    {
        LOG_ERROR << L"meeting could not be read";
        // Any exception leaves the object in the same state as a failed parse.
        ClearMeeting();
        return false;
    }
}

CMyString CMeetingInfo::ToJson() const
{
    CAutoFunTrace trace(L"CMeetingInfo::ToJson");
    if (!m_pMeeting)
        return CMyString();
    return WriteCompactJsonText(GetJson());
}

const Json::Value& CMeetingInfo::GetJson() const
{
    // Built once per parse; without a meeting the null m_json is returned, and a later parse
    // resets m_jsonBuilt through ClearMeeting.
    if (m_jsonBuilt || !m_pMeeting)
        return m_json;
    Json::Value json(Json::objectValue);
    WriteTexts(*m_pMeeting, json);
    WriteOptions(*m_pMeeting, json);
    // Built in a local, swapped in and only then marked as built, so the cache is set only once it
    // is complete.
    m_json.swap(json);
    m_jsonBuilt = true;
    return m_json;
}

void CMeetingInfo::ClearMeeting()
{
    m_pMeeting.reset();
    m_json = Json::Value();
    m_jsonBuilt = false;
    m_nExtendType = 0;
    m_llOptions = 0;
    m_llRecordingOptions = 0;
}

void CMeetingInfo::ReadMeeting(const pb::MeetingProto& meeting)
{
    m_nExtendType = meeting.extend_meeting_type();
    m_llOptions = meeting.meeting_options();
    m_llRecordingOptions = meeting.extended_options();
    // A member whose field is absent keeps the value it had before.
    if (meeting.has_invitation_html())
        m_strInvitationHtml = TextFromUtf8(meeting.invitation_html());
    if (meeting.has_host_id())
        m_strHostId = TextFromUtf8(meeting.host_id());
    if (meeting.has_subject())
        m_strSubject = TextFromUtf8(meeting.subject());
    if (meeting.has_join_url())
        m_strJoinUrl = TextFromUtf8(meeting.join_url());
    if (meeting.has_invitation_email())
        m_strInvitation = TextFromUtf8(meeting.invitation_email());
    if (meeting.has_meeting_key())
        m_strMeetingNumber = TextFromUtf8(std::to_string(meeting.meeting_key()));
    // A positive original number takes over from meeting_key: key 123 with original number 456
    // gives "456".
    if (meeting.has_original_meeting_number() && meeting.original_meeting_number() > 0)
        m_strMeetingNumber = TextFromUtf8(std::to_string(meeting.original_meeting_number()));
}

void CMeetingInfo::WriteTexts(const pb::MeetingProto& meeting, Json::Value& json) const
{
    if (meeting.has_subject())
        json["subject"] = meeting.subject();
    if (meeting.has_join_url())
        json["joinUrl"] = meeting.join_url();
    if (meeting.has_invitation_email())
        json["invitationEmail"] = meeting.invitation_email();
    // Numbers go out as decimal strings, not as JSON numbers.
    if (meeting.has_meeting_key())
        json["meetingKey"] = std::to_string(meeting.meeting_key());
    if (meeting.has_original_meeting_number() && meeting.original_meeting_number() > 0)
    {
        const std::string number = std::to_string(meeting.original_meeting_number());
        // The same override as in ReadMeeting, so meetingKey in the JSON agrees with
        // m_strMeetingNumber.
        json["meetingKey"] = number;
        json["originalMeetingNumber"] = number;
    }
    if (meeting.has_meeting_password())
        json["meetingPassword"] = meeting.meeting_password();
}

void CMeetingInfo::WriteOptions(const pb::MeetingProto& meeting, Json::Value& json) const
{
    if (meeting.has_meeting_options())
    {
        // These members are written only when the message carries meeting_options, although the
        // getters answer from m_llOptions, which otherwise holds the field's default.
        json["isSignedInUsersMeetingOn"] = IsSignedInUsersOnly();
        json["usePMI"] = IsUsePMI();
        json["enableHostVideo"] = IsHostVideoOn();
        json["enableParticipantsVideo"] = IsParticipantsVideoOn();
        json["enableJBH"] = IsJbhOn();
        // The switches and audioOption come from the same bits, so the choice sent out matches its
        // switches.
        WriteAudioSwitches(GetAudioSwitches(), json);
        json["audioOption"] = GetAudioOption();
    }
    if (meeting.has_extended_options())
    {
        json["enableAutoRecordingLocal"] = IsBitSet(m_llRecordingOptions, kAutoRecordingLocalBit);
        json["enableAutoRecordingCloud"] = IsBitSet(m_llRecordingOptions, kAutoRecordingCloudBit);
        json["muteOnEntry"] = IsBitSet(m_llRecordingOptions, kMuteOnEntryBit);
    }
    if (meeting.has_meeting_type())
        json["recurrence"] = IsRecurring();
    if (meeting.has_duration())
        json["duration"] = std::to_string(meeting.duration());
    // Written according to the signed-in-only bit, not according to whether the message sets the
    // field.
    if (IsBitSet(m_llOptions, kSignedInUsersOnlyBit))
        json["restrictJoinDomains"] = meeting.restrict_join_domains();
    if (meeting.has_start_time())
        json["startTime"] = std::to_string(meeting.start_time());
    if (meeting.has_third_party_audio())
        json["thirdPartyAudio"] = meeting.third_party_audio();
    if (meeting.alternate_hosts_size() > 0)
    {
        Json::Value hosts(Json::arrayValue);
        for (const pb::AlternativeHost& host : meeting.alternate_hosts())
            hosts.append(host.email());
        json["alternateHosts"] = std::move(hosts);
    }
    if (meeting.tracking_fields_size() > 0)
        json["trackingFields"] = TrackingFieldsJson(meeting);
    if (meeting.has_available_dialin_country())
        json["availableDialinCountry"] = DialinCountryJson(meeting.available_dialin_country());
}

AudioSwitches CMeetingInfo::GetAudioSwitches() const
{
    return AudioSwitches{IsThirdPartyAudioOn(), IsTelephonyOn(), IsVoipOn()};
}

int CMeetingInfo::GetAudioOption() const
{
    // With an option word of 0 all the off bits are clear, so the switches are {false, true, true}
    // and the choice is kAudioBoth (2).
    return AudioOptionOf(GetAudioSwitches());
}

bool CMeetingInfo::IsVideoOff() const
{
    return IsBitSet(m_llOptions, kVideoOffBit);
}

bool CMeetingInfo::IsHostVideoOn() const
{
    // kVideoOffBit turns host video off whatever kHostVideoOffBit says.
    return !IsBitSet(m_llOptions, kHostVideoOffBit) && !IsVideoOff();
}

bool CMeetingInfo::IsParticipantsVideoOn() const
{
    return !IsBitSet(m_llOptions, kParticipantsVideoOffBit) && !IsVideoOff();
}

bool CMeetingInfo::IsUsePMI() const
{
    // Either the personal meeting type or kPersonalMeetingIdBit is enough.
    return m_nExtendType == pb::MeetingProto::EXTEND_MEETING_TYPE_PERSONAL_MEETING_ID ||
           IsBitSet(m_llOptions, kPersonalMeetingIdBit);
}

bool CMeetingInfo::IsSignedInUsersOnly() const
{
    return IsBitSet(m_llOptions, kSignedInUsersOnlyBit);
}

bool CMeetingInfo::IsJbhOn() const
{
    return !IsBitSet(m_llOptions, kJbhOffBit);
}

bool CMeetingInfo::IsThirdPartyAudioOn() const
{
    return IsBitSet(m_llOptions, kThirdPartyAudioBit);
}

bool CMeetingInfo::IsTelephonyOn() const
{
    return !IsBitSet(m_llOptions, kTelephonyOffBit);
}

bool CMeetingInfo::IsVoipOn() const
{
    return !IsBitSet(m_llOptions, kVoipOffBit);
}

bool CMeetingInfo::IsRecurring() const
{
    // False when no meeting is held.
    return m_pMeeting && m_pMeeting->meeting_type() == pb::MeetingProto::MEETING_TYPE_RECURRING;
}
