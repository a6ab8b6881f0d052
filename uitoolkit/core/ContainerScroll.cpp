/*
 * Manages a container's scroll bars for CContainerUI: it owns the vertical and horizontal bars,
 * places and shows them against the content height, moves the children when the position changes,
 * and turns keys and wheel notches into the container's own step operations. Touch dragging is
 * tracked from the press point, with a velocity that TouchUp turns into a 40 ms fling timer and
 * FlingStep slows down on each step. The bar pointers, the touch state and m_bScrollProcess are
 * shared between these paths. PlaceBars and the fling both re-enter the owner through SetPos or
 * SetScrollPos.
 */
#include "uitoolkit/core/ContainerScroll.h"

#include "uitoolkit/core/ContainerUI.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/LayoutMath.h"
#include "uitoolkit/core/ScrollBarUI.h"
#include "uitoolkit/core/UiClock.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace UiKit
{

using LayoutMath::BarVisible;
using LayoutMath::Meets;

namespace
{

// Only a bar that exists, is visible and is enabled takes keys or the wheel. TakeStepEvent prefers
// the vertical bar when both are active.
bool IsActive(const CScrollBarUI* pBar)
{
    return pBar && pBar->IsVisible() && pBar->IsEnabled();
}

// Gives the pixel height of the manager's default font, or 0 without a manager or font. It
// lengthens a vertical line step.
int LineHeight(CPaintManagerUI* pManager)
{
    if (!pManager)
        return 0;
    const TFontInfo* pFont = pManager->GetDefaultFontInfo();
    return pFont ? pFont->tm.tmHeight : 0;
}

// The rows a scroll step moves lie inside the container, which is invalidated whole: their own
// invalidations are joined with it into one, instead of one system call for each row in view.
class CScrollInvalidation
{
public:
    // Holds the manager's invalidation while the scope runs; the destructor releases it only if
    // the manager's alive token still holds.
    explicit CScrollInvalidation(CPaintManagerUI* manager)
        : m_manager(manager), m_alive(manager ? manager->AliveToken() : CAliveToken())
    {
        if (m_manager)
            m_manager->HoldInvalidation();
    }
    ~CScrollInvalidation()
    {
        // A size handler of a row may have taken the whole window away.
        if (m_alive.IsAlive())
            m_manager->ReleaseInvalidation();
    }
    CScrollInvalidation(const CScrollInvalidation&) = delete;
    CScrollInvalidation& operator=(const CScrollInvalidation&) = delete;

private:
    CPaintManagerUI* m_manager;
    CAliveToken m_alive;
};

// Delivers an event straight to the control's Event handler, stamped with the current clock. Touch
// scrolling uses it for its start and end events.
void RaiseOn(CControlUI& control, UiEventType type)
{
    TEventUI event = {};
    event.Type = type;
    event.pSender = &control;
    event.dwTimestamp = CUiClock::Now();
    control.Event(event);
}

} // namespace

CContainerScroll::CContainerScroll(CContainerUI& owner) : m_owner(owner) {}

// The bars belong to this object: EnableBars creates them, and disabling or destruction deletes
// them.
CContainerScroll::~CContainerScroll()
{
    delete m_pVertical;
    delete m_pHorizontal;
}

CPaintManagerUI* CContainerScroll::Manager() const
{
    return m_owner.m_pManager;
}

// Runs the owner's layout again at its current rectangle after a bar was shown, hidden or given a
// new range.
void CContainerScroll::RelayOut()
{
    m_owner.SetPos(m_owner.m_rcItem, true);
}

// --- the bars ------------------------------------------------------------------------------------------

void CContainerScroll::EnableBars(bool bVertical, bool bHorizontal)
{
    // Disabling a bar deletes it. Enabling a bar that already exists keeps it and its styles. A
    // new bar takes the manager's default "VScrollBar" or "HScrollBar" attribute list.
    auto update = [this](CScrollBarUI*& pBar, bool enable, bool horizontal) {
        if (!enable)
        {
            delete pBar;
            pBar = nullptr;
            return;
        }
        if (pBar)
            return;
        pBar = new CScrollBarUI;
        pBar->SetHorizontal(horizontal);
        pBar->SetOwner(&m_owner);
        pBar->SetManager(Manager(), nullptr, false);
        if (Manager())
            if (LPCWSTR list = Manager()->GetDefaultAttributeList(horizontal ? L"HScrollBar" : L"VScrollBar"))
                pBar->ApplyAttributeList(list);
    };
    update(m_pVertical, bVertical, false);
    update(m_pHorizontal, bHorizontal, true);
    m_owner.NeedUpdate();
}

void CContainerScroll::AttachBars(CPaintManagerUI* pManager, bool bInit)
{
    for (CScrollBarUI* pBar : {m_pVertical, m_pHorizontal})
        if (pBar)
            pBar->SetManager(pManager, &m_owner, bInit);
}

void CContainerScroll::SetBarsMouseEnabled(bool bEnable)
{
    for (CScrollBarUI* pBar : {m_pVertical, m_pHorizontal})
        if (pBar)
            pBar->SetMouseEnabled(bEnable);
}

CControlUI* CContainerScroll::FindInBars(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags) const
{
    for (CScrollBarUI* pBar : {m_pVertical, m_pHorizontal})
        if (pBar)
            if (CControlUI* pResult = pBar->FindControl(Proc, pData, uFlags))
                return pResult;
    return nullptr;
}

// Example: for rc {0,0,200,100} with a visible vertical bar of fixed width 12, right becomes 188.
RECT CContainerScroll::LessShownBars(RECT rc) const
{
    if (BarVisible(m_pVertical))
        rc.right -= m_pVertical->GetFixedWidth(true);
    if (BarVisible(m_pHorizontal))
        rc.bottom -= m_pHorizontal->GetFixedHeight(true);
    return rc;
}

void CContainerScroll::PaintBars(HDC hDC, const RECT& rcPaint) const
{
    for (CScrollBarUI* pBar : {m_pVertical, m_pHorizontal})
        if (BarVisible(pBar) && Meets(rcPaint, pBar->GetPos()))
            pBar->DoPaint(hDC, rcPaint);
}

void CContainerScroll::ShowVertical(bool bShow)
{
    if (m_pVertical)
        m_pVertical->SetShow(bShow);
}

bool CContainerScroll::IsVerticalShown() const
{
    // A floating vertical bar is kept visible by PlaceBars, so only its needed flag tells whether
    // it is shown. The bar is dereferenced here, so callers must check that it exists.
    return m_bFloatVertical ? m_pVertical->IsNeeded() : m_pVertical->IsVisible();
}

void CContainerScroll::PlaceBars(RECT rc, int cyRequired)
{
    if (m_bFloatVertical)
    {
        if (m_pVertical)
            m_pVertical->SetVisible(true);
        if (m_pHorizontal)
            m_pHorizontal->SetVisible(true);
    }
    // In touch mode each bar reaches 10 logical pixels past both ends of the content rectangle.
    const int touchExtra = m_bTouchMode ? CHighDpi::ToPixel(10) : 0;
    if (BarVisible(m_pHorizontal))
    {
        RECT rcBar = {rc.left - touchExtra, rc.bottom, rc.right + touchExtra,
                      rc.bottom + m_pHorizontal->GetFixedHeight(true)};
        m_pHorizontal->SetPos(rcBar, true);
    }
    if (!m_pVertical)
        return;
    auto show = [this](bool bShow) {
        if (m_bFloatVertical)
            m_pVertical->SetNeeded(bShow);
        else
            m_pVertical->SetVisible(bShow);
    };
    const int height = rc.bottom - rc.top;
    // Content taller than the view while the bar is hidden: the bar is shown, its range becomes
    // the overflow, it scrolls to the top and the layout runs again. For example, height 300 and
    // cyRequired 500 give a range of 200. m_bScrollProcess stops the nested PlaceBars from hiding
    // the bar again.
    if (cyRequired > height && !IsVerticalShown())
    {
        show(true);
        m_pVertical->SetScrollRange(cyRequired - height, true);
        m_pVertical->SetScrollPos(0, true);
        m_bScrollProcess = true;
        RelayOut();
        m_bScrollProcess = false;
        return;
    }
    if (!IsVerticalShown())
        return;
    const int S = cyRequired - height;
    // Content that fits hides the bar and resets it, except inside the relayout started just
    // above.
    if (S <= 0 && !m_bScrollProcess)
    {
        show(false);
        m_pVertical->SetScrollPos(0, true);
        m_pVertical->SetScrollRange(0, true);
        RelayOut();
        return;
    }
    RECT rcBar = {rc.right, rc.top - touchExtra, rc.right + m_pVertical->GetFixedWidth(true),
                  rc.bottom + touchExtra};
    m_pVertical->SetPos(rcBar, true);
    // The range is only touched when it changed. If setting it lowered the position, the children
    // were placed for an offset that no longer holds, so the layout runs again.
    if (m_pVertical->GetScrollRange(true) != S)
    {
        const int lastPos = m_pVertical->GetScrollPos(true);
        m_pVertical->SetScrollRange(std::abs(S), true);
        if (m_pVertical->GetScrollRange(true) == 0)
        {
            show(false);
            m_pVertical->SetScrollPos(0, true);
        }
        if (lastPos > m_pVertical->GetScrollPos(true))
            RelayOut();
    }
}

// --- markup --------------------------------------------------------------------------------------------

void CContainerScroll::ApplyVerticalBarAttribute(bool bShow)
{
    // Remembers whether dragging shows the vertical bar. In touch mode the bar is created but kept
    // hidden. Otherwise the attribute enables or disables the vertical bar and leaves the
    // horizontal one as it is.
    m_bShowVerticalWhileDragging = bShow;
    if (m_bTouchMode)
        InitTouchMode();
    else
        m_owner.EnableScrollBar(bShow, m_pHorizontal != nullptr);
}

// The bar pointer is used right after EnableScrollBar, so this relies on that call having created
// the bar.
void CContainerScroll::ApplyBarStyle(bool bVertical, LPCWSTR pstrList)
{
    if (bVertical)
    {
        m_owner.EnableScrollBar(true, m_pHorizontal != nullptr);
        m_pVertical->ApplyAttributeList(pstrList);
    }
    else
    {
        m_owner.EnableScrollBar(m_pVertical != nullptr, true);
        m_pHorizontal->ApplyAttributeList(pstrList);
    }
}

// --- position ------------------------------------------------------------------------------------------

SIZE CContainerScroll::Pos() const
{
    // A hidden or missing bar counts as position 0; Range does the same.
    SIZE sz = {0, 0};
    if (BarVisible(m_pVertical))
        sz.cy = m_pVertical->GetScrollPos(true);
    if (BarVisible(m_pHorizontal))
        sz.cx = m_pHorizontal->GetScrollPos(true);
    return sz;
}

SIZE CContainerScroll::Range() const
{
    SIZE sz = {0, 0};
    if (BarVisible(m_pVertical))
        sz.cy = m_pVertical->GetScrollRange(true);
    if (BarVisible(m_pHorizontal))
        sz.cx = m_pHorizontal->GetScrollRange(true);
    return sz;
}

// Each visible bar is set first, and only the change that bar reports afterwards moves the
// children. Example: at 40, asking for 500 when the bar stops at 300 moves them up by 260.
void CContainerScroll::MoveTo(SIZE szPos)
{
    // Each child's SetPos below would invalidate on its own; they are joined with the container's
    // Invalidate into one.
    const CScrollInvalidation oneInvalidation(Manager());
    auto move = [](CScrollBarUI* pBar, int pos) {
        if (!BarVisible(pBar))
            return 0;
        const int before = pBar->GetScrollPos(true);
        pBar->SetScrollPos(pos, true);
        return pBar->GetScrollPos(true) - before;
    };
    const int dy = move(m_pVertical, szPos.cy);
    const int dx = move(m_pHorizontal, szPos.cx);
    if (dx == 0 && dy == 0)
        return;
    const CStdPtrArray& items = m_owner.m_items;
    for (int i = 0; i < items.GetSize(); ++i)
    {
        auto* pControl = static_cast<CControlUI*>(items[i]);
        // Floating children keep their place while the content scrolls.
        if (!pControl->IsVisible() || pControl->IsFloat())
            continue;
        RECT rc = pControl->GetPos();
        ::OffsetRect(&rc, -dx, -dy);
        pControl->SetPos(rc, true);
    }
    m_owner.Invalidate();
}

// Example: an item 400 high with insets of 10 and 10 and a visible 12-pixel horizontal bar gives a
// page of 368.
int CContainerScroll::PageHeight() const
{
    const RECT& item = m_owner.m_rcItem;
    const RECT& inset = m_owner.m_rcInset;
    int page = (item.bottom - item.top) - inset.top - inset.bottom;
    if (BarVisible(m_pHorizontal))
        page -= m_pHorizontal->GetFixedHeight(true);
    return page;
}

int CContainerScroll::PageWidth() const
{
    const RECT& item = m_owner.m_rcItem;
    const RECT& inset = m_owner.m_rcInset;
    int page = (item.right - item.left) - inset.left - inset.right;
    if (BarVisible(m_pVertical))
        page -= m_pVertical->GetFixedWidth(true);
    return page;
}

// Returns a signed distance. Start and End give exactly the distance to 0 or to the range end.
// Where ToPixel(20) is 20, a vertical line with a 16-pixel font is 36.
int CContainerScroll::StepSize(bool bVertical, Step step) const
{
    switch (step)
    {
    case Step::LineBack:
    case Step::LineForward: {
        const int line = bVertical ? CHighDpi::ToPixel(20) + LineHeight(Manager()) : CHighDpi::ToPixel(8);
        return step == Step::LineBack ? -line : line;
    }
    case Step::PageBack:
        return -(bVertical ? PageHeight() : PageWidth());
    case Step::PageForward:
        return bVertical ? PageHeight() : PageWidth();
    case Step::Start: {
        const SIZE pos = m_owner.GetScrollPos(true);
        return -(bVertical ? pos.cy : pos.cx);
    }
    case Step::End: {
        const SIZE range = m_owner.GetScrollRange(true);
        const SIZE pos = m_owner.GetScrollPos(true);
        return bVertical ? range.cy - pos.cy : range.cx - pos.cx;
    }
    }
    return 0;
}

// Goes through the owner's SetScrollPos, so that any override of it applies.
void CContainerScroll::ScrollBy(int dx, int dy)
{
    SIZE sz = m_owner.GetScrollPos(true);
    sz.cx += dx;
    sz.cy += dy;
    m_owner.SetScrollPos(sz, true);
}

void CContainerScroll::Scroll(bool bVertical, Step step)
{
    const int by = StepSize(bVertical, step);
    ScrollBy(bVertical ? 0 : by, bVertical ? by : 0);
}

// LineBack is at its end at a position of 0 or less; every other step is at its end at the range
// end.
bool CContainerScroll::IsAtEnd(bool bVertical, Step step) const
{
    const SIZE pos = m_owner.GetScrollPos(true);
    const SIZE range = m_owner.GetScrollRange(true);
    const int at = bVertical ? pos.cy : pos.cx;
    const int end = bVertical ? range.cy : range.cx;
    return step == Step::LineBack ? at <= 0 : at >= end;
}

// Keys match on chKey and wheel notches on the low word of wParam. The vertical direction is used
// whenever the vertical bar is active, and the horizontal one otherwise.
bool CContainerScroll::TakeStepEvent(const TEventUI& event)
{
    const bool vertical = IsActive(m_pVertical);
    if (!vertical && !IsActive(m_pHorizontal))
        return false;
    static const struct
    {
        UiEventType type;
        WPARAM code; // the key, or the wheel's direction
        Step step;
    } kSteps[] = {
        {UIEVT_KEYDOWN, VK_UP, Step::LineBack},         {UIEVT_KEYDOWN, VK_DOWN, Step::LineForward},
        {UIEVT_KEYDOWN, VK_PRIOR, Step::PageBack},      {UIEVT_KEYDOWN, VK_NEXT, Step::PageForward},
        {UIEVT_KEYDOWN, VK_HOME, Step::Start},          {UIEVT_KEYDOWN, VK_END, Step::End},
        {UIEVT_SCROLLWHEEL, SB_LINEUP, Step::LineBack}, {UIEVT_SCROLLWHEEL, SB_LINEDOWN, Step::LineForward},
    };
    const WPARAM code = event.Type == UIEVT_KEYDOWN ? static_cast<WPARAM>(event.chKey) : LOWORD(event.wParam);
    const auto* found = std::find_if(std::begin(kSteps), std::end(kSteps), [&](const auto& entry) {
        return entry.type == event.Type && entry.code == code;
    });
    if (found == std::end(kSteps))
        return false;
    const Step step = found->step;
    // A wheel turned over a container that is at its end already scrolls the one around it, so that
    // a list scrolled within a page never stops the page under the pointer.
    if (event.Type == UIEVT_SCROLLWHEEL && IsAtEnd(vertical, step))
        return false;
    // Through the container's own steps, which a class may override.
    using StepOperation = void (CContainerUI::*)();
    // Both tables are indexed by the Step value, so their order must follow the Step enumeration:
    // LineBack, LineForward, PageBack, PageForward, Start, End.
    static const StepOperation kVertical[] = {&CContainerUI::LineUp, &CContainerUI::LineDown,
                                              &CContainerUI::PageUp, &CContainerUI::PageDown,
                                              &CContainerUI::HomeUp, &CContainerUI::EndDown};
    static const StepOperation kHorizontal[] = {&CContainerUI::LineLeft, &CContainerUI::LineRight,
                                                &CContainerUI::PageLeft, &CContainerUI::PageRight,
                                                &CContainerUI::HomeLeft, &CContainerUI::EndRight};
    (m_owner.*(vertical ? kVertical : kHorizontal)[static_cast<int>(step)])();
    return true;
}

// --- touch ---------------------------------------------------------------------------------------------

void CContainerScroll::SetTouchMode(bool bTouchMode)
{
    // If touch scrolling was on and this change turns it off, a running fling timer is stopped.
    const bool wasTouchScroll = m_owner.IsTouchScrollEnabled();
    m_bTouchMode = bTouchMode;
    if (wasTouchScroll && !m_owner.IsTouchScrollEnabled())
        StopFlingTimer();
    m_owner.NeedUpdate();
    if (m_bTouchMode)
        m_owner.ShowVScrollBar(false);
}

void CContainerScroll::SetTouchScroll(bool bEnable)
{
    const bool wasTouchScroll = m_owner.IsTouchScrollEnabled();
    m_bTouchScroll = bEnable;
    if (wasTouchScroll && !m_owner.IsTouchScrollEnabled())
        StopFlingTimer();
}

void CContainerScroll::InitTouchMode()
{
    m_owner.EnableScrollBar(true, false);
    m_owner.ShowVScrollBar(false);
}

void CContainerScroll::StopFlingTimer()
{
    if (Manager())
        Manager()->KillTimer(&m_owner, TOUCH_SCROLL_TIMER_ID);
}

void CContainerScroll::AttachTouchHandler(CControlUI* pControl)
{
    // Each child forwards its events to OnItemEvent, which answers true in every case.
    pControl->OnEvent += MakeDelegate(this, &CContainerScroll::OnItemEvent);
}

void CContainerScroll::DetachTouchHandler(CControlUI* pControl)
{
    pControl->OnEvent -= MakeDelegate(this, &CContainerScroll::OnItemEvent);
}

bool CContainerScroll::OnItemEvent(void* pParam)
{
    if (!m_owner.IsTouchScrollEnabled() || !pParam)
        return true;
    const TEventUI& event = *static_cast<TEventUI*>(pParam);
    if (event.Type == UIEVT_BUTTONDOWN)
        TouchDown(event.ptMouse);
    else if (event.Type == UIEVT_BUTTONUP)
        TouchUp();
    else if (event.Type == UIEVT_MOUSEMOVE && m_bTouchDown)
        TouchMove(event.ptMouse);
    return true;
}

// Dragging is measured from the press point and the scroll position at the press, not move by
// move. Any running fling is stopped first.
void CContainerScroll::TouchDown(POINT pt)
{
    StopFlingTimer();
    m_bTouchDown = true;
    m_ptPress = pt;
    m_szPressScrollPos = m_owner.GetScrollPos(true);
    m_szLastScrollPos = m_szPressScrollPos;
    m_dwLastTick = CUiClock::Now();
    m_nVelocity = 0;
    RaiseOn(m_owner, UIEVT_TOUCHSCROLLSTART);
}

// A release within 100 ms of the last move, with a non-zero velocity, starts the 40 ms fling timer
// instead of ending. The now >= m_dwLastTick check keeps a clock wrap from taking that path.
void CContainerScroll::TouchUp()
{
    m_bTouchDown = false;
    const DWORD now = CUiClock::Now();
    if (now >= m_dwLastTick && now - m_dwLastTick < 100 && Manager() && m_nVelocity != 0)
    {
        Manager()->SetTimer(&m_owner, TOUCH_SCROLL_TIMER_ID, 40);
        m_dwLastTick = now;
        return;
    }
    if (m_bTouchMode)
        m_owner.ShowVScrollBar(false);
    m_dwLastTick = 0;
    m_nVelocity = 0;
    RaiseOn(m_owner, UIEVT_TOUCHSCROLLEND);
}

// Example: pressed at y 300 with position 50, a move to y 260 targets 90.
void CContainerScroll::TouchMove(POINT pt)
{
    m_owner.ShowVScrollBar(m_bShowVerticalWhileDragging);
    const int target = m_szPressScrollPos.cy + (m_ptPress.y - pt.y);
    // Scrolling may be reported (a list's "listscroll"): its handlers may take the container away.
    const CAliveToken alive = m_owner.AliveToken();
    m_owner.SetScrollPos(SIZE{m_szPressScrollPos.cx, target}, true);
    if (!alive.IsAlive())
        return;
    const SIZE now = m_owner.GetScrollPos(true);
    const DWORD tick = CUiClock::Now();
    // Equal ticks keep the previous velocity, which avoids a division by zero.
    if (tick > m_dwLastTick)
    {
        // Velocity is in pixels per second, capped at ±1000 logical pixels. For example, 40 pixels
        // in 20 ms is 2000, which is capped to 1000. It becomes 0 when the position was clamped
        // short of the target.
        if (now.cy == target)
        {
            const int limit = CHighDpi::ToPixel(1000);
            const double v =
                static_cast<double>(now.cy - m_szLastScrollPos.cy) * 1000.0 / (tick - m_dwLastTick);
            m_nVelocity = std::max(-limit, std::min(limit, static_cast<int>(v)));
        }
        else
        {
            m_nVelocity = 0;
        }
    }
    m_szLastScrollPos = now;
    m_dwLastTick = tick;
}

void CContainerScroll::StopFling(bool bRaiseEnd)
{
    m_nVelocity = 0;
    StopFlingTimer();
    if (m_bTouchMode)
        m_owner.ShowVScrollBar(false);
    if (bRaiseEnd)
        RaiseOn(m_owner, UIEVT_TOUCHSCROLLEND);
}

// Moves by velocity times the time elapsed since the last step. Example: velocity 100 over 40 ms
// moves 4 pixels and leaves a velocity of 80, where ToPixel(20) is 20.
void CContainerScroll::FlingStep()
{
    if (m_nVelocity == 0)
    {
        StopFling(true);
        return;
    }
    const DWORD now = CUiClock::Now();
    const int target = m_szLastScrollPos.cy +
                       static_cast<int>(static_cast<double>(now - m_dwLastTick) * m_nVelocity / 1000.0);
    // Scrolling may be reported (a list's "listscroll"): its handlers may take the container away.
    const CAliveToken alive = m_owner.AliveToken();
    m_owner.SetScrollPos(SIZE{m_szLastScrollPos.cx, target}, true);
    if (!alive.IsAlive())
        return;
    const SIZE pos = m_owner.GetScrollPos(true);
    // A clamped position means an end was reached, so the fling stops there.
    if (pos.cy != target)
    {
        m_dwLastTick = now;
        StopFling(true); // raises the end: nothing of the container is touched after it
        return;
    }
    const int step = CHighDpi::ToPixel(20);
    const int slowed = m_nVelocity > 0 ? m_nVelocity - step : m_nVelocity + step;
    // The fling stops instead of letting the velocity reach or cross zero.
    if ((slowed > 0) != (m_nVelocity > 0) || slowed == 0)
    {
        StopFling(true);
        return;
    }
    m_nVelocity = slowed;
    m_szLastScrollPos = pos;
    m_dwLastTick = now;
}

} // namespace UiKit
