#pragma once

// The generated interleavings of the routing tests and what must hold after each: several appointments
// create, update, fetch and delete their meetings and cancel their waits, while the client answers late,
// in any order, or never. A run carries the steps out against a client (a model, or the stand-in client
// through the real link) and tells the appointments what it hands over and what comes back; the
// appointments decide on each reply as the tick operations do (the same reply evaluation), and check
// as they go, and at the end, that
//
// - every appointment holds a meeting made for one of its own creates, or none, and only the
//   appointment's own delete removed it;
// - every meeting the client made for a create whose wait ended first is deleted, unless a reply that
//   decided it was never sent (the create's own, or the link's question about the meeting);
// - no create or update reported success but with its own reply, no delete but once its meeting was
//   gone, and nothing was delivered to an operation that had ended.
//
// Steps name what they want loosely (an appointment, a position among the replies not yet sent), so that
// dropping steps while shrinking a failing case leaves every other step meaningful.

#include "scheduler/ClientReply.h"
#include "scheduler/RequestTexts.h"
#include "support/MyString.h"

#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace routing_model
{

constexpr int kAppointments = 3;

struct Step
{
    enum Kind
    {
        Start,  // appointment a starts an operation (b picks which; bit 8 of b: the client refuses it)
        Answer, // the client sends the unsent reply at position a
        Lose,   // the client never sends the unsent reply at position a
        Cancel, // the user of appointment a stops waiting
    };
    Kind kind;
    unsigned a;
    unsigned b;
};

// Between 8 and 40 steps; refusals only where the client can be told to refuse.
inline std::vector<Step> GenerateSteps(std::mt19937& random, bool refusals)
{
    const auto below = [&random](unsigned limit) { return static_cast<unsigned>(random() % limit); };
    std::vector<Step> steps;
    const unsigned count = 8 + below(33);
    for (unsigned i = 0; i < count; ++i)
    {
        const unsigned roll = below(100);
        const Step::Kind kind = roll < 32   ? Step::Start
                                : roll < 72 ? Step::Answer
                                : roll < 82 ? Step::Lose
                                            : Step::Cancel;
        const bool refused = refusals && below(8) == 0;
        steps.push_back(Step{kind, below(1000), below(8) | (refused ? 0x100u : 0u)});
    }
    return steps;
}

inline std::string Narrow(const std::wstring& text)
{
    return CMyString(text.c_str()).ToUtf8();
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
    };
    std::map<std::wstring, Meeting> meetings;
    std::map<unsigned, Request> requests;
    std::set<unsigned> lost; // requests whose reply the client never sent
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
    explicit CAppointments(IClientSide& client) : m_client(client) {}

    bool Start(int appointment, unsigned choice)
    {
        Appointment& appt = m_appointments[appointment];
        if (appt.running)
            return true;
        auto operation = std::make_unique<Operation>();
        std::wstring payload;
        if (appt.key.empty())
        {
            operation->kind = Operation::Create;
            payload = CommitText(appointment, L"");
        }
        else
        {
            operation->key = appt.key;
            switch (choice % 3)
            {
            case 0:
                operation->kind = Operation::Update;
                payload = CommitText(appointment, appt.key);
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
        appt.running = std::move(operation);
        Trace("appointment " + std::to_string(appointment) + " starts: " + Describe(payload));
        Assign(appointment, m_client.Send(appointment, payload, (choice & 0x100u) != 0));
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

    void Cancel(int appointment)
    {
        Appointment& appt = m_appointments[appointment];
        if (!appt.running)
            return;
        Trace("appointment " + std::to_string(appointment) + " cancels");
        const unsigned request = appt.running->request;
        appt.running.reset();
        m_client.End(appointment, request);
    }

    bool IsRunning(int appointment) const { return m_appointments[appointment].running != nullptr; }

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
        return m_problem.empty();
    }

    bool CheckEnd()
    {
        const ClientRecord& record = m_client.Record();
        for (int a = 0; a < kAppointments; ++a)
        {
            const std::wstring& key = m_appointments[a].key;
            if (key.empty())
                continue;
            const auto found = record.meetings.find(key);
            if (found == record.meetings.end())
                return Fail("appointment " + std::to_string(a) + " holds a key the client never made");
            if (found->second.creator != a)
                return Fail("appointment " + std::to_string(a) + " holds the meeting made for appointment " +
                            std::to_string(found->second.creator));
            if (!found->second.exists && found->second.deletedBy != a)
                return Fail("the meeting appointment " + std::to_string(a) + " holds was deleted by another");
        }
        for (const auto& [key, meeting] : record.meetings)
        {
            if (!meeting.exists || IsHeld(key) || IsExempt(record, key, meeting))
                continue;
            return Fail("meeting " + Narrow(key) + ", made for request #" +
                        std::to_string(meeting.createdBy) + " and held by nobody, was not deleted");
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
    };
    struct Appointment
    {
        std::wstring key;
        std::unique_ptr<Operation> running;
    };

    // A commit text with a subject no other commit sends.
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
                L"\"},\"setting\":{}}";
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
        // Success only with its own reply: the client's answer to this very request says so.
        const ClientRecord& record = m_client.Record();
        const auto found = record.requests.find(operation.commitRequest);
        const std::wstring own = found == record.requests.end() ? std::wstring() : found->second.reply;
        if (own.rfind(std::wstring(key.GetString()) + L";", 0) != 0)
        {
            Fail("request #" + std::to_string(operation.commitRequest) + " reported success with key " +
                 Narrow(key.GetString()) + ", but its own reply was [" + Narrow(own.substr(0, 40)) + "]");
            return;
        }
        // The key is kept from here on, as the scheduler keeps it, whatever happens to the fetch.
        appt.key = key.GetString();
        operation.key = appt.key;
        operation.followUp = true;
        operation.request = 0;
        Assign(appointment, m_client.Send(appointment, L"4;" + appt.key + L";", false));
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
        for (const Appointment& appt : m_appointments)
        {
            if (appt.key == key)
                return true;
        }
        return false;
    }

    static bool IsExempt(const ClientRecord& record, const std::wstring& key,
                         const ClientRecord::Meeting& meeting)
    {
        if (record.lost.count(meeting.createdBy))
            return true;
        for (const auto& [number, request] : record.requests)
        {
            if (request.origin < 0 && request.payload == L"4;" + key + L";" && record.lost.count(number))
                return true;
        }
        return false;
    }

    IClientSide& m_client;
    Appointment m_appointments[kAppointments];
    unsigned m_versions = 0;
    std::string m_problem;
    std::vector<std::string> m_trace;
};

} // namespace routing_model
