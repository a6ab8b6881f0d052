// The scheduling road against the stand-in meeting client where what the client sends or does fails:
// every failed commit says why, and every list and text of the limits table is taken at its limit and
// refused one past it where it enters.
#include "SchedulerCommitFixture.h"
#include "records/ServiceLimits.h"
#include "testing/LargestServiceInput.h"
#include "uitoolkit/core/ContainerUI.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <iterator>
#include <optional>
#include <string>

namespace
{

using namespace scheduler_testing;

// A profile reply of this text.
std::string ProfileReply(const std::string& text)
{
    // Builds a reply of the same kind and id as the other scripted replies, carrying the given
    // string as its text; a JSON profile therefore travels quoted inside the reply rather than as
    // a nested object.
    Json::Value rule;
    rule["kind"] = 6;
    rule["reply"]["id"] = 6;
    rule["reply"]["text"] = text;
    // Empty indentation makes the writer emit compact JSON on a single line.
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, rule);
}

} // namespace

// Runs first in its program: no profile is held yet, as on the first use after a start.
// Every road on which a commit fails ends with a text for the user: the profile's roads on first use
// tell it through the action error alone (the add-in shows it), nothing in a box of their own.
TEST_F(SchedulerCommitTest, EveryFailedCommitSaysWhy)
{
    // One way a commit fails: the client's script, the meeting key given to the scheduler (empty
    // for a new meeting), and a fragment the action error must contain.
    struct Case
    {
        const char* name;
        std::string script; // empty: no client runs, and none can be started
        const wchar_t* key;
        const wchar_t* says; // a part of the action error; null: any text
    };
    // The first case cuts the text after the lone byte \xC3 with no continuation byte, so the
    // reply is not valid UTF-8; the update case passes a meeting key so the scheduler updates
    // rather than creates.
    const Case cases[] = {
        {"a profile reply that is no UTF-8",
         Script(std::string(R"({"kind": 6, "reply": {"id": 6, "text": "caf)") + "\xC3" + R"("}})"), L"", L"profile"},
        {"a profile reply the check refuses", Script(ProfileReply(R"({"roomMeetingId":-5})")), L"", L"roomMeetingId"},
        {"an empty profile", Script(ProfileReply("{}")), L"", L"names none"},
        {"no client, none to start", "", L"", nullptr},
        {"a silent client", Script(R"({"kind": 6, "noReply": true})"), L"", nullptr},
        {"a refused create", Script(LiteralReply("1", 1, "0;")), L"", nullptr},
        {"a refused update", Script(LiteralReply("2", 2, "0;")), L"81000000777", nullptr},
    };
    // All cases share one fixture, so each sets up its own client or install before committing.
    for (const Case& c : cases)
    {
        // Tags every failure in this pass with the case name, since all cases run the same
        // assertions.
        SCOPED_TRACE(c.name);
        // Engaged only for the silent client, so the other cases create no modal driver.
        std::optional<CModalDriver> cancel;
        // With no script, the running client is stopped and the install is replaced by one whose
        // folder under the roaming application data leaves out the client's executable.
        if (c.script.empty())
        {
            client.Stop();
            install.Remove();
            ClientFolderOptions options;
            options.omit = {L"OrvantelMeetings.exe"};
            ASSERT_TRUE(install.SetInstallLocation(
                install.AddClientFolder(CClientInstallFixture::ShellFolder(CSIDL_APPDATA), options)));
            // The replacement install keeps a location and a display version; only the executable
            // listed in options.omit is absent from its folder.
            ASSERT_TRUE(install.SetDisplayVersion(L"3.7.40857"));
        }
        else
        {
            StartClient(c.script);
        }
        // The silent client never answers, so Cancel is pressed on the box that appears, but only
        // after the client has logged a "request" event; the UnlessItCloses step follows.
        if (c.script.find("noReply") != std::string::npos)
        {
            cancel.emplace();
            cancel->Then(
                CModalAnswer::Press(IDCANCEL).When([&](HWND) { return !client.Events("request").empty(); }));
            cancel->Then(UnlessItCloses());
        }
        // The key's first character is read, so key must never be null; an empty key passes "{}"
        // and the commit makes a new meeting.
        CComPtr<IKivoScheduler> scheduler = NewScheduler(*c.key ? KeyInfo(c.key) : L"{}", Appointment(L"Fails", 30));
        // Commits without the options window; every case must return E_FAIL, not another failure
        // code.
        EXPECT_EQ(E_FAIL, scheduler->Commit(0, NOT_SHOW_SETTING));
        const std::wstring error = ActionError(scheduler);
        EXPECT_FALSE(error.empty());
        // A null says accepts any non-empty error; otherwise the fragment must appear, and the
        // whole error is printed when it does not.
        if (c.says)
        {
            EXPECT_NE(std::wstring::npos, error.find(c.says)) << error;
        }
        // The scheduler itself must show no message box: the user learns of the failure only
        // through the action error.
        EXPECT_TRUE(boxes.Calls().empty()) << "said once, by the add-in";
        // Only the silent-client case made a driver to report on.
        if (cancel)
            ReportProblems(*cancel);
        // After the no-client case the replaced install must still yield a non-empty default.
        if (c.script.empty())
        {
            ASSERT_FALSE(install.InstallDefault().empty());
        }
    }
}

namespace
{

using namespace scheduler_testing;
namespace limits = service_limits;

// The same compact writer as ProfileReply, turning a whole limit script into the text StartClient
// takes.
std::string ScriptText(const Json::Value& script)
{
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, script);
}

// The account of these tests: no duration limit (alternative hosts offered), recording, signed-in
// users and join domains allowed, one optional tracking field "tf-1".
pb::UserProfile LimitsProfile()
{
    pb::UserProfile profile;
    profile.set_user_id("ovuser-0003");
    profile.set_duration_limit(0);
    profile.set_user_options((int64_t(1) << 28) | (int64_t(1) << 51) | (int64_t(1) << 56) | (int64_t(1) << 57));
    profile.set_user_options2(0);
    // The account's one field has id "tf-1", the id the fetched-meeting cases use for the field
    // the account still defines.
    pb::TrackingField* field = profile.add_tracking_fields();
    field->set_id("tf-1");
    field->set_tracking_field("Cost centre");
    field->set_required(false);
    return profile;
}

// The profile enters the client's script serialized and Base64-encoded, under "proto".
std::string ProtoOf(const pb::UserProfile& profile)
{
    return Base64Encode(profile.SerializeAsString());
}

// Join domains the window's check takes, `length` characters in all.
std::string Domains(size_t length)
{
    std::string domains;
    // Appends whole "deptN.example.com;" entries while more than 60 characters remain, then pads
    // with 'd' and ends in ".com". For 100: entries of 18, 19 and 19 characters make 56, leaving
    // 44, which is 40 'd' plus ".com". Length must be at least 4.
    while (length - domains.size() > 60)
        domains += "dept" + std::to_string(domains.size() % 1000) + ".example.com;";
    return domains + std::string(length - domains.size() - 4, 'd') + ".com";
}

// count codes, each `length` characters long, taken from service_testing::CountryCode by index.
Json::Value CountryCodes(size_t count, size_t length = 2)
{
    Json::Value codes(Json::arrayValue);
    for (size_t i = 0; i < count; ++i)
        codes.append(service_testing::CountryCode(i, length));
    return codes;
}

// A missing or non-string member counts as 0, so an input dropped from the committed setting fails
// the at-limit comparison.
size_t Length(const Json::Value& text)
{
    return text.isString() ? Utf8Text(text.asString()).GetLength() : 0;
}

// The size of what went out, to be the size that came in.
using SizeOf = size_t (*)(const Json::Value& setting);

// One row of the limits table: the same make builds the input at the limit and one past it.
struct LimitCase
{
    const char* name;
    // The largest size accepted: a count for lists, the length Utf8Text reports for texts.
    size_t limit;
    // A fetched meeting's member (the meeting is updated), or the profile's (a new meeting is made).
    bool meeting;
    // Puts the input of this size into the client's script: its "profile" overrides, or the setting of
    // meeting 81000000777.
    void (*make)(Json::Value& script, size_t size);
    // Reads that same measure back from the last committed setting; at the limit it must equal
    // limit.
    SizeOf sent;
    const wchar_t* cause; // named in the message past the limit
};

// Replaces the default proto LimitScript wrote with this profile's.
void SetProto(Json::Value& script, const pb::UserProfile& profile)
{
    script["profile"]["proto"] = ProtoOf(profile);
}

// The first fetched meeting's setting; the non-const operator[] creates the path if it is absent.
Json::Value& Setting(Json::Value& script)
{
    return script["meetings"][0]["setting"];
}

// Each make starts from LimitsProfile or the defaults LimitScript wrote, so no case carries input
// from another.
const LimitCase kLimitCases[] = {
    // The profile's.
    {"tracking fields", limits::kTrackingFields, false,
     [](Json::Value& script, size_t n) {
         pb::UserProfile profile = LimitsProfile();
         // The single "tf-1" field is dropped and replaced by n fields with ids "t0", "t1" and so
         // on.
         profile.clear_tracking_fields();
         for (size_t i = 0; i < n; ++i)
             profile.add_tracking_fields()->set_id("t" + std::to_string(i));
         SetProto(script, profile);
     },
     [](const Json::Value& setting) { return static_cast<size_t>(setting["trackingFields"].size()); },
     L"tracking fields"},
    {"a tracking field's id", static_cast<size_t>(limits::kTrackingId), false,
     [](Json::Value& script, size_t n) {
         pb::UserProfile profile = LimitsProfile();
         // Field 0 is the "tf-1" field LimitsProfile adds.
         profile.mutable_tracking_fields(0)->set_id(std::string(n, 'i'));
         SetProto(script, profile);
     },
     [](const Json::Value& setting) { return Length(setting["trackingFields"][0]["id"]); }, L"id"},
    {"a tracking field's label", static_cast<size_t>(limits::kTrackingLabel), false,
     [](Json::Value& script, size_t n) {
         pb::UserProfile profile = LimitsProfile();
         profile.mutable_tracking_fields(0)->set_tracking_field(std::string(n, 'l'));
         SetProto(script, profile);
     },
     [](const Json::Value& setting) { return Length(setting["trackingFields"][0]["trackingField"]); }, L"label"},
    {"a tracking field's offered values", static_cast<size_t>(limits::kTrackingOffered), false,
     [](Json::Value& script, size_t n) {
         pb::UserProfile profile = LimitsProfile();
         // "A^^^" followed by n - 4 'o' characters is n long; for n = 5 it is "A^^^o". n must be
         // at least 4.
         profile.mutable_tracking_fields(0)->set_tracking_value("A^^^" + std::string(n - 4, 'o'));
         SetProto(script, profile);
     },
     [](const Json::Value& setting) { return Length(setting["trackingFields"][0]["trackingValue"]); },
     L"offered values"},
    {"a tracking field's value", static_cast<size_t>(limits::kTrackingValue), false,
     [](Json::Value& script, size_t n) {
         pb::UserProfile profile = LimitsProfile();
         profile.mutable_tracking_fields(0)->set_mt_value(std::string(n, 'v'));
         SetProto(script, profile);
     },
     [](const Json::Value& setting) { return Length(setting["trackingFields"][0]["mtValue"]); }, L"value"},
    {"the default join domains", static_cast<size_t>(limits::kJoinDomains), false,
     [](Json::Value& script, size_t n) {
         pb::UserProfile profile = LimitsProfile();
         // The top bit is built as uint64_t and then cast, since shifting a signed 1 by 63 would
         // overflow int64_t.
         profile.set_user_options(profile.user_options() | static_cast<int64_t>(uint64_t{1} << 63));
         profile.set_default_join_domains(Domains(n));
         SetProto(script, profile);
     },
     [](const Json::Value& setting) { return Length(setting["restrictJoinDomains"]); }, L"join domains"},
    {"the 3rd-party audio text", static_cast<size_t>(limits::kThirdPartyAudio), false,
     [](Json::Value& script, size_t n) {
         script["profile"]["enableThirdPartyAudio"] = true;
         script["profile"]["use3rdPartyAsDefaultAudio"] = true;
         script["profile"]["thirdPartyAudio"] = service_testing::Filled(n);
     },
     [](const Json::Value& setting) { return Length(setting["thirdPartyAudio"]); }, L"thirdPartyAudio"},
    {"dial-in countries", limits::kDialinCountries, false,
     [](Json::Value& script, size_t n) {
         // Selected and all countries get the same n codes.
         Json::Value& countries = script["profile"]["availableDialinCountry"];
         countries["selectedCountries"] = CountryCodes(n);
         countries["allCountries"] = CountryCodes(n);
     },
     [](const Json::Value& setting) {
         return static_cast<size_t>(setting["availableDialinCountry"]["selectedCountries"].size());
     },
     L"selectedCountries"},
    {"a dial-in country's code", static_cast<size_t>(limits::kCountryCode), false,
     [](Json::Value& script, size_t n) {
         // A single selected code of n characters.
         script["profile"]["availableDialinCountry"]["selectedCountries"] = CountryCodes(1, n);
     },
     [](const Json::Value& setting) { return Length(setting["availableDialinCountry"]["selectedCountries"][0]); },
     L"selectedCountries"},
    {"the dial-in countries' hash", static_cast<size_t>(limits::kCountryHash), false,
     [](Json::Value& script, size_t n) { script["profile"]["availableDialinCountry"]["hash"] = std::string(n, 'h'); },
     [](const Json::Value& setting) { return Length(setting["availableDialinCountry"]["hash"]); }, L"hash"},
    {"users to schedule for", limits::kBosses, false,
     [](Json::Value& script, size_t n) {
         // The bosses are "boss0" to "boss(n-1)"; the owner is the last of them, so the full list
         // must be read to find the organizer.
         Json::Value bosses(Json::arrayValue);
         for (size_t i = 0; i < n; ++i)
         {
             bosses.append(Json::Value(Json::objectValue));
             bosses[static_cast<Json::ArrayIndex>(i)]["email"] = "boss" + std::to_string(i) + "@example.com";
         }
         script["profile"]["bosses"] = bosses;
         script["owner"] = "boss" + std::to_string(n - 1) + "@example.com";
     },
     // The user scheduled for is the last of them, the appointment's organizer.
     [](const Json::Value& setting) {
         const std::string email = setting["scheduleFor"].asString();
         return static_cast<size_t>(email.empty() ? 0 : atoi(email.c_str() + 4) + 1);
     },
     L"bosses"},
    {"a user's addresses", static_cast<size_t>(limits::kEmail), false,
     [](Json::Value& script, size_t n) {
         // "@example.com" is 12 characters, so the address is n long; n must be at least 12.
         const std::string email = std::string(n - 12, 'b') + "@example.com";
         script["profile"]["bosses"][0]["email"] = email;
         script["owner"] = email;
     },
     [](const Json::Value& setting) { return Length(setting["scheduleFor"]); }, L"bosses"},
    // The fetched meeting's.
    {"the password", static_cast<size_t>(limits::kPassword), true,
     [](Json::Value& script, size_t n) { Setting(script)["meetingPassword"] = std::string(n, 'p'); },
     [](const Json::Value& setting) { return Length(setting["meetingPassword"]); }, L"meetingPassword"},
    {"the meeting's 3rd-party audio text", static_cast<size_t>(limits::kThirdPartyAudio), true,
     [](Json::Value& script, size_t n) {
         script["profile"]["enableThirdPartyAudio"] = true;
         Setting(script)["audioOption"] = 3;
         Setting(script)["thirdPartyAudio"] = service_testing::Filled(n);
     },
     [](const Json::Value& setting) { return Length(setting["thirdPartyAudio"]); }, L"thirdPartyAudio"},
    {"the meeting's join domains", static_cast<size_t>(limits::kJoinDomains), true,
     [](Json::Value& script, size_t n) {
         Setting(script)["isSignedInUsersMeetingOn"] = true;
         Setting(script)["restrictJoinDomains"] = Domains(n);
     },
     [](const Json::Value& setting) { return Length(setting["restrictJoinDomains"]); }, L"restrictJoinDomains"},
    {"alternative hosts", limits::kAlternateHosts, true,
     [](Json::Value& script, size_t n) {
         // Appending to the absent member turns it into an array.
         for (size_t i = 0; i < n; ++i)
             Setting(script)["alternateHosts"].append("host" + std::to_string(i) + "@example.com");
     },
     [](const Json::Value& setting) { return static_cast<size_t>(setting["alternateHosts"].size()); },
     L"alternateHosts"},
    {"an alternative host's address", static_cast<size_t>(limits::kEmail), true,
     [](Json::Value& script, size_t n) {
         // A single host whose address is n characters long, built as for the user's address.
         Setting(script)["alternateHosts"].append(std::string(n - 12, 'h') + "@example.com");
     },
     [](const Json::Value& setting) { return Length(setting["alternateHosts"][0]); }, L"alternateHosts"},
    {"the meeting's tracking fields", limits::kMeetingTrackingFields, true,
     [](Json::Value& script, size_t n) {
         // The account's own field among them, and those the account no longer defines.
         for (size_t i = 0; i < n; ++i)
         {
             // The first field is the account's "tf-1"; the rest ("m1", "m2", …) are ids the
             // account does not define.
             Json::Value field(Json::objectValue);
             field["id"] = i == 0 ? std::string("tf-1") : "m" + std::to_string(i);
             field["mtValue"] = "value " + std::to_string(i);
             Setting(script)["trackingFields"].append(field);
         }
     },
     [](const Json::Value& setting) { return static_cast<size_t>(setting["trackingFields"].size()); },
     L"trackingFields"},
    {"the meeting's tracking value", static_cast<size_t>(limits::kTrackingValue), true,
     [](Json::Value& script, size_t n) {
         // A single "tf-1" field whose value is n characters long.
         Json::Value field(Json::objectValue);
         field["id"] = "tf-1";
         field["mtValue"] = std::string(n, 'v');
         Setting(script)["trackingFields"].append(field);
     },
     [](const Json::Value& setting) { return Length(setting["trackingFields"][0]["mtValue"]); }, L"mtValue"},
    {"the meeting's dial-in countries", limits::kDialinCountries, true,
     [](Json::Value& script, size_t n) {
         Setting(script)["availableDialinCountry"]["hash"] = "h";
         Setting(script)["availableDialinCountry"]["selectedCountries"] = CountryCodes(n);
     },
     [](const Json::Value& setting) {
         return static_cast<size_t>(setting["availableDialinCountry"]["selectedCountries"].size());
     },
     L"selectedCountries"},
    {"the meeting's dial-in country code", static_cast<size_t>(limits::kCountryCode), true,
     [](Json::Value& script, size_t n) {
         Setting(script)["availableDialinCountry"]["selectedCountries"] = CountryCodes(1, n);
     },
     [](const Json::Value& setting) { return Length(setting["availableDialinCountry"]["selectedCountries"][0]); },
     L"selectedCountries"},
    {"the meeting's dial-in countries' hash", static_cast<size_t>(limits::kCountryHash), true,
     [](Json::Value& script, size_t n) { Setting(script)["availableDialinCountry"]["hash"] = std::string(n, 'h'); },
     [](const Json::Value& setting) { return Length(setting["availableDialinCountry"]["hash"]); }, L"hash"},
};

// The client's script of a case: the account of these tests, meeting 81000000777, the input of the size.
Json::Value LimitScript(const LimitCase& c, size_t size)
{
    // Built afresh on every call, so the at-limit and past-limit scripts share nothing; the empty
    // setting object gives the meeting cases somewhere to write.
    Json::Value script(Json::objectValue);
    script["profile"]["proto"] = ProtoOf(LimitsProfile());
    script["meetings"][0]["meetingKey"] = "81000000777";
    script["meetings"][0]["apptInfo"]["subject"] = "Kept";
    script["meetings"][0]["setting"] = Json::Value(Json::objectValue);
    // make runs last, so it may overwrite the default proto or add an owner.
    c.make(script, size);
    return script;
}

std::wstring OwnedAppointment(const Json::Value& script)
{
    // Without an owner the plain appointment is returned.
    std::wstring appointment = Appointment(L"Limits", 30);
    if (!script.isMember("owner"))
        return appointment;
    // Drops the appointment JSON's closing brace, appends an "owner" array holding the owner's
    // address, and closes the object again.
    appointment.pop_back();
    return appointment + LR"(,"owner":[{"smtp":")" + Utf8Text(script["owner"].asString()).GetString() + L"\"}]}";
}

