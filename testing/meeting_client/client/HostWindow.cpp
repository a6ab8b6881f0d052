/*
 * Runs the hidden window that takes each WM_COPYDATA request, logs it, matches a script rule and
 * builds the reply from the rule's literal text or from the meetings service. Serve routes that
 * reply one of four ways: kept under a number until a release or drop message arrives, held until
 * the next request, sent at once, or stored under a fresh timer ID and sent when that timer fires.
 * Each path ends in SendReply, which picks the target and sender windows and delivers the reply as
 * WM_COPYDATA.
 */
#include "testing/meeting_client/client/HostWindow.h"

#include "support/Log.h"

#include <exception>

namespace
{

constexpr wchar_t kReplyWindowClass[] = L"OrvantelOutLookPlugin_HostWindow";
constexpr UINT kReplySendLimitMs = 10000;

} // namespace

CHostWindow::CHostWindow(CClientScript& script, const CClientLog& log, CMeetingService& service)
    : m_script(script), m_log(log), m_service(service)
{
}

bool CHostWindow::CreateHidden()
{
    CAutoFunTrace trace("CHostWindow::CreateHidden");
    RECT empty = {};
    if (!Create(nullptr, empty, L"", WS_POPUP, WS_EX_TOOLWINDOW))
        return false;
    m_helper.Create(nullptr, empty, L"", WS_POPUP, WS_EX_TOOLWINDOW);
    Json::Value event;
    event["hostWindow"] = HandleText(m_hWnd);
    event["helperWindow"] = HandleText(m_helper.m_hWnd);
    m_log.Write("window", event);
    return true;
}

void CHostWindow::QueueStartRequest(const ClientRequest& request)
{
    CAutoFunTrace trace("CHostWindow::QueueStartRequest");
    m_startRequest = request;
    // Posting defers serving until the message loop dispatches kStartRequestMessage to
    // OnStartRequest.
    PostMessage(kStartRequestMessage);
}

LRESULT CHostWindow::OnCopyData(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (!data)
        return 1;
    ClientRequest request = DecodeMessage(static_cast<int>(data->dwData), data->lpData, data->cbData,
                                          reinterpret_cast<HWND>(wParam));
    return Serve(request);
}

LRESULT CHostWindow::OnStartRequest(UINT, WPARAM, LPARAM, BOOL&)
{
    if (m_startRequest.kind != 0)
        Serve(m_startRequest);
    return 0;
}

LRESULT CHostWindow::Serve(const ClientRequest& request)
{
    try
    {
        m_log.Write("request", DescribeRequest(request));
        // Replies held by an earlier request go out before this request is matched, just ahead of
        // its own handling.
        SendHeldReplies();
        ClientRule rule = m_script.Match(request.kind, request.op, request.key);
        if (rule.hangMs > 0)
            Sleep(rule.hangMs);
        PendingReply pending{ClientReply(), request, rule.replyFrom};
        bool hasReply = false;
        if (rule.literalReply)
        {
            pending.reply = ClientReply{rule.replyId, rule.replyText, rule.terminator};
            hasReply = true;
        }
        else
        {
            hasReply = m_service.Handle(request, pending.reply);
        }
        // noReply discards a built reply; otherwise keep wins over hold, hold over immediate, and
        // the default is a delayed send.
        if (hasReply && !rule.noReply)
        {
            if (rule.keep)
            {
                Keep(pending);
            }
            else if (rule.hold)
            {
                m_held.push_back(pending);
            }
            else if (rule.immediate)
            {
                SendReply(pending);
            }
            else
            {
                // Timer IDs count up from 1, so each delayed reply has its own nonzero ID and goes
                // out only after this handler returns and WM_TIMER is dispatched.
                UINT_PTR timer = m_nextTimer++;
                m_pending[timer] = pending;
                SetTimer(timer, rule.delayMs);
            }
        }
        if (rule.close)
            PostMessage(WM_CLOSE);
        return rule.answer;
    }
    catch (const std::exception& error)
    {
        Json::Value event;
        event["what"] = error.what();
        m_log.Write("error", event);
        return 1;
    }
}

