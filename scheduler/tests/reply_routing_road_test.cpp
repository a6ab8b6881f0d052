// Replies that come late to appointments whose wait ended, through the whole road: scheduler objects
// of two appointments, the stand-in meeting client holding one appointment's reply back until the
// other's request comes (its "hold"), and the component's clock frozen, moved on half a minute where a
// case says so. Each reply reaches its own request, or none. The cases, and what went wrong before:
//
// - A's create cancelled, B creates, A's reply comes first: B got meeting A; B's meeting was deleted
//   or kept by nobody.
// - A's create cancelled, its reply comes half a minute on: meeting A stayed, held by nobody.
// - A's fetch of X cancelled, its reply comes as B fetches Y: B failed (could not complete the request).
// - A's update of X cancelled, its reply comes as B updates Y: B failed while Y's change was made.
// - B's delete cancelled ("gone"), A's delete is refused: A's delete waited, or ended as done with A's
//   meeting still there.
// - B's delete cancelled (never answered), A's meeting is gone: A's delete waited until cancelled.
//
// Each case runs with B's request right after A's and again half a minute later.
//
// Then the generated interleavings of RoutingModel.h through the link and the stand-in client, which
// keeps every reply until a step sends it, drops it or sends a refusal for a fetch in its place (the
// link's questions included): fewer cases than reply_routing_model_test runs against its model of the
// client, each on the real road. Seeds: a fixed one in CI; OV_PROPERTY_SEEDS=<n> runs n seeds from it,
// OV_PROPERTY_SEED=<s> runs seed s (testing/PropertySeeds.h). A failure prints its seed and case, what
// the run applied, and the smallest interleaving found that still fails.
#include "RoutingModel.h"
#include "testing/ActionTally.h"
#include "testing/PropertySeeds.h"
#include "SchedulerCommitFixture.h"
#include "scheduler/ClientReply.h"
#include "records/MeetingInfo.h"
#include "testing/MessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace scheduler_testing;
using testing_support::PumpUntil;

constexpr wchar_t kX[] = L"81000000777";       // the client's meeting "Kept"
constexpr wchar_t kY[] = L"81000000888";       // the client's meeting "Other"
constexpr wchar_t kGoneKey[] = L"81000000999"; // not on the client

std::string Meetings()
{
    return R"("meetings": [{"meetingKey": "81000000777", "apptInfo": {"subject": "Kept", "duration": "30"}},)"
           R"( {"meetingKey": "81000000888", "apptInfo": {"subject": "Other", "duration": "30"}}])";
}

std::string RoadScript(const std::string& rules)
{
    return "{" + Meetings() + ", \"rules\": [" + rules + "]}";
}

CMyString SubjectOf(const std::wstring& message)
{
    CMeetingInfo meeting;
    meeting.ParseBase64(CMyString(message.c_str()));
    return meeting.GetSubject();
}

class ReplyRoutingRoadTest : public SchedulerCommitTest
{
protected:
    struct Appointment
    {
        CComObject<CKivoScheduler>* object = nullptr;
        CComPtr<IKivoScheduler> scheduler;
    };

    // A scheduler object for an appointment, its profile already fetched (and, with a key, its meeting's
    // settings), so that its next call sends only the request the case is about.
    Appointment Prepare(const std::wstring& key, const wchar_t* subject)
    {
        Appointment appointment;
        EXPECT_EQ(S_OK, CComObject<CKivoScheduler>::CreateInstance(&appointment.object));
        appointment.scheduler = appointment.object;
        SetInfo(appointment.scheduler, key.empty() ? L"null" : KeyInfo(key),
                scheduler_testing::Appointment(subject, 30));
        EXPECT_TRUE(appointment.object->UpdateUserProfile(nullptr));
        if (!key.empty())
        {
            EXPECT_TRUE(appointment.object->GetSetting(nullptr, key.c_str()));
        }
        return appointment;
    }