// The user scrolls the window to its end, where Continue is, and clicks it.
void ScrollAndContinue(HWND window)
{
    // The cast yields null when the named control is missing or not a container, and the assertion
    // then ends the handler.
    auto* scroller = dynamic_cast<UiKit::CContainerUI*>(testing_support::FindNamed(window, L"scroller"));
    ASSERT_NE(nullptr, scroller);
    // Scrolls to the bottom so Continue is reachable before it is clicked.
    scroller->EndDown();
    EXPECT_TRUE(testing_support::SendClickNamed(window, L"btn_continue"));
}

} // namespace

// At its limit each input is taken and goes out whole, through the options window shown and continued;
// one past it the input is refused where it enters, what was held stays, and the message names the cause.
TEST_F(SchedulerCommitTest, EachLimitAdmitsItsLimitAndRefusesOnePast)
{
    // Enables these capabilities for the whole test, so their settings are offered and sent.
    CCapabilitiesScope capabilities(kCapabilityAlternateHosts | kCapabilityMuteOnEntry | kCapabilityAutoRecording |
                                    kCapabilityDialinCountries);
    for (const LimitCase& c : kLimitCases)
    {
        SCOPED_TRACE(c.name);
        const Json::Value atLimit = LimitScript(c, c.limit);
        StartClient(ScriptText(atLimit));
        // Registers a handler for the next options window; only the at-limit commit is expected to
        // open one.
        windows.Then(kOptionsWindowClass, &ScrollAndContinue);
        CComPtr<IKivoScheduler> scheduler =
            NewScheduler(c.meeting ? KeyInfo(L"81000000777") : L"{}", OwnedAppointment(atLimit));
        // SHOW_SETTING_ANYWAY forces the options window even when nothing needs asking; the action
        // error is printed on failure.
        ASSERT_EQ(S_OK, scheduler->Commit(0, SHOW_SETTING_ANYWAY)) << ActionError(scheduler);
        // Operations are compared as exact strings: the meeting cases expect the longer sequence
        // of an update, the profile cases that of a new meeting.
        EXPECT_EQ(c.meeting ? "6 4 2 4" : "6 1 4", ReceivedOperations(client));
        EXPECT_EQ(c.limit, c.sent(LastCommittedSetting())) << "everything went out";
        // Saved so the refused commit can be checked for leaving the held profile unchanged.
        const CMyString heldProfile = GetGlobalInfo().GetProfileText();

        // A fresh client and scheduler for one past the limit, sharing nothing with the at-limit
        // pass.
        const Json::Value pastLimit = LimitScript(c, c.limit + 1);
        StartClient(ScriptText(pastLimit));
        scheduler = NewScheduler(c.meeting ? KeyInfo(L"81000000777") : L"{}", OwnedAppointment(pastLimit));
        EXPECT_EQ(E_FAIL, scheduler->Commit(0, SHOW_SETTING_ANYWAY));
        // The received operations must stop before any sending, so the refusal happens on entry.
        EXPECT_EQ(c.meeting ? "6 4" : "6", ReceivedOperations(client)) << "nothing sent";
        EXPECT_EQ(Text(heldProfile), Text(GetGlobalInfo().GetProfileText())) << "the held profile stays";
        const std::wstring message = ActionError(scheduler);
        EXPECT_NE(std::wstring::npos, message.find(c.cause)) << message;
        // The limit must appear in the message as decimal digits.
        EXPECT_NE(std::wstring::npos, message.find(std::to_wstring(c.limit))) << message;
        EXPECT_NE(std::wstring::npos, message.find(L"Please")) << message;
    }
    // One options window per at-limit commit and none for the refused ones, so the count equals
    // the number of table rows.
    EXPECT_EQ(std::size(kLimitCases), OptionsShown()) << "shown only at the limit";
}

