// The window-message link against the stand-in client in its own process: the bytes of each request,
// how replies reach the sink, which replies are refused, and the failure codes.
#include "support/MeetingClient.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"
#include "testing/meeting_client/harness/ClientProcess.h"
#include "testing/meeting_client/harness/RecordingSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace meeting_client_testing;

// Callback for EnumThreadWindows: it adds one to the int that count points at for each window of
// the reply-window class. It returns TRUE so enumeration always continues.
BOOL CALLBACK CountReplyWindow(HWND window, LPARAM count)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (wcscmp(name, L"OrvantelOutLookPlugin_HostWindow") == 0)
        ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// Counts the reply windows owned by the test thread, which is the thread InitIPCChannel ran on.
// Tests use it to show that Init creates exactly one window and Term removes it.
int ReplyWindowsOfThisThread()
{
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), &CountReplyWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Renders a window handle as signed decimal text, the same form GetIPCReplyWindowText produces.
// Going through INT_PTR and long long keeps the value whole on both 32- and 64-bit builds.
std::string HandleText(HWND window)
{
    return std::to_string(static_cast<long long>(reinterpret_cast<INT_PTR>(window)));
}

// Installs a default client and opens the channel with sink before each test. Teardown stops the
// harness client and then closes the channel.
class MeetingClientLinkTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(install.InstallDefault().empty());
        ASSERT_EQ(PluginResultOk, InitIPCChannel(&sink, GetModuleHandleW(nullptr)));
    }
    void TearDown() override
    {
        client.Stop();
        TermIPCChannel();
    }

    // The client's replies in the log, once count of them were sent.
    std::vector<Json::Value> Replies(size_t count)
    {
        EXPECT_TRUE(client.WaitForEvents("reply", count));
        return client.Events("reply");
    }

    // Declared first, removed last: the client runs from nowhere near it, but order keeps it simple.
    CClientInstallFixture install;
    CRecordingSink sink;
    CMeetingClientProcess client;
};

TEST_F(MeetingClientLinkTest, RequestsCarryTheirKindAndExactBytes)
{
    // Both reply-to kinds are told not to answer, so only the request bytes are observed here.
    ASSERT_TRUE(client.Start(R"({"rules": [{"kind": 8, "noReply": true}, {"kind": 9, "noReply": true}]})"));
    // The reply window's handle text is the body of the PAC-list and current-meeting requests.
    const std::string handle = GetIPCReplyWindowText();
    ASSERT_EQ(HandleText(FindWindowW(L"OrvantelOutLookPlugin_HostWindow", nullptr)), handle);

    // é encodes to c3 a9, and with the NUL that makes cbData 3. A null list sends only the NUL, so
    // cbData is 1.
    EXPECT_EQ(PluginResultOk, PluginSendMeetingList(L"\u00e9"));
    EXPECT_EQ(PluginResultOk, PluginSendMeetingList(nullptr));
    EXPECT_EQ(PluginResultOk, PluginRequestPACList());
    EXPECT_EQ(PluginResultOk, PluginRequestCurrentMeeting());
    const char bytes[] = {'a', 'b', 'c'};
    // Raw bytes are passed through as given, with no terminator added, so cbData is exactly 3.
    EXPECT_EQ(PluginResultOk, PluginSendCopyData(5, bytes, 3));

    struct Expected
    {
        int kind;
        unsigned cbData;
        std::string raw;
    };
    // The order follows the calls above: the meeting list is kind 7, the PAC list kind 9 and the
    // current meeting kind 8.
    const std::vector<Expected> expected = {
        {7, 3, "\\xc3\\xa9\\x00"},
        {7, 1, "\\x00"},
        {9, static_cast<unsigned>(handle.size() + 1), handle + "\\x00"},
        {8, static_cast<unsigned>(handle.size() + 1), handle + "\\x00"},
        {5, 3, "abc"},
    };
    std::vector<Json::Value> requests = client.Events("request");
    ASSERT_EQ(expected.size(), requests.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].kind, requests[i]["kind"].asInt());
        EXPECT_EQ(expected[i].cbData, requests[i]["cbData"].asUInt());
        EXPECT_EQ(expected[i].raw, requests[i]["raw"].asString());
        // Requests name no sender window, which the client logs as "0".
        EXPECT_EQ("0", requests[i]["senderWindow"].asString());
    }
}

