#include "scheduler/ReplyRouter.h"

#include "scheduler/IPCRequest.h"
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

ULONGLONG SecondsBetween(ULONGLONG earlier, ULONGLONG later)
{
    return later > earlier ? (later - earlier) / 1000 : 0;
}

} // namespace

RoutedRequest DescribeRoutedRequest(unsigned sequence, int kind, const CMyString& payload, unsigned requester)
{
    RoutedRequest request;
    request.sequence = sequence;
    request.requester = requester;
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
    if (IsCheck(failed))
        AbandonCheck(failed);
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
    for (const Entry& entry : m_entries)
    {
        if (entry.request.replyId != family)
            continue;
        if (reply.NamesAnyMeeting() && !reply.NamesMeeting(entry.request.meetingKey))
            continue;
        held.candidates.push_back(entry.request.sequence);
    }
    if (held.candidates.empty())
    {
        if (reply.NamesAnyMeeting())
            LOG_INFO << L"reply " << reply.GetId() << L" names a meeting no request asks about: dropped";
        else
            LOG_INFO << L"reply " << reply.GetId() << L" matches no request: dropped";
        return;
    }
    Decide(held);
    Reevaluate();
}

void CReplyRouter::Decide(HeldReply held)
{
    const std::vector<unsigned> live = Live(held);
    if (live.empty())
    {
        LOG_INFO << L"reply " << held.reply.GetId() << L" answers none of the requests it could: dropped";
        return;
    }
    const std::vector<CMyString> groups = GroupsOf(live);
    if (groups.size() == 1)
    {
        Attribute(held.reply, held.family, live);
        return;
    }
    const CClientReply& reply = held.reply;
    // Asking tells nothing anyone waits for when nobody waits on any of its requests.
    const bool anyoneWaits = std::any_of(live.begin(), live.end(),
                                         [this](unsigned sequence) { return Find(sequence)->role != Role::Ended; });
    if (!anyoneWaits)
    {
        LOG_INFO << L"reply " << reply.GetId() << L" could answer " << live.size()
                 << L" requests nobody waits on: it waits until it can answer only one";
        Hold(held);
        return;
    }
    if (held.family == OperationCreateMeeting && !reply.GetCreatedKey().IsEmpty())
        held.checkKey = reply.GetCreatedKey();
    else if (held.family == OperationUpdateMeeting && reply.NamesAnyMeeting())
        held.checkKey = reply.GetMeetingKeys().front();
    // What the client says of each meeting now tells which requests the reply cannot be of.
    std::vector<CMyString> meetings;
    if (held.checkKey.IsEmpty() && IsToldApartByMeetings(reply, held.family))
    {
        for (unsigned sequence : live)
        {
            const CMyString& key = Find(sequence)->request.meetingKey;
            if (!Contains(meetings, key) && !IsCheckedAfter(key, NewestAsking(live, key)))
                meetings.push_back(key);
        }
    }
    LOG_INFO << L"reply " << reply.GetId() << L" could answer " << live.size() << L" requests of "
             << groups.size() << L" kinds: it waits until it can answer only one";
    const CMyString checkKey = held.checkKey;
    Hold(held);
    if (!checkKey.IsEmpty())
        RequestCheck(checkKey);
    for (const CMyString& key : meetings)
        RequestCheck(key);
}

void CReplyRouter::Hold(HeldReply held)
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
        if (entry && !IsRuledOut(*entry, held.reply, held.family))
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

void CReplyRouter::Attribute(const CClientReply& reply, int family, const std::vector<unsigned>& group,
                             bool disposed, bool learn)
{
    const unsigned owner = OwnerOf(family, group);
    if (owner == 0)
        return;
    if (learn)
        Learn(reply, family, group);
    const unsigned earliest = EarliestOf(group);
    const Entry taken = *Find(owner);
    Remove(owner);
    switch (taken.role)
    {
    case Role::Waiting:
        Deliver(owner, reply);
        break;
    case Role::Own:
        OnOwnReply(taken, reply, learn, earliest);
        break;
    case Role::Ended:
        OnEndedReply(taken, reply, family, disposed);
        break;
    }
    Share(reply, family, group, owner);
}

