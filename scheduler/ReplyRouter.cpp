#include "scheduler/ReplyRouter.h"

#include "scheduler/IPCRequest.h"
#include "scheduler/ReplyMatching.h"
#include "scheduler/RequestTexts.h"
#include "support/Log.h"

#include <algorithm>

namespace
{

bool IsMeetingFamily(int family)
{
    return family == OperationUpdateMeeting || family == OperationDeleteMeeting ||
           family == OperationFetchMeeting;
}

// Replies every request of a group may take alike: they bring what is there, and change nothing.
bool IsSharedFamily(int family)
{
    return family == OperationFetchMeeting || family == OperationFetchProfile ||
           family == OperationFetchPacList;
}

bool ContainsSequence(const std::vector<unsigned>& list, unsigned sequence)
{
    return std::find(list.begin(), list.end(), sequence) != list.end();
}

// The appointment and options a create or update sent, as a part of its group.
CMyString ContentOf(const RoutedRequest& request)
{
    if (request.subject.IsEmpty() && request.startTime.IsEmpty() && request.options.IsEmpty())
        return CMyString();
    CMyString content(L"s:");
    content += request.subject;
    content += L"\nt:";
    content += request.startTime;
    content += L"\no:";
    content += request.options;
    return content;
}

// The meeting the client returned holds the subject and start the request sent (what it did not send
// cannot differ).
bool AppointmentMatches(const RoutedRequest& request, const CClientReply& meeting)
{
    return (request.subject.IsEmpty() || request.subject == meeting.GetReturnedSubject()) &&
           (request.startTime.IsEmpty() || request.startTime == meeting.GetReturnedStart());
}

bool OptionsMatch(const RoutedRequest& request, const CClientReply& meeting)
{
    return HoldsSentOptions(request.options, meeting.GetReturnedOptions());
}

// What a reply means to any request of its family that it answers, where that is the same for all.
enum class Outcome
{
    Failure,  // a refusal or an unusable reply: the request failed, nothing learnt of a meeting
    NotThere, // the request's meeting is not there
    Success,  // a new meeting, or a meeting named: it belongs to one request's meeting
};

// What a reply means to a request it answers, where replies of two outcomes mean the same to it: "not
// there" fails every request but a delete, as a refusal does.
Outcome FailureOrOutcomeOf(const CClientReply& reply, int family);

Outcome OutcomeOf(const CClientReply& reply, int family)
{
    if (reply.IsMeetingGone())
        return Outcome::NotThere;
    const bool success = family == OperationCreateMeeting ? !reply.GetCreatedKey().IsEmpty()
                                                          : reply.NamesAnyMeeting();
    return success ? Outcome::Success : Outcome::Failure;
}

Outcome FailureOrOutcomeOf(const CClientReply& reply, int family)
{
    const Outcome outcome = OutcomeOf(reply, family);
    return outcome == Outcome::NotThere && family != OperationDeleteMeeting ? Outcome::Failure : outcome;
}

// The client refused the request: true of it alone, unlike what it says of a meeting.
bool IsRefusalOfOne(const CClientReply& reply)
{
    return reply.IsRefusal() && !reply.IsMeetingGone();
}

// The reply tells the request of its family that takes it that it failed.
bool IsFailureTo(const CClientReply& reply, int family)
{
    if (family == OperationCreateMeeting || IsMeetingFamily(family))
        return FailureOrOutcomeOf(reply, family) == Outcome::Failure;
    return reply.IsRefusal();
}

ULONGLONG SecondsBetween(ULONGLONG earlier, ULONGLONG later)
{
    return later > earlier ? (later - earlier) / 1000 : 0;
}

} // namespace

RoutedRequest DescribeRoutedRequest(unsigned sequence, int kind, const CMyString& payload)
{
    RoutedRequest request;
    request.sequence = sequence;
    request.replyId = ExpectedReplyId(kind, payload);
    request.payload = payload;
    request.meetingKey = GetRequestMeetingKey(kind, payload);
    if (kind == REQUEST_SCHEDULE &&
        (request.replyId == OperationCreateMeeting || request.replyId == OperationUpdateMeeting))
    {
        GetCommitAppointment(payload, request.subject, request.startTime);
        request.options = GetCommitOptions(payload);
    }
    return request;
}

// ---------------------------------------------------------------------------------------------------
// What the link reports

void CReplyRouter::OnHandedOver(const RoutedRequest& request, bool own)
{
    Entry entry;
    entry.request = request;
    entry.handover = ++m_handovers;
    entry.standsFor = {entry.handover};
    entry.role = own ? Role::Own : Role::Waiting;
    if (own && request.replyId == OperationFetchMeeting)
    {
        m_requestedChecks.erase(
            std::remove(m_requestedChecks.begin(), m_requestedChecks.end(), request.meetingKey),
            m_requestedChecks.end());
    }
    if (request.replyId == OperationDeleteMeeting)
    {
        constexpr size_t kRememberedDeletes = 256;
        if (m_deletes.size() >= kRememberedDeletes)
            m_deletes.erase(m_deletes.begin());
        m_deletes.push_back(HandedOverDelete{request.meetingKey, entry.handover});
    }
    m_entries.push_back(entry);
}

void CReplyRouter::OnSent(unsigned sequence, std::uintptr_t clientInstance, ULONGLONG now)
{
    m_lastSentAt = now;
    if (Entry* entry = Find(sequence))
    {
        entry->instance = clientInstance;
        entry->sentAt = now;
    }
    if (clientInstance != 0 && clientInstance != m_lastInstance)
    {
        // Another client answers from now on: what the last one said of meetings is not taken on its word.
        if (m_lastInstance != 0)
            m_facts.clear();
        m_lastInstance = clientInstance;
    }
    KeepWithinBounds(now);
}

