// The paint manager's message handling: translation of queued messages, pre-message handling (tab
// navigation, default buttons, shortcuts), layout and painting (plain and layered), mouse and keyboard
// events, tooltips, accessibility objects and reflection of native children's notifications.

#include "uitoolkit/core/PaintManagerUI.h"

#include "platform/OnDemandCalls.h"
#include "platform/atl/GdiHandles.h"
#include "uitoolkit/core/AccProxyObject.h"
#include "uitoolkit/core/ControlUI.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/PaintManagerPrivate.h"
#include "uitoolkit/core/RenderEngine.h"

#include <windowsx.h>

#ifndef WM_POINTERDOWN
// These are the values of the Windows pointer messages, for headers that do not define them.
#define WM_POINTERDOWN 0x0246
#define WM_POINTERUP 0x0247
#endif

namespace UiKit
{

namespace
{

bool IsChildWindow(HWND hWnd)
{
    return (::GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD) != 0;
}

// The keys that TranslateMessage forwards from native child windows: Tab, Escape and Return,
// pressed or released.
bool IsNavigationKey(const MSG* pMsg)
{
    return (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP) &&
           (pMsg->wParam == VK_TAB || pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_RETURN);
}

POINT PointOf(LPARAM lParam)
{
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

TEventUI MakeEvent(int type, CControlUI* pSender, POINT pt)
{
    TEventUI event = {};
    event.Type = type;
    event.pSender = pSender;
    event.ptMouse = pt;
    event.dwTimestamp = ::GetTickCount();
    return event;
}

// A rectangle without area, including an inverted one, counts as empty.
bool IsEmptyRect(const RECT& rc)
{
    return rc.right <= rc.left || rc.bottom <= rc.top;
}

// Clips the device context to the child window's region, when it has one (the child at rcPos of the
// paint window, in the context's logical units, which map to its device units by its viewport origin).
void ClipToWindowRegion(HDC hDC, HWND hWndChild, const RECT& rcPos)
{
    // Without a region, or when the query fails, the clip stays as it is.
    CRegionHandle region(::CreateRectRgn(0, 0, 0, 0));
    if (!region || ::GetWindowRgn(hWndChild, region.Get()) == ERROR)
        return;
    POINT origin = {};
    ::GetViewportOrgEx(hDC, &origin);
    // GetWindowRgn gives the region relative to the child's own window. The offset moves it to the
    // child's place in device units: rcPos.left 30, window origin 0 and viewport origin 10 give
    // 40.
    POINT window = {};
    ::GetWindowOrgEx(hDC, &window);
    ::OffsetRgn(region.Get(), rcPos.left - window.x + origin.x, rcPos.top - window.y + origin.y);
    ::ExtSelectClipRgn(hDC, region.Get(), RGN_AND);
}

} // namespace

// GetKeyState is negative while a key is down, so each held button or modifier sets its flag.
WORD CPaintManagerUI::CurrentKeyState()
{
    WORD state = 0;
    if (::GetKeyState(VK_LBUTTON) < 0)
        state |= UISTATE_LBUTTON;
    if (::GetKeyState(VK_RBUTTON) < 0)
        state |= UISTATE_RBUTTON;
    if (::GetKeyState(VK_SHIFT) < 0)
        state |= UISTATE_SHIFT;
    if (::GetKeyState(VK_CONTROL) < 0)
        state |= UISTATE_CONTROL;
    if (::GetKeyState(VK_MENU) < 0)
        state |= UISTATE_ALT;
    return state;
}

// Routes a queued message to the pre-message handler of a registered manager. A message for a
// paint window goes to that window's manager. A message for a native child inside a paint window
// reaches that manager only for Tab, Escape and Return; the manager is found by walking up the
// parents until a window that is not a child. Everything else stays with the child.
bool CPaintManagerUI::TranslateMessage(const LPMSG pMsg)
{
    if (!pMsg)
        return false;
    const CStdPtrArray& managers = PreMessageManagers();
    LRESULT lRes = 0;
    if (IsChildWindow(pMsg->hwnd))
    {
        for (int i = 0; i < managers.GetSize(); ++i)
        {
            auto* pT = static_cast<CPaintManagerUI*>(managers[i]);
            // A paint window's own messages go to its manager even when the paint window is itself
            // a child.
            if (pT->GetPaintWindow() == pMsg->hwnd)
                return pT->PreMessageHandler(pMsg->message, pMsg->wParam, pMsg->lParam, lRes);
        }
        for (int i = 0; i < managers.GetSize(); ++i)
        {
            auto* pT = static_cast<CPaintManagerUI*>(managers[i]);
            for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd))
            {
                if (hWnd == pT->GetPaintWindow())
                {
                    if (IsNavigationKey(pMsg))
                        return pT->PreMessageHandler(pMsg->message, pMsg->wParam, pMsg->lParam, lRes);
                    return false;
                }
                // The walk stops at the first top-level window, so messages of a popup do not
                // reach the manager of the window that owns it.
                if (!IsChildWindow(hWnd))
                    break;
            }
        }
        return false;
    }
    for (int i = 0; i < managers.GetSize(); ++i)
    {
        auto* pT = static_cast<CPaintManagerUI*>(managers[i]);
        if (pT->GetPaintWindow() == pMsg->hwnd)
            return pT->PreMessageHandler(pMsg->message, pMsg->wParam, pMsg->lParam, lRes);
    }
    return false;
}

