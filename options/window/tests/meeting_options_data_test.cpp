// The meeting options window's data: defaults of a new meeting from the user's configuration and
// profile, the meeting-options JSON in and out under each capability gate, the comparison of two
// option texts, the saved defaults file with its sealed password, and the country table; and the
// options the window writes for generated meetings anywhere within the limits table.
//
// More generated cases by hand: OV_PROPERTY_SEEDS=<n> runs n seeds, OV_PROPERTY_SEED=<s> one seed
// (testing/PropertyRun.h).

#include "options/window/CountryTable.h"
#include "options/window/DefaultSettingsFile.h"
#include "options/window/MeetingOptionsData.h"
#include "options/window/tests/OptionsTestSupport.h"
#include "records/AudioOption.h"
#include "records/ServiceLimits.h"
#include "records/SettingsHelpers.h"
#include "records/WarningSwitch.h"
#include "records/MeetingOptionsCheck.h"
#include "testing/LargestServiceInput.h"
#include "testing/ActionTally.h"
#include "testing/PropertyRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <utility>

using namespace options_testing;

namespace
{

// Reads what the window holds beyond its JSON.
class CProbe : public CMeetingOptionsData
{
public:
    using CMeetingOptionsData::CMeetingOptionsData;

    // Accessors for protected state of CMeetingOptionsData, read straight from its members.
    int Duration() const { return m_apptDuration; }
    size_t InviteeCount() const { return m_invitees.size(); }
    CMyString PersonalMeetingNumber() const { return m_personalMeetingNumber; }
    bool DoNotShow() const { return m_doNotShow; }
    bool DurationWarning() const { return m_durationWarning; }
    bool HasBosses() const { return m_hasBosses; }
    size_t BossCount() const { return m_bosses.size(); }
    size_t CountryCount() const { return m_countryNameByCode.size(); }
    // An empty text when the table has no entry for the code.
    CMyString CountryName(const wchar_t* code) const
    {
        auto found = m_countryNameByCode.find(CMyString(code));
        return found == m_countryNameByCode.end() ? CMyString() : found->second;
    }
    // Runs the two default steps again on an existing object, configuration first and then
    // profile. The boss test uses it to see that the boss list is not appended a second time.
    void ApplyDefaultsAgain()
    {
        ApplyConfigDefaults();
        ApplyProfileDefaults();
    }
};

// The options as GetData writes them, parsed so members can be read one by one.
Json::Value DataOf(CMeetingOptionsData& options)
{
    CMyString text;
    options.GetData(text);
    return ParsedJson(text);
}

// An organizer list whose one address appears in the first boss's comma-separated address list.
const char kOwner[] = "[{\"smtp\":\"boss@example.com\"}]";

// Two bosses. The first lists two addresses in one comma-separated text and has a display name and
// a PMI; the second has one address and its own PMI.
Json::Value Bosses()
{
    Json::Value bosses(Json::arrayValue);
    Json::Value first;
    first["email"] = "assistant-of@example.com,boss@example.com";
    first["displayName"] = "Zoe Boss";
    first["pmi"] = "5551234567";
    bosses.append(first);
    Json::Value second;
    second["email"] = "other@example.com";
    second["pmi"] = "111222333";
    bosses.append(second);
    return bosses;
}

// Each test starts and ends with the all-default profile, because the profile is held in
// GetGlobalInfo and shared by every test. The environment and capability members undo the per-user
// key, the data folder and the flags.
class MeetingOptionsDataTest : public ::testing::Test
{
protected:
    void SetUp() override { UseProfile(ProfileSetup()); }
    void TearDown() override { UseProfile(ProfileSetup()); }

