/*
 * Tests CMeetingInfo, which decodes a base64 MeetingProto into the meeting JSON, an option word, a
 * recording word and a few texts. Each case builds a message, encodes it with Base64Text and
 * compares ToJson or GetJson with an exact text, so member order, number formatting and which keys
 * appear are all pinned. It also covers how parsing interacts with earlier state: texts set before
 * a parse, an empty text, and cut or corrupt texts. The last test checks that the audio-option
 * mapping round-trips through its three switches and reads only complete, boolean switch sets from
 * JSON.
 */
#include "records/MeetingInfo.h"
#include "records/AudioOption.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "testing/RecordsTestSupport.h"

namespace pb = com::vandrel::webapp::proto;

namespace
{

// Sets every field the JSON reads. The option bits match the cases below: 59 signed-in only, 25
// third-party audio, 22 host video off, 8 join before host off. Recording bits 19 and 5 give cloud
// recording and mute on entry.
pb::MeetingProto FullMeeting()
{
    pb::MeetingProto m;
    m.set_host_id("host-7");
    m.set_subject("Weekly sync \xC3\xA9");
    m.set_meeting_password("s3cret");
    m.set_start_time(1700000000);
    m.set_duration(45);
    m.set_meeting_key(98765432101);
    m.set_meeting_type(pb::MeetingProto::MEETING_TYPE_RECURRING);
    m.set_invitation_email("Join us\nline 2");
    m.set_join_url("https://example.test/j/98765432101");
    m.set_meeting_options(Bit(59) | Bit(25) | Bit(22) | Bit(8));
    m.set_third_party_audio("Dial the bridge");
    m.set_restrict_join_domains("example.test");
    m.set_extended_options(Bit(19) | Bit(5));
    m.set_invitation_html("<p>Join</p>");
    pb::AlternativeHost* host = m.add_alternate_hosts();
    host->set_field_1("h1");
    host->set_email("alt1@example.test");
    m.add_alternate_hosts()->set_email("alt2@example.test");
    pb::TrackingField* field = m.add_tracking_fields();
    field->set_id("t1");
    field->set_required(true);
    field->set_tracking_field("Cost");
    field->set_tracking_value("A^^^B");
    field->set_mt_value("A");
    m.add_tracking_fields()->set_id("t2");
    pb::AvailableDialinCountry* countries = m.mutable_available_dialin_country();
    countries->set_hash("h#");
    countries->add_selected_countries("US");
    countries->add_selected_countries("FR");
    countries->set_included_tollfree(true);
    return m;
}

// The expected ToJson text: members sorted, 64-bit numbers such as duration and meetingKey written
// as strings, and audioOption 3 because bit 25 is set. The second tracking field, with only an id,
// gets empty texts and required false. The host id and HTML invitation are not part of it.
const char kFullMeetingJson[] =
    R"({"alternateHosts":["alt1@example.test","alt2@example.test"],"audioOption":3,)"
    R"("availableDialinCountry":{"hash":"h#","includedTollfree":true,"selectedCountries":["US","FR"]},)"
    R"("duration":"45","enable3rdPartyAudio":true,"enableAutoRecordingCloud":true,)"
    R"("enableAutoRecordingLocal":false,"enableHostVideo":false,"enableJBH":false,)"
    R"("enableParticipantsVideo":true,"enableTelephony":true,"enableVoIP":true,)"
    R"("invitationEmail":"Join us\nline 2","isSignedInUsersMeetingOn":true,)"
    R"("joinUrl":"https://example.test/j/98765432101","meetingKey":"98765432101","meetingPassword":"s3cret",)"
    R"("muteOnEntry":true,"recurrence":true,"restrictJoinDomains":"example.test","startTime":"1700000000",)"
    "\"subject\":\"Weekly sync \xC3\xA9\",\"thirdPartyAudio\":\"Dial the bridge\","
    R"("trackingFields":[{"id":"t1","mtValue":"A","required":true,"trackingField":"Cost","trackingValue":"A^^^B"},)"
    R"({"id":"t2","mtValue":"","required":false,"trackingField":"","trackingValue":""}],"usePMI":false})"
    "\n";

// A failed parse is recorded by EXPECT_TRUE but still returns the JSON, which is then empty.
std::wstring JsonOf(const pb::MeetingProto& meeting)
{
    CMeetingInfo info;
    EXPECT_TRUE(info.ParseBase64(Base64Text(meeting)));
    return W(info.ToJson());
}

// The state after a refused text: no message, empty JSON, and each word and flag 0 or false.
void ExpectNoMeeting(const CMeetingInfo& info)
{
    EXPECT_FALSE(info.HasMeeting());
    EXPECT_EQ(nullptr, info.GetProto());
    EXPECT_EQ(L"", W(info.ToJson()));
    EXPECT_EQ(0, info.GetOptionWord());
    EXPECT_EQ(0, info.GetRecordingWord());
    EXPECT_EQ(0, info.GetExtendType());
    EXPECT_FALSE(info.IsUsePMI());
    EXPECT_FALSE(info.IsRecurring());
}

TEST(MeetingInfo, FullMeetingGivesTheMeetingJsonAndTexts)
{
    CMeetingInfo info;
    ASSERT_TRUE(info.ParseBase64(Base64Text(FullMeeting())));
    EXPECT_EQ(W(Utf8Text(kFullMeetingJson)), W(info.ToJson()));
    EXPECT_EQ(W(Utf8Text("Weekly sync \xC3\xA9")), W(info.GetSubject()));
    EXPECT_EQ(L"98765432101", W(info.GetMeetingNumber()));
    EXPECT_EQ(L"https://example.test/j/98765432101", W(info.GetJoinUrl()));
    EXPECT_EQ(L"Join us\nline 2", W(info.GetInvitation()));
    EXPECT_EQ(L"<p>Join</p>", W(info.GetInvitationHtml()));
    EXPECT_EQ(L"host-7", W(info.GetHostId()));
    EXPECT_TRUE(info.IsRecurring());
    ASSERT_NE(nullptr, info.GetProto());
    EXPECT_EQ(2, info.GetProto()->alternate_hosts_size());
}

// keys holds nine characters: eight switches as '1', '0' or '-' for absent, then the audio option
// digit.
struct SOptionCase
{
    const char* what;
    int64_t options;
    int extendType;
    // signed-in, PMI, host video, participants video, JBH, 3rd-party, telephony, VoIP, audio option
    const char* keys;
};

// Reads a missing key as '-', so a case also proves which keys are written.
std::string OptionKeys(const Json::Value& json)
{
    std::string out;
    for (const char* key :
         {"isSignedInUsersMeetingOn", "usePMI", "enableHostVideo", "enableParticipantsVideo", "enableJBH",
          "enable3rdPartyAudio", "enableTelephony", "enableVoIP"})
        out += json.isMember(key) ? (json[key].asBool() ? "1" : "0") : "-";
    out += json.isMember("audioOption") ? std::to_string(json["audioOption"].asInt()) : "-";
    return out;
}

TEST(MeetingInfo, OptionBitsBecomeOptionKeys)
{
    // For example, option word 0 gives "00111011" "2": host video, participants video, join before
    // host, telephony and VoIP on, and audio 2. Bit 20 drops telephony and gives option 1, and bit
    // 21 drops VoIP and gives 0. With both set plus bit 25, third-party audio wins with 3. Bit 63
    // alone changes nothing.
    const SOptionCase cases[] = {
        {"option word 0", 0, 0,
         "00111011"
         "2"},
        {"video off beats host and participants video", Bit(14) | Bit(22), 0,
         "00001011"
         "2"},
        {"host video off", Bit(22), 0,
         "00011011"
         "2"},
        {"participants video off", Bit(23), 0,
         "00101011"
         "2"},
        {"personal meeting id bit", Bit(27), 0,
         "01111011"
         "2"},
        {"personal meeting id extend type", 0, 1,
         "01111011"
         "2"},
        {"other extend type", 0, 2,
         "00111011"
         "2"},
        {"signed-in users only", Bit(59), 0,
         "10111011"
         "2"},
        {"join before host off", Bit(8), 0,
         "00110011"
         "2"},
        {"telephony off: VoIP only", Bit(20), 0,
         "00111001"
         "1"},
        {"VoIP off: telephony only", Bit(21), 0,
         "00111010"
         "0"},
        {"neither", Bit(20) | Bit(21), 0,
         "00111000"
         "0"},
        {"3rd-party audio wins", Bit(25) | Bit(20) | Bit(21), 0,
         "00111100"
         "3"},
        {"sign bit alone", Bit(63), 0,
         "00111011"
         "2"},
    };
    for (const SOptionCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        pb::MeetingProto meeting;
        meeting.set_meeting_options(c.options);
        // Extend type 0 is left unset, so that case also covers a message without the field. Type
        // 1 turns usePMI on just as bit 27 does.
        if (c.extendType)
            meeting.set_extend_meeting_type(static_cast<pb::MeetingProto::ExtendMeetingType>(c.extendType));
        CMeetingInfo info;
        ASSERT_TRUE(info.ParseBase64(Base64Text(meeting)));
        EXPECT_EQ(std::string(c.keys), OptionKeys(info.GetJson()));
        EXPECT_EQ(c.options, info.GetOptionWord());
        // keys[1] is the usePMI digit, so the accessor must agree with the JSON key.
        EXPECT_EQ(c.keys[1] == '1', info.IsUsePMI());
        // IsVideoOff follows bit 14 alone, the bit that also turns both video keys off.
        EXPECT_EQ((c.options & Bit(14)) != 0, info.IsVideoOff());
    }
}

TEST(MeetingInfo, KeysAppearOnlyForFieldsTheMeetingCarries)
{
    // Builds a message with one setter lambda, so each case stays one expression.
    const auto with = [](auto set) {
        pb::MeetingProto m;
        set(m);
        return m;
    };
    const struct
    {
        const char* what;
        pb::MeetingProto meeting;
        const wchar_t* json;
    } cases[] = {
        {"only a key", with([](pb::MeetingProto& m) { m.set_meeting_key(5); }), L"{\"meetingKey\":\"5\"}\n"},
        {"empty texts are present", with([](pb::MeetingProto& m) {
             m.set_subject("");
             m.set_meeting_password("");
         }),
         L"{\"meetingPassword\":\"\",\"subject\":\"\"}\n"},
        {"original number 0 keeps the key", with([](pb::MeetingProto& m) {
             m.set_meeting_key(5);
             m.set_original_meeting_number(0);
         }),
         L"{\"meetingKey\":\"5\"}\n"},
        {"negative original number keeps the key", with([](pb::MeetingProto& m) {
             m.set_meeting_key(-5);
             m.set_original_meeting_number(-9);
         }),
         L"{\"meetingKey\":\"-5\"}\n"},
        {"original number replaces the key", with([](pb::MeetingProto& m) {
             m.set_meeting_key(5);
             m.set_original_meeting_number(1234567890123);
         }),
         L"{\"meetingKey\":\"1234567890123\",\"originalMeetingNumber\":\"1234567890123\"}\n"},
        {"signed-in users only without domains",
         with([](pb::MeetingProto& m) { m.set_meeting_options(Bit(59)); }),
         L"{\"audioOption\":2,\"enable3rdPartyAudio\":false,\"enableHostVideo\":true,\"enableJBH\":true,"
         L"\"enableParticipantsVideo\":true,\"enableTelephony\":true,\"enableVoIP\":true,"
         L"\"isSignedInUsersMeetingOn\":true,\"restrictJoinDomains\":\"\",\"usePMI\":false}\n"},
        {"domains without the bit are not written", with([](pb::MeetingProto& m) {
             m.set_restrict_join_domains("x.test");
             m.set_duration(-1);
         }),
         L"{\"duration\":\"-1\"}\n"},
        {"recording word 0", with([](pb::MeetingProto& m) { m.set_extended_options(0); }),
         L"{\"enableAutoRecordingCloud\":false,\"enableAutoRecordingLocal\":false,\"muteOnEntry\":false}\n"},
        {"recording bits",
         with([](pb::MeetingProto& m) { m.set_extended_options(Bit(18) | Bit(19) | Bit(5)); }),
         L"{\"enableAutoRecordingCloud\":true,\"enableAutoRecordingLocal\":true,\"muteOnEntry\":true}\n"},
        {"a meeting that does not recur",
         with([](pb::MeetingProto& m) { m.set_meeting_type(pb::MeetingProto::MEETING_TYPE_1); }),
         L"{\"recurrence\":false}\n"},
        {"no alternative hosts or tracking fields: no arrays",
         with([](pb::MeetingProto& m) { m.set_start_time(-1); }), L"{\"startTime\":\"-1\"}\n"},
        {"empty dial-in countries: an empty object, not null",
         with([](pb::MeetingProto& m) { m.mutable_available_dialin_country()->add_field_2("only field 2"); }),
         L"{\"availableDialinCountry\":{}}\n"},
        {"dial-in countries without selection", with([](pb::MeetingProto& m) {
             m.mutable_available_dialin_country()->set_included_tollfree(false);
         }),
         L"{\"availableDialinCountry\":{\"includedTollfree\":false}}\n"},
        {"a host without e-mail",
         with([](pb::MeetingProto& m) { m.add_alternate_hosts()->set_field_1("x"); }),
         L"{\"alternateHosts\":[\"\"]}\n"},
        {"only fields the record does not read", with([](pb::MeetingProto& m) { m.set_field_99("x"); }),
         L"{}\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.json, JsonOf(c.meeting)) << c.what;
}

TEST(MeetingInfo, TextsComeFromPresentFieldsOnly)
{
    CMeetingInfo info;
    // These texts are set before the parse. The message carries only a key, so only the meeting
    // number is replaced and the other three are kept.
    info.SetMeetingNumber(L"111");
    info.SetInvitation(L"from the commit reply");
    info.SetSubject(L"s");
    info.SetJoinUrl(L"u");
    pb::MeetingProto meeting;
    meeting.set_meeting_key(222);
    ASSERT_TRUE(info.ParseBase64(Base64Text(meeting)));
    EXPECT_EQ(L"222", W(info.GetMeetingNumber()));
    EXPECT_EQ(L"from the commit reply", W(info.GetInvitation()));
    EXPECT_EQ(L"s", W(info.GetSubject()));
    EXPECT_EQ(L"u", W(info.GetJoinUrl()));
}

TEST(MeetingInfo, CutOrCorruptTextsGiveNoMeeting)
{
    // SerializePartialAsString gives the bytes without checking required fields, so the cuts below
    // act on the real encoding.
    const std::string full = FullMeeting().SerializePartialAsString();
    // Protobuf keeps a varint field that the input cuts off as present with the value 0; such a parse is
    // a failure and its fields are never read.
    const std::string cutVarint = std::string("\x22\x01S", 3) + "\xE8\x01" + "\x80\x80";
    const struct
    {
        const char* what;
        CMyString text;
    } cases[] = {
        {"not base64", CMyString(L"!!!!")},
        {"base64 with a lone last character", CMyString(L"TWFuT")},
        {"base64 with a character outside the alphabet", CMyString(L"TW\u00E9u")},
        {"cut inside the message", Base64Text(full.substr(0, full.size() / 2))},
        {"cut one byte short", Base64Text(full.substr(0, full.size() - 1))},
        {"cut inside a varint", Base64Text(cutVarint)},
        {"wire type 7", Base64Text(std::string("\x22\x01S\x1F", 4))},
        {"zero tag inside an entry", Base64Text(std::string("\xCA\x04\x01\x00", 4))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CMeetingInfo fresh;
        // A fresh record stays empty after a refused text, with no subject or number.
        EXPECT_FALSE(fresh.ParseBase64(c.text));
        ExpectNoMeeting(fresh);
        EXPECT_EQ(L"", W(fresh.GetSubject()));
        EXPECT_EQ(L"", W(fresh.GetMeetingNumber()));

        CMeetingInfo used;
        ASSERT_TRUE(used.ParseBase64(Base64Text(FullMeeting())));
        // Unlike an empty text, a corrupt one also drops the meeting that was held before.
        EXPECT_FALSE(used.ParseBase64(c.text));
        ExpectNoMeeting(used);
    }
}

TEST(MeetingInfo, EmptyTextChangesNothingAndEachParseReplacesTheMeeting)
{
    CMeetingInfo info;
    // An empty text is refused before anything is read. Below, it keeps an already held meeting,
    // JSON included.
    EXPECT_FALSE(info.ParseBase64(CMyString()));
    ExpectNoMeeting(info);

    ASSERT_TRUE(info.ParseBase64(Base64Text(FullMeeting())));
    EXPECT_FALSE(info.ParseBase64(CMyString(L"")));
    EXPECT_EQ(W(Utf8Text(kFullMeetingJson)), W(info.ToJson()));

    pb::MeetingProto second;
    second.set_duration(30);
    // A second parse replaces the whole meeting: the option word falls back to 0 and the
    // alternative hosts are gone, not merged.
    ASSERT_TRUE(info.ParseBase64(Base64Text(second)));
    EXPECT_EQ(L"{\"duration\":\"30\"}\n", W(info.ToJson()));
    EXPECT_EQ(0, info.GetOptionWord());
    EXPECT_FALSE(info.IsRecurring());
    EXPECT_EQ(0, info.GetProto()->alternate_hosts_size());
}

} // namespace

// One mapping between the audio option and the three switches, both ways: every option's switches read
// back as that option, and every set of switches reads as an option whose switches read as it again.
TEST(AudioOption, TheSwitchesOfAnOptionReadBackAsThatOption)
{
    // Each option from kAudioTelephony to kAudioThirdParty must map to switches that map back to
    // it.
    for (int option = kAudioTelephony; option <= kAudioThirdParty; ++option)
        EXPECT_EQ(option, AudioOptionOf(AudioSwitchesOf(option))) << option;
    EXPECT_EQ(kAudioBoth, AudioOptionOf(AudioSwitchesOf(7))) << "an option outside the four is both";
    // Bits 0 to 2 of the counter give the three switches, so all eight combinations are tried.
    // Each one must read as an option that is stable under a second round trip.
    for (int bits = 0; bits < 8; ++bits)
    {
        const AudioSwitches switches{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
        const int option = AudioOptionOf(switches);
        EXPECT_EQ(option, AudioOptionOf(AudioSwitchesOf(option))) << bits;
    }

    Json::Value json(Json::objectValue);
    // HasAudioSwitches is true once any one of the three keys exists, while ReadAudioSwitches
    // wants all three.
    EXPECT_FALSE(HasAudioSwitches(json));
    json["enableVoIP"] = true;
    AudioSwitches read;
    EXPECT_TRUE(HasAudioSwitches(json));
    EXPECT_FALSE(ReadAudioSwitches(json, read)) << "all three or none";
    WriteAudioSwitches(AudioSwitchesOf(kAudioTelephony), json);
    ASSERT_TRUE(ReadAudioSwitches(json, read));
    EXPECT_TRUE(read == (AudioSwitches{false, true, false}));
    // A string "true" is refused even though the other two keys are booleans.
    json["enableTelephony"] = "true";
    EXPECT_FALSE(ReadAudioSwitches(json, read)) << "switches are JSON booleans";
}
