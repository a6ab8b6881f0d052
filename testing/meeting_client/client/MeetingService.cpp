/*
 * Answers scripted meeting requests in the formats the requester decodes: semicolon-separated
 * text, compact JSON, or base64 of a serialized protobuf message. Meetings live in a map from key
 * to the apptInfo and setting JSON of their commit document; the script fills it at construction,
 * and create, update and delete operations change it. Create and instant starts draw new meeting
 * numbers from one shared counter. Fetch rebuilds a MeetingProto from the stored JSON on each
 * call, turning setting flags into option bit words, while profile, conference-list and
 * current-meeting replies are built from fixed defaults that script members can override.
 */
#include "testing/meeting_client/client/MeetingService.h"

#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "support/Log.h"
#include "support/MeetingClient.h"
#include "testing/meeting_client/client/ClientScript.h"
#include "testing/meeting_client/common/ClientText.h"

#include <sstream>

namespace pb = com::vandrel::webapp::proto;

namespace
{

constexpr char kUserId[] = "ovuser-0001";
constexpr char kUserName[] = "Olive Vance";
// Reply text for any update, delete or fetch whose key is not stored.
constexpr char kNotFound[] = "0;Error 3001";
// First key handed out by Create and instant starts unless the script sets firstMeetingNumber.
constexpr long long kFirstMeetingNumber = 81000000001LL;
// Reported as the profile's roomMeetingId and set as the original meeting number when usePMI is
// on, so the two agree.
constexpr long long kPersonalMeetingId = 4155550100LL;

std::string CompactJson(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

long long JsonNumber(const Json::Value& value)
{
    // Parses the text JsonText yields in base 10; an empty text gives 0, and _strtoi64 stops at
    // the first non-digit, so "12ab" gives 12.
    std::string text = JsonText(value);
    return text.empty() ? 0 : _strtoi64(text.c_str(), nullptr, 10);
}

// A flag that is present and false.
bool IsOff(const Json::Value& setting, const char* name)
{
    return setting.isObject() && setting.isMember(name) && !setting[name].asBool();
}

bool IsOn(const Json::Value& setting, const char* name)
{
    // A flag that is present and true; absent flags and non-object settings give false for both
    // IsOn and IsOff, so they set no bit.
    return setting.isObject() && setting.isMember(name) && setting[name].asBool();
}

int64_t Bit(int n)
{
    // n must stay below 63 to fit a signed 64-bit value; the largest used here is 59.
    return static_cast<int64_t>(1) << n;
}

// The meeting's option word as the meeting record reads it back.
int64_t OptionWord(const Json::Value& setting)
{
    // Bits are only ever set, so a missing or non-object setting yields 0: its audio choice
    // defaults to 2, which sets no bit, as does any value other than 0, 1 or 3. Example:
    // {enableJBH:false, audioOption:1} gives bit 8 plus bit 20, 256 + 1048576 = 1048832.
    int64_t word = 0;
    if (IsOff(setting, "enableHostVideo"))
        word |= Bit(22);
    if (IsOff(setting, "enableParticipantsVideo"))
        word |= Bit(23);
    if (IsOff(setting, "enableJBH"))
        word |= Bit(8);
    if (IsOn(setting, "usePMI"))
        word |= Bit(27);
    if (IsOn(setting, "isSignedInUsersMeetingOn"))
        word |= Bit(59);
    int audio = setting.isObject() ? setting.get("audioOption", 2).asInt() : 2;
    if (audio == 0)
        word |= Bit(21); // telephone only: no computer audio
    else if (audio == 1)
        word |= Bit(20); // computer audio only: no telephone
    else if (audio == 3)
        word |= Bit(25);
    return word;
}

int64_t RecordingWord(const Json::Value& setting)
{
    // Example: muteOnEntry and enableAutoRecordingCloud both true give 32 + 524288 = 524320.
    int64_t word = 0;
    if (IsOn(setting, "muteOnEntry"))
        word |= Bit(5);
    if (IsOn(setting, "enableAutoRecordingLocal"))
        word |= Bit(18);
    if (IsOn(setting, "enableAutoRecordingCloud"))
        word |= Bit(19);
    return word;
}

void AddTrackingField(pb::TrackingField* field, const Json::Value& value)
{
    // Each member is optional; a missing one becomes an empty string or false.
    field->set_id(value.get("id", "").asString());
    field->set_required(value.get("required", false).asBool());
    field->set_tracking_field(value.get("trackingField", "").asString());
    field->set_tracking_value(value.get("trackingValue", "").asString());
    field->set_mt_value(value.get("mtValue", "").asString());
}

void FillSettings(pb::MeetingProto& proto, const Json::Value& setting)
{
    // Both option words are written even without a setting object; everything after the early
    // return needs one.
    proto.set_meeting_options(OptionWord(setting));
    proto.set_extended_options(RecordingWord(setting));
    if (!setting.isObject())
        return;
    std::string password = setting.get("meetingPassword", "").asString();
    if (!password.empty())
        proto.set_meeting_password(password);
    if (IsOn(setting, "usePMI"))
    {
        proto.set_extend_meeting_type(pb::MeetingProto::EXTEND_MEETING_TYPE_PERSONAL_MEETING_ID);
        proto.set_original_meeting_number(kPersonalMeetingId);
    }
    // This runs after the usePMI branch, so an originalMeetingNumber above 0 overrides the
    // personal meeting number set there.
    long long original = JsonNumber(setting["originalMeetingNumber"]);
    if (original > 0)
        proto.set_original_meeting_number(original);
    if (setting.isMember("thirdPartyAudio"))
        proto.set_third_party_audio(setting["thirdPartyAudio"].asString());
    // restrictJoinDomains is copied only when signed-in-only meetings are on.
    if (IsOn(setting, "isSignedInUsersMeetingOn") && setting.isMember("restrictJoinDomains"))
        proto.set_restrict_join_domains(setting["restrictJoinDomains"].asString());
    int hostNumber = 0;
    // Alternate hosts get ids alt-1, alt-2 and so on in array order; an entry may be an object
    // with an email member or a bare string. A missing member iterates as empty.
    for (const Json::Value& host : setting["alternateHosts"])
    {
        pb::AlternativeHost* added = proto.add_alternate_hosts();
        added->set_field_1("alt-" + std::to_string(++hostNumber));
        added->set_email(host.isObject() ? host.get("email", "").asString() : host.asString());
    }
    for (const Json::Value& field : setting["trackingFields"])
        AddTrackingField(proto.add_tracking_fields(), field);
    const Json::Value& dialin = setting["availableDialinCountry"];
    if (dialin.isObject())
    {
        // A choice without members is a message present but empty.
        pb::AvailableDialinCountry* countries = proto.mutable_available_dialin_country();
        if (dialin.isMember("hash"))
            countries->set_hash(dialin["hash"].asString());
        if (dialin.isMember("includedTollfree"))
            countries->set_included_tollfree(dialin["includedTollfree"].asBool());
        for (const Json::Value& country : dialin["selectedCountries"])
            countries->add_selected_countries(country.asString());
    }
}

pb::CountryCodeProto* AddCountry(google::protobuf::RepeatedPtrField<pb::CountryCodeProto>* list,
                                 const std::string& name)
{
    // Appends one country whose only field is its dial text.
    pb::CountryCodeProto* country = list->Add();
    country->set_dial_text(name);
    return country;
}

// Used when the script has no pacMeetings: a single conference with one leading and two further
// dial-in countries.
Json::Value DefaultPacMeetings()
{
    Json::Value meeting;
    meeting["number"] = static_cast<Json::Int64>(4155550123LL);
    meeting["leading"].append("United States");
    meeting["countries"].append("Germany");
    meeting["countries"].append("France");
    meeting["text"] = "Personal audio conference\r\nDial in: +1 415 555 0123, conference 4155550123#";
    meeting["html"] = "<p>Personal audio conference</p><p>Dial in: +1 415 555 0123</p>";
    Json::Value list(Json::arrayValue);
    list.append(meeting);
    return list;
}

// Serializes a fixed user profile message and base64-encodes it for the proto member of the
// profile reply.
std::string UserProfileBase64()
{
    pb::UserProfile profile;
    profile.set_user_id(kUserId);
    profile.set_field_4(kUserName);
    profile.set_duration_limit(40);
    profile.set_personal_link("https://orvantel.example/my/olive.vance");
    // May require signed-in users, may restrict join domains, cloud and local recording allowed.
    profile.set_user_options(Bit(56) | Bit(57) | Bit(28) | Bit(51));
    profile.set_user_options2(0);
    profile.set_default_join_domains("example.com");
    pb::TrackingField* field = profile.add_tracking_fields();
    field->set_id("tf-1");
    field->set_required(false);
    field->set_tracking_field("Cost centre");
    return meeting_client_testing::Base64Encode(profile.SerializeAsString());
}

} // namespace

CMeetingService::CMeetingService(const Json::Value& script)
    : m_script(script), m_nextNumber(kFirstMeetingNumber)
{
    // A scripted firstMeetingNumber replaces the default, even when it parses to 0.
    if (m_script.isMember("firstMeetingNumber"))
        m_nextNumber = JsonNumber(m_script["firstMeetingNumber"]);
    for (const Json::Value& meeting : m_script["meetings"])
    {
        // Script meetings without a meetingKey are skipped; a repeated key keeps the later entry.
        std::string key = JsonText(meeting["meetingKey"]);
        if (!key.empty())
            m_meetings[key] = Meeting{meeting["apptInfo"], meeting["setting"]};
    }
}

bool CMeetingService::Handle(const ClientRequest& request, ClientReply& reply)
{
    CAutoFunTrace trace("CMeetingService::Handle");
    // Reply ids follow the request: schedule operations use their op number 1 to 4, profile 6,
    // current meeting 8 and conference list 9.
    switch (request.kind)
    {
    case PluginIPCSchedule:
        return HandleSchedule(request, reply);
    case PluginIPCProfile:
        reply = Profile();
        return true;
    case PluginIPCPacList:
        reply = PacList();
        return true;
    case PluginIPCCurrentMeeting:
        reply = CurrentMeeting();
        return true;
    case PluginIPCStart:
        // An instant start gets no reply but records the join URL that later current-meeting
        // replies report.
        StartInstantMeeting(request);
        return false;
    default:
        return false; // join, start, launch and meeting lists are taken without a reply
    }
}

bool CMeetingService::HandleSchedule(const ClientRequest& request, ClientReply& reply)
{
    // Operation codes are compared as text; an unknown op is answered with its atoi value as id,
    // so "7" gives id 7 and "x" gives 0.
    if (request.op == "1")
        reply = Create(request.payload);
    else if (request.op == "2")
        reply = Update(request.payload);
    else if (request.op == "3")
        reply = Delete(request.key);
    else if (request.op == "4")
        reply = Fetch(request.key);
    else
        reply = ClientReply{atoi(request.op.c_str()), "0;Error 2"};
    return true;
}

ClientReply CMeetingService::Create(const std::string& payload)
{
    // The payload is reduced to its commit document and parsed; anything that is not an object
    // gets an error reply and uses up no number.
    Json::Value commit = ParseJsonText(CommitDocumentText(payload));
    if (!commit.isObject())
        return ClientReply{1, "0;Error 2"};
    // Post-increment hands out the counter in decimal: 81000000001 by default, then 81000000002.
    // The reply is the key, a semicolon, then the invitation text.
    std::string key = std::to_string(m_nextNumber++);
    Meeting& meeting = m_meetings[key];
    meeting = Meeting{commit["apptInfo"], commit["setting"]};
    return ClientReply{1, key + ";" + InvitationText(key, meeting)};
}

ClientReply CMeetingService::Update(const std::string& payload)
{
    Json::Value commit = ParseJsonText(CommitDocumentText(payload));
    // Update never creates: the commit's meetingKey must name a stored meeting, whose apptInfo and
    // setting are then replaced whole rather than merged.
    std::string key = commit.isObject() ? JsonText(commit["meetingKey"]) : std::string();
    auto found = m_meetings.find(key);
    if (found == m_meetings.end())
        return ClientReply{2, kNotFound};
    found->second = Meeting{commit["apptInfo"], commit["setting"]};
    return ClientReply{2, key + ";" + InvitationText(key, found->second)};
}

ClientReply CMeetingService::Delete(const std::string& key)
{
    // erase returns the count removed, 0 for an unknown key.
    if (m_meetings.erase(key) == 0)
        return ClientReply{3, kNotFound};
    return ClientReply{3, key + ";"};
}

ClientReply CMeetingService::Fetch(const std::string& key)
{
    auto found = m_meetings.find(key);
    if (found == m_meetings.end())
        return ClientReply{4, kNotFound};
    // Fifteen fields: the key, thirteen empty ones, and the meeting message.
    return ClientReply{4, key + std::string(14, ';') + MeetingProtoBase64(key, found->second)};
}

ClientReply CMeetingService::Profile() const
{
    Json::Value profile;
    profile["enableThirdPartyAudio"] = false;
    profile["use3rdPartyAsDefaultAudio"] = false;
    profile["useRandomPasswordByDefault"] = false;
    profile["thirdPartyAudio"] = "";
    profile["roomMeetingId"] = static_cast<Json::Int64>(kPersonalMeetingId);
    profile["bosses"] = Json::Value(Json::arrayValue);
    // Join before host, host video and participants video on by default; above 32 bits on purpose.
    profile["userOption"] = static_cast<double>(Bit(38) | Bit(36) | Bit(37));
    profile["availableDialinCountry"]["hash"] = "dc-1";
    profile["availableDialinCountry"]["includedTollfree"] = false;
    profile["availableDialinCountry"]["selectedCountries"].append("US");
    profile["availableDialinCountry"]["allCountries"].append("US");
    profile["availableDialinCountry"]["allCountries"].append("DE");
    profile["availableDialinCountry"]["allCountries"].append("FR");
    profile["supportFeatureOptions"] = 1;
    profile["upgradeInfo"]["isShowUpgradeLink"] = 0;
    profile["upgradeInfo"]["upgradeLink"] = "";
    profile["upgradeInfo"]["contactName"] = "";
    profile["upgradeInfo"]["contactEmail"] = "";
    profile["proto"] = UserProfileBase64();
    // Each top-level member of the script's profile replaces the default of the same name whole,
    // so overriding availableDialinCountry drops all its default members; with no profile, every
    // default stays.
    const Json::Value& overrides = m_script["profile"];
    for (const std::string& name : overrides.getMemberNames())
        profile[name] = overrides[name];
    return ClientReply{6, CompactJson(profile)};
}

ClientReply CMeetingService::PacList() const
{
    pb::Response response;
    response.set_field_1(0);
    pb::PACInfo* info = response.mutable_pac_info();
    // A scripted pacMeetings replaces the whole default list, and each member of every entry is
    // optional.
    Json::Value meetings = m_script.isMember("pacMeetings") ? m_script["pacMeetings"] : DefaultPacMeetings();
    for (const Json::Value& meeting : meetings)
    {
        pb::PACMeeting* added = info->add_pac_meetings();
        if (meeting.isMember("number"))
            added->set_meeting_number(JsonNumber(meeting["number"]));
        for (const Json::Value& name : meeting["leading"])
            AddCountry(added->mutable_leading_dialin_countries(), name.asString());
        for (const Json::Value& name : meeting["countries"])
            AddCountry(added->mutable_dialin_countries(), name.asString());
        if (meeting.isMember("text"))
            added->set_txt(meeting["text"].asString());
        if (meeting.isMember("html"))
            added->set_html(meeting["html"].asString());
    }
    return ClientReply{9, meeting_client_testing::Base64Encode(response.SerializeAsString())};
}

ClientReply CMeetingService::CurrentMeeting() const
{
    // Precedence: a scripted currentMeeting, then the join URL of the last instant start, then an
    // empty object.
    if (m_script.isMember("currentMeeting"))
        return ClientReply{8, CompactJson(m_script["currentMeeting"])};
    if (m_instantJoinUrl.empty())
        return ClientReply{8, "{}"};
    Json::Value meeting;
    meeting["joinUrl"] = m_instantJoinUrl;
    return ClientReply{8, CompactJson(meeting)};
}

void CMeetingService::StartInstantMeeting(const ClientRequest& request)
{
    const std::string launchType = request.switches.get("launchtype", "").asString();
    // Only groupVideo and groupShare launches start an instant meeting; any other leaves an
    // earlier join URL unchanged.
    if (launchType != "groupVideo" && launchType != "groupShare")
        return;
    if (m_script.isMember("instantJoinUrl"))
        m_instantJoinUrl = m_script["instantJoinUrl"].asString();
    else
        m_instantJoinUrl = JoinUrl(std::to_string(m_nextNumber++));
}

std::string CMeetingService::JoinUrl(const std::string& key)
{
    return "https://orvantel.example/j/" + key;
}

std::string CMeetingService::InvitationText(const std::string& key, const Meeting& meeting) const
{
    // Lines end in CRLF, and the password line appears only for a non-empty meetingPassword.
    std::string text = std::string(kUserName) + " is inviting you to a scheduled Orvantel meeting.\r\n\r\n";
    text += "Topic: " + meeting.apptInfo.get("subject", "").asString() + "\r\n\r\n";
    text += "Join the meeting:\r\n" + JoinUrl(key) + "\r\n\r\nMeeting ID: " + key + "\r\n";
    std::string password =
        meeting.setting.isObject() ? meeting.setting.get("meetingPassword", "").asString() : "";
    if (!password.empty())
        text += "Password: " + password + "\r\n";
    return text;
}

std::string CMeetingService::InvitationHtml(const std::string& key, const Meeting& meeting) const
{
    return "<p>" + std::string(kUserName) +
           " is inviting you to a scheduled Orvantel meeting.</p><p>Topic: " +
           meeting.apptInfo.get("subject", "").asString() + "</p><p><a href=\"" + JoinUrl(key) + "\">" +
           JoinUrl(key) + "</a></p><p>Meeting ID: " + key + "</p>";
}

std::string CMeetingService::MeetingProtoBase64(const std::string& key, const Meeting& meeting) const
{
    pb::MeetingProto proto;
    // A non-object apptInfo is read through an empty object, so the reads below fall back to their
    // defaults.
    const Json::Value& appt = meeting.apptInfo.isObject() ? meeting.apptInfo : Json::Value(Json::objectValue);
    // The key is read back as a number; keys from Create are decimal, while a scripted key with no
    // leading digits gives 0.
    proto.set_meeting_key(_strtoi64(key.c_str(), nullptr, 10));
    proto.set_host_id(kUserId);
    proto.set_subject(appt.get("subject", "").asString());
    if (appt.isMember("startTime"))
        proto.set_start_time(JsonNumber(appt["startTime"]));
    if (appt.isMember("duration"))
        proto.set_duration(static_cast<int32_t>(JsonNumber(appt["duration"])));
    // A true recurrence marks the meeting recurring; otherwise it gets the other meeting type.
    proto.set_meeting_type(appt.get("recurrence", false).asBool() ? pb::MeetingProto::MEETING_TYPE_RECURRING
                                                                  : pb::MeetingProto::MEETING_TYPE_2);
    proto.set_join_url(JoinUrl(key));
    proto.set_invitation_email(InvitationText(key, meeting));
    proto.set_invitation_html(InvitationHtml(key, meeting));
    FillSettings(proto, meeting.setting);
    return meeting_client_testing::Base64Encode(proto.SerializeAsString());
}