// The focused control can claim a message before any filter or built-in key handling sees it. A
// filter that sets bHandled ends handling with its result. A true return tells the caller that the
// message is consumed.
bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    if (m_pFocus && m_pFocus->IsVisible() && m_pFocus->IsEnabled() &&
        m_pFocus->IsMsgFocusControlWant(uMsg, wParam, lParam))
        return false;
    const CAliveToken self = AliveToken();
    for (int i = 0; i < m_aPreMessageFilters.GetSize(); ++i)
    {
        bool bHandled = false;
        lRes = static_cast<IMessageFilterUI*>(m_aPreMessageFilters[i])->MessageHandler(uMsg, wParam, lParam, bHandled);
        if (bHandled)
            return true;
        // A filter that destroyed this manager took the message with it.
        if (!self.IsAlive())
            return true;
    }
    switch (uMsg)
    {
    case WM_KEYDOWN:
        if (wParam == VK_TAB)
        {
            // Shift held reverses the direction; Ctrl+Tab changes pages, plain Tab the focused
            // control, and both are consumed.
            const bool forward = ::GetKeyState(VK_SHIFT) >= 0;
            if (::GetKeyState(VK_LCONTROL) < 0 || ::GetKeyState(VK_RCONTROL) < 0)
                SetNextTabPage(forward);
            else
                SetNextTabControl(forward);
            return true;
        }
        // Return and Escape raise the dialog notifications, but the false result leaves the key
        // message unconsumed.
        if (wParam == VK_RETURN)
            SendNotify(nullptr, UiNotify::kDialogOk, 1, 0);
        else if (wParam == VK_ESCAPE)
            SendNotify(nullptr, UiNotify::kDialogCancel, 1, 0);
        return false;
    // Alt combinations reach the focused control as a system-key event and are still left
    // unconsumed.
    case WM_SYSKEYDOWN:
        if (m_pFocus)
        {
            TEventUI event = MakeEvent(UIEVT_SYSKEY, nullptr, m_ptLastMousePos);
            event.chKey = static_cast<wchar_t>(wParam);
            event.wKeyState = CurrentKeyState();
            m_pFocus->Event(event);
        }
        return false;
    // For Alt+character, the upper-cased key is matched against control shortcuts in document
    // order. The control found takes the focus and, if it survives that, is activated.
    case WM_SYSCHAR:
    {
        if (!m_pRoot)
            return false;
        ShortcutSearchState fs = {};
        fs.ch = static_cast<wchar_t>(reinterpret_cast<UINT_PTR>(
            ::CharUpperW(reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(static_cast<wchar_t>(wParam))))));
        // In document order, so that a label's shortcut reaches the control that follows it.
        CControlUI* pControl =
            m_pRoot->FindControl(ControlWithShortcut, &fs, FINDFLAG_ENABLED | FINDFLAG_ME_FIRST);
        if (!pControl)
            return false;
        const CControlWatch watch(pControl);
        pControl->SetFocus();
        if (watch.Holds())
            pControl->Activate();
        return true;
    }
    default:
        return false;
    }
}

