// The routing rule of the client link (CReplyRouter) against a model of the meeting client, over the
// generated interleavings of RoutingModel.h: two to four appointments create, update, fetch and delete
// their meetings and cancel their waits; the client handles each request as it gets it and answers late,
// in any order across appointments and the link's own requests, refuses some (as they come, or a fetch's
// reply, the link's questions included), and leaves some replies unsent. The router decides with the
// replies read as the link reads them (CClientReply), and its own requests (asking the client about a
// meeting, deleting a meeting nobody holds) go to the same client. What must hold is in RoutingModel.h.
//
// First the measured interleavings that went wrong, as a table; then generated ones. The client is a
// model here, so that many cases run; reply_routing_road_test runs fewer through the real link and the
// stand-in client. Seeds: a fixed one in CI; OV_PROPERTY_SEEDS=<n> runs n seeds from it,
// OV_PROPERTY_SEED=<s> runs seed s (testing/PropertySeeds.h). A failure prints its seed and case, what
// the run applied, and the smallest interleaving found that still fails (steps dropped one by one).
#include "RoutingModel.h"
#include "testing/ActionTally.h"
#include "testing/PropertySeeds.h"
#include "scheduler/ClientReply.h"
#include "scheduler/IPCRequest.h"
#include "scheduler/ReplyRouter.h"
#include "records/Base64.h"
#include "support/Log.h"
#include "framework/common/VandrelWebServiceModule/meeting.pb.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

using namespace routing_model;

constexpr unsigned kFixedSeed = 5021;
constexpr int kCasesPerSeed = 300;
constexpr long long kFirstKey = 81000000001LL;

// The model of the client: handles each request as it is handed over (the meetings change then), and
// keeps the reply until the steps send it or lose it.
class CModelClient
{
public:
    struct Unsent
    {
        unsigned request;
        int id;
        std::wstring text;
    };

    void Handle(unsigned number, int origin, const std::wstring& payload, bool refused)
    {
        if (origin < 0 && m_refuseOwn)
        {
            refused = true;
            m_refuseOwn = false;
        }
        ClientRecord::Request& request = m_record.requests[number];
        request.origin = origin;
        request.payload = payload;
        request.refused = refused;
        const int operation = _wtoi(payload.c_str());
        switch (operation)
        {
        case OperationCreateMeeting:
            request.reply = Create(number, origin, refused);
            break;
        case OperationUpdateMeeting:
            request.reply = Update(JsonMember(payload, L"meetingKey"), payload, refused);
            break;
        case OperationDeleteMeeting:
            request.reply = Delete(FieldOne(payload), origin, refused);
            break;
        default:
            request.reply = refused ? L"0;Error 4242" : Fetch(FieldOne(payload));
            break;
        }
        m_unsent.push_back(Unsent{number, operation, request.reply});
    }

    std::vector<Unsent>& UnsentReplies() { return m_unsent; }
    ClientRecord& Record() { return m_record; }
    // The next request of the link's own is refused as it comes.
    void RefuseNextOwn() { m_refuseOwn = true; }

private:
    struct Content
    {
        std::wstring subject;
        std::wstring start;
    };

    static std::wstring FieldOne(const std::wstring& text)
    {
        const size_t first = text.find(L';');
        const size_t second = text.find(L';', first + 1);
        return text.substr(first + 1, second == std::wstring::npos ? std::wstring::npos : second - first - 1);
    }

    bool Exists(const std::wstring& key) const
    {
        const auto found = m_record.meetings.find(key);
        return found != m_record.meetings.end() && found->second.exists;
    }

    std::wstring Create(unsigned number, int origin, bool refused)
    {
        // The refusal names the request, so that a run can tell whose refusal a user heard.
        if (refused)
            return L"0;Error 4242 (request " + std::to_wstring(number) + L")";
        const std::wstring key =
            std::to_wstring(kFirstKey + static_cast<long long>(m_record.meetings.size()));
        ClientRecord::Meeting& meeting = m_record.meetings[key];
        meeting.creator = origin;
        meeting.createdBy = number;
        m_content[key] = ContentOf(m_record.requests[number].payload);
        return key + L";Invitation";
    }

