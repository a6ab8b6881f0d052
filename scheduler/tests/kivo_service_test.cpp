// The client link against the stand-in meeting client: the pump, reply matching (the link's road to
// the reply router: replies that name a meeting, replies that could answer several requests, the
// link's own questions and deletes), replies during a send, failed sends, removal (also while the pump
// runs), the shared link and what reaches the logs.
#include "SchedulerTestSupport.h"
#include "scheduler/GlobalInfo.h"
#include "scheduler/JsonTranslator.h"
#include "scheduler/KivoService.h"
#include "records/Base64.h"
#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "support/DebugText.h"
#include "support/Log.h"
#include "testing/MessageBoxRecorder.h"
#include "testing/MessagePump.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"
#include "testing/meeting_client/harness/ClientProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace meeting_client_testing;
using testing_support::PumpUntil;

struct Delivery
{
    int id;
    std::wstring text;
    std::vector<std::wstring> replyKeys; // the meeting keys the link read from the reply
};

// An operation as the link sees it: records what it is given and may act on each delivery.
class CRecordingCallback : public IKivoServiceCallback
{
public:
    void KivoFeedback(int id, const wchar_t* text) override
    {
        deliveries.push_back(Delivery{id, text ? text : L"", {}});
        if (onFeedback)
            onFeedback(id);
    }
    void KivoReply(int id, const CClientReply& reply) override
    {
        std::vector<std::wstring> keys;
        for (const CMyString& key : reply.GetMeetingKeys())
            keys.emplace_back(key.GetString());
        deliveries.push_back(Delivery{id, reply.GetText().GetString(), keys});
        if (onFeedback)
            onFeedback(id);
    }

    bool WaitFor(size_t count) const
    {
        return PumpUntil([&] { return deliveries.size() >= count; });
    }

    std::vector<Delivery> deliveries;
    std::function<void(int id)> onFeedback;
};

BOOL CALLBACK CountReplyWindow(HWND window, LPARAM counter)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (wcscmp(name, L"OrvantelOutLookPlugin_HostWindow") == 0)
        ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

int ReplyWindowsOfThisThread()
{
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), &CountReplyWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// A fetch reply as the client sends it: fourteen fields, then the meeting of that key in base64
// (with the number of the meeting it was made from, when there is one).
std::wstring FetchReply(long long key, long long originalNumber = 0)
{
    com::vandrel::webapp::proto::MeetingProto meeting;
    meeting.set_meeting_key(key);
    if (originalNumber)
        meeting.set_original_meeting_number(originalNumber);
    const std::string message = EncodeBase64Text(meeting.SerializeAsString());
    return std::to_wstring(key) + std::wstring(14, L';') + std::wstring(message.begin(), message.end());
}

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

class KivoServiceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CloseAllClients());
        ASSERT_FALSE(install.InstallDefault().empty());
        CKivoService::AddLinkReference();
        ASSERT_NE(nullptr, g_KivoService);
        link = g_KivoService;
    }
    void TearDown() override
    {
        client.Stop();
        CloseAllClients();
        while (CKivoService::GetLinkReferenceCount() > 0)
            CKivoService::ReleaseLinkReference();
    }

    // The payloads the client received, in order.
    std::vector<std::string> ReceivedPayloads() const
    {
        std::vector<std::string> payloads;
        for (const Json::Value& request : client.Events("request"))
            payloads.push_back(request["payload"].asString());
        return payloads;
    }

    bool WaitForPumpToStop() const
    {
        return PumpUntil([&] { return !link->IsPumpRunning(); });
    }

    // Queues a request and waits until the client has it.
    bool SendAndWait(const wchar_t* payload, IKivoServiceCallback& callback)
    {
        link->SendRequest(REQUEST_SCHEDULE, payload, &callback);
        return WaitForRequest(payload);
    }

    // Waits until the client has a request of that text, the link's own requests coming in between.
    bool WaitForRequest(const wchar_t* payload)
    {
        const std::string wanted = Narrow(payload);
        size_t found = 0;
        const auto arrived = [&] {
            const std::vector<std::string> received = ReceivedPayloads();
            for (found = m_seenRequests; found < received.size(); ++found)
            {
                if (received[found] == wanted)
                    return true;
            }
            return false;
        };
        if (!PumpUntil(arrived))
            return false;
        m_seenRequests = found + 1;
        return true;
    }

    // Whether the client was asked about a meeting (the link's own fetch of it).
    bool WasAskedAbout(const char* key) const
    {
        const std::vector<std::string> received = ReceivedPayloads();
        return std::find(received.begin(), received.end(), std::string("4;") + key + ";") != received.end();
    }

    scheduler_testing::CTickClockScope clock;
    CClientInstallFixture install;
    CMeetingClientProcess client;
    CKivoService* link = nullptr;
    size_t m_seenRequests = 0;
};