// Handles a message for the paint window; true means it is done and lRes holds the result. Pending
// asynchronous notifications go out before and after the message, and the message filters see it
// before the built-in handling.
bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    if (!m_hWndPaint)
        return false;
    // Any control event or notification below may destroy this manager (with its window). From then on
    // nothing of it is touched, and the message counts as handled, so that the window's own code, which
    // may have gone with it, leaves it alone too.
    const CAliveToken self = AliveToken();
    auto gone = [&self, &lRes]() {
        if (self.IsAlive())
            return false;
        lRes = 0;
        return true;
    };
    // If delivering the pending notifications destroyed the manager, the message counts as
    // handled.
    if (!DeliverAsyncNotifications())
        return gone();
    for (int i = 0; i < m_aMessageFilters.GetSize(); ++i)
    {
        bool bHandled = false;
        const LRESULT lResult =
            static_cast<IMessageFilterUI*>(m_aMessageFilters[i])->MessageHandler(uMsg, wParam, lParam, bHandled);
        if (bHandled)
        {
            lRes = lResult;
            return true;
        }
        if (gone())
            return true;
    }
    // The accessibility default action arrives as a private message whose lParam is an identity
    // handed out for a control; an unknown identity is consumed with no effect.
    if (uMsg == AccDefaultActionMessage())
    {
        if (CControlUI* pControl = FindAccessibleControl(static_cast<LONG>(lParam)))
            pControl->Activate();
        return true;
    }
    switch (uMsg)
    {
    case WM_UI_DELAYED_CLEANUP:
        RunDelayedCleanup();
        break;
    case WM_UI_SHOW_TOUCH_KEYBOARD:
        ShowVirtualKeyBoard();
        break;
    case WM_CLOSE:
        HandleClose();
        break;
    // Reports the background as erased without drawing it; the paint covers the area.
    case WM_ERASEBKGND:
        lRes = 1;
        return true;
    case WM_PAINT:
        PaintWindow(lRes);
        return true;
    // Draws the tree into the supplied context. With PRF_CHILDREN, each visible native child then
    // prints itself at its place, and SaveDC/RestoreDC undo the per-child clip and origin.
    case WM_PRINTCLIENT:
    {
        if (!m_pRoot)
            break;
        RECT rcClient = {};
        ::GetClientRect(m_hWndPaint, &rcClient);
        HDC hDC = reinterpret_cast<HDC>(wParam);
        const int save = ::SaveDC(hDC);
        m_pRoot->DoPaint(hDC, rcClient);
        if ((lParam & PRF_CHILDREN) != 0)
        {
            for (HWND hWndChild = ::GetWindow(m_hWndPaint, GW_CHILD); hWndChild;
                 hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT))
            {
                // As the screen shows them: a hidden child not at all, a cut one only within its region.
                if (!::IsWindowVisible(hWndChild))
                    continue;
                RECT rcPos = {};
                ::GetWindowRect(hWndChild, &rcPos);
                ::MapWindowPoints(HWND_DESKTOP, m_hWndPaint, reinterpret_cast<LPPOINT>(&rcPos), 2);
                // The clip is applied before the origin changes, because ClipToWindowRegion reads
                // the current origin. The negated position then moves the child's (0,0) to its
                // place: with rcPos.left 30, logical x 0 maps to device x 30.
                const int childSave = ::SaveDC(hDC);
                ClipToWindowRegion(hDC, hWndChild, rcPos);
                ::SetWindowOrgEx(hDC, -rcPos.left, -rcPos.top, nullptr);
                ::SendMessageW(hWndChild, WM_PRINT, wParam, lParam | PRF_NONCLIENT);
                ::RestoreDC(hDC, childSave);
            }
        }
        ::RestoreDC(hDC, save);
        break;
    }
    case WM_GETMINMAXINFO:
    {
        auto* lpMMI = reinterpret_cast<LPMINMAXINFO>(lParam);
        // A limit of zero keeps the system's default for that dimension.
        if (m_szMinWindow.cx > 0)
            lpMMI->ptMinTrackSize.x = m_szMinWindow.cx;
        if (m_szMinWindow.cy > 0)
            lpMMI->ptMinTrackSize.y = m_szMinWindow.cy;
        if (m_szMaxWindow.cx > 0)
            lpMMI->ptMaxTrackSize.x = m_szMaxWindow.cx;
        if (m_szMaxWindow.cy > 0)
            lpMMI->ptMaxTrackSize.y = m_szMaxWindow.cy;
        break;
    }
    // The focused control hears of the size change first; the tree is then only marked for layout,
    // which LayoutIfNeeded performs at the next paint.
    case WM_SIZE:
        if (m_pFocus)
        {
            TEventUI event = MakeEvent(UIEVT_WINDOWSIZE, m_pFocus, POINT{0, 0});
            m_pFocus->Event(event);
            if (gone())
                return true;
        }
        if (m_pRoot)
            m_pRoot->NeedUpdate();
        return true;
    // Both messages invalidate the window. On gaining focus, the focused control is announced to
    // accessibility again; with no focused control, the root is asked to take the focus.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        ::InvalidateRect(m_hWndPaint, nullptr, FALSE);
        if (uMsg == WM_SETFOCUS)
        {
            if (m_pFocus)
                m_pFocus->NotifyGotAccFocus();
            else if (m_pRoot)
                m_pRoot->SetFocus();
        }
        break;
    // Only client-area cursors are handled, and while the mouse is captured the cursor is left as
    // it is. The event goes to the control under the point, or its nearest ancestor, carrying
    // CTRLFLAG_SETCURSOR; with none, the message stays unhandled.
    case WM_SETCURSOR:
    {
        if (LOWORD(lParam) != HTCLIENT)
            break;
        if (m_bMouseCapture)
            return true;
        POINT pt = {};
        ::GetCursorPos(&pt);
        ::ScreenToClient(m_hWndPaint, &pt);
        for (CControlUI* pControl = FindControl(pt); pControl; pControl = pControl->GetParent())
        {
            if ((pControl->GetControlFlags() & CTRLFLAG_SETCURSOR) == 0)
                continue;
            TEventUI event = MakeEvent(UIEVT_SETCURSOR, nullptr, pt);
            event.wParam = wParam;
            event.lParam = lParam;
            event.wKeyState = CurrentKeyState();
            pControl->Event(event);
            return true;
        }
        break;
    }
    case WM_GETOBJECT:
        if (HandleGetObject(wParam, lParam, lRes))
            return true;
        break;
    // Notifications and commands from native children are reflected back to the sending child as
    // UI_REFLECT_BASE plus the message, and the child's answer becomes the result.
    case WM_NOTIFY:
    {
        auto* lpNMHDR = reinterpret_cast<LPNMHDR>(lParam);
        if (lpNMHDR)
            lRes = ::SendMessageW(lpNMHDR->hwndFrom, UI_REFLECT_BASE + uMsg, wParam, lParam);
        return true;
    }
    case WM_COMMAND:
        // Menu and accelerator commands carry no control handle and are left unhandled.
        if (lParam == 0)
            break;
        lRes = ::SendMessageW(reinterpret_cast<HWND>(lParam), UI_REFLECT_BASE + uMsg, wParam, lParam);
        return true;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        if (lParam == 0)
            break;
        lRes = ::SendMessageW(reinterpret_cast<HWND>(lParam), UI_REFLECT_BASE + uMsg, wParam, lParam);
        return true;
    // Context-menu coordinates arrive in screen units. Only the control still recorded as pressed
    // gets the event, and the record is cleared first, so a re-entrant message does not deliver it
    // twice.
    case WM_CONTEXTMENU:
    {
        POINT pt = PointOf(lParam);
        ::ScreenToClient(m_hWndPaint, &pt);
        m_ptLastMousePos = pt;
        ReleaseCapture();
        if (m_pEventClick)
        {
            CControlUI* pControl = m_pEventClick;
            m_pEventClick = nullptr;
            TEventUI event = MakeEvent(UIEVT_CONTEXTMENU, pControl, pt);
            event.wKeyState = LOWORD(wParam);
            event.lParam = reinterpret_cast<LPARAM>(pControl);
            pControl->Event(event);
        }
        break;
    }
    // m_pEventKey records which control got the key down, so the key up goes to it even if the
    // focus has moved since.
    case WM_KEYDOWN:
        if (m_pFocus)
        {
            TEventUI event = MakeEvent(UIEVT_KEYDOWN, nullptr, m_ptLastMousePos);
            event.chKey = static_cast<wchar_t>(wParam);
            event.wKeyState = CurrentKeyState();
            m_pEventKey = m_pFocus;
            m_pFocus->Event(event);
        }
        break;
    case WM_KEYUP:
        if (m_pEventKey)
        {
            TEventUI event = MakeEvent(UIEVT_KEYUP, nullptr, m_ptLastMousePos);
            event.chKey = static_cast<wchar_t>(wParam);
            event.wKeyState = CurrentKeyState();
            CControlUI* pControl = m_pEventKey;
            m_pEventKey = nullptr;
            pControl->Event(event);
        }
        break;
    case WM_CHAR:
        if (m_pFocus)
        {
            TEventUI event = MakeEvent(UIEVT_CHAR, nullptr, m_ptLastMousePos);
            event.chKey = static_cast<wchar_t>(wParam);
            event.wKeyState = CurrentKeyState();
            m_pFocus->Event(event);
        }
        break;
    case WM_MOUSEMOVE:
        HandleMouseMove(wParam, lParam);
        break;
    case WM_LBUTTONDOWN:
    case WM_POINTERDOWN:
        if (HandleButtonDown(uMsg, wParam, lParam, lRes))
            return true;
        break;
    case WM_LBUTTONUP:
    case WM_POINTERUP:
        if (HandleButtonUp(uMsg, wParam, lParam, lRes))
            return true;
        break;
    // A double click or a right press reaches a control only when the control belongs to this
    // manager. The control is recorded as pressed and the mouse captured, so the later button up
    // or context menu finds it.
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    {
        if (TakesFocusOnClick())
            ::SetFocus(m_hWndPaint);
        if (gone())
            return true;
        const POINT pt = PointOf(lParam);
        m_ptLastMousePos = pt;
        CControlUI* pControl = FindControl(pt);
        if (!BelongsHere(pControl))
            break;
        // Only the right button moves the focus first; either press reaches the control only when
        // the focus change left it (and this manager) in place.
        if (uMsg == WM_RBUTTONDOWN && !FocusForPress(pControl))
        {
            if (gone())
                return true;
            break;
        }
        SetCapture();
        m_pEventClick = pControl;
        TEventUI event = MakeEvent(uMsg == WM_RBUTTONDOWN ? UIEVT_RBUTTONDOWN : UIEVT_DBLCLICK, pControl, pt);
        event.wKeyState = LOWORD(wParam);
        if (uMsg == WM_RBUTTONDOWN)
        {
            event.wParam = wParam;
            event.lParam = lParam;
        }
        pControl->Event(event);
        break;
    }
    case WM_MOUSEWHEEL:
    {
        POINT pt = PointOf(lParam);
        ::ScreenToClient(m_hWndPaint, &pt);
        m_ptLastMousePos = pt;
        CControlUI* pControl = FindControl(pt);
        if (!BelongsHere(pControl))
            break;
        const int zDelta = GET_WHEEL_DELTA_WPARAM(wParam);
        TEventUI event = MakeEvent(UIEVT_SCROLLWHEEL, pControl, pt);
        // wParam carries only the direction: 1 for a negative delta (the wheel turned toward the
        // user) and 0 otherwise. A delta of -240 therefore gives 1, just as -120 does.
        event.wParam = zDelta < 0 ? 1 : 0;
        event.lParam = lParam;
        event.wKeyState = CurrentKeyState();
        pControl->Event(event);
        // A mouse move to the last point follows, so hover state catches up with content the
        // scroll may have moved under the cursor.
        if (gone())
            return true;
        ::SendMessageW(m_hWndPaint, WM_MOUSEMOVE, 0, MAKELPARAM(m_ptLastMousePos.x, m_ptLastMousePos.y));
        break;
    }
    case WM_MOUSEHOVER:
        if (HandleHover(wParam, lParam))
            return true;
        break;
    // The leave message ends tracking. The tooltip hides, and a move to (-1,-1) runs the move
    // handling with a point outside the client area. Any control still hovered then gets its leave
    // event. The next move arms tracking again.
    case WM_MOUSELEAVE:
    {
        HideToolTip();
        if (m_bMouseTracking)
            ::SendMessageW(m_hWndPaint, WM_MOUSEMOVE, 0, MAKELPARAM(-1, -1));
        if (gone())
            return true;
        if (m_pEventHover)
        {
            CControlUI* pControl = m_pEventHover;
            m_pEventHover = nullptr;
            TEventUI event = MakeEvent(UIEVT_MOUSELEAVE, pControl, POINT{0, 0});
            pControl->Event(event);
            if (gone())
                return true;
        }
        m_bMouseTracking = false;
        break;
    }
    default:
        break;
    }
    if (gone())
        return true;
    // Notifications queued by the events above go out before the message is returned as unhandled.
    if (!DeliverAsyncNotifications())
        return gone();
    return false;
}