TEST_F(MeetingClientLinkTest, RepliesReachTheSinkWithKindAndText)
{
    // Each current-meeting request is answered by the next rule.
    ASSERT_TRUE(client.Start(R"({"rules": [
        {"kind": 8, "times": 1, "reply": {"id": 7, "text": "seven"}},
        {"kind": 8, "times": 1, "reply": {"id": 8, "text": "abcde", "terminator": false}},
        {"kind": 8, "times": 1, "reply": {"id": 3, "text": ""}},
        {"kind": 8, "times": 1, "reply": {"id": 9, "text": "caf\u00e9"}},
        {"kind": 8, "times": 1, "reply": {"id": 200, "text": "x"}},
        {"kind": 8, "times": 1, "reply": {"id": 6, "text": "a\u0000b"}}
    ]})"));
    const size_t count = 6;
    for (size_t i = 0; i < count; ++i)
        ASSERT_EQ(PluginResultOk, PluginRequestCurrentMeeting());
    ASSERT_TRUE(sink.WaitForReplies(count));

    struct Expected
    {
        int kind;
        bool hasText;
        std::wstring text;
    };
    const std::vector<Expected> expected = {{0, true, L"seven"},     {8, true, L"abcde"}, {3, false, L""},
                                            {9, true, L"caf\u00e9"}, {0, true, L"x"},    {6, true, L"a"}};
    ASSERT_EQ(count, sink.replies.size());
    for (size_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].kind, sink.replies[i].kind);
        EXPECT_EQ(expected[i].hasText, sink.replies[i].hasText);
        EXPECT_EQ(expected[i].text, sink.replies[i].text);
    }
    // The reply window answers 0 to every one of these replies.
    for (const Json::Value& reply : Replies(count))
        EXPECT_EQ(0, reply["answer"].asInt());
}

// Bytes that are no UTF-8 (a cut sequence, bytes no UTF-8 has, an encoded surrogate, an overlong form)
// are no text of the client's: the reply arrives without any, never as half a text.
TEST_F(MeetingClientLinkTest, RepliesThatAreNotUtf8ArriveWithoutText)
{
    const char* const texts[] = {"0;Error 3001\xC3",
                                 "{\\\"a\\\":\\\"\xC3\x28\\\"}",
                                 "\xFF\xFE"
                                 "0;x",
                                 "ab\xED\xA0\x80",
                                 "\xC0\xAF",
                                 "caf\xC3\xA9"};
    // Builds one single-use kind-8 rule per text and drops the bytes straight into the JSON
    // string. The second text escapes its quotes so the script stays valid JSON.
    std::string rules;
    for (const char* text : texts)
        rules += std::string(rules.empty() ? "" : ",") +
                 R"({"kind": 8, "times": 1, "reply": {"id": 3, "text": ")" + text + "\"}}";
    ASSERT_TRUE(client.Start(R"({"rules": [)" + rules + "]}"));
    const size_t count = sizeof(texts) / sizeof(texts[0]);
    for (size_t i = 0; i < count; ++i)
        ASSERT_EQ(PluginResultOk, PluginRequestCurrentMeeting());
    ASSERT_TRUE(sink.WaitForReplies(count));
    // Every text except the last is malformed, so each arrives as kind 3 with hasText false.
    for (size_t i = 0; i + 1 < count; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(3, sink.replies[i].kind);
        EXPECT_FALSE(sink.replies[i].hasText);
    }
    // The last text is valid and decodes to café, showing that the earlier refusals left the link
    // working.
    EXPECT_EQ(L"caf\u00e9", sink.replies[count - 1].text);
}

TEST_F(MeetingClientLinkTest, ReplySentWhileTheRequestIsInProgressIsDelivered)
{
    // "immediate" makes the client send its reply while it is still handling the request, before
    // the send returns.
    ASSERT_TRUE(
        client.Start(R"({"rules": [{"kind": 9, "when": "immediate", "reply": {"id": 9, "text": "pac"}}]})"));
    ASSERT_EQ(PluginResultOk, PluginRequestPACList());
    // No pumping: the reply came in while the request waited for the client.
    ASSERT_EQ(1u, sink.replies.size());
    EXPECT_EQ(9, sink.replies[0].kind);
    EXPECT_EQ(L"pac", sink.replies[0].text);
}