TEST_F(KivoServiceTest, PumpRunsOnlyWhileRequestsAreQueued)
{
    ASSERT_TRUE(client.Start());
    CRecordingCallback operation;
    EXPECT_FALSE(link->IsPumpRunning());
    link->SendRequest(REQUEST_SCHEDULE, L"4;81000000001;", nullptr);
    EXPECT_EQ(0u, link->GetQueuedCount()) << "no callback, no request";
    EXPECT_FALSE(link->IsPumpRunning());

    link->SendRequest(REQUEST_SCHEDULE, L"4;81000000001;", &operation);
    EXPECT_TRUE(link->IsPumpRunning());
    EXPECT_EQ(1u, link->GetQueuedCount());
    EXPECT_TRUE(client.Events("request").empty()) << "nothing is sent before the pump";

    ASSERT_TRUE(operation.WaitFor(1));
    EXPECT_EQ(4, operation.deliveries[0].id);
    EXPECT_EQ(L"0;Error 3001", operation.deliveries[0].text);
    ASSERT_TRUE(WaitForPumpToStop());
    EXPECT_EQ(0u, link->GetQueuedCount());
    EXPECT_EQ(std::vector<std::string>{"4;81000000001;"}, ReceivedPayloads());

    // Profile and conference-list requests reach the client as their own kinds.
    link->SendRequest(REQUEST_PROFILE, L"6;;", &operation);
    ASSERT_TRUE(operation.WaitFor(2));
    EXPECT_EQ(6, operation.deliveries[1].id);
    link->SendRequest(REQUEST_PAC_LIST, L"9;;", &operation);
    ASSERT_TRUE(operation.WaitFor(3));
    EXPECT_EQ(9, operation.deliveries[2].id);
    std::vector<Json::Value> requests = client.Events("request");
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ(6, requests[1]["kind"].asInt());
    EXPECT_EQ("6;;", requests[1]["payload"].asString());
    EXPECT_EQ(9, requests[2]["kind"].asInt());
    ASSERT_TRUE(WaitForPumpToStop());
}

// Fetches of one meeting share the reply that brings it; a fetch of another meeting does not take it.
TEST_F(KivoServiceTest, EqualPayloadsShareOneReply)
{
    ASSERT_TRUE(client.Start(R"({"rules": [
        {"kind": 4, "op": "4", "key": "555", "times": 1, "delayMs": 300, "reply": {"id": 4, "text": ")" +
                             Narrow(FetchReply(555)) + R"("}},
        {"kind": 4, "noReply": true}]})"));
    // The reply comes late enough for all three to be sent first.
    CRecordingCallback first;
    CRecordingCallback other;
    CRecordingCallback second;
    link->SendRequest(REQUEST_SCHEDULE, L"4;555;", &first);
    link->SendRequest(REQUEST_SCHEDULE, L"4;777;", &other);
    link->SendRequest(REQUEST_SCHEDULE, L"4;555;", &second);

    ASSERT_TRUE(first.WaitFor(1));
    ASSERT_TRUE(second.WaitFor(1));
    EXPECT_EQ(FetchReply(555), first.deliveries[0].text);
    EXPECT_EQ(FetchReply(555), second.deliveries[0].text);
    EXPECT_EQ(3u, client.Events("request").size());
    EXPECT_TRUE(other.deliveries.empty());

    // The other fetch still waits: the reply that brings its meeting is its own.
    link->OnClientReply(4, FetchReply(777).c_str());
    ASSERT_TRUE(other.WaitFor(1));
    EXPECT_EQ(FetchReply(777), other.deliveries[0].text);
    ASSERT_TRUE(WaitForPumpToStop());
    EXPECT_EQ(1u, first.deliveries.size());
    EXPECT_EQ(1u, second.deliveries.size());
}

// A reply that names no meeting while fetches of two meetings wait could be either's: it is given to
// neither on a guess, but waits until only one of them can still be answered by it.
TEST_F(KivoServiceTest, AReplyThatNamesNoMeetingWaitsUntilOnlyOneRequestIsLeft)
{
    ASSERT_TRUE(client.Start(R"({"defaults": {"noReply": true}})"));
    CRecordingCallback first;
    CRecordingCallback second;
    link->SendRequest(REQUEST_SCHEDULE, L"4;111;", &first);
    link->SendRequest(REQUEST_SCHEDULE, L"4;222;", &second);
    ASSERT_TRUE(client.WaitForEvents("request", 2));

    link->OnClientReply(3, L"111;wrong id");
    link->OnClientReply(4, L"one");
    PumpUntil([] { return false; }, 50);
    EXPECT_TRUE(first.deliveries.empty());
    EXPECT_TRUE(second.deliveries.empty());
    EXPECT_EQ(1u, link->GetWaitingReplyCount());

    // The meeting of 111 comes: what waited can only be 222's now.
    link->OnClientReply(4, FetchReply(111).c_str());
    ASSERT_TRUE(first.WaitFor(1));
    ASSERT_TRUE(second.WaitFor(1));
    link->OnClientReply(4, L"three: nobody waits");
    ASSERT_TRUE(WaitForPumpToStop());
    ASSERT_EQ(1u, first.deliveries.size());
    ASSERT_EQ(1u, second.deliveries.size());
    EXPECT_EQ(FetchReply(111), first.deliveries[0].text);
    EXPECT_EQ(L"one", second.deliveries[0].text);
    EXPECT_EQ(0u, link->GetWaitingReplyCount());

    // A null reply text arrives as an empty one.
    link->SendRequest(REQUEST_SCHEDULE, L"3;111", &first);
    ASSERT_TRUE(client.WaitForEvents("request", 3));
    link->OnClientReply(3, nullptr);
    ASSERT_TRUE(first.WaitFor(2));
    EXPECT_EQ(3, first.deliveries[1].id);
    EXPECT_EQ(L"", first.deliveries[1].text);
}