void CHostWindow::Keep(const PendingReply& pending)
{
    const unsigned number = m_nextKept++;
    m_kept[number] = pending;
    Json::Value event;
    event["number"] = number;
    event["id"] = pending.reply.id;
    event["text"] = pending.reply.text;
    event["payload"] = pending.request.payload;
    m_log.Write("kept", event);
}

LRESULT CHostWindow::OnKeptReply(UINT message, WPARAM wParam, LPARAM, BOOL&)
{
    auto found = m_kept.find(static_cast<unsigned>(wParam));
    if (found == m_kept.end())
        return 0;
    // The entry is copied and erased before sending, so a second release or drop of the same
    // number answers 0.
    const PendingReply pending = found->second;
    m_kept.erase(found);
    if (message == meeting_client_testing::kReleaseKeptReplyMessage)
    {
        SendReply(pending);
        return 1;
    }
    Json::Value event;
    event["number"] = static_cast<unsigned>(wParam);
    m_log.Write("dropped", event);
    return 1;
}

void CHostWindow::SendHeldReplies()
{
    std::vector<PendingReply> held;
    // Swapping empties m_held first; SendMessageTimeoutW can dispatch incoming sent messages while
    // waiting, and a request served then would otherwise change the vector being iterated.
    held.swap(m_held);
    for (const PendingReply& pending : held)
        SendReply(pending);
}

LRESULT CHostWindow::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    // Win32 timers repeat, so killing it first makes each delayed reply go out once.
    KillTimer(wParam);
    auto found = m_pending.find(wParam);
    if (found == m_pending.end())
        return 0;
    PendingReply pending = found->second;
    m_pending.erase(found);
    SendReply(pending);
    return 0;
}

HWND CHostWindow::ReplyTarget(const ClientRequest& request) const
{
    // Kinds 8 and 9 answer the window named in the request; others go to the first top-level
    // window of the reply class, or to null when none exists.
    if (request.kind == 8 || request.kind == 9)
        return request.replyWindow;
    return FindWindowW(kReplyWindowClass, nullptr);
}

HWND CHostWindow::ReplySender(const std::string& replyFrom, HWND target) const
{
    // Any replyFrom value not listed, including an empty one, names the host window as sender.
    if (replyFrom == "none")
        return nullptr;
    if (replyFrom == "helper")
        return m_helper.m_hWnd;
    if (replyFrom == "desktop")
        return GetDesktopWindow();
    if (replyFrom == "target")
        return target;
    return m_hWnd;
}

void CHostWindow::SendReply(const PendingReply& pending)
{
    HWND target = ReplyTarget(pending.request);
    HWND sender = ReplySender(pending.replyFrom, target);
    const ClientReply& reply = pending.reply;
    Json::Value event;
    event["id"] = reply.id;
    event["text"] = reply.text;
    event["toWindow"] = HandleText(target);
    event["fromWindow"] = HandleText(sender);
    if (!target || !::IsWindow(target))
    {
        event["sent"] = false;
        m_log.Write("reply", event);
        return;
    }
    std::string bytes = reply.text;
    // With the terminator, cbData counts a trailing zero byte: a 4-byte text is sent with cbData
    // 5.
    if (reply.terminator)
        bytes.push_back('\0');
    COPYDATASTRUCT data = {};
    data.dwData = static_cast<ULONG_PTR>(reply.id);
    data.cbData = static_cast<DWORD>(bytes.size());
    data.lpData = bytes.empty() ? nullptr : &bytes[0];
    DWORD_PTR answer = 0;
    LRESULT sent =
        SendMessageTimeoutW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(sender),
                            reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, kReplySendLimitMs, &answer);
    event["cbData"] = static_cast<Json::UInt>(data.cbData);
    event["sent"] = sent != 0;
    event["answer"] = static_cast<Json::Int64>(answer);
    m_log.Write("reply", event);
}

LRESULT CHostWindow::OnClose(UINT, WPARAM, LPARAM, BOOL&)
{
    // The helper goes first; destroying the host then sends WM_DESTROY, whose handler posts the
    // quit message that ends the loop.
    if (m_helper.m_hWnd)
        m_helper.DestroyWindow();
    DestroyWindow();
    return 0;
}

LRESULT CHostWindow::OnDestroy(UINT, WPARAM, LPARAM, BOOL&)
{
    PostQuitMessage(0);
    return 0;
}
