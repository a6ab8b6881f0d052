#pragma once

// The generated interleavings of the routing tests and what must hold: two to four appointments create,
// update, fetch and delete their meetings and cancel their waits, while the client answers late, in any
// order across the appointments' requests and the link's own, refuses some (an appointment's request as
// it gets it, a fetch's reply, the link's next request of its own), or never answers. A run carries the
// steps out against a client (a model, or the stand-in client through the real link) and tells the
// appointments what it hands over and what comes back; the appointments decide on each reply as the tick
// operations do (the same reply evaluation), and check
//
// - after every step: no appointment holds a meeting made for another appointment's create, unless that
//   create sent the very same as its own (a twin: each commit sends a subject only its appointment
//   sends, but a create may send again what the latest create sent, and an update what the
//   appointment's latest update of its meeting sent), or one another appointment's delete removed; no
//   create or update reported success but with its own reply or a twin's, no delete but once its
//   meeting was gone, no operation failed unless its own reply failed too (or a twin create's of
//   another appointment, or the reply said the meeting is not there, and it is not), and
//   nothing was delivered to an operation that had ended; no user waiting on a commit heard that it
//   failed while a success of a twin that could have been its own went to a request that had ended;
// - once every reply the client kept has come: no appointment still waits unless a reply that could
//   decide it never came (one of the same kind, or a fetch's: the link's questions are fetches) or the
//   client refused the link's questions about a meeting as often as the link asks;
// - once the users then stop waiting and the replies that follow have come: every meeting made for a
//   create is held by its appointment or deleted, unless the create's own reply never came or the client
//   refused the link's delete of it; every reply that came was taken by a request (the router expects
//   only the replies that never came), and none waits unless one never came.
//
// Each step is chosen for the run's situation as the case is generated (an appointment that is idle
// starts, one that waits cancels, a reply the client holds comes, is lost or refused), so a generated
// step always applies; a step that does not (a shrunk case replayed) ends the case as one that does not
// apply, never skipped. Steps name what they want loosely (an appointment, a position among the replies
// not yet sent), so that dropping steps while shrinking leaves the others meaningful.

#include "scheduler/ClientReply.h"
#include "scheduler/ReplyRouter.h"
#include "scheduler/RequestTexts.h"
#include "support/MyString.h"
#include "testing/ActionTally.h"