// Dispatches the messages already waiting for this thread, without waiting for any to come.
void DispatchWaitingMessages()
{
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

TEST_F(KivoServiceTest, ARequestIsSentAndItsReplyHandedOnWithoutWaitingForATick)
{
    ASSERT_TRUE(client.Start(R"({"defaults": {"when": "immediate"}})"));
    CRecordingCallback operation;
    link->SendRequest(REQUEST_SCHEDULE, L"4;812;", &operation);
    EXPECT_TRUE(client.Events("request").empty()) << "queued, not sent from inside the call";
    // The send and the hand-over are posted: the messages waiting right now carry them both.
    DispatchWaitingMessages();
    DispatchWaitingMessages();
    ASSERT_EQ(1u, operation.deliveries.size());
    EXPECT_EQ(4, operation.deliveries[0].id);
    ASSERT_TRUE(WaitForPumpToStop());
}

// Dispatches posted messages, as long as any wait, and nothing else: a thread gets a timer's tick only
// when no posted message waits, so no tick of the pump's 10 ms timer is dispatched here, however slow
// the machine.
void DispatchPostedMessages()
{
    MSG msg;
    for (int i = 0; i < 1000 && (HIWORD(GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE) != 0 &&
                    PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
         ++i)
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

TEST_F(KivoServiceTest, QueuedRequestsGoOutAndAreHandedOnInQueueOrder)
{
    ASSERT_TRUE(client.Start(R"({"defaults": {"when": "immediate"}})"));
    std::vector<std::string> handedOn;
    CRecordingCallback profile;
    CRecordingCallback fetch;
    CRecordingCallback conferences;
    CRecordingCallback remove;
    profile.onFeedback = [&](int) { handedOn.push_back("profile"); };
    fetch.onFeedback = [&](int) { handedOn.push_back("fetch"); };
    conferences.onFeedback = [&](int) { handedOn.push_back("conferences"); };
    remove.onFeedback = [&](int) { handedOn.push_back("delete"); };
    link->SendRequest(REQUEST_PROFILE, L"6;;", &profile);
    link->SendRequest(REQUEST_SCHEDULE, L"4;812;", &fetch);
    link->SendRequest(REQUEST_PAC_LIST, L"9;;", &conferences);
    link->SendRequest(REQUEST_SCHEDULE, L"3;812", &remove);
    EXPECT_TRUE(client.Events("request").empty()) << "queued, not sent from inside the calls";

    DispatchPostedMessages();
    std::vector<int> kinds;
    for (const Json::Value& request : client.Events("request"))
        kinds.push_back(request["kind"].asInt());
    EXPECT_EQ((std::vector<int>{6, 4, 9, 4}), kinds);
    EXPECT_EQ("3;812", ReceivedPayloads().at(3));
    EXPECT_EQ((std::vector<std::string>{"profile", "fetch", "conferences", "delete"}), handedOn);
    EXPECT_EQ(6, profile.deliveries.at(0).id);
    EXPECT_EQ(4, fetch.deliveries.at(0).id);
    EXPECT_EQ(9, conferences.deliveries.at(0).id);
    EXPECT_EQ(3, remove.deliveries.at(0).id);
    ASSERT_TRUE(WaitForPumpToStop());
}

// The client answers from inside its handling of each request, so replies arrive while the link is
// sending; a callback queues a follow-up and runs a message loop of its own, as a message box would.
TEST_F(KivoServiceTest, CallbacksAreNeverEnteredFromInsideASendOrAnotherCallback)
{
    ASSERT_TRUE(client.Start(R"({"defaults": {"when": "immediate"}})"));
    CRecordingCallback operation;
    int depth = 0;
    int deepest = 0;
    bool queuing = false;
    bool calledWhileQueuing = false;
    operation.onFeedback = [&](int) {
        deepest = std::max(deepest, ++depth);
        calledWhileQueuing = calledWhileQueuing || queuing;
        if (operation.deliveries.size() == 1)
        {
            queuing = true;
            link->SendRequest(REQUEST_SCHEDULE, L"4;200;", &operation);
            queuing = false;
            DispatchWaitingMessages();
        }
        --depth;
    };
    queuing = true;
    link->SendRequest(REQUEST_SCHEDULE, L"4;100;", &operation);
    queuing = false;
    EXPECT_TRUE(operation.deliveries.empty());

    // The follow-up's reply came inside its send, after the callback's own loop took the posted pump.
    DispatchPostedMessages();
    ASSERT_EQ(2u, operation.deliveries.size()) << "both handed on without waiting for a tick";
    EXPECT_EQ(1, deepest) << "no callback inside another";
    EXPECT_FALSE(calledWhileQueuing) << "no callback inside SendRequest";
    EXPECT_EQ((std::vector<std::string>{"4;100;", "4;200;"}), ReceivedPayloads());
    ASSERT_TRUE(WaitForPumpToStop());
    EXPECT_EQ(2u, operation.deliveries.size());
}

TEST_F(KivoServiceTest, ALateReplyOfAWithdrawnRequestAnswersNobodyElse)
{
    // The client has meeting 333 and answers the link's questions; the fetches below it leaves unanswered.
    ASSERT_TRUE(client.Start(R"({"meetings": [{"meetingKey": "333", "apptInfo": {"subject": "Kept"}}], "rules": [
        {"kind": 4, "op": "4", "key": "111", "noReply": true}, {"kind": 4, "op": "4", "key": "222", "noReply": true},
        {"kind": 4, "op": "4", "key": "333", "times": 1, "noReply": true},
        {"kind": 4, "op": "4", "key": "444", "times": 1, "noReply": true}]})"));
    CRecordingCallback ended;
    CRecordingCallback waiting;
    ASSERT_TRUE(SendAndWait(L"4;111;", ended));
    link->RemoveRequest(&ended);
    EXPECT_EQ(1u, link->GetWithdrawnCount()) << "the client has it: its reply may still come";
    ASSERT_TRUE(SendAndWait(L"4;222;", waiting));

    // Meeting 111's reply arrives while the fetch of 222 waits: it is dropped, not handed over, however
    // late it comes.
    clock.PassThirtyOneSeconds();
    link->OnClientReply(4, FetchReply(111).c_str());
    PumpUntil([] { return false; }, 50);
    EXPECT_TRUE(waiting.deliveries.empty());
    EXPECT_EQ(0u, link->GetWithdrawnCount());
    link->OnClientReply(4, FetchReply(222).c_str());
    ASSERT_TRUE(waiting.WaitFor(1));
    EXPECT_EQ(FetchReply(222), waiting.deliveries[0].text);

    // "Not there" names no meeting: it could be the withdrawn fetch's or the waiting one's. The link asks
    // the client about both meetings; 333 is there, so the reply is the fetch of 444's.
    ASSERT_TRUE(SendAndWait(L"4;333;", ended));
    link->RemoveRequest(&ended);
    ASSERT_TRUE(SendAndWait(L"4;444;", waiting));
    link->OnClientReply(4, L"0;Error 3001");
    ASSERT_TRUE(waiting.WaitFor(2));
    EXPECT_EQ(L"0;Error 3001", waiting.deliveries[1].text);
    EXPECT_TRUE(ended.deliveries.empty());
    EXPECT_TRUE(WasAskedAbout("333"));
    EXPECT_TRUE(WasAskedAbout("444"));
}

// The meeting of a fetch reply is decoded once, as the reply is matched: the delivery hands on the
// keys read then (and none for replies that name no meeting), so the operation decodes nothing again.
TEST_F(KivoServiceTest, AFetchReplyIsHandedOnWithTheKeysReadAsItWasMatched)
{
    ASSERT_TRUE(client.Start(R"({"defaults": {"noReply": true}})"));
    CRecordingCallback fetch;
    link->SendRequest(REQUEST_SCHEDULE, L"4;222;", &fetch);
    ASSERT_TRUE(client.WaitForEvents("request", 1));
    link->OnClientReply(4, FetchReply(222, 111).c_str());
    ASSERT_TRUE(fetch.WaitFor(1));
    EXPECT_EQ(FetchReply(222, 111), fetch.deliveries[0].text);
    EXPECT_EQ((std::vector<std::wstring>{L"222", L"111"}), fetch.deliveries[0].replyKeys);

    link->SendRequest(REQUEST_SCHEDULE, L"4;333;", &fetch);
    ASSERT_TRUE(client.WaitForEvents("request", 2));
    link->OnClientReply(4, L"333;;;;;;;;;;;;;;not base64");
    ASSERT_TRUE(fetch.WaitFor(2));
    EXPECT_TRUE(fetch.deliveries[1].replyKeys.empty());
}

// A delete's word that its meeting is gone ("0;Error 3001", "0;Error 3018") names no meeting and may
// come under any reply id. It ends the deletes of one meeting; while deletes of several meetings could
// have it, the link asks the client about each meeting, and one that is still there was not the one gone.
TEST_F(KivoServiceTest, AMeetingGoneReplyEndsOnlyTheDeletesOfAMeetingThatIsGone)
{
    // The client has meeting 333 and answers the link's questions; it leaves the deletes and the fetch of
    // 222 unanswered (and deletes nothing).
    ASSERT_TRUE(client.Start(R"({"meetings": [{"meetingKey": "333", "apptInfo": {"subject": "Kept"}}], "rules": [
        {"kind": 4, "op": "3", "noReply": true, "reply": {"id": 3, "text": ""}},
        {"kind": 4, "op": "4", "key": "222", "noReply": true}]})"));
    CRecordingCallback remove;
    CRecordingCallback other;
    CRecordingCallback fetch;

    // Under an id nobody waits for, in any case of letters: the delete's own.
    ASSERT_TRUE(SendAndWait(L"3;111", remove));
    link->OnClientReply(0, L"0;eRRoR 3018");
    ASSERT_TRUE(remove.WaitFor(1));
    EXPECT_EQ(3, remove.deliveries[0].id);
    EXPECT_EQ(L"0;eRRoR 3018", remove.deliveries[0].text);

    // A fetch waiting for id 4 keeps its own not-found reply; once none waits, the delete takes one.
    ASSERT_TRUE(SendAndWait(L"4;222;", fetch));
    ASSERT_TRUE(SendAndWait(L"3;111", remove));
    link->OnClientReply(4, L"0;Error 3001");
    ASSERT_TRUE(fetch.WaitFor(1));
    EXPECT_EQ(1u, remove.deliveries.size());
    link->OnClientReply(4, L"0;ERROR 3001");
    ASSERT_TRUE(remove.WaitFor(2));

    // Deletes of two meetings wait: the reply could be either's. Meeting 333 is still there, so it is
    // the delete of 111's; 333's delete waits for its own.
    ASSERT_TRUE(SendAndWait(L"3;111", remove));
    ASSERT_TRUE(SendAndWait(L"3;333", other));
    link->OnClientReply(3, L"0;Error 3001");
    ASSERT_TRUE(remove.WaitFor(3));
    EXPECT_TRUE(WasAskedAbout("333"));
    EXPECT_TRUE(other.deliveries.empty());
    // The client refuses it: meeting 333 stays, as the client holds it.
    link->OnClientReply(3, L"0;Error 4242");
    ASSERT_TRUE(other.WaitFor(1));

    // A withdrawn delete of another meeting may still be answered, however late: the reply could be
    // either's, and again the meeting still there tells. The withdrawn one's own reply comes later.
    ASSERT_TRUE(SendAndWait(L"3;333", other));
    link->RemoveRequest(&other);
    ASSERT_TRUE(SendAndWait(L"3;111", remove));
    clock.PassThirtyOneSeconds();
    link->OnClientReply(3, L"0;Error 3001");
    ASSERT_TRUE(remove.WaitFor(4));
    EXPECT_EQ(1u, link->GetWithdrawnCount());
    link->OnClientReply(3, L"0;Error 4242");
    ASSERT_TRUE(PumpUntil([&] { return link->GetWithdrawnCount() == 0; })) << "the withdrawn delete's own reply";
    EXPECT_EQ(1u, other.deliveries.size());

    // A withdrawn delete of the same meeting: the reply is the older one's, and the meeting being gone,
    // the waiting delete ends with it; its own reply, still to come, will be dropped.
    ASSERT_TRUE(SendAndWait(L"3;111", other));
    link->RemoveRequest(&other);
    ASSERT_TRUE(SendAndWait(L"3;111", remove));
    link->OnClientReply(9, L"0;error 3018");
    ASSERT_TRUE(remove.WaitFor(5));
    EXPECT_EQ(1u, link->GetWithdrawnCount());
    EXPECT_EQ(1u, other.deliveries.size());

    // A delete still queued has not reached the client: the reply is the one sent's.
    ASSERT_TRUE(SendAndWait(L"3;111", remove));
    link->SendRequest(REQUEST_SCHEDULE, L"3;333", &other);
    link->OnClientReply(3, L"0;Error 3001");
    ASSERT_TRUE(remove.WaitFor(6));
    ASSERT_TRUE(WaitForRequest(L"3;333"));
    EXPECT_EQ(1u, other.deliveries.size());
    link->RemoveRequest(&other);
    ASSERT_TRUE(WaitForPumpToStop());
}

TEST_F(KivoServiceTest, AMeetingCreatedAfterItsRequestWasWithdrawnIsDeletedAgain)
{
    ASSERT_TRUE(client.Start(R"({"defaults": {"noReply": true}})"));
    CRecordingCallback ended;
    link->SendRequest(REQUEST_SCHEDULE, L"1;;;;;;;;;;;;;;{}", &ended);
    ASSERT_TRUE(client.WaitForEvents("request", 1));
    link->RemoveRequest(&ended);

    link->OnClientReply(1, L"81000000123;invitation");
    ASSERT_TRUE(client.WaitForEvents("request", 2));
    EXPECT_EQ("3;81000000123", ReceivedPayloads()[1]) << "nothing holds its key: it must not stay";
    EXPECT_TRUE(ended.deliveries.empty());

    // A refusal or a reply without a usable key deletes nothing.
    link->SendRequest(REQUEST_SCHEDULE, L"1;;;;;;;;;;;;;;{}", &ended);
    ASSERT_TRUE(client.WaitForEvents("request", 3));
    link->RemoveRequest(&ended);
    link->OnClientReply(1, L"0;Error 3068");
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(3u, client.Events("request").size());
}

// The link's own delete of a meeting made after its create was withdrawn waits for its reply like any
// request, here one the client never sends. Replies that name no meeting while it and a user's delete
// wait are told apart by asking the client about both meetings: "gone" is not the reply of a delete whose
// meeting is still there, and a refusal not the reply of the only delete of a meeting gone since.
TEST_F(KivoServiceTest, TheLinksOwnDeleteIsToldApartFromTheUsersByAskingTheClient)
{
    // The client has meeting 111 (which it refuses to delete); 555 and the orphaned meeting are not there.
    ASSERT_TRUE(client.Start(R"({"meetings": [{"meetingKey": "111", "apptInfo": {"subject": "Kept"}}], "rules": [
        {"kind": 4, "op": "3", "noReply": true, "reply": {"id": 3, "text": ""}}]})"));
    // A create the user gave up on, answered afterwards: the link deletes the meeting it made.
    CRecordingCallback ended;
    ASSERT_TRUE(SendAndWait(L"1;;;;;;;;;;;;;;{}", ended));
    link->RemoveRequest(&ended);
    link->OnClientReply(1, L"81000000123;invitation");
    ASSERT_TRUE(PumpUntil([&] { return ReceivedPayloads().back() == "3;81000000123"; }));
    EXPECT_EQ(1u, link->GetOwnRequestCount());

    // Replies that name no meeting, one for each delete of the user's: refusals of 111, "gone" of 555.
    struct Case
    {
        const wchar_t* key;
        const wchar_t* reply;
    };
    // (A refusal of 111 after two deletes of 555 would stay undecided: the orphan's "not there" may be the
    // reply one of them took, and either may yet be refused.)
    const Case cases[] = {{L"111", L"0;Error 4242"}, {L"555", L"0;Error 3001"}, {L"111", L"0;Error 4242"},
                          {L"555", L"0;error 3018"}, {L"555", L"0;Error 3001"}};
    CRecordingCallback remove;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.reply)));
        const size_t before = remove.deliveries.size();
        ASSERT_TRUE(SendAndWait((L"3;" + std::wstring(c.key)).c_str(), remove));
        link->OnClientReply(3, c.reply);
        ASSERT_TRUE(remove.WaitFor(before + 1));
        EXPECT_EQ(c.reply, remove.deliveries.back().text);
    }
    EXPECT_TRUE(WasAskedAbout("81000000123"));
    // The orphaned meeting's own reply names it: it is the link's, and the user's delete still waits.
    ASSERT_TRUE(SendAndWait(L"3;111", remove));
    link->OnClientReply(3, L"81000000123");
    ASSERT_TRUE(PumpUntil([&] { return link->GetOwnRequestCount() == 0; }));
    EXPECT_EQ(std::size(cases), remove.deliveries.size());
    link->OnClientReply(3, L"111");
    ASSERT_TRUE(remove.WaitFor(std::size(cases) + 1));
    ASSERT_TRUE(WaitForPumpToStop());
}