    COptionsEnvironment m_environment;
    CCapabilities m_capabilities;
};

// With no profile settings and no capability flags, the text is six members in name order,
// followed by a newline. Audio is 2 and the rest are off or empty.
TEST_F(MeetingOptionsDataTest, ANewMeetingWithoutAnythingGivesTheSixCoreOptions)
{
    CMeetingOptionsData options(CMyString(""));
    CMyString text;
    options.GetData(text);
    EXPECT_EQ(L"{\"audioOption\":2,\"enableHostVideo\":false,\"enableJBH\":false,"
              L"\"enableParticipantsVideo\":false,\"meetingPassword\":\"\",\"usePMI\":false}\n",
              W(text));
    EXPECT_FALSE(options.IsUsePMI());
    EXPECT_TRUE(options.IsShowSetting());
}

// Which members GetData writes, for each capability gate with and without the account's permission.
TEST_F(MeetingOptionsDataTest, GatedMembersAreWrittenOnlyWhileTheClientAndTheAccountOfferThem)
{
    struct Case
    {
        const char* name;
        int flags;
        ProfileSetup profile;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Each profile sets only the bit or setting its case needs. ProfileSetup() is duration-limited
    // and grants nothing.
    ProfileSetup local;
    local.wordA = Bit(bits::kLocalRecordingAllowed);
    ProfileSetup cloud;
    cloud.wordA = Bit(bits::kCloudRecordingAllowed);
    ProfileSetup unlimited;
    unlimited.durationLimited = false;
    ProfileSetup countries;
    countries.config["supportFeatureOptions"] = 1;
    ProfileSetup requireSignedIn;
    requireSignedIn.wordA = Bit(bits::kRequireSignedInUsers);
    ProfileSetup restrictDomains;
    restrictDomains.wordA = Bit(bits::kRestrictJoinDomains) | Bit(bits::kSignedInUsersDefault);
    restrictDomains.joinDomains = "example.com";
    const std::vector<std::string> recording = {"enableAutoRecordingMtgLevelFirst", "enableAutoRecordingLocal",
                                                "enableAutoRecordingCloud"};
    // Recording needs the client flag and at least one recording permission. Alternate hosts need
    // the flag and an account without a duration limit. Dial-in countries need the flag and
    // supportFeatureOptions. The signed-in and join-domain members follow the profile alone, with
    // flags 0. Tracking fields are absent when the profile defines none.
    const Case cases[] = {
        {"recording, local allowed", kCapabilityAutoRecording, local, recording, {}},
        {"recording, cloud allowed", kCapabilityAutoRecording, cloud, recording, {}},
        {"recording, not allowed", kCapabilityAutoRecording, ProfileSetup(), {}, recording},
        {"recording allowed, client without", 0, local, {}, recording},
        {"mute on entry", kCapabilityMuteOnEntry, ProfileSetup(), {"muteOnEntry"}, {}},
        {"mute on entry, client without", 0, ProfileSetup(), {}, {"muteOnEntry"}},
        {"alternative hosts", kCapabilityAlternateHosts, unlimited, {"alternateHosts"}, {}},
        {"alternative hosts, limited account", kCapabilityAlternateHosts, ProfileSetup(), {}, {"alternateHosts"}},
        {"dial-in countries", kCapabilityDialinCountries, countries, {"availableDialinCountry"}, {}},
        {"dial-in countries, not supported", kCapabilityDialinCountries, ProfileSetup(), {}, {"availableDialinCountry"}},
        {"dial-in countries, client without", 0, countries, {}, {"availableDialinCountry"}},
        {"signed-in users", 0, requireSignedIn, {"isSignedInUsersMeetingOn"}, {"restrictJoinDomains"}},
        {"join domains", 0, restrictDomains, {"isSignedInUsersMeetingOn", "restrictJoinDomains"}, {}},
        {"neither", 0, ProfileSetup(), {}, {"isSignedInUsersMeetingOn", "restrictJoinDomains", "trackingFields"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The profile and the flags are set before the options object is built, the order every
        // case here keeps.
        UseProfile(c.profile);
        m_capabilities.Set(c.flags);
        CMeetingOptionsData options(CMyString(""));
        const Json::Value data = DataOf(options);
        for (const std::string& name : c.present)
            EXPECT_TRUE(data.isMember(name)) << name;
        for (const std::string& name : c.absent)
            EXPECT_FALSE(data.isMember(name)) << name;
    }
}

TEST_F(MeetingOptionsDataTest, NewMeetingTakesTheConfigurationDefaults)
{
    ProfileSetup profile;
    // userOption bits turn on join-before-host and both videos. The configuration also asks for a
    // random password and for third-party audio as the default, which gives audio 3.
    profile.config["userOption"] = Json::Int64(Bit(bits::kJbhDefault) | Bit(bits::kHostVideoDefault) |
                                               Bit(bits::kParticipantsVideoDefault));
    profile.config["useRandomPasswordByDefault"] = true;
    profile.config["enableThirdPartyAudio"] = true;
    profile.config["use3rdPartyAsDefaultAudio"] = true;
    profile.config["thirdPartyAudio"] = "Dial 555";
    profile.config["roomMeetingId"] = Json::Int64(987654321);
    UseProfile(profile);

    CProbe options(CMyString(""));
    const Json::Value data = DataOf(options);
    EXPECT_TRUE(data["enableJBH"].asBool());
    EXPECT_TRUE(data["enableHostVideo"].asBool());
    EXPECT_TRUE(data["enableParticipantsVideo"].asBool());
    EXPECT_EQ(3, data["audioOption"].asInt());
    EXPECT_EQ("Dial 555", data["thirdPartyAudio"].asString()) << "a new meeting has the text too";
    // The generated password must be six characters, all digits.
    const std::string password = data["meetingPassword"].asString();
    ASSERT_EQ(6u, password.size());
    EXPECT_EQ(std::string::npos, password.find_first_not_of("0123456789"));

    // SetData carrying only an audio option: the written password becomes the meeting's own, empty
    // here, while the third-party text stays and PersonalMeetingNumber gives the room's number.
    options.SetData(CMyString("{\"audioOption\":3}"));
    const Json::Value afterSet = DataOf(options);
    EXPECT_EQ("Dial 555", afterSet["thirdPartyAudio"].asString());
    EXPECT_EQ(L"987654321", W(options.PersonalMeetingNumber()));
    EXPECT_EQ("", afterSet["meetingPassword"].asString()) << "the meeting's text has no password";
}

TEST_F(MeetingOptionsDataTest, BothAudioDefaultWinsAndARandomPasswordHasSixDigits)
{
    ProfileSetup profile;
    profile.config["userOption"] = Json::Int64(Bit(bits::kBothAudioDefault));
    profile.config["enableThirdPartyAudio"] = true;
    profile.config["use3rdPartyAsDefaultAudio"] = true;
    UseProfile(profile);
    CMeetingOptionsData options(CMyString(""));
    // The both-audio default bit beats third-party as default: audio 2, not 3.
    EXPECT_EQ(2, DataOf(options)["audioOption"].asInt());

    // Fifty draws, each checked for length six.
    for (int i = 0; i < 50; ++i)
    {
        const CMyString password = MakeRandomMeetingPassword();
        ASSERT_EQ(6, password.GetLength());
    }
}

TEST_F(MeetingOptionsDataTest, NewMeetingTakesTheProfileDefaults)
{
    struct Case
    {
        int64_t wordA;
        bool local;
        bool cloud;
    };
    // With both default bits the cloud wins; the plain auto-recording bit alone gives local; the
    // cloud bit alone gives neither. The meeting-level member is true in each case.
    const Case cases[] = {
        {Bit(bits::kAutoRecordingDefault) | Bit(bits::kCloudAutoRecordingDefault), false, true},
        {Bit(bits::kAutoRecordingDefault), true, false},
        {Bit(bits::kCloudAutoRecordingDefault), false, false},
    };
    m_capabilities.Set(kCapabilityAutoRecording);
    for (const Case& c : cases)
    {
        ProfileSetup profile;
        // Both recording permissions are added, so the recording members are written at all.
        profile.wordA = c.wordA | Bit(bits::kLocalRecordingAllowed) | Bit(bits::kCloudRecordingAllowed);
        UseProfile(profile);
        CMeetingOptionsData options(CMyString(""));
        const Json::Value data = DataOf(options);
        EXPECT_EQ(c.local, data["enableAutoRecordingLocal"].asBool());
        EXPECT_EQ(c.cloud, data["enableAutoRecordingCloud"].asBool());
        EXPECT_TRUE(data["enableAutoRecordingMtgLevelFirst"].asBool());
    }

    // Second part: the refused-telephony bit in word B turns the default audio 2 into 1, and the
    // join domains and both tracking fields come from the profile.
    ProfileSetup profile;
    profile.wordA = Bit(bits::kRestrictJoinDomains) | Bit(bits::kSignedInUsersDefault);
    profile.wordB = Bit(bits::kTelephonyRefused);
    profile.joinDomains = "example.com;example.org";
    // Each field gives id, label, offered values and required. The offered values text comes back
    // as given, and no account value gives an empty mtValue.
    profile.trackingFields = {{"f1", "Cost centre", "A^^^B", true}, {"f2", "Project", "", false}};
    UseProfile(profile);
    CMeetingOptionsData options(CMyString(""));
    const Json::Value data = DataOf(options);
    EXPECT_EQ(1, data["audioOption"].asInt()) << "both audio needs telephone audio";
    EXPECT_TRUE(data["isSignedInUsersMeetingOn"].asBool());
    EXPECT_EQ("example.com;example.org", data["restrictJoinDomains"].asString());
    ASSERT_EQ(2u, data["trackingFields"].size());
    const Json::Value& first = data["trackingFields"][0];
    EXPECT_EQ("f1", first["id"].asString());
    EXPECT_EQ("Cost centre", first["trackingField"].asString());
    EXPECT_EQ("A^^^B", first["trackingValue"].asString());
    EXPECT_EQ("", first["mtValue"].asString());
    EXPECT_TRUE(first["required"].asBool());
}

TEST_F(MeetingOptionsDataTest, SetDataTakesOnlyValuesOfTheRightTypeAndNormalisesTheAudio)
{
    struct Case
    {
        const char* name;
        int64_t wordB;
        bool thirdPartyAllowed;
        const char* input;
        const char* member;
        Json::Value expected;
    };
    // A member of the wrong JSON type leaves the value from before: audio as text or as a fraction
    // keeps 2, 1 for a boolean keeps false, a password given as a number keeps the empty text.
    // Audio 3 is lowered to 2 unless third-party audio is allowed, and 2 to 1 when telephony is
    // refused. An unknown member is kept.
    const Case cases[] = {
        {"3rd party not allowed", 0, false, "{\"audioOption\":3}", "audioOption", 2},
        {"3rd party allowed", 0, true, "{\"audioOption\":3}", "audioOption", 3},
        {"both without telephone", Bit(bits::kTelephonyRefused), false, "{\"audioOption\":2}", "audioOption", 1},
        {"audio given as text", 0, false, "{\"audioOption\":\"0\"}", "audioOption", 2},
        {"audio given as fraction", 0, false, "{\"audioOption\":0.5}", "audioOption", 2},
        {"telephone", 0, false, "{\"audioOption\":0}", "audioOption", 0},
        {"host video as number", 0, false, "{\"enableHostVideo\":1}", "enableHostVideo", false},
        {"host video", 0, false, "{\"enableHostVideo\":true}", "enableHostVideo", true},
        {"participants' video", 0, false, "{\"enableParticipantsVideo\":true}", "enableParticipantsVideo", true},
        {"join before host", 0, false, "{\"enableJBH\":true}", "enableJBH", true},
        {"personal meeting", 0, false, "{\"usePMI\":true}", "usePMI", true},
        {"personal meeting as text", 0, false, "{\"usePMI\":\"true\"}", "usePMI", false},
        {"password", 0, false, "{\"meetingPassword\":\"123456\"}", "meetingPassword", "123456"},
        {"password as number", 0, false, "{\"meetingPassword\":123456}", "meetingPassword", ""},
        {"unknown member", 0, false, "{\"topic\":\"kept\"}", "topic", "kept"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProfileSetup profile;
        profile.wordB = c.wordB;
        // enableThirdPartyAudio is written even when false, so every case states it.
        profile.config["enableThirdPartyAudio"] = c.thirdPartyAllowed;
        UseProfile(profile);
        CMeetingOptionsData options(CMyString(""));
        options.SetData(CMyString(c.input));
        EXPECT_EQ(c.expected, DataOf(options)[c.member]);
    }
}

TEST_F(MeetingOptionsDataTest, AnEmptyPasswordTurnsThePasswordOffButKeepsItsText)
{
    CMeetingOptionsData options(CMyString(""));
    options.SetData(CMyString("{\"meetingPassword\":\"424242\"}"));
    options.SetData(CMyString("{\"meetingPassword\":\"\"}"));
    // After the empty password, GetData writes an empty text.
    EXPECT_EQ("", DataOf(options)["meetingPassword"].asString());
    // The old text comes back when the password is turned on without a text of its own.
    options.SetData(CMyString("{\"meetingPassword\":\"777\"}"));
    EXPECT_EQ("777", DataOf(options)["meetingPassword"].asString());
}

TEST_F(MeetingOptionsDataTest, TextsThatAreNoObjectChangeNothing)
{
    CMeetingOptionsData options(CMyString(""));
    options.SetData(CMyString("{\"enableJBH\":true,\"topic\":\"kept\"}"));
    for (const char* text : {"", "not json", "[1,2]", "42", "\"text\""})
    {
        SCOPED_TRACE(text);
        // An empty text gives S_OK, and each other text here gives E_INVALIDARG. In both cases the
        // members set before stay, the unknown topic included.
        EXPECT_EQ(*text ? E_INVALIDARG : S_OK, options.SetData(CMyString(text)));
        const Json::Value data = DataOf(options);
        EXPECT_TRUE(data["enableJBH"].asBool());
        EXPECT_EQ("kept", data["topic"].asString());
    }
}

TEST_F(MeetingOptionsDataTest, GatedValuesTravelThroughSetDataAndGetData)
{
    ProfileSetup profile;
    profile.durationLimited = false;
    profile.wordA = Bit(bits::kRestrictJoinDomains) | Bit(bits::kLocalRecordingAllowed) |
                    Bit(bits::kCloudRecordingAllowed);
    profile.config["supportFeatureOptions"] = 1;
    profile.trackingFields = {{"f1", "Cost centre", "A^^^B", true}, {"f2", "Project", "X", false}};
    UseProfile(profile);
    // All four gated flags are on and the profile grants the permissions, so each gated member is
    // written.
    m_capabilities.Set(kCapabilityAutoRecording | kCapabilityMuteOnEntry | kCapabilityAlternateHosts |
                       kCapabilityDialinCountries);

    CMeetingOptionsData options(CMyString(""));
    // The input mixes in an integer for a boolean (cloud 1), an id differing from an account id
    // only in case (F1), an id the account lacks (f9), and a non-ASCII character in scheduleFor.
    options.SetData(Utf8Text(
        u8"{\"muteOnEntry\":true,\"enableAutoRecordingLocal\":false,\"enableAutoRecordingCloud\":1,"
        u8"\"alternateHosts\":[\"b@example.com\",\"a@example.com\"],"
        u8"\"trackingFields\":[{\"id\":\"f2\",\"mtValue\":\"X\"},{\"id\":\"F1\",\"mtValue\":\"case\"},"
        u8"{\"id\":\"f9\",\"mtValue\":\"none\"}],"
        u8"\"isSignedInUsersMeetingOn\":true,\"restrictJoinDomains\":\"example.net\","
        u8"\"availableDialinCountry\":{\"hash\":\"h1\",\"includedTollfree\":true,"
        u8"\"selectedCountries\":[\"US\",\"DE\"],\"allCountries\":[\"US\",\"DE\",\"FR\"]},"
        u8"\"scheduleFor\":\"j\u00f6rg@example.com\"}"));
    const Json::Value data = DataOf(options);
    EXPECT_TRUE(data["muteOnEntry"].asBool());
    EXPECT_FALSE(data["enableAutoRecordingLocal"].asBool());
    EXPECT_TRUE(data["enableAutoRecordingCloud"].asBool());
    EXPECT_EQ(2u, data["alternateHosts"].size());
    // Hosts keep the order given.
    EXPECT_EQ("b@example.com", data["alternateHosts"][0].asString());
    // The account's fields with the meeting's values; the meeting's others follow as they came.
    ASSERT_EQ(4u, data["trackingFields"].size());
    // The account's f1 gets no value, because F1 differs in case. f2 takes X, and F1 and then f9
    // follow in input order.
    EXPECT_EQ("", data["trackingFields"][0]["mtValue"].asString()) << "ids match with case";
    EXPECT_EQ("X", data["trackingFields"][1]["mtValue"].asString());
    EXPECT_EQ("F1", data["trackingFields"][2]["id"].asString());
    EXPECT_EQ("none", data["trackingFields"][3]["mtValue"].asString());
    EXPECT_TRUE(data["isSignedInUsersMeetingOn"].asBool());
    EXPECT_EQ("example.net", data["restrictJoinDomains"].asString());
    const Json::Value& countries = data["availableDialinCountry"];
    EXPECT_EQ("h1", countries["hash"].asString());
    EXPECT_EQ(1, countries["includedTollfree"].asInt());
    EXPECT_EQ(2u, countries["selectedCountries"].size());
    // allCountries is read but not written back.
    EXPECT_FALSE(countries.isMember("allCountries"));
    EXPECT_EQ(u8"j\u00f6rg@example.com", data["scheduleFor"].asString()) << "read as UTF-8";
}

std::string Repeated(const std::string& piece, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// A JSON array of `count` strings, each `text`.
std::string TextArray(const std::string& text, size_t count)
{
    std::string array = "[";
    // A comma before each element after the first.
    for (size_t i = 0; i < count; ++i)
        array += (i ? "," : "") + Quoted(text);
    return array + "]";
}

// An address of `length` characters.
std::string Address(size_t length)
{
    // length must be at least 12, the length of the domain part added. Example: Address(20) is
    // eight 'a' followed by the domain.
    return std::string(length - 12, 'a') + "@example.com";
}

std::string Member(const std::string& name, const std::string& value)
{
    // value is inserted as it is, so it must already be JSON, quoted if it is text.
    return "{" + Quoted(name) + ":" + value + "}";
}

// {"name":"fff…"} with `length` fill characters, written straight into the text's one buffer: built
// from narrow pieces, a text of millions of characters needs several copies at once, more than the
// emulated 32-bit test process (scripts/wine-i386.sh) is given.
CMyString LongTextMember(const std::wstring& name, int length, wchar_t fill)
{
    const std::wstring head = L"{\"" + name + L"\":\"";
    // total counts the head, the fill, a closing quote and a brace. Example: "meetingPassword" has
    // 15 characters, so the head is 20 and a fill of 10,000,000 gives 10,000,022.
    const int total = static_cast<int>(head.size()) + length + 2;
    CMyString text;
    wchar_t* buffer = text.GetBuffer(total);
    std::copy(head.begin(), head.end(), buffer);
    std::fill_n(buffer + head.size(), length, fill);
    // The closing quote and brace take the last two places after the fill, and a terminator
    // follows at index total.
    buffer[total - 2] = L'"';
    buffer[total - 1] = L'}';
    buffer[total] = L'\0';
    text.ReleaseBuffer(total);
    return text;
}

class MeetingOptionsLimitsTest : public MeetingOptionsDataTest
{
protected:
    // The profile offers each gated member and defines one tracking field, and all four flags are
    // on, so each member's limit can be reached.
    void SetUp() override
    {
        ProfileSetup profile;
        profile.durationLimited = false;
        profile.wordA = Bit(bits::kRestrictJoinDomains) | Bit(bits::kLocalRecordingAllowed) |
                        Bit(bits::kCloudRecordingAllowed);
        profile.config["supportFeatureOptions"] = 1;
        profile.config["enableThirdPartyAudio"] = true;
        profile.trackingFields = {{"f1", "Cost centre", "A^^^B", true}};
        UseProfile(profile);
        m_capabilities.Set(kCapabilityAutoRecording | kCapabilityMuteOnEntry | kCapabilityAlternateHosts |
                           kCapabilityDialinCountries);
    }
};

// Texts handed in from outside that cannot be a meeting's options: each is refused as a whole with a
// reason, and the options held before stay exactly as they were (nothing of the text is kept or will
// be written back).
TEST_F(MeetingOptionsLimitsTest, SetDataRefusesWhatCannotBeAMeetingsOptions)
{
    namespace limits = service_limits;
    // One character past the password limit: an 8-character prefix plus kPassword minus 7
    // characters of fill.
    const std::string secret = "hunter2-" + std::string(limits::kPassword - 7, 's');
    // past(n) is n + 1, the first length beyond a limit.
    const auto past = [](int limit) { return static_cast<size_t>(limit) + 1; };
    struct Case
    {
        const char* name;
        CMyString text;
    };
    // The cases cover text after the object, deep nesting, lone surrogates raw or escaped, lengths
    // and counts one past each limit, values of the wrong JSON type, and sizes far past any limit
    // (10 million characters, 100,000 hosts).
    const Case cases[] = {
        {"text after the closing brace", CMyString("{\"enableJBH\":true} trailing")},
        {"a second object", CMyString("{\"enableJBH\":true}{}")},
        {"nested 65 deep", Utf8Text(Member("topic", Repeated("[", 65) + Repeated("]", 65)))},
        {"nested 5,000 deep",
         Utf8Text(Member("topic", Repeated("{\"a\":", 5000) + "1" + Repeated("}", 5000)))},
        {"a lone surrogate in the text", CMyString(L"{\"topic\":\"\xD800\"}")},
        {"an escaped lone low surrogate", CMyString("{\"topic\":\"\\udc00\"}")},
        {"an escaped lone high surrogate", CMyString("{\"topic\":\"\\ud800x\"}")},
        {"a member name of a lone surrogate", CMyString("{\"\\udc01\":1}")},
        {"a text past the limit of a whole text", LongTextMember(L"invitationEmail", limits::kOptionsText, L'x')},
        {"a 10-million-character password", LongTextMember(L"meetingPassword", 10000000, L'p')},
        {"a password past its limit", Utf8Text(Member("meetingPassword", Quoted(secret)))},
        {"a password as number", CMyString("{\"meetingPassword\":123456}")},
        {"audio 99", CMyString("{\"audioOption\":99}")},
        {"audio -1", CMyString("{\"audioOption\":-1}")},
        {"audio 4", CMyString("{\"audioOption\":4}")},
        {"audio as text", CMyString("{\"audioOption\":\"0\"}")},
        {"audio as fraction", CMyString("{\"audioOption\":0.5}")},
        {"audio beyond 64 bits", CMyString("{\"audioOption\":18446744073709551615}")},
        {"host video as number", CMyString("{\"enableHostVideo\":1}")},
        {"personal meeting as text", CMyString("{\"usePMI\":\"true\"}")},
        {"signed-in users as 2", CMyString("{\"isSignedInUsersMeetingOn\":2}")},
        {"recording as text", CMyString("{\"enableAutoRecordingCloud\":\"yes\"}")},
        {"3rd-party audio as number", CMyString("{\"thirdPartyAudio\":5}")},
        {"3rd-party audio past its limit",
         Utf8Text(Member("thirdPartyAudio", Quoted(std::string(past(limits::kThirdPartyAudio), 'd'))))},
        {"join domains past their limit",
         Utf8Text(Member("restrictJoinDomains", Quoted(std::string(past(limits::kJoinDomains), 'd'))))},
        {"scheduleFor as object", CMyString("{\"scheduleFor\":{\"email\":\"a@example.com\"}}")},
        {"scheduleFor past its limit", Utf8Text(Member("scheduleFor", Quoted(Address(past(limits::kEmail)))))},
        {"a host as number", CMyString("{\"alternateHosts\":[\"a@example.com\",1]}")},
        {"a host as boolean", CMyString("{\"alternateHosts\":[true]}")},
        {"a host as null", CMyString("{\"alternateHosts\":[null]}")},
        {"a host as object", CMyString("{\"alternateHosts\":[{\"email\":\"a@example.com\"}]}")},
        {"hosts as one text", CMyString("{\"alternateHosts\":\"a@example.com\"}")},
        {"hosts past their limit",
         Utf8Text(Member("alternateHosts", TextArray("a@example.com", limits::kAlternateHosts + 1)))},
        {"100,000 hosts", Utf8Text(Member("alternateHosts", TextArray("a@example.com", 100000)))},
        {"a host past its limit", Utf8Text(Member("alternateHosts", TextArray(Address(past(limits::kEmail)), 1)))},
        {"tracking fields as object", CMyString("{\"trackingFields\":{\"id\":\"f1\"}}")},
        {"a tracking field as number", CMyString("{\"trackingFields\":[5]}")},
        {"a tracking id as number", CMyString("{\"trackingFields\":[{\"id\":1,\"mtValue\":\"x\"}]}")},
        {"a tracking value past its limit",
         Utf8Text(Member("trackingFields",
                         "[{\"id\":\"f1\",\"mtValue\":" + Quoted(std::string(past(limits::kTrackingValue), 'v')) +
                             "}]"))},
        {"a tracking id past its limit",
         Utf8Text(Member("trackingFields", "[{\"id\":" + Quoted(std::string(past(limits::kTrackingId), 'i')) +
                                               ",\"mtValue\":\"v\"}]"))},
        {"more tracking fields than options carry",
         Utf8Text(Member("trackingFields", "[" + Repeated("{\"id\":\"f\",\"mtValue\":\"v\"},",
                                                          limits::kMeetingTrackingFields) +
                                               "{\"id\":\"f\"}]"))},
        {"countries as array", CMyString("{\"availableDialinCountry\":[\"US\"]}")},
        {"a country as number", CMyString("{\"availableDialinCountry\":{\"selectedCountries\":[1]}}")},
        {"toll-free as 2", CMyString("{\"availableDialinCountry\":{\"includedTollfree\":2}}")},
        {"countries past their limit",
         Utf8Text(Member("availableDialinCountry",
                         Member("allCountries", TextArray("US", limits::kDialinCountries + 1))))},
        {"a country code past its limit",
         Utf8Text(Member("availableDialinCountry",
                         Member("selectedCountries", TextArray(std::string(past(limits::kCountryCode), 'U'), 1))))},
        {"a country hash past its limit",
         Utf8Text(Member("availableDialinCountry",
                         Member("hash", Quoted(std::string(past(limits::kCountryHash), 'h')))))},
        {"a number of another kind", CMyString("{\"originalMeetingNumber\":\"12a\"}")},
        {"a meeting number as number", CMyString("{\"originalMeetingNumber\":4155550100}")},
        {"an empty meeting number", CMyString("{\"originalMeetingNumber\":\"\"}")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMeetingOptionsData options(CMyString(""));
        // Known options, including an unknown member, are set first, so any change after the
        // refusal shows in the comparison of the two written texts.
        ASSERT_EQ(S_OK,
                  options.SetData(Utf8Text("{\"enableJBH\":true,\"meetingPassword\":\"4711\","
                                           "\"alternateHosts\":[\"ann@example.com\"],\"topic\":\"kept\"}")));
        CMyString before;
        options.GetData(before);
        CMyString reason;
        EXPECT_EQ(E_INVALIDARG, options.SetData(c.text, &reason));
        EXPECT_FALSE(reason.IsEmpty());
        // The reason must not quote the refused value; the oversized password case checks this
        // through its prefix.
        EXPECT_EQ(-1, reason.Find(L"hunter")) << "the reason names no value: " << reason.ToUtf8();
        CMyString after;
        options.GetData(after);
        EXPECT_EQ(W(before), W(after));
    }
}

// The largest profile and options the limits table admits are taken whole and go round again
// unchanged; so do they with every text of control characters, which JSON writes six times as long.
TEST_F(MeetingOptionsLimitsTest, TheLargestAcceptedInputGoesRoundUnchanged)
{
    namespace limits = service_limits;
    // One run per fill character. The profile is replaced by its largest accepted form before each
    // run, and its problem text is printed if it is refused.
    for (const char fill : {'\0', '\x01'})
    {
        SCOPED_TRACE(static_cast<int>(fill));
        CMyString problem;
        ASSERT_TRUE(GetGlobalInfo().SetProfile(Utf8Text(service_testing::LargestAcceptedProfile(fill)), &problem))
            << problem.ToUtf8();
        CMeetingOptionsData options(CMyString(""));
        CMyString reason;
        ASSERT_EQ(S_OK, options.SetData(Utf8Text(service_testing::LargestAcceptedMeetingOptions(fill)), &reason))
            << reason.ToUtf8();
        CMyString first;
        options.GetData(first);
        // Even with each member at its limit, the written text stays within the whole-text limit.
        EXPECT_LE(first.GetLength(), limits::kOptionsText);
        const Json::Value data = ParsedJson(first);
        EXPECT_EQ(static_cast<size_t>(limits::kPassword), data["meetingPassword"].asString().size());
        // Third-party audio is measured in wide characters after the UTF-8 is read back.
        EXPECT_EQ(limits::kThirdPartyAudio, Utf8Text(data["thirdPartyAudio"].asString()).GetLength());
        EXPECT_EQ(limits::kAlternateHosts, data["alternateHosts"].size());
        EXPECT_EQ(limits::kDialinCountries, data["availableDialinCountry"]["selectedCountries"].size());
        ASSERT_EQ(limits::kMeetingTrackingFields, data["trackingFields"].size());
        EXPECT_EQ(service_testing::Filled(static_cast<size_t>(limits::kTrackingValue), fill),
                  data["trackingFields"][0]["mtValue"].asString());
        EXPECT_EQ(3, data["audioOption"].asInt());

        // A fresh object fed the first output must write the identical text.
        CMeetingOptionsData again(CMyString(""));
        ASSERT_EQ(S_OK, again.SetData(first, &reason)) << reason.ToUtf8();
        CMyString second;
        again.GetData(second);
        EXPECT_EQ(W(first), W(second));
    }
    // Back to the default profile before the short texts below.
    UseProfile(ProfileSetup());

    // Values at their limits of every other kind, and what the window itself writes.
    for (const char* text : {"{\"enableAutoRecordingCloud\":1,\"isSignedInUsersMeetingOn\":0}",
                             "{\"availableDialinCountry\":{\"includedTollfree\":1}}",
                             "{\"originalMeetingNumber\":\"4155550100\",\"meetingKey\":\"x\"}",
                             "{\"audioOption\":3.0} \r\n", "{\"topic\":[[[1,{\"a\":null}]]]}"})
        EXPECT_EQ(S_OK, CMeetingOptionsData(CMyString("")).SetData(CMyString(text))) << text;
}

// A meeting's tracking fields that the account does not define are sent back as they came, after the
// account's own with the meeting's values.
TEST_F(MeetingOptionsLimitsTest, TrackingFieldsTheAccountDoesNotDefineAreKept)
{
    CMeetingOptionsData options(CMyString(""));
    // The account defines only f1. So f1 comes first with the account's label and the meeting's
    // value B, then the undefined "gone" field whole, then the entry without an id.
    ASSERT_EQ(S_OK, options.SetData(CMyString(
                        R"({"trackingFields":[{"id":"gone","mtValue":"Old value","trackingField":"Gone",)"
                        R"("required":true},{"id":"f1","mtValue":"B"},{"mtValue":"no id"}]})")));
    const Json::Value fields = DataOf(options)["trackingFields"];
    ASSERT_EQ(3u, fields.size()) << fields.toStyledString();
    EXPECT_EQ("f1", fields[0]["id"].asString());
    EXPECT_EQ("B", fields[0]["mtValue"].asString());
    EXPECT_EQ("Cost centre", fields[0]["trackingField"].asString());
    EXPECT_EQ("gone", fields[1]["id"].asString());
    EXPECT_EQ("Old value", fields[1]["mtValue"].asString());
    EXPECT_EQ("Gone", fields[1]["trackingField"].asString());
    EXPECT_TRUE(fields[1]["required"].asBool());
    EXPECT_EQ("no id", fields[2]["mtValue"].asString());
}

TEST_F(MeetingOptionsDataTest, TheOrganizersBossGivesScheduleForAndPersonalMeeting)
{
    ProfileSetup profile;
    profile.config["bosses"] = Bosses();
    profile.config["roomMeetingId"] = Json::Int64(123123123);
    UseProfile(profile);

    // kOwner's address is among the first boss's addresses, so that boss applies to this
    // organizer.
    CProbe forBoss{CMyString(kOwner)};
    EXPECT_TRUE(forBoss.HasBosses());
    EXPECT_EQ(2u, forBoss.BossCount());
    // With no scheduleFor given, scheduleFor is written as the organizer's address, and the
    // personal meeting number is the boss's PMI.
    forBoss.SetData(CMyString("{}"));
    EXPECT_EQ(L"5551234567", W(forBoss.PersonalMeetingNumber()));
    EXPECT_EQ("boss@example.com", DataOf(forBoss)["scheduleFor"].asString()) << "the organizer's address";
    // The defaults again (leaving the personal meeting) do not double the list.
    forBoss.ApplyDefaultsAgain();
    EXPECT_EQ(2u, forBoss.BossCount());

    // An organizer who is no boss keeps a given scheduleFor. Without one the member is left out,
    // and the personal meeting number is the account's roomMeetingId.
    CProbe own{CMyString("[{\"smtp\":\"me@example.com\"}]")};
    own.SetData(CMyString("{\"scheduleFor\":\"other@example.com\"}"));
    EXPECT_EQ("other@example.com", DataOf(own)["scheduleFor"].asString());
    own.SetData(CMyString("{}"));
    EXPECT_FALSE(DataOf(own).isMember("scheduleFor"));
    EXPECT_EQ(L"123123123", W(own.PersonalMeetingNumber()));
}

TEST_F(MeetingOptionsDataTest, InviteesAppointmentAndSwitches)
{
    CProbe options(CMyString(""));
    // Of four invitees, two are held: the two with an email and a non-empty display name.
    options.SetInvitees(CMyString(
        "[{\"displayName\":\"Ann\",\"email\":\"ann@example.com\"},{\"displayName\":\"\",\"email\":\"x@example.com\"},"
        "{\"displayName\":\"No mail\"},{\"displayName\":\"Bob\",\"email\":\"bob@example.com\"}]"));
    EXPECT_EQ(2u, options.InviteeCount());
    // An empty text, an object and an unparsable text each leave no invitees.
    for (const char* text : {"", "{}", "not json"})
    {
        options.SetInvitees(CMyString(text));
        EXPECT_EQ(0u, options.InviteeCount()) << text;
    }

    // The leading number of the duration text is taken, so "45 minutes" gives 45. A duration given
    // as a JSON number leaves the earlier 45.
    options.SetApptInfo(CMyString("{\"duration\":\"45 minutes\"}"));
    EXPECT_EQ(45, options.Duration());
    options.SetApptInfo(CMyString("{\"duration\":60}"));
    EXPECT_EQ(45, options.Duration()) << "only a text is taken";

    // The duration warning is on while its switch is missing. 0 turns it off, and 7 turns it on
    // again; each check builds a new object after the switch is set.
    EXPECT_TRUE(options.DurationWarning());
    m_environment.SetSwitch(L"warning_151", 0);
    EXPECT_FALSE(CProbe(CMyString("")).DurationWarning());
    m_environment.SetSwitch(L"warning_151", 7);
    EXPECT_TRUE(CProbe(CMyString("")).DurationWarning());

    // showSetting 0 marks a new object as not showing the window.
    m_environment.SetSwitch(L"showSetting", 0);
    CProbe hidden(CMyString(""));
    EXPECT_TRUE(hidden.DoNotShow());
    EXPECT_FALSE(hidden.IsShowSetting());
}

TEST_F(MeetingOptionsDataTest, SettingChangedComparesWhatTheClientKeeps)
{
    const char* base = "{\"enableHostVideo\":true,\"enableParticipantsVideo\":false,\"audioOption\":2,"
                       "\"enableJBH\":false,\"meetingPassword\":\"\",\"usePMI\":false}";
    // Inserts the extra members before base's closing brace.
    auto with = [base](const std::string& members) {
        std::string text = base;
        text.insert(text.size() - 1, "," + members);
        return CMyString(text.c_str());
    };
    struct Case
    {
        const char* name;
        CMyString first;
        CMyString second;
        bool changed;
    };
    // Counted as unchanged: a scheduleFor, recording-level or unknown member, tracking labels,
    // host order, and the country hash. Counted as changed: host video missing on both sides, a
    // missing first text, a second text that does not parse, repeats among hosts, country order,
    // and join domains or toll-free present in one text only. Mute or third-party text in only one
    // text is not a change.
    const Case cases[] = {
        {"same", CMyString(base), CMyString(base), false},
        {"first empty", CMyString(""), CMyString(base), true},
        {"second does not parse", CMyString(base), CMyString("{"), true},
        {"only scheduleFor differs", with("\"scheduleFor\":\"a@x.com\""), CMyString(base), false},
        {"recording level differs", with("\"enableAutoRecordingMtgLevelFirst\":true"), CMyString(base), false},
        {"unknown member differs", with("\"topic\":\"x\""), CMyString(base), false},
        {"host video", CMyString(base), with("\"enableHostVideo\":false"), true},
        {"host video missing", CMyString("{\"audioOption\":2}"), CMyString("{\"audioOption\":2}"), true},
        {"audio", CMyString(base), with("\"audioOption\":3"), true},
        {"3rd party text in one", with("\"thirdPartyAudio\":\"x\""), CMyString(base), false},
        {"3rd party text differs", with("\"thirdPartyAudio\":\"x\""), with("\"thirdPartyAudio\":\"y\""), true},
        {"usePMI only in one", CMyString(base), with("\"isSignedInUsersMeetingOn\":false"), true},
        {"mute in one", with("\"muteOnEntry\":true"), CMyString(base), false},
        {"mute differs", with("\"muteOnEntry\":true"), with("\"muteOnEntry\":false"), true},
        {"domains in one", with("\"restrictJoinDomains\":\"a.com\""), CMyString(base), true},
        {"local recording differs", with("\"enableAutoRecordingLocal\":true"), with("\"enableAutoRecordingLocal\":0"),
         true},
        {"tracking lengths", with("\"trackingFields\":[{\"mtValue\":\"a\"}]"), with("\"trackingFields\":[]"), true},
        {"tracking values", with("\"trackingFields\":[{\"mtValue\":\"a\"}]"),
         with("\"trackingFields\":[{\"mtValue\":\"b\"}]"), true},
        {"tracking labels only", with("\"trackingFields\":[{\"mtValue\":\"a\",\"trackingField\":\"x\"}]"),
         with("\"trackingFields\":[{\"mtValue\":\"a\"}]"), false},
        {"hosts reordered", with("\"alternateHosts\":[\"a\",\"b\"]"), with("\"alternateHosts\":[\"b\",\"a\"]"), false},
        {"hosts a,a against a,b", with("\"alternateHosts\":[\"a\",\"a\"]"), with("\"alternateHosts\":[\"a\",\"b\"]"),
         true},
        {"a host removed", with("\"alternateHosts\":[\"a\",\"b\"]"), with("\"alternateHosts\":[\"a\"]"), true},
        {"a,b against a,a", with("\"alternateHosts\":[\"a\",\"b\"]"), with("\"alternateHosts\":[\"a\",\"a\"]"), true},
        {"tollfree in one", with("\"availableDialinCountry\":{\"includedTollfree\":1}"),
         with("\"availableDialinCountry\":{}"), true},
        {"countries reordered", with("\"availableDialinCountry\":{\"selectedCountries\":[\"US\",\"DE\"]}"),
         with("\"availableDialinCountry\":{\"selectedCountries\":[\"DE\",\"US\"]}"), true},
        {"countries hash only", with("\"availableDialinCountry\":{\"hash\":\"1\"}"),
         with("\"availableDialinCountry\":{\"hash\":\"2\"}"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.changed, CMeetingOptionsData::IsSettingChanged(c.first, c.second)) << c.name;
}

TEST_F(MeetingOptionsDataTest, SavedDefaultsKeepThePasswordSealed)
{
    const std::wstring path = m_environment.Path(L"defaultSetting.json");
    // Saving keeps the password only in sealed form: neither its digits nor a meetingPassword
    // member appear in the file.
    ASSERT_TRUE(WriteDefaultSettingsFile(CMyString(path.c_str()),
                                         CMyString("{\"enableJBH\":true,\"meetingPassword\":\"314159\"}")));
    CMyString stored;
    ASSERT_TRUE(stored.ReadFromFile(path.c_str()));
    EXPECT_EQ(-1, stored.Find(L"314159")) << W(stored);
    EXPECT_EQ(-1, stored.Find(L"meetingPassword\"")) << W(stored);

    // Shown no more: a new meeting starts from the saved defaults.
    m_environment.SetSwitch(L"showSetting", 0);
    CMeetingOptionsData options(CMyString(""));
    const Json::Value data = DataOf(options);
    EXPECT_TRUE(data["enableJBH"].asBool());
    // Read back, the seal is opened into meetingPassword, and the sealed member is not passed on.
    EXPECT_EQ("314159", data["meetingPassword"].asString());
    EXPECT_FALSE(data.isMember("protectedMeetingPassword"));
}

TEST_F(MeetingOptionsDataTest, AClearPasswordOfAnOlderVersionIsReadAndWrittenBackSealed)
{
    const std::wstring path = m_environment.Path(L"defaultSetting.json");
    // The clear password is written straight to the file. Building the options reads it and
    // rewrites the file sealed, so the digits are gone from the file while ReadDefaultSettingsFile
    // still returns them.
    ASSERT_TRUE(CMyString("{\"meetingPassword\":\"271828\",\"usePMI\":false}").WriteToFile(path.c_str()));
    m_environment.SetSwitch(L"showSetting", 0);
    CMeetingOptionsData options(CMyString(""));
    EXPECT_EQ("271828", DataOf(options)["meetingPassword"].asString());
    CMyString stored;
    ASSERT_TRUE(stored.ReadFromFile(path.c_str()));
    EXPECT_EQ(-1, stored.Find(L"271828")) << W(stored);
    EXPECT_EQ(L"271828", W(CMyString(ParsedJson(ReadDefaultSettingsFile(CMyString(path.c_str())))["meetingPassword"]
                                          .asCString())));
}

// An existing meeting's options as the meeting record gives them: its own members beside the options.
const char kMeetingsOwnOptions[] =
    "{\"subject\":\"Board\",\"joinUrl\":\"https://orvantel.example/j/81000000777?pwd=Qx7pw\","
    "\"invitationEmail\":\"Join: https://orvantel.example/j/81000000777 Password: Qx7pw\","
    "\"meetingKey\":\"81000000777\",\"originalMeetingNumber\":\"81000000777\",\"meetingPassword\":\"Qx7pw\","
    "\"startTime\":\"1767261600\",\"duration\":\"30\",\"recurrence\":false,\"enableTelephony\":true,"
    "\"enableVoIP\":true,\"enable3rdPartyAudio\":false,\"scheduleFor\":\"boss@example.com\",\"enableJBH\":"
    "true,"
    "\"audioOption\":1,\"usePMI\":false}";

// Members of kMeetingsOwnOptions that belong to one meeting. None of them may reach the defaults
// file or a new meeting's options.
const char* const kMeetingsOwnMembers[] = {
    "subject",  "joinUrl",    "invitationEmail", "meetingKey", "originalMeetingNumber", "startTime",
    "duration", "recurrence", "enableTelephony", "enableVoIP", "enable3rdPartyAudio",   "scheduleFor"};

void ExpectOnlyDefaults(const CMyString& text)
{
    // Searches by substring, so a member name fails the check wherever it appears in the text,
    // inside values too.
    for (const char* member : kMeetingsOwnMembers)
        EXPECT_EQ(-1, text.Find(CMyString(member).GetString())) << member << " in " << text.ToUtf8();
    EXPECT_EQ(-1, text.Find(L"Qx7pw")) << "the password is nowhere in the clear: " << text.ToUtf8();
}

TEST_F(MeetingOptionsDataTest, TheDefaultsFileHoldsOnlyTheOptionsANewMeetingStartsFrom)
{
    const std::wstring path = m_environment.Path(L"defaultSetting.json");
    ASSERT_TRUE(WriteDefaultSettingsFile(CMyString(path.c_str()), CMyString(kMeetingsOwnOptions)));
    CMyString stored;
    ASSERT_TRUE(stored.ReadFromFile(path.c_str()));
    ExpectOnlyDefaults(stored);
    const Json::Value file = ParsedJson(stored);
    EXPECT_TRUE(file["enableJBH"].asBool());
    EXPECT_EQ(1, file["audioOption"].asInt());
    // The password survives only as protectedMeetingPassword.
    EXPECT_TRUE(file.isMember("protectedMeetingPassword"));
}

// A file an older version wrote with a meeting's own members: they are not read, and the file loses
// them when it is read.
TEST_F(MeetingOptionsDataTest, AnOlderDefaultsFileLosesAMeetingsOwnMembers)
{
    const std::wstring path = m_environment.Path(L"defaultSetting.json");
    ASSERT_TRUE(CMyString(kMeetingsOwnOptions).WriteToFile(path.c_str()));
    m_environment.SetSwitch(L"showSetting", 0);
    CMeetingOptionsData options(CMyString(""));
    CMyString data;
    options.GetData(data);
    const Json::Value taken = ParsedJson(data);
    for (const char* member : kMeetingsOwnMembers)
        EXPECT_FALSE(taken.isMember(member)) << member;
    EXPECT_TRUE(taken["enableJBH"].asBool());
    EXPECT_EQ(1, taken["audioOption"].asInt());
    EXPECT_EQ("Qx7pw", taken["meetingPassword"].asString()) << "the saved password is used";

    // Reading the old file also rewrote it without the meeting's own members.
    CMyString stored;
    ASSERT_TRUE(stored.ReadFromFile(path.c_str()));
    ExpectOnlyDefaults(stored);
    EXPECT_TRUE(ParsedJson(stored)["enableJBH"].asBool());
}

TEST_F(MeetingOptionsDataTest, ASealThisUserCannotOpenGivesNoPassword)
{
    const std::wstring path = m_environment.Path(L"defaultSetting.json");
    // The sealed value here does not open for this user. The rest of the file is still taken, and
    // only the password comes out empty.
    ASSERT_TRUE(CMyString("{\"protectedMeetingPassword\":\"AAECAwQ=\",\"enableJBH\":true}").WriteToFile(path.c_str()));
    m_environment.SetSwitch(L"showSetting", 0);
    CMeetingOptionsData options(CMyString(""));
    const Json::Value data = DataOf(options);
    EXPECT_TRUE(data["enableJBH"].asBool());
    EXPECT_EQ("", data["meetingPassword"].asString());
}

TEST_F(MeetingOptionsDataTest, TheBossesDefaultsComeFromTheirOwnFile)
{
    ProfileSetup profile;
    profile.config["bosses"] = Bosses();
    UseProfile(profile);
    const CMyString email("boss@example.com");
    // The boss's switch name is showSetting_ followed by the boss's address; 0 hides the window
    // for meetings scheduled for that boss.
    CMyString switchName(L"showSetting_");
    switchName += email;
    m_environment.SetSwitch(switchName.GetString(), 0);
    // The boss's defaults file is named by GetDefaultSettingFileName and lies in the same data
    // folder as the user's own.
    const std::wstring bossFile = m_environment.Path(GetDefaultSettingFileName(email.GetString()).GetString());
    ASSERT_TRUE(WriteDefaultSettingsFile(CMyString(bossFile.c_str()), CMyString("{\"enableJBH\":true}")));
    ASSERT_TRUE(WriteDefaultSettingsFile(CMyString(m_environment.Path(L"defaultSetting.json").c_str()),
                                         CMyString("{\"enableHostVideo\":true}")));

    // For the boss, the boss's file applies (join-before-host on), not the user's (host video on).
    CMeetingOptionsData forBoss{CMyString(kOwner)};
    EXPECT_FALSE(forBoss.IsShowSetting());
    EXPECT_TRUE(DataOf(forBoss)["enableJBH"].asBool());
    EXPECT_FALSE(DataOf(forBoss)["enableHostVideo"].asBool());

    // The user's own showSetting is untouched, so the window shows for the user's own meetings and
    // no saved defaults are read.
    CMeetingOptionsData own(CMyString(""));
    EXPECT_TRUE(own.IsShowSetting());
    EXPECT_FALSE(DataOf(own)["enableHostVideo"].asBool()) << "shown: no saved defaults";
}

TEST(CountryTableTest, FirstMemberOfEachObjectNamesACountry)
{
    std::map<CMyString, CMyString> byCode;
    std::map<CMyString, CMyString> byName;
    // Only the first member of each object counts, and the empty object and the text element are
    // skipped: US, DE and CI, three entries. byName holds the same pairs keyed by name.
    ReadCountryTable(Utf8Text(u8"[{\"US\":\"United States\"},{\"DE\":\"Germany\",\"XX\":\"ignored\"},{},"
                               u8"\"text\",{\"CI\":\"C\u00f4te d'Ivoire\"}]"),
                     byCode, byName);
    EXPECT_EQ(3u, byCode.size());
    EXPECT_EQ(L"Germany", W(byCode[CMyString("DE")]));
    EXPECT_EQ(L"C\u00f4te d'Ivoire", W(byCode[CMyString("CI")]));
    EXPECT_EQ(L"US", W(byName[CMyString("United States")]));
    EXPECT_EQ(0u, byCode.count(CMyString("XX")));

    std::map<CMyString, CMyString> none;
    // A top-level object instead of an array fills neither map.
    ReadCountryTable(CMyString("{\"US\":\"United States\"}"), none, none);
    EXPECT_TRUE(none.empty());
}

TEST_F(MeetingOptionsDataTest, TheResourceLibrarysCountryTableIsRead)
{
    CProbe options(CMyString(""));
    // The table comes from the resource library. More than ten entries and Germany under DE show
    // it was read.
    EXPECT_GT(options.CountryCount(), 10u);
    EXPECT_EQ(L"Germany", W(options.CountryName(L"DE")));
}

TEST_F(MeetingOptionsDataTest, WarningSwitch)
{
    // Reads the warning_151 switch. A missing switch is on, SetWarningEnabled(false) turns it off,
    // and a non-zero value such as 2 turns it on again.
    EXPECT_TRUE(IsWarningEnabled(151)) << "missing counts as on";
    SetWarningEnabled(151, false);
    EXPECT_FALSE(IsWarningEnabled(151));
    m_environment.SetSwitch(L"warning_151", 2);
    EXPECT_TRUE(IsWarningEnabled(151));
}

} // namespace

namespace
{

// --- The window's options of any meeting the limits table admits ------------------------------------

using testing_support::GeneratedSize;
using testing_support::GeneratedText;

// One generated case: the account's profile, the client's capability flags, and a meeting's
// options as a fetch may bring them.
struct DataCase
{
    ProfileSetup profile;
    int capabilities = 0;
    Json::Value meeting = Json::Value(Json::objectValue);
};

DataCase GenerateDataCase(std::mt19937& random)
{
    namespace limits = service_limits;
    DataCase c;
    // One case in three is duration-limited, which keeps alternate hosts from being written.
    c.profile.durationLimited = random() % 3 == 0;
    // Five permission bits, each set with chance one half.
    c.profile.wordA = static_cast<int64_t>(random() % 2 ? Bit(bits::kRestrictJoinDomains) : 0) |
                      (random() % 2 ? Bit(bits::kRequireSignedInUsers) : 0) |
                      (random() % 2 ? Bit(bits::kLocalRecordingAllowed) : 0) |
                      (random() % 2 ? Bit(bits::kCloudRecordingAllowed) : 0) |
                      (random() % 2 ? Bit(bits::kSignedInUsersDefault) : 0);
    c.profile.joinDomains = GeneratedText(random, GeneratedSize(random, static_cast<size_t>(limits::kJoinDomains)));
    const size_t fields = GeneratedSize(random, limits::kTrackingFields);
    for (size_t i = 0; i < fields; ++i)
    {
        TrackingFieldSetup field;
        // From the second field on, one field in six repeats the previous field's id, so the
        // account can define an id twice.
        field.id = i > 0 && random() % 6 == 0 ? c.profile.trackingFields.back().id : "a" + std::to_string(i);
        field.label = GeneratedText(random, GeneratedSize(random, static_cast<size_t>(limits::kTrackingLabel)));
        field.values = GeneratedText(random, GeneratedSize(random, static_cast<size_t>(limits::kTrackingOffered)));
        field.value = GeneratedText(random, GeneratedSize(random, static_cast<size_t>(limits::kTrackingValue)));
        field.required = random() % 2 == 0;
        c.profile.trackingFields.push_back(field);
    }
    c.profile.config["enableThirdPartyAudio"] = random() % 2 == 0;
    c.profile.config["thirdPartyAudio"] = GeneratedText(random, random() % 40);
    c.profile.config["supportFeatureOptions"] = 1;
    // A random four-bit pattern, 0 to 15, shifted left by 11.
    c.capabilities = static_cast<int>(random() % 16) << 11;

    Json::Value& m = c.meeting;
    m["subject"] = GeneratedText(random, random() % 60);
    m["invitationEmail"] = GeneratedText(random, random() % 2000);
    m["audioOption"] = static_cast<int>(random() % 4);
    m["enableJBH"] = random() % 2 == 0;
    // The switches as a fetch gives them, now and then disagreeing with the option or missing one.
    m["enable3rdPartyAudio"] = random() % 2 == 0;
    // The telephony and VoIP switches are each left out one time in four.
    if (random() % 4 != 0)
        m["enableTelephony"] = random() % 2 == 0;
    if (random() % 4 != 0)
        m["enableVoIP"] = random() % 2 == 0;
    m["meetingPassword"] = GeneratedText(random, GeneratedSize(random, static_cast<size_t>(limits::kPassword)));
    m["thirdPartyAudio"] = GeneratedText(random, GeneratedSize(random, static_cast<size_t>(limits::kThirdPartyAudio)));
    m["isSignedInUsersMeetingOn"] = random() % 2 == 0;
    m["restrictJoinDomains"] = GeneratedText(random, GeneratedSize(random, static_cast<size_t>(limits::kJoinDomains)));
    m["enableAutoRecordingCloud"] = random() % 2 == 0;
    const size_t entries = GeneratedSize(random, limits::kMeetingTrackingFields);
    for (size_t i = 0; i < entries; ++i)
    {
        Json::Value entry(Json::objectValue);
        // When the account has fields, one entry in three takes an account id at random. The rest
        // get ids m0, m1 and so on, which the account never defines.
        const bool accounts = !c.profile.trackingFields.empty() && random() % 3 == 0;
        entry["id"] = accounts ? c.profile.trackingFields[random() % c.profile.trackingFields.size()].id
                               : "m" + std::to_string(i);
        entry["mtValue"] = GeneratedText(random, GeneratedSize(random, static_cast<size_t>(limits::kTrackingValue)));
        entry["required"] = random() % 2 == 0;
        entry["trackingField"] = GeneratedText(random, random() % 20);
        entry["trackingValue"] = GeneratedText(random, random() % 20);
        m["trackingFields"].append(entry);
    }
    const size_t hosts = GeneratedSize(random, limits::kAlternateHosts);
    for (size_t i = 0; i < hosts; ++i)
    {
        // Now and then a repeat of a host before it (blank ones come with the generated sizes).
        if (i > 0 && random() % 10 == 0)
            m["alternateHosts"].append(m["alternateHosts"][static_cast<Json::ArrayIndex>(random() % i)]);
        else
            m["alternateHosts"].append(GeneratedText(random, GeneratedSize(random, static_cast<size_t>(limits::kEmail))));
    }
    const Json::Value countries = GeneratedDialinChoice(
        random, GeneratedText(random, GeneratedSize(random, static_cast<size_t>(limits::kCountryHash))),
        [](size_t i) { return "C" + std::to_string(i); });
    // A null choice leaves the member out, while an empty object is kept as a member.
    if (!countries.isNull())
        m["availableDialinCountry"] = countries;
    return c;
}

// Smaller variants of a failing case: each list cut to its first half or its second half, the
// account's fields cut to their first half, and each meeting member removed alone. Example: 5
// hosts give lists of indexes 0–1 and 2–4.
std::vector<DataCase> SmallerDataCases(const DataCase& c)
{
    std::vector<DataCase> smaller;
    for (const char* list : {"trackingFields", "alternateHosts"})
    {
        const Json::Value& entries = c.meeting[list];
        for (const bool firstHalf : {true, false})
        {
            // A missing or empty list gives no halves, since a null value's size is 0.
            if (entries.size() == 0)
                break;
            DataCase half = c;
            Json::Value kept(Json::arrayValue);
            const Json::ArrayIndex middle = entries.size() / 2;
            for (Json::ArrayIndex i = firstHalf ? 0 : middle; i < (firstHalf ? middle : entries.size()); ++i)
                kept.append(entries[i]);
            half.meeting[list] = kept;
            smaller.push_back(half);
        }
    }
    if (!c.profile.trackingFields.empty())
    {
        DataCase half = c;
        half.profile.trackingFields.resize(c.profile.trackingFields.size() / 2);
        smaller.push_back(half);
    }
    for (const std::string& member : c.meeting.getMemberNames())
    {
        DataCase without = c;
        without.meeting.removeMember(member);
        smaller.push_back(without);
    }
    return smaller;
}

// A summary for a failure report: counts, the options word, the flags and the meeting's member
// names, without their texts.
std::string DescribeDataCase(const DataCase& c)
{
    std::ostringstream text;
    text << "  account: " << c.profile.trackingFields.size() << " tracking fields, options word " << c.profile.wordA
         << ", capabilities " << c.capabilities << "\n  meeting: " << c.meeting["trackingFields"].size()
         << " tracking fields, " << c.meeting["alternateHosts"].size() << " hosts, members";
    for (const std::string& member : c.meeting.getMemberNames())
        text << " " << member;
    return text.str();
}

// What the generated meetings are made to reach, counted per case where it was reached.
constexpr char kOtherFieldsKept[] = "keep tracking fields the account does not define";
constexpr char kFieldsLeftOut[] = "leave tracking fields out for want of room";
constexpr char kHostsSentBack[] = "send the held alternative hosts back";
constexpr char kHostNotShown[] = "hold a blank or repeated alternative host";
constexpr char kSwitchesRewritten[] = "send audio switches that disagreed with the audio option";
constexpr char kSwitchesKept[] = "send audio switches as they came";

// True when a host is blank after trimming spaces, or exactly repeats an earlier host. The repeat
// test compares the untrimmed texts.
bool HoldsHostNotShown(const Json::Value& hosts)
{
    std::set<std::string> seen;
    for (const Json::Value& host : hosts)
    {
        CMyString visible = Utf8Text(host.asString());
        visible.TrimSpaces();
        if (visible.IsEmpty() || !seen.insert(host.asString()).second)
            return true;
    }
    return false;
}

// The audio switches written agree with the audio option written; switches that already did go back as
// they came.
std::string AudioSwitchesBroken(const Json::Value& meeting, const Json::Value& sent,
                                testing_support::ActionTally& tally)
{
    // A meeting without switches must get none back. Otherwise the sent switches are checked.
    if (!HasAudioSwitches(meeting))
        return HasAudioSwitches(sent) ? "audio switches were sent for a meeting that had none" : "";
    AudioSwitches written;
    // The sent switches must parse and map to the sent audio option.
    if (!ReadAudioSwitches(sent, written) || AudioOptionOf(written) != sent["audioOption"].asInt())
        return "the audio switches sent disagree with the audio option sent";
    AudioSwitches held;
    // Switches that already matched the sent option must go back unchanged. Each case counts as
    // kept or as rewritten, one or the other.
    const bool agreed = ReadAudioSwitches(meeting, held) && AudioOptionOf(held) == sent["audioOption"].asInt();
    if (agreed && !(held == written))
        return "audio switches that agreed with the option were sent changed";
    tally.Applied(agreed ? kSwitchesKept : kSwitchesRewritten);
    return "";
}

// The rules above for one generated case, counting what the case reached.
bool AdmittedMeetingHolds(const DataCase& c, CCapabilities& capabilities, testing_support::ActionTally& tally,
                          std::string& why)
{
    // The profile and the flags are set before any options object is built.
    UseProfile(c.profile);
    capabilities.Set(c.capabilities);
    const CMyString input = Utf8Text(WriteCompactJson(c.meeting));
    CMyString reason;
    // CheckMeetingOptions is the check the window's output must pass too. A generated meeting it
    // refuses counts as a failure of the case.
    if (!CheckMeetingOptions(input, reason))
    {
        why = "the generated meeting is refused: " + reason.ToUtf8();
        return false;
    }
    CMeetingOptionsData first(CMyString(""));
    if (FAILED(first.SetData(input, &reason)))
    {
        why = "the window refuses an admitted meeting: " + reason.ToUtf8();
        return false;
    }
    CMyString written;
    first.GetData(written);
    if (!CheckMeetingOptions(written, reason))
    {
        why = "what the window writes fails the check: " + reason.ToUtf8();
        return false;
    }
    CMeetingOptionsData second(CMyString(""));
    CMyString again;
    // The comma expression calls GetData only when SetData succeeded, then compares the two texts.
    if (FAILED(second.SetData(written, &reason)) || (second.GetData(again), again != written))
    {
        why = "written again, the options change";
        return false;
    }
    // The meeting's fields the account does not define: after the account's, in order.
    const Json::Value sent = ParsedJson(written)["trackingFields"];
    const size_t account = c.profile.trackingFields.size();
    if (account > 0)
    {
        // Counts each account id, duplicates included. Each meeting entry with a counted id uses
        // up one, and the rest are others. Example: account ids a0, a0 and meeting entries a0, a0,
        // a0 leave one a0 among the others.
        std::map<std::string, size_t> ofId;
        for (const TrackingFieldSetup& field : c.profile.trackingFields)
            ++ofId[field.id];
        std::vector<Json::Value> others;
        for (const Json::Value& entry : c.meeting["trackingFields"])
        {
            // operator[] adds an unknown id with a count of 0, so that entry becomes one of the
            // others.
            size_t& left = ofId[entry["id"].asString()];
            if (left > 0)
                --left;
            else
                others.push_back(entry);
        }
        // The room for others is the meeting's field limit minus the account's fields.
        const size_t room = service_limits::kMeetingTrackingFields - account;
        const size_t kept = std::min(room, others.size());
        if (kept > 0)
            tally.Applied(kOtherFieldsKept);
        if (kept < others.size())
            tally.Applied(kFieldsLeftOut);
        // Sent must hold the account's fields and then the kept others, in their input order.
        if (sent.size() != account + kept)
            why = "sent " + std::to_string(sent.size()) + " tracking fields, not " +
                  std::to_string(account + kept);
        for (size_t i = 0; why.empty() && i < kept; ++i)
        {
            if (sent[static_cast<Json::ArrayIndex>(account + i)] != others[i])
                why = "a kept tracking field went back changed or out of its place";
        }
        // The notice must be non-empty exactly when some others were left out.
        if (why.empty() && (kept < others.size()) == first.LeftOutNotice().IsEmpty())
            why = "what is left out and what the window says of it differ";
    }
    if (!why.empty())
        return false;
    const Json::Value output = ParsedJson(written);
    if (std::string broken = AudioSwitchesBroken(c.meeting, output, tally); !broken.empty())
    {
        why = broken;
        return false;
    }
    if (HoldsHostNotShown(c.meeting["alternateHosts"]))
        tally.Applied(kHostNotShown);
    // Written hosts must equal the input hosts. The one exception is a meeting without hosts,
    // which may come back as an empty array.
    if (output.isMember("alternateHosts"))
    {
        if (output["alternateHosts"] != c.meeting["alternateHosts"] &&
            !(c.meeting["alternateHosts"].isNull() && output["alternateHosts"].empty()))
        {
            why = "the held alternative hosts did not go back as they came";
            return false;
        }
        tally.Applied(kHostsSentBack);
    }
    return true;
}

} // namespace

// The options the window writes for any meeting the limits table admits pass the one check again, a
// second window given them writes them the same, the meeting's fields the account does not define go
// back whole or, beyond a meeting's room, the window says what is left out, the held alternative hosts
// go back as they came, and the audio switches agree with the audio option.
TEST_F(MeetingOptionsDataTest, TheOptionsOfAnyAdmittedMeetingGoRoundUnchanged)
{
    // The property's name, a fixed seed and a count go to CheckTalliedProperty together with the
    // tally names. Failing cases are made smaller with SmallerDataCases and reported through
    // DescribeDataCase, and the variables at the top of this file change the seeds.
    testing_support::CheckTalliedProperty<DataCase>(
        {"the window's options of an admitted meeting", 31337u, 30},
        {kOtherFieldsKept, kFieldsLeftOut, kHostsSentBack, kHostNotShown, kSwitchesRewritten, kSwitchesKept},
        &GenerateDataCase, &SmallerDataCases,
        [this](const DataCase& c, testing_support::ActionTally& tally, std::string& why) {
            // The lambda captures this to reach m_capabilities, the fixture's flag holder, which
            // each case sets.
            return AdmittedMeetingHolds(c, m_capabilities, tally, why);
        },
        &DescribeDataCase);
}