void CReplyRouter::OnSendFailed(unsigned sequence)
{
    const Entry* entry = Find(sequence);
    if (!entry)
        return;
    const Entry failed = *entry;
    Remove(sequence);
    // No client took it: asking again would only start one. A later reply that needs the meeting told
    // apart asks afresh.
    if (IsCheck(failed))
        LOG_INFO << L"the link's question #" << sequence << L" was not taken by a client";
    Reevaluate();
}

void CReplyRouter::OnEnded(unsigned sequence)
{
    Entry* entry = Find(sequence);
    if (!entry || entry->role != Role::Waiting)
        return;
    entry->role = Role::Ended;
    LOG_INFO << L"request #" << sequence << L" ended before its reply: the reply is dropped when it comes";
    KeepWithinBounds(m_lastSentAt);
}

void CReplyRouter::OnUndelivered(const CClientReply& reply, int replyId)
{
    if (replyId == OperationCreateMeeting && !reply.GetCreatedKey().IsEmpty())
    {
        LOG_WARNING
            << L"a meeting was created for a create that ended before it heard so: it is deleted again";
        CMyString request;
        if (BuildDeleteRequest(reply.GetCreatedKey(), request))
            SendOwn(request);
    }
}

std::vector<std::uintptr_t> CReplyRouter::GetClientInstances() const
{
    std::vector<std::uintptr_t> instances;
    for (const Entry& entry : m_entries)
    {
        if (entry.instance != 0 &&
            std::find(instances.begin(), instances.end(), entry.instance) == instances.end())
            instances.push_back(entry.instance);
    }
    return instances;
}

void CReplyRouter::ForgetClientInstance(std::uintptr_t instance, ULONGLONG now)
{
    std::vector<unsigned> lost;
    for (const Entry& entry : m_entries)
    {
        if (entry.instance == instance)
            lost.push_back(entry.request.sequence);
    }
    for (unsigned sequence : lost)
        GiveUp(sequence, L"the client it was handed to is gone", now, false);
    Reevaluate();
}

std::vector<RouteStep> CReplyRouter::TakeSteps()
{
    std::vector<RouteStep> steps;
    steps.swap(m_steps);
    return steps;
}

size_t CReplyRouter::GetEndedCount() const
{
    return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(),
                                             [](const Entry& entry) { return entry.role == Role::Ended; }));
}

size_t CReplyRouter::GetExpectedCount() const
{
    return m_entries.size();
}

size_t CReplyRouter::GetOwnCount() const
{
    return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(),
                                             [](const Entry& entry) { return entry.role == Role::Own; }));
}

// ---------------------------------------------------------------------------------------------------
// Routing

int CReplyRouter::FamilyOf(const CClientReply& reply) const
{
    const int id = reply.GetId();
    if (!reply.IsMeetingGone() || id == OperationDeleteMeeting)
        return id;
    const bool awaited = std::any_of(m_entries.begin(), m_entries.end(),
                                     [id](const Entry& entry) { return entry.request.replyId == id; });
    return awaited ? id : static_cast<int>(OperationDeleteMeeting);
}

CMyString CReplyRouter::GroupOf(const Entry& entry)
{
    const RoutedRequest& request = entry.request;
    switch (request.replyId)
    {
    case OperationCreateMeeting: {
        // Creates that sent nothing to tell them by are each a group of their own.
        const CMyString content = ContentOf(request);
        if (!content.IsEmpty())
            return content;
        CMyString alone;
        alone.Format(L"#%u", request.sequence);
        return alone;
    }
    case OperationUpdateMeeting: {
        CMyString group(request.meetingKey);
        group += L"\n";
        group += ContentOf(request);
        return group;
    }
    case OperationDeleteMeeting:
    case OperationFetchMeeting:
        return request.meetingKey;
    default:
        return CMyString();
    }
}

void CReplyRouter::Route(const CClientReply& reply)
{
    const int family = FamilyOf(reply);
    HeldReply held;
    held.reply = reply;
    held.family = family;
    held.arrival = m_handovers;
    held.serial = ++m_replies;
    for (const Entry& entry : m_entries)
    {
        if (entry.request.replyId != family)
            continue;
        if (reply.NamesAnyMeeting() && !reply.NamesMeeting(entry.request.meetingKey))
            continue;
        held.candidates.push_back(entry.request.sequence);
        held.handovers.emplace_back(entry.request.meetingKey,
                                    *std::min_element(entry.standsFor.begin(), entry.standsFor.end()));
    }
    if (held.candidates.empty())
    {
        if (reply.NamesAnyMeeting())
            LOG_INFO << L"reply " << reply.GetId() << L" names a meeting no request asks about: dropped";
        else
            LOG_INFO << L"reply " << reply.GetId() << L" matches no request: dropped";
        return;
    }
    Hold(held);
    Reevaluate();
    AskAbout(held.serial);
}