    std::wstring Update(const std::wstring& key, const std::wstring& payload, bool refused)
    {
        if (!Exists(key))
            return L"0;Error 3001";
        if (refused)
            return L"0;Error 4242";
        m_content[key] = ContentOf(payload);
        return key + L";Invitation";
    }

    std::wstring Delete(const std::wstring& key, int origin, bool refused)
    {
        if (!Exists(key))
            return L"0;Error 3001";
        if (refused)
            return L"0;Error 4242";
        m_record.meetings[key].exists = false;
        m_record.meetings[key].deletedBy = origin;
        return key + L";";
    }

    std::wstring Fetch(const std::wstring& key) const
    {
        if (!Exists(key))
            return L"0;Error 3001";
        const Content& content = m_content.at(key);
        com::vandrel::webapp::proto::MeetingProto proto;
        proto.set_meeting_key(_wtoi64(key.c_str()));
        proto.set_subject(Narrow(content.subject));
        proto.set_start_time(_wtoi64(content.start.c_str()));
        const std::string message = EncodeBase64Text(proto.SerializeAsString());
        return key + std::wstring(14, L';') + std::wstring(message.begin(), message.end());
    }

    static Content ContentOf(const std::wstring& payload)
    {
        return Content{JsonMember(payload, L"subject"), JsonMember(payload, L"startTime")};
    }

    ClientRecord m_record;
    std::map<std::wstring, Content> m_content;
    std::vector<Unsent> m_unsent;
    bool m_refuseOwn = false;
};

// One run of a case: the model client, the router, and the appointments, joined as the link joins them.
class CRun final : public CRoutingRun
{
public:
    explicit CRun(int appointments) : CRoutingRun(appointments, true) {}

    unsigned Send(int appointment, const std::wstring& payload, bool refused) override
    {
        return HandOver(appointment, payload, refused);
    }
    void End(int, unsigned request) override { m_router.OnEnded(request); }
    const ClientRecord& Record() override { return m_client.Record(); }

private:
    size_t UnsentCount() override { return m_client.UnsentReplies().size(); }
    bool IsUnsentFetch(size_t position) override
    {
        return m_client.UnsentReplies()[position].id == OperationFetchMeeting;
    }

    bool AnswerAt(size_t position, bool refused) override
    {
        std::vector<CModelClient::Unsent>& unsent = m_client.UnsentReplies();
        CModelClient::Unsent reply = unsent[position];
        unsent.erase(unsent.begin() + static_cast<std::ptrdiff_t>(position));
        if (refused)
        {
            reply.text = L"0;Error 4242";
            m_client.Record().refused.insert(reply.request);
        }
        m_appointments.Trace("the reply of #" + std::to_string(reply.request) +
                             (refused ? " comes refused" : " arrives"));
        m_client.Record().Arrived(reply.request);
        ++m_arrived;
        m_router.Route(CClientReply::Read(reply.id, reply.text.c_str()));
        return Settle();
    }

    bool LoseAt(size_t position) override
    {
        std::vector<CModelClient::Unsent>& unsent = m_client.UnsentReplies();
        m_appointments.Trace("the reply of #" + std::to_string(unsent[position].request) + " is never sent");
        m_client.Record().lost.insert(unsent[position].request);
        unsent.erase(unsent.begin() + static_cast<std::ptrdiff_t>(position));
        return true;
    }

    void RefuseNextOwn() override { m_client.RefuseNextOwn(); }

    unsigned HandOver(int origin, const std::wstring& payload, bool refused)
    {
        const unsigned number = ++m_requests;
        m_router.OnHandedOver(DescribeRoutedRequest(number, REQUEST_SCHEDULE, payload.c_str()), origin < 0);
        m_client.Handle(number, origin, payload, refused);
        m_router.OnSent(number, 1, 0);
        const ClientRecord::Request& request = m_client.Record().requests[number];
        const std::string who = origin < 0 ? "the link" : "appointment " + std::to_string(origin);
        m_appointments.Trace("#" + std::to_string(number) + " " + who + ": " + CAppointments::Describe(payload) +
                             (request.refused ? " (refused)" : "") + " -> " + Narrow(request.reply.substr(0, 24)));
        return number;
    }