unsigned CReplyRouter::OwnerOf(int family, const std::vector<unsigned>& group) const
{
    // The requests of a group mean the same: which of them takes the reply changes nothing for anyone,
    // so the oldest does, unless an ended one's appointment asked again for the same and waits.
    const Entry* oldest = nullptr;
    for (unsigned sequence : group)
    {
        const Entry* entry = Find(sequence);
        if (entry && (!oldest || entry->handover < oldest->handover))
            oldest = entry;
    }
    if (!oldest)
        return 0;
    if (oldest->role != Role::Ended || oldest->request.requester == 0 ||
        (family != OperationCreateMeeting && family != OperationUpdateMeeting))
        return oldest->request.sequence;
    // The same appointment asked again for the same and waits: its commit takes the reply.
    const Entry* again = nullptr;
    for (unsigned sequence : group)
    {
        const Entry* entry = Find(sequence);
        if (entry && entry->role == Role::Waiting && entry->request.requester == oldest->request.requester &&
            (!again || entry->handover < again->handover))
            again = entry;
    }
    return (again ? again : oldest)->request.sequence;
}

void CReplyRouter::Share(const CClientReply& reply, int family, const std::vector<unsigned>& group,
                         unsigned owner)
{
    const bool shared = IsSharedFamily(family);
    // A delete's word that its meeting is gone is true for every delete of it.
    const bool gone =
        family == OperationDeleteMeeting && (reply.IsMeetingGone() || !reply.GetReplyKey().IsEmpty());
    if (!shared && !gone)
        return;
    for (unsigned sequence : group)
    {
        Entry* entry = Find(sequence);
        if (!entry || sequence == owner || entry->role != Role::Waiting)
            continue;
        // Its own reply is still to come: it stays, as a mark, to take it.
        entry->role = Role::Ended;
        Deliver(sequence, reply);
    }
}

void CReplyRouter::Learn(const CClientReply& reply, int family, const std::vector<unsigned>& group)
{
    if (!IsMeetingFamily(family))
        return;
    const CMyString key = Find(group.front())->request.meetingKey;
    // The client produced the reply as it handled one of the group: no earlier than the oldest of them.
    const unsigned earliest = EarliestOf(group);
    MeetingFacts& facts = FactsOf(key);
    const bool deleted = family == OperationDeleteMeeting && reply.NamesMeeting(key);
    if (reply.IsMeetingGone() || deleted)
        facts.goneAfter = std::max(facts.goneAfter, earliest);
    if (reply.NamesMeeting(key))
        facts.existedAfter = std::max(facts.existedAfter, earliest);
}

