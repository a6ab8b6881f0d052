// The routing rule of the client link (CReplyRouter) against a model of the meeting client, over the
// generated interleavings of RoutingModel.h: several appointments create, update, fetch and delete their
// meetings and cancel their waits; the client handles each request as it gets it and answers late, in
// any order, refuses some, and leaves some replies unsent. The router decides with the replies read as
// the link reads them (CClientReply), and its own requests (asking the client about a meeting, deleting
// a meeting nobody holds) go to the same client. What must hold afterwards is in RoutingModel.h.
//
// The client is a model here, so that many cases run; reply_routing_road_test runs fewer through the real
// link and the stand-in client. Seeds: a fixed one in CI; OV_PROPERTY_SEEDS=<n> runs n seeds from it,
// OV_PROPERTY_SEED=<s> runs seed s (testing/PropertySeeds.h). A failure prints its seed and case and the
// smallest interleaving found that still fails (steps dropped one by one while it fails).
#include "RoutingModel.h"
#include "testing/PropertySeeds.h"
#include "scheduler/ClientReply.h"
#include "scheduler/IPCRequest.h"
#include "scheduler/ReplyRouter.h"
#include "records/Base64.h"
#include "framework/common/VandrelWebServiceModule/meeting.pb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace routing_model;

constexpr unsigned kFixedSeed = 5021;
constexpr int kCasesPerSeed = 400;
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
        ClientRecord::Request& request = m_record.requests[number];
        request.origin = origin;
        request.payload = payload;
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
            request.reply = Fetch(FieldOne(payload));
            break;
        }
        m_unsent.push_back(Unsent{number, operation, request.reply});
    }

    std::vector<Unsent>& UnsentReplies() { return m_unsent; }
    ClientRecord& Record() { return m_record; }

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
        if (refused)
            return L"0;Error 4242";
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
};

// One run of a case: the model client, the router, and the appointments, joined as the link joins them.
class CRun : public IClientSide
{
public:
    CRun() : m_appointments(*this) {}

    // Runs the steps, then lets the client send every reply it has left; false when something broke.
    bool Execute(const std::vector<Step>& steps)
    {
        for (const Step& step : steps)
        {
            if (!Apply(step))
                return false;
        }
        for (int round = 0; round < 10000 && !m_client.UnsentReplies().empty(); ++round)
        {
            if (!Answer(0))
                return false;
        }
        return m_appointments.CheckEnd();
    }

    std::string Report() const
    {
        std::ostringstream text;
        text << m_appointments.Problem() << "\n";
        for (const std::string& line : m_appointments.TraceLines())
            text << "  " << line << "\n";
        return text.str();
    }

    unsigned Send(int appointment, const std::wstring& payload, bool refused) override
    {
        return HandOver(appointment, payload, refused);
    }
    void End(int, unsigned request) override { m_router.OnEnded(request); }
    const ClientRecord& Record() override { return m_client.Record(); }

private:
    bool Apply(const Step& step)
    {
        std::vector<CModelClient::Unsent>& unsent = m_client.UnsentReplies();
        switch (step.kind)
        {
        case Step::Start:
            return m_appointments.Start(static_cast<int>(step.a % kAppointments), step.b) && RunRouterSteps();
        case Step::Answer:
            return unsent.empty() || Answer(step.a % unsent.size());
        case Step::Lose:
            if (!unsent.empty())
            {
                const size_t position = step.a % unsent.size();
                m_appointments.Trace("the reply of #" + std::to_string(unsent[position].request) +
                                     " is never sent");
                m_client.Record().lost.insert(unsent[position].request);
                unsent.erase(unsent.begin() + static_cast<std::ptrdiff_t>(position));
            }
            return true;
        case Step::Cancel:
            m_appointments.Cancel(static_cast<int>(step.a % kAppointments));
            return true;
        }
        return true;
    }

    unsigned HandOver(int origin, const std::wstring& payload, bool refused)
    {
        const unsigned number = ++m_requests;
        const unsigned requester = origin < 0 ? 0 : static_cast<unsigned>(origin) + 1;
        m_router.OnHandedOver(DescribeRoutedRequest(number, REQUEST_SCHEDULE, payload.c_str(), requester),
                              origin < 0);
        m_client.Handle(number, origin, payload, refused);
        m_router.OnSent(number, 1, 0);
        const std::string who = origin < 0 ? "the link" : "appointment " + std::to_string(origin);
        m_appointments.Trace("#" + std::to_string(number) + " " + who + ": " +
                             CAppointments::Describe(payload) + (refused ? " (refused)" : "") + " -> " +
                             Narrow(m_client.Record().requests[number].reply.substr(0, 24)));
        return number;
    }

    bool Answer(size_t position)
    {
        std::vector<CModelClient::Unsent>& unsent = m_client.UnsentReplies();
        const CModelClient::Unsent reply = unsent[position];
        unsent.erase(unsent.begin() + static_cast<std::ptrdiff_t>(position));
        m_appointments.Trace("the reply of #" + std::to_string(reply.request) + " arrives");
        m_router.Route(CClientReply::Read(reply.id, reply.text.c_str()));
        return RunRouterSteps();
    }

    bool RunRouterSteps()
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
    CAppointments m_appointments;
    unsigned m_requests = 0;
};

bool Fails(const std::vector<Step>& steps)
{
    CRun run;
    return !run.Execute(steps);
}

TEST(ReplyRoutingModelTest, EveryReplyReachesOnlyItsOwnRequest)
{
    for (const unsigned seed : testing_support::PropertySeeds(kFixedSeed, 1))
    {
        std::mt19937 random(seed);
        for (int index = 0; index < kCasesPerSeed; ++index)
        {
            const std::vector<Step> steps = GenerateSteps(random, true);
            if (!Fails(steps))
                continue;
            const std::vector<Step> smallest = testing_support::ShrinkSteps(steps, &Fails);
            CRun run;
            run.Execute(smallest);
            ADD_FAILURE() << "seed " << seed << ", case " << index << ", smallest case of " << smallest.size()
                          << " steps: " << run.Report();
            return;
        }
    }
}

} // namespace