void CReplyRouter::AskAbout(unsigned serial)
{
    const Analysis now = Analyse();
    size_t index = 0;
    while (index < m_held.size() && m_held[index].serial != serial)
        ++index;
    if (index == m_held.size())
        return;
    HeldReply& held = m_held[index];
    const std::vector<unsigned>& possible = now.possible[index];
    const CClientReply& reply = held.reply;
    // Asking tells nothing anyone waits for when nobody waits on any of its requests.
    const bool anyoneWaits = std::any_of(possible.begin(), possible.end(),
                                         [this](unsigned sequence) { return Find(sequence)->role != Role::Ended; });
    LOG_INFO << L"reply " << reply.GetId() << L" could answer " << possible.size() << L" requests of "
             << GroupsOf(possible).size() << L" kinds: it waits until it can answer only one";
    if (!anyoneWaits)
        return;
    if (held.family == OperationCreateMeeting && !reply.GetCreatedKey().IsEmpty())
        held.checkKey = reply.GetCreatedKey();
    else if (held.family == OperationUpdateMeeting && reply.NamesAnyMeeting())
        held.checkKey = reply.GetMeetingKeys().front();
    // What the client says of each meeting now tells which requests the reply cannot be of.
    std::vector<CMyString> meetings;
    if (held.checkKey.IsEmpty() && IsToldApartByMeetings(reply, held.family))
    {
        for (unsigned sequence : possible)
        {
            const CMyString& key = Find(sequence)->request.meetingKey;
            if (!Contains(meetings, key) && !IsCheckedAfter(key, NewestAsking(possible, key)))
                meetings.push_back(key);
        }
    }
    if (!held.checkKey.IsEmpty())
        RequestCheck(held.checkKey);
    for (const CMyString& key : meetings)
        RequestCheck(key);
}

void CReplyRouter::Hold(const HeldReply& held)
{
    m_held.push_back(held);
    if (m_held.size() > kMaxHeld)
    {
        LOG_WARNING << L"too many replies wait to be told apart: the oldest is dropped";
        m_held.erase(m_held.begin());
    }
}

std::vector<unsigned> CReplyRouter::Live(const HeldReply& held) const
{
    std::vector<unsigned> live;
    for (unsigned sequence : held.candidates)
    {
        const Entry* entry = Find(sequence);
        if (entry && !IsRuledOut(*entry, held))
            live.push_back(sequence);
    }
    return live;
}

std::vector<CMyString> CReplyRouter::GroupsOf(const std::vector<unsigned>& sequences) const
{
    std::vector<CMyString> groups;
    for (unsigned sequence : sequences)
    {
        const CMyString group = GroupOf(*Find(sequence));
        if (!Contains(groups, group))
            groups.push_back(group);
    }
    return groups;
}

void CReplyRouter::Attribute(const HeldReply& held, const std::vector<unsigned>& group, unsigned owner, bool learn)
{
    const CClientReply& reply = held.reply;
    if (learn)
        Learn(held, group);
    const Entry taken = *Find(owner);
    // The link's question was answered as the client handled a request of the group: no earlier than
    // the oldest of them still waiting.
    unsigned earliest = taken.handover;
    for (unsigned sequence : group)
    {
        if (const Entry* alike = Find(sequence))
            earliest = std::min(earliest, alike->handover);
    }
    Remove(owner);
    PassStandIns(taken, group);
    switch (taken.role)
    {
    case Role::Waiting:
        Deliver(owner, reply);
        break;
    case Role::Own:
        OnOwnReply(taken, reply, learn, earliest);
        break;
    case Role::Ended:
        OnEndedReply(taken, reply, held.family, held.disposed);
        break;
    }
    Share(reply, held.family, group, owner);
}

void CReplyRouter::PassStandIns(const Entry& taken, const std::vector<unsigned>& group)
{
    for (unsigned sequence : group)
    {
        Entry* alike = Find(sequence);
        if (!alike)
            continue;
        for (unsigned handover : taken.standsFor)
        {
            if (!ContainsSequence(alike->standsFor, handover))
                alike->standsFor.push_back(handover);
        }
    }
}

unsigned CReplyRouter::OwnerOf(const Analysis& now, size_t index, const std::vector<unsigned>& group) const
{
    // Which of them takes it must leave every other waiting reply each request it could still answer: a
    // request no other waiting reply could answer unless it could answer the others too. Handed over
    // later than a reply arrived, a request cannot have been answered by it. In a settled part, one whose
    // taking it leaves every request outside the group what it could hear may as well: nothing that comes
    // later can show otherwise.
    std::vector<unsigned> allowed = LeastWanted(now, index, group);
    const bool settled = IsSettled(now, index);
    for (unsigned sequence : group)
    {
        if (settled && !ContainsSequence(allowed, sequence) && LeavesOthersAsTheyWere(now, index, sequence, group))
            allowed.push_back(sequence);
    }
    const bool alone = group.size() == 1;
    const unsigned taker = TakerAmong(allowed, m_held[index], alone);
    // The one it goes to first may be allowed to take it once the others are decided: until the part has
    // settled, it waits rather than go where a user would hear otherwise.
    const unsigned first = TakerAmong(group, m_held[index], alone);
    const auto waits = [this](unsigned sequence) { return Find(sequence)->role == Role::Waiting; };
    if (!settled && taker != 0 && waits(first) != waits(taker))
        return 0;
    return taker;
}

bool CReplyRouter::IsSettled(const Analysis& now, size_t index) const
{
    for (const Part& part : PartsOf(now))
    {
        if (std::find(part.replies.begin(), part.replies.end(), index) == part.replies.end())
            continue;
        return part.replies.size() == part.requests.size() &&
               std::all_of(part.replies.begin(), part.replies.end(),
                           [&](size_t i) { return i == index || IsFinal(m_held[i]); });
    }
    return false;
}