TEST_F(MeetingClientLinkTest, LongReplyArrivesWhole)
{
    // 100000 bytes arrive as one reply and decode to the same number of characters.
    const std::string text(100000, 'q');
    ASSERT_TRUE(client.Start(R"({"rules": [{"kind": 8, "reply": {"id": 8, "text": ")" + text + R"("}}]})"));
    ASSERT_EQ(PluginResultOk, PluginRequestCurrentMeeting());
    ASSERT_TRUE(sink.WaitForReplies(1));
    EXPECT_EQ(std::wstring(text.size(), L'q'), sink.replies[0].text);
}

TEST_F(MeetingClientLinkTest, RepliesNamingAWindowOutsideTheClientProcessAreRefused)
{
    struct Case
    {
        const char* replyFrom;
        bool accepted;
    };
    // host and helper are windows of the client's process; the desktop and our own reply window are
    // not. A reply that names no window (as our own requests do) is taken.
    const Case cases[] = {
        {"desktop", false}, {"target", false}, {"none", true}, {"helper", true}, {"host", true}};
    std::string rules;
    for (const Case& item : cases)
    {
        // replyFrom selects the window the client names as the reply's sender. The reply text
        // repeats that name so delivered replies can be matched to their case.
        rules += std::string(rules.empty() ? "" : ",") + R"({"kind": 8, "times": 1, "replyFrom": ")" +
                 item.replyFrom + R"(", "reply": {"id": 8, "text": ")" + item.replyFrom + R"("}})";
    }
    ASSERT_TRUE(client.Start(R"({"rules": [)" + rules + "]}"));
    const size_t count = sizeof(cases) / sizeof(cases[0]);
    for (size_t i = 0; i < count; ++i)
        ASSERT_EQ(PluginResultOk, PluginRequestCurrentMeeting());
    std::vector<Json::Value> replies = Replies(count);
    ASSERT_EQ(count, replies.size());

    std::vector<std::wstring> delivered;
    for (size_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(cases[i].replyFrom);
        // The client did send every reply, so any refusal comes from the reply window, which
        // answers 1.
        EXPECT_TRUE(replies[i]["sent"].asBool());
        EXPECT_EQ(cases[i].accepted ? 0 : 1, replies[i]["answer"].asInt());
        if (cases[i].accepted)
            delivered.push_back(
                std::wstring(cases[i].replyFrom, cases[i].replyFrom + strlen(cases[i].replyFrom)));
    }
    // Refused replies never reach the sink, so it holds only the none, helper and host texts, in
    // that order.
    ASSERT_EQ(delivered.size(), sink.replies.size());
    for (size_t i = 0; i < delivered.size(); ++i)
        EXPECT_EQ(delivered[i], sink.replies[i].text);
}

TEST_F(MeetingClientLinkTest, WithoutSinkRepliesAreAnsweredOneAndASecondInitKeepsOneWindow)
{
    // A channel opened without a sink still gets a window, but it answers 1 to replies and
    // delivers nothing.
    ASSERT_EQ(PluginResultOk, InitIPCChannel(nullptr, GetModuleHandleW(nullptr)));
    ASSERT_TRUE(client.Start(R"({"rules": [{"kind": 8, "reply": {"id": 8, "text": "{}"}}]})"));
    ASSERT_EQ(PluginResultOk, PluginRequestCurrentMeeting());
    std::vector<Json::Value> replies = Replies(1);
    EXPECT_EQ(1, replies[0]["answer"].asInt());
    EXPECT_TRUE(sink.replies.empty());

    // A second Init reuses the existing window instead of creating another one, and from then on
    // delivers to the sink given here.
    ASSERT_EQ(PluginResultOk, InitIPCChannel(&sink, GetModuleHandleW(nullptr)));
    EXPECT_EQ(1, ReplyWindowsOfThisThread());
    ASSERT_EQ(PluginResultOk, PluginRequestCurrentMeeting());
    ASSERT_TRUE(sink.WaitForReplies(1));
    EXPECT_EQ(L"{}", sink.replies[0].text);
}

