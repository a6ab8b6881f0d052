// The Lync invitation against the stand-in meeting client: the requests the client receives, its
// current-meeting replies (a meeting in progress, none so that an instant meeting starts, one without
// a join link, none in time, one from a forged sender, one that nobody waits for, hostile ones), the
// error boxes, and the command line of the Lync-side program, also as the real launcher starts it.
#include "launcher/CheckVersion.h"
#include "launcher/InviteToKivo.h"
#include "launcher/LauncherResources.h"
#include "launcher/tests/LauncherTestSupport.h"
#include "platform/wtl/AppModule.h"
#include "support/LyncApplication.h"
#include "testing/MessageBoxRecorder.h"
#include "testing/launcher/LauncherRecorder.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"
#include "testing/meeting_client/harness/ClientProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace
{
using namespace launcher_tests;
using meeting_client_testing::CClientInstallFixture;
using meeting_client_testing::CMeetingClientProcess;
using testing_support::CLauncherRecorder;
using testing_support::CMessageBoxRecorder;

// These must match the literal Host and Contacts that LyncSideCall expects, since the tests
// compare the started program's parameters as a whole text.
constexpr wchar_t kHost[] = L"<sip:me@example.com>";
constexpr wchar_t kContacts[] = L"sip:you@example.com";

std::wstring LyncSideCall(const std::wstring& link)
{
    // The join link goes into the quoted Message value exactly as given, after the fixed "Join the
    // meeting: " text.
    return L"/SendLyncMessage Message=\"Join the meeting: " + link +
           L"\" Host=\"<sip:me@example.com>\" Contacts=\"sip:you@example.com\"";
}

// A JSON string of the bytes as they stand: quotes, backslashes and control characters escaped, every
// other byte (those that are no UTF-8 included) left raw.
std::string JsonBytes(const std::string& bytes)
{
    std::string out = "\"";
    for (unsigned char c : bytes)
    {
        // Only the quote and the backslash need a backslash; any other printable byte stays as it
        // is.
        if (c == '"' || c == '\\')
            out += std::string("\\") + static_cast<char>(c);
        else if (c < 0x20)
        {
            char escaped[8];
            snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            out += escaped;
        }
        else
            out += static_cast<char>(c);
    }
    return out + "\"";
}

// A script whose client answers the current-meeting requests with these texts, one each, in order.
std::string ReplyScript(const std::vector<std::string>& replies)
{
    // Each reply becomes a rule that answers once, so successive requests in the same client run
    // get successive replies in the order given.
    std::string rules;
    for (const std::string& reply : replies)
        rules += std::string(rules.empty() ? "" : ",") +
                 R"({"kind": 8, "times": 1, "reply": {"id": 8, "text": )" + JsonBytes(reply) + "}}";
    return R"({"rules": [)" + rules + "]}";
}

// A newer Lync integration waits in its update folder (the integration registered with a program
// without version information, so any offer is newer) while the object lives.
class CLyncUpdateWaiting
{
public:
    CLyncUpdateWaiting()
    {
        // The integration is registered under the first parent key; m_saved was built before this
        // body runs, so the key's earlier state is already saved before it is changed.
        const std::wstring key = std::wstring(kLyncApplicationParents[0]) + kLyncApplicationId;
        // The text written makes brevik.exe a file without version information, which is why any
        // offer compares as newer.
        std::ofstream(std::filesystem::path(m_program.Path(L"brevik.exe"))) << "no version";
        const std::wstring program = m_program.Path(L"brevik.exe");
        ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"ApplicationInstallPath", REG_SZ, program.c_str(),
                          static_cast<DWORD>((program.size() + 1) * sizeof(wchar_t)));
        CMyString folder;
        // If the folder cannot be made, m_folder stays empty and no offer is written; IsWaiting
        // then reports that, and the tests assert on it.
        if (!MakeUpdateFolder(L"Orvantel Lync Plugin", folder))
            return;
        m_folder = folder.GetString();
        std::ofstream(std::filesystem::path(m_folder) / L"version.json")
            << R"({"version": "9.0.0", "installer": "lync.msi"})";
        std::ofstream(std::filesystem::path(m_folder) / L"lync.msi") << "msi";
    }
    ~CLyncUpdateWaiting()
    {
        // Only the two files written here are removed, and errors are ignored so that cleanup
        // never throws; the members then undo the rest in reverse order, the registry last.
        std::error_code ignored;
        for (const wchar_t* name : {L"version.json", L"lync.msi"})
            std::filesystem::remove(std::filesystem::path(m_folder) / name, ignored);
    }
    bool IsWaiting() const { return CLyncPluginCheckVersion().HasNewerOfferRemovingStale(); }

private:
    CSavedRegistryTrees m_saved{
        {{HKEY_LOCAL_MACHINE, std::wstring(kLyncApplicationParents[0]) + kLyncApplicationId, 0}}};
    testing_support::CScratchFolder m_program{L"lyncside"};
    std::wstring m_folder;
};

class InviteTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { LauncherResources().Load(L"Quarn.dll"); }
    void SetUp() override
    {
        // Closing every running client first keeps a client left over from an earlier test from
        // answering this test's requests.
        meeting_client_testing::CloseAllClients();
        // Long enough for a loaded machine: the invitations that succeed end well before.
        m_previousTimings = SetInviteTimings({20, 15000, 20});
    }
    // Restoring the saved timings keeps a test's shortened timings from reaching later tests.
    void TearDown() override { SetInviteTimings(m_previousTimings); }

    // Runs one invitation to its end; how long it took.
    ULONGLONG Invite(std::function<void(CInviteToKivo&)> before = nullptr)
    {
        const ULONGLONG start = ::GetTickCount64();
        CMessageLoop loop;
        CInviteToKivo invite(::GetModuleHandleW(nullptr));
        invite.SetParameters(kHost, kContacts);
        if (before)
            before(invite);
        invite.Start();
        loop.Run();
        return ::GetTickCount64() - start;
    }

    // Reads every request the client has recorded since it started, in order, so the list grows
    // across the invitations of one test.
    std::vector<int> RequestKinds() const
    {
        std::vector<int> kinds;
        for (const Json::Value& request : m_client.Events("request"))
            kinds.push_back(request["kind"].asInt());
        return kinds;
    }

    CClientInstallFixture m_install;
    CMeetingClientProcess m_client;
    // Records the programs the invitation starts, with their parameters, without running them.
    CStartRecorder m_starts;
    InviteTimings m_previousTimings;
};
} // namespace