#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace routing_model
{

constexpr int kMaxAppointments = 4;

struct Step
{
    enum Kind
    {
        Start,     // appointment a starts an operation (b picks which; kRefused: the client refuses it;
                   // kAgain: a commit sends again what the latest commit sent, see CAppointments::Start)
        Answer,    // the client sends the unsent reply at position a
        Lose,      // the client never sends the unsent reply at position a
        Refuse,    // the client sends a refusal for the unsent fetch reply at position a among fetches
        RefuseOwn, // the client is to refuse the next request of the link's own it gets
        Cancel,    // the user of appointment a stops waiting
    };
    Kind kind;
    unsigned a;
    unsigned b;
};

// A named interleaving of steps over so many appointments, as the measured cases are written.
struct Interleaving
{
    const char* name;
    int appointments;
    std::vector<Step> steps;
};

// Bits of a start's b besides the choice of operation.
constexpr unsigned kRefused = 0x100u;
constexpr unsigned kAgain = 0x200u;

// Which operation a start with a key picks: 0 update, 1 fetch, 2 delete (the refusal bit counts, as it
// did when the measured cases were taken).
inline unsigned OperationChoice(unsigned b)
{
    return (b & (0xFFu | kRefused)) % 3;
}

inline std::string Narrow(const std::wstring& text)
{
    return CMyString(text.c_str()).ToUtf8();
}

inline std::string Describe(const Step& step)
{
    static const char* const names[] = {"start", "answer", "lose", "refuse fetch", "refuse the link's next",
                                        "cancel"};
    std::string text = names[step.kind];
    if (step.kind != Step::RefuseOwn)
        text += " " + std::to_string(step.a);
    if (step.kind == Step::Start)
        text += " choice " + std::to_string(step.b & 0xFFu) + ((step.b & kRefused) ? " refused" : "") +
                ((step.b & kAgain) ? " again" : "");
    return text;
}

// What a run can do and what it holds now, for choosing the next step.
struct Situation
{
    int appointments = 2;
    std::vector<bool> running;   // per appointment
    size_t unsent = 0;           // replies the client holds
    size_t unsentFetches = 0;    // of them, fetch replies
    bool refusals = false;       // the client can refuse a request as it gets it
};

// The kinds of step a run counts (testing/ActionTally.h); refusals as requests come only where the
// client can be told so.
inline std::vector<std::string> StepKinds(bool refusals)
{
    std::vector<std::string> kinds = {"start create", "start twin create", "start update", "start update again",
                                      "start fetch",  "start delete",      "answer",       "lose",
                                      "refuse fetch reply", "cancel"};
    if (refusals)
    {
        kinds.push_back("refuse a request as it comes");
        kinds.push_back("refuse the link's next request");
    }
    return kinds;
}

// A step that applies in the situation.
inline Step NextStep(std::mt19937& random, const Situation& now)
{
    const auto below = [&random](unsigned limit) { return static_cast<unsigned>(random() % limit); };
    std::vector<int> idle;
    std::vector<int> waiting;
    for (int a = 0; a < now.appointments; ++a)
        (now.running[static_cast<size_t>(a)] ? waiting : idle).push_back(a);
    struct Weighted
    {
        Step::Kind kind;
        unsigned weight;
    };
    const Weighted kinds[] = {
        {Step::Start, idle.empty() ? 0u : 30u},
        {Step::Answer, now.unsent == 0 ? 0u : 40u},
        {Step::Lose, now.unsent == 0 ? 0u : 8u},
        {Step::Refuse, now.unsentFetches == 0 ? 0u : 8u},
        {Step::RefuseOwn, now.refusals ? 3u : 0u},
        {Step::Cancel, waiting.empty() ? 0u : 12u},
    };
    unsigned total = 0;
    for (const Weighted& kind : kinds)
        total += kind.weight;
    unsigned roll = below(total);
    Step::Kind kind = Step::Start;
    for (const Weighted& candidate : kinds)
    {
        if (roll < candidate.weight)
        {
            kind = candidate.kind;
            break;
        }
        roll -= candidate.weight;
    }
    switch (kind)
    {
    case Step::Start: {
        const bool refused = now.refusals && below(8) == 0;
        const unsigned appointment = static_cast<unsigned>(idle[below(static_cast<unsigned>(idle.size()))]);
        // A quarter of the commits send again what the latest one sent.
        const unsigned choice = below(8);
        return Step{kind, appointment, choice | (refused ? kRefused : 0u) | (choice >= 6 ? kAgain : 0u)};
    }
    case Step::Cancel:
        return Step{kind, static_cast<unsigned>(waiting[below(static_cast<unsigned>(waiting.size()))]), 0};
    case Step::Answer:
    case Step::Lose:
        return Step{kind, below(static_cast<unsigned>(now.unsent)), 0};
    case Step::Refuse:
        return Step{kind, below(static_cast<unsigned>(now.unsentFetches)), 0};
    case Step::RefuseOwn:
        break;
    }
    return Step{kind, 0, 0};
}

// The member of a flat JSON text ("name":"value"), as the commit texts below write it.
inline std::wstring JsonMember(const std::wstring& payload, const wchar_t* name)
{
    const std::wstring marker = std::wstring(L"\"") + name + L"\":\"";
    const size_t at = payload.find(marker);
    if (at == std::wstring::npos)
        return std::wstring();
    const size_t from = at + marker.size();
    return payload.substr(from, payload.find(L'"', from) - from);
}

inline bool IsFetch(const std::wstring& payload)
{
    return payload.rfind(L"4;", 0) == 0;
}

// What the client did, as a run knows it.
struct ClientRecord
{
    struct Meeting
    {
        int creator = -1;       // the appointment whose create made it
        unsigned createdBy = 0; // that create request
        bool exists = true;
        int deletedBy = -2; // an appointment, or -1 for the link
    };
    struct Request
    {
        int origin = -1; // an appointment, or -1 for the link
        std::wstring payload;
        std::wstring reply; // what the client answered; empty until it handled the request
        bool refused = false; // refused as it came
        unsigned arrival = 0;          // the how-manieth reply to come was its own (0: not yet)
        unsigned handedOverBefore = 0; // the requests the client had been handed when it came
    };
    std::map<std::wstring, Meeting> meetings;
    std::map<unsigned, Request> requests;
    std::set<unsigned> lost;    // requests whose reply the client never sent
    std::set<unsigned> refused; // fetches whose reply the client replaced with a refusal
    unsigned arrivals = 0;      // replies that came

    // The client sends the request's reply now.
    void Arrived(unsigned number)
    {
        Request& request = requests[number];
        request.arrival = ++arrivals;
        request.handedOverBefore = static_cast<unsigned>(requests.size());
    }
    // The link asked the client to delete the meeting.
    bool LinkDeleted(const std::wstring& key) const
    {
        for (const auto& [number, request] : requests)
        {
            if (request.origin < 0 && request.payload == L"3;" + key)
                return true;
        }
        return false;
    }
};

// The side a run drives: hands requests to the client and tells what it did.
class IClientSide
{
public:
    // Hands a request of an appointment (refused: the client is to refuse it) to the client; its number.
    virtual unsigned Send(int appointment, const std::wstring& payload, bool refused) = 0;
    // The appointment's operation ended before the reply to its request (0: the side knows which).
    virtual void End(int appointment, unsigned request) = 0;
    // What the client did so far.
    virtual const ClientRecord& Record() = 0;

protected:
    ~IClientSide() = default;
};

// The appointments and their operations: each has at most one running, which waits on one request.
class CAppointments
{
public:
    CAppointments(IClientSide& client, int count) : m_client(client), m_count(count) {}

    int Count() const { return m_count; }

    // The kind of operation the appointment would start with that choice.
    const char* StartKind(int appointment, unsigned choice) const
    {
        const bool again = !TextSentAgain(appointment, choice).empty();
        if (m_appointments[appointment].key.empty())
            return again ? "start twin create" : "start create";
        static const char* const kinds[] = {"start update", "start fetch", "start delete"};
        return OperationChoice(choice) == 0 && again ? "start update again" : kinds[OperationChoice(choice)];
    }

    // False when the appointment already waits (the step does not apply) or something broke.
    bool Start(int appointment, unsigned choice)
    {
        Appointment& appt = m_appointments[appointment];
        if (appt.running)
            return Fail("appointment " + std::to_string(appointment) + " cannot start: it waits already");
        auto operation = std::make_unique<Operation>();
        std::wstring payload;
        const std::wstring again = TextSentAgain(appointment, choice);
        if (appt.key.empty())
        {
            operation->kind = Operation::Create;
            payload = again.empty() ? CommitText(appointment, L"") : again;
            m_lastCreate = payload;
        }
        else
        {
            operation->key = appt.key;
            switch (OperationChoice(choice))
            {
            case 0:
                operation->kind = Operation::Update;
                payload = again.empty() ? CommitText(appointment, appt.key) : again;
                appt.lastUpdate = payload;
                break;
            case 1:
                operation->kind = Operation::Fetch;
                payload = L"4;" + appt.key + L";";
                break;
            default:
                operation->kind = Operation::Delete;
                payload = L"3;" + appt.key;
                break;
            }
        }
        operation->payload = payload;
        appt.running = std::move(operation);
        Trace("appointment " + std::to_string(appointment) + " starts: " + Describe(payload) +
              (again.empty() ? "" : " again"));
        Assign(appointment, m_client.Send(appointment, payload, (choice & kRefused) != 0));
        return m_problem.empty();
    }

    // The number of the request the appointment's operation waits on, once the side knows it (0: not yet).
    void Assign(int appointment, unsigned request)
    {
        Operation* operation = m_appointments[appointment].running.get();
        if (!operation || request == 0 || operation->request != 0)
            return;
        operation->request = request;
        if (!operation->followUp)
            operation->commitRequest = request;
    }

    // False when the appointment does not wait (the step does not apply).
    bool Cancel(int appointment)
    {
        Appointment& appt = m_appointments[appointment];
        if (!appt.running)
            return Fail("appointment " + std::to_string(appointment) + " cannot cancel: it does not wait");
        Trace("appointment " + std::to_string(appointment) + " cancels");
        const unsigned request = appt.running->request;
        if (appt.running->kind == Operation::Create && !appt.running->followUp)
            m_endedCreates.push_back(request);
        appt.running.reset();
        m_client.End(appointment, request);
        return true;
    }

    bool IsRunning(int appointment) const { return m_appointments[appointment].running != nullptr; }
    std::vector<bool> Running() const
    {
        std::vector<bool> running;
        for (int a = 0; a < m_count; ++a)
            running.push_back(IsRunning(a));
        return running;
    }

    // A reply delivered to the request the appointment's operation waits on (request: its number, when the
    // side knows which request it was delivered to), under id.
    bool OnReply(int appointment, unsigned request, int id, const CClientReply& reply)
    {
        Appointment& appt = m_appointments[appointment];
        Trace("  delivered to appointment " + std::to_string(appointment));
        if (!appt.running || (request != 0 && appt.running->request != request))
            return Fail("a reply was delivered to appointment " + std::to_string(appointment) +
                        ", whose operation had ended");
        Operation& operation = *appt.running;
        if (!CheckFailureIsSure(appointment, operation, id, reply))
            return false;
        const bool commit = operation.kind == Operation::Create || operation.kind == Operation::Update;
        if (commit && !operation.followUp && IsFailure(operation, id, reply))
            m_failedCommits.push_back(FailedCommit{appointment, operation.request, operation.payload,
                                                   m_client.Record().arrivals, Answered(reply)});
        switch (operation.kind)
        {
        case Operation::Create:
        case Operation::Update:
            if (operation.followUp)
                appt.running.reset();
            else
                OnCommitReply(appointment, id, reply);
            break;
        case Operation::Fetch:
            appt.running.reset();
            break;
        case Operation::Delete:
            OnDeleteReply(appointment, id, reply);
            break;
        }
        return m_problem.empty() && CheckAfterStep();
    }

    bool CheckAfterStep() { return CheckHeld() && CheckNoTwinSuccessWentToAnEnded(); }

    // No appointment holds a meeting made for another, unless for a twin of its create, or one another's
    // delete removed.
    bool CheckHeld()
    {
        const ClientRecord& record = m_client.Record();
        for (int a = 0; a < m_count; ++a)
        {
            const std::wstring& key = m_appointments[a].key;
            if (key.empty())
                continue;
            const auto found = record.meetings.find(key);
            if (found == record.meetings.end())
                return Fail("appointment " + std::to_string(a) + " holds a key the client never made");
            const std::wstring& createdWith = record.requests.at(found->second.createdBy).payload;
            if (found->second.creator != a && createdWith != m_appointments[a].createdWith)
                return Fail("appointment " + std::to_string(a) + " holds the meeting made for appointment " +
                            std::to_string(found->second.creator) + ", whose subject is that one's");
            if (!found->second.exists && found->second.deletedBy != a)
                return Fail("the meeting appointment " + std::to_string(a) + " holds was deleted by another");
        }
        return true;
    }

    // No user waiting on a commit heard that it failed while a success of a twin went to a request that
    // had ended, where the two could have been swapped: the success came after the user's request was
    // handed over (and before the user heard), and the failure after a twin create that ended and could
    // have taken the success. A new meeting that went so the link deletes; what an ended update took
    // shows nowhere, so an update asked again is held to its own reply (CheckFailureIsSure).
    bool CheckNoTwinSuccessWentToAnEnded()
    {
        const ClientRecord& record = m_client.Record();
        for (const FailedCommit& failed : m_failedCommits)
        {
            for (const auto& [key, meeting] : record.meetings)
            {
                const ClientRecord::Request& create = record.requests.at(meeting.createdBy);
                const bool couldBeItsOwn = create.payload == failed.payload && create.arrival != 0 &&
                                           create.handedOverBefore >= failed.request &&
                                           create.arrival <= failed.arrivals;
                if (!couldBeItsOwn || !record.LinkDeleted(key) || !CouldHaveSwapped(record, failed, create))
                    continue;
                return Fail("appointment " + std::to_string(failed.appointment) + " heard that request #" +
                            std::to_string(failed.request) + " failed, while meeting " + Narrow(key) +
                            ", made for twin request #" + std::to_string(meeting.createdBy) +
                            ", went to a request that had ended");
            }
        }
        return true;
    }

    // Once every reply has come: no appointment waits unless a reply that could decide it never came.
    bool CheckNobodyWaits()
    {
        const ClientRecord& record = m_client.Record();
        for (int a = 0; a < m_count; ++a)
        {
            const Operation* operation = m_appointments[a].running.get();
            if (!operation || IsExcused(record, *operation))
                continue;
            return Fail("appointment " + std::to_string(a) + " still waits on request #" +
                        std::to_string(operation->request) + " although every reply has come");
        }
        return true;
    }

    // Every meeting is held by its appointment or deleted, unless no reply could have told the link of it.
    bool CheckNoMeetingLeft()
    {
        const ClientRecord& record = m_client.Record();
        for (const auto& [key, meeting] : record.meetings)
        {
            if (!meeting.exists || IsHeld(key) || IsExempt(record, key, meeting))
                continue;
            return Fail("meeting " + Narrow(key) + ", made for request #" + std::to_string(meeting.createdBy) +
                        " and held by nobody, was not deleted");
        }
        return true;
    }

    bool Fail(const std::string& problem)
    {
        if (m_problem.empty())
            m_problem = problem;
        return false;
    }
    void Trace(const std::string& line) { m_trace.push_back(line); }
    const std::string& Problem() const { return m_problem; }
    const std::vector<std::string>& TraceLines() const { return m_trace; }

    static std::string Describe(const std::wstring& payload)
    {
        std::string what = Narrow(payload.substr(0, payload.find(L'{')));
        if (payload.find(L'{') != std::wstring::npos)
            what += "{" + Narrow(JsonMember(payload, L"subject")) + "}";
        return what;
    }

private:
    struct Operation
    {
        enum Kind
        {
            Create,
            Update,
            Fetch,
            Delete,
        };
        Kind kind = Create;
        std::wstring key;
        unsigned request = 0;
        unsigned commitRequest = 0;
        bool followUp = false; // a commit waiting for its meeting's fetch
        std::wstring payload;  // what it sent first
    };
    struct Appointment
    {
        std::wstring key;
        std::unique_ptr<Operation> running;
        std::wstring createdWith; // the create text its meeting was asked with
        std::wstring lastUpdate;  // the text of its latest update
    };
    // A user waiting on a commit heard that it failed: the reply that told it came after arrivals others,
    // and was the reply of request heard, where its text tells (0: not known).
    struct FailedCommit
    {
        int appointment;
        unsigned request;
        std::wstring payload;
        unsigned arrivals;
        unsigned heard;
    };

    // A twin create that ended could have taken the success instead of the failure the user heard: it was
    // handed over before both came.
    bool CouldHaveSwapped(const ClientRecord& record, const FailedCommit& failed,
                          const ClientRecord::Request& success) const
    {
        const unsigned failureCameAfter =
            failed.heard == 0 ? success.handedOverBefore : record.requests.at(failed.heard).handedOverBefore;
        for (unsigned ended : m_endedCreates)
        {
            const auto found = record.requests.find(ended);
            if (found != record.requests.end() && found->second.payload == failed.payload &&
                ended <= success.handedOverBefore && ended <= failureCameAfter)
                return true;
        }
        return false;
    }

    // The request whose reply that is, where no other request had the same reply (0: none or several).
    unsigned Answered(const CClientReply& reply)
    {
        unsigned answered = 0;
        for (const auto& [number, request] : m_client.Record().requests)
        {
            if (request.arrival == 0 || request.reply != reply.GetText().GetString())
                continue;
            if (answered != 0)
                return 0;
            answered = number;
        }
        return answered;
    }

    // Asked again (kAgain), a create sends what the latest create sent (any appointment's), and an update
    // what the appointment's latest update of its meeting sent: what the commit sends then, where there
    // is one; empty otherwise.
    std::wstring TextSentAgain(int appointment, unsigned choice) const
    {
        if ((choice & kAgain) == 0)
            return std::wstring();
        const Appointment& appt = m_appointments[appointment];
        if (appt.key.empty())
            return m_lastCreate;
        const bool ofItsMeeting = JsonMember(appt.lastUpdate, L"meetingKey") == appt.key;
        return OperationChoice(choice) == 0 && ofItsMeeting ? appt.lastUpdate : std::wstring();
    }

    // A request that sent the very same text was answered with the key.
    static bool AnsweredWithKey(const ClientRecord& record, const std::wstring& payload, const std::wstring& key)
    {
        for (const auto& [number, request] : record.requests)
        {
            if (request.payload == payload && request.reply.rfind(key + L";", 0) == 0)
                return true;
        }
        return false;
    }

    // A create of another appointment that sent the very same failed, and its reply came.
    bool TwinOfAnotherFailed(const ClientRecord& record, int appointment, const Operation& operation) const
    {
        if (operation.kind != Operation::Create || operation.followUp)
            return false;
        for (const auto& [number, request] : record.requests)
        {
            if (request.payload == operation.payload && request.origin != appointment && request.arrival != 0 &&
                IsFailure(operation, OperationCreateMeeting, CClientReply::Read(OperationCreateMeeting,
                                                                                 request.reply.c_str())))
                return true;
        }
        return false;
    }

    // A commit text with a subject no other commit sends, and options that vary.
    std::wstring CommitText(int appointment, const std::wstring& key)
    {
        ++m_versions;
        const std::wstring subject =
            L"Appointment " + std::to_wstring(appointment) + L", version " + std::to_wstring(m_versions);
        const std::wstring start = std::to_wstring(1767261600 + 900 * (m_versions % 4));
        std::wstring text = key.empty() ? L"1" : L"2";
        text += std::wstring(13, L';') + L";{";
        if (!key.empty())
            text += L"\"meetingKey\":\"" + key + L"\",";
        text += L"\"apptInfo\":{\"subject\":\"" + subject + L"\",\"startTime\":\"" + start +
                L"\"},\"setting\":{\"enableJBH\":" + (m_versions % 2 ? L"true" : L"false") +
                L",\"muteOnEntry\":" + (m_versions % 3 ? L"true" : L"false") + L"}}";
        return text;
    }

    void OnCommitReply(int appointment, int id, const CClientReply& reply)
    {
        Appointment& appt = m_appointments[appointment];
        Operation& operation = *appt.running;
        if (id != OperationCreateMeeting && id != OperationUpdateMeeting)
        {
            Fail("a commit got a reply of id " + std::to_string(id));
            return;
        }
        CMyString key;
        CMyString error;
        const CMyString asked(operation.kind == Operation::Update ? operation.key.c_str() : L"");
        if (EvaluateCommitReply(reply, asked, key, error) != CommitReplyAccepted)
        {
            appt.running.reset();
            return;
        }
        // Success only with its own reply or a twin's: the client's answer to a request that sent the very
        // same says so.
        const ClientRecord& record = m_client.Record();
        const auto found = record.requests.find(operation.commitRequest);
        const std::wstring own = found == record.requests.end() ? std::wstring() : found->second.reply;
        if (!AnsweredWithKey(record, operation.payload, key.GetString()))
        {
            Fail("request #" + std::to_string(operation.commitRequest) + " reported success with key " +
                 Narrow(key.GetString()) + ", but its own reply was [" + Narrow(own.substr(0, 40)) + "]");
            return;
        }
        // The key is kept from here on, as the scheduler keeps it, whatever happens to the fetch.
        appt.key = key.GetString();
        if (operation.kind == Operation::Create)
            appt.createdWith = operation.payload;
        operation.key = appt.key;
        operation.followUp = true;
        operation.request = 0;
        Assign(appointment, m_client.Send(appointment, L"4;" + appt.key + L";", false));
    }

    // The reply would end the operation as failed.
    static bool IsFailure(const Operation& operation, int id, const CClientReply& reply)
    {
        CMyString key;
        CMyString error;
        if (operation.kind == Operation::Fetch || operation.followUp)
            return !ReadFetchedMeeting(reply, operation.key.c_str(), key);
        if (operation.kind == Operation::Delete)
            return EvaluateDeleteReply(id, reply, operation.key.c_str(), error) != DeleteReplySucceeded;
        const CMyString asked(operation.kind == Operation::Update ? operation.key.c_str() : L"");
        return EvaluateCommitReply(reply, asked, key, error) != CommitReplyAccepted;
    }

    // A failure ends an operation only where it is sure: its own reply failed too, or a twin create's of
    // another appointment (whose user may have waited too: one of them hears of the failure), or the
    // reply says that the meeting is not there and it is not.
    bool CheckFailureIsSure(int appointment, const Operation& operation, int id, const CClientReply& reply)
    {
        if (!IsFailure(operation, id, reply))
            return true;
        const ClientRecord& record = m_client.Record();
        std::wstring own = L"(never sent)";
        const auto found = record.requests.find(operation.request);
        if (found != record.requests.end() && !record.lost.count(operation.request))
        {
            own = record.refused.count(operation.request) ? L"0;Error 4242" : found->second.reply;
            if (IsFailure(operation, id, CClientReply::Read(id, own.c_str())))
                return true;
        }
        if (TwinOfAnotherFailed(record, appointment, operation))
            return true;
        const auto meeting = record.meetings.find(operation.key);
        if (reply.IsMeetingGone() && (meeting == record.meetings.end() || !meeting->second.exists))
            return true;
        return Fail("request #" + std::to_string(operation.request) + " ended as failed with [" +
                    Narrow(reply.GetText().GetString()).substr(0, 24) + "] though its own reply [" +
                    Narrow(own.substr(0, 24)) + "] did not fail");
    }

    void OnDeleteReply(int appointment, int id, const CClientReply& reply)
    {
        Appointment& appt = m_appointments[appointment];
        const std::wstring key = appt.running->key;
        CMyString error;
        const bool done = EvaluateDeleteReply(id, reply, key.c_str(), error) == DeleteReplySucceeded;
        appt.running.reset();
        if (!done)
            return;
        const ClientRecord& record = m_client.Record();
        const auto found = record.meetings.find(key);
        if (found != record.meetings.end() && found->second.exists)
        {
            Fail("a delete of " + Narrow(key) + " ended as done while the meeting is still there");
            return;
        }
        appt.key.clear();
    }

    bool IsHeld(const std::wstring& key) const
    {
        for (int a = 0; a < m_count; ++a)
        {
            if (m_appointments[a].key == key)
                return true;
        }
        return false;
    }

    // A reply that could have decided the operation's request never came: one of a request of the same
    // kind, or a fetch's (the link's questions are fetches, and a refused question could be any fetch's
    // refusal); or the client refused the link's questions about one meeting as often as the link asks.
    static bool IsExcused(const ClientRecord& record, const Operation& operation)
    {
        const auto waited = record.requests.find(operation.request);
        if (waited == record.requests.end())
            return false;
        const int kind = _wtoi(waited->second.payload.c_str());
        std::map<std::wstring, unsigned> refusedQuestions;
        for (const auto& [number, request] : record.requests)
        {
            const bool question = request.origin < 0 && IsFetch(request.payload);
            if (record.lost.count(number) && (IsFetch(request.payload) || _wtoi(request.payload.c_str()) == kind))
                return true;
            if (question && (record.refused.count(number) || request.refused) &&
                ++refusedQuestions[request.payload] >= CReplyRouter::kMaxCheckAsks)
                return true;
        }
        return false;
    }

    // The create's own reply never came, or the client refused the link's delete of the meeting.
    static bool IsExempt(const ClientRecord& record, const std::wstring& key, const ClientRecord::Meeting& meeting)
    {
        if (record.lost.count(meeting.createdBy))
            return true;
        for (const auto& [number, request] : record.requests)
        {
            if (request.origin < 0 && request.refused && request.payload == L"3;" + key)
                return true;
        }
        return false;
    }

    IClientSide& m_client;
    int m_count;
    Appointment m_appointments[kMaxAppointments];
    unsigned m_versions = 0;
    std::wstring m_lastCreate; // the text of the latest create
    std::vector<FailedCommit> m_failedCommits;
    std::vector<unsigned> m_endedCreates; // creates whose users stopped waiting
    std::string m_problem;
    std::vector<std::string> m_trace;
};

// A run of a case against a client (the model, or the stand-in client through the real link): carries
// the steps out, counting each it applied (testing/ActionTally.h), and checks what must hold. A run
// provides what its client holds and how its replies come.
class CRoutingRun : public IClientSide
{
public:
    CRoutingRun(int appointments, bool refusals)
        : m_appointments(*this, appointments), m_refusals(refusals), m_tally(StepKinds(refusals))
    {
    }

    Situation Now()
    {
        Situation now;
        now.appointments = m_appointments.Count();
        now.running = m_appointments.Running();
        now.unsent = UnsentCount();
        now.unsentFetches = FetchPositions().size();
        now.refusals = m_refusals;
        return now;
    }

    CAppointments& Appointments() { return m_appointments; }
    const testing_support::ActionTally& Tally() const { return m_tally; }

    // Carries the step out; applies false when it finds nothing to apply to.
    bool Apply(const Step& step, bool& applies)
    {
        const int appointment = static_cast<int>(step.a);
        const bool refused = (step.b & kRefused) != 0;
        switch (step.kind)
        {
        case Step::Start:
            applies = appointment < m_appointments.Count() && !m_appointments.IsRunning(appointment) &&
                      (m_refusals || !refused);
            if (!applies)
                return false;
            m_tally.Applied(m_appointments.StartKind(appointment, step.b));
            if (refused)
                m_tally.Applied("refuse a request as it comes");
            return m_appointments.Start(appointment, step.b) && Settle();
        case Step::Answer:
        case Step::Lose:
            applies = step.a < UnsentCount();
            if (!applies)
                return false;
            m_tally.Applied(step.kind == Step::Answer ? "answer" : "lose");
            return step.kind == Step::Answer ? AnswerAt(step.a, false) : LoseAt(step.a);
        case Step::Refuse: {
            const std::vector<size_t> fetches = FetchPositions();
            applies = step.a < fetches.size();
            if (!applies)
                return false;
            m_tally.Applied("refuse fetch reply");
            return AnswerAt(fetches[step.a], true);
        }
        case Step::RefuseOwn:
            applies = m_refusals;
            if (!applies)
                return false;
            m_tally.Applied("refuse the link's next request");
            m_appointments.Trace("the client is to refuse the link's next request");
            RefuseNextOwn();
            return true;
        case Step::Cancel:
            applies = appointment < m_appointments.Count() && m_appointments.IsRunning(appointment);
            if (!applies)
                return false;
            m_tally.Applied("cancel");
            return m_appointments.Cancel(appointment) && Settle();
        }
        applies = false;
        return false;
    }

    // Every reply the client holds comes; nobody may wait then. The users then stop waiting, the replies
    // that follow come, and no meeting may be left.
    bool Finish()
    {
        if (!Drain() || !m_appointments.CheckNobodyWaits())
            return false;
        for (int a = 0; a < m_appointments.Count(); ++a)
        {
            if (m_appointments.IsRunning(a) && !(m_appointments.Cancel(a) && Settle()))
                return false;
        }
        return Drain() && m_appointments.CheckAfterStep() && m_appointments.CheckNoMeetingLeft() && CheckSettled();
    }

    // Once nobody waits and every reply has come, each reply that came was taken by a request, so what the
    // router still expects are the replies the client never sent; and where it sent every one, no reply
    // waits: replies that no answer of the client could tell apart any more were paired.
    bool CheckSettled()
    {
        const size_t lost = Record().lost.size();
        const size_t expected = ExpectedReplies();
        const size_t held = HeldReplies();
        if (expected != held + lost)
            return m_appointments.Fail("at the end the router expects " + std::to_string(expected) +
                                       " replies and holds " + std::to_string(held) + ", but the client left " +
                                       std::to_string(lost) + " unsent");
        if (lost == 0 && held != 0)
            return m_appointments.Fail("at the end the router still holds " + std::to_string(held) +
                                       " replies though every reply came");
        return true;
    }

    std::string Report() const
    {
        std::ostringstream text;
        text << m_appointments.Problem() << "\n  " << m_tally.Describe() << "\n";
        for (const std::string& line : m_appointments.TraceLines())
            text << "  " << line << "\n";
        return text.str();
    }

protected:
    ~CRoutingRun() = default;

    // The replies the client holds, in the order it handled their requests, and whether one is a fetch's.
    virtual size_t UnsentCount() = 0;
    virtual bool IsUnsentFetch(size_t position) = 0;
    // The client sends the reply at the position (refused: a refusal in its place), or never sends it.
    virtual bool AnswerAt(size_t position, bool refused) = 0;
    virtual bool LoseAt(size_t position) = 0;
    // The client refuses the next request of the link's own (only where refusals can be told).
    virtual void RefuseNextOwn() {}
    // What the link does after an appointment started or stopped waiting is done; false when it broke.
    virtual bool Settle() = 0;
    // The replies the router still expects, and those it holds until it can tell whose they are.
    virtual size_t ExpectedReplies() = 0;
    virtual size_t HeldReplies() = 0;

    CAppointments m_appointments;

private:
    std::vector<size_t> FetchPositions()
    {
        std::vector<size_t> positions;
        for (size_t i = 0; i < UnsentCount(); ++i)
        {
            if (IsUnsentFetch(i))
                positions.push_back(i);
        }
        return positions;
    }

    bool Drain()
    {
        constexpr int kRounds = 10000;
        for (int round = 0; round < kRounds && UnsentCount() > 0; ++round)
        {
            if (!AnswerAt(0, false))
                return false;
        }
        return UnsentCount() == 0 ||
               m_appointments.Fail("the client still holds replies after " + std::to_string(kRounds) + " rounds");
    }

    bool m_refusals;
    testing_support::ActionTally m_tally;
};

// How a case ended.
enum class CaseResult
{
    Held,
    Failed,       // a rule was broken
    DoesNotApply, // a replayed step found nothing to apply to
};

// Runs a case. With random, count steps are chosen for the situation as they go and written to steps;
// without, steps are replayed.
inline CaseResult Drive(CRoutingRun& run, std::vector<Step>& steps, std::mt19937* random, unsigned count)
{
    const size_t total = random ? count : steps.size();
    if (random)
        steps.clear();
    for (size_t i = 0; i < total; ++i)
    {
        if (random)
            steps.push_back(NextStep(*random, run.Now()));
        bool applies = true;
        const bool held = run.Apply(steps[i], applies);
        if (!applies)
        {
            run.Appointments().Fail("step " + std::to_string(i) + " (" + Describe(steps[i]) + ") does not apply");
            return random ? CaseResult::Failed : CaseResult::DoesNotApply;
        }
        if (!held || !run.Appointments().CheckAfterStep())
            return CaseResult::Failed;
    }
    return run.Finish() ? CaseResult::Held : CaseResult::Failed;
}

} // namespace routing_model
