// The requests that run the client, against the stand-in client: the command line a running client
// receives, the command URL a start passes, values refused before anything is sent, and the results.
#include "support/Log.h"
#include "support/MeetingClient.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"
#include "testing/meeting_client/harness/ClientProcess.h"
#include "testing/meeting_client/harness/RecordingSink.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace meeting_client_testing;

// The switches from --zc= through --uid= as they appear, all empty, in a request that fills none
// of them. It begins with a space, so it joins straight onto "--conf.no=" in the expected lines
// below.
const std::string kEmptySwitches = " --zc= --pwd= --pk= --tk= --browser= --sid= --stype= --token= --uid=";

// Converts to UTF-8 for comparing against the client's JSON log. WideToUtf8 returns false on an
// empty string and leaves its output alone, so an empty input yields an empty string here.
std::string Narrow(const std::wstring& text)
{
    std::string out;
    WideToUtf8(text.c_str(), out);
    return out;
}

// Each test gets a freshly installed default client folder and an open IPC channel that reports
// replies to sink. Teardown stops the harness client first, then closes any client window still
// running, then closes the channel, so no client leaks into the next test.
class MeetingClientLaunchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The install folder is kept because the start-path test builds the expected program path
        // from it.
        installFolder = install.InstallDefault();
        ASSERT_FALSE(installFolder.empty());
        // The module handle of the test executable is passed as the instance the reply window is
        // created under.
        ASSERT_EQ(PluginResultOk, InitIPCChannel(&sink, GetModuleHandleW(nullptr)));
    }
    void TearDown() override
    {
        client.Stop();
        // Clients started by a request rather than by client.Start are not stopped by client.Stop,
        // so this also closes those before the channel goes away.
        CloseAllClients();
        TermIPCChannel();
    }

    // The only request the client logged.
    Json::Value OnlyRequest()
    {
        // EXPECT rather than ASSERT is used because this helper returns a value. On an empty log
        // it returns a null Json::Value, so lookups such as ["uname"] give empty strings instead
        // of indexing past the end.
        std::vector<Json::Value> requests = client.Events("request");
        EXPECT_EQ(1u, requests.size());
        return requests.empty() ? Json::Value() : requests[0];
    }

    CClientInstallFixture install; // outlives the client, which may run from the installed copy
    std::wstring installFolder;
    CRecordingSink sink;
    CMeetingClientProcess client;
};

