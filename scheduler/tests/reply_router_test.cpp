// The reply router's rules where a table shows them more plainly than the generated interleavings, and
// its bookkeeping they do not reach: creates told apart by the options their meeting holds, a question
// the client refuses asked again a bounded number of times and the creates it was for left waiting,
// replies paired by count only where each means the same to any request, how many ended requests it
// keeps waiting for (the oldest is given up), what a client that is gone was handed, and which of two
// requests that mean the same, one of them ended, hears a success.
#include "scheduler/ClientReply.h"
#include "scheduler/IPCRequest.h"
#include "scheduler/ReplyRouter.h"
#include "records/Base64.h"
#include "framework/common/VandrelWebServiceModule/meeting.pb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

constexpr std::uintptr_t kClient = 0x1000;

using Steps = std::vector<std::wstring>;

std::wstring CreateText(const wchar_t* subject, const wchar_t* setting = L"{}")
{
    return std::wstring(L"1;;;;;;;;;;;;;;{\"apptInfo\":{\"subject\":\"") + subject +
           L"\",\"startTime\":\"1767261600\"},\"setting\":" + setting + L"}";
}

std::wstring UpdateText(const wchar_t* key, const wchar_t* subject)
{
    return std::wstring(L"2;;;;;;;;;;;;;;{\"meetingKey\":\"") + key + L"\",\"apptInfo\":{\"subject\":\"" + subject +
           L"\",\"startTime\":\"1767261600\"},\"setting\":{}}";
}

// The client's answer to a fetch of the meeting: its subject, the same start, and whether it mutes
// people as they join.
std::wstring FetchedMeeting(long long key, const char* subject, bool muteOnEntry = false)
{
    com::vandrel::webapp::proto::MeetingProto meeting;
    meeting.set_meeting_key(key);
    meeting.set_subject(subject);
    meeting.set_start_time(1767261600);
    meeting.set_extended_options(muteOnEntry ? 1 << 5 : 0);
    const std::string message = EncodeBase64Text(meeting.SerializeAsString());
    return std::to_wstring(key) + std::wstring(14, L';') + std::wstring(message.begin(), message.end());
}

// A router driven as the link drives it.
class CRouterScript
{
public:
    // Hands a request to the client; its number.
    unsigned HandOver(const std::wstring& payload, std::uintptr_t client = kClient)
    {
        const unsigned sequence = ++m_sequence;
        router.OnHandedOver(DescribeRoutedRequest(sequence, REQUEST_SCHEDULE, payload.c_str()), false);
        router.OnSent(sequence, client, 0);
        return sequence;
    }

    // What the link is to do, as text: "deliver #n" or "send <payload>"; a request of the link's own is
    // handed over as the link hands it over.
    Steps Take()
    {
        Steps steps;
        for (const RouteStep& step : router.TakeSteps())
        {
            if (step.kind == RouteStep::DeliverReply)
            {
                steps.push_back(L"deliver #" + std::to_wstring(step.sequence));
                continue;
            }
            steps.push_back(std::wstring(L"send ") + step.payload.GetString());
            const unsigned sequence = ++m_sequence;
            router.OnHandedOver(DescribeRoutedRequest(sequence, REQUEST_SCHEDULE, step.payload), true);
            router.OnSent(sequence, kClient, 0);
        }
        return steps;
    }

    // Routes a reply; what the link is to do.
    Steps Route(int id, const wchar_t* text)
    {
        router.Route(CClientReply::Read(id, text));
        return Take();
    }
    Steps Route(int id, const std::wstring& text) { return Route(id, text.c_str()); }

    Steps End(unsigned sequence)
    {
        router.OnEnded(sequence);
        return Take();
    }

    CReplyRouter router;

private:
    unsigned m_sequence = 0;
};

std::wstring Deliver(unsigned sequence)
{
    return L"deliver #" + std::to_wstring(sequence);
}