    size_t ExpectedReplies() override { return m_router.GetExpectedCount(); }
    size_t HeldReplies() override { return m_router.GetHeldCount(); }

    // Carries out what the router decided, as the link does; then every reply that came is held or was
    // taken by a request, and every request whose reply did not come is still expected.
    bool Settle() override
    {
        if (!CarryOut())
            return false;
        if (m_router.GetExpectedCount() - m_router.GetHeldCount() == m_requests - m_arrived)
            return true;
        return m_appointments.Fail("the router expects " + std::to_string(m_router.GetExpectedCount()) +
                                   " replies and holds " + std::to_string(m_router.GetHeldCount()) + " after " +
                                   std::to_string(m_requests) + " requests and " + std::to_string(m_arrived) +
                                   " replies: a reply was dropped");
    }

    bool CarryOut()
    {
        for (std::vector<RouteStep> steps = m_router.TakeSteps(); !steps.empty();
             steps = m_router.TakeSteps())
        {
            for (const RouteStep& step : steps)
            {
                if (step.kind == RouteStep::SendOwnRequest)
                {
                    HandOver(-1, step.payload.GetString(), false);
                    continue;
                }
                const ClientRecord::Request& request = m_client.Record().requests[step.sequence];
                if (request.origin < 0)
                    return m_appointments.Fail("a reply was delivered to a request of the link's own");
                if (!m_appointments.OnReply(request.origin, step.sequence, _wtoi(request.payload.c_str()),
                                            step.reply))
                    return false;
            }
        }
        return true;
    }

    CModelClient m_client;
    CReplyRouter m_router;
    unsigned m_requests = 0;
    unsigned m_arrived = 0;
};

// A replayed case: whether it fails (a case whose steps no longer apply does not count as failing).
// The steps as a case of the measured table takes them.
std::string AsTableSteps(const std::vector<Step>& steps)
{
    static const char* const kinds[] = {"Start", "Answer", "Lose", "Refuse", "RefuseOwn", "Cancel"};
    std::string text = "{";
    for (const Step& step : steps)
    {
        text += (text.size() > 1 ? ", {Step::" : "{Step::") + std::string(kinds[step.kind]) + ", " +
                std::to_string(step.a) + ", " + std::to_string(step.b) + "}";
    }
    return text + "}";
}

bool Fails(int appointments, std::vector<Step> steps)
{
    CRun run(appointments);
    return Drive(run, steps, nullptr, 0) == CaseResult::Failed;
}

// The router's log lines go into the trace of the run that listens, between its steps.
CRun* g_listening = nullptr;

void TraceRouterLog(const std::wstring& entry)
{
    if (!g_listening)
        return;
    const size_t colon = entry.find(L": ");
    std::wstring message = entry.substr(colon == std::wstring::npos ? 0 : colon + 2);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r'))
        message.pop_back();
    if (message.find(L"-->") == 0 || message.find(L"<--") == 0)
        return;
    g_listening->Appointments().Trace("    router: " + Narrow(message));
}

// The smallest failing case again, the router's log lines in its trace.
std::string Replay(int appointments, std::vector<Step> steps)
{
    CRun run(appointments);
    g_listening = &run;
    const LogSink previous = SetLogSink(&TraceRouterLog);
    Drive(run, steps, nullptr, 0);
    SetLogSink(previous);
    g_listening = nullptr;
    return run.Report();
}