TEST_F(MeetingClientLaunchTest, RunningClientReceivesTheCommandLineOfEachRequest)
{
    // kind is the request kind the client logged, and line is the expected command line without
    // its terminating NUL.
    struct Case
    {
        const char* name;
        std::function<int()> request;
        int kind;
        std::string line;
    };
    // The count of 3 includes the entry with a null key, which the expected line shows is dropped.
    // tk lands in its fixed slot, while mcv, having none, is appended after --rtoken=.
    const PluginParamPair joinExtra[] = {{"tk", "t1"}, {"mcv", "2"}, {nullptr, "skipped"}};
    // browser fills its fixed slot. The expected launch line carries no --from switch, so the
    // "from" entry with a blank in its value does not appear.
    const PluginParamPair launchExtra[] = {{"browser", "chrome"}, {"from", "a b"}};
    // uname values are URL-encoded with lowercase hex: ";" becomes %3b, a blank %20, and ë its two
    // UTF-8 bytes %c3%ab. Both start requests and both instant meetings put the same fixed sid
    // value into the line. The instant meetings add two switches after a double space, with kind 4
    // giving groupShare and kind 3 giving groupVideo.
    const std::vector<Case> cases = {
        {"schedule", [] { return PluginSendScheduleRequest(L"4;81000000001; x"); }, 4,
         "OrvantelMeetings --cid= --conf.no=" + kEmptySwitches + " --uname=4%3b81000000001%3b%20x --rtoken="},
        {"profile", [] { return PluginSendProfileRequest(L"6;;"); }, 6,
         "OrvantelMeetings --cid= --conf.no=" + kEmptySwitches + " --uname=6%3b%3b --rtoken="},
        {"join", [&] { return PluginJoinMeeting("123456789", L"Zo\u00eb", "pw1", "pk1", joinExtra, 3); }, 1,
         "OrvantelMeetings --cid= --conf.no=123456789 --zc= --pwd=pw1 --pk=pk1 --tk=t1 --browser= --sid= "
         "--stype= "
         "--token= --uid= --uname=Zo%c3%ab --rtoken= --mcv=2"},
        {"start", [] { return PluginStartMeeting("987", nullptr, 0); }, 2,
         "OrvantelMeetings --cid= --conf.no=987 --zc= --pwd= --pk= --tk= --browser= --sid=dvlnshuq --stype= "
         "--token= --uid= --uname= --rtoken="},
        {"launch", [&] { return PluginLaunchClient(launchExtra, 2); }, 3,
         "OrvantelMeetings --cid= --conf.no= --zc= --pwd= --pk= --tk= --browser=chrome --sid= --stype= "
         "--token= "
         "--uid= --uname= --rtoken="},
        {"group share", [] { return PluginStartInstantMeeting(4); }, 2,
         "OrvantelMeetings --cid= --conf.no= --zc= --pwd= --pk= --tk= --browser= --sid=dvlnshuq --stype= "
         "--token= "
         "--uid= --uname= --rtoken=  --from=winOutlookPlugin --launchtype=groupShare"},
        {"instant video", [] { return PluginStartInstantMeeting(3); }, 2,
         "OrvantelMeetings --cid= --conf.no= --zc= --pwd= --pk= --tk= --browser= --sid=dvlnshuq --stype= "
         "--token= "
         "--uid= --uname= --rtoken=  --from=winOutlookPlugin --launchtype=groupVideo"},
    };
    // With noReply the client answers each message but sends nothing back, so every request
    // returns Ok and the sink stays quiet.
    ASSERT_TRUE(client.Start(R"({"defaults": {"noReply": true}})"));
    for (const Case& item : cases)
        EXPECT_EQ(PluginResultOk, item.request()) << item.name;

    // Requests are logged in the order sent, so index i pairs with cases[i].
    std::vector<Json::Value> requests = client.Events("request");
    ASSERT_EQ(cases.size(), requests.size());
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(cases[i].kind, requests[i]["kind"].asInt());
        // raw is the logged byte dump, with the terminating NUL written as the escape text "\x00".
        // cbData counts that NUL, so a 10-character line would arrive as 11 bytes.
        EXPECT_EQ(cases[i].line + "\\x00", requests[i]["raw"].asString());
        EXPECT_EQ(cases[i].line.size() + 1, requests[i]["cbData"].asUInt());
    }
}

TEST_F(MeetingClientLaunchTest, LongScheduleRequestTravelsWhole)
{
    // A commit text with a long invitee list or description passes 2047 bytes easily.
    std::wstring text = L"1;;;;;;;;;;;;;;{\"apptInfo\":{\"subject\":\"" + std::wstring(6000, L'S') + L"\"}}";
    ASSERT_TRUE(client.Start(R"({"defaults": {"noReply": true}})"));
    ASSERT_EQ(PluginResultOk, PluginSendScheduleRequest(text.c_str()));
    // The client logs uname already URL-decoded, so the whole 6000-plus character commit text is
    // compared in plain UTF-8.
    EXPECT_EQ(Narrow(text), OnlyRequest()["uname"].asString());
}

