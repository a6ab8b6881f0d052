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
// - What the waiting replies could be is worked out over all of them at once (CReplyMatching): each is
//   the reply of one request it could answer, and no request has two. A reply waits until, in every
//   such assignment, it answers requests of one group only; a reply left no request by the replies
//   before it is dropped. A refusal is the client's answer to one request: a request a user waits on
//   takes it only where it could be nobody else's, and it is never shared.
// - Which request of a group takes a reply changes nothing for its meeting, and whether one has ended
//   must not decide what a user hears either: a success goes to a request a user waits on before one
//   that has ended, a failure to one that has ended before one a user waits on (TakerAmong). Where
//   another waiting reply could be only the waiting one's, the reply waits until that one is decided or
//   no answer of the client can change what the replies could be, then goes as the rule says where
//   that leaves everyone else what they could hear.
// - A reply that could answer several groups waits until it can only answer one, because
//   - every other candidate took a reply that was itself decided;
//   - the client, asked about the meeting (a fetch by key names its meeting in the reply), tells them
//     apart: a create's new meeting holds the subject and start (then the options) of one group's
//     creates; an updated meeting shows the one update applied last, which succeeded and so takes one
//     of the waiting successes of the meeting; a meeting that is still there was not the one a
//     "meeting not found" reply was about, one gone after a refused delete went by a later request
//     (later than the earliest request of the group whose reply a request may have taken in its
//     place); where the meeting holds what no single group sent, the reply waits;
//   - the meetings it could be about are all gone: "not there" is then the true answer of every request
//     a user waits on among them, which keeps waiting, as a mark, for its own;
//   - as many replies of one kind wait as requests they could all answer, and every one of them means
//     the same to any of those requests (all failures, where "not there" fails all but a delete as a
//     refusal does; or all "not there" to deletes): they are paired by count, and replies of two kinds
//     so paired teach nothing of their meetings. Successes are never paired so, unless nobody waits on
//     any of the requests. Where they do not all mean the same, a waiting request that every one of
//     them that could be its own means the same to (a failure), or that all say the very same, has that
//     answer at once.
//   A question the client refuses or leaves unanswered (given up) is asked again, at most kMaxCheckAsks
//   times a meeting, then given up with a log line (one no client took is not: asking would start the
//   client; a later reply that needs it asks afresh); the requests the
//   reply could answer keep waiting, and their users can cancel them.
// - A meeting created for a create that had ended, or whose every possible create has ended, is
//   deleted again by the link.
//
// Expectations nobody waits on are kept until answered, at most kMaxUnanswered of them (the oldest is
// given up with a log line), and so are replies that wait (kMaxHeld). What was handed to a client that
// is gone (its window no longer exists) is given up at once: no reply of it can come any more. No
// clock is read here.

#include "scheduler/ClientReply.h"
#include "scheduler/ReplyMatching.h"
#include "support/MyString.h"

#include <windows.h>