TEST_F(KivoServiceTest, ReplyDuringTheSendIsDeliveredOnce)
{
    ASSERT_TRUE(client.Start(R"({"rules": [
        {"kind": 4, "when": "immediate", "reply": {"id": 4, "text": "812;at once"}}]})"));
    CRecordingCallback operation;
    link->SendRequest(REQUEST_SCHEDULE, L"4;812;", &operation);
    ASSERT_TRUE(operation.WaitFor(1));
    ASSERT_TRUE(WaitForPumpToStop());
    ASSERT_EQ(1u, operation.deliveries.size());
    EXPECT_EQ(4, operation.deliveries[0].id);
    EXPECT_EQ(L"812;at once", operation.deliveries[0].text);
    std::vector<Json::Value> replies = client.Events("reply");
    ASSERT_EQ(1u, replies.size());
    EXPECT_TRUE(replies[0]["sent"].asBool());
}

TEST_F(KivoServiceTest, FailedSendsReachTheCallbackWithTheirCode)
{
    // The client is installed but not running: the conference-list request has no window to go to.
    CRecordingCallback operation;
    link->SendRequest(REQUEST_PAC_LIST, L"9;;", &operation);
    ASSERT_TRUE(operation.WaitFor(1));
    EXPECT_EQ(753, operation.deliveries[0].id);
    EXPECT_EQ(L"5", operation.deliveries[0].text);
    ASSERT_TRUE(WaitForPumpToStop());
    EXPECT_EQ(0u, link->GetQueuedCount());

    // Not installed: a schedule request fails with 2 (and starts nothing).
    install.Remove();
    link->SendRequest(REQUEST_SCHEDULE, L"4;812;", &operation);
    ASSERT_TRUE(operation.WaitFor(2));
    EXPECT_EQ(753, operation.deliveries[1].id);
    EXPECT_EQ(L"2", operation.deliveries[1].text);
    ASSERT_TRUE(WaitForPumpToStop());
    EXPECT_EQ(2u, operation.deliveries.size());
}