    // A scheduler object for an appointment that holds the meeting of key, nothing fetched yet.
    Appointment WithKey(const wchar_t* key)
    {
        Appointment appointment;
        EXPECT_EQ(S_OK, CComObject<CKivoScheduler>::CreateInstance(&appointment.object));
        appointment.scheduler = appointment.object;
        SetInfo(appointment.scheduler, KeyInfo(key), L"{}");
        return appointment;
    }

    // The user cancels the next wait once the client has a request that starts with prefix.
    void CancelOnceClientHas(CModalDriver& waits, const std::string& prefix)
    {
        waits.Then(CModalAnswer::Press(IDCANCEL).When([this, prefix](HWND) {
            for (const std::string& payload : ReceivedPayloads(client))
            {
                if (payload.compare(0, prefix.size(), prefix) == 0)
                    return true;
            }
            return false;
        }));
        waits.Then(UnlessItCloses());
    }

    // The user stops waiting for b's delete once the client has it; in a late case half a minute passes.
    void CancelTheDeleteOf(CModalDriver& waits, const Appointment& b, bool late)
    {
        CancelOnceClientHas(waits, "3;");
        EXPECT_EQ(E_FAIL, b.scheduler->Delete(0));
        MaybeLate(late);
    }

    bool Received(const std::string& payload) const
    {
        const std::vector<std::string> payloads = ReceivedPayloads(client);
        return std::find(payloads.begin(), payloads.end(), payload) != payloads.end();
    }

    void MaybeLate(bool late) const
    {
        if (late)
            clock.PassThirtyOneSeconds();
    }

public:
    // The cases, each run at once and half a minute on.
    void CreatesOfTwoAppointments(bool late);
    void ACreateAnsweredLate(bool late);
    void FetchesOfTwoMeetings(bool late);
    void UpdatesOfTwoMeetings(bool late);
    void DeletesWhereTheCancelledOneWasGone(bool late);
    void DeletesWhereTheWaitingOneIsGone(bool late);

protected:
    CTickClockScope clock;
};

void ReplyRoutingRoadTest::CreatesOfTwoAppointments(bool late)
{
    StartClient(RoadScript(R"({"kind": 4, "op": "1", "times": 1, "hold": true})"));
    Appointment b = Prepare(L"", L"Meeting B");
    Appointment a = Prepare(L"", L"Meeting A");
    CModalDriver waits;
    CancelOnceClientHas(waits, "1;");
    EXPECT_EQ(E_ABORT, a.scheduler->Commit(0, NOT_SHOW_SETTING));
    MaybeLate(late);

    // A's reply arrives as B's create reaches the client: the link asks the client about the meeting it
    // names, and its subject is A's.
    EXPECT_EQ(S_OK, b.scheduler->Commit(0, NOT_SHOW_SETTING));
    EXPECT_EQ(L"81000000002", Text(b.object->GetMeetingKey()));
    EXPECT_EQ(L"Meeting B", Text(SubjectOf(MeetingInfo(b.scheduler))));
    EXPECT_TRUE(PumpUntil([&] { return Received("3;81000000001"); }))
        << "meeting A, held by nobody, is deleted";
    EXPECT_FALSE(Received("3;81000000002")) << "B's meeting stays";
    EXPECT_TRUE(a.object->GetMeetingKey().IsEmpty());
    ReportProblems(waits);
}

void ReplyRoutingRoadTest::ACreateAnsweredLate(bool late)
{
    StartClient(RoadScript(R"({"kind": 4, "op": "1", "times": 1, "hold": true})"));
    Appointment a = Prepare(L"", L"Meeting A");
    Appointment reader = Prepare(kX, L"Kept");
    CModalDriver waits;
    CancelOnceClientHas(waits, "1;");
    EXPECT_EQ(E_ABORT, a.scheduler->Commit(0, NOT_SHOW_SETTING));
    MaybeLate(late);
    // Another appointment's read lets the client send the reply it held.
    SetInfo(reader.scheduler, KeyInfo(kX), L"{}");
    EXPECT_TRUE(reader.object->GetSetting(nullptr, kX));
    EXPECT_TRUE(PumpUntil([&] { return Received("3;81000000001"); }))
        << "meeting A, held by nobody, is deleted";
    ReportProblems(waits);
}