TEST_F(MeetingClientLaunchTest, UnsafeValuesAreRefusedBeforeAnythingIsSent)
{
    // Each list carries one value the checks refuse: a blank inside a token, a sid that starts
    // like a switch, a key containing "&", a conference number with a letter, and a browser name
    // containing a quote.
    const PluginParamPair blankToken[] = {{"token", "a --uid=x"}};
    const PluginParamPair dashedSid[] = {{"sid", "--evil"}};
    const PluginParamPair badKey[] = {{"a&b", "1"}};
    const PluginParamPair letteredNumber[] = {{"confno", "12a"}};
    const PluginParamPair quotedBrowser[] = {{"browser", "\"x"}};
    struct Case
    {
        const char* name;
        std::function<int()> request;
    };
    // The join cases cover the meeting number, password and key arguments. The remaining cases
    // carry the offending value in the extra list or in the start number.
    const std::vector<Case> cases = {
        {"null number", [] { return PluginJoinMeeting(nullptr, nullptr, nullptr, nullptr, nullptr, 0); }},
        {"empty number", [] { return PluginJoinMeeting("", nullptr, nullptr, nullptr, nullptr, 0); }},
        {"number with switch",
         [] { return PluginJoinMeeting("123 --token=x", nullptr, nullptr, nullptr, nullptr, 0); }},
        {"number with letters",
         [] { return PluginJoinMeeting("12a", nullptr, nullptr, nullptr, nullptr, 0); }},
        {"password with blank", [] { return PluginJoinMeeting("123", nullptr, "a b", nullptr, nullptr, 0); }},
        {"password as switch", [] { return PluginJoinMeeting("123", nullptr, "--x", nullptr, nullptr, 0); }},
        {"password with quote",
         [] { return PluginJoinMeeting("123", nullptr, "a\"b", nullptr, nullptr, 0); }},
        {"key with control", [] { return PluginJoinMeeting("123", nullptr, nullptr, "a\tb", nullptr, 0); }},
        {"extra token", [&] { return PluginJoinMeeting("123", nullptr, nullptr, nullptr, blankToken, 1); }},
        {"start number", [] { return PluginStartMeeting("1-2", nullptr, 0); }},
        {"start extra number", [&] { return PluginStartMeeting(nullptr, letteredNumber, 1); }},
        {"launch sid", [&] { return PluginLaunchClient(dashedSid, 1); }},
        {"launch key", [&] { return PluginLaunchClient(badKey, 1); }},
        {"launch browser", [&] { return PluginLaunchClient(quotedBrowser, 1); }},
    };
    ASSERT_TRUE(client.Start(R"({"defaults": {"noReply": true}})"));
    for (const Case& item : cases)
        EXPECT_EQ(PluginResultMissingArgument, item.request()) << item.name;
    // Refused requests must not reach the client at all, not even partly.
    EXPECT_TRUE(client.Events("request").empty());

    // The ordinary forms still go through.
    EXPECT_EQ(PluginResultOk, PluginJoinMeeting("123", L"A B", "Pa55!word", "k-1.2_3", nullptr, 0));
    // An empty number is accepted by a start, unlike a join, where the "empty number" case above
    // is refused.
    EXPECT_EQ(PluginResultOk, PluginStartMeeting("", nullptr, 0));
    // Only the two ordinary requests were logged, confirming that none of the refused cases sent
    // anything.
    EXPECT_EQ(2u, client.Events("request").size());
}

TEST_F(MeetingClientLaunchTest, RefusalOrSilenceOfTheClient)
{
    // The client answers 1 to every message, which the schedule, profile and join requests turn
    // into PluginResultFailed.
    ASSERT_TRUE(client.Start(R"({"defaults": {"answer": 1, "noReply": true}})"));
    EXPECT_EQ(PluginResultFailed, PluginSendScheduleRequest(L"4;1;"));
    EXPECT_EQ(PluginResultFailed, PluginSendProfileRequest(L"6;;"));
    EXPECT_EQ(PluginResultFailed, PluginJoinMeeting("1", nullptr, nullptr, nullptr, nullptr, 0));
    // The instant meeting does not care what the client answered.
    EXPECT_EQ(PluginResultOk, PluginStartInstantMeeting(3));
    // The client is stopped before restarting it with a different script.
    client.Stop();

    // The client sits on schedule requests (kind 4) for 4000 ms, far longer than the 300 ms send
    // timeout set next, so the send gives up first.
    ASSERT_TRUE(client.Start(R"({"rules": [{"kind": 4, "hangMs": 4000}]})"));
    // The setter returns the old timeout, which is restored right after the call so the short
    // value does not carry into later requests or tests.
    DWORD previous = PluginSetSendTimeout(300);
    int result = PluginSendScheduleRequest(L"4;1;");
    PluginSetSendTimeout(previous);
    EXPECT_EQ(PluginResultFailed, result);
}

