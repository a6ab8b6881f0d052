/*
 * Lays out a list's rows as a vertical stack. It measures visible, non-floating rows once to split
 * spare height among rows with no height, then places each row at least as wide as the widest row
 * or the list header. Add and remove calls record the kind of the last change, which the next
 * SetPos reports to the manager and then resets. Horizontal scrolling moves the header's columns
 * and copies their rectangles into the owner list's shared info, where text rows read them. Events
 * other than the touch scroll timer are re-sent to the owner list.
 */
#include "uitoolkit/controls/ListHeaderUI.h"
#include "uitoolkit/controls/ListUI.h"
#include "uitoolkit/core/LayoutMath.h"
#include "uitoolkit/core/ScrollBarUI.h"

#include <algorithm>

namespace UiKit
{

using LayoutMath::BarVisible;
using LayoutMath::Clamp;

namespace
{

// Sent as the WPARAM of kListUpdated; only the latest change before a layout is reported.
enum PendingChange
{
    CHANGE_NONE = 0,
    CHANGE_ADDED = 1,
    CHANGE_REMOVED = 2,
    CHANGE_CLEARED = 3,
};

// Sent as the WPARAM of kListScroll to tell where the vertical bar stands.
enum ScrollEdge
{
    EDGE_TOP = 1,
    EDGE_BOTTOM = 2,
    EDGE_BETWEEN = 3,
};

} // namespace

CListBodyUI::CListBodyUI(CListUI* pOwner) : m_pOwner(pOwner)
{
}

int CListBodyUI::GetPendingChange() const
{
    return m_iPendingChange;
}

bool CListBodyUI::Add(CControlUI* pControl)
{
    if (!CVerticalLayoutUI::Add(pControl))
        return false;
    m_iPendingChange = CHANGE_ADDED;
    if (IsTouchMode())
        ShowVScrollBar(false);
    return true;
}

bool CListBodyUI::AddAt(CControlUI* pControl, int iIndex)
{
    if (!CVerticalLayoutUI::AddAt(pControl, iIndex))
        return false;
    m_iPendingChange = CHANGE_ADDED;
    return true;
}

bool CListBodyUI::Remove(CControlUI* pControl)
{
    if (!CVerticalLayoutUI::Remove(pControl))
        return false;
    m_iPendingChange = CHANGE_REMOVED;
    return true;
}

bool CListBodyUI::RemoveAt(int iIndex)
{
    if (!CVerticalLayoutUI::RemoveAt(iIndex))
        return false;
    m_iPendingChange = CHANGE_REMOVED;
    return true;
}

void CListBodyUI::RemoveAll()
{
    CVerticalLayoutUI::RemoveAll();
    m_iPendingChange = CHANGE_CLEARED;
}

RECT CListBodyUI::WorkingRect(bool bTakeBars) const
{
    const RECT rc = LayoutMath::Shrink(m_rcItem, m_rcInset);
    // Insets are removed first, then the space of whichever scroll bars are shown, if asked.
    return bTakeBars ? m_scroll.LessShownBars(rc) : rc;
}

void CListBodyUI::UpdateHorizontalBar(RECT& rcWork, int cxNeeded)
{
    if (!m_scroll.HorizontalBar())
        return;
    const int width = rcWork.right - rcWork.left;
    // For example, 300 pixels of width and 450 needed gives a range of 150. A bar that was hidden
    // starts at position 0 and takes its height from the working rectangle.
    if (width < cxNeeded)
    {
        const bool wasHidden = !m_scroll.HorizontalBar()->IsVisible();
        m_scroll.HorizontalBar()->SetScrollRange(cxNeeded - width, true);
        if (wasHidden)
        {
            m_scroll.HorizontalBar()->SetVisible(true);
            m_scroll.HorizontalBar()->SetScrollPos(0, true);
            rcWork.bottom -= m_scroll.HorizontalBar()->GetFixedHeight(true);
        }
    }
    else if (m_scroll.HorizontalBar()->IsVisible())
    {
        // Hiding gives the bar's height back and resets range and position so a later show starts
        // fresh.
        m_scroll.HorizontalBar()->SetVisible(false);
        m_scroll.HorizontalBar()->SetScrollRange(0, true);
        m_scroll.HorizontalBar()->SetScrollPos(0, true);
        rcWork.bottom += m_scroll.HorizontalBar()->GetFixedHeight(true);
    }
}

void CListBodyUI::SetPos(RECT rc, bool bPixels)
{
    CControlUI::SetPos(rc, bPixels);
    // In touch mode the bars are not subtracted while measuring; the rectangle is recomputed with
    // them before rows are placed.
    RECT work = WorkingRect(!m_scroll.IsTouchMode());
    SIZE available = {work.right - work.left, work.bottom - work.top};
    // Rows are measured against the full scrollable width, not just the visible part.
    available.cx += m_scroll.Range().cx;

    int stretchCount = 0;
    int fixedTotal = 0;
    int measured = 0;
    int cxNeeded = 0;
    for (int i = 0; i < m_items.GetSize(); ++i)
    {
        auto* row = static_cast<CControlUI*>(m_items[i]);
        if (!row->IsVisible() || row->IsFloat())
            continue;
        const SIZE sz = row->EstimateSize(available);
        const RECT padding = row->GetPadding(true);
        // A row estimating a height of 0 stretches to share the height left over by the others.
        if (sz.cy == 0)
            ++stretchCount;
        else
            fixedTotal += Clamp(sz.cy, row->GetMinHeight(true), row->GetMaxHeight(true));
        fixedTotal += padding.top + padding.bottom;
        const int width = Clamp(std::max<int>(sz.cx, 0), row->GetMinWidth(true), row->GetMaxWidth(true));
        cxNeeded = std::max(cxNeeded, width);
        ++measured;
    }
    fixedTotal += m_iChildPadding * (measured - 1);

    CListHeaderUI* header = m_pOwner->GetHeader();
    if (header && header->GetCount() > 0)
        cxNeeded = std::max<int>(0, header->EstimateSize(available).cx);

    // Integer division can leave up to stretchCount-1 pixels, which go to the last stretching row.
    const int stretch = stretchCount > 0 ? std::max<int>(0, (available.cy - fixedTotal) / stretchCount) : 0;
    if (m_scroll.IsTouchMode())
        work = WorkingRect(true);

    const SIZE scrollPos = m_scroll.Pos();
    const int x = work.left - scrollPos.cx;
    int y = work.top - scrollPos.cy;
    int remaining = available.cy;
    int fixedRemaining = fixedTotal;
    int stretchSeen = 0;
    int cyNeeded = 0;
    for (int i = 0; i < m_items.GetSize(); ++i)
    {
        auto* row = static_cast<CControlUI*>(m_items[i]);
        if (!row->IsVisible())
            continue;
        if (row->IsFloat())
        {
            SetFloatPos(i);
            continue;
        }
        const RECT padding = row->GetPadding(true);
        remaining -= padding.top;
        SIZE sz = row->EstimateSize(SIZE{available.cx, remaining});
        if (sz.cy == 0)
        {
            ++stretchSeen;
            // The last stretching row takes what remains instead of the even share. For example,
            // with no paddings, 101 pixels, one fixed row of 40 and two stretching rows, the share
            // is 30; after the fixed row and the first stretching row, 31 remain and the last gets
            // 31.
            sz.cy = stretchSeen == stretchCount ? std::max<int>(0, remaining - padding.bottom - fixedRemaining) : stretch;
            sz.cy = Clamp(sz.cy, row->GetMinHeight(true), row->GetMaxHeight(true));
        }
        else
        {
            sz.cy = Clamp(sz.cy, row->GetMinHeight(true), row->GetMaxHeight(true));
            fixedRemaining -= sz.cy;
        }
        // Rows fill the available width but never shrink below the widest row or the header.
        sz.cx = std::max<int>(cxNeeded, available.cx - padding.left - padding.right);
        sz.cx = Clamp(sz.cx, row->GetMinWidth(true), row->GetMaxWidth(true));
        const int left = x + padding.left;
        const RECT rcRow = {left, y + padding.top, left + sz.cx, y + padding.top + sz.cy + padding.bottom};
        row->SetPos(rcRow, true);
        y += padding.top + sz.cy + padding.bottom + m_iChildPadding;
        cyNeeded += padding.top + sz.cy + padding.bottom;
        remaining -= sz.cy + padding.bottom + m_iChildPadding;
    }
    cyNeeded += m_iChildPadding * (measured - 1);

    // The horizontal bar is settled first because showing or hiding it changes the height that
    // ProcessScrollBar works with.
    UpdateHorizontalBar(work, cxNeeded);
    ProcessScrollBar(work, cxNeeded, cyNeeded);

    if (m_pManager)
    {
        // The change is cleared before notifying, so a handler that edits the list records a new
        // change that is not lost.
        const int change = m_iPendingChange;
        m_iPendingChange = CHANGE_NONE;
        m_pManager->SendNotify(m_pOwner, UiNotify::kListUpdated, static_cast<WPARAM>(change));
    }
}

void CListBodyUI::SetScrollPos(SIZE szPos, bool bPixels)
{
    const SIZE before = GetScrollPos(true);
    CVerticalLayoutUI::SetScrollPos(szPos, bPixels);
    const SIZE after = GetScrollPos(true);
    // A call that did not move the content sends no notification.
    if (after.cx == before.cx && after.cy == before.cy)
        return;
    if (after.cx != before.cx)
        ShiftColumns(after.cx - before.cx);
    if (BarVisible(m_scroll.VerticalBar()) && m_pManager)
    {
        const int position = m_scroll.VerticalBar()->GetScrollPos(true);
        int edge = EDGE_BETWEEN;
        // The bottom is checked first, so a range of 0 reports the bottom rather than the top.
        if (position == m_scroll.VerticalBar()->GetScrollRange(true))
            edge = EDGE_BOTTOM;
        else if (position == 0)
            edge = EDGE_TOP;
        m_pManager->SendNotify(m_scroll.VerticalBar(), UiNotify::kListScroll, static_cast<WPARAM>(edge));
    }
}

void CListBodyUI::ShiftColumns(int dx)
{
    CListHeaderUI* header = m_pOwner->GetHeader();
    if (!header)
        return;
    TListInfoUI* info = m_pOwner->GetListInfo();
    // Never more than UILIST_MAX_COLUMNS entries are written into the shared info.
    info->nColumns = std::min(header->GetCount(), UILIST_MAX_COLUMNS);
    CHeaderItemsShown lend(header);
    for (int i = 0; i < info->nColumns; ++i)
    {
        CControlUI* column = header->GetItemAt(i);
        if (!column->IsVisible() || column->IsFloat())
            continue;
        RECT rc = column->GetPos();
        ::OffsetRect(&rc, -dx, 0);
        column->SetPos(rc, true);
        // Text rows draw each column inside these rectangles, so they must follow the header.
        info->rcColumn[i] = rc;
    }
}

void CListBodyUI::DoEvent(TEventUI& event)
{
    if (ForwardMouseWhenDisabledTo<CVerticalLayoutUI>(m_pOwner, event))
        return;
    // The touch scroll timer belongs to this layout's own scrolling and is not handed to the list.
    if (event.Type == UIEVT_TIMER && event.wParam == TOUCH_SCROLL_TIMER_ID)
    {
        CVerticalLayoutUI::DoEvent(event);
        return;
    }
    // The copy carries the owner as sender, so the list handles the event as its own.
    TEventUI copy = event;
    copy.pSender = m_pOwner;
    m_pOwner->Event(copy);
}

} // namespace UiKit
