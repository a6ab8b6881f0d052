#include "scheduler/KivoService.h"

#include "scheduler/GlobalInfo.h"
#include "scheduler/RequestTexts.h"
#include "support/DebugText.h"
#include "support/Log.h"
#include "support/LogRedaction.h"
#include "support/MessageBoxSeam.h"
#include "support/Paths.h"
#include "support/TickClock.h"

#include <algorithm>

CKivoService* g_KivoService = nullptr;

namespace
{

int g_linkReferences = 0;

constexpr UINT kCaptionTextId = 101;

struct ErrorTextRow
{
    int code;
    UINT textId;
};

const ErrorTextRow kErrorTexts[] = {
    {1, 107},
    {PluginResultNotInstalled, 105},
    {3, 106},
    {PluginResultProgramMissing, 108},
    {PluginResultUnknownVersion, 112},
    {777, 104},
    {PluginResultFailed, 109},
    {3001, 110},
    {5003, 119},
    {100006000, 119},
};

} // namespace

void CKivoService::AddLinkReference()
{
    CAutoFunTrace trace(L"CKivoService::AddLinkReference");
    if (g_linkReferences == 0)
        g_KivoService = new CKivoService();
    ++g_linkReferences;
}

void CKivoService::ReleaseLinkReference()
{
    CAutoFunTrace trace(L"CKivoService::ReleaseLinkReference");
    if (g_linkReferences <= 0)
        return;
    if (--g_linkReferences > 0)
        return;
    CKivoService* link = g_KivoService;
    g_KivoService = nullptr;
    if (!link)
        return;
    if (link->m_pumpDepth > 0)
    {
        // A callback of this link's pump let the last reference go: the pump still uses the link.
        link->DisconnectFromKivoClient();
        link->m_deleteAfterPump = true;
        return;
    }
    delete link;
}

int CKivoService::GetLinkReferenceCount()
{
    return g_linkReferences;
}

bool CKivoService::SendThroughLink(int kind, const wchar_t* payload, IKivoServiceCallback* callback)
{
    if (!g_KivoService)
    {
        LOG_ERROR << L"request of kind " << kind << L" not queued: there is no link to the meeting client";
        return false;
    }
    if (!callback)
        return false;
    g_KivoService->SendRequest(kind, payload, callback);
    return true;
}

void CKivoService::RemoveFromLink(IKivoServiceCallback* callback)
{
    if (g_KivoService)
        g_KivoService->RemoveRequest(callback);
}

CKivoService::CKivoService() : CMyTimer<CKivoService>(this)
{
    CAutoFunTrace trace(L"CKivoService::CKivoService");
    ConnectToKivoClient();
}

CKivoService::~CKivoService()
{
    CAutoFunTrace trace(L"CKivoService::~CKivoService");
    DisconnectFromKivoClient();
    StopPump();
}

void CKivoService::ConnectToKivoClient()
{
    HINSTANCE instance = GetThisModuleHandle();
    InitIPCChannel(this, instance);
    m_channelOpen = true;
    LOG_INFO << L"InitIPCChannel([" << std::hex << static_cast<void*>(this) << L"],["
             << static_cast<void*>(instance) << L"])";
}

void CKivoService::DisconnectFromKivoClient()
{
    if (!m_channelOpen)
        return;
    m_channelOpen = false;
    TermIPCChannel();
    LOG_INFO << L"TermIPCChannel";
}

void CKivoService::SendRequest(int kind, const wchar_t* payload, IKivoServiceCallback* callback)
{
    CAutoFunTrace trace(L"CKivoService::SendRequest");
    if (!callback)
        return;
    if (m_queue.empty() || !m_pumpRunning)
        StartPump();
    m_queue.push_back(std::make_unique<CIPCRequest>(kind, CMyString(payload), callback, this));
    PostPump();
}

void CKivoService::RemoveRequest(IKivoServiceCallback* callback)
{
    CAutoFunTrace trace(L"CKivoService::RemoveRequest");
    if (!callback)
        return;
    for (std::unique_ptr<CIPCRequest>& slot : m_queue)
    {
        if (!slot || slot->GetCallback() != callback)
            continue;
        if (slot->GetState() == REQUEST_SENT)
            AddWithdrawn(*slot);
        // While the pump runs, a request may be on its call stack: the pump deletes it afterwards.
        if (m_pumpDepth > 0)
            slot->Withdraw();
        else
            slot.reset();
    }
    if (m_pumpDepth == 0)
        Compact();
}

