#pragma once

// Which request a reply of the meeting client answers: the one rule the client link routes by. The
// link tells the router what it hands the client and what ends, hands it every reply read once
// (CClientReply), and carries out the steps it returns: a reply to deliver to a waiting request, or a
// request of the link's own to send.
//
//     router.OnHandedOver(DescribeRoutedRequest(sequence, kind, payload), false);
//     ...
//     router.Route(CClientReply::Read(id, text));
//     for (const RouteStep& step : router.TakeSteps()) ...
//
// Every request the client was handed expects one reply, and the router keeps that expectation until
// a reply is taken as the request's: while a user waits on it, after its operation ended (a mark, which
// drops its reply) and for the link's own requests. A reply goes to a request only when it can only be
// that request's reply, or when nothing can tell the requests it could answer apart:
//
// - Requests whose replies mean the same are one group: deletes and fetches of one meeting, updates of
//   one meeting that send the same subject and start, creates that send the same subject and start,
//   all profile requests, all conference-list requests. Within a group the oldest request takes the
//   reply (the client answers in the order it was asked, cancelled requests included); the other
//   waiting requests of a group share a fetch, profile or conference-list reply, and a delete's word
//   that the meeting is gone.
// - A reply that names a meeting (a fetched meeting, an update's or delete's key) can only answer that
//   meeting's requests; with none, it is dropped.
// - A reply that could answer several groups waits until it can only answer one: until the others are
//   answered, or until the client, asked about the meeting (a fetch by key names its meeting in the
//   reply), tells them apart. A create's new meeting, fetched, is matched by subject and start against
//   what each create sent; where that does not decide, the oldest create takes it. An updated meeting,
//   fetched, shows which update's subject and start it holds now; where it shows none, the reply
//   waits. A meeting that is still there was not the one a "meeting not found" reply was about; once
//   every meeting such a reply could be about is known gone, it ends the oldest request a user waits
//   on among them.
// - A created meeting whose create had ended is deleted again by the link.
//
// The client is taken to handle requests in the order it receives them; its replies may come late, in
// any order, or never. Expectations nobody waits on are kept until answered, at most kMaxUnanswered of
// them (the oldest is given up with a log line), and so are replies that wait (kMaxHeld). What was
// handed to a client that is gone (its window no longer exists) is given up at once: no reply of it
// can come any more. No clock is read here.

#include "scheduler/ClientReply.h"
#include "support/MyString.h"

#include <windows.h>

#include <cstdint>
#include <vector>

// What the router keeps of a request handed to the client.
struct RoutedRequest
{
    unsigned sequence = 0; // the link's number of the request
    int replyId = 0;       // the reply id that answers it
    CMyString payload;     // the request text
    CMyString meetingKey;  // the meeting of a fetch, update or delete
    CMyString subject;     // what a create or an update sends of its appointment
    CMyString startTime;
    unsigned requester = 0; // the appointment that asks (IKivoServiceCallback::GetRequester); 0: unknown
};
// The request of that kind and text as the router keeps it.
RoutedRequest DescribeRoutedRequest(unsigned sequence, int kind, const CMyString& payload,
                                    unsigned requester = 0);

// One thing for the link to do.
struct RouteStep
{
    enum Kind
    {
        DeliverReply,   // hand reply to the waiting request sequence (under the id it waits for)
        SendOwnRequest, // send payload as a schedule request of the link's own
    };
    Kind kind = DeliverReply;
    unsigned sequence = 0;
    CClientReply reply;
    CMyString payload;
};

class CReplyRouter
{
public:
    static constexpr size_t kMaxUnanswered = 64;
    static constexpr size_t kMaxHeld = 64;

    // The request is being handed to the client: a reply may come from now on (even before the send
    // returns). own: a request of the link's own, whose reply ends here.
    void OnHandedOver(const RoutedRequest& request, bool own);
    // The send returned: the client that has it (its window; 0 when unknown) and the time.
    void OnSent(unsigned sequence, std::uintptr_t clientInstance, ULONGLONG now);
    // The send failed: no reply comes.
    void OnSendFailed(unsigned sequence);
    // The request's operation ended before its reply was taken: a mark takes the reply when it comes.
    void OnEnded(unsigned sequence);
    // A reply delivered to a request whose operation ended before it received it (replyId: the id the
    // request waited for).
    void OnUndelivered(const CClientReply& reply, int replyId);
    // Routes one reply.
    void Route(const CClientReply& reply);
    // The clients requests were handed to, and forgetting one that is gone.
    std::vector<std::uintptr_t> GetClientInstances() const;
    void ForgetClientInstance(std::uintptr_t instance, ULONGLONG now);

    // What the link is to do, in order, since the last call.
    std::vector<RouteStep> TakeSteps();