TEST_F(MeetingClientLinkTest, AfterTermRequestsNameNoReplyWindowAndInitMakesOneAgain)
{
    ASSERT_TRUE(client.Start(R"({"rules": [{"kind": 9, "reply": {"id": 9, "text": "late"}}]})"));
    // Term destroys the window, after which the handle text falls back to "0".
    ASSERT_EQ(PluginResultOk, TermIPCChannel());
    EXPECT_EQ(0, ReplyWindowsOfThisThread());
    EXPECT_EQ("0", GetIPCReplyWindowText());

    ASSERT_EQ(PluginResultOk, PluginRequestPACList());
    std::vector<Json::Value> requests = client.Events("request");
    ASSERT_EQ(1u, requests.size());
    // The request still goes out, naming "0" plus its NUL, which makes cbData 2.
    EXPECT_EQ("0\\x00", requests[0]["raw"].asString());
    EXPECT_EQ(2u, requests[0]["cbData"].asUInt());
    // With no window named, the client has nowhere to send its reply.
    EXPECT_FALSE(Replies(1)[0]["sent"].asBool());

    ASSERT_EQ(PluginResultOk, InitIPCChannel(&sink, GetModuleHandleW(nullptr)));
    EXPECT_EQ(1, ReplyWindowsOfThisThread());
    EXPECT_NE("0", GetIPCReplyWindowText());
}

TEST_F(MeetingClientLinkTest, FailureCodesOfTheLinkFunctions)
{
    // Installed, but the client does not run.
    ASSERT_TRUE(CloseAllClients());
    EXPECT_EQ(PluginResultNoClientWindow, PluginSendMeetingList(L"x"));
    EXPECT_EQ(PluginResultNoClientWindow, PluginRequestPACList());
    EXPECT_EQ(PluginResultNoClientWindow, PluginRequestCurrentMeeting());
    // The length 2 covers "x" and its NUL.
    EXPECT_EQ(PluginResultNoClientWindow, PluginSendCopyData(7, "x", 2));
    bool running = true;
    // running starts true, so false here shows the call wrote it.
    EXPECT_EQ(PluginResultOk, PluginIsClientRunning(&running));
    EXPECT_FALSE(running);

    // The client's window procedure answers non-zero: only the two replies-to requests ignore it.
    ASSERT_TRUE(client.Start(R"({"defaults": {"answer": 1, "noReply": true}})"));
    EXPECT_EQ(PluginResultFailed, PluginSendMeetingList(L"x"));
    EXPECT_EQ(PluginResultFailed, PluginSendCopyData(7, "x", 2));
    EXPECT_EQ(PluginResultOk, PluginRequestPACList());
    EXPECT_EQ(PluginResultOk, PluginRequestCurrentMeeting());
    EXPECT_EQ(PluginResultOk, PluginIsClientRunning(&running));
    EXPECT_TRUE(running);
    // All four messages reached the client, including the two that failed, while
    // PluginIsClientRunning sends nothing.
    EXPECT_EQ(4u, client.Events("request").size());
    client.Stop();

    // Not installed.
    install.Remove();
    EXPECT_EQ(PluginResultNotInstalled, PluginSendMeetingList(L"x"));
    EXPECT_EQ(PluginResultNotInstalled, PluginRequestPACList());
    EXPECT_EQ(PluginResultNotInstalled, PluginRequestCurrentMeeting());
    // When not installed, running is also reset to false alongside the error code.
    EXPECT_EQ(PluginResultNotInstalled, PluginIsClientRunning(&running));
    EXPECT_FALSE(running);
}

TEST_F(MeetingClientLinkTest, HungClientFailsTheRequestAfterTheTimeOut)
{
    // Kind 7 is the meeting list. The 4000 ms hang outlasts the 300 ms timeout set below.
    ASSERT_TRUE(client.Start(R"({"rules": [{"kind": 7, "hangMs": 4000}]})"));
    DWORD previous = PluginSetSendTimeout(300);
    int result = PluginSendMeetingList(L"stuck");
    PluginSetSendTimeout(previous);
    EXPECT_EQ(PluginResultFailed, result);
    // The call failed only after the request had been delivered.
    EXPECT_TRUE(client.WaitForEvents("request", 1));
}

} // namespace