void ReplyRoutingRoadTest::FetchesOfTwoMeetings(bool late)
{
    StartClient(RoadScript(R"({"kind": 4, "op": "4", "key": "81000000777", "times": 1, "hold": true})"));
    Appointment a = WithKey(kX);
    Appointment b = WithKey(kY);
    CModalDriver waits;
    CancelOnceClientHas(waits, "4;81000000777;");
    EXPECT_FALSE(a.object->GetSetting(nullptr, kX));
    MaybeLate(late);

    // X's reply arrives as B's fetch of Y reaches the client: it names X, so it is not B's.
    EXPECT_TRUE(b.object->GetSetting(nullptr, kY)) << ActionError(b.scheduler);
    EXPECT_EQ(L"Other", Text(SubjectOf(MeetingInfo(b.scheduler))));
    ReportProblems(waits);
}

void ReplyRoutingRoadTest::UpdatesOfTwoMeetings(bool late)
{
    StartClient(RoadScript(R"({"kind": 4, "op": "2", "key": "81000000777", "times": 1, "hold": true})"));
    Appointment a = Prepare(kX, L"Kept");
    Appointment b = Prepare(kY, L"Other");
    SetInfo(a.scheduler, KeyInfo(kX), scheduler_testing::Appointment(L"Kept, moved", 30));
    CModalDriver waits;
    CancelOnceClientHas(waits, "2;");
    EXPECT_EQ(E_ABORT, a.scheduler->Commit(0, NOT_SHOW_SETTING));
    MaybeLate(late);

    // X's reply arrives as B's update of Y reaches the client: it names X, so it is not B's.
    SetInfo(b.scheduler, KeyInfo(kY), scheduler_testing::Appointment(L"Other, moved", 30));
    EXPECT_EQ(S_OK, b.scheduler->Commit(0, NOT_SHOW_SETTING)) << ActionError(b.scheduler);
    EXPECT_EQ(L"Other, moved", Text(SubjectOf(MeetingInfo(b.scheduler))));
    EXPECT_EQ(kY, Text(b.object->GetMeetingKey()));
    ReportProblems(waits);
}

void ReplyRoutingRoadTest::DeletesWhereTheCancelledOneWasGone(bool late)
{
    // B's meeting is gone already; A's the client refuses to delete.
    StartClient(RoadScript(
        R"({"kind": 4, "op": "3", "times": 1, "hold": true, "reply": {"id": 3, "text": "0;Error 3001"}},)" +
        LiteralReply("3", 3, "0;Error 4242")));
    Appointment b = WithKey(kGoneKey);
    Appointment a = WithKey(kX);
    CModalDriver waits;
    CancelTheDeleteOf(waits, b, late);

    // B's "already gone" arrives as A's delete reaches the client, then A's own refusal. Asked, the
    // client still has A's meeting and not B's: the first is B's, the second A's.
    const size_t shown = boxes.Calls().size();
    EXPECT_EQ(E_FAIL, a.scheduler->Delete(0));
    EXPECT_EQ(kX, Text(a.object->GetMeetingKey())) << "A's meeting is still there";
    ASSERT_EQ(shown + 1, boxes.Calls().size());
    EXPECT_EQ(L"Error 4242", boxes.Calls().back().text);
    ReportProblems(waits);
}

void ReplyRoutingRoadTest::DeletesWhereTheWaitingOneIsGone(bool late)
{
    // The client never answers B's delete (and deletes nothing); A's meeting is gone already.
    StartClient(RoadScript(
        R"({"kind": 4, "op": "3", "key": "81000000777", "noReply": true, "reply": {"id": 3, "text": ""}},)" +
        LiteralReply("3", 3, "0;Error 3001")));
    Appointment b = WithKey(kX);
    Appointment a = WithKey(kGoneKey);
    CModalDriver waits;
    CancelTheDeleteOf(waits, b, late);

    // "Already gone" could be B's late reply or A's: asked, the client still has B's meeting.
    EXPECT_EQ(S_OK, a.scheduler->Delete(0));
    EXPECT_TRUE(a.object->GetMeetingKey().IsEmpty());
    EXPECT_EQ(kX, Text(b.object->GetMeetingKey()));
    ReportProblems(waits);
}

