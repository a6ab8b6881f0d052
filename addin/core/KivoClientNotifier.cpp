// The meeting list for the meeting client.
#include "addin/core/KivoClientNotifier.h"

#include "support/Log.h"
#include "support/MeetingClient.h"

namespace
{
constexpr UINT kWatchTimer = 102;
constexpr UINT kWatchPeriodMs = 3000;
} // namespace

CKivoClientNotifier::CKivoClientNotifier() : CMyTimer<CKivoClientNotifier>(this) {}

int CKivoClientNotifier::Notify(const CMyString& text)
{
    CAutoFunTrace trace(L"CKivoClientNotifier::Notify");
    m_lastText = text;
    // A window found now becomes the served one, so the timer resends only when a different window
    // appears. A failed lookup keeps the earlier handle.
    HWND window = FindHostWindow();
    if (::IsWindow(window))
        m_hostWindow = window;
    // The same timer id each time, so a repeated Notify restarts the one watch rather than adding
    // another.
    SetTimer(kWatchTimer, kWatchPeriodMs);
    return PluginSendMeetingList(text);
}

HWND CKivoClientNotifier::FindHostWindow()
{
    return FindClientWindow();
}

void CKivoClientNotifier::StopWatching()
{
    KillTimer(kWatchTimer);
}

LRESULT CKivoClientNotifier::OnTimer(UINT, WPARAM id, LPARAM, BOOL&)
{
    if (id != kWatchTimer)
        return 0;
    HWND window = FindHostWindow();
    // Nothing is resent while no client window exists, while it is the window already served, or
    // before any list has been kept.
    if (!::IsWindow(window) || window == m_hostWindow || m_lastText.IsEmpty())
        return 0;
    CAutoFunTrace trace(L"CKivoClientNotifier::OnTimer");
    LOG_INFO << L"the meeting client has a new window; sending the meeting list again";
    PluginSendMeetingList(m_lastText);
    m_hostWindow = window;
    return 0;
}