// The same test as TakesKeyboardFocus: clicks do not give the Win32 focus to a WS_EX_NOACTIVATE
// window.
bool CPaintManagerUI::TakesFocusOnClick() const
{
    return (::GetWindowLongW(m_hWndPaint, GWL_EXSTYLE) & WS_EX_NOACTIVATE) == 0;
}

bool CPaintManagerUI::BelongsHere(const CControlUI* pControl) const
{
    return pControl && pControl->GetManager() == this;
}

// The search starts at the control itself, so a tab-stop control is its own answer.
CControlUI* CPaintManagerUI::FindTabStopAncestor(CControlUI* pControl) const
{
    for (CControlUI* p = pControl; p; p = p->GetParent())
        if ((p->GetControlFlags() & CTRLFLAG_TABSTOP) != 0)
            return p;
    return nullptr;
}

// A press moves the focus to the nearest tab stop at or above the pressed control. It returns
// false when that focus change destroyed this manager or the control, or moved the control to
// another manager. A control with no tab stop above it is pressed without any focus change.
bool CPaintManagerUI::FocusForPress(CControlUI* pControl)
{
    CControlUI* pTabStop = FindTabStopAncestor(pControl);
    if (!pTabStop)
        return true;
    const CAliveToken self = AliveToken();
    const CControlWatch pressed(pControl);
    pTabStop->SetFocus();
    return self.IsAlive() && pressed.Holds() && BelongsHere(pControl);
}

