// The paint manager as a hub: notifications (at once or queued), notifier and filter lists, post-paint
// controls, delayed cleanup, forgetting destroyed controls, control timers, accessibility identities and
// the touch keyboard.

#include "uitoolkit/core/PaintManagerUI.h"
#include "support/Log.h"

#include "uitoolkit/core/ControlUI.h"
#include "uitoolkit/core/PaintManagerPrivate.h"
#include "uitoolkit/core/TouchKeyboard.h"

#include <map>
#include <memory>

namespace UiKit
{

struct CPaintManagerUI::TimerRecord
{
    CControlUI* pSender;
    UINT nLocalID;
    HWND hWnd;
    UINT_PTR uSystemID; // 0 once the system timer is retired: the identifier may then be another's
    UINT uElapse;
    CAliveToken sender; // a control freed without its manager knowing gets no more ticks
};

namespace
{

// System timer identifier -> record; a record belongs to its manager's list and is shared with the map.
std::map<UINT_PTR, void*>& ThreadTimerMap()
{
    static std::map<UINT_PTR, void*> timers;
    return timers;
}

bool RemoveFirst(CStdPtrArray& list, void* item)
{
    const int index = list.Find(item);
    if (index < 0)
        return false;
    return list.Remove(index);
}

} // namespace

// --- notifications ---------------------------------------------------------------------------------

bool CPaintManagerUI::AddNotifier(INotifyUI* pNotifier)
{
    return m_aNotifiers.Add(pNotifier);
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* pNotifier)
{
    return RemoveFirst(m_aNotifiers, pNotifier);
}

void CPaintManagerUI::UsedVirtualWnd(bool bUsed)
{
    m_bUsedVirtualWnd = bUsed;
}

bool CPaintManagerUI::SendNotify(CControlUI* pControl, LPCWSTR pstrMessage, WPARAM wParam, LPARAM lParam,
                                 bool bAsync)
{
    TNotifyUI Msg;
    Msg.sType = pstrMessage;
    Msg.pSender = pControl;
    Msg.dwTimestamp = 0;
    Msg.ptMouse = POINT{0, 0};
    Msg.wParam = wParam;
    Msg.lParam = lParam;
    return SendNotify(Msg, bAsync);
}

bool CPaintManagerUI::SendNotify(TNotifyUI& Msg, bool bAsync)
{
    Msg.ptMouse = m_ptLastMousePos;
    Msg.dwTimestamp = ::GetTickCount();
    if (m_bUsedVirtualWnd && Msg.pSender)
        Msg.sVirtualWnd = Msg.pSender->GetVirtualWnd();
    if (bAsync)
    {
        auto* pMsg = new TNotifyUI(Msg);
        if (!m_aAsyncNotify.Add(pMsg))
            delete pMsg;
        return true;
    }
    const CAliveToken self = AliveToken();
    const bool hasSender = Msg.pSender != nullptr;
    const CControlWatch sender(Msg.pSender);
    if (Msg.pSender && Msg.pSender->OnNotify)
        Msg.pSender->OnNotify(&Msg);
    // From the last registered to the first; read by index on every step, since a notifier may change
    // the list. A notifier may destroy the sender (the later ones then see none) or this manager.
    for (int i = m_aNotifiers.GetSize() - 1; i >= 0 && self.IsAlive(); --i)
    {
        if (hasSender && !sender.IsAlive())
            Msg.pSender = nullptr;
        if (i >= m_aNotifiers.GetSize())
            continue;
        static_cast<INotifyUI*>(m_aNotifiers[i])->Notify(Msg);
    }
    if (hasSender && !sender.IsAlive())
        Msg.pSender = nullptr;
    return self.IsAlive() && (!hasSender || sender.Holds());
}

bool CPaintManagerUI::DeliverAsyncNotifications()
{
    const CAliveToken self = AliveToken();
    while (self.IsAlive() && m_aAsyncNotify.GetSize() > 0)
    {
        // Taken out of the queue first: the record is this delivery's, whatever the handlers destroy.
        std::unique_ptr<TNotifyUI> pMsg(static_cast<TNotifyUI*>(m_aAsyncNotify[0]));
        m_aAsyncNotify.Remove(0);
        const bool hasSender = pMsg->pSender != nullptr;
        const CControlWatch sender(pMsg->pSender);
        if (pMsg->pSender && pMsg->pSender->OnNotify)
            pMsg->pSender->OnNotify(pMsg.get());
        for (int i = 0; self.IsAlive() && i < m_aNotifiers.GetSize(); ++i)
        {
            if (hasSender && !sender.IsAlive())
                pMsg->pSender = nullptr;
            static_cast<INotifyUI*>(m_aNotifiers[i])->Notify(*pMsg);
        }
    }
    return self.IsAlive();
}

// --- filters and post-paint ------------------------------------------------------------------------

bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* pFilter)
{
    return m_aPreMessageFilters.Add(pFilter);
}

bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* pFilter)
{
    return RemoveFirst(m_aPreMessageFilters, pFilter);
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* pFilter)
{
    return m_aMessageFilters.Add(pFilter);
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* pFilter)
{
    return RemoveFirst(m_aMessageFilters, pFilter);
}

bool CPaintManagerUI::AddPostPaint(CControlUI* pControl)
{
    return m_aPostPaintControls.Add(pControl);
}

bool CPaintManagerUI::RemovePostPaint(CControlUI* pControl)
{
    return RemoveFirst(m_aPostPaintControls, pControl);
}

bool CPaintManagerUI::SetPostPaintIndex(CControlUI* pControl, int iIndex)
{
    RemovePostPaint(pControl);
    return m_aPostPaintControls.InsertAt(iIndex, pControl);
}

// --- delayed cleanup and forgetting ----------------------------------------------------------------

void CPaintManagerUI::AddDelayedCleanup(CControlUI* pControl)
{
    CAutoFunTrace trace(L"CPaintManagerUI::AddDelayedCleanup");
    if (!pControl)
        return;
    pControl->SetManager(this, nullptr, false);
    // The subtree has left the window: its names no longer find it.
    pControl->FindControl(ForgetName, this, FINDFLAG_ALL);
    if (m_aDelayedCleanup.Find(pControl) >= 0)
        return;
    m_aDelayedCleanup.Add(pControl);
    if (m_hWndPaint)
        ::PostMessageW(m_hWndPaint, WM_UI_DELAYED_CLEANUP, 0, 0L);
}

CControlUI* CALLBACK CPaintManagerUI::ForgetName(CControlUI* pThis, LPVOID pData)
{
    auto* pManager = static_cast<CPaintManagerUI*>(pData);
    const CUiString name = pThis->GetName();
    if (!name.IsEmpty() && pManager->m_mNameHash.Find(name) == pThis)
        pManager->m_mNameHash.Remove(name);
    return nullptr;
}

void CPaintManagerUI::RunDelayedCleanup()
{
    // Destructors may queue more controls: the list is swapped out before it is walked, and walked again
    // until nothing is left.
    while (m_aDelayedCleanup.GetSize() > 0)
    {
        CStdPtrArray controls(m_aDelayedCleanup);
        m_aDelayedCleanup.Empty();
        for (int i = 0; i < controls.GetSize(); ++i)
            delete static_cast<CControlUI*>(controls[i]);
    }
}

void CPaintManagerUI::ReapObjects(CControlUI* pControl)
{
    if (!pControl)
        return;
    if (pControl == m_pEventKey)
        m_pEventKey = nullptr;
    if (pControl == m_pEventHover)
        m_pEventHover = nullptr;
    if (pControl == m_pEventClick)
        m_pEventClick = nullptr;
    if (pControl == m_pFocus)
        m_pFocus = nullptr;
    if (pControl == m_tooltipStatus.pControl)
        m_tooltipStatus.pControl = nullptr;
    if (pControl == m_pRoot)
        m_pRoot = nullptr;
    KillTimer(pControl);
    const CUiString name = pControl->GetName();
    if (!name.IsEmpty() && m_mNameHash.Find(name) == pControl)
        m_mNameHash.Remove(name);
    for (int i = 0; i < m_aAsyncNotify.GetSize(); ++i)
    {
        auto* pMsg = static_cast<TNotifyUI*>(m_aAsyncNotify[i]);
        if (pMsg->pSender == pControl)
            pMsg->pSender = nullptr;
    }
    // A control destroyed outside the cleanup list must not be destroyed again by it.
    RemoveFirst(m_aDelayedCleanup, pControl);
    RemoveFirst(m_aPostPaintControls, pControl);
    for (int i = 0; i < m_aAccControls.GetSize(); ++i)
        if (m_aAccControls[i] == pControl)
            m_aAccControls.SetAt(i, nullptr);
}

// --- accessibility identities ----------------------------------------------------------------------

LONG CPaintManagerUI::GetAccessibleId(CControlUI* pControl)
{
    if (!pControl)
        return 0;
    const int index = m_aAccControls.Find(pControl);
    if (index >= 0)
        return kFirstAccessibleId + index;
    if (!m_aAccControls.Add(pControl))
        return 0;
    return kFirstAccessibleId + m_aAccControls.GetSize() - 1;
}

void CPaintManagerUI::PostAccDefaultAction(CControlUI* pControl)
{
    const LONG id = GetAccessibleId(pControl);
    if (id != 0 && ::IsWindow(m_hWndPaint))
        ::PostMessageW(m_hWndPaint, AccDefaultActionMessage(), 0, static_cast<LPARAM>(id));
}

CControlUI* CPaintManagerUI::FindAccessibleControl(LONG id) const
{
    if (id < kFirstAccessibleId)
        return nullptr;
    auto* pControl = static_cast<CControlUI*>(m_aAccControls.GetAt(id - kFirstAccessibleId));
    // Only a control that is still in this manager's tree answers.
    return pControl ? FindControlByPtr(pControl) : nullptr;
}

// --- timers ----------------------------------------------------------------------------------------