bool CReplyRouter::IsFinal(const HeldReply& held) const
{
    if (IsToldApartByMeetings(held.reply, held.family))
        return false;
    // A new or updated meeting the client may yet show tells its requests apart, until they are one group
    // or the link asks no more about it.
    const CClientReply& reply = held.reply;
    const bool shows = (held.family == OperationCreateMeeting && !reply.GetCreatedKey().IsEmpty()) ||
                       (held.family == OperationUpdateMeeting && reply.NamesAnyMeeting());
    if (!shows || held.disposed || GroupsOf(Live(held)).size() <= 1)
        return true;
    const CMyString key =
        held.family == OperationCreateMeeting ? reply.GetCreatedKey() : reply.GetMeetingKeys().front();
    return std::any_of(m_checkAsks.begin(), m_checkAsks.end(),
                       [&key](const CheckAsks& asks) { return asks.key == key && asks.givenUp; });
}

unsigned CReplyRouter::TakerAmong(const std::vector<unsigned>& alike, const HeldReply& held, bool alone) const
{
    // A refusal is the client's answer to one request: a request a user waits on takes it only where it
    // could be nobody else's.
    const bool refusal = IsRefusalOfOne(held.reply) && !alone;
    const bool failure = IsFailureTo(held.reply, held.family);
    const auto rank = [failure](const Entry& entry) {
        const bool waits = entry.role == Role::Waiting;
        return failure ? waits : !waits;
    };
    const Entry* taker = nullptr;
    for (unsigned sequence : alike)
    {
        const Entry* entry = Find(sequence);
        if (refusal && entry->role == Role::Waiting)
            continue;
        if (!taker || rank(*entry) < rank(*taker) ||
            (rank(*entry) == rank(*taker) && entry->handover < taker->handover))
            taker = entry;
    }
    return taker ? taker->request.sequence : 0;
}

std::vector<unsigned> CReplyRouter::LeastWanted(const Analysis& now, size_t index,
                                                const std::vector<unsigned>& group) const
{
    // For each request, the other waiting replies that could answer it.
    std::vector<std::vector<bool>> wanted;
    for (unsigned sequence : group)
    {
        std::vector<bool> by(m_held.size(), false);
        for (size_t other = 0; other < m_held.size(); ++other)
            by[other] = other != index && ContainsSequence(now.live[other], sequence);
        wanted.push_back(by);
    }
    const auto within = [](const std::vector<bool>& some, const std::vector<bool>& all) {
        for (size_t i = 0; i < some.size(); ++i)
        {
            if (some[i] && !all[i])
                return false;
        }
        return true;
    };
    std::vector<unsigned> fewest;
    for (size_t i = 0; i < group.size(); ++i)
    {
        bool least = true;
        for (size_t j = 0; j < group.size() && least; ++j)
            least = within(wanted[i], wanted[j]);
        if (least)
            fewest.push_back(group[i]);
    }
    return fewest;
}

size_t CReplyRouter::Share(const CClientReply& reply, int family, const std::vector<unsigned>& group,
                           unsigned owner, bool knownGone)
{
    // A refusal is the client's answer to one request: the others may still get what they asked for.
    const bool shared = IsSharedFamily(family) && !IsRefusalOfOne(reply);
    // A delete's word that its meeting is gone is true for every delete of it, and "not there" for
    // every request of a meeting the client has since said is gone.
    const bool gone =
        (family == OperationDeleteMeeting && (reply.IsMeetingGone() || !reply.GetReplyKey().IsEmpty())) ||
        (knownGone && reply.IsMeetingGone());
    if (!shared && !gone)
        return 0;
    size_t delivered = 0;
    for (unsigned sequence : group)
    {
        Entry* entry = Find(sequence);
        if (!entry || sequence == owner || entry->role != Role::Waiting)
            continue;
        // Its own reply is still to come: it stays, as a mark, to take it.
        entry->role = Role::Ended;
        Deliver(sequence, reply);
        ++delivered;
    }
    return delivered;
}

void CReplyRouter::Learn(const HeldReply& held, const std::vector<unsigned>& group)
{
    if (!IsMeetingFamily(held.family))
        return;
    const CClientReply& reply = held.reply;
    const CMyString key = Find(group.front())->request.meetingKey;
    // The client produced the reply as it handled one of the requests of the meeting it could answer
    // when it came: no earlier than the oldest of them, whichever of the group takes it now.
    const unsigned earliest = EarliestPossible(held, key);
    MeetingFacts& facts = FactsOf(key);
    const bool deleted = held.family == OperationDeleteMeeting && reply.NamesMeeting(key);
    if (reply.IsMeetingGone() || deleted)
        facts.goneAfter = std::max(facts.goneAfter, earliest);
    if (reply.NamesMeeting(key))
        facts.existedAfter = std::max(facts.existedAfter, earliest);
}

unsigned CReplyRouter::EarliestPossible(const HeldReply& held, const CMyString& key)
{
    unsigned earliest = 0;
    for (const auto& [meeting, handover] : held.handovers)
    {
        if (meeting == key && (earliest == 0 || handover < earliest))
            earliest = handover;
    }
    return earliest;
}

CReplyRouter::MeetingFacts& CReplyRouter::FactsOf(const CMyString& key)
{
    for (MeetingFacts& facts : m_facts)
    {
        if (facts.key == key)
            return facts;
    }
    constexpr size_t kRememberedMeetings = 256;
    if (m_facts.size() >= kRememberedMeetings)
        m_facts.erase(m_facts.begin());
    m_facts.push_back(MeetingFacts{key, 0, 0});
    return m_facts.back();
}

const CReplyRouter::MeetingFacts* CReplyRouter::FindFacts(const CMyString& key) const
{
    for (const MeetingFacts& facts : m_facts)
    {
        if (facts.key == key)
            return &facts;
    }
    return nullptr;
}