TEST(ReplyRouterTest, TheOldestEndedRequestIsGivenUpBeyondTheBound)
{
    CRouterScript script;
    const long long firstKey = 81000000100;
    for (size_t i = 0; i <= CReplyRouter::kMaxUnanswered; ++i)
        script.router.OnEnded(script.HandOver(L"3;" + std::to_wstring(firstKey + static_cast<long long>(i))));
    EXPECT_EQ(CReplyRouter::kMaxUnanswered, script.router.GetEndedCount());

    // The given-up delete's reply answers nobody; the next one's is still its own, and a delete a user
    // waits on is not given up however many ended ones there are.
    const unsigned waiting = script.HandOver(L"3;81000000001");
    EXPECT_EQ(Steps(), script.Route(3, L"81000000100"));
    EXPECT_EQ(CReplyRouter::kMaxUnanswered, script.router.GetEndedCount()) << "it was not waited for";
    EXPECT_EQ(Steps(), script.Route(3, L"81000000101"));
    EXPECT_EQ(CReplyRouter::kMaxUnanswered - 1, script.router.GetEndedCount());
    EXPECT_EQ(Steps{Deliver(waiting)}, script.Route(3, L"81000000001"));
}

TEST(ReplyRouterTest, WhatAClientThatIsGoneWasHandedIsAnsweredNoMore)
{
    CRouterScript script;
    script.router.OnEnded(script.HandOver(L"3;81000000007"));
    script.HandOver(L"3;81000000008");
    ASSERT_EQ(std::vector<std::uintptr_t>{kClient}, script.router.GetClientInstances());

    script.router.ForgetClientInstance(kClient, 0);
    EXPECT_EQ(0u, script.router.GetEndedCount());
    EXPECT_TRUE(script.router.GetClientInstances().empty());
    // A client started since can only answer what it was handed: an old meeting's reply is nobody's,
    // and a reply that names no meeting can only be the new request's.
    const unsigned fresh = script.HandOver(L"3;81000000009", kClient + 1);
    EXPECT_EQ(Steps(), script.Route(3, L"81000000008"));
    EXPECT_EQ(Steps{Deliver(fresh)}, script.Route(3, L"0;Error 3001"));
}

// Two requests that mean the same (creates, or updates of one meeting, that send the same appointment,
// from one appointment or two), one of which has ended: whichever was handed over first and in whichever
// order their two replies come, the user who waits hears the success and the ended one takes the
// failure. Of two new meetings, the waiting one takes the first and the other is deleted again.
TEST(ReplyRouterTest, AWaitingRequestHearsTheSuccessOfItsGroupAndAnEndedOneTheFailure)
{
    struct Kind
    {
        const char* name;
        int id;
        std::wstring payload;
        std::wstring success;
    };
    const Kind kinds[] = {
        {"creates", 1, CreateText(L"Team sync"), L"81000000002;Invitation"},
        {"updates", 2, UpdateText(L"81000000009", L"Team sync"), L"81000000009;Invitation"},
    };
    struct Other
    {
        const char* name;
        std::wstring reply;
        bool success; // a new meeting too (creates only)
    };
    const Other others[] = {
        {"a refusal", L"0;Error 3068", false},
        {"a reply without a key", L"Invitation", false},
        {"another new meeting", L"81000000003;Invitation", true},
    };
    for (const Kind& kind : kinds)
    {
        for (const Other& other : others)
        {
            for (const bool endedFirst : {true, false})
            {
                for (const bool successFirst : {true, false})
                {
                    if (other.success && kind.id != 1)
                        continue;
                    SCOPED_TRACE(std::string(kind.name) + ", " + other.name +
                                 (endedFirst ? ", the ended one handed over first" : ", the waiting one first") +
                                 (successFirst ? ", its success first" : ", the other reply first"));
                    CRouterScript script;
                    const unsigned earlier = script.HandOver(kind.payload);
                    const unsigned later = script.HandOver(kind.payload);
                    const unsigned waiting = endedFirst ? later : earlier;
                    script.router.OnEnded(endedFirst ? earlier : later);
                    const std::wstring replies[] = {successFirst ? kind.success : other.reply,
                                                    successFirst ? other.reply : kind.success};
                    const Steps first = script.Route(kind.id, replies[0]);
                    const Steps second = script.Route(kind.id, replies[1]);
                    if (other.success)
                    {
                        EXPECT_EQ(Steps{Deliver(waiting)}, first);
                        EXPECT_EQ(Steps{L"send 3;" + replies[1].substr(0, replies[1].find(L';'))}, second);
                        continue;
                    }
                    EXPECT_EQ(Steps{Deliver(waiting)}, successFirst ? first : second);
                    EXPECT_EQ(Steps(), successFirst ? second : first) << "the ended one takes it";
                }
            }
        }
    }
}