TEST_F(KivoServiceTest, UnknownKindsWaitUntilRemoved)
{
    ASSERT_TRUE(client.Start());
    CRecordingCallback stuck;
    CRecordingCallback normal;
    link->SendRequest(7, L"4;812;", &stuck);
    link->SendRequest(REQUEST_SCHEDULE, L"4;812;", &normal);
    ASSERT_TRUE(normal.WaitFor(1));
    ASSERT_TRUE(PumpUntil([&] { return link->GetQueuedCount() == 1; }));
    EXPECT_TRUE(link->IsPumpRunning());
    EXPECT_TRUE(stuck.deliveries.empty());
    EXPECT_EQ(1u, client.Events("request").size());

    link->RemoveRequest(&stuck);
    EXPECT_EQ(0u, link->GetQueuedCount());
    EXPECT_FALSE(link->IsPumpRunning());
}

TEST_F(KivoServiceTest, RemovedRequestsAreNeitherSentNorDelivered)
{
    ASSERT_TRUE(client.Start());
    CRecordingCallback removed;
    CRecordingCallback kept;
    link->SendRequest(REQUEST_SCHEDULE, L"4;111;", &removed);
    link->SendRequest(REQUEST_SCHEDULE, L"3;111", &removed);
    link->SendRequest(REQUEST_SCHEDULE, L"4;222;", &kept);
    link->RemoveRequest(&removed);
    EXPECT_EQ(1u, link->GetQueuedCount()) << "every request of the callback goes";
    ASSERT_TRUE(kept.WaitFor(1));
    ASSERT_TRUE(WaitForPumpToStop());
    EXPECT_EQ(std::vector<std::string>{"4;222;"}, ReceivedPayloads());
    EXPECT_TRUE(removed.deliveries.empty());
}