#include <cstdint>
#include <utility>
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
};
// The request of that kind and text as the router keeps it.
RoutedRequest DescribeRoutedRequest(unsigned sequence, int kind, const CMyString& payload);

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
    // Requests whose reply is still expected: waited on, ended or the link's own.
    size_t GetExpectedCount() const;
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
        // The handovers of the requests whose reply it may take: its own, and those of its group that
        // took a reply in its place (their own reply may be the one still to come).
        std::vector<unsigned> standsFor;
        Role role = Role::Waiting;
        std::uintptr_t instance = 0;
        ULONGLONG sentAt = 0;
    };
    struct HeldReply
    {
        CClientReply reply;
        int family = 0;
        std::vector<unsigned> candidates; // the requests it could answer when it arrived
        // When each of those was handed over, and its meeting: the reply was made as the client handled
        // one of them, whichever a later choice among them gives it to.
        std::vector<std::pair<CMyString, unsigned>> handovers;
        unsigned arrival = 0;             // requests handed over before it arrived
        unsigned serial = 0;              // the order in which replies arrived
        CMyString checkKey;               // the meeting the link asked the client about for it
        bool disposed = false;            // its new meeting was deleted: nobody waits on its creates
        bool shared = false;              // the waiting requests it could answer had what they share of it
    };
    // How often the link asked the client about a meeting some waiting reply needs told apart.
    struct CheckAsks
    {
        CMyString key;
        unsigned asks = 0;
        bool givenUp = false;
    };
    // What replies showed of a meeting, as hand-over numbers: it was there when the client handled a
    // request handed over at existedAfter or later, and gone when it handled one handed over at
    // goneAfter or later (0: never seen so).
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

    // What the held replies could be, given that each is the reply of one request it could answer and no
    // request has two (index i of each list: m_held[i]).
    struct Analysis
    {
        explicit Analysis(size_t requestCount) : matching(requestCount) {}
        std::vector<unsigned> requests;              // the matching's requests: the entries' sequences
        std::vector<std::vector<unsigned>> live;     // what each could answer (Live)
        std::vector<size_t> placed;                  // its reply in the matching; kNone: no room left for it
        std::vector<std::vector<unsigned>> possible; // the requests it answers in some assignment of them all
        CReplyMatching matching;
    };
    Analysis Analyse() const;
    // The same where each held reply could answer only the requests live gives it.
    Analysis Analyse(const std::vector<std::vector<unsigned>>& live) const;
    // What the request (its index in the analysis) may hear over every assignment of the held replies:
    // the outcome of each reply it takes in some of them, and "none" where one leaves it without.
    std::vector<CMyString> PossibleOutcomes(const Analysis& analysis, size_t request) const;
    // Giving held reply index to the request leaves every request outside the group what it could hear.
    bool LeavesOthersAsTheyWere(const Analysis& now, size_t index, unsigned sequence,
                                const std::vector<unsigned>& group) const;

    // Asks the client what tells the requests of a reply that waits apart.
    void AskAbout(unsigned serial);
    void Hold(const HeldReply& held);
    // The group takes the reply: owner (one of group, which all mean the same) and the rest shares what it
    // may. learn: what the reply says of the group's meeting is true of it.
    void Attribute(const HeldReply& held, const std::vector<unsigned>& group, unsigned owner, bool learn);
    // The group's other requests stand, from now on, for those the one that took a reply stood for.
    void PassStandIns(const Entry& taken, const std::vector<unsigned>& group);
    // The request of the group that takes held reply index, as TakerAmong orders them, among those that
    // leave every other held reply each request it could still answer (or, in a settled part, every other
    // request what it could hear); 0 when no one may yet.
    unsigned OwnerOf(const Analysis& now, size_t index, const std::vector<unsigned>& group) const;
    std::vector<unsigned> LeastWanted(const Analysis& now, size_t index, const std::vector<unsigned>& group) const;
    // Which of requests whose replies mean the same takes the held reply, where whether one has ended
    // must not decide what a user hears: a success goes to a request a user waits on before one that has
    // ended (or is the link's own), a failure to those before one a user waits on, and a refusal to a
    // request a user waits on only when it is alone (the only request the reply could answer); among
    // the rest, the oldest. 0: none may.
    unsigned TakerAmong(const std::vector<unsigned>& alike, const HeldReply& held, bool alone) const;
    // Delivers the reply to the waiting requests of the group that share it; how many.
    size_t Share(const CClientReply& reply, int family, const std::vector<unsigned>& group, unsigned owner,
                 bool knownGone = false);
    void Learn(const HeldReply& held, const std::vector<unsigned>& group);
    // The earliest handover of a request of the meeting the reply could answer when it arrived.
    static unsigned EarliestPossible(const HeldReply& held, const CMyString& key);
    MeetingFacts& FactsOf(const CMyString& key);
    const MeetingFacts* FindFacts(const CMyString& key) const;
    // Whether the entry is shown not to be the request of a reply of that family that names no meeting:
    // a "not there" reply, when its meeting was there after the client handled it; a refused delete, when
    // its meeting was gone after it and no other delete of it came in between.
    bool IsRuledOut(const Entry& entry, const HeldReply& held) const;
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
    // Held replies that are decided now are taken; repeats until nothing changes. Each step below makes
    // one change and says so.
    void Reevaluate();
    // A held reply no assignment has room for (the replies before it take every request it could answer).
    bool DropUnplaced(const Analysis& now);
    // A held reply whose every possible request means the same is taken by one of them.
    bool TakeDecided(const Analysis& now);
    bool ShareOnce(HeldReply& held, const std::vector<unsigned>& group, bool knownGone = false);
    bool AllKnownGone(const std::vector<unsigned>& live) const;
    // A request a user waits on whose reply has come, where each held reply that could be it means the
    // same failure, has it delivered and stays as a mark.
    bool EndWaitsOnOneMeaning(const Analysis& now);
    // Held replies (indexes) and the requests they could answer, joined by what each could answer.
    struct Part
    {
        std::vector<size_t> replies;
        std::vector<unsigned> requests;
    };
    std::vector<Part> PartsOf(const Analysis& now) const;
    // Held reply index is in a part of as many replies as requests, so that each request there takes one
    // of them and no later reply can, and nothing the client says narrows what the others could answer.
    bool IsSettled(const Analysis& now, size_t index) const;
    // Nothing the client says of a meeting narrows what the held reply could answer: only other replies
    // taken do.
    bool IsFinal(const HeldReply& held) const;
    // Held replies and as many requests that only they could answer, and only those, are paired.
    bool PairByCount(const Analysis& now);
    bool IsPairable(const std::vector<size_t>& replies, const std::vector<unsigned>& requests) const;
    // New meetings held while every create they could be for has ended are deleted at once.
    void DisposeUnwanted();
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
    unsigned m_replies = 0;
    std::uintptr_t m_lastInstance = 0; // the client the last request went to
    ULONGLONG m_lastSentAt = 0;
};