// The interleavings measured to go wrong, reduced. Requests are numbered as the client gets them; the
// positions are among the replies the client holds then.
TEST(ReplyRoutingModelTest, MeasuredInterleavingsHold)
{
    const Interleaving cases[] = {
        // #1 B's create, #2 C's; C's answered first, the link's question about C's meeting (#3) refused,
        // then B's: each create took the other's meeting when the oldest create took the reply.
        {"two creates whose question is refused swap meetings",
         3,
         {{Step::Start, 1, 0}, {Step::Start, 2, 0}, {Step::Answer, 1, 0}, {Step::Refuse, 0, 0},
          {Step::Answer, 0, 0}}},
        // #1 B's create, #2 C's; B's answered, the link's question about it (#3) and C's reply never come;
        // both users stop waiting: the meeting made for B stayed, held by nobody.
        {"a meeting whose every create ended, its question never answered",
         3,
         {{Step::Start, 1, 0}, {Step::Start, 2, 0}, {Step::Answer, 0, 0}, {Step::Lose, 1, 0},
          {Step::Lose, 0, 0}, {Step::Cancel, 1, 0}, {Step::Cancel, 2, 0}}},
        // D (appointment 0) creates (#1) and reads it back (#2). B's create (#3) is cancelled, its reply
        // held; D's delete (#4) is refused; B's late reply comes and the link's delete of B's meeting (#5)
        // is refused too. Each refusal could answer either delete and both meetings are still there: D
        // waited until cancelled.
        {"two refused deletes, one the link's",
         3,
         {{Step::Start, 0, 0}, {Step::Answer, 0, 0}, {Step::Answer, 0, 0}, {Step::Start, 1, 0},
          {Step::Cancel, 1, 0}, {Step::Start, 0, 2 | kRefused}, {Step::RefuseOwn, 0, 0}, {Step::Answer, 0, 0},
          {Step::Answer, 0, 0}, {Step::Answer, 0, 0}}},
        // The same with two read-backs: A's create (#1) and its fetch (#2), B's create (#3) and its fetch
        // (#4), both fetches refused, each refusal could be either's (a fetch's refusal got no question).
        {"two refused read-backs of different meetings",
         3,
         {{Step::Start, 0, 0}, {Step::Answer, 0, 0}, {Step::Start, 1, 0}, {Step::Answer, 1, 0},
          {Step::Refuse, 0, 0}, {Step::Refuse, 0, 0}}},
        // Updates of one meeting whose replies wait: the meeting read back shows the update applied last,
        // which tells that one update succeeded, not that every waiting reply is its own.
        {"updated meeting read back while several updates of it wait",
         2,
         {{Step::Start, 0, 5}, {Step::Cancel, 0, 0}, {Step::Answer, 0, 0}, {Step::RefuseOwn, 0, 0},
          {Step::Answer, 0, 0}, {Step::Start, 0, 7}, {Step::Answer, 0, 0}, {Step::Answer, 0, 0},
          {Step::Start, 0, 0}, {Step::Answer, 0, 0}, {Step::Start, 1, 5}, {Step::Answer, 1, 0},
          {Step::Answer, 1, 0}, {Step::Answer, 0, 0}, {Step::Start, 0, 3}, {Step::Answer, 0, 0},
          {Step::Answer, 0, 0}, {Step::Start, 0, 3}, {Step::Cancel, 0, 0}, {Step::Start, 0, 6}}},
        // Two deletes of one meeting, one refused: the refusal may be the later delete's although the
        // earlier took the other reply, so what the later one's reply teaches dates from the earlier.
        {"deletes of one meeting that took each other's replies",
         2,
         {{Step::Start, 1, 7}, {Step::Answer, 0, 0}, {Step::Answer, 0, 0}, {Step::Start, 1, 5},
          {Step::Cancel, 1, 0}, {Step::Start, 1, 3}, {Step::Answer, 1, 0}, {Step::Start, 0, 0},
          {Step::Start, 1, 3}, {Step::Cancel, 1, 0}, {Step::Start, 1, 5}, {Step::Lose, 1, 0},
          {Step::Answer, 2, 0}}},
        {"a refused delete and the link's delete of another meeting",
         3,
         {{Step::Start, 1, 3}, {Step::Cancel, 1, 0}, {Step::Answer, 0, 0}, {Step::Start, 1, 7},
          {Step::Answer, 1, 0}, {Step::Start, 0, 0}, {Step::Refuse, 0, 0}, {Step::Answer, 1, 0},
          {Step::Lose, 0, 0}, {Step::Cancel, 0, 0}, {Step::Start, 0, 260}, {Step::Cancel, 0, 0},
          {Step::Start, 0, 2}}},
        // An update waits between a success and a "not there" it cannot tell apart; the meeting has since
        // been deleted, so "not there" is its true answer now.
        {"an update of a meeting deleted meanwhile",
         2,
         {{Step::Start, 1, 3}, {Step::Answer, 0, 0}, {Step::Answer, 0, 0}, {Step::Start, 1, 3},
          {Step::Cancel, 1, 0}, {Step::Start, 1, 5}, {Step::Lose, 1, 0}, {Step::Cancel, 1, 0},
          {Step::Start, 1, 6}}},
        // Two updates of one meeting both done, their replies alike; the link's questions are answered
        // only as an older read of the meeting might have been: whichever reply is whose, the waiting
        // update has its answer once both have come.
        {"two alike replies of updates of one meeting",
         2,
         {{Step::Start, 0, 3}, {Step::Answer, 0, 0}, {Step::Start, 1, 1}, {Step::Cancel, 0, 0},
          {Step::Start, 0, 3}, {Step::Answer, 1, 0}, {Step::Cancel, 0, 0}, {Step::Start, 0, 7},
          {Step::Answer, 0, 0}, {Step::Refuse, 0, 0}, {Step::Start, 0, 3}}},
        // A refused read-back is the client's answer to that one fetch: another fetch of the meeting does
        // not fail with it.
        {"a refused fetch beside another fetch of the meeting",
         2,
         {{Step::Start, 0, 257}, {Step::Answer, 0, 0}, {Step::Start, 0, 5}, {Step::Start, 1, 7},
          {Step::Answer, 0, 0}, {Step::Answer, 0, 0}, {Step::RefuseOwn, 0, 0}, {Step::Refuse, 0, 0},
          {Step::Answer, 0, 0}, {Step::Lose, 1, 0}}},
        // C's create (#1) is refused; A creates the very same (#2) and B another meeting (#3); C's user stops
        // waiting. C's refusal comes first and waits, since it could be B's too; A's success comes, the
        // link's question about its meeting leaves the two twins: the success is A's to hear, the refusal
        // C's mark's, whichever create each was the reply of.
        {"a cancelled twin create's refusal held, then the waiting twin's success",
         3,
         {{Step::Start, 2, kRefused}, {Step::Start, 0, kAgain}, {Step::Start, 1, 0}, {Step::Cancel, 2, 0}}},
        // B's create (#1), refused, is cancelled; A creates the very same (#2), whose success comes first.
        {"a waiting twin create's success before the cancelled one's refusal",
         2,
         {{Step::Start, 1, kRefused}, {Step::Cancel, 1, 0}, {Step::Start, 0, kAgain}, {Step::Answer, 1, 0}}},
    };
    for (const Interleaving& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Step> steps = c.steps;
        CRun run(c.appointments);
        EXPECT_EQ(CaseResult::Held, Drive(run, steps, nullptr, 0)) << run.Report();
    }
}