TEST_F(MeetingClientLaunchTest, WithoutRunningClientTheInstalledProgramStartsWithTheCommandUrl)
{
    struct Case
    {
        const char* name;
        std::function<int()> request;
        std::string url;
    };
    // Each URL is the action followed by its encoded values and a trailing "&". The profile text
    // shows that "~" is escaped as %7e and é as its UTF-8 bytes.
    const std::vector<Case> cases = {
        {"schedule", [] { return PluginSendScheduleRequest(L"x"); },
         "kivoov://win.launch?action=schedule&uname=x&"},
        {"start", [] { return PluginStartMeeting("", nullptr, 0); },
         "kivoov://win.launch?action=start&sid=dvlnshuq&"},
        {"profile", [] { return PluginSendProfileRequest(L"6;; \u00e9~"); },
         "kivoov://win.launch?action=profile&uname=6%3b%3b%20%c3%a9%7e&"},
    };
    // The expected program is the executable inside the folder SetUp installed.
    const std::string program = Narrow(installFolder) + "\\OrvantelMeetings.exe";
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.name);
        // No client may be running, otherwise the request would go over the window link instead of
        // starting the program.
        ASSERT_TRUE(CloseAllClients());
        // The script is set ahead of time because the client is started by the request, not by
        // client.Start.
        ASSERT_TRUE(client.SetScript(R"({"defaults": {"noReply": true}})"));
        ASSERT_EQ(PluginResultOk, item.request());
        // AttachToStarted binds the harness to the process that the request launched, so its log
        // can be read.
        ASSERT_TRUE(client.AttachToStarted());
        std::vector<Json::Value> starts = client.Events("start");
        ASSERT_EQ(1u, starts.size());
        EXPECT_EQ(item.url, starts[0]["url"].asString());
        const Json::Value& argv = starts[0]["argv"];
        // argv holds three entries: index 1 is the program path and index 2 is the URL switch;
        // index 0 is not checked.
        ASSERT_EQ(3u, argv.size());
        EXPECT_EQ(program, argv[1].asString());
        EXPECT_EQ("--url=" + item.url, argv[2].asString());
        // The started client is stopped so that the next case again begins with no client running.
        client.Stop();
    }
}

TEST_F(MeetingClientLaunchTest, ClientStartedByUrlServesTheRequestAndReplies)
{
    // An empty script leaves the client on its default behaviour, which replies to a schedule
    // request.
    ASSERT_TRUE(client.SetScript("{}"));
    // The ";" inside the subject has to reach the client unchanged inside uname, even though ";"
    // also separates the leading fields.
    const std::wstring commit =
        L"1;;;;;;;;;;;;;;{\"apptInfo\":{\"subject\":\"Budget; review\"},\"setting\":{}}";
    ASSERT_EQ(PluginResultOk, PluginSendScheduleRequest(commit.c_str()));
    ASSERT_TRUE(client.AttachToStarted());
    // The reply comes from the client that the URL started, through the reply window created in
    // SetUp.
    ASSERT_TRUE(sink.WaitForReplies(1));
    EXPECT_EQ(1, sink.replies[0].kind);
    // Only the first 12 characters of the reply text are checked.
    EXPECT_EQ(L"81000000001;", sink.replies[0].text.substr(0, 12));
    Json::Value request = OnlyRequest();
    // source records that the client took this request from its command URL rather than from a
    // window message.
    EXPECT_EQ("url", request["source"].asString());
    EXPECT_EQ(Narrow(commit), request["uname"].asString());
}