bool CPaintManagerUI::SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse)
{
    if (!pControl || uElapse == 0 || !::IsWindow(m_hWndPaint))
        return false;
    for (int i = 0; i < m_aTimers.GetSize(); ++i)
    {
        auto* pTimer = static_cast<TimerRecord*>(m_aTimers[i]);
        if (pTimer->pSender != pControl || pTimer->nLocalID != nTimerID)
            continue;
        if (pTimer->uElapse == uElapse && pTimer->uSystemID != 0)
            return true;
        KillTimer(pControl, nTimerID);
        break;
    }
    const UINT_PTR systemId = ::SetTimer(nullptr, 0, uElapse, TimerProc);
    if (systemId == 0)
        return false;
    auto* pTimer =
        new TimerRecord{pControl, nTimerID, m_hWndPaint, systemId, uElapse, pControl->AliveToken()};
    if (!m_aTimers.Add(pTimer))
    {
        ::KillTimer(nullptr, systemId);
        delete pTimer;
        return false;
    }
    ThreadTimerMap()[systemId] = pTimer;
    return true;
}

namespace
{

// Stops the record's system timer unless a tick already retired it.
void StopSystemTimer(UINT_PTR& systemId)
{
    if (systemId == 0)
        return;
    ::KillTimer(nullptr, systemId);
    ThreadTimerMap().erase(systemId);
    systemId = 0;
}

} // namespace

bool CPaintManagerUI::KillTimer(CControlUI* pControl, UINT nTimerID)
{
    for (int i = 0; i < m_aTimers.GetSize(); ++i)
    {
        auto* pTimer = static_cast<TimerRecord*>(m_aTimers[i]);
        if (pTimer->pSender != pControl || pTimer->nLocalID != nTimerID)
            continue;
        StopSystemTimer(pTimer->uSystemID);
        m_aTimers.Remove(i);
        delete pTimer;
        return true;
    }
    return false;
}

void CPaintManagerUI::KillTimer(CControlUI* pControl)
{
    for (int i = m_aTimers.GetSize() - 1; i >= 0; --i)
    {
        auto* pTimer = static_cast<TimerRecord*>(m_aTimers[i]);
        if (pTimer->pSender != pControl)
            continue;
        StopSystemTimer(pTimer->uSystemID);
        m_aTimers.Remove(i);
        delete pTimer;
    }
}

void CPaintManagerUI::RemoveAllTimers()
{
    for (int i = 0; i < m_aTimers.GetSize(); ++i)
    {
        auto* pTimer = static_cast<TimerRecord*>(m_aTimers[i]);
        StopSystemTimer(pTimer->uSystemID);
        delete pTimer;
    }
    m_aTimers.Empty();
}

int CPaintManagerUI::GetTimerCount() const
{
    return m_aTimers.GetSize();
}

void CALLBACK CPaintManagerUI::TimerProc(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    auto& timers = ThreadTimerMap();
    const auto found = timers.find(idEvent);
    if (found == timers.end())
        return;
    auto* pTimer = static_cast<TimerRecord*>(found->second);
    if (!::IsWindow(pTimer->hWnd) || !pTimer->sender.IsAlive())
    {
        // The window or the control is gone: the system timer retires, and the record says so, so that
        // its manager, which still frees the record, never kills an identifier given out again since.
        StopSystemTimer(pTimer->uSystemID);
        return;
    }
    TEventUI event = {};
    event.Type = UIEVT_TIMER;
    event.pSender = pTimer->pSender;
    event.dwTimestamp = ::GetTickCount();
    event.wParam = pTimer->nLocalID;
    pTimer->pSender->Event(event);
}

// --- touch keyboard --------------------------------------------------------------------------------

bool CPaintManagerUI::IsVirtualKeyBoardShown()
{
    CAutoFunTrace trace(L"CPaintManagerUI::IsVirtualKeyBoardShown");
    return GetTouchKeyboardSystem().IsKeyboardShown();
}

void CPaintManagerUI::ShowVirtualKeyBoard()
{
    CAutoFunTrace trace(L"CPaintManagerUI::ShowVirtualKeyBoard");
    const TouchKeyboardSystem& system = GetTouchKeyboardSystem();
    if (system.IsKeyboardShown())
        return;
    if (!system.CanCreateInvocation())
    {
        // The keyboard program is started and waited for only when it could be started at all.
        if (!system.StartKeyboardProgram())
            return;
        for (int attempt = 0; attempt < 40; ++attempt)
        {
            if (system.CanCreateInvocation())
            {
                system.Wait(800);
                break;
            }
            system.Wait(50);
        }
        if (system.IsKeyboardShown())
            return;
    }
    system.ToggleKeyboard();
}

void CPaintManagerUI::CloseVirtualKeyBoard()
{
    CAutoFunTrace trace(L"CPaintManagerUI::CloseVirtualKeyBoard");
    const TouchKeyboardSystem& system = GetTouchKeyboardSystem();
    if (!system.IsKeyboardShown())
        return;
    if (!system.ToggleKeyboard())
        system.CloseKeyboardWindow();
}

} // namespace UiKit