// Before the window closes, a hovered control gets its leave event and a pressed one its button
// up. The focus is then cleared and the indicator turned off, and each step stops if handlers
// destroyed the manager. The owner window, when still visible, then takes the Win32 focus.
void CPaintManagerUI::HandleClose()
{
    const CAliveToken self = AliveToken();
    if (m_pEventHover)
    {
        CControlUI* pControl = m_pEventHover;
        m_pEventHover = nullptr;
        TEventUI event = MakeEvent(UIEVT_MOUSELEAVE, pControl, m_ptLastMousePos);
        pControl->Event(event);
        if (!self.IsAlive())
            return;
    }
    if (m_pEventClick)
    {
        CControlUI* pControl = m_pEventClick;
        m_pEventClick = nullptr;
        TEventUI event = MakeEvent(UIEVT_BUTTONUP, pControl, m_ptLastMousePos);
        pControl->Event(event);
        if (!self.IsAlive())
            return;
    }
    SetFocus(nullptr);
    if (!self.IsAlive())
        return;
    SetNeedFocusIndicator(false);
    if (!self.IsAlive())
        return;
    HWND hwndParent = ::GetWindow(m_hWndPaint, GW_OWNER);
    if (hwndParent && ::IsWindow(hwndParent) && ::IsWindowVisible(hwndParent))
        ::SetFocus(hwndParent);
}

// TrackMouseEvent reports hover and leave only once per call, so tracking is armed once and
// re-armed after HandleHover or the leave handling clear m_bMouseTracking. The hover delay follows
// the tooltip's initial delay, or is 100 ms before any tooltip exists.
void CPaintManagerUI::HandleMouseMove(WPARAM wParam, LPARAM lParam)
{
    if (!m_bMouseTracking)
    {
        TRACKMOUSEEVENT tme = {};
        tme.cbSize = sizeof(tme);
        tme.dwFlags = TME_HOVER | TME_LEAVE;
        tme.hwndTrack = m_hWndPaint;
        tme.dwHoverTime = m_hwndTooltip ? static_cast<DWORD>(::SendMessageW(m_hwndTooltip.Get(), TTM_GETDELAYTIME,
                                                                             TTDT_INITIAL, 0L))
                                        : 100;
        ::TrackMouseEvent(&tme);
        m_bMouseTracking = true;
    }
    const CAliveToken self = AliveToken();
    const POINT pt = PointOf(lParam);
    m_ptLastMousePos = pt;
    CControlUI* pNewHover = FindControl(pt);
    // The point lies over a control of another manager, and this manager leaves its hover state
    // alone.
    if (pNewHover && pNewHover->GetManager() != this)
        return;
    if (pNewHover != m_pEventHover && m_pEventHover)
    {
        CControlUI* pOld = m_pEventHover;
        m_pEventHover = nullptr;
        TEventUI event = MakeEvent(UIEVT_MOUSELEAVE, pOld, pt);
        pOld->Event(event);
        if (!self.IsAlive())
            return;
        if (m_hwndTooltip)
            HideToolTip();
        // The leave event may have changed the tree: look again.
        pNewHover = FindControl(pt);
        if (pNewHover && pNewHover->GetManager() != this)
            return;
    }
    if (pNewHover != m_pEventHover && pNewHover)
    {
        TEventUI event = MakeEvent(UIEVT_MOUSEENTER, pNewHover, pt);
        m_pEventHover = pNewHover;
        const CControlWatch entered(pNewHover);
        pNewHover->Event(event);
        if (!self.IsAlive())
            return;
        if (!entered.Holds())
            pNewHover = nullptr;
    }
    // The move goes to the pressed control (a drag) or to the one under the mouse, while it is still
    // there: the events above may have destroyed either.
    CControlUI* pTarget = m_pEventClick ? m_pEventClick : pNewHover;
    // The final check drops a target that the events above cleared or replaced.
    if (pTarget && BelongsHere(pTarget) && (pTarget == m_pEventClick || pTarget == m_pEventHover))
    {
        TEventUI event = MakeEvent(UIEVT_MOUSEMOVE, pTarget, pt);
        event.wKeyState = LOWORD(wParam);
        pTarget->Event(event);
    }
}

// Returns true when the message is consumed. A mouse press returns false unless the manager is
// gone, so the window's own code still sees it; a pointer press on a control of this manager is
// consumed.
bool CPaintManagerUI::HandleButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    const CAliveToken self = AliveToken();
    if (TakesFocusOnClick())
        ::SetFocus(m_hWndPaint);
    if (!self.IsAlive())
        return true;
    POINT pt = PointOf(lParam);
    // Pointer messages carry screen coordinates; mouse messages carry client coordinates.
    if (uMsg == WM_POINTERDOWN)
        ::ScreenToClient(m_hWndPaint, &pt);
    m_ptLastMousePos = pt;
    CControlUI* pControl = FindControl(pt);
    if (!pControl)
        return false;
    // For a control without CTRLFLAG_POINTERINPUT, the pointer press goes to default processing
    // and counts as handled when that returns 0.
    if (uMsg == WM_POINTERDOWN && (pControl->GetControlFlags() & CTRLFLAG_POINTERINPUT) == 0)
    {
        lRes = ::DefWindowProcW(m_hWndPaint, uMsg, wParam, lParam);
        return lRes == 0;
    }
    if (pControl->GetManager() != this)
        return false;
    // The press is recorded before the focus change and withdrawn if the change stops it, unless a
    // handler has already recorded another control.
    m_pEventClick = pControl;
    // The focus change may destroy the pressed control, or this manager.
    if (!FocusForPress(pControl))
    {
        if (self.IsAlive() && m_pEventClick == pControl)
            m_pEventClick = nullptr;
        return !self.IsAlive() || uMsg == WM_POINTERDOWN;
    }
    SetCapture();
    TEventUI event = MakeEvent(UIEVT_BUTTONDOWN, pControl, pt);
    event.wKeyState = LOWORD(wParam);
    event.wParam = wParam;
    event.lParam = lParam;
    pControl->Event(event);
    return !self.IsAlive() || uMsg == WM_POINTERDOWN;
}

