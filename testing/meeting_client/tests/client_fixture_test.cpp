// The stand-in meeting client as the later parts rely on it: its meetings service keeps what it was
// asked to schedule and describes it in the schema's messages; its script overrides answers; the
// install fixture undoes what it did.
#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "support/MeetingClient.h"
#include "testing/meeting_client/common/ClientText.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"
#include "testing/meeting_client/harness/ClientProcess.h"
#include "testing/meeting_client/harness/RecordingSink.h"

#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace meeting_client_testing;
namespace pb = com::vandrel::webapp::proto;

std::string Narrow(const std::wstring& text)
{
    std::string out;
    // Reply texts arrive as wide strings; UTF-8 lets them be compared with narrow literals and
    // parsed as JSON.
    WideToUtf8(text.c_str(), out);
    return out;
}

std::vector<std::string> Fields(const std::string& text)
{
    std::vector<std::string> fields;
    SplitString(text, ";", fields);
    return fields;
}

Json::Value ParseJson(const std::string& text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::istringstream stream(text);
    std::string error;
    // EXPECT rather than ASSERT: a parse failure is reported with its error, and the test
    // continues with a null value.
    EXPECT_TRUE(Json::parseFromStream(builder, stream, &value, &error)) << error;
    return value;
}

// A value of the client's uninstall entry.
bool ReadUninstallValue(const wchar_t* name, std::wstring& text)
{
    wchar_t value[512] = {};
    DWORD size = sizeof(value) - sizeof(wchar_t);
    // Reads the registry directly instead of through a fixture, so it sees what Remove really
    // left. RRF_RT_REG_SZ accepts only string values.
    if (RegGetValueW(HKEY_CURRENT_USER,
                     L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrvantelMeetings", name,
                     RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return false;
    text = value;
    return true;
}

class ClientServiceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts from the default installation (roaming AppData, "bin", DisplayVersion
        // 3.7.40857) and an open channel that delivers replies to sink. An ASSERT failure here
        // skips the test body.
        ASSERT_FALSE(install.InstallDefault().empty());
        ASSERT_EQ(PluginResultOk, InitIPCChannel(&sink, GetModuleHandleW(nullptr)));
    }
    void TearDown() override
    {
        // The client is stopped before the channel is closed. Members are destroyed in reverse
        // order, so the process object goes before the install fixture removes the folders and
        // key.
        client.Stop();
        TermIPCChannel();
    }

    // Sends a schedule request and returns the text of its reply, which must have the given id.
    std::string Schedule(const std::wstring& text, int id)
    {
        // The count is taken before sending, so the new reply is found by index even when earlier
        // replies already arrived.
        size_t before = sink.replies.size();
        EXPECT_EQ(PluginResultOk, PluginSendScheduleRequest(text.c_str()));
        EXPECT_TRUE(sink.WaitForReplies(before + 1));
        // Guards the index on timeout, when no new reply exists.
        if (sink.replies.size() <= before)
            return std::string();
        EXPECT_EQ(id, sink.replies[before].kind);
        return Narrow(sink.replies[before].text);
    }

    pb::MeetingProto Fetch(const std::string& key)
    {
        // A fetch is "4;<key>;" with reply id 4. The key is widened character by character, which
        // is enough for digits. The reply has 15 ";"-separated fields, and the last is a
        // base64-encoded MeetingProto.
        std::vector<std::string> fields =
            Fields(Schedule(L"4;" + std::wstring(key.begin(), key.end()) + L";", 4));
        EXPECT_EQ(15u, fields.size());
        pb::MeetingProto meeting;
        EXPECT_TRUE(meeting.ParseFromString(Base64Decode(fields.back())));
        return meeting;
    }

    CClientInstallFixture install;
    CRecordingSink sink;
    CMeetingClientProcess client;
};

// A create request (op 1): the settings the fetch below checks are carried in the JSON after the
// separators.
const wchar_t kCommit[] =
    LR"(1;;;;;;;;;;;;;;{"apptInfo":{"subject":"Quarterly review","startTime":"1767261600","duration":"45",)"
    LR"("recurrence":true},"setting":{"meetingPassword":"s3cret","enableJBH":false,"enableHostVideo":false,)"
    LR"("audioOption":1,"isSignedInUsersMeetingOn":true,"restrictJoinDomains":"example.com",)"
    LR"("alternateHosts":["alt@example.com"],"enableAutoRecordingCloud":true,)"
    LR"("trackingFields":[{"id":"tf-1","trackingField":"Cost centre","trackingValue":"42","required":true}]}})";

TEST_F(ClientServiceTest, CreatedMeetingIsFetchedAsAMeetingMessage)
{
    ASSERT_TRUE(client.Start());
    std::string created = Schedule(kCommit, 1);
    std::vector<std::string> fields = Fields(created);
    ASSERT_GE(fields.size(), 2u);
    const std::string key = fields[0];
    // With no firstMeetingNumber in the script, the client numbers the first meeting 81000000001;
    // the next test sets 5550001 instead.
    EXPECT_EQ("81000000001", key);
    EXPECT_NE(std::string::npos, created.find("Topic: Quarterly review"));

    pb::MeetingProto meeting = Fetch(key);
    EXPECT_EQ(81000000001LL, meeting.meeting_key());
    EXPECT_EQ("Quarterly review", meeting.subject());
    EXPECT_EQ(1767261600LL, meeting.start_time());
    EXPECT_EQ(45, meeting.duration());
    EXPECT_EQ(pb::MeetingProto::MEETING_TYPE_RECURRING, meeting.meeting_type());
    EXPECT_EQ("s3cret", meeting.meeting_password());
    EXPECT_EQ("https://orvantel.example/j/" + key, meeting.join_url());
    EXPECT_NE(std::string::npos, meeting.invitation_email().find(meeting.join_url()));
    EXPECT_NE(std::string::npos, meeting.invitation_html().find(meeting.join_url()));
    EXPECT_EQ("ovuser-0001", meeting.host_id());
    // meeting_options is 64 bits wide, so the bit masks are built from 1LL; bit 59 would not fit
    // in an int.
    const int64_t options = meeting.meeting_options();
    EXPECT_TRUE(options & (1LL << 8));   // join before host off
    EXPECT_TRUE(options & (1LL << 22));  // host video off
    EXPECT_FALSE(options & (1LL << 23)); // participants video left on
    EXPECT_TRUE(options & (1LL << 20));  // computer audio only: no telephone
    EXPECT_TRUE(options & (1LL << 59));  // signed-in users only
    EXPECT_EQ("example.com", meeting.restrict_join_domains());
    // Compared as a whole value, so any other extended bit set by this commit fails the check.
    EXPECT_EQ(1LL << 19, meeting.extended_options());
    ASSERT_EQ(1, meeting.alternate_hosts_size());
    EXPECT_EQ("alt@example.com", meeting.alternate_hosts(0).email());
    ASSERT_EQ(1, meeting.tracking_fields_size());
    EXPECT_EQ("42", meeting.tracking_fields(0).tracking_value());
    EXPECT_TRUE(meeting.tracking_fields(0).required());
}

TEST_F(ClientServiceTest, UpdateDeleteAndUnknownMeetings)
{
    // The script preloads meeting "777" and starts numbering at 5550001, so the created meeting's
    // key is predictable.
    ASSERT_TRUE(client.Start(R"({"firstMeetingNumber": 5550001, "meetings": [
        {"meetingKey": "777", "apptInfo": {"subject": "Preloaded"}, "setting": {}}]})"));
    EXPECT_EQ("Preloaded", Fetch("777").subject());
    std::string key = Fields(Schedule(kCommit, 1))[0];
    EXPECT_EQ("5550001", key);

    std::wstring wideKey(key.begin(), key.end());
    // An update (op 2) names its meeting by meetingKey in the JSON; the reply's first field
    // repeats that key.
    std::string updated = Schedule(
        L"2;;;;;;;;;;;;;;{\"meetingKey\":\"" + wideKey + L"\",\"apptInfo\":{\"subject\":\"Moved\"}}", 2);
    EXPECT_EQ(key, Fields(updated)[0]);
    EXPECT_EQ("Moved", Fetch(key).subject());
    // The scheduling component's commit texts have thirteen separators before the document.
    std::string again = Schedule(
        L"2;;;;;;;;;;;;;{\"meetingKey\":\"" + wideKey + L"\",\"apptInfo\":{\"subject\":\"Again\"}}", 2);
    EXPECT_EQ(key, Fields(again)[0]);
    EXPECT_EQ("Again", Fetch(key).subject());

    // A delete replies "<key>;". Afterwards, a fetch, a second delete and an update of an unknown
    // key all get "0;Error 3001".
    EXPECT_EQ(key + ";", Schedule(L"3;" + wideKey, 3));
    EXPECT_EQ("0;Error 3001", Schedule(L"4;" + wideKey + L";", 4));
    EXPECT_EQ("0;Error 3001", Schedule(L"3;" + wideKey, 3));
    EXPECT_EQ("0;Error 3001", Schedule(L"2;;;;;;;;;;;;;;{\"meetingKey\":\"1\"}", 2));
}