CMyString CKivoService::GetErrorText(int code)
{
    for (const ErrorTextRow& row : kErrorTexts)
    {
        if (row.code == code)
            return GetResourceString(row.textId);
    }
    return CMyString();
}

void CKivoService::PopupError(int code)
{
    CAutoFunTrace trace(L"CKivoService::PopupError");
    if (code == 0)
        return;
    const CMyString text = GetErrorText(code);
    const CMyString caption = GetResourceString(kCaptionTextId);
    ShowMessageBox(GetActiveWindow(), text.GetString(), caption.GetString(), MB_OK);
}

DWORD CKivoService::GetReplyTimeMs()
{
    return PluginGetSendTimeout();
}

bool CKivoService::IsReplyOverdue(ULONGLONG handedOverAt, ULONGLONG now)
{
    return now > handedOverAt && now - handedOverAt > GetReplyTimeMs();
}

void CKivoService::AddWithdrawn(const CIPCRequest& request)
{
    if (IsReplyOverdue(request.GetHandedOverAt(), TickClockNow()))
        return;
    // A client that never answers must not make the marks grow without end.
    constexpr size_t kMaxWithdrawn = 64;
    if (m_withdrawn.size() >= kMaxWithdrawn)
        m_withdrawn.erase(m_withdrawn.begin());
    m_withdrawn.push_back(WithdrawnRequest{request.GetSequence(), request.GetExpectedReplyId(),
                                           request.GetMeetingKey(), request.GetHandedOverAt()});
}

void CKivoService::ForgetOverdueReplies()
{
    const ULONGLONG now = TickClockNow();
    m_withdrawn.erase(std::remove_if(m_withdrawn.begin(), m_withdrawn.end(),
                                     [now](const WithdrawnRequest& mark) {
                                         return IsReplyOverdue(mark.handedOverAt, now);
                                     }),
                      m_withdrawn.end());
    for (const std::unique_ptr<CIPCRequest>& slot : m_queue)
    {
        if (!slot || !IsHousekeeping(*slot) || slot->GetState() != REQUEST_SENT ||
            !IsReplyOverdue(slot->GetHandedOverAt(), now))
            continue;
        LOG_INFO << L"request #" << slot->GetSequence() << L" of the link's own was not answered in time: "
                 << L"it no longer waits";
        // The pump deletes it; until then it is no candidate for a reply.
        slot->Withdraw();
    }
}

size_t CKivoService::GetWithdrawnCount() const
{
    const ULONGLONG now = TickClockNow();
    return static_cast<size_t>(
        std::count_if(m_withdrawn.begin(), m_withdrawn.end(), [now](const WithdrawnRequest& mark) {
            return !IsReplyOverdue(mark.handedOverAt, now);
        }));
}

bool CKivoService::FindReplyTarget(int id, const std::vector<CMyString>& replyKeys, CIPCRequest*& request,
                                   size_t& withdrawn) const
{
    request = nullptr;
    withdrawn = m_withdrawn.size();
    const auto waits = [id](const std::unique_ptr<CIPCRequest>& slot) {
        return slot && slot->GetExpectedReplyId() == id && slot->IsWaitingForReply();
    };
    const auto namesReply = [&replyKeys](const CMyString& key) {
        return !key.IsEmpty() && std::find(replyKeys.begin(), replyKeys.end(), key) != replyKeys.end();
    };
    // A reply that names its meeting goes to the oldest request still waiting for that meeting (the
    // meeting it brings is the one asked for), else to a mark of that meeting.
    if (!replyKeys.empty())
    {
        for (const std::unique_ptr<CIPCRequest>& slot : m_queue)
        {
            if (waits(slot) && namesReply(slot->GetMeetingKey()))
            {
                request = slot.get();
                return true;
            }
        }
        for (size_t i = 0; i < m_withdrawn.size(); ++i)
        {
            if (m_withdrawn[i].expectedReplyId == id && namesReply(m_withdrawn[i].meetingKey))
            {
                withdrawn = i;
                return true;
            }
        }
    }
    // Otherwise the oldest request a user waits on for the id, then the link's own, and only without
    // either, the oldest mark.
    for (const bool housekeeping : {false, true})
    {
        for (const std::unique_ptr<CIPCRequest>& slot : m_queue)
        {
            if (waits(slot) && IsHousekeeping(*slot) == housekeeping)
            {
                request = slot.get();
                return true;
            }
        }
    }
    for (size_t i = 0; i < m_withdrawn.size(); ++i)
    {
        if (m_withdrawn[i].expectedReplyId == id)
        {
            withdrawn = i;
            return true;
        }
    }
    return false;
}