TEST_F(MeetingClientLaunchTest, StartFailuresAndNoInstallation)
{
    // Installed with the other program name only: the program to start is missing.
    install.Remove();
    ClientFolderOptions kivoOnly;
    // programAsKivo installs the folder with the program under the other name only, so a folder is
    // found but the expected executable is not.
    kivoOnly.programAsKivo = true;
    ASSERT_FALSE(
        install.AddClientFolder(CClientInstallFixture::ShellFolder(CSIDL_APPDATA), kivoOnly).empty());
    // With no client running, the requests must try to start the program, which is where the
    // missing executable shows up.
    ASSERT_TRUE(CloseAllClients());
    EXPECT_EQ(PluginResultProgramMissing, PluginSendScheduleRequest(L"x"));
    // The instant meeting ignores the client's answer in the refusal test, but a missing program
    // still fails it.
    EXPECT_EQ(PluginResultProgramMissing, PluginStartInstantMeeting(3));
    // With every client folder removed, each of the six requests reports PluginResultNotInstalled.
    install.Remove();

    struct Case
    {
        const char* name;
        std::function<int()> request;
    };
    const std::vector<Case> cases = {
        {"schedule", [] { return PluginSendScheduleRequest(L"x"); }},
        {"profile", [] { return PluginSendProfileRequest(L"x"); }},
        {"join", [] { return PluginJoinMeeting("1", nullptr, nullptr, nullptr, nullptr, 0); }},
        {"start", [] { return PluginStartMeeting("1", nullptr, 0); }},
        {"instant", [] { return PluginStartInstantMeeting(4); }},
        {"launch", [] { return PluginLaunchClient(nullptr, 0); }},
    };
    for (const Case& item : cases)
        EXPECT_EQ(PluginResultNotInstalled, item.request()) << item.name;
}

// Passwords and tokens reach neither the log nor the debugger, also when the client is started.
TEST_F(MeetingClientLaunchTest, SecretsStayOutOfDiagnostics)
{
    // The vector is static so the capture-less lambda can reach it. It is cleared because a static
    // keeps its entries across repeated runs of the test.
    static std::vector<std::wstring> entries;
    entries.clear();
    // SetLogSink returns the sink it replaces, which is put back before the entries are examined.
    LogSink previous = SetLogSink([](const std::wstring& entry) { entries.push_back(entry); });
    const PluginParamPair extra[] = {{"token", "T0kenSecret"}};
    ASSERT_TRUE(client.SetScript(R"({"defaults": {"noReply": true}})"));
    // No client is running (SetScript, not Start), so this join takes the start path with the
    // password and token on its command line.
    EXPECT_EQ(PluginResultOk, PluginJoinMeeting("123", nullptr, "PwSecret", nullptr, extra, 1));
    ASSERT_TRUE(client.AttachToStarted());
    // This request goes to the client that the join started, with the password inside the commit
    // JSON instead of a switch.
    EXPECT_EQ(PluginResultOk,
              PluginSendScheduleRequest(L"1;;;;;;;;;;;;;;{\"setting\":{\"meetingPassword\":\"PwSecret\"}}"));
    SetLogSink(previous);

    bool sawLaunch = false;
    for (const std::wstring& entry : entries)
    {
        EXPECT_EQ(std::wstring::npos, entry.find(L"PwSecret")) << entry;
        EXPECT_EQ(std::wstring::npos, entry.find(L"T0kenSecret")) << entry;
        // The log shows the password only as its length: "PwSecret" has 8 characters, giving
        // "pwd(8)". Seeing that entry proves the join was logged at all, so the absence checks
        // above are not passing vacuously.
        sawLaunch |= entry.find(L"pwd(8)") != std::wstring::npos;
    }
    EXPECT_TRUE(sawLaunch);
}

} // namespace