TEST_F(ClientServiceTest, ProfileConferenceListAndCurrentMeeting)
{
    // The script supplies the current meeting and profile values that the replies below should
    // carry.
    ASSERT_TRUE(client.Start(R"({"currentMeeting": {"joinUrl": "https://orvantel.example/j/1"},
                                 "profile": {"useRandomPasswordByDefault": true}})"));
    // All three requests are sent before waiting, and the replies are checked by index in the
    // order they were sent.
    ASSERT_EQ(PluginResultOk, PluginSendProfileRequest(L"6;;"));
    ASSERT_EQ(PluginResultOk, PluginRequestPACList());
    ASSERT_EQ(PluginResultOk, PluginRequestCurrentMeeting());
    ASSERT_TRUE(sink.WaitForReplies(3));

    ASSERT_EQ(6, sink.replies[0].kind);
    Json::Value profile = ParseJson(Narrow(sink.replies[0].text));
    EXPECT_TRUE(profile["useRandomPasswordByDefault"].asBool());
    EXPECT_TRUE(profile["userOption"].isDouble()); // above 32 bits, as the client sends it
    pb::UserProfile user;
    ASSERT_TRUE(user.ParseFromString(Base64Decode(profile["proto"].asString())));
    EXPECT_EQ("ovuser-0001", user.user_id());
    EXPECT_EQ(1, user.tracking_fields_size());

    ASSERT_EQ(9, sink.replies[1].kind);
    pb::Response response;
    ASSERT_TRUE(response.ParseFromString(Base64Decode(Narrow(sink.replies[1].text))));
    ASSERT_TRUE(response.has_pac_info());
    ASSERT_EQ(1, response.pac_info().pac_meetings_size());
    const pb::PACMeeting& pac = response.pac_info().pac_meetings(0);
    EXPECT_EQ(4155550123LL, pac.meeting_number());
    EXPECT_EQ(1, pac.leading_dialin_countries_size());
    EXPECT_EQ(2, pac.dialin_countries_size());
    EXPECT_FALSE(pac.txt().empty());

    ASSERT_EQ(8, sink.replies[2].kind);
    EXPECT_EQ("https://orvantel.example/j/1", ParseJson(Narrow(sink.replies[2].text))["joinUrl"].asString());
}

