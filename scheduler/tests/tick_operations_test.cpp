// The tick operations on meetings against the stand-in meeting client: each operation's replies
// (success, not found, error texts), failed sends, a client that must be started first, cancel, and
// what happens without a link.
#include "SchedulerTestSupport.h"
#include "scheduler/TickOperations.h"
#include "records/JsonText.h"
#include "records/MeetingInfo.h"
#include "testing/GdiplusSession.h"
#include "testing/MessagePump.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace
{

using namespace meeting_client_testing;
using namespace scheduler_testing;
using testing_support::CModalAnswer;
using testing_support::CModalDriver;

// Appointment and settings texts passed to every commit below, with startTime given as a string.
const wchar_t kAppointment[] = LR"({"subject":"Design review","startTime":"1767261600","duration":"30",)"
                               LR"("recurrence":false,"timezone":"Europe/Berlin"})";
const wchar_t kSettings[] = LR"({"enableJBH":true,"audioOption":2,"meetingPassword":""})";

// A meeting the stand-in client knows from the start.
const char kKnownMeeting[] =
    R"("meetings": [{"meetingKey": "81000000777", "apptInfo": {"subject": "Kept", "duration": "30"},)"
    R"( "setting": {"enableJBH": true}}])";

// Builds the client's JSON script. The known meeting 81000000777 is always present, and a "rules"
// array is added only for non-empty rules, so Script("") gives {"meetings": [...]}. Several rule
// objects can be passed at once, separated by commas.
std::string Script(const std::string& rules)
{
    return "{" + std::string(kKnownMeeting) + (rules.empty() ? "" : ", \"rules\": [" + rules + "]") + "}";
}

// Decodes a Base64 meeting message through CMeetingInfo and returns its subject, for comparing
// results without the rest of the record.
CMyString SubjectOf(const CMyString& message)
{
    CMeetingInfo meeting;
    meeting.ParseBase64(message);
    return meeting.GetSubject();
}

class TickOperationsTest : public testing::Test
{
protected:
    // Order matters: the GDI+ session must be up, running clients closed and the default install
    // present before the link is created. The link sits in an optional so a test can drop it with
    // reset().
    void SetUp() override
    {
        ASSERT_TRUE(m_gdiplus.Started());
        ASSERT_TRUE(CloseAllClients());
        ASSERT_FALSE(install.InstallDefault().empty());
        link.emplace();
    }
    // Stops this test's client, closes any client a request started, then reports what the
    // fixture's modal driver saw.
    void TearDown() override
    {
        client.Stop();
        CloseAllClients();
        ReportProblems(driver);
    }

    // Restarts the client with a script.
    void StartClient(const std::string& rules = std::string())
    {
        // Stopping first means every loop case begins with a fresh client running only its own
        // rules.
        client.Stop();
        ASSERT_TRUE(client.Start(Script(rules)));
    }

    std::wstring Resource(UINT id) const { return GetResourceString(id).GetString(); }

    testing_support::CGdiplusSession m_gdiplus;
    CClientInstallFixture install;
    CMeetingClientProcess client;
    // While this exists, g_KivoService is set; after reset() it is null, as
    // WithoutALinkNothingIsSent checks.
    std::optional<CLinkScope> link;
    testing_support::CMessageBoxRecorder boxes;
    // Fixture-wide modal driver whose problems are reported in TearDown; the loop tests use their
    // own local watch drivers.
    CModalDriver driver;
};

TEST_F(TickOperationsTest, CommitCreatesAndFetchesTheStoredMeeting)
{
    StartClient();
    driver.Then(UnlessItCloses());
    CTickCommitMeet commit;
    ASSERT_TRUE(commit.SetMeetInfo(L"", kAppointment, kSettings));
    EXPECT_EQ(kTickSucceeded, commit.Action(nullptr));

    // A commit with an empty key creates the meeting (operation 1), then fetches it (operation 4)
    // under the key the client assigned.
    EXPECT_EQ("1 4", ReceivedOperations(client));
    // The second payload is the operation code, the new key and an empty remainder, each followed
    // by ';'.
    EXPECT_EQ("4;81000000001;", ReceivedPayloads(client)[1]);
    EXPECT_EQ(L"81000000001", Text(commit.GetMeetingKey()));
    CMyString message;
    CMyString error;
    ASSERT_TRUE(commit.GetCommitResult(message, error));
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_EQ(L"Design review", Text(SubjectOf(message)));
    // The stored protobuf string is the same message GetCommitResult hands back.
    EXPECT_EQ(Text(message), Text(commit.GetMeetingPBString()));

    CMeetingInfo record;
    ASSERT_TRUE(commit.ParseGetMeetingResult(record));
    EXPECT_EQ(L"81000000001", Text(record.GetMeetingNumber()));
    EXPECT_EQ(L"Design review", Text(record.GetSubject()));
    EXPECT_EQ(0u, g_KivoService->GetQueuedCount()) << "nothing of the operation stays queued";
}

TEST_F(TickOperationsTest, CommitRepliesEndTheOperation)
{
    struct Case
    {
        const char* name;
        const wchar_t* key;
        std::string rules;
        int result;
        bool hasReply;
        UINT errorTextId; // 0: the text below
        const wchar_t* error;
        const char* operations;
        bool hasMeeting;
    };
    // Worked reading: an update sends only 2, and a fetch 4 follows only when the update succeeds.
    // A fetch reply of 14 fields (key plus a to m) carries no meeting, while a 15th field is taken
    // as the meeting. A malformed key such as "81x" fails with no error text, and a reply naming
    // another meeting is dropped, so only the user's cancel ends the wait.
    const Case cases[] = {
        {"update", L"81000000777", "", kTickSucceeded, true, 0, L"", "2 4", true},
        {"update of an unknown meeting", L"81000000999", "", kTickFailed, true, 0, L"Error 3001", "2", false},
        {"refused for another user", L"",
         R"({"kind": 4, "op": "1", "reply": {"id": 1, "text": "0;Error 3068"}})", kTickFailed, true, 137,
         nullptr, "1", false},
        {"signed out", L"", R"({"kind": 4, "op": "1", "reply": {"id": 1, "text": "0;error 5003"}})",
         kTickFailed, true, 119, nullptr, "1", false},
        {"empty reply", L"", R"({"kind": 4, "op": "1", "reply": {"id": 1, "text": ""}})", kTickFailed, false,
         0, L"", "1", false},
        {"fetch reply without meeting", L"",
         R"({"kind": 4, "op": "4", "reply": {"id": 4, "text": "81000000001;a;b;c;d;e;f;g;h;i;j;k;l;m"}})",
         kTickFailed, true, 109, nullptr, "1 4", false},
        // A reply that names another meeting is no reply to the request: the link drops it, and the
        // user cancels the wait.
        {"fetch reply with another meeting", L"",
         R"({"kind": 4, "op": "4", "key": "81000000001", "reply": {"id": 4, "text": "81000000777;a;b;c;d;e;f;g;h;i;j;k;l;m;YIna59+tAg=="}})",
         kTickCancelled, true, 0, L"", "1 4", false},
        {"create reply without a well-formed key", L"",
         R"({"kind": 4, "op": "1", "reply": {"id": 1, "text": "81x;done"}})", kTickFailed, true, 0, L"", "1",
         false},
        {"update reply naming another meeting", L"81000000777",
         R"({"kind": 4, "op": "2", "reply": {"id": 2, "text": "7"}})", kTickCancelled, false, 0, L"", "2", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StartClient(c.rules);
        CModalDriver watch;
        // For cancelled cases, Cancel is pressed only once the client has received exactly the
        // expected operations, so the cancel cannot come before the request has gone out.
        if (c.result == kTickCancelled)
            watch.Then(CModalAnswer::Press(IDCANCEL).When(
                [&](HWND) { return ReceivedOperations(client) == c.operations; }));
        watch.Then(UnlessItCloses());
        CTickCommitMeet commit;
        ASSERT_TRUE(commit.SetMeetInfo(c.key, kAppointment, kSettings));
        EXPECT_EQ(c.result, commit.Action(nullptr));
        EXPECT_EQ(c.operations, ReceivedOperations(client));
        CMyString message;
        CMyString error;
        EXPECT_EQ(c.hasReply, commit.GetCommitResult(message, error));
        // A non-zero id means the error must equal that resource string; otherwise it must equal
        // the literal text.
        EXPECT_EQ(c.errorTextId ? Resource(c.errorTextId) : std::wstring(c.error), Text(error));
        EXPECT_EQ(c.hasMeeting, !message.IsEmpty());
        EXPECT_TRUE(watch.Problems().empty());
    }
}

TEST_F(TickOperationsTest, DeleteRepliesEndTheOperation)
{
    struct Case
    {
        const char* name;
        const wchar_t* key;
        std::string rules;
        int result;
        std::wstring error;
    };
    // Unknown keys and the "ERROR 3018" reply both count as a successful delete with no error
    // text. Only another error fails, and its text is kept as the client sent it.
    const Case cases[] = {
        {"deleted", L"81000000777", "", kTickSucceeded, L""},
        {"already gone", L"81000000999", "", kTickSucceeded, L""},
        {"gone for good", L"81000000999",
         R"({"kind": 4, "op": "3", "reply": {"id": 3, "text": "0;ERROR 3018"}})", kTickSucceeded, L""},
        {"refused", L"81000000777", R"({"kind": 4, "op": "3", "reply": {"id": 3, "text": "0;Error 1234"}})",
         kTickFailed, L"Error 1234"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StartClient(c.rules);
        CModalDriver watch;
        watch.Then(UnlessItCloses());
        CTickDeleteMeet removal;
        removal.SetMeetingKey(c.key);
        EXPECT_EQ(c.result, removal.Action(nullptr));
        EXPECT_EQ(c.error, Text(removal.GetErrorText()));
        // A delete sends only operation 3, with no fetch after it.
        EXPECT_EQ("3", ReceivedOperations(client));
        EXPECT_TRUE(watch.Problems().empty());
    }
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(TickOperationsTest, FetchRepliesEndTheOperation)
{
    // Two rules picked by key: 81000000014 answers with 14 fields, and 81000000015 answers with
    // empty text.
    StartClient(
        R"({"kind": 4, "op": "4", "key": "81000000014", "reply": {"id": 4, "text": "1;2;3;4;5;6;7;8;9;10;11;12;13;14"}},
                   {"kind": 4, "op": "4", "key": "81000000015", "reply": {"id": 4, "text": ""}})");
    driver.Then(UnlessItCloses());

    CTickGetMeeting known;
    known.SetMeetingKey(L"81000000777");
    EXPECT_EQ(kTickSucceeded, known.Action(nullptr));
    // The fetched meeting comes back both as Base64 protobuf and as JSON, and the JSON also
    // carries the setting member enableJBH.
    EXPECT_EQ(L"Kept", Text(SubjectOf(known.GetPBMeetingInfo())));
    Json::Value meeting;
    ASSERT_TRUE(ParseJson(known.GetJsonMeetingInfo(), meeting));
    EXPECT_EQ("Kept", meeting["subject"].asString());
    EXPECT_TRUE(meeting["enableJBH"].asBool());

    CTickGetMeeting shortReply;
    shortReply.SetMeetingKey(L"81000000014");
    EXPECT_EQ(kTickFailed, shortReply.Action(nullptr)) << "answered, but without a meeting";
    EXPECT_TRUE(shortReply.GetPBMeetingInfo().IsEmpty());
    EXPECT_TRUE(shortReply.GetJsonMeetingInfo().IsEmpty());

    CTickGetMeeting emptyReply;
    emptyReply.SetMeetingKey(L"81000000015");
    EXPECT_EQ(kTickFailed, emptyReply.Action(nullptr));

    EXPECT_TRUE(boxes.Calls().empty());
    CTickGetMeeting unknown;
    unknown.SetMeetingKey(L"81000000999");
    EXPECT_EQ(kTickCancelled, unknown.Action(nullptr)) << "a meeting that is gone is said so, not a failure";
    // Exactly one message box, showing resource 110 under caption 101.
    EXPECT_EQ(std::vector<std::wstring>{Resource(110)}, BoxTexts(boxes));
    EXPECT_EQ(Resource(101), boxes.Calls()[0].caption);
}

TEST_F(TickOperationsTest, UnusableKeysSendNothing)
{
    StartClient();
    CTickCommitMeet commit;
    // A key with a separator is refused before anything is sent, so Action fails and the commit
    // result carries resource 110.
    EXPECT_FALSE(commit.SetMeetInfo(L"1;2", kAppointment, kSettings));
    EXPECT_EQ(kTickFailed, commit.Action(nullptr));
    CMyString message;
    CMyString error;
    EXPECT_FALSE(commit.GetCommitResult(message, error));
    EXPECT_EQ(Resource(110), Text(error));

    CTickDeleteMeet removal;
    removal.SetMeetingKey(L"81 2x");
    EXPECT_EQ(kTickFailed, removal.Action(nullptr));
    EXPECT_EQ(Resource(110), Text(removal.GetErrorText()));

    CTickGetMeeting fetch;
    fetch.SetMeetingKey(L"");
    EXPECT_EQ(kTickFailed, fetch.Action(nullptr));

    // The predicate never holds, so this pumps through the whole limit, giving any late request
    // time to show up before the check.
    testing_support::PumpUntil([] { return false; }, 100);
    EXPECT_TRUE(client.Events("request").empty());
    EXPECT_TRUE(driver.Seen().empty()) << "no wait dialog";
}

TEST_F(TickOperationsTest, FailedSendsAreShownAndCancelTheOperation)
{
    // With the client not installed every send fails, and each operation ends as cancelled after
    // showing resource 105 once.
    install.Remove();
    driver.Then(UnlessItCloses());
    CTickCommitMeet commit;
    commit.SetMeetInfo(L"", kAppointment, kSettings);
    EXPECT_EQ(kTickCancelled, commit.Action(nullptr));
    CTickDeleteMeet removal;
    removal.SetMeetingKey(L"81000000777");
    EXPECT_EQ(kTickCancelled, removal.Action(nullptr));
    CTickGetMeeting fetch;
    fetch.SetMeetingKey(L"81000000777");
    EXPECT_EQ(kTickCancelled, fetch.Action(nullptr));
    EXPECT_EQ(std::vector<std::wstring>(3, Resource(105)), BoxTexts(boxes)) << "not installed, three times";
    EXPECT_EQ(0u, g_KivoService->GetQueuedCount());
}

TEST_F(TickOperationsTest, AClientThatIsNotRunningIsStartedByTheRequest)
{
    // SetScript only stores the script without starting a client, so the fetch's own request must
    // start it.
    ASSERT_TRUE(client.SetScript(Script("")));
    ASSERT_EQ(nullptr, FindClientHostWindow());
    driver.Then(UnlessItCloses());
    CTickGetMeeting fetch;
    fetch.SetMeetingKey(L"81000000777");
    EXPECT_EQ(kTickSucceeded, fetch.Action(nullptr));
    EXPECT_EQ(L"Kept", Text(SubjectOf(fetch.GetPBMeetingInfo())));
    // AttachToStarted connects to the client the request launched; its one request must have come
    // in with source "url".
    ASSERT_TRUE(client.AttachToStarted());
    const std::vector<Json::Value> requests = client.Events("request");
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("url", requests[0]["source"].asString());
}

TEST_F(TickOperationsTest, CancelEndsTheOperationAndItsRequests)
{
    // Fetches are never answered, so only the two Cancel presses below end the waits.
    StartClient(R"({"kind": 4, "op": "4", "noReply": true})");
    // Returns a predicate that holds once the client has logged at least count requests. The first
    // Cancel waits for the fetch (1), and the second waits for the commit's fetch (3, after 4 and
    // 1).
    const auto requestsSeen = [&](size_t count) {
        return [this, count](HWND) { return client.Events("request").size() >= count; };
    };
    driver.Then(CModalAnswer::Press(IDCANCEL).When(requestsSeen(1)));
    driver.Then(CModalAnswer::Press(IDCANCEL).When(requestsSeen(3)));
    driver.Then(UnlessItCloses());

    CTickGetMeeting fetch;
    fetch.SetMeetingKey(L"81000000777");
    EXPECT_EQ(kTickCancelled, fetch.Action(nullptr));
    EXPECT_EQ(0u, g_KivoService->GetQueuedCount());
    // The reply that comes after all reaches nobody.
    g_KivoService->OnClientReply(4, L"81000000777;1;2;3;4;5;6;7;8;9;10;11;12;13;late");
    testing_support::PumpUntil([] { return false; }, 100);
    EXPECT_TRUE(fetch.GetPBMeetingInfo().IsEmpty());

    // A commit cancelled while it waits for the fetch of the committed meeting.
    CTickCommitMeet commit;
    commit.SetMeetInfo(L"", kAppointment, kSettings);
    EXPECT_EQ(kTickCancelled, commit.Action(nullptr));
    EXPECT_EQ("4 1 4", ReceivedOperations(client));
    EXPECT_EQ(0u, g_KivoService->GetQueuedCount());
    // The key from the create reply is kept even though the later fetch was cancelled, while the
    // meeting message stays empty.
    EXPECT_EQ(L"81000000001", Text(commit.GetMeetingKey()));
    EXPECT_TRUE(commit.GetMeetingPBString().IsEmpty());
}

TEST_F(TickOperationsTest, TheWaitDialogClosesWhenTheReplyArrives)
{
    // The client answers fetches after 300 ms. The driver's Run callback does nothing, so the
    // dialog must close by itself once the reply arrives.
    StartClient(R"({"kind": 4, "op": "4", "delayMs": 300})");
    driver.Then(CModalAnswer::Run([](HWND) {}));
    CTickGetMeeting fetch;
    fetch.SetMeetingKey(L"81000000777");
    EXPECT_EQ(kTickSucceeded, fetch.Action(nullptr));
    ASSERT_EQ(1u, driver.Seen().size()) << "the dialog was up while the client took its time";
    EXPECT_EQ(Resource(101), driver.Seen()[0].caption);
}

TEST_F(TickOperationsTest, WithoutALinkNothingIsSent)
{
    StartClient();
    // Dropping the link clears g_KivoService. Each operation then fails at once with resource 109,
    // shows no wait dialog and sends no request.
    link.reset();
    ASSERT_EQ(nullptr, g_KivoService);
    const std::wstring noLink = Resource(109);

    CTickCommitMeet commit;
    commit.SetMeetInfo(L"", kAppointment, kSettings);
    EXPECT_EQ(kTickFailed, commit.Action(nullptr));
    CMyString message;
    CMyString error;
    EXPECT_FALSE(commit.GetCommitResult(message, error));
    EXPECT_EQ(noLink, Text(error));

    CTickDeleteMeet removal;
    removal.SetMeetingKey(L"81000000777");
    EXPECT_EQ(kTickFailed, removal.Action(nullptr));
    EXPECT_EQ(noLink, Text(removal.GetErrorText()));

    CTickGetMeeting fetch;
    fetch.SetMeetingKey(L"81000000777");
    EXPECT_EQ(kTickFailed, fetch.Action(nullptr));

    EXPECT_TRUE(driver.Seen().empty()) << "no wait dialog";
    EXPECT_TRUE(client.Events("request").empty());
}

} // namespace