TEST_F(KivoServiceTest, AFollowUpRequestGoesWithItsOperation)
{
    // Like a commit: the first reply queues the fetch of the committed meeting with the same callback.
    ASSERT_TRUE(client.Start(R"({"rules": [
        {"kind": 4, "op": "4", "key": "100", "reply": {"id": 4, "text": "100;first"}},
        {"kind": 4, "op": "4", "key": "200", "delayMs": 300, "reply": {"id": 4, "text": "200;follow-up"}}]})"));
    CRecordingCallback operation;
    operation.onFeedback = [&](int) {
        if (operation.deliveries.size() == 1)
            link->SendRequest(REQUEST_SCHEDULE, L"4;200;", &operation);
    };
    link->SendRequest(REQUEST_SCHEDULE, L"4;100;", &operation);
    ASSERT_TRUE(operation.WaitFor(1));
    // The operation ends (its wait dialog goes) while the answered request still waits for deletion
    // and the follow-up waits for its reply.
    ASSERT_TRUE(client.WaitForEvents("request", 2));
    link->RemoveRequest(&operation);
    EXPECT_EQ(0u, link->GetQueuedCount());
    EXPECT_FALSE(link->IsPumpRunning());

    ASSERT_TRUE(client.WaitForEvents("reply", 2));
    EXPECT_TRUE(client.Events("reply")[1]["sent"].asBool()) << "the follow-up's reply did arrive";
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(1u, operation.deliveries.size());
}

