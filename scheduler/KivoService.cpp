/*
 * Runs the process's single client link. Reference counting creates and deletes the one
 * CKivoService, and the static entry points queue requests on it. A timer pump walks the queue,
 * handing pending requests to the client and delivering answered ones. Every hand-over, reply and
 * removal is reported to m_router, and the steps it returns (own requests to queue, replies to
 * deliver) are carried out until none remain. m_pumpDepth counts running pumps: while one is on
 * the stack, requests and the link itself are only marked, and they are deleted once it unwinds.
 */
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

// Held by user-profile objects: the link is created at the first reference and let go at the last.
int g_linkReferences = 0;

constexpr UINT kCaptionTextId = 101;

struct ErrorTextRow
{
    int code;
    UINT textId;
};

// Send result codes paired with the resource id of their message text; rows are searched in order,
// and a code not listed here gets an empty text.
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
    // An unbalanced release is ignored, so the count never drops below zero.
    if (g_linkReferences <= 0)
        return;
    if (--g_linkReferences > 0)
        return;
    // The global is cleared before the link goes, so static calls made from here on see no link
    // and queue nothing.
    CKivoService* link = g_KivoService;
    g_KivoService = nullptr;
    if (!link)
        return;
    if (link->m_pumpDepth > 0)
    {
        // A callback of this link's pump let the last reference go: the pump still uses the link.
        link->DisconnectFromKivoClient();
        // Pump deletes the link when its outermost pass ends; from now on PostPump posts nothing
        // more.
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
    // Checked here as well as in SendRequest, so the caller learns that nothing was queued.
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
    // The timer is (re)started when nothing was queued or an earlier SetTimer failed; PostPump
    // then asks for a pass sooner than the tick.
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
        // An answer not yet delivered goes back to the router. A request the client holds and
        // still awaits is marked ended in the router, so its late reply is taken there and
        // dropped.
        if (slot->GetState() == REQUEST_ANSWERED)
            m_router.OnUndelivered(slot->GetReply(), slot->GetExpectedReplyId());
        else if (slot->WasHandedOver() && slot->IsWaitingForReply())
            m_router.OnEnded(slot->GetSequence());
        // While the pump runs, a request may be on its call stack: the pump deletes it afterwards.
        if (m_pumpDepth > 0)
            slot->Withdraw();
        else
            slot.reset();
    }
    // Null slots are only compacted outside a pump; the router calls above may have produced
    // steps, which are run at once.
    if (m_pumpDepth == 0)
        Compact();
    ExecuteRouteSteps();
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
    // Code 0 shows nothing; an unlisted nonzero code still shows a box, with the caption and an
    // empty text.
    if (code == 0)
        return;
    const CMyString text = GetErrorText(code);
    const CMyString caption = GetResourceString(kCaptionTextId);
    ShowMessageBox(GetActiveWindow(), text.GetString(), caption.GetString(), MB_OK);
}

void CKivoService::OnClientReply(int id, const wchar_t* text)
{
    CAutoFunTrace trace(L"CKivoService::OnClientReply");
    // Replies carry invitations and profiles: only their id and length are logged.
    const int length = SafeStrLenW(text);
    DebugTextFormat(L"OnClientReply([%d],[%d characters])\n", id, length);
    LOG_INFO << L"Plugin<==Kivo [" << id << L"]" << RedactedForLog(length);
    m_router.Route(CClientReply::Read(id, text));
    ExecuteRouteSteps();
}

void CKivoService::HandOver(CIPCRequest& request)
{
    // Kinds that are not sendable bypass the router entirely; their Send result is not looked at.
    if (!IsSendableKind(request.GetKind()))
    {
        request.Send();
        return;
    }
    const bool own = IsOwnRequest(request);
    const unsigned sequence = request.GetSequence();
    // Done before the router learns of the new request, so instances whose window has closed are
    // dropped first.
    ForgetGoneClients();
    m_router.OnHandedOver(DescribeRoutedRequest(sequence, request.GetKind(), request.GetPayload()), own);
    const int result = request.Send();
    if (result == PluginResultOk)
    {
        // The router records the sequence, the client window it went to and the send tick.
        m_router.OnSent(sequence, reinterpret_cast<std::uintptr_t>(FindClientWindow()), TickClockNow());
        // The router takes the replies of the link's own requests.
        if (own)
            request.Withdraw();
    }
    else
    {
        m_router.OnSendFailed(sequence);
    }
    ExecuteRouteSteps();
}

