// The reply router's bookkeeping that the generated interleavings do not reach: how many ended
// requests it keeps waiting for (the oldest is given up), what a client that is gone was handed, and an
// appointment asking again for what it asked before.
#include "scheduler/ClientReply.h"
#include "scheduler/IPCRequest.h"
#include "scheduler/ReplyRouter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

constexpr std::uintptr_t kClient = 0x1000;

using Steps = std::vector<std::wstring>;

std::wstring CreateText(const wchar_t* subject)
{
    return std::wstring(L"1;;;;;;;;;;;;;;{\"apptInfo\":{\"subject\":\"") + subject +
           L"\",\"startTime\":\"1767261600\"},\"setting\":{}}";
}

// A router driven as the link drives it.
class CRouterScript
{
public:
    // Hands a request of the requester to the client; its number.
    unsigned HandOver(const std::wstring& payload, unsigned requester = 0, std::uintptr_t client = kClient)
    {
        const unsigned sequence = ++m_sequence;
        router.OnHandedOver(DescribeRoutedRequest(sequence, REQUEST_SCHEDULE, payload.c_str(), requester),
                            false);
        router.OnSent(sequence, client, 0);
        return sequence;
    }

    // Routes a reply; what the link is to do, as text: "deliver #n" or "send <payload>".
    Steps Route(int id, const wchar_t* text)
    {
        router.Route(CClientReply::Read(id, text));
        Steps steps;
        for (const RouteStep& step : router.TakeSteps())
        {
            if (step.kind == RouteStep::DeliverReply)
                steps.push_back(L"deliver #" + std::to_wstring(step.sequence));
            else
                steps.push_back(std::wstring(L"send ") + step.payload.GetString());
        }
        return steps;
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
    const unsigned fresh = script.HandOver(L"3;81000000009", 0, kClient + 1);
    EXPECT_EQ(Steps(), script.Route(3, L"81000000008"));
    EXPECT_EQ(Steps{Deliver(fresh)}, script.Route(3, L"0;Error 3001"));
}

// Two creates that send the same appointment: the client answers them in the order it was asked, so the
// older takes the first reply and its meeting is deleted again. But when the same appointment asked
// again and waits, the meeting made for it ends its wait, whichever create it was made for, and the
// other is deleted again.
TEST(ReplyRouterTest, AnAppointmentThatAsksAgainTakesTheReplyBeforeItsEndedRequest)
{
    struct Case
    {
        const char* name;
        unsigned firstRequester;
        unsigned againRequester;
        bool waitingTakesFirst;
    };
    const Case cases[] = {
        {"the same appointment", 7, 7, true},
        {"another appointment with the same subject and start", 7, 8, false},
        {"requests that do not say whose they are", 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRouterScript script;
        script.router.OnEnded(script.HandOver(CreateText(L"Review"), c.firstRequester));
        const unsigned again = script.HandOver(CreateText(L"Review"), c.againRequester);
        EXPECT_EQ(c.waitingTakesFirst ? Steps{Deliver(again)} : Steps{L"send 3;81000000001"},
                  script.Route(1, L"81000000001;Invitation"));
        EXPECT_EQ(c.waitingTakesFirst ? Steps{L"send 3;81000000002"} : Steps{Deliver(again)},
                  script.Route(1, L"81000000002;Invitation"));
    }
}

} // namespace