TEST(ReplyRoutingModelTest, EveryReplyReachesOnlyItsOwnRequest)
{
    testing_support::ActionTally tally(StepKinds(true));
    unsigned held = 0;
    unsigned failed = 0;
    for (const unsigned seed : testing_support::PropertySeeds(kFixedSeed, 1))
    {
        std::mt19937 random(seed);
        for (int index = 0; index < kCasesPerSeed; ++index)
        {
            const int appointments = 2 + static_cast<int>(random() % 3);
            const unsigned count = 8 + static_cast<unsigned>(random() % 33);
            std::vector<Step> steps;
            CRun run(appointments);
            const CaseResult result = Drive(run, steps, &random, count);
            tally.Add(run.Tally());
            if (result == CaseResult::Held)
            {
                ++held;
                continue;
            }
            ++failed;
            const std::vector<Step> smallest = testing_support::ShrinkSteps(
                steps, [appointments](const std::vector<Step>& fewer) { return Fails(appointments, fewer); });
            ADD_FAILURE() << "seed " << seed << ", case " << index << " (" << run.Report() << "), smallest case of "
                          << smallest.size() << " steps with " << appointments
                          << " appointments: " << Replay(appointments, smallest)
                          << "\n  as table steps: " << AsTableSteps(smallest);
            // The seed's later cases would only repeat the news; the next seed runs.
            break;
        }
    }
    std::printf("[ cases    ] reply routing model: %u held, %u failed (a failure ends its seed)\n", held, failed);
    // A failing case ends its seed's run: the kinds its later cases would have applied are not missed.
    if (failed == 0)
        tally.Finish("reply routing model");
    else
        tally.PrintSummary("reply routing model");
}

} // namespace
