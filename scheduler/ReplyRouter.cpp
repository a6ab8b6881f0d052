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

// The appointment a create or update sent, as a part of its group.
CMyString ContentOf(const RoutedRequest& request)
{
    if (request.subject.IsEmpty() && request.startTime.IsEmpty())
        return CMyString();
    CMyString content(L"s:");
    content += request.subject;
    content += L"\nt:";
    content += request.startTime;
    return content;
}

// The meeting the client returned holds what the request sent (what it did not send cannot differ).
bool ContentMatches(const RoutedRequest& request, const CClientReply& meeting)
{
    return (request.subject.IsEmpty() || request.subject == meeting.GetReturnedSubject()) &&
           (request.startTime.IsEmpty() || request.startTime == meeting.GetReturnedStart());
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
        GetCommitAppointment(payload, request.subject, request.startTime);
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
        // A check answers for the meeting only when no other fetch of it could take its reply's place.
        entry.clean = std::none_of(m_entries.begin(), m_entries.end(), [&](const Entry& other) {
            return other.request.replyId == OperationFetchMeeting &&
                   other.request.meetingKey == request.meetingKey;
        });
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
        GiveUp(sequence, L"the client it was handed to is gone", now);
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
    if (held.family == OperationCreateMeeting && !reply.GetCreatedKey().IsEmpty())
        held.checkKey = reply.GetCreatedKey();
    else if (held.family == OperationUpdateMeeting && reply.NamesAnyMeeting())
        held.checkKey = reply.GetMeetingKeys().front();
    if (!held.checkKey.IsEmpty())
        RequestCheck(held.checkKey);
    else if (IsToldApartByMeetings(reply, held.family))
    {
        // What the client says of each meeting now tells which requests the reply cannot be of.
        std::vector<CMyString> meetings;
        for (unsigned sequence : live)
        {
            const CMyString& key = Find(sequence)->request.meetingKey;
            if (Contains(meetings, key))
                continue;
            meetings.push_back(key);
            if (!IsCheckedAfter(key, NewestAsking(live, key)))
                RequestCheck(key);
        }
    }
    LOG_INFO << L"reply " << reply.GetId() << L" could answer " << live.size() << L" requests of "
             << groups.size() << L" kinds: it waits until it can answer only one";
    Hold(held);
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

void CReplyRouter::Attribute(const CClientReply& reply, int family, const std::vector<unsigned>& group)
{
    const unsigned owner = OwnerOf(family, group);
    if (owner == 0)
        return;
    Learn(reply, family, group);
    const Entry taken = *Find(owner);
    Remove(owner);
    switch (taken.role)
    {
    case Role::Waiting:
        Deliver(owner, reply);
        break;
    case Role::Own:
        OnOwnReply(taken, reply);
        break;
    case Role::Ended:
        OnEndedReply(taken, reply, family);
        break;
    }
    Share(reply, family, group, owner);
}

unsigned CReplyRouter::OwnerOf(int family, const std::vector<unsigned>& group) const
{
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
    unsigned earliest = 0;
    for (unsigned sequence : group)
    {
        const Entry* entry = Find(sequence);
        if (entry && (earliest == 0 || entry->handover < earliest))
            earliest = entry->handover;
    }
    MeetingFacts& facts = FactsOf(key);
    const bool deleted = family == OperationDeleteMeeting && reply.NamesMeeting(key);
    if (reply.IsMeetingGone() || deleted)
        facts.goneAfter = std::max(facts.goneAfter, earliest);
    if (reply.NamesMeeting(key))
        facts.existedAfter = std::max(facts.existedAfter, earliest);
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

void CReplyRouter::OnOwnReply(const Entry& check, const CClientReply& reply)
{
    if (check.request.replyId != OperationFetchMeeting)
    {
        LOG_INFO << L"the link's own request #" << check.request.sequence << L" is answered";
        return;
    }
    const CMyString& key = check.request.meetingKey;
    const bool usable = check.clean && reply.HasReturnedMeeting() && reply.NamesMeeting(key);
    for (HeldReply& held : m_held)
    {
        if (held.checkKey == key && held.arrival < check.handover)
            ResolveByCheck(held, usable ? &reply : nullptr);
    }
}

void CReplyRouter::OnEndedReply(const Entry& mark, const CClientReply& reply, int family)
{
    LOG_INFO << L"reply " << reply.GetId() << L" of ended request #" << mark.request.sequence << L" dropped";
    if (family != OperationCreateMeeting || reply.GetCreatedKey().IsEmpty())
        return;
    // The user gave up on this meeting before the client answered: nothing holds its key, so it goes.
    LOG_WARNING << L"a meeting created after its request ended is deleted again";
    CMyString request;
    if (BuildDeleteRequest(reply.GetCreatedKey(), request))
        SendOwn(request);
}

void CReplyRouter::ResolveByCheck(HeldReply& held, const CClientReply* meeting)
{
    held.checkKey.Empty();
    const std::vector<unsigned> live = Live(held);
    if (live.empty())
        return;
    std::vector<unsigned> matching;
    if (meeting)
    {
        for (unsigned sequence : live)
        {
            if (ContentMatches(Find(sequence)->request, *meeting))
                matching.push_back(sequence);
        }
    }
    const std::vector<CMyString> groups = GroupsOf(matching);
    std::vector<unsigned> chosen;
    if (groups.size() == 1)
        chosen = matching;
    else if (held.family == OperationCreateMeeting)
    {
        // Nothing the meeting holds tells the creates apart: the client answers in order, so the oldest
        // of those it could be (of all, when it fits none) is the one.
        const std::vector<unsigned>& pool = matching.empty() ? live : matching;
        const auto oldest = std::min_element(pool.begin(), pool.end(), [this](unsigned a, unsigned b) {
            return Find(a)->handover < Find(b)->handover;
        });
        const CMyString group = GroupOf(*Find(*oldest));
        for (unsigned sequence : live)
        {
            if (GroupOf(*Find(sequence)) == group)
                chosen.push_back(sequence);
        }
    }
    if (chosen.empty())
    {
        // An update the meeting shows none of: the reply waits until the others are answered.
        LOG_INFO << L"the meeting asked about does not tell the requests of reply " << held.reply.GetId()
                 << L" apart";
        return;
    }
    held.candidates = chosen;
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
    m_requestedChecks.push_back(key);
    SendOwn(request);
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
        Attribute(taken.reply, taken.family, live);
        return true;
    }
    if (!held.reply.IsMeetingGone() || !AllKnownGone(live))
        return false;
    // Every meeting it could be about is gone: it ends the oldest request a user waits on among them.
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

// As many "not there" replies wait as there are requests they could all answer: each has its answer, and
// every one of their meetings is gone.
bool CReplyRouter::TakeByCount()
{
    for (size_t i = 0; i < m_held.size(); ++i)
    {
        if (!m_held[i].reply.IsMeetingGone())
            continue;
        const std::vector<unsigned> live = Live(m_held[i]);
        std::vector<size_t> alike;
        for (size_t j = 0; j < m_held.size(); ++j)
        {
            if (m_held[j].reply.IsMeetingGone() && m_held[j].family == m_held[i].family &&
                Live(m_held[j]) == live)
                alike.push_back(j);
        }
        if (live.empty() || alike.size() < live.size())
            continue;
        std::vector<HeldReply> taken;
        for (size_t index : alike)
            taken.push_back(m_held[index]);
        for (auto it = alike.rbegin(); it != alike.rend(); ++it)
            m_held.erase(m_held.begin() + static_cast<std::ptrdiff_t>(*it));
        for (size_t k = 0; k < live.size(); ++k)
        {
            if (Find(live[k]))
                Attribute(taken[k].reply, taken[k].family, {live[k]});
        }
        return true;
    }
    return false;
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

void CReplyRouter::GiveUp(unsigned sequence, const wchar_t* why, ULONGLONG now)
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
    if (IsCheck(given))
        AbandonCheck(given);
}

void CReplyRouter::AbandonCheck(const Entry& check)
{
    for (HeldReply& held : m_held)
    {
        if (held.checkKey == check.request.meetingKey && held.arrival < check.handover)
            ResolveByCheck(held, nullptr);
    }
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