void CKivoService::ForgetGoneClients()
{
    for (const std::uintptr_t instance : m_router.GetClientInstances())
    {
        if (!IsWindow(reinterpret_cast<HWND>(instance)))
            m_router.ForgetClientInstance(instance, TickClockNow());
    }
}

void CKivoService::ExecuteRouteSteps()
{
    // Own requests queued here and deliveries may lead to further steps: taken until none are left.
    for (std::vector<RouteStep> steps = m_router.TakeSteps(); !steps.empty(); steps = m_router.TakeSteps())
    {
        for (const RouteStep& step : steps)
        {
            if (step.kind == RouteStep::SendOwnRequest)
                SendRequest(REQUEST_SCHEDULE, step.payload.GetString(), &m_ownRequests);
            else
                DeliverRoutedReply(step.sequence, step.reply);
        }
    }
}

void CKivoService::DeliverRoutedReply(unsigned sequence, const CClientReply& reply)
{
    for (const std::unique_ptr<CIPCRequest>& slot : m_queue)
    {
        if (!slot || slot->GetSequence() != sequence)
            continue;
        // A request that no longer waits (withdrawn or already answered) hands the reply back to
        // the router as undelivered, with the id the request expected.
        if (slot->IsWaitingForReply())
        {
            slot->OnReply(reply);
            PostPump();
        }
        else
        {
            m_router.OnUndelivered(reply, slot->GetExpectedReplyId());
        }
        return;
    }
    // No slot carries this sequence any more, so the reply is dropped here after logging.
    LOG_ERROR << L"the reply routed to request #" << sequence << L" finds it gone";
}

LRESULT CKivoService::OnTimer(UINT, WPARAM id, LPARAM, BOOL&)
{
    if (id == REQUEST_PUMP_TIMER)
        Pump();
    return 0;
}

void CKivoService::Pump()
{
    // Cleared first, so a PostPump made by a callback during this pass posts a new pump.
    m_pumpPosted = false;
    if (m_queue.empty())
    {
        StopPump();
        return;
    }
    // While the depth is above zero, RemoveRequest only withdraws requests and
    // ReleaseLinkReference only marks the link, so nothing this loop touches is deleted under it.
    ++m_pumpDepth;
    // Callbacks may queue requests while this runs: they are visited in the same pass.
    for (size_t i = 0; i < m_queue.size(); ++i)
    {
        // Indexed rather than iterated: a callback's push_back may reallocate m_queue, which would
        // invalidate iterators.
        CIPCRequest* request = m_queue[i].get();
        // Slots reset earlier in this pass stay null until Compact.
        if (!request)
            continue;
        switch (request->GetState())
        {
        case REQUEST_PENDING:
            HandOver(*request);
            break;
        case REQUEST_ANSWERED:
            request->Deliver();
            break;
        case REQUEST_DONE:
            // The slot is nulled rather than erased, so indices of later requests stay valid
            // during the pass.
            m_queue[i].reset();
            break;
        default:
            break;
        }
    }
    --m_pumpDepth;
    Compact();
    // Only the outermost pass deletes; it returns at once, because no member may be touched after
    // delete this.
    if (m_deleteAfterPump && m_pumpDepth == 0)
    {
        delete this;
        return;
    }
    // A callback that ran a message loop of its own (a message box) let that loop take the pump
    // posted for a reply, and the loop dropped it: the reply would wait for the next tick.
    if (m_pumpDepth == 0 && HasAnsweredRequest())
    {
        // The flag may still be set from a post that the nested loop dropped, so it is reset to
        // let PostPump post again.
        m_pumpPosted = false;
        PostPump();
    }
}

bool CKivoService::IsSettled() const
{
    return std::none_of(m_queue.begin(), m_queue.end(), [](const std::unique_ptr<CIPCRequest>& slot) {
        // A pending request of an unsendable kind does not count against being settled.
        return slot && (slot->GetState() == REQUEST_ANSWERED ||
                        (slot->GetState() == REQUEST_PENDING && IsSendableKind(slot->GetKind())));
    });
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
    // If SetTimer fails the pump stays stopped, and the next SendRequest tries to start it again.
    m_pumpRunning = SetTimer(REQUEST_PUMP_TIMER, kPumpIntervalMs) != FALSE;
    if (!m_pumpRunning)
        LOG_ERROR << L"the request pump cannot start";
}

void CKivoService::PostPump()
{
    // Nothing is posted while a post is outstanding or once the link awaits deletion.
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
    // Null slots left by resets that Compact has not removed yet are not counted.
    return static_cast<size_t>(
        std::count_if(m_queue.begin(), m_queue.end(),
                      [](const std::unique_ptr<CIPCRequest>& slot) { return slot != nullptr; }));
}
