// The paint manager's focus: moving it on request, by Tab through the tab stops of the tree, by Ctrl+Tab
// between the pages of the outermost tab bar and by Alt+character shortcuts; the focus indicator.

#include "uitoolkit/core/PaintManagerUI.h"

#include "uitoolkit/core/ControlUI.h"
#include "uitoolkit/core/PaintManagerPrivate.h"
#include "uitoolkit/core/TabBarInterface.h"

namespace UiKit
{

namespace
{

// A window with WS_EX_NOACTIVATE is never given the Win32 keyboard focus by this manager.
bool TakesKeyboardFocus(HWND hWnd)
{
    return (::GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE) == 0;
}

// Counts parents up to the root; the root itself gives 0.
int AncestorCount(CControlUI* pControl)
{
    int count = 0;
    for (CControlUI* p = pControl->GetParent(); p; p = p->GetParent())
        ++count;
    return count;
}

// Returns the first control with the fewest ancestors, so a tie keeps the earlier entry; an empty
// array gives nullptr.
CControlUI* ShallowestOf(CStdPtrArray* controls)
{
    CControlUI* best = nullptr;
    int bestDepth = 0;
    for (int i = 0; i < controls->GetSize(); ++i)
    {
        auto* pControl = static_cast<CControlUI*>(controls->GetAt(i));
        const int depth = AncestorCount(pControl);
        if (!best || depth < bestDepth)
        {
            best = pControl;
            bestDepth = depth;
        }
    }
    return best;
}

} // namespace

CControlUI* CPaintManagerUI::GetFocus() const
{
    return m_pFocus;
}

// The kill-focus event names the control gaining the focus as its sender; that is nullptr when the
// focus is only being cleared.
void CPaintManagerUI::SendFocusChange(CControlUI* pOld, CControlUI* pNew, LPARAM lParam)
{
    TEventUI event = {};
    event.Type = UIEVT_KILLFOCUS;
    event.pSender = pNew;
    event.lParam = lParam;
    event.dwTimestamp = ::GetTickCount();
    const CAliveToken self = AliveToken();
    const CAliveToken old = pOld->AliveToken();
    pOld->Event(event);
    // A control destroyed by its own event is not reported as losing the focus.
    if (self.IsAlive() && old.IsAlive())
        SendNotify(pOld, UiNotify::kKillFocus, 0, lParam);
}

// The paint window takes the Win32 focus first, unless the control wraps a native window, which
// takes its own. The old control is removed from m_pFocus before its kill-focus event, so a
// handler that asks who holds the focus sees none. A null control, or one that is foreign, hidden
// or disabled, ends with no focus at all.
void CPaintManagerUI::SetFocus(CControlUI* pControl)
{
    // Every step below may run handlers that destroy this manager or the control to be focused.
    const CAliveToken self = AliveToken();
    const CAliveToken target = pControl ? pControl->AliveToken() : CAliveToken();
    auto lost = [&]() { return !self.IsAlive() || (pControl && !target.IsAlive()); };
    if (pControl && m_hWndPaint && TakesKeyboardFocus(m_hWndPaint) &&
        !pControl->GetInterface(UiInterface::kWinObject) && ::GetFocus() != m_hWndPaint)
    {
        ::SetFocus(m_hWndPaint);
        if (lost())
            return;
    }
    if (pControl == m_pFocus)
        return;
    if (m_pFocus)
    {
        CControlUI* pOld = m_pFocus;
        m_pFocus = nullptr;
        SendFocusChange(pOld, pControl, reinterpret_cast<LPARAM>(pControl));
        if (lost())
            return;
    }
    if (!pControl || pControl->GetManager() != this || !pControl->IsVisible() || !pControl->IsEnabled())
        return;
    m_pFocus = pControl;
    TEventUI event = {};
    event.Type = UIEVT_SETFOCUS;
    event.pSender = pControl;
    event.dwTimestamp = ::GetTickCount();
    pControl->Event(event);
    // The control may have taken the focus elsewhere (or been destroyed) in its event.
    if (lost() || m_pFocus != pControl)
        return;
    // Accessibility is told of the new focus only when the notification returned true and did not
    // move the focus on.
    if (SendNotify(pControl, UiNotify::kSetFocus) && m_pFocus == pControl)
        pControl->NotifyGotAccFocus();
}

// Unlike SetFocus, this sets m_pFocus without any set-focus event. It sets it to the tab stop that
// precedes pControl in search order, or to nullptr when none precedes it, and raises
// m_bFocusNeeded. A forward SetNextTabControl from that control then lands on the next tab stop,
// which is pControl when it is one.
void CPaintManagerUI::SetFocusNeeded(CControlUI* pControl)
{
    const CAliveToken self = AliveToken();
    if (m_hWndPaint && TakesKeyboardFocus(m_hWndPaint))
        ::SetFocus(m_hWndPaint);
    if (!pControl || !self.IsAlive())
        return;
    const CAliveToken target = pControl->AliveToken();
    if (m_pFocus)
    {
        CControlUI* pOld = m_pFocus;
        m_pFocus = nullptr;
        SendFocusChange(pOld, pControl, 0);
        if (!self.IsAlive() || !target.IsAlive())
            return;
    }
    // A backward search with pControl as the current focus: it stops at pControl and yields pLast,
    // the tab stop seen just before it.
    TabSearchState info = {pControl, nullptr, false, false};
    m_pFocus = m_pRoot ? m_pRoot->FindControl(NextTabStop, &info,
                                              FINDFLAG_VISIBLE | FINDFLAG_ENABLED | FINDFLAG_ME_FIRST)
                       : nullptr;
    m_bFocusNeeded = true;
    if (m_pRoot)
        m_pRoot->NeedUpdate();
}

void CPaintManagerUI::RemoveFocus(CControlUI* pControl)
{
    if (!pControl || pControl != m_pFocus)
        return;
    m_pFocus = nullptr;
    SendFocusChange(pControl, pControl, 0);
}

// A FindControl callback that keeps its progress in TabSearchState. Forward, it marks the current
// focus and yields the next tab stop after it. Backward, it yields the last tab stop seen before
// the focus. Without a focus it yields the first tab stop. The focused control itself is never
// yielded, even when it is a tab stop.
CControlUI* CALLBACK CPaintManagerUI::NextTabStop(CControlUI* pThis, LPVOID pData)
{
    auto* pInfo = static_cast<TabSearchState*>(pData);
    if (pInfo->pFocus == pThis)
    {
        if (pInfo->bForward)
            pInfo->bNextIsIt = true;
        return pInfo->bForward ? nullptr : pInfo->pLast;
    }
    if ((pThis->GetControlFlags() & CTRLFLAG_TABSTOP) == 0)
        return nullptr;
    // An option button that is not selected is passed over, so Tab reaches only selected options.
    if (wcscmp(pThis->GetClass(), L"OptionUI") == 0 && pThis->GetInterface(UiInterface::kOption) &&
        !pThis->GetSel())
        return nullptr;
    pInfo->pLast = pThis;
    if (pInfo->bNextIsIt)
        return pThis;
    if (!pInfo->pFocus)
        return pThis;
    return nullptr;
}

// While a layout is pending, a forward step is not searched now: m_bFocusNeeded is set and the
// window invalidated instead.
bool CPaintManagerUI::SetNextTabControl(bool bForward)
{
    if (!m_pRoot)
        return false;
    if (m_bUpdateNeeded && bForward)
    {
        m_bFocusNeeded = true;
        ::InvalidateRect(m_hWndPaint, nullptr, FALSE);
        return true;
    }
    const UINT flags = FINDFLAG_VISIBLE | FINDFLAG_ENABLED | FINDFLAG_ME_FIRST;
    TabSearchState info1 = {m_pFocus, nullptr, bForward, false};
    CControlUI* pControl = m_pRoot->FindControl(NextTabStop, &info1, flags);
    // Nothing was found past the focus, so the step wraps around. Forward wraps to the first tab
    // stop. Backward wraps to pLast, which the first search left on the last tab stop in the tree.
    if (!pControl)
    {
        if (bForward)
        {
            TabSearchState info2 = {nullptr, nullptr, true, false};
            pControl = m_pRoot->FindControl(NextTabStop, &info2, flags);
        }
        else
        {
            pControl = info1.pLast;
        }
    }
    if (pControl)
    {
        // The indicator's notification may take the control, or this manager, away.
        const CAliveToken self = AliveToken();
        const CAliveToken target = pControl->AliveToken();
        SetNeedFocusIndicator(true);
        if (!self.IsAlive())
            return true;
        if (target.IsAlive())
            SetFocus(pControl);
        if (!self.IsAlive())
            return true;
    }
    // Cleared even when no tab stop exists, so a deferred request does not repeat.
    m_bFocusNeeded = false;
    return true;
}

// Switches pages of the outermost tab bar: the shallowest bar of each class is taken, and at equal
// depth the horizontal one wins, since the comparison is strict.
bool CPaintManagerUI::SetNextTabPage(bool bForward)
{
    if (!m_pRoot)
        return false;
    CControlUI* vertical = ShallowestOf(FindSubControlsByClass(m_pRoot, L"VerticalTabBarUI"));
    CControlUI* horizontal = ShallowestOf(FindSubControlsByClass(m_pRoot, L"HorizontalTabBarUI"));
    CControlUI* chosen = nullptr;
    if (vertical && horizontal)
        chosen = AncestorCount(vertical) < AncestorCount(horizontal) ? vertical : horizontal;
    else
        chosen = vertical ? vertical : horizontal;
    if (!chosen)
        return false;
    auto* pTabBar = static_cast<ITabBarUI*>(chosen->GetInterface(UiInterface::kTabBar));
    if (!pTabBar)
        return false;
    const CAliveToken tabBar = chosen->AliveToken();
    SetNeedFocusIndicator(true);
    if (tabBar.IsAlive())
        pTabBar->SwitchToNextTabItem(bForward, true);
    return true;
}

CControlUI* CPaintManagerUI::GetFirstFocusableControl()
{
    if (!m_pRoot)
        return nullptr;
    TabSearchState info = {nullptr, nullptr, true, false};
    return m_pRoot->FindControl(NextTabStop, &info, FINDFLAG_VISIBLE | FINDFLAG_ENABLED | FINDFLAG_ME_FIRST);
}

// CharUpperW, given a value whose high word is zero, upper-cases it as a single character. After a
// shortcut matches, every later visible control becomes a candidate, and the first one that is not
// a label is returned; a label therefore passes its shortcut on to the control after it. Hidden
// controls neither match nor receive.
CControlUI* CALLBACK CPaintManagerUI::ControlWithShortcut(CControlUI* pThis, LPVOID pData)
{
    if (!pThis->IsVisible())
        return nullptr;
    auto* pFS = static_cast<ShortcutSearchState*>(pData);
    const wchar_t shortcut = static_cast<wchar_t>(reinterpret_cast<UINT_PTR>(::CharUpperW(
        reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(pThis->GetShortcut())))));
    if (shortcut != 0 && pFS->ch == shortcut)
        pFS->bPickNext = true;
    if (wcsstr(pThis->GetClass(), L"LabelUI") != nullptr)
        return nullptr;
    return pFS->bPickNext ? pThis : nullptr;
}