// The button up goes to the control that got the press, wherever the mouse is now, after capture
// is released. It is reported as consumed only through default processing of a pointer release.
bool CPaintManagerUI::HandleButtonUp(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    POINT pt = PointOf(lParam);
    if (uMsg == WM_POINTERUP)
        ::ScreenToClient(m_hWndPaint, &pt);
    m_ptLastMousePos = pt;
    ReleaseCapture();
    if (!m_pEventClick)
        return false;
    if (uMsg == WM_POINTERUP && (m_pEventClick->GetControlFlags() & CTRLFLAG_POINTERINPUT) == 0)
    {
        lRes = ::DefWindowProcW(m_hWndPaint, uMsg, wParam, lParam);
        return lRes == 0;
    }
    CControlUI* pControl = m_pEventClick;
    m_pEventClick = nullptr;
    TEventUI event = MakeEvent(UIEVT_BUTTONUP, pControl, pt);
    event.wKeyState = LOWORD(wParam);
    event.wParam = wParam;
    event.lParam = lParam;
    pControl->Event(event);
    return false;
}

// TTM_TRACKACTIVATE with FALSE hides a tracking tooltip; the shown flag is cleared even when no
// tooltip window exists.
void CPaintManagerUI::HideToolTip()
{
    if (m_hwndTooltip)
        ::SendMessageW(m_hwndTooltip.Get(), TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&m_ToolTip));
    m_tooltipStatus.bShown = false;
}

// Hover sends UIEVT_MOUSEHOVER to the hovered control, then shows the tooltip of the control under
// the point, looked up again because the event may change the tree. A control without tooltip text
// clears the remembered text, so the next text shown counts as new. The tooltip window is created
// on first use, and the tool record is sent and activated again only when the control or the text
// differs from the shown tip.
bool CPaintManagerUI::HandleHover(WPARAM, LPARAM lParam)
{
    m_bMouseTracking = false;
    const POINT pt = PointOf(lParam);
    CControlUI* pHover = FindControl(pt);
    if (!pHover)
    {
        m_tooltipStatus.pControl = nullptr;
        return false;
    }
    if (m_pEventHover)
    {
        const CAliveToken self = AliveToken();
        TEventUI event = MakeEvent(UIEVT_MOUSEHOVER, m_pEventHover, pt);
        m_pEventHover->Event(event);
        if (!self.IsAlive())
            return true;
        pHover = FindControl(pt); // the hover event may have changed the tree
        if (!pHover)
            return true;
    }
    const CUiString sToolTip = pHover->GetToolTip();
    if (sToolTip.IsEmpty())
    {
        m_tooltipStatus.sText.Empty();
        return true;
    }
    ::ZeroMemory(&m_ToolTip, sizeof(TOOLINFOW));
    m_ToolTip.cbSize = sizeof(TOOLINFOW);
    m_ToolTip.uFlags = TTF_IDISHWND;
    m_ToolTip.hwnd = m_hWndPaint;
    m_ToolTip.uId = reinterpret_cast<UINT_PTR>(m_hWndPaint);
    m_ToolTip.hinst = GetInstance();
    m_ToolTip.rect = pHover->GetPos();
    const bool sameTip =
        m_tooltipStatus.bShown && m_tooltipStatus.pControl == pHover && m_tooltipStatus.sText == sToolTip;
    // The record points at the state's copy of the text, which lives as long as the tool shows it.
    m_tooltipStatus.sText = sToolTip;
    m_ToolTip.lpszText = const_cast<LPWSTR>(m_tooltipStatus.sText.GetData());
    if (!m_hwndTooltip)
    {
        m_hwndTooltip.Reset(::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                              m_hWndPaint, nullptr, GetInstance(), nullptr));
        if (!m_hwndTooltip)
            return true;
        ::SendMessageW(m_hwndTooltip.Get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&m_ToolTip));
    }
    // A shown tip is refreshed when the control under the mouse or its text changed since.
    if (!sameTip)
    {
        HWND tooltip = m_hwndTooltip.Get();
        ::SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_INITIAL, 100);
        ::SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, pHover->GetToolTipWidth(true));
        ::SendMessageW(tooltip, TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&m_ToolTip));
        ::SendMessageW(tooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&m_ToolTip));
        m_tooltipStatus.bShown = true;
        m_tooltipStatus.pControl = pHover;
    }
    return true;
}