bool CReplyRouter::IsToldApartByMeetings(const CClientReply& reply, int family) const
{
    if (reply.NamesAnyMeeting())
        return false;
    return (reply.IsMeetingGone() && IsMeetingFamily(family)) || family == OperationDeleteMeeting;
}

bool CReplyRouter::IsRuledOut(const Entry& entry, const HeldReply& held) const
{
    const CClientReply& reply = held.reply;
    if (!IsToldApartByMeetings(reply, held.family))
        return false;
    const MeetingFacts* facts = FindFacts(entry.request.meetingKey);
    if (!facts)
        return false;
    // The requests whose reply this one may be: those it stands for that the client had before the reply
    // came.
    unsigned earliest = 0;
    unsigned latest = 0;
    for (unsigned handover : entry.standsFor)
    {
        if (handover > held.arrival)
            continue;
        earliest = earliest == 0 ? handover : std::min(earliest, handover);
        latest = std::max(latest, handover);
    }
    if (latest == 0)
        return false;
    // Meetings do not come back: one that was there when the client handled a request handed over at
    // existedAfter or later was there when it handled each of them (or the reply that showed it was that
    // request's own), so none was answered "not there".
    if (reply.IsMeetingGone())
        return facts->existedAfter != 0 && facts->existedAfter >= latest;
    // A delete that was refused leaves its meeting in place: one gone afterwards went by this delete,
    // unless another delete of it came in between.
    return facts->goneAfter > latest && !DeleteHandedOverAfter(entry.request.meetingKey, earliest);
}

bool CReplyRouter::DeleteHandedOverAfter(const CMyString& key, unsigned handover) const
{
    return std::any_of(m_deletes.begin(), m_deletes.end(), [&](const HandedOverDelete& other) {
        return other.key == key && other.handover > handover;
    });
}

void CReplyRouter::OnOwnReply(const Entry& check, const CClientReply& reply, bool learn, unsigned earliest)
{
    if (check.request.replyId != OperationFetchMeeting)
    {
        LOG_INFO << L"the link's own request #" << check.request.sequence << L" is answered";
        return;
    }
    const CMyString& key = check.request.meetingKey;
    const bool shown = reply.HasReturnedMeeting() && reply.NamesMeeting(key);
    const bool gone = learn && reply.IsMeetingGone();
    bool told = gone;
    bool updateTold = false;
    for (HeldReply& held : m_held)
    {
        // The meeting shows what the requests a held reply could answer did to it only when the fetch
        // that brought it (any of those it could be the reply of) went after them all.
        if (held.checkKey != key || held.arrival >= check.handover)
            continue;
        // An updated meeting shows the one update the client applied last: that update succeeded, so
        // one held success of the meeting is its reply. Which of them says nothing, and nothing of the
        // other held replies: they stay for the others to take.
        if (held.family == OperationUpdateMeeting && shown && updateTold)
            continue;
        const bool usable = shown && earliest > held.arrival;
        if (usable)
        {
            Narrow(held, reply);
            updateTold = held.family == OperationUpdateMeeting;
        }
        else if (gone)
            LOG_INFO << L"the meeting asked about for reply " << held.reply.GetId()
                     << L" is gone: nothing tells its requests apart";
        if (usable || gone)
            held.checkKey.Empty();
        told = told || usable;
    }
    // The client answered: it may be asked afresh about the meeting later.
    if (told)
        AsksOf(key).asks = 0;
    // A held reply the answer did not tell apart has it asked again.
    if (!gone)
        AskAgain(key);
}

void CReplyRouter::OnEndedReply(const Entry& mark, const CClientReply& reply, int family, bool disposed)
{
    LOG_INFO << L"reply " << reply.GetId() << L" of ended request #" << mark.request.sequence << L" dropped";
    if (family != OperationCreateMeeting || reply.GetCreatedKey().IsEmpty() || disposed)
        return;
    // The user gave up on this meeting before the client answered: nothing holds its key, so it goes.
    LOG_WARNING << L"a meeting created after its request ended is deleted again";
    CMyString request;
    if (BuildDeleteRequest(reply.GetCreatedKey(), request))
        SendOwn(request);
}

void CReplyRouter::Narrow(HeldReply& held, const CClientReply& meeting)
{
    const std::vector<unsigned> live = Live(held);
    std::vector<unsigned> matching;
    for (unsigned sequence : live)
    {
        if (AppointmentMatches(Find(sequence)->request, meeting))
            matching.push_back(sequence);
    }
    if (GroupsOf(matching).size() > 1)
    {
        // Requests that sent the same subject and start: the options the meeting holds tell them apart.
        std::vector<unsigned> withOptions;
        for (unsigned sequence : matching)
        {
            if (OptionsMatch(Find(sequence)->request, meeting))
                withOptions.push_back(sequence);
        }
        matching.swap(withOptions);
    }
    if (GroupsOf(matching).size() != 1)
    {
        LOG_INFO << L"the meeting asked about does not tell the requests of reply " << held.reply.GetId()
                 << L" apart: it waits";
        return;
    }
    held.candidates = matching;
}

unsigned CReplyRouter::NewestAsking(const std::vector<unsigned>& live, const CMyString& key) const
{
    unsigned newest = 0;
    for (unsigned sequence : live)
    {
        const Entry* entry = Find(sequence);
        if (entry->request.meetingKey == key && !IsCheck(*entry))
            newest = std::max(newest, entry->handover);
    }
    return newest;
}