// Notifies only on a change, so repeated Tab presses send a single notification.
void CPaintManagerUI::SetNeedFocusIndicator(bool value)
{
    const int newValue = value ? 1 : 0;
    if (newValue == m_nFocusIndicator)
        return;
    m_nFocusIndicator = newValue;
    SendNotify(nullptr, UiNotify::kFocusIndicatorChanged);
}

bool CPaintManagerUI::IsNeedFocusIndicator() const
{
    return m_nFocusIndicator != 0;
}

// Returns nullptr once the paint window no longer exists.
HWND CPaintManagerUI::GetTopMostParent() const
{
    if (!m_hWndPaint || !::IsWindow(m_hWndPaint))
        return nullptr;
    return ::GetAncestor(m_hWndPaint, GA_ROOT);
}

bool CPaintManagerUI::IsPaintWindowActive() const
{
    HWND active = ::GetActiveWindow();
    return active && active == GetTopMostParent();
}

// Walks up from the focused window while it is a child window; a top-level window on the way ends
// the walk, so focus inside an owned popup does not count.
bool CPaintManagerUI::IsPaintWindowFocusOwner() const
{
    HWND focus = ::GetFocus();
    while (focus)
    {
        if (focus == m_hWndPaint)
            return true;
        if ((::GetWindowLongW(focus, GWL_STYLE) & WS_CHILD) == 0)
            return false;
        focus = ::GetParent(focus);
    }
    return false;
}

} // namespace UiKit
