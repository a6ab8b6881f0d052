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
// drops its reply) and for the link's own requests. The client's replies may come late, in any order,
// or never, so the order of the requests never decides which one a reply answers; only what the client
// said does:
//
// - Requests whose replies mean the same are one group, and any of them may take the reply: deletes and
//   fetches of one meeting; updates of one meeting that send the same subject, start and options;
//   creates that send the same subject, start and options (a swap between two of them leaves each with
//   an identical meeting); all profile requests, all conference-list requests. The other waiting
//   requests of a group share a fetch, profile or conference-list reply, and a delete's word that the
//   meeting is gone.
// - A reply that names a meeting (a fetched meeting, an update's or delete's key) can only answer that
//   meeting's requests; with none, it is dropped.
// - A reply that could answer several groups waits until it can only answer one, because
//   - every other candidate took a reply that was itself decided;
//   - the client, asked about the meeting (a fetch by key names its meeting in the reply), tells them
//     apart: a create's new meeting holds the subject and start (then the options) of one group's
//     creates, an updated meeting those of one group's updates; a meeting that is still there was not
//     the one a "meeting not found" reply was about, one gone after a refused delete went by a later
//     request; where the meeting holds what no single group sent, the reply waits;
//   - as many replies of one kind wait as requests they could all answer, and every one of them means
//     the same to any of those requests (all failures, where "not there" fails all but a delete as a
//     refusal does; or all "not there" to deletes): they are paired by count, and replies of two kinds
//     so paired teach nothing of their meetings. Successes are never paired so, unless nobody waits on
//     any of the requests. Where they do not all mean the same, a waiting request that every one of
//     them that could be its own means the same to (a failure) has that answer at once.
//   A question the client refuses or leaves unanswered (given up, or sent to a client that is gone) is
//   asked again, at most kMaxCheckAsks times a meeting, then given up with a log line; the requests the
//   reply could answer keep waiting, and their users can cancel them.
// - A meeting created for a create that had ended, or whose every possible create has ended, is
//   deleted again by the link.
//
// Expectations nobody waits on are kept until answered, at most kMaxUnanswered of them (the oldest is
// given up with a log line), and so are replies that wait (kMaxHeld). What was handed to a client that
// is gone (its window no longer exists) is given up at once: no reply of it can come any more. No
// clock is read here.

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
    CMyString options;     // and of its options (GetCommitOptions)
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
    // How often the link asks the client about one meeting before it gives up telling replies apart.
    static constexpr unsigned kMaxCheckAsks = 3;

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
        bool disposed = false;            // its new meeting was deleted: nobody waits on its creates
    };
    // How often the link asked the client about a meeting some waiting reply needs told apart.
    struct CheckAsks
    {
        CMyString key;
        unsigned asks = 0;
        bool givenUp = false;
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
    // The group takes the reply: one request of it (any, they mean the same) and the rest shares what it
    // may. disposed: a new meeting the reply brings was deleted already; learn: what the reply says of the
    // group's meeting is true of it.
    unsigned OwnerOf(int family, const std::vector<unsigned>& group) const;
    void Attribute(const CClientReply& reply, int family, const std::vector<unsigned>& group,
                   bool disposed = false, bool learn = true);
    void Share(const CClientReply& reply, int family, const std::vector<unsigned>& group, unsigned owner);
    void Learn(const CClientReply& reply, int family, const std::vector<unsigned>& group);
    unsigned EarliestOf(const std::vector<unsigned>& group) const;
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
    // earliest: the oldest hand-over among the requests the reply could be of.
    void OnOwnReply(const Entry& check, const CClientReply& reply, bool learn, unsigned earliest);
    void OnEndedReply(const Entry& mark, const CClientReply& reply, int family, bool disposed);
    // A held reply narrowed to the one group whose requests sent what the fetched meeting holds.
    void Narrow(HeldReply& held, const CClientReply& meeting);
    // Asks the client about the meeting (counted against kMaxCheckAsks).
    void RequestCheck(const CMyString& key);
    // The client's answer about the meeting told nothing: asked again while a waiting reply needs it.
    void AskAgain(const CMyString& key);
    bool NeedsCheck(const CMyString& key) const;
    CheckAsks& AsksOf(const CMyString& key);
    // The link's question about a meeting will not be answered.
    void AbandonCheck(const Entry& check);
    // The newest of the candidates about the meeting that is not itself a question about it, and whether
    // the link asks the client about the meeting after that already.
    unsigned NewestAsking(const std::vector<unsigned>& live, const CMyString& key) const;
    bool IsCheckedAfter(const CMyString& key, unsigned handover) const;
    // The link's own fetch of a meeting: its question about it.
    static bool IsCheck(const Entry& entry);
    // Held replies that are decided now are taken; repeats until nothing changes.
    void Reevaluate();
    bool TakeIfDecided(HeldReply& held);
    bool TakeByCount();
    // The requests of the replies that wait on the same requests as held[index] and those they share.
    std::vector<unsigned> SharedCandidates(size_t index) const;
    bool IsPairableByCount(const std::vector<size_t>& replies, const std::vector<unsigned>& requests) const;
    // Of requests whose replies are all among the held replies, one a user waits on that every reply
    // that could be its own means the same to has it delivered, and stays as a mark.
    bool EndWaitByCount(const std::vector<size_t>& replies, const std::vector<unsigned>& requests);
    // New meetings held while every create they could be for has ended are deleted at once.
    void DisposeUnwanted();
    bool AllKnownGone(const std::vector<unsigned>& live) const;
    void Remove(unsigned sequence);
    void GiveUp(unsigned sequence, const wchar_t* why, ULONGLONG now, bool askAgain = true);
    void KeepWithinBounds(ULONGLONG now);
    void Deliver(unsigned sequence, const CClientReply& reply);
    void SendOwn(const CMyString& payload);
    static bool Contains(const std::vector<CMyString>& list, const CMyString& key);

    std::vector<Entry> m_entries;
    std::vector<HeldReply> m_held;
    std::vector<CMyString> m_requestedChecks; // asked for, not yet handed to the client
    std::vector<CheckAsks> m_checkAsks;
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