TEST_F(ClientServiceTest, AnInstantMeetingBecomesTheCurrentMeeting)
{
    ASSERT_TRUE(client.Start());
    ASSERT_EQ(PluginResultOk, PluginRequestCurrentMeeting());
    ASSERT_TRUE(sink.WaitForReplies(1));
    // "{}" means no meeting is in progress.
    EXPECT_EQ(L"{}", sink.replies[0].text) << "no meeting in progress";

    ASSERT_EQ(PluginResultOk, PluginStartInstantMeeting(3));
    // The instant meeting sends no reply to the sink, so the test waits for the client's second
    // logged request.
    ASSERT_TRUE(client.WaitForEvents("request", 2));
    ASSERT_EQ(PluginResultOk, PluginRequestCurrentMeeting());
    ASSERT_TRUE(sink.WaitForReplies(2));
    ASSERT_EQ(8, sink.replies[1].kind);
    // The instant meeting takes the first default meeting number, 81000000001, into its join URL.
    EXPECT_EQ("https://orvantel.example/j/81000000001", ParseJson(Narrow(sink.replies[1].text))["joinUrl"].asString());
    EXPECT_EQ("groupVideo", client.Events("request")[1]["switches"]["launchtype"].asString());
}

TEST_F(ClientServiceTest, RulesApplyAsOftenAsScriptedAndCanEndTheClient)
{
    // The first rule answers fetches of key "9" twice. The second rule ends the client on kind 7.
    // A third fetch of "9" and a fetch of "8" fall through to the service, which has neither
    // meeting.
    ASSERT_TRUE(client.Start(R"({"rules": [
        {"kind": 4, "op": "4", "key": "9", "times": 2, "reply": {"id": 4, "text": "scripted"}},
        {"kind": 7, "close": true}]})"));
    EXPECT_EQ("scripted", Schedule(L"4;9;", 4));
    EXPECT_EQ("scripted", Schedule(L"4;9;", 4));
    EXPECT_EQ("0;Error 3001", Schedule(L"4;9;", 4));
    EXPECT_EQ("0;Error 3001", Schedule(L"4;8;", 4));

    std::vector<Json::Value> requests = client.Events("request");
    // Every request is logged, including those no rule answered.
    ASSERT_EQ(4u, requests.size());
    EXPECT_EQ("4", requests[0]["op"].asString());
    EXPECT_EQ("9", requests[0]["key"].asString());
    EXPECT_EQ("4;9;", requests[0]["uname"].asString());

    // The kind-7 close rule matches this meeting list request, so the client logs "exit".
    ASSERT_EQ(PluginResultOk, PluginSendMeetingList(L"[]"));
    EXPECT_TRUE(client.WaitForEvents("exit", 1));
}