bool CReplyRouter::IsCheckedAfter(const CMyString& key, unsigned handover) const
{
    return Contains(m_requestedChecks, key) ||
           std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
               return IsCheck(entry) && entry.request.meetingKey == key && entry.handover > handover;
           });
}

bool CReplyRouter::IsCheck(const Entry& entry)
{
    return entry.role == Role::Own && entry.request.replyId == OperationFetchMeeting;
}

void CReplyRouter::RequestCheck(const CMyString& key)
{
    CMyString request;
    if (Contains(m_requestedChecks, key) || !BuildFetchRequest(key, request))
        return;
    CheckAsks& asks = AsksOf(key);
    if (asks.asks >= kMaxCheckAsks)
        return;
    ++asks.asks;
    m_requestedChecks.push_back(key);
    SendOwn(request);
}

void CReplyRouter::AskAgain(const CMyString& key)
{
    if (!NeedsCheck(key))
        return;
    CheckAsks& asks = AsksOf(key);
    if (asks.asks < kMaxCheckAsks)
    {
        RequestCheck(key);
        return;
    }
    if (asks.givenUp)
        return;
    asks.givenUp = true;
    LOG_WARNING << L"the meeting client told nothing about a meeting asked about " << asks.asks
                << L" times: the requests its replies could answer wait until they are answered or cancelled";
}

bool CReplyRouter::NeedsCheck(const CMyString& key) const
{
    return std::any_of(m_held.begin(), m_held.end(), [&](const HeldReply& held) {
        if (held.disposed)
            return false;
        if (held.checkKey == key)
            return true;
        if (!IsToldApartByMeetings(held.reply, held.family))
            return false;
        const std::vector<unsigned> live = Live(held);
        return std::any_of(live.begin(), live.end(),
                           [&](unsigned sequence) { return Find(sequence)->request.meetingKey == key; });
    });
}

CReplyRouter::CheckAsks& CReplyRouter::AsksOf(const CMyString& key)
{
    for (CheckAsks& asks : m_checkAsks)
    {
        if (asks.key == key)
            return asks;
    }
    m_checkAsks.push_back(CheckAsks{key, 0, false});
    return m_checkAsks.back();
}

// ---------------------------------------------------------------------------------------------------
// Held replies

CReplyRouter::Analysis CReplyRouter::Analyse() const
{
    std::vector<std::vector<unsigned>> live;
    for (const HeldReply& held : m_held)
        live.push_back(Live(held));
    return Analyse(live);
}

CReplyRouter::Analysis CReplyRouter::Analyse(const std::vector<std::vector<unsigned>>& live) const
{
    Analysis now(m_entries.size());
    for (const Entry& entry : m_entries)
        now.requests.push_back(entry.request.sequence);
    const auto indexOf = [&now](unsigned sequence) {
        return static_cast<size_t>(std::find(now.requests.begin(), now.requests.end(), sequence) -
                                   now.requests.begin());
    };
    // In the order they came: a reply that finds no request left to it is the later one.
    for (const std::vector<unsigned>& candidates : live)
    {
        now.live.push_back(candidates);
        std::vector<size_t> requests;
        for (unsigned sequence : candidates)
            requests.push_back(indexOf(sequence));
        now.placed.push_back(now.matching.Add(requests) ? now.matching.ReplyCount() - 1 : CReplyMatching::kNone);
    }
    for (size_t placed : now.placed)
    {
        std::vector<unsigned> possible;
        if (placed != CReplyMatching::kNone)
        {
            for (size_t request : now.matching.PossibleOwners(placed))
                possible.push_back(now.requests[request]);
        }
        now.possible.push_back(possible);
    }
    return now;
}

std::vector<CMyString> CReplyRouter::PossibleOutcomes(const Analysis& analysis, size_t request) const
{
    std::vector<CMyString> outcomes;
    const auto add = [&outcomes](const CMyString& outcome) {
        if (!Contains(outcomes, outcome))
            outcomes.push_back(outcome);
    };
    if (analysis.matching.CanGoWithout(request))
        add(L"none");
    for (size_t i = 0; i < m_held.size(); ++i)
    {
        if (!ContainsSequence(analysis.possible[i], analysis.requests[request]))
            continue;
        switch (FailureOrOutcomeOf(m_held[i].reply, m_held[i].family))
        {
        case Outcome::Failure:
            add(L"failure");
            break;
        case Outcome::NotThere:
            add(L"not there");
            break;
        case Outcome::Success: {
            CMyString success(L"success ");
            success += m_held[i].reply.GetText();
            add(success);
            break;
        }
        }
    }
    std::sort(outcomes.begin(), outcomes.end());
    return outcomes;
}

bool CReplyRouter::LeavesOthersAsTheyWere(const Analysis& now, size_t index, unsigned sequence,
                                          const std::vector<unsigned>& group) const
{
    std::vector<std::vector<unsigned>> live = now.live;
    live[index] = {sequence};
    const Analysis given = Analyse(live);
    for (size_t request = 0; request < now.requests.size(); ++request)
    {
        if (!ContainsSequence(group, now.requests[request]) &&
            PossibleOutcomes(given, request) != PossibleOutcomes(now, request))
            return false;
    }
    return true;
}

void CReplyRouter::Reevaluate()
{
    for (bool changed = true; changed;)
    {
        const Analysis now = Analyse();
        changed = DropUnplaced(now) || TakeDecided(now) || EndWaitsOnOneMeaning(now) || PairByCount(now);
    }
    DisposeUnwanted();
    // A meeting no waiting reply needs told apart any more is asked about afresh when one does again.
    m_checkAsks.erase(std::remove_if(m_checkAsks.begin(), m_checkAsks.end(),
                                     [this](const CheckAsks& asks) { return !NeedsCheck(asks.key); }),
                      m_checkAsks.end());
}