unsigned CReplyRouter::EarliestOf(const std::vector<unsigned>& group) const
{
    unsigned earliest = 0;
    for (unsigned sequence : group)
    {
        const Entry* entry = Find(sequence);
        if (entry && (earliest == 0 || entry->handover < earliest))
            earliest = entry->handover;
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

bool CReplyRouter::IsRuledOut(const Entry& entry, const CClientReply& reply, int family) const
{
    if (!IsToldApartByMeetings(reply, family))
        return false;
    const MeetingFacts* facts = FindFacts(entry.request.meetingKey);
    if (!facts)
        return false;
    // Meetings do not come back: one that was there after the client handled the request was there when
    // it did, so the request was not answered "not there".
    if (reply.IsMeetingGone())
        return facts->existedAfter > entry.handover;
    // A delete that was refused leaves its meeting in place: one gone afterwards went by this delete,
    // unless another delete of it came in between.
    return facts->goneAfter > entry.handover &&
           !DeleteHandedOverAfter(entry.request.meetingKey, entry.handover);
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
    for (HeldReply& held : m_held)
    {
        // The meeting shows what the requests a held reply could answer did to it only when the fetch
        // that brought it (any of those it could be the reply of) went after them all.
        if (held.checkKey != key || held.arrival >= check.handover)
            continue;
        const bool usable = shown && earliest > held.arrival;
        if (usable)
            Narrow(held, reply);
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

void CReplyRouter::Reevaluate()
{
    bool changed = true;
    while (changed)
    {
        changed = false;
        for (size_t i = 0; i < m_held.size() && !changed; ++i)
        {
            if (!TakeIfDecided(m_held[i]))
                continue;
            m_held.erase(m_held.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
        }
        changed = changed || TakeByCount();
    }
    DisposeUnwanted();
    // A meeting no waiting reply needs told apart any more is asked about afresh when one does again.
    m_checkAsks.erase(std::remove_if(m_checkAsks.begin(), m_checkAsks.end(),
                                     [this](const CheckAsks& asks) { return !NeedsCheck(asks.key); }),
                      m_checkAsks.end());
}

bool CReplyRouter::TakeIfDecided(HeldReply& held)
{
    const std::vector<unsigned> live = Live(held);
    if (live.empty())
    {
        LOG_INFO << L"a waiting reply " << held.reply.GetId()
                 << L" answers none of the requests it could: dropped";
        return true;
    }
    const std::vector<CMyString> groups = GroupsOf(live);
    if (groups.size() == 1)
    {
        const HeldReply taken = held;
        held.candidates.clear();
        Attribute(taken.reply, taken.family, live, taken.disposed);
        return true;
    }
    if (!held.reply.IsMeetingGone() || !AllKnownGone(live))
        return false;
    // Every meeting it could be about is gone, so "not there" is true of each: it ends one request a user
    // waits on among them (the oldest; any would end alike), the others keep waiting for their own.
    unsigned preferred = 0;
    unsigned oldest = 0;
    for (unsigned sequence : live)
    {
        const Entry* entry = Find(sequence);
        const bool better = preferred == 0 ||
                            (entry->role == Role::Waiting && Find(preferred)->role != Role::Waiting) ||
                            ((entry->role == Role::Waiting) == (Find(preferred)->role == Role::Waiting) &&
                             entry->handover < oldest);
        if (better)
        {
            preferred = sequence;
            oldest = entry->handover;
        }
    }
    const CMyString group = GroupOf(*Find(preferred));
    std::vector<unsigned> chosen;
    for (unsigned sequence : live)
    {
        if (GroupOf(*Find(sequence)) == group)
            chosen.push_back(sequence);
    }
    const HeldReply taken = held;
    held.candidates.clear();
    Attribute(taken.reply, taken.family, chosen);
    return true;
}

bool CReplyRouter::AllKnownGone(const std::vector<unsigned>& live) const
{
    return std::all_of(live.begin(), live.end(), [this](unsigned sequence) {
        const MeetingFacts* facts = FindFacts(Find(sequence)->request.meetingKey);
        return facts && facts->goneAfter > 0;
    });
}

// As many replies of one kind wait as there are requests they could all answer: each of those requests
// took one of them. Where every reply means the same to any of the requests, they are paired.
bool CReplyRouter::TakeByCount()
{
    for (size_t i = 0; i < m_held.size(); ++i)
    {
        std::vector<unsigned> own = Live(m_held[i]);
        std::sort(own.begin(), own.end());
        for (const std::vector<unsigned>& requests : {own, SharedCandidates(i)})
        {
            std::vector<size_t> replies;
            for (size_t j = 0; j < m_held.size(); ++j)
            {
                std::vector<unsigned> live = Live(m_held[j]);
                std::sort(live.begin(), live.end());
                if (m_held[j].family == m_held[i].family && !live.empty() &&
                    std::includes(requests.begin(), requests.end(), live.begin(), live.end()))
                    replies.push_back(j);
            }
            if (requests.empty() || replies.size() != requests.size())
                continue;
            if (!IsPairableByCount(replies, requests))
            {
                if (EndWaitByCount(replies, requests))
                    return true;
                continue;
            }
            std::vector<HeldReply> taken;
            for (size_t index : replies)
                taken.push_back(m_held[index]);
            for (auto it = replies.rbegin(); it != replies.rend(); ++it)
                m_held.erase(m_held.begin() + static_cast<std::ptrdiff_t>(*it));
            LOG_INFO << taken.size() << L" waiting replies answer as many requests: paired by count";
            // Replies of several outcomes tell nothing of the meetings of the requests they are paired with.
            const bool learn = std::all_of(taken.begin(), taken.end(), [&](const HeldReply& held) {
                return OutcomeOf(held.reply, held.family) == OutcomeOf(taken.front().reply, held.family);
            });
            for (size_t k = 0; k < requests.size(); ++k)
            {
                if (Find(requests[k]))
                    Attribute(taken[k].reply, taken[k].family, {requests[k]}, taken[k].disposed, learn);
            }
            return true;
        }
    }
    return false;
}

std::vector<unsigned> CReplyRouter::SharedCandidates(size_t index) const
{
    std::vector<unsigned> requests = Live(m_held[index]);
    std::sort(requests.begin(), requests.end());
    for (bool grew = true; grew;)
    {
        grew = false;
        for (const HeldReply& other : m_held)
        {
            if (other.family != m_held[index].family)
                continue;
            const std::vector<unsigned> live = Live(other);
            const bool shares = std::any_of(live.begin(), live.end(), [&](unsigned sequence) {
                return std::binary_search(requests.begin(), requests.end(), sequence);
            });
            for (unsigned sequence : live)
            {
                if (!shares || std::binary_search(requests.begin(), requests.end(), sequence))
                    continue;
                requests.insert(std::upper_bound(requests.begin(), requests.end(), sequence), sequence);
                grew = true;
            }
        }
    }
    return requests;
}

bool CReplyRouter::IsPairableByCount(const std::vector<size_t>& replies, const std::vector<unsigned>& requests) const
{
    const int family = m_held[replies.front()].family;
    // Nobody waits on any of them: whichever took which, every new meeting among them is deleted and
    // nothing else is done.
    const bool nobodyWaits = std::all_of(requests.begin(), requests.end(), [this](unsigned sequence) {
        const Entry* entry = Find(sequence);
        return entry && entry->role == Role::Ended;
    });
    if (nobodyWaits)
        return true;
    const Outcome outcome = FailureOrOutcomeOf(m_held[replies.front()].reply, family);
    return outcome != Outcome::Success && std::all_of(replies.begin(), replies.end(), [&](size_t index) {
               return FailureOrOutcomeOf(m_held[index].reply, family) == outcome;
           });
}

bool CReplyRouter::EndWaitByCount(const std::vector<size_t>& replies, const std::vector<unsigned>& requests)
{
    for (unsigned sequence : requests)
    {
        Entry* entry = Find(sequence);
        if (!entry || entry->role != Role::Waiting)
            continue;
        // Its reply is one of those that could be its own; where each of them means the same to it, that is
        // its answer. It stays, as a mark, to take its own.
        std::vector<size_t> reaching;
        for (size_t index : replies)
        {
            const std::vector<unsigned> live = Live(m_held[index]);
            if (ContainsSequence(live, sequence))
                reaching.push_back(index);
        }
        if (reaching.empty())
            continue;
        const int family = m_held[replies.front()].family;
        const Outcome outcome = FailureOrOutcomeOf(m_held[reaching.front()].reply, family);
        const bool alike = std::all_of(reaching.begin(), reaching.end(), [&](size_t index) {
            return FailureOrOutcomeOf(m_held[index].reply, family) == outcome;
        });
        if (outcome == Outcome::Success || !alike)
            continue;
        LOG_INFO << L"every reply that could answer request #" << sequence << L" means the same: it ends";
        entry->role = Role::Ended;
        Deliver(sequence, m_held[reaching.front()].reply);
        return true;
    }
    return false;
}

void CReplyRouter::DisposeUnwanted()
{
    for (HeldReply& held : m_held)
    {
        if (held.disposed || held.family != OperationCreateMeeting || held.reply.GetCreatedKey().IsEmpty())
            continue;
        const std::vector<unsigned> live = Live(held);
        const bool nobodyWaits = !live.empty() && std::all_of(live.begin(), live.end(), [this](unsigned sequence) {
            return Find(sequence)->role == Role::Ended;
        });
        if (!nobodyWaits)
            continue;
        // Which of them it was tells nobody anything any more.
        held.disposed = true;
        held.checkKey.Empty();
        LOG_WARNING << L"a meeting was created for one of " << live.size()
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