// A reply a "keep" rule kept goes out only when the harness releases it, in any order, as a refusal
// when it refuses it, and a dropped one never; the meetings change as each request is handled all the
// same.
TEST_F(ClientServiceTest, KeptRepliesGoOutWhenReleasedAndNeverWhenDropped)
{
    // With keep as the default, every reply is kept rather than sent.
    ASSERT_TRUE(client.Start(R"({"defaults": {"keep": true}})"));
    ASSERT_EQ(PluginResultOk, PluginSendScheduleRequest(kCommit));
    ASSERT_EQ(PluginResultOk, PluginSendScheduleRequest(L"4;81000000001;"));
    ASSERT_EQ(PluginResultOk, PluginSendScheduleRequest(L"3;81000000001"));
    ASSERT_EQ(PluginResultOk, PluginSendScheduleRequest(L"4;81000000001;"));
    // The log is read without waiting, and the four sends must already be logged as kept.
    const std::vector<Json::Value> kept = client.Events("kept");
    ASSERT_EQ(4u, kept.size());
    EXPECT_TRUE(sink.replies.empty()) << "nothing sent yet";
    for (unsigned i = 0; i < kept.size(); ++i)
        EXPECT_EQ(i + 1, kept[i]["number"].asUInt());
    EXPECT_EQ("4;81000000001;", kept[1]["payload"].asString());
    // The delete was applied when it came in, even though its reply is still held.
    EXPECT_EQ("81000000001;", kept[2]["text"].asString()) << "the delete was handled as it came";

    // Releasing number 3 first shows kept replies can go out in any order.
    EXPECT_TRUE(client.ReleaseKept(3));
    ASSERT_EQ(1u, sink.replies.size()) << "handled before the release returns";
    EXPECT_EQ(3, sink.replies[0].kind);
    // Dropping number 1 means the create's reply never arrives.
    EXPECT_TRUE(client.DropKept(1));
    EXPECT_TRUE(client.ReleaseKept(2));
    ASSERT_EQ(2u, sink.replies.size());
    EXPECT_EQ(4, sink.replies[1].kind);
    EXPECT_FALSE(client.ReleaseKept(1)) << "dropped";
    EXPECT_FALSE(client.ReleaseKept(3)) << "sent once";
    EXPECT_EQ(2u, sink.replies.size());
    EXPECT_EQ(1u, client.Events("dropped").size());

    // Refusing number 4 drops the fetch reply, the second "dropped" event, and delivers "0;Error
    // 4242" under the fetch's id 4.
    EXPECT_TRUE(client.RefuseKept(4));
    ASSERT_EQ(3u, sink.replies.size());
    EXPECT_EQ(4, sink.replies[2].kind);
    EXPECT_EQ(L"0;Error 4242", sink.replies[2].text);
    EXPECT_FALSE(client.RefuseKept(4)) << "sent once";
    EXPECT_EQ(2u, client.Events("dropped").size()) << "the kept reply itself never goes out";
}