bool CReplyRouter::DropUnplaced(const Analysis& now)
{
    for (size_t i = 0; i < m_held.size(); ++i)
    {
        if (now.placed[i] != CReplyMatching::kNone)
            continue;
        LOG_INFO << L"a waiting reply " << m_held[i].reply.GetId()
                 << L" answers none of the requests left to it: dropped";
        m_held.erase(m_held.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

bool CReplyRouter::TakeDecided(const Analysis& now)
{
    for (size_t i = 0; i < m_held.size(); ++i)
    {
        const std::vector<unsigned>& possible = now.possible[i];
        if (GroupsOf(possible).size() == 1)
        {
            if (const unsigned owner = OwnerOf(now, i, possible))
            {
                const HeldReply taken = m_held[i];
                m_held.erase(m_held.begin() + static_cast<std::ptrdiff_t>(i));
                Attribute(taken, possible, owner, true);
                return true;
            }
            // Which of them took it is not known yet; those that wait have what they may share of it.
            if (ShareOnce(m_held[i], possible))
                return true;
            continue;
        }
        // Every meeting it could be about is gone, so "not there" is true of each: the requests that wait
        // among them have it, and keep waiting for their own as marks.
        if (m_held[i].reply.IsMeetingGone() && AllKnownGone(possible) && ShareOnce(m_held[i], possible, true))
            return true;
    }
    return false;
}

bool CReplyRouter::ShareOnce(HeldReply& held, const std::vector<unsigned>& group, bool knownGone)
{
    if (held.shared)
        return false;
    held.shared = true;
    return Share(held.reply, held.family, group, 0, knownGone) > 0;
}

bool CReplyRouter::AllKnownGone(const std::vector<unsigned>& live) const
{
    return std::all_of(live.begin(), live.end(), [this](unsigned sequence) {
        const MeetingFacts* facts = FindFacts(Find(sequence)->request.meetingKey);
        return facts && facts->goneAfter > 0;
    });
}

bool CReplyRouter::EndWaitsOnOneMeaning(const Analysis& now)
{
    for (size_t request = 0; request < now.requests.size(); ++request)
    {
        const unsigned sequence = now.requests[request];
        Entry* entry = Find(sequence);
        if (entry->role != Role::Waiting || now.matching.CanGoWithout(request))
            continue;
        // Its reply has come: one of those that could be its own. Where each means the same failure to it,
        // or all say the very same (two updates of a meeting both done), that is its answer; it stays, as
        // a mark, to take its own.
        std::vector<size_t> reaching;
        for (size_t i = 0; i < m_held.size(); ++i)
        {
            if (ContainsSequence(now.possible[i], sequence))
                reaching.push_back(i);
        }
        const int family = entry->request.replyId;
        const Outcome outcome = FailureOrOutcomeOf(m_held[reaching.front()].reply, family);
        const bool alike = std::all_of(reaching.begin(), reaching.end(), [&](size_t i) {
            return FailureOrOutcomeOf(m_held[i].reply, family) == outcome;
        });
        const bool identical = std::all_of(reaching.begin(), reaching.end(), [&](size_t i) {
            return m_held[i].reply.GetText() == m_held[reaching.front()].reply.GetText();
        });
        if (!identical && (outcome == Outcome::Success || !alike))
            continue;
        LOG_INFO << sequence << L" means the same: it ends";
        entry->role = Role::Ended;
        Deliver(sequence, m_held[reaching.front()].reply);
        return true;
    }
    return false;
}

std::vector<CReplyRouter::Part> CReplyRouter::PartsOf(const Analysis& now) const
{
    const size_t replies = m_held.size();
    std::vector<size_t> parent(replies + now.requests.size());
    for (size_t node = 0; node < parent.size(); ++node)
        parent[node] = node;
    const auto root = [&parent](size_t node) {
        while (parent[node] != node)
            node = parent[node] = parent[parent[node]];
        return node;
    };
    const auto indexOf = [&now](unsigned sequence) {
        return static_cast<size_t>(std::find(now.requests.begin(), now.requests.end(), sequence) -
                                   now.requests.begin());
    };
    for (size_t i = 0; i < replies; ++i)
    {
        for (unsigned sequence : now.possible[i])
            parent[root(replies + indexOf(sequence))] = root(i);
    }
    std::vector<Part> parts;
    for (size_t first = 0; first < replies; ++first)
    {
        Part part;
        for (size_t i = 0; i < replies; ++i)
        {
            if (root(i) == root(first))
                part.replies.push_back(i);
        }
        for (size_t request = 0; request < now.requests.size(); ++request)
        {
            if (root(replies + request) == root(first))
                part.requests.push_back(now.requests[request]);
        }
        // Each part once, from its first reply.
        if (part.replies.front() == first)
            parts.push_back(part);
    }
    return parts;
}

// As many replies wait as requests they could answer, and no assignment of them gives another reply or
// request a part: each of the requests took one of them. Where every reply means the same to any of the
// requests, or nobody waits on any, they are paired as one assignment pairs them.
bool CReplyRouter::PairByCount(const Analysis& now)
{
    for (const Part& part : PartsOf(now))
    {
        if (part.replies.size() != part.requests.size() || !IsPairable(part.replies, part.requests))
            continue;
        LOG_INFO << part.replies.size() << L" waiting replies answer as many requests: paired by count";
        // Replies of several outcomes tell nothing of the meetings of the requests they are paired with.
        const size_t front = part.replies.front();
        const bool learn = std::all_of(part.replies.begin(), part.replies.end(), [&](size_t i) {
            return OutcomeOf(m_held[i].reply, m_held[i].family) == OutcomeOf(m_held[front].reply, m_held[i].family);
        });
        std::vector<std::pair<HeldReply, unsigned>> pairs;
        for (size_t i : part.replies)
            pairs.emplace_back(m_held[i], now.requests[now.matching.OwnerInOneAssignment(now.placed[i])]);
        for (auto it = part.replies.rbegin(); it != part.replies.rend(); ++it)
            m_held.erase(m_held.begin() + static_cast<std::ptrdiff_t>(*it));
        for (const auto& [held, owner] : pairs)
            Attribute(held, {owner}, owner, learn);
        return true;
    }
    return false;
}

bool CReplyRouter::IsPairable(const std::vector<size_t>& replies, const std::vector<unsigned>& requests) const
{
    // Nobody waits on any of them: whichever took which, every new meeting among them is deleted and
    // nothing else is done.
    const bool nobodyWaits = std::none_of(requests.begin(), requests.end(), [this](unsigned sequence) {
        return Find(sequence)->role == Role::Waiting;
    });
    if (nobodyWaits)
        return true;
    const int family = m_held[replies.front()].family;
    const Outcome outcome = FailureOrOutcomeOf(m_held[replies.front()].reply, family);
    return outcome != Outcome::Success && std::all_of(replies.begin(), replies.end(), [&](size_t i) {
               return FailureOrOutcomeOf(m_held[i].reply, family) == outcome;
           });
}

void CReplyRouter::DisposeUnwanted()
{
    const Analysis now = Analyse();
    for (size_t i = 0; i < m_held.size(); ++i)
    {
        HeldReply& held = m_held[i];
        if (held.disposed || held.family != OperationCreateMeeting || held.reply.GetCreatedKey().IsEmpty())
            continue;
        const std::vector<unsigned>& possible = now.possible[i];
        const bool nobodyWaits = !possible.empty() && std::all_of(possible.begin(), possible.end(), [this](unsigned sequence) {
            return Find(sequence)->role == Role::Ended;
        });
        if (!nobodyWaits)
            continue;
        // Which of them it was tells nobody anything any more.
        held.disposed = true;
        held.checkKey.Empty();
        LOG_WARNING << L"a meeting was created for one of " << possible.size()
                    << L" creates that have all ended: it is deleted again";
        CMyString request;
        if (BuildDeleteRequest(held.reply.GetCreatedKey(), request))
            SendOwn(request);
    }
}

// ---------------------------------------------------------------------------------------------------
// Bookkeeping

CReplyRouter::Entry* CReplyRouter::Find(unsigned sequence)
{
    for (Entry& entry : m_entries)
    {
        if (entry.request.sequence == sequence)
            return &entry;
    }
    return nullptr;
}

const CReplyRouter::Entry* CReplyRouter::Find(unsigned sequence) const
{
    return const_cast<CReplyRouter*>(this)->Find(sequence);
}

void CReplyRouter::Remove(unsigned sequence)
{
    m_entries.erase(
        std::remove_if(m_entries.begin(), m_entries.end(),
                       [sequence](const Entry& entry) { return entry.request.sequence == sequence; }),
        m_entries.end());
}

void CReplyRouter::GiveUp(unsigned sequence, const wchar_t* why, ULONGLONG now, bool askAgain)
{
    const Entry* entry = Find(sequence);
    if (!entry)
        return;
    LOG_WARNING << L"request #" << sequence << L", sent " << SecondsBetween(entry->sentAt, now)
                << L" s ago, is no longer waited for: " << why;
    const Entry given = *entry;
    Remove(sequence);
    // A reply that could have been its own can no longer be told apart: it answers nobody.
    m_held.erase(std::remove_if(m_held.begin(), m_held.end(),
                                [sequence](const HeldReply& held) {
                                    return ContainsSequence(held.candidates, sequence);
                                }),
                 m_held.end());
    // A client that is gone is asked nothing of what it was asked.
    if (IsCheck(given) && askAgain)
        AbandonCheck(given);
}

void CReplyRouter::AbandonCheck(const Entry& check)
{
    LOG_INFO << L"the link's question #" << check.request.sequence << L" will not be answered";
    AskAgain(check.request.meetingKey);
}

void CReplyRouter::KeepWithinBounds(ULONGLONG now)
{
    for (;;)
    {
        const Entry* oldest = nullptr;
        size_t unanswered = 0;
        for (const Entry& entry : m_entries)
        {
            if (entry.role == Role::Waiting)
                continue;
            ++unanswered;
            if (!oldest || entry.handover < oldest->handover)
                oldest = &entry;
        }
        if (unanswered <= kMaxUnanswered || !oldest)
            break;
        GiveUp(oldest->request.sequence, L"too many replies are awaited that nobody waits on", now);
    }
    Reevaluate();
}

void CReplyRouter::Deliver(unsigned sequence, const CClientReply& reply)
{
    RouteStep step;
    step.kind = RouteStep::DeliverReply;
    step.sequence = sequence;
    step.reply = reply;
    m_steps.push_back(step);
}

void CReplyRouter::SendOwn(const CMyString& payload)
{
    RouteStep step;
    step.kind = RouteStep::SendOwnRequest;
    step.payload = payload;
    m_steps.push_back(step);
}

bool CReplyRouter::Contains(const std::vector<CMyString>& list, const CMyString& key)
{
    return std::find(list.begin(), list.end(), key) != list.end();
}