bool CKivoService::AwaitsReplyId(int id) const
{
    const bool requestWaits =
        std::any_of(m_queue.begin(), m_queue.end(), [id](const std::unique_ptr<CIPCRequest>& slot) {
            return slot && slot->GetExpectedReplyId() == id && slot->IsWaitingForReply();
        });
    return requestWaits ||
           std::any_of(m_withdrawn.begin(), m_withdrawn.end(),
                       [id](const WithdrawnRequest& mark) { return mark.expectedReplyId == id; });
}

void CKivoService::DeliverMeetingGoneReply(const wchar_t* text)
{
    // Deletes still queued cannot have been answered yet.
    const auto deleteWithClient = [](const std::unique_ptr<CIPCRequest>& slot) {
        return slot && slot->GetExpectedReplyId() == OperationDeleteMeeting && slot->IsWithClient();
    };
    // The meeting of the link's own delete was made a moment before and nobody holds its key: while a
    // user waits on a delete, the reply is taken as the user's.
    const bool userWaits =
        std::any_of(m_queue.begin(), m_queue.end(), [&](const std::unique_ptr<CIPCRequest>& slot) {
            return deleteWithClient(slot) && !IsHousekeeping(*slot);
        });
    const auto waitingDelete = [&](const std::unique_ptr<CIPCRequest>& slot) {
        return deleteWithClient(slot) && !(userWaits && IsHousekeeping(*slot));
    };
    std::vector<CMyString> meetings;
    const auto note = [&meetings](const CMyString& key) {
        if (std::find(meetings.begin(), meetings.end(), key) == meetings.end())
            meetings.push_back(key);
    };
    for (const std::unique_ptr<CIPCRequest>& slot : m_queue)
    {
        if (waitingDelete(slot))
            note(slot->GetMeetingKey());
    }
    for (const WithdrawnRequest& mark : m_withdrawn)
    {
        if (mark.expectedReplyId == OperationDeleteMeeting)
            note(mark.meetingKey);
    }
    if (meetings.empty())
    {
        LOG_DEBUG << L"a meeting-gone reply matches no delete";
        return;
    }
    if (meetings.size() > 1)
    {
        LOG_WARNING << L"a meeting-gone reply could answer the deletes of " << meetings.size()
                    << L" meetings: it ends none of them";
        return;
    }
    // One meeting: its withdrawn deletes are answered too, its waiting ones take the reply.
    const CMyString& key = meetings.front();
    m_withdrawn.erase(std::remove_if(m_withdrawn.begin(), m_withdrawn.end(),
                                     [&key](const WithdrawnRequest& mark) {
                                         return mark.expectedReplyId == OperationDeleteMeeting &&
                                                mark.meetingKey == key;
                                     }),
                      m_withdrawn.end());
    bool taken = false;
    for (const std::unique_ptr<CIPCRequest>& slot : m_queue)
    {
        if (!waitingDelete(slot))
            continue;
        slot->OnReply(OperationDeleteMeeting, text);
        taken = true;
    }
    if (taken)
        PostPump();
}

void CKivoService::RemoveOrphanedMeeting(const wchar_t* createReply)
{
    CMyString key;
    CMyString error;
    CMyString request;
    if (EvaluateCommitReply(CMyString(createReply), CMyString(), key, error) != CommitReplyAccepted ||
        !BuildDeleteRequest(key, request))
        return;
    // The user gave up on this meeting before the client answered: nothing holds its key, so it goes.
    LOG_WARNING << L"a meeting created after its request was withdrawn is deleted again";
    SendRequest(REQUEST_SCHEDULE, request.GetString(), &m_orphanRemoval);
}

