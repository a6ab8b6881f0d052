/*
 * The drop list of a combo box: a pop-up that never takes activation, placed under the combo (or
 * above it near the bottom of the screen), with its own paint manager and a vertical layout that
 * borrows the combo's items. Open computes the place, creates and shows the window; WM_CREATE
 * builds the layout and adds the items to it. RunLoop then pumps messages until the closing flag
 * is set, the window is gone or the owner window is no longer in the foreground, and destroys the
 * window as it leaves. WM_DESTROY reports the close to the combo through OnExitDropList.
 */
#include "uitoolkit/controls/ComboWnd.h"

#include "support/Log.h"
#include "uitoolkit/controls/ComboUI.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/ScrollBarUI.h"
#include "uitoolkit/core/StackLayouts.h"

#include <algorithm>

namespace UiKit
{

namespace
{

// Caps each idle wait in RunLoop, so the closing and foreground checks run at least every 10 ms
// even when no input arrives.
const DWORD kLoopWaitMilliseconds = 10;

HWND SystemForeground()
{
    return ::GetForegroundWindow();
}

CComboWnd::ForegroundSource g_foreground = SystemForeground;

// FindControl callback: it makes the list's manager drop each control of an item, and returns null
// so that the search visits every control.
CControlUI* CALLBACK ReapFromManager(CControlUI* pControl, LPVOID pData)
{
    static_cast<CPaintManagerUI*>(pData)->ReapObjects(pControl);
    return nullptr;
}

bool IsPress(UINT message)
{
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN;
}

bool IsFramePress(UINT message)
{
    return message == WM_NCLBUTTONDOWN || message == WM_NCRBUTTONDOWN;
}

} // namespace

// A null source restores the system call, so g_foreground is never null.
void CComboWnd::SetForegroundSource(ForegroundSource source)
{
    g_foreground = source ? source : SystemForeground;
}

CComboWnd::~CComboWnd()
{
    if (::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
}

LPCWSTR CComboWnd::GetWndClassName() const
{
    return L"kivo_ui_combobox_droplist";
}

UINT CComboWnd::GetClassStyle() const
{
    return 0;
}

bool CComboWnd::IsClosing() const
{
    return m_bClosing;
}

bool CComboWnd::IsBeingDestroyed() const
{
    return m_bDestroying;
}

void CComboWnd::RequestClose()
{
    m_bClosing = true;
}

int CComboWnd::GetOpeningSelection() const
{
    return m_iOldSel;
}

CVerticalLayoutUI* CComboWnd::GetLayout() const
{
    return m_pLayout;
}

CPaintManagerUI& CComboWnd::Manager()
{
    return m_pm;
}

// The width is the drop box width when positive, else the combo's width. The height sums the
// visible items at that width, or one item's height if none is visible, plus 4 px, capped at the
// drop box height: three 20 px items give 64, ten give 150.
RECT CComboWnd::ComputeRect(CComboUI* pOwner)
{
    const RECT rcCombo = pOwner->GetPos();
    const SIZE drop = pOwner->GetDropBoxSize(true);
    const int width = drop.cx > 0 ? drop.cx : rcCombo.right - rcCombo.left;
    int height = 0;
    for (int i = 0; i < pOwner->GetCount(); ++i)
    {
        CControlUI* item = pOwner->GetItemAt(i);
        if (item->IsVisible())
            height += item->EstimateSize(SIZE{width, drop.cy}).cy;
    }
    if (height == 0 && pOwner->GetCount() > 0)
        height = pOwner->GetItemAt(0)->EstimateSize(SIZE{width, drop.cy}).cy;
    height = std::min<int>(height + CHighDpi::ToPixel(4), drop.cy);

    POINT origin = {0, 0};
    HWND hWndPaint = pOwner->GetManager()->GetPaintWindow();
    ::ClientToScreen(hWndPaint, &origin);
    // The list starts 1 px below the combo in screen pixels; if its bottom passes the monitor's
    // work area, it ends 1 px above the combo's top instead.
    RECT rc = {origin.x + rcCombo.left, origin.y + rcCombo.bottom + 1, 0, 0};
    rc.right = rc.left + width;
    rc.bottom = rc.top + height;

    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    if (::GetMonitorInfoW(::MonitorFromWindow(hWndPaint, MONITOR_DEFAULTTOPRIMARY), &monitor) &&
        rc.bottom > monitor.rcWork.bottom)
    {
        rc.bottom = origin.y + rcCombo.top - 1;
        rc.top = rc.bottom - height;
    }
    return rc;
}

bool CComboWnd::Open(CComboUI* pOwner, int iSelection)
{
    CAutoFunTrace trace(L"CComboWnd::Open");
    if (!pOwner || !pOwner->GetManager())
        return false;
    m_pOwner = pOwner;
    m_iOldSel = iSelection;
    // ComputeRect works in pixels, while Create takes logical units.
    const RECT rc = CHighDpi::ToLogic(ComputeRect(pOwner));
    if (!Create(pOwner->GetManager()->GetTopMostParent(), nullptr, WS_POPUP, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW,
                rc))
        return false;
    // Cleared only once the window exists, so a flag left from an earlier close does not end the
    // new loop.
    m_bClosing = false;
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    ::UpdateWindow(m_hWnd);
    // Scrolls the opening selection to the top of the list.
    EnsureVisible(m_iOldSel, true);
    return true;
}

void CComboWnd::Refit()
{
    if (!::IsWindow(m_hWnd) || !m_pOwner || !m_pOwner->GetManager())
        return;
    const RECT rc = CHighDpi::ToLogic(ComputeRect(m_pOwner));
    CHighDpi::SetWindowPosHdpi(m_hWnd, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                               SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CComboWnd::CreateLayout()
{
    // The manager must be bound to the window before the layout joins it. Attributes apply in
    // order: the owner's VerticalLayout defaults, then the fixed look, then the drop box list,
    // which overrides both.
    m_pLayout = new CVerticalLayoutUI;
    m_pm.Init(m_hWnd);
    CPaintManagerUI* ownerManager = m_pOwner->GetManager();
    m_pm.UseParentResource(ownerManager);
    m_pLayout->SetManager(&m_pm, nullptr, true);
    if (LPCWSTR defaults = ownerManager->GetDefaultAttributeList(L"VerticalLayout"))
        m_pLayout->ApplyAttributeList(defaults);
    m_pLayout->SetInset(RECT{2, 2, 2, 2});
    m_pLayout->SetBkColor(0xFFFFFFFF);
    m_pLayout->SetBorderColor(0xFFC6C7D2);
    m_pLayout->SetBorderSize(1);
    // The items are the combo's: the layout only borrows them.
    m_pLayout->SetAutoDestroy(false);
    m_pLayout->EnableScrollBar();
    m_pLayout->ApplyAttributeList(m_pOwner->GetDropBoxAttributeList());
    for (int i = 0; i < m_pOwner->GetCount(); ++i)
        m_pLayout->Add(m_pOwner->GetItemAt(i));
    m_pm.AttachDialog(m_pLayout);
    m_pOwner->SetCurHover(m_iOldSel);
    return true;
}

void CComboWnd::ReleaseItems()
{
    // The controls are removed from the list's manager before RemoveAll; since auto-destroy is
    // off, the items survive their removal.
    if (!m_pLayout || m_pLayout->GetCount() == 0)
        return;
    for (int i = 0; i < m_pLayout->GetCount(); ++i)
        m_pLayout->GetItemAt(i)->FindControl(ReapFromManager, &m_pm, FINDFLAG_ALL);
    m_pLayout->RemoveAll();
}

void CComboWnd::ForgetOwner()
{
    ReleaseItems();
    // With no owner, WM_DESTROY skips OnExitDropList, and the loop ends on its next check.
    m_pOwner = nullptr;
    m_bClosing = true;
}

LRESULT CComboWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg)
    {
    case WM_CREATE:
        // Returning -1 makes Create fail, so Open returns false.
        return m_pOwner && CreateLayout() ? 0 : -1;
    case WM_DESTROY:
        // Both flags are set before OnExitDropList, so IsClosing and IsBeingDestroyed read true
        // while it runs.
        m_bClosing = true;
        m_bDestroying = true;
        if (m_pOwner)
        {
            // A handler of the closing may end this window's owner, even its own window: the list's
            // manager then takes no more of this message.
            const CAliveToken self = AliveToken();
            m_pOwner->OnExitDropList();
            if (!self.IsAlive())
                return 0;
        }
        break;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_CANCELMODE:
        m_bClosing = true;
        break;
    default:
        break;
    }
    LRESULT lRes = 0;
    if (m_pm.MessageHandler(uMsg, wParam, lParam, lRes))
        return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

bool CComboWnd::Filter(MSG& msg)
{
    // Returning false ends RunLoop without dispatching the message. A press on another window's
    // frame destroys the list at once and is still dispatched, so that window gets it. The wheel
    // is sent to the list wherever the mouse is.
    const bool forList = msg.hwnd == m_hWnd;
    if (msg.message == WM_CANCELMODE)
        m_bClosing = true;
    else if (IsFramePress(msg.message) && !forList)
    {
        m_bClosing = true;
        ::DestroyWindow(m_hWnd);
    }
    else if (IsPress(msg.message) && !forList)
    {
        // A press outside the list only closes it: the control under the mouse never sees it.
        m_bClosing = true;
        return false;
    }
    else if (msg.message == WM_MOUSEWHEEL)
    {
        msg.hwnd = m_hWnd;
    }
    return true;
}

void CComboWnd::RunLoop()
{
    CAutoFunTrace trace(L"CComboWnd::RunLoop");
    // Open cleared the closing flag: a list closed before the loop starts (by a handler of the opening
    // notifications) ends it at once.
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    while (!m_bClosing && ::IsWindow(m_hWnd))
    {
        // Another window taking the foreground, such as after a switch to another application,
        // ends the loop.
        if (g_foreground() != owner)
            break;
        MSG msg = {};
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kLoopWaitMilliseconds, QS_ALLINPUT);
            continue;
        }
        if (msg.message == WM_QUIT)
        {
            // The caller's loop must still see the quit, with its exit code.
            m_bClosing = true;
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!Filter(msg))
            break;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    // Any exit destroys the window, which runs WM_DESTROY and so OnExitDropList.
    if (::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
}

void CComboWnd::EnsureVisible(int iIndex, bool bToTop)
{
    if (!m_pLayout || iIndex < 0 || iIndex >= m_pLayout->GetCount())
        return;
    const RECT item = m_pLayout->GetItemAt(iIndex)->GetPos();
    // The view is the layout's rectangle less its inset and any visible horizontal scroll bar.
    RECT view = m_pLayout->GetPos();
    const RECT inset = m_pLayout->GetInset(true);
    view.top += inset.top;
    view.bottom -= inset.bottom;
    if (CScrollBarUI* bar = m_pLayout->GetHorizontalScrollBar(); bar && bar->IsVisible())
        view.bottom -= bar->GetFixedHeight(true);
    SIZE pos = m_pLayout->GetScrollPos(true);
    if (bToTop)
    {
        pos.cy += item.top - view.top;
        m_pLayout->SetScrollPos(pos, true);
        return;
    }
    if (item.top >= view.top && item.bottom <= view.bottom)
        return;
    // Scrolls by the least amount: with a view from 2 to 148 and an item from 140 to 160, the
    // position moves down by 12.
    pos.cy += item.top < view.top ? item.top - view.top : item.bottom - view.bottom;
    m_pLayout->SetScrollPos(pos, true);
}

} // namespace UiKit