TEST(ClientInstallFixtureTest, RemoveUndoesEverything)
{
    // The product folder must be absent afterwards, so it must also be absent before the test; a
    // pre-existing folder is not recorded and stays.
    const std::wstring product =
        CClientInstallFixture::ShellFolder(CSIDL_LOCAL_APPDATA) + L"\\OrvantelMeetings";
    CClientInstallFixture outer;
    // The outer fixture touches the key first, so the inner one saves InstallLocation "C:\\outer"
    // and an absent DisplayVersion, and restores exactly those.
    ASSERT_TRUE(outer.SetInstallLocation(L"C:\\outer"));
    {
        CClientInstallFixture inner;
        // Uses the local AppData folder instead of the roaming one InstallDefault uses.
        std::wstring folder = inner.AddClientFolder(CClientInstallFixture::ShellFolder(CSIDL_LOCAL_APPDATA));
        ASSERT_FALSE(folder.empty());
        EXPECT_TRUE(std::filesystem::exists(folder + L"\\Pastrel.dll"));
        ASSERT_TRUE(inner.SetInstallLocation(folder));
        ASSERT_TRUE(inner.SetDisplayVersion(L"3.7.40857"));
        std::string location;
        // The path returned is read back from InstallLocation, so it must equal the folder in
        // UTF-8.
        EXPECT_EQ(PluginResultOk, PluginGetInstallPath(location));
        EXPECT_EQ(Narrow(folder), location);
    }
    EXPECT_FALSE(std::filesystem::exists(product));
    int level = 0;
    // With DisplayVersion deleted by the inner fixture, the client version query reports not
    // installed.
    EXPECT_EQ(PluginResultNotInstalled, PluginGetClientVersionLevel(&level)); // DisplayVersion gone
    std::wstring location;
    EXPECT_TRUE(ReadUninstallValue(L"InstallLocation", location));
    EXPECT_EQ(L"C:\\outer", location);
    outer.Remove();
    // After outer.Remove, InstallLocation is gone, whether outer deleted the key it made or
    // deleted the value it had found absent.
    EXPECT_FALSE(ReadUninstallValue(L"InstallLocation", location));
}

} // namespace