void CKivoService::OnClientReply(int id, const wchar_t* text)
{
    CAutoFunTrace trace(L"CKivoService::OnClientReply");
    // Replies carry invitations and profiles: only their id and length are logged.
    const int length = SafeStrLenW(text);
    DebugTextFormat(L"OnClientReply([%d],[%d characters])\n", id, length);
    LOG_INFO << L"Plugin<==Kivo [" << id << L"]" << RedactedForLog(length);
    ForgetOverdueReplies();
    if (IsMeetingGoneReply(CMyString(text)) && (id == OperationDeleteMeeting || !AwaitsReplyId(id)))
    {
        DeliverMeetingGoneReply(text);
        return;
    }
    CIPCRequest* target = nullptr;
    size_t withdrawn = 0;
    // The keys are read once here: the delivery hands them on with the reply.
    const std::vector<CMyString> replyKeys = GetReplyMeetingKeys(id, CMyString(text));
    if (!FindReplyTarget(id, replyKeys, target, withdrawn))
    {
        LOG_DEBUG << L"reply " << id << L" matches no request";
        return;
    }
    if (!target)
    {
        // The late reply of a request whose operation has ended: it answers nobody else.
        LOG_INFO << L"reply " << id << L" of withdrawn request #" << m_withdrawn[withdrawn].sequence << L" dropped";
        m_withdrawn.erase(m_withdrawn.begin() + static_cast<std::ptrdiff_t>(withdrawn));
        if (id == OperationCreateMeeting)
            RemoveOrphanedMeeting(text);
        return;
    }
    // Requests with the same text (two fetches of one meeting) share the reply.
    const CMyString payload = target->GetPayload();
    for (const std::unique_ptr<CIPCRequest>& slot : m_queue)
    {
        if (slot && slot->GetExpectedReplyId() == id && slot->IsWaitingForReply() &&
            (slot.get() == target || slot->GetPayload() == payload))
            slot->OnReply(id, text, replyKeys);
    }
    PostPump();
}

LRESULT CKivoService::OnTimer(UINT, WPARAM id, LPARAM, BOOL&)
{
    if (id == REQUEST_PUMP_TIMER)
        Pump();
    return 0;
}

void CKivoService::Pump()
{
    m_pumpPosted = false;
    if (m_queue.empty())
    {
        StopPump();
        return;
    }
    ForgetOverdueReplies();
    ++m_pumpDepth;
    // Callbacks may queue requests while this runs: they are visited in the same pass.
    for (size_t i = 0; i < m_queue.size(); ++i)
    {
        CIPCRequest* request = m_queue[i].get();
        if (!request)
            continue;
        switch (request->GetState())
        {
        case REQUEST_PENDING:
            request->Send();
            break;
        case REQUEST_ANSWERED:
            request->Deliver();
            break;
        case REQUEST_DONE:
            m_queue[i].reset();
            break;
        default:
            break;
        }
    }
    --m_pumpDepth;
    Compact();
    if (m_deleteAfterPump && m_pumpDepth == 0)
    {
        delete this;
        return;
    }
    // A callback that ran a message loop of its own (a message box) let that loop take the pump
    // posted for a reply, and the loop dropped it: the reply would wait for the next tick.
    if (m_pumpDepth == 0 && HasAnsweredRequest())
    {
        m_pumpPosted = false;
        PostPump();
    }
}

bool CKivoService::HasAnsweredRequest() const
{
    return std::any_of(m_queue.begin(), m_queue.end(), [](const std::unique_ptr<CIPCRequest>& slot) {
        return slot && slot->GetState() == REQUEST_ANSWERED;
    });
}

void CKivoService::Compact()
{
    m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), nullptr), m_queue.end());
    if (m_queue.empty())
        StopPump();
}

void CKivoService::StartPump()
{
    m_pumpRunning = SetTimer(REQUEST_PUMP_TIMER, kPumpIntervalMs) != FALSE;
    if (!m_pumpRunning)
        LOG_ERROR << L"the request pump cannot start";
}

void CKivoService::PostPump()
{
    if (m_pumpPosted || m_deleteAfterPump)
        return;
    m_pumpPosted = PostTick(REQUEST_PUMP_TIMER) != FALSE;
}

void CKivoService::StopPump()
{
    if (!m_pumpRunning)
        return;
    KillTimer(REQUEST_PUMP_TIMER);
    m_pumpRunning = false;
}

size_t CKivoService::GetQueuedCount() const
{
    return static_cast<size_t>(
        std::count_if(m_queue.begin(), m_queue.end(),
                      [](const std::unique_ptr<CIPCRequest>& slot) { return slot != nullptr; }));
}