TEST_F(ReplyRoutingRoadTest, LateRepliesReachTheirOwnRequestOrNone)
{
    struct Case
    {
        const char* name;
        void (ReplyRoutingRoadTest::*run)(bool late);
    };
    const Case cases[] = {
        {"creates of two appointments, the cancelled one answered first",
         &ReplyRoutingRoadTest::CreatesOfTwoAppointments},
        {"a cancelled create answered later", &ReplyRoutingRoadTest::ACreateAnsweredLate},
        {"fetches of two meetings, the cancelled one answered first",
         &ReplyRoutingRoadTest::FetchesOfTwoMeetings},
        {"updates of two meetings, the cancelled one answered first",
         &ReplyRoutingRoadTest::UpdatesOfTwoMeetings},
        {"deletes of two meetings, the cancelled one's meeting gone",
         &ReplyRoutingRoadTest::DeletesWhereTheCancelledOneWasGone},
        {"deletes of two meetings, the waiting one's meeting gone",
         &ReplyRoutingRoadTest::DeletesWhereTheWaitingOneIsGone},
    };
    for (const Case& c : cases)
    {
        for (const bool late : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (late ? ", half a minute on" : ", at once"));
            (this->*c.run)(late);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Generated interleavings on the real road.

constexpr unsigned kRoadFixedSeed = 5077;
constexpr int kRoadCasesPerSeed = 24;

using routing_model::CAppointments;
using routing_model::CaseResult;
using routing_model::ClientRecord;
using routing_model::kMaxAppointments;
using routing_model::Step;

// One appointment's operations as the link sees them: the way back for its requests.
class COperationCallback : public IKivoServiceCallback
{
public:
    COperationCallback(CAppointments& appointments, int appointment)
        : m_appointments(appointments), m_appointment(appointment)
    {
    }
    void KivoFeedback(int id, const wchar_t* text) override { KivoReply(id, CClientReply::Read(id, text)); }
    void KivoReply(int id, const CClientReply& reply) override
    {
        m_appointments.OnReply(m_appointment, 0, id, reply);
    }

private:
    CAppointments& m_appointments;
    int m_appointment;
};

// A run against the stand-in client, which keeps every reply; what it did is read from its log.
class CStandInRun final : public routing_model::CRoutingRun
{
public:
    CStandInRun(CMeetingClientProcess& client, int appointments)
        : CRoutingRun(appointments, false), m_client(client)
    {
        for (int a = 0; a < kMaxAppointments; ++a)
            m_callbacks.push_back(std::make_unique<COperationCallback>(m_appointments, a));
    }
    ~CStandInRun()
    {
        for (const std::unique_ptr<COperationCallback>& callback : m_callbacks)
            CKivoService::RemoveFromLink(callback.get());
    }
    CStandInRun(const CStandInRun&) = delete;
    CStandInRun& operator=(const CStandInRun&) = delete;

    // rules: the client's rules besides keeping every reply (ClientScript.h), as JSON objects.
    bool Begin(const std::string& rules = "")
    {
        m_client.Stop();
        return m_client.Start(R"({"defaults": {"keep": true}, "rules": [)" + rules + "]}") ||
               m_appointments.Fail("the stand-in client did not start");
    }

    unsigned Send(int appointment, const std::wstring& payload, bool) override
    {
        m_expected.push_back(Expected{appointment, payload});
        g_KivoService->SendRequest(REQUEST_SCHEDULE, payload.c_str(),
                                   m_callbacks[static_cast<size_t>(appointment)].get());
        return 0; // known once the client has it
    }
    void End(int appointment, unsigned) override
    {
        CKivoService::RemoveFromLink(m_callbacks[static_cast<size_t>(appointment)].get());
    }
    const ClientRecord& Record() override
    {
        Sync();
        return m_record;
    }

private:
    struct Expected
    {
        int appointment;
        std::wstring payload;
    };

    size_t UnsentCount() override { return m_unsent.size(); }
    bool IsUnsentFetch(size_t position) override
    {
        return routing_model::IsFetch(m_record.requests[m_unsent[position]].payload);
    }

    bool AnswerAt(size_t position, bool refused) override
    {
        const unsigned request = m_unsent[position];
        m_unsent.erase(m_unsent.begin() + static_cast<std::ptrdiff_t>(position));
        m_appointments.Trace("the reply of #" + std::to_string(request) + (refused ? " comes refused" : " arrives"));
        if (refused)
            m_record.refused.insert(request);
        m_record.Arrived(request);
        if (!(refused ? m_client.RefuseKept(request) : m_client.ReleaseKept(request)))
            return m_appointments.Fail("the client kept no reply of #" + std::to_string(request));
        return Settle();
    }

    bool LoseAt(size_t position) override
    {
        const unsigned request = m_unsent[position];
        m_unsent.erase(m_unsent.begin() + static_cast<std::ptrdiff_t>(position));
        m_appointments.Trace("the reply of #" + std::to_string(request) + " is never sent");
        m_record.lost.insert(request);
        return m_client.DropKept(request) ||
               m_appointments.Fail("the client kept no reply of #" + std::to_string(request));
    }

    size_t ExpectedReplies() override { return g_KivoService->GetExpectedReplyCount(); }
    size_t HeldReplies() override { return g_KivoService->GetWaitingReplyCount(); }

    bool Settle() override
    {
        if (!PumpUntil([] { return g_KivoService->IsSettled(); }))
            m_appointments.Fail("the link did not settle");
        Sync();
        return m_appointments.Problem().empty();
    }

    // Reads what the client logged since the last time. The client numbers its kept replies in the order
    // of its requests, one each, as the numbers here do.
    void Sync()
    {
        const std::vector<Json::Value> requests = m_client.Events("request");
        for (size_t i = m_record.requests.size(); i < requests.size(); ++i)
        {
            CMyString payload;
            payload.FromUtf8(requests[i]["payload"].asString().c_str());
            const unsigned number = static_cast<unsigned>(i) + 1;
            ClientRecord::Request& request = m_record.requests[number];
            request.payload = payload.GetString();
            request.origin = TakeExpected(request.payload);
            if (request.origin >= 0)
                m_appointments.Assign(request.origin, number);
            const std::string who =
                request.origin < 0 ? "the link" : "appointment " + std::to_string(request.origin);
            m_appointments.Trace("#" + std::to_string(number) + " " + who + ": " +
                                 CAppointments::Describe(request.payload));
        }
        const std::vector<Json::Value> kept = m_client.Events("kept");
        for (size_t i = m_keptSeen; i < kept.size() && i < m_record.requests.size(); ++i, ++m_keptSeen)
        {
            const unsigned number = kept[i]["number"].asUInt();
            CMyString reply;
            reply.FromUtf8(kept[i]["text"].asString().c_str());
            ClientRecord::Request& request = m_record.requests[number];
            request.reply = reply.GetString();
            Learn(number, request);
            m_unsent.push_back(number);
        }
    }

    // Whose request it was: the earliest unmatched one an appointment sent with that text, else the
    // link's own.
    int TakeExpected(const std::wstring& payload)
    {
        for (auto it = m_expected.begin(); it != m_expected.end(); ++it)
        {
            if (it->payload != payload)
                continue;
            const int appointment = it->appointment;
            m_expected.erase(it);
            return appointment;
        }
        return -1;
    }

    // What the client's handling of the request did to its meetings.
    void Learn(unsigned number, const ClientRecord::Request& request)
    {
        const std::wstring key = request.reply.substr(0, request.reply.find(L';'));
        if (request.payload[0] == L'1' && request.reply[0] != L'0')
        {
            ClientRecord::Meeting& meeting = m_record.meetings[key];
            meeting.creator = request.origin;
            meeting.createdBy = number;
        }
        if (request.payload[0] == L'3' && request.reply == key + L";" && m_record.meetings.count(key))
        {
            m_record.meetings[key].exists = false;
            m_record.meetings[key].deletedBy = request.origin;
        }
    }

    CMeetingClientProcess& m_client;
    std::vector<std::unique_ptr<COperationCallback>> m_callbacks;
    std::vector<Expected> m_expected;
    ClientRecord m_record;
    size_t m_keptSeen = 0;
    std::vector<unsigned> m_unsent;
};

// Creates that send the very same, one of them cancelled, through the link: the client refuses the first
// create it gets (and keeps that refusal, as every reply, until a step sends it). Whichever reply comes
// first, the user who waits hears of the meeting made, not the cancelled create's refusal.
TEST_F(ReplyRoutingRoadTest, AWaitingTwinCreateHearsTheSuccessNotTheCancelledOnesRefusal)
{
    const routing_model::Interleaving cases[] = {
        // B's create (#1) is cancelled; A sends the very same (#2), whose success comes first.
        {"the waiting twin's success first",
         2,
         {{Step::Start, 1, 0}, {Step::Cancel, 1, 0}, {Step::Start, 0, routing_model::kAgain}, {Step::Answer, 1, 0}}},
        // C's create (#1), A's twin (#2) and B's other meeting (#3); C's user stops waiting. The refusal comes
        // first and waits, since it could be B's too; then A's success.
        {"the cancelled twin's refusal first, held by a third create",
         3,
         {{Step::Start, 2, 0}, {Step::Start, 0, routing_model::kAgain}, {Step::Start, 1, 0}, {Step::Cancel, 2, 0}}},
    };
    for (const routing_model::Interleaving& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Step> steps = c.steps;
        CStandInRun run(client, c.appointments);
        ASSERT_TRUE(run.Begin(R"({"kind": 4, "op": "1", "times": 1, "reply": {"id": 1, "text": "0;Error 3068"}})"));
        EXPECT_EQ(CaseResult::Held, routing_model::Drive(run, steps, nullptr, 0)) << run.Report();
    }
}

TEST_F(ReplyRoutingRoadTest, GeneratedInterleavingsThroughTheLinkAndTheStandInClient)
{
    // A replayed case fails only by breaking a rule, not by a step that no longer applies.
    const auto fails = [this](int appointments, std::vector<Step> steps) {
        CStandInRun run(client, appointments);
        return run.Begin() && routing_model::Drive(run, steps, nullptr, 0) == CaseResult::Failed;
    };
    testing_support::ActionTally tally(routing_model::StepKinds(false));
    for (const unsigned seed : testing_support::PropertySeeds(kRoadFixedSeed, 1))
    {
        std::mt19937 random(seed);
        for (int index = 0; index < kRoadCasesPerSeed; ++index)
        {
            const int appointments = 2 + static_cast<int>(random() % 3);
            const unsigned count = 8 + static_cast<unsigned>(random() % 33);
            std::vector<Step> steps;
            CaseResult result = CaseResult::Failed;
            std::string report;
            {
                CStandInRun run(client, appointments);
                if (run.Begin())
                    result = routing_model::Drive(run, steps, &random, count);
                tally.Add(run.Tally());
                report = run.Report();
            }
            if (result == CaseResult::Held)
                continue;
            const std::vector<Step> smallest = testing_support::ShrinkSteps(
                steps, [&](const std::vector<Step>& fewer) { return fails(appointments, fewer); });
            std::vector<Step> replayed = smallest;
            CStandInRun run(client, appointments);
            if (run.Begin())
                routing_model::Drive(run, replayed, nullptr, 0);
            ADD_FAILURE() << "seed " << seed << ", case " << index << " (" << report << "), smallest case of "
                          << smallest.size() << " steps with " << appointments << " appointments: " << run.Report();
            tally.Finish("reply routing road");
            return;
        }
    }
    tally.Finish("reply routing road");
}

} // namespace