// Two creates of the same subject and start that sent different options: the options the new meeting
// holds, asked about, tell which create it was made for. A meeting that holds what neither sent decides
// nothing, and its reply waits.
TEST(ReplyRouterTest, CreatesOfTheSameSubjectAndStartAreToldApartByTheirOptions)
{
    struct Case
    {
        const char* name;
        bool heldMuteOnEntry;
        const wchar_t* muteSetting; // of the second create
        int taker;                  // 1 or 2; 0: nobody yet
    };
    const Case cases[] = {
        {"the meeting mutes, as the second create asked", true, L"{\"muteOnEntry\":true}", 2},
        {"the meeting does not mute, as the first create left it", false, L"{\"muteOnEntry\":true}", 1},
        {"both sent the same: one group, either may take it", false, L"{\"muteOnEntry\":false}", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRouterScript script;
        const unsigned first = script.HandOver(CreateText(L"Review", L"{\"muteOnEntry\":false}"));
        const unsigned second = script.HandOver(CreateText(L"Review", c.muteSetting));
        if (std::wstring(c.muteSetting) == L"{\"muteOnEntry\":false}")
        {
            EXPECT_EQ(Steps{Deliver(first)}, script.Route(1, L"81000000001;Invitation"));
            continue;
        }
        EXPECT_EQ(Steps{L"send 4;81000000001;"}, script.Route(1, L"81000000001;Invitation"));
        EXPECT_EQ(Steps{Deliver(c.taker == 1 ? first : second)},
                  script.Route(4, FetchedMeeting(81000000001, "Review", c.heldMuteOnEntry)));
    }
}

// The client refuses the link's question about a new meeting: it is asked again, kMaxCheckAsks times in
// all; then the two creates it could be for wait, and once both users stop waiting the meeting goes.
TEST(ReplyRouterTest, ARefusedQuestionIsAskedAgainThenTheCreatesWaitUntilCancelled)
{
    CRouterScript script;
    const unsigned b = script.HandOver(CreateText(L"Appt B v1"));
    const unsigned c = script.HandOver(CreateText(L"Appt C v1"));
    EXPECT_EQ(Steps{L"send 4;81000000003;"}, script.Route(1, L"81000000003;Invitation"));
    for (unsigned ask = 1; ask < CReplyRouter::kMaxCheckAsks; ++ask)
        EXPECT_EQ(Steps{L"send 4;81000000003;"}, script.Route(4, L"0;Error 4242")) << "asked again";
    EXPECT_EQ(Steps(), script.Route(4, L"0;Error 4242")) << "given up: nothing decides";
    EXPECT_EQ(1u, script.router.GetHeldCount());
    EXPECT_EQ(Steps(), script.End(b)) << "C may still be the one";
    EXPECT_EQ(Steps{L"send 3;81000000003"}, script.End(c)) << "every create it could be for ended";
    // B's own reply, late, is deleted as well; the reply held for one of them takes the other mark.
    EXPECT_EQ(Steps{L"send 3;81000000002"}, script.Route(1, L"81000000002;Invitation"));
    EXPECT_EQ(0u, script.router.GetHeldCount());
    EXPECT_EQ(0u, script.router.GetEndedCount());
}

// As many replies as requests they could all answer are paired when each means the same to any of them;
// a new meeting never is while a user waits on one of the creates.
TEST(ReplyRouterTest, RepliesArePairedByCountOnlyWhereEachMeansTheSame)
{
    struct Case
    {
        const char* name;
        const wchar_t* firstReply;
        const wchar_t* secondReply;
        bool paired;
    };
    const Case cases[] = {
        {"two refusals", L"0;Error 4242", L"0;Error 5555", true},
        {"a refusal and a new meeting", L"0;Error 4242", L"81000000002;Invitation", false},
        {"two new meetings", L"81000000001;Invitation", L"81000000002;Invitation", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRouterScript script;
        const unsigned b = script.HandOver(CreateText(L"Appt B v1"));
        const unsigned d = script.HandOver(CreateText(L"Appt D v1"));
        Steps steps = script.Route(1, c.firstReply);
        for (const std::wstring& step : script.Route(1, c.secondReply))
            steps.push_back(step);
        const auto delivered = [&steps](unsigned sequence) {
            return std::count(steps.begin(), steps.end(), Deliver(sequence)) == 1;
        };
        EXPECT_EQ(c.paired, delivered(b));
        EXPECT_EQ(c.paired, delivered(d));
    }
}

} // namespace