TEST_F(KivoServiceTest, RemovalWhileThePumpDeliversIsSafe)
{
    ASSERT_TRUE(client.Start());
    CRecordingCallback operation;
    CRecordingCallback later;
    // The callback queues a follow-up and ends its operation at once, inside the pump.
    operation.onFeedback = [&](int) {
        link->SendRequest(REQUEST_SCHEDULE, L"4;300;", &operation);
        link->RemoveRequest(&operation);
        link->SendRequest(REQUEST_SCHEDULE, L"4;400;", &later);
    };
    link->SendRequest(REQUEST_SCHEDULE, L"4;100;", &operation);
    ASSERT_TRUE(operation.WaitFor(1));
    ASSERT_TRUE(later.WaitFor(1));
    ASSERT_TRUE(WaitForPumpToStop());
    EXPECT_EQ(1u, operation.deliveries.size());
    EXPECT_EQ((std::vector<std::string>{"4;100;", "4;400;"}), ReceivedPayloads());
}

TEST_F(KivoServiceTest, LastReferenceGoingInsideTheLinksOwnPump)
{
    ASSERT_TRUE(client.Start());
    CRecordingCallback releasing;
    CRecordingCallback after;
    releasing.onFeedback = [&](int) { CKivoService::ReleaseLinkReference(); };
    link->SendRequest(REQUEST_SCHEDULE, L"4;100;", &releasing);
    link->SendRequest(REQUEST_SCHEDULE, L"4;100;", &after);
    ASSERT_TRUE(releasing.WaitFor(1));
    EXPECT_EQ(nullptr, g_KivoService);
    EXPECT_EQ(0, ReplyWindowsOfThisThread()) << "the channel closes at once";
    // The pass that was running finishes with the link it started with.
    EXPECT_EQ(1u, after.deliveries.size());
    link = nullptr;
    PumpUntil([] { return false; }, 50);

    // A new reference makes a new link that works.
    CKivoService::AddLinkReference();
    ASSERT_NE(nullptr, g_KivoService);
    link = g_KivoService;
    EXPECT_EQ(1, ReplyWindowsOfThisThread());
    CRecordingCallback fresh;
    link->SendRequest(REQUEST_SCHEDULE, L"4;100;", &fresh);
    ASSERT_TRUE(fresh.WaitFor(1));
}