    // Requests whose operation ended and whose reply is still to come.
    size_t GetEndedCount() const;
    // Requests of the link's own still to be answered.
    size_t GetOwnCount() const;
    // Replies waiting until they can only answer one group.
    size_t GetHeldCount() const { return m_held.size(); }

private:
    enum class Role
    {
        Waiting, // a user waits on it
        Ended,   // its operation ended: a mark
        Own,     // the link's own
    };
    struct Entry
    {
        RoutedRequest request;
        unsigned handover = 0; // the order in which the client was handed requests
        Role role = Role::Waiting;
        bool clean = true; // a check: no other fetch of its meeting was with the client when it went
        std::uintptr_t instance = 0;
        ULONGLONG sentAt = 0;
    };
    struct HeldReply
    {
        CClientReply reply;
        int family = 0;
        std::vector<unsigned> candidates; // the requests it could answer when it arrived
        unsigned arrival = 0;             // requests handed over before it arrived
        CMyString checkKey;               // the meeting the link asked the client about for it
    };
    // What replies showed of a meeting, as hand-over numbers: it was there when the client handled a
    // request handed over after existedAfter, and gone when it handled one handed over after goneAfter
    // (0: never seen so).
    struct MeetingFacts
    {
        CMyString key;
        unsigned existedAfter = 0;
        unsigned goneAfter = 0;
    };

    // The reply id family a reply answers: a "meeting gone" reply answers deletes under their id or an
    // id nothing waits for.
    int FamilyOf(const CClientReply& reply) const;
    static CMyString GroupOf(const Entry& entry);
    Entry* Find(unsigned sequence);
    const Entry* Find(unsigned sequence) const;
    std::vector<unsigned> Live(const HeldReply& held) const;
    std::vector<CMyString> GroupsOf(const std::vector<unsigned>& sequences) const;

    // Decides a reply among its candidates: taken by one group, or held.
    void Decide(HeldReply held);
    void Hold(HeldReply held);
    // The oldest candidate of the group takes the reply; the rest of the group shares what it may.
    unsigned OwnerOf(int family, const std::vector<unsigned>& group) const;
    void Attribute(const CClientReply& reply, int family, const std::vector<unsigned>& group);
    void Share(const CClientReply& reply, int family, const std::vector<unsigned>& group, unsigned owner);
    void Learn(const CClientReply& reply, int family, const std::vector<unsigned>& group);
    MeetingFacts& FactsOf(const CMyString& key);
    const MeetingFacts* FindFacts(const CMyString& key) const;
    // Whether the entry is shown not to be the request of a reply of that family that names no meeting:
    // a "not there" reply, when its meeting was there after the client handled it; a refused delete, when
    // its meeting was gone after it and no other delete of it came in between.
    bool IsRuledOut(const Entry& entry, const CClientReply& reply, int family) const;
    bool DeleteHandedOverAfter(const CMyString& key, unsigned handover) const;
    // The meetings a nameless reply could be about, when what the client says of them tells its requests
    // apart ("not there", or a refused delete).
    bool IsToldApartByMeetings(const CClientReply& reply, int family) const;
    void OnOwnReply(const Entry& check, const CClientReply& reply);
    void OnEndedReply(const Entry& mark, const CClientReply& reply, int family);
    // A held success resolved by the client's answer about its meeting (null: no usable answer).
    void ResolveByCheck(HeldReply& held, const CClientReply* meeting);
    void RequestCheck(const CMyString& key);
    // The link's question about a meeting will not be answered: what waited for it is decided without.
    void AbandonCheck(const Entry& check);
    // The newest of the candidates about the meeting that is not itself a question about it, and whether
    // the link asks the client about the meeting after that already.
    unsigned NewestAsking(const std::vector<unsigned>& live, const CMyString& key) const;
    bool IsCheckedAfter(const CMyString& key, unsigned handover) const;
    // The link's own fetch of a meeting: its question about it.
    static bool IsCheck(const Entry& entry);
    // Held replies that can now only answer one group are taken; repeats until nothing changes.
    void Reevaluate();
    bool TakeIfDecided(HeldReply& held);
    bool TakeByCount();
    bool AllKnownGone(const std::vector<unsigned>& live) const;
    void Remove(unsigned sequence);
    void GiveUp(unsigned sequence, const wchar_t* why, ULONGLONG now);
    void KeepWithinBounds(ULONGLONG now);
    void Deliver(unsigned sequence, const CClientReply& reply);
    void SendOwn(const CMyString& payload);
    static bool Contains(const std::vector<CMyString>& list, const CMyString& key);

    std::vector<Entry> m_entries;
    std::vector<HeldReply> m_held;
    std::vector<CMyString> m_requestedChecks; // asked for, not yet handed to the client
    std::vector<MeetingFacts> m_facts;
    struct HandedOverDelete
    {
        CMyString key;
        unsigned handover;
    };
    std::vector<HandedOverDelete> m_deletes; // the latest deletes handed over, answered or not
    std::vector<RouteStep> m_steps;
    unsigned m_handovers = 0;
    std::uintptr_t m_lastInstance = 0; // the client the last request went to
    ULONGLONG m_lastSentAt = 0;
};