// Answers accessibility object queries. OBJID_CLIENT gets the root's proxy, flagged as the root
// panel; any other id resolves only to an identity this manager handed out. Without a proxy, the
// message is left to default handling.
bool CPaintManagerUI::HandleGetObject(WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    const LONG objectId = static_cast<LONG>(lParam);
    CControlUI* pControl = nullptr;
    bool rootPanel = false;
    if (objectId == OBJID_CLIENT)
    {
        pControl = m_pRoot;
        rootPanel = true;
    }
    else
    {
        // Only the small identities this manager handed out answer; nothing else is taken for a control.
        pControl = FindAccessibleControl(objectId);
    }
    CAccProxyObject* proxy = pControl ? pControl->GetAccProxyObject() : nullptr;
    if (!proxy)
        return false;
    if (rootPanel)
        proxy->SetRootPanel(1);
    lRes = ondemand::LresultFromObject(__uuidof(IAccessible), wParam, proxy);
    return true;
}

// --- layout and painting ---------------------------------------------------------------------------

bool CPaintManagerUI::LayoutIfNeeded(const RECT& rcClient)
{
    // At most one layout runs per update request. The flag is cleared first, so a new request made
    // by a handler during layout survives, and PaintWindow then paints again.
    if (!m_bUpdateNeeded)
        return false;
    m_bUpdateNeeded = false;
    // Layouts raise size events and the first one "windowinit": a handler may destroy this manager.
    const CAliveToken self = AliveToken();
    bool rootLaidOut = false;
    if (!IsEmptyRect(rcClient) && m_pRoot)
    {
        if (m_pRoot->IsUpdateNeeded())
        {
            // A root that needs layout is laid out whole, and only this case returns true. The
            // offscreen and layered buffers are dropped, since they were sized for the previous
            // client area.
            m_pRoot->SetPos(rcClient, true);
            if (!self.IsAlive())
                return false;
            DeleteOffscreen();
            DeleteLayered();
            rootLaidOut = true;
        }
        else
        {
            // Each pass lays out one control; a control that stays "needing an update" after SetPos would
            // loop forever, so the passes are bounded.
            for (int guard = 0; guard < 100000 && self.IsAlive() && m_pRoot; ++guard)
            {
                // Only the controls that asked for it are laid out again at their current
                // position, one per search.
                CControlUI* pControl =
                    m_pRoot->FindControl(ControlNeedingUpdate, nullptr, FINDFLAG_VISIBLE | FINDFLAG_ME_FIRST);
                if (!pControl)
                    break;
                pControl->SetPos(pControl->GetPos(), true);
            }
            if (!self.IsAlive())
                return false;
        }
        // The first layout with a root sends "windowinit" once; it waits while the client area is
        // empty.
        if (m_bFirstLayout && m_pRoot)
        {
            m_bFirstLayout = false;
            SendNotify(m_pRoot, UiNotify::kWindowInit, 0, 0, false);
        }
    }
    return rootLaidOut;
}

void CPaintManagerUI::DeleteOffscreen()
{
    m_hDcOffscreen.Reset();
    m_hbmpOffscreen.Reset();
}

void CPaintManagerUI::DeleteLayered()
{
    // The device context goes first, so that the bitmap is no longer selected when it goes.
    m_hDcLayered.Reset();
    m_hbmpLayered.Reset();
    m_pLayeredBits = nullptr;
    m_szLayered = SIZE{0, 0};
}

namespace
{

// An empty paint: the update region is validated, so that WM_PAINT does not come again at once.
void PaintNothing(HWND hWnd)
{
    PAINTSTRUCT ps = {};
    ::BeginPaint(hWnd, &ps);
    ::EndPaint(hWnd, &ps);
}

} // namespace