TEST_F(KivoServiceTest, TheLinkIsSharedByItsReferences)
{
    EXPECT_EQ(1, CKivoService::GetLinkReferenceCount());
    EXPECT_EQ(1, ReplyWindowsOfThisThread());
    CKivoService::AddLinkReference();
    EXPECT_EQ(link, g_KivoService);
    CKivoService::ReleaseLinkReference();
    EXPECT_EQ(link, g_KivoService) << "one reference is left";
    EXPECT_EQ(1, ReplyWindowsOfThisThread());

    CKivoService::ReleaseLinkReference();
    EXPECT_EQ(nullptr, g_KivoService);
    EXPECT_EQ(0, ReplyWindowsOfThisThread());
    link = nullptr;

    // Operations without a link fail without touching it.
    CRecordingCallback operation;
    EXPECT_FALSE(CKivoService::SendThroughLink(REQUEST_SCHEDULE, L"4;812;", &operation));
    CKivoService::RemoveFromLink(&operation);
    CKivoService::ReleaseLinkReference();
    EXPECT_EQ(0, CKivoService::GetLinkReferenceCount());

    CKivoService::AddLinkReference();
    ASSERT_NE(nullptr, g_KivoService);
    EXPECT_TRUE(CKivoService::SendThroughLink(REQUEST_SCHEDULE, L"4;812;", &operation));
    EXPECT_FALSE(CKivoService::SendThroughLink(REQUEST_SCHEDULE, L"4;812;", nullptr));
    EXPECT_EQ(1u, g_KivoService->GetQueuedCount());
    CKivoService::RemoveFromLink(&operation);
    EXPECT_EQ(0u, g_KivoService->GetQueuedCount());
    link = g_KivoService;
}

TEST(PopupErrorTest, EachCodeShowsItsText)
{
    testing_support::CMessageBoxRecorder boxes;
    const std::wstring caption = GetResourceString(101).GetString();
    struct Case
    {
        int code;
        UINT textId; // 0: an empty text
    };
    const Case cases[] = {{1, 107},   {2, 105},    {3, 106},    {4, 108},         {6, 112}, {777, 104},
                          {999, 109}, {3001, 110}, {5003, 119}, {100006000, 119}, {5, 0},   {-1, 0}};
    for (const Case& c : cases)
        CKivoService::PopupError(c.code);
    CKivoService::PopupError(0);
    const auto calls = boxes.Calls();
    ASSERT_EQ(std::size(cases), calls.size()) << "code 0 shows nothing";
    for (size_t i = 0; i < calls.size(); ++i)
    {
        const std::wstring expected = cases[i].textId ? GetResourceString(cases[i].textId).GetString() : L"";
        EXPECT_EQ(expected, calls[i].text) << cases[i].code;
        EXPECT_FALSE(cases[i].textId && expected.empty()) << cases[i].code;
        EXPECT_EQ(caption, calls[i].caption);
        EXPECT_EQ(static_cast<UINT>(MB_OK), calls[i].type);
    }
}

// ---------------------------------------------------------------------------------------------------
// What the link writes to the log and the debugger.

std::vector<std::wstring> g_logged;

void CaptureLog(const std::wstring& entry)
{
    g_logged.push_back(entry);
}

void CaptureDebugText(const wchar_t* text)
{
    g_logged.emplace_back(text);
}

TEST_F(KivoServiceTest, NeitherRequestsNorRepliesReachTheLogs)
{
    ASSERT_TRUE(client.Start());
    g_logged.clear();
    const LogSink previousLog = SetLogSink(&CaptureLog);
    const DebugTextSink previousDebug = SetDebugTextSink(&CaptureDebugText);

    const CMyString commit = CJsonTranslator::TranslateV2(
        L"", LR"({"subject":"Salary talk","startTime":"1767261600","duration":"30"})",
        LR"({"meetingPassword":"Pw-7c1Secret","audioOption":2})");
    CRecordingCallback operation;
    link->SendRequest(REQUEST_SCHEDULE, commit.GetString(), &operation);
    ASSERT_TRUE(operation.WaitFor(1));
    ASSERT_TRUE(WaitForPumpToStop());
    SetLogSink(previousLog);
    SetDebugTextSink(previousDebug);

    ASSERT_EQ(1, operation.deliveries[0].id);
    ASSERT_NE(std::wstring::npos, operation.deliveries[0].text.find(L"Pw-7c1Secret"))
        << "the client's invitation repeats the password";
    bool sentLogged = false;
    for (const std::wstring& entry : g_logged)
    {
        EXPECT_EQ(std::wstring::npos, entry.find(L"Pw-7c1Secret")) << entry;
        EXPECT_EQ(std::wstring::npos, entry.find(L"Salary talk")) << entry;
        sentLogged = sentLogged || entry.find(L"Plugin==>Kivo") != std::wstring::npos;
    }
    EXPECT_TRUE(sentLogged);
}

} // namespace