TEST_F(InviteTest, AMeetingInProgressIsSentToTheConversation)
{
    ASSERT_FALSE(m_install.InstallDefault().empty());
    ASSERT_TRUE(m_client.Start(R"({"currentMeeting": {"joinUrl": "https://orvantel.example/j/77"}})"));
    Invite();
    // One current-meeting request is all a meeting in progress needs; no instant meeting is asked
    // for.
    EXPECT_EQ(std::vector<int>{PluginIPCCurrentMeeting}, RequestKinds());
    ASSERT_EQ(1u, m_starts.Starts().size());
    EXPECT_EQ(BuildFolder() + L"\\m_Brevik.exe", m_starts.Starts()[0].program);
    EXPECT_EQ(LyncSideCall(L"https://orvantel.example/j/77"), m_starts.Starts()[0].parameters);
}

TEST_F(InviteTest, WithoutAMeetingAnInstantMeetingStartsAndItsLinkIsSent)
{
    ASSERT_FALSE(m_install.InstallDefault().empty());
    ASSERT_TRUE(m_client.Start());
    Invite();
    const std::vector<int> kinds = RequestKinds();
    // At least three requests: the current-meeting question, the start request, and one or more
    // polls until the new meeting has a link, so only the first two and the last are checked.
    ASSERT_GE(kinds.size(), 3u);
    EXPECT_EQ(PluginIPCCurrentMeeting, kinds[0]);
    EXPECT_EQ(PluginIPCStart, kinds[1]);
    EXPECT_EQ("groupVideo", m_client.Events("request")[1]["switches"]["launchtype"].asString());
    EXPECT_EQ(PluginIPCCurrentMeeting, kinds.back());
    ASSERT_EQ(1u, m_starts.Starts().size());
    EXPECT_EQ(LyncSideCall(L"https://orvantel.example/j/81000000001"), m_starts.Starts()[0].parameters);
}

TEST_F(InviteTest, NoAnswerInTimeAForgedSenderOrAnUnaskedReplySendNothing)
{
    ASSERT_FALSE(m_install.InstallDefault().empty());
    SetInviteTimings({20, 1500, 20});
    {
        SCOPED_TRACE("the client never answers");
        ASSERT_TRUE(m_client.Start(R"({"rules": [{"kind": 8, "noReply": true}]})"));
        // With a give-up time of 1500 ms the invitation lasts at least 1400 ms, the lower bound
        // allowing for the tick count's coarse resolution.
        const ULONGLONG took = Invite();
        EXPECT_GE(took, 1400u);
        EXPECT_LT(took, 10000u) << "the give-up timer is scaled";
        EXPECT_EQ(std::vector<int>{PluginIPCCurrentMeeting}, RequestKinds());
        ASSERT_TRUE(m_client.Stop());
    }
    {
        SCOPED_TRACE("the reply comes from a window of another process");
        ASSERT_TRUE(m_client.Start(R"({"currentMeeting": {"joinUrl": "https://orvantel.example/j/77"},
                                       "rules": [{"kind": 8, "replyFrom": "desktop"}]})"));
        Invite();
        // The reply is waited for, because the client may record it after the invitation has
        // already ended.
        ASSERT_TRUE(m_client.WaitForEvents("reply", 1));
        EXPECT_TRUE(m_client.Events("reply")[0]["sent"].asBool()) << "delivered, and dropped by the link";
        ASSERT_TRUE(m_client.Stop());
    }
    {
        SCOPED_TRACE("a reply while no invitation waits");
        ASSERT_TRUE(m_client.Start(R"({"rules": [{"kind": 8, "noReply": true}]})"));
        // The reply is delivered before Start, while nothing is waiting for it, so it must send
        // nothing.
        Invite([](CInviteToKivo& invite) {
            invite.OnClientReply(PluginIPCCurrentMeeting, L"{\"joinUrl\": \"https://orvantel.example/j/66\"}");
        });
    }
    // Checked once for all three scenarios: none of them may start the Lync-side program.
    EXPECT_TRUE(m_starts.Starts().empty());
}

TEST_F(InviteTest, OnlyAnHttpsJoinLinkAndSafeParametersReachTheLyncSide)
{
    ASSERT_FALSE(m_install.InstallDefault().empty());
    // A meeting whose join link is not https still counts as a meeting, so no instant meeting
    // starts and nothing is sent.
    ASSERT_TRUE(m_client.Start(R"({"currentMeeting": {"joinUrl": "file://orvantel.example/j/77"}})"));
    Invite();
    EXPECT_EQ(std::vector<int>{PluginIPCCurrentMeeting}, RequestKinds()) << "a meeting, so no instant start";
    EXPECT_TRUE(m_starts.Starts().empty());

    // A quote in the host could add a switch, and a line break ends the contacts; both are refused
    // and RunInvite still returns 0.
    EXPECT_EQ(0, RunInvite(L"<sip:me@example.com>\" /SIPCall \"x", kContacts));
    EXPECT_EQ(0, RunInvite(kHost, L"sip:you@example.com\r\n"));
    // The count is still the single request of the first invitation, so the two refused
    // invitations never asked the client.
    EXPECT_EQ(1u, RequestKinds().size()) << "refused before the client is asked";
    EXPECT_TRUE(m_starts.Starts().empty());
}

TEST_F(InviteTest, AMissingOrOldClientIsReportedAndAnAbsentWindowStartsTheClient)
{
    CMessageBoxRecorder boxes;
    // No client is installed yet, so this invitation shows the first message box.
    Invite();
    {
        // The old client is installed only inside this block and is gone when the fixture is
        // destroyed at its end.
        CClientInstallFixture old;
        ASSERT_FALSE(old.InstallDefault(meeting_client_testing::kPastrel3_7_40856).empty());
        Invite();
    }
    const auto calls = boxes.Calls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(L"Orvantel Meetings is not installed. Please install Orvantel Meetings and try again.", calls[0].text);
    EXPECT_EQ(L"Orvantel Meetings for Lync", calls[0].caption);
    EXPECT_EQ(L"This version of Orvantel Meetings is not supported. Please update Orvantel Meetings.", calls[1].text);
    EXPECT_TRUE(m_starts.Starts().empty());

    // Installed but not running: taken as no meeting, so the instant meeting starts the client.
    ASSERT_FALSE(m_install.InstallDefault().empty());
    // The script is set before the client exists, so the client the invitation starts runs with
    // it; AttachToStarted then finds that process.
    ASSERT_TRUE(m_client.SetScript("{}"));
    Invite();
    ASSERT_TRUE(m_client.AttachToStarted());
    ASSERT_EQ(1u, m_starts.Starts().size());
    EXPECT_EQ(LyncSideCall(L"https://orvantel.example/j/81000000001"), m_starts.Starts()[0].parameters);
    // The started client may answer the launcher's first poll before it reads its own start address,
    // so the address's request is looked for among all it recorded.
    const auto requests = m_client.Events("request");
    // The request whose source is "url" may come after poll requests, so it is searched for
    // instead of being read at a fixed index.
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
                            [](const Json::Value& request) { return request["source"].asString() == "url"; }));
}

TEST_F(InviteTest, TheLauncherStartsTheLyncSideProgramFromItsFolder)
{
    ASSERT_FALSE(m_install.InstallDefault().empty());
    ASSERT_TRUE(m_client.Start(R"({"currentMeeting": {"joinUrl": "https://orvantel.example/j/77"}})"));
    CLauncherRecorder lyncSide;
    CLauncherCopy launcher;
    ASSERT_TRUE(launcher.IsReady());
    ASSERT_TRUE(launcher.Copy(L"BrevikStandIn.exe", L"m_Brevik.exe"));
    EXPECT_EQ(0, launcher.Run(L"/Invite \"Host=<sip:me@example.com>\" \"Contacts=sip:you@example.com\""));
    ASSERT_TRUE(lyncSide.WaitForStarts(1));
    EXPECT_EQ(launcher.Path(L"m_Brevik.exe"), lyncSide.Starts()[0].program);
    EXPECT_EQ(LyncSideCall(L"https://orvantel.example/j/77"), lyncSide.Starts()[0].arguments);
}

TEST_F(InviteTest, AReplyWithoutAJoinLinkSendsNothingButStartsAWaitingLyncUpdate)
{
    ASSERT_FALSE(m_install.InstallDefault().empty());
    // A reply with a meeting but no join link is not "no meeting", so it leads neither to a
    // message nor to an instant meeting.
    ASSERT_TRUE(m_client.Start(R"({"currentMeeting": {"meetingId": 77, "topic": "Planning"}})"));
    Invite();
    EXPECT_TRUE(m_starts.Starts().empty());
    {
        CLyncUpdateWaiting lync;
        ASSERT_TRUE(lync.IsWaiting());
        // With a newer integration waiting, the same reply starts the launcher itself with the
        // update switch instead of sending a message.
        Invite();
    }
    EXPECT_EQ((std::vector<int>{PluginIPCCurrentMeeting, PluginIPCCurrentMeeting}), RequestKinds())
        << "an answer that is not \"no meeting\" starts no instant meeting";
    ASSERT_EQ(1u, m_starts.Starts().size()) << "no message, only the update";
    EXPECT_EQ(ProgramPath(), m_starts.Starts()[0].program);
    EXPECT_EQ(L"/LyncPluginCheckForUpdate", m_starts.Starts()[0].parameters);
}

TEST_F(InviteTest, AReplyOfFiveCharactersIsNoMeeting)
{
    ASSERT_FALSE(m_install.InstallDefault().empty());
    // A reply of exactly five characters, an object holding only blanks, counts as no meeting, so
    // the instant meeting starts and its link is sent.
    ASSERT_TRUE(m_client.Start(ReplyScript({"{   }"})));
    Invite();
    const std::vector<int> kinds = RequestKinds();
    ASSERT_GE(kinds.size(), 3u);
    EXPECT_EQ(PluginIPCStart, kinds[1]);
    ASSERT_EQ(1u, m_starts.Starts().size());
    EXPECT_EQ(LyncSideCall(L"https://orvantel.example/j/81000000001"), m_starts.Starts()[0].parameters);
}

// Replies as a broken or hostile client may send them, through the real link: each ends the
// invitation at once with nothing sent, no instant meeting and nothing started.
TEST_F(InviteTest, HostileRepliesEndTheInvitationWithNothingSent)
{
    const std::string link = "https://orvantel.example/j/77";
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    const struct
    {
        const char* name;
        std::string reply;
    } cases[] = {
        {"nested 5000 deep", R"({"joinUrl": ")" + link + R"(", "x": )" + deep + "}"},
        {"only nesting", std::string(5000, '{')},
        {"nested 100 deep",
         R"({"joinUrl": ")" + link + R"(", "x": )" + std::string(100, '[') + std::string(100, ']') + "}"},
        {"a reply of 100 KB",
         R"({"joinUrl": ")" + link + R"(", "x": ")" + std::string(100 * 1024, 'a') + "\"}"},
        {"a link of 3000 characters", R"({"joinUrl": ")" + link + "?" + std::string(3000, 'a') + "\"}"},
        {"the link a number", R"({"joinUrl": 77})"},
        {"the link an array", R"({"joinUrl": [")" + link + "\"]}"},
        {"the link an object", R"({"joinUrl": {"url": ")" + link + "\"}}"},
        {"the link null", R"({"joinUrl": null})"},
        {"an array", "[\"" + link + "\"]"},
        {"a text", "\"" + link + "\""},
        {"a number", "1e999999"},
        {"text after the object", R"({"joinUrl": ")" + link + "\"} x"},
        {"a second object", R"({"joinUrl": ")" + link + "\"}{}"},
        {"a comment", R"(/* c */ {"joinUrl": ")" + link + "\"}"},
        {"a zero inside the link", R"({"joinUrl": ")" + link + R"(\u0000 /SIPCall x"})"},
        {"half a surrogate pair", R"({"joinUrl": ")" + link + R"(\ud800"})"},
        {"a byte that is no UTF-8", "{\"joinUrl\": \"" + link + "\xFF\"}"},
        {"bytes that are no UTF-8 around it", "\xC0\xAF{\"joinUrl\": \"" + link + "\"}"},
        {"not JSON", "joinUrl=" + link},
        {"a link of another scheme", R"({"joinUrl": "javascript:alert(1)//https://x"})"},
        {"a link with a blank", R"({"joinUrl": ")" + link + R"( /SIPCall"})"},
    };
    // All replies go into one script and each invitation consumes the next, so case i is answered
    // by reply i.
    std::vector<std::string> replies;
    for (const auto& c : cases)
        replies.push_back(c.reply);
    ASSERT_FALSE(m_install.InstallDefault().empty());
    ASSERT_TRUE(m_client.Start(ReplyScript(replies)));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        Invite();
        // Exactly i + 1 current-meeting requests and nothing else means no hostile reply led to a
        // start request.
        EXPECT_EQ(std::vector<int>(i + 1, PluginIPCCurrentMeeting), RequestKinds());
        EXPECT_TRUE(m_starts.Starts().empty());
    }
}

TEST_F(InviteTest, TheLauncherEndsAsUsualOnAReplyNestedThousandsDeep)
{
    ASSERT_FALSE(m_install.InstallDefault().empty());
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    ASSERT_TRUE(
        m_client.Start(ReplyScript({R"({"joinUrl": "https://orvantel.example/j/77", "x": )" + deep + "}"})));
    CLauncherRecorder lyncSide;
    CLauncherCopy launcher;
    ASSERT_TRUE(launcher.IsReady());
    ASSERT_TRUE(launcher.Copy(L"BrevikStandIn.exe", L"m_Brevik.exe"));
    // The real launcher, given a reply nested 5000 deep, still ends with exit code 0 and starts
    // nothing on the Lync side.
    EXPECT_EQ(0, launcher.Run(L"/Invite \"Host=<sip:me@example.com>\" \"Contacts=sip:you@example.com\""));
    EXPECT_EQ(std::vector<int>{PluginIPCCurrentMeeting}, RequestKinds());
    EXPECT_TRUE(lyncSide.Starts().empty());
}