// When GetUpdateRect returns FALSE there is nothing to paint and no BeginPaint is needed. Layered
// painting replaces the normal path and adds WS_EX_LAYERED on first use. Otherwise layout runs
// before BeginPaint, and painting goes through the offscreen bitmap when that is enabled and
// exists, or straight to the window otherwise.
void CPaintManagerUI::PaintWindow(LRESULT& lRes)
{
    lRes = 0;
    const HWND hWnd = m_hWndPaint;
    RECT rcPaint = {};
    if (!::GetUpdateRect(hWnd, &rcPaint, FALSE))
        return;
    if (m_bLayered && m_pRoot)
    {
        const LONG exStyle = ::GetWindowLongW(hWnd, GWL_EXSTYLE);
        if ((exStyle & WS_EX_LAYERED) == 0)
            ::SetWindowLongW(hWnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
        PaintLayeredWindow();
        return;
    }
    RECT rcClient = {};
    ::GetClientRect(hWnd, &rcClient);
    if (m_pRoot)
    {
        const CAliveToken self = AliveToken();
        LayoutIfNeeded(rcClient);
        if (!self.IsAlive())
        {
            // The handlers took this manager away; the window, when it is still there, is left valid.
            if (::IsWindow(hWnd))
                PaintNothing(hWnd);
            return;
        }
    }
    // Without a root (also when "windowinit" took it away) the paint still has to end.
    if (!m_pRoot)
    {
        PaintNothing(hWnd);
        return;
    }
    // The offscreen bitmap is made for the client size and recreated only after a root layout has
    // dropped it.
    if (m_bOffscreenPaint && !m_hbmpOffscreen)
    {
        m_hDcOffscreen.Reset(::CreateCompatibleDC(m_hDcPaint));
        m_hbmpOffscreen.Reset(::CreateCompatibleBitmap(m_hDcPaint, rcClient.right - rcClient.left,
                                                       rcClient.bottom - rcClient.top));
    }
    PAINTSTRUCT ps = {};
    ::BeginPaint(hWnd, &ps);
    // When the offscreen context or bitmap could not be made, painting falls back to the window's
    // own context.
    if (m_bOffscreenPaint && m_hDcOffscreen && m_hbmpOffscreen)
    {
        HDC hDC = m_hDcOffscreen.Get();
        {
            CSelectObjectScope bitmap(hDC, m_hbmpOffscreen.Get());
            const int save = ::SaveDC(hDC);
            m_pRoot->DoPaint(hDC, ps.rcPaint);
            for (int i = 0; i < m_aPostPaintControls.GetSize(); ++i)
                static_cast<CControlUI*>(m_aPostPaintControls[i])->DoPostPaint(hDC, ps.rcPaint);
            ::RestoreDC(hDC, save);
            ::BitBlt(ps.hdc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                     ps.rcPaint.bottom - ps.rcPaint.top, hDC, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
        }
        // The debug outline uses rcPaint from GetUpdateRect, taken before BeginPaint validated the
        // area.
        if (m_bShowUpdateRect)
        {
            HGDIOBJ hOldPen = ::SelectObject(ps.hdc, GetUpdateRectPen());
            HGDIOBJ hOldBrush = ::SelectObject(ps.hdc, ::GetStockObject(HOLLOW_BRUSH));
            ::Rectangle(ps.hdc, rcPaint.left, rcPaint.top, rcPaint.right, rcPaint.bottom);
            ::SelectObject(ps.hdc, hOldBrush);
            ::SelectObject(ps.hdc, hOldPen);
        }
    }
    else
    {
        const int save = ::SaveDC(ps.hdc);
        m_pRoot->DoPaint(ps.hdc, ps.rcPaint);
        for (int i = 0; i < m_aPostPaintControls.GetSize(); ++i)
            static_cast<CControlUI*>(m_aPostPaintControls[i])->DoPostPaint(ps.hdc, ps.rcPaint);
        ::RestoreDC(ps.hdc, save);
    }
    ::EndPaint(hWnd, &ps);
    // A layout requested during painting leads to another paint instead of being lost.
    if (m_bUpdateNeeded)
        ::InvalidateRect(hWnd, nullptr, FALSE);
}

// Every layered paint rebuilds its buffers. The old ones are dropped, the tree is laid out, and a
// new DIB of the client size is painted and passed to UpdateLayeredWindow at the window's screen
// position. The buffers are made only with offscreen painting on; without them the paint just
// ends. m_nBackgroundAlpha is the constant alpha, combined with per-pixel alpha through
// AC_SRC_ALPHA.
void CPaintManagerUI::PaintLayeredWindow()
{
    const HWND hWnd = m_hWndPaint;
    PAINTSTRUCT ps = {};
    ::BeginPaint(hWnd, &ps);
    RECT rcClient = {};
    ::GetClientRect(hWnd, &rcClient);
    DeleteLayered();
    const CAliveToken self = AliveToken();
    LayoutIfNeeded(rcClient);
    if (!self.IsAlive())
    {
        ::EndPaint(hWnd, &ps);
        return;
    }
    const int width = rcClient.right - rcClient.left;
    const int height = rcClient.bottom - rcClient.top;
    if (!m_pRoot || width <= 0 || height <= 0)
    {
        ::EndPaint(hWnd, &ps);
        return;
    }
    if (m_bOffscreenPaint)
    {
        m_hDcLayered.Reset(::CreateCompatibleDC(m_hDcPaint));
        void* bits = nullptr;
        m_hbmpLayered.Reset(CreateTopDownDibSection(width, height, &bits));
        m_pLayeredBits = static_cast<LPDWORD>(bits);
        m_szLayered = SIZE{width, height};
    }
    if (!m_hDcLayered || !m_hbmpLayered || !m_pLayeredBits)
    {
        DeleteLayered();
        ::EndPaint(hWnd, &ps);
        return;
    }
    HDC hDC = m_hDcLayered.Get();
    // Stays selected until the next layered paint or the manager's end deletes the context.
    ::SelectObject(hDC, m_hbmpLayered.Get());
    auto* pixels = reinterpret_cast<LPBYTE>(m_pLayeredBits);
    // ClearAlphaPixel and RestoreAlphaColor bracket the tree's painting on the same pixel buffer;
    // the root and the post-paint controls draw in between.
    CRenderEngine::ClearAlphaPixel(pixels, width, height, rcClient);
    const int save = ::SaveDC(hDC);
    m_pRoot->DoPaint(hDC, rcClient);
    for (int i = 0; i < m_aPostPaintControls.GetSize(); ++i)
        static_cast<CControlUI*>(m_aPostPaintControls[i])->DoPostPaint(hDC, rcClient);
    ::RestoreDC(hDC, save);
    CRenderEngine::RestoreAlphaColor(pixels, width, height, rcClient);

    RECT rcWnd = {};
    ::GetWindowRect(hWnd, &rcWnd);
    POINT ptDest = {rcWnd.left, rcWnd.top};
    SIZE size = {width, height};
    POINT ptSrc = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, m_nBackgroundAlpha, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(hWnd, nullptr, &ptDest, &size, hDC, &ptSrc, 0, &blend, ULW_ALPHA);
    ::EndPaint(hWnd, &ps);
}

// Returns the pixels and size of the last layered paint, or nullptr and 0 by 0 when none exist;
// they stay valid until the next layered paint or a root layout drops them.
const DWORD* CPaintManagerUI::GetLayeredPixels(SIZE* pSize) const
{
    if (pSize)
        *pSize = m_szLayered;
    return m_pLayeredBits;
}

bool CPaintManagerUI::IsCaptured() const
{
    return m_bMouseCapture;
}

// m_bMouseCapture mirrors the capture, so WM_SETCURSOR leaves the cursor alone while a press is
// captured.
void CPaintManagerUI::SetCapture()
{
    ::SetCapture(m_hWndPaint);
    m_bMouseCapture = true;
}

void CPaintManagerUI::ReleaseCapture()
{
    ::ReleaseCapture();
    m_bMouseCapture = false;
}

} // namespace UiKit
