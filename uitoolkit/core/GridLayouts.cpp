/*
 * Four containers built on CContainerUI, each laying out its children in its own rectangle less
 * the inset. The tile layout places children in rows of equal cells and the flowing layout places
 * them like words that wrap; both then hand the height they need to ProcessScrollBar. The tab
 * layout keeps its selected index in step with every add, insert and removal and shows only that
 * child. The child layout builds its subtree in Init with a dialog builder that carries the
 * layouts leading to it. Each SetAttribute tries its own rule table first and otherwise passes the
 * name on to the container.
 */
#include "uitoolkit/core/GridLayouts.h"

#include "support/Log.h"
#include "uitoolkit/core/AccContainerProxy.h"
#include "uitoolkit/core/AttributeTable.h"
#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/DialogBuilder.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/LayoutBudget.h"
#include "uitoolkit/core/LayoutMath.h"

namespace UiKit
{

using namespace LayoutMath;

// --- tile layout ---------------------------------------------------------------------------------------

LPCWSTR CTileLayoutUI::GetClass() const
{
    return L"TileLayoutUI";
}

CAccProxyObject* CTileLayoutUI::GetAccProxyObject()
{
    return m_accProxy.Provide<CAccTileLayoutProxy>(this);
}

LPVOID CTileLayoutUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kTileLayout) == 0)
        return static_cast<CTileLayoutUI*>(this);
    return CContainerUI::GetInterface(pstrName);
}

UINT CTileLayoutUI::GetControlFlags() const
{
    return IsKeyboardEnabled() ? CTRLFLAG_TABSTOP : 0;
}

SIZE CTileLayoutUI::GetItemSize(bool bPixels) const
{
    return bPixels ? m_szItem : CHighDpi::ToLogic(m_szItem);
}

void CTileLayoutUI::SetItemSize(SIZE szItem, bool bPixels)
{
    // m_szItem is held in pixels, so a logical size is converted first; an unchanged size skips
    // the relayout.
    if (!bPixels)
        szItem = CHighDpi::ToPixel(szItem);
    if (m_szItem.cx == szItem.cx && m_szItem.cy == szItem.cy)
        return;
    m_szItem = szItem;
    NeedUpdate();
}

int CTileLayoutUI::GetColumns() const
{
    return m_nColumns;
}

void CTileLayoutUI::SetColumns(int nCols)
{
    // A count of zero or less is ignored, which keeps m_nColumns at least 1 for the divisions in
    // SetPos and RowHeight.
    if (nCols <= 0)
        return;
    m_nColumns = nCols;
    NeedUpdate();
}

void CTileLayoutUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName || !pstrValue)
        return;
    using T = CTileLayoutUI;
    static const TAttributeRule<T> kRules[] = {
        {L"itemsize", [](T& c, LPCWSTR v) { c.SetItemSize(ParseSize(v)); }},
        {L"columns", [](T& c, LPCWSTR v) { c.SetColumns(_wtoi(v)); }},
    };
    if (!ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        CContainerUI::SetAttribute(pstrName, pstrValue);
}

void CTileLayoutUI::DoEvent(TEventUI& event)
{
    if (event.Type == UIEVT_SETFOCUS || event.Type == UIEVT_KILLFOCUS)
    {
        // A focus change is recorded and repainted here and is not passed on to
        // CContainerUI::DoEvent.
        m_bFocused = event.Type == UIEVT_SETFOCUS;
        Invalidate();
        return;
    }
    CContainerUI::DoEvent(event);
}

// The height of the row starting at firstIndex: the tallest child of the row with its paddings, each
// measured in the width its cell leaves it, bounded by the row's first child's limits.
int CTileLayoutUI::RowHeight(int firstIndex, int cellWidth) const
{
    const CControlUI* pFirst = GetItemAt(firstIndex);
    int height = 0;
    int inRow = 0;
    // The loop stops after m_nColumns children that IsPlaced accepts, the same count SetPos puts
    // in one row; rejected children take no cell.
    for (int i = firstIndex; i < m_items.GetSize() && inRow < m_nColumns; ++i)
    {
        auto* pControl = static_cast<CControlUI*>(m_items[i]);
        if (!IsPlaced(pControl))
            continue;
        const RECT padding = pControl->GetPadding(true);
        const bool edge = inRow == 0 || inRow == m_nColumns - 1;
        // Cells at either end of a row lose half the child padding and inner cells all of it: with
        // cellWidth 100, child padding 10 and no margins, the first and last measure in 95 and the
        // middle ones in 90.
        int available = cellWidth - padding.left - padding.right - (edge ? m_iChildPadding / 2 : m_iChildPadding);
        available = Clamp(available, pFirst->GetMinWidth(true), pFirst->GetMaxWidth(true));
        SIZE sz = pControl->EstimateSize(SIZE{available, 9999});
        sz.cy = Clamp(sz.cy, pFirst->GetMinHeight(true), pFirst->GetMaxHeight(true));
        height = std::max(height, static_cast<int>(padding.top + sz.cy + padding.bottom));
        ++inRow;
    }
    return height;
}

void CTileLayoutUI::SetPos(RECT rc, bool bPixels)
{
    // The layout's own rectangle is set first; the children are then placed in m_rcItem less the
    // inset.
    CControlUI::SetPos(rc, bPixels);
    rc = Shrink(m_rcItem, m_rcInset);
    // With no children the scroll bars get a needed size of zero and nothing more is done.
    if (m_items.IsEmpty())
    {
        ProcessScrollBar(rc, 0, 0);
        return;
    }
    rc = m_scroll.LessShownBars(rc);
    const int width = rc.right - rc.left;
    // A fixed item width makes the columns follow the width: 350 wide with items 100 wide gives 3
    // columns, and a width under 100 still gives 1. Without one, the count set by SetColumns
    // stays.
    if (m_szItem.cx > 0)
        m_nColumns = std::max(1, static_cast<int>(width / m_szItem.cx));
    // The visible width plus the horizontal scroll range is split evenly: 300 wide with no range
    // over 3 columns gives cells 100 wide.
    const int cellWidth = (width + m_scroll.Range().cx) / m_nColumns;

    const SIZE scrollPos = m_scroll.Pos();
    const int rowStartX = rc.left - scrollPos.cx;
    int x = rowStartX;
    int y = rc.top - scrollPos.cy;
    int rowHeight = 0;
    int placed = 0;
    int needed = 0;
    for (int i = 0; i < m_items.GetSize(); ++i)
    {
        auto* pControl = static_cast<CControlUI*>(m_items[i]);
        if (!pControl->IsVisible())
            continue;
        if (pControl->IsFloat())
        {
            SetFloatPos(i);
            continue;
        }
        const int column = placed % m_nColumns;
        // Each row's height is measured once, when its first child is reached, and used for every
        // child of that row.
        if (column == 0)
            rowHeight = RowHeight(i, cellWidth);
        const RECT padding = pControl->GetPadding(true);
        RECT cell = {x + padding.left + (column == 0 ? 0 : m_iChildPadding / 2), y + padding.top,
                     x + cellWidth - padding.right - (column == m_nColumns - 1 ? 0 : m_iChildPadding / 2),
                     y + rowHeight};
        // A zero estimate in either direction makes the child take the cell's extent in that
        // direction, before its own limits apply.
        SIZE sz = pControl->EstimateSize(SIZE{cellWidth, rowHeight - padding.top});
        if (sz.cx == 0)
            sz.cx = cell.right - cell.left;
        if (sz.cy == 0)
            sz.cy = cell.bottom - cell.top;
        sz = ClampToLimits(sz, pControl);
        // The child is centred across its cell and set at the cell's top.
        const int left = (cell.left + cell.right - sz.cx) / 2;
        pControl->SetPos(RECT{left, cell.top, left + sz.cx, cell.top + sz.cy}, true);

        // needed is the bottom of the row just placed with the scroll offset undone, so after the
        // loop it is the content height handed to ProcessScrollBar.
        needed = y + rowHeight - rc.top + scrollPos.cy;
        ++placed;
        // Once a row's last column is placed, x goes back to the row start and y moves down by the
        // row height plus the child padding.
        if (placed % m_nColumns != 0)
        {
            x += cellWidth;
        }
        else
        {
            x = rowStartX;
            y += m_iChildPadding + rowHeight;
            rowHeight = 0;
        }
    }
    ProcessScrollBar(rc, 0, needed);
}

// --- tab layout ----------------------------------------------------------------------------------------

LPCWSTR CTabLayoutUI::GetClass() const
{
    return L"TabLayoutUI";
}

LPVOID CTabLayoutUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kTabLayout) == 0)
        return static_cast<CTabLayoutUI*>(this);
    return CContainerUI::GetInterface(pstrName);
}

int CTabLayoutUI::GetCurSel() const
{
    return m_iCurSel;
}

bool CTabLayoutUI::Add(CControlUI* pControl)
{
    // Appending never moves the selection: the insertion's rules cover it.
    return AddAt(pControl, GetCount());
}

bool CTabLayoutUI::AddAt(CControlUI* pControl, int iIndex)
{
    if (!CContainerUI::AddAt(pControl, iIndex))
        return false;
    // The first visible child added while nothing is selected becomes the selection. With a
    // selection, a child inserted at or before it moves the index up by one so the same child
    // stays selected; any other child added is hidden.
    if (m_iCurSel == -1 && pControl->IsVisible())
        m_iCurSel = GetItemIndex(pControl);
    else if (m_iCurSel != -1 && iIndex <= m_iCurSel)
        ++m_iCurSel;
    else
        pControl->SetVisible(false);
    return true;
}

bool CTabLayoutUI::Remove(CControlUI* pControl)
{
    // The index is read before removal, since the child has none afterwards.
    const int index = GetItemIndex(pControl);
    if (!CContainerUI::Remove(pControl))
        return false;
    // Removing the selected child selects the first remaining one and shows it, or leaves no
    // selection when none remains; removing an earlier child moves the index down by one to keep
    // the same child selected.
    if (index == m_iCurSel)
    {
        m_iCurSel = GetCount() > 0 ? 0 : -1;
        if (m_iCurSel == 0)
            GetItemAt(0)->SetVisible(true);
        NeedParentUpdate();
    }
    else if (index < m_iCurSel)
    {
        --m_iCurSel;
    }
    return true;
}

void CTabLayoutUI::RemoveAll()
{
    // The selection is cleared before the children go, so nothing reads an index into an empty
    // list.
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
    NeedParentUpdate();
}

bool CTabLayoutUI::SelectItem(int iIndex)
{
    // An index out of range is refused; selecting the current child again answers true without any
    // change or notification.
    if (iIndex < 0 || iIndex >= GetCount())
        return false;
    if (iIndex == m_iCurSel)
        return true;
    const int old = m_iCurSel;
    m_iCurSel = iIndex;
    // Hiding a tab that holds the focus reports the focus change: its handlers may take the layout away.
    const CAliveToken alive = AliveToken();
    for (int i = 0; i < GetCount() && alive.IsAlive(); ++i)
    {
        if (i == iIndex)
        {
            GetItemAt(i)->SetVisible(true);
            // The newly shown child is laid out at once in the layout's current rectangle.
            SetPos(m_rcItem, true);
        }
        else
        {
            GetItemAt(i)->SetVisible(false);
        }
    }
    // If a handler destroyed the layout, none of its members may be touched, so it returns before
    // the update and the notification.
    if (!alive.IsAlive())
        return true;
    NeedParentUpdate();
    if (m_pManager)
        m_pManager->SendNotify(this, UiNotify::kTabSelect, m_iCurSel, old);
    return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* pControl)
{
    const int index = GetItemIndex(pControl);
    // A control that is not a child gives index -1 and so false.
    return index >= 0 && SelectItem(index);
}

void CTabLayoutUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName || !pstrValue)
        return;
    using T = CTabLayoutUI;
    static const TAttributeRule<T> kRules[] = {
        {L"selectedid", [](T& c, LPCWSTR v) { c.SelectItem(_wtoi(v)); }},
    };
    // Every name, one of the rules' included, goes on to the container as well.
    ApplyAttributeRule(kRules, *this, pstrName, pstrValue);
    CContainerUI::SetAttribute(pstrName, pstrValue);
}

void CTabLayoutUI::SetPos(RECT rc, bool bPixels)
{
    CControlUI::SetPos(rc, bPixels);
    rc = Shrink(m_rcItem, m_rcInset);
    for (int i = 0; i < GetCount(); ++i)
    {
        CControlUI* pControl = GetItemAt(i);
        if (!pControl->IsVisible())
            continue;
        if (pControl->IsFloat())
        {
            SetFloatPos(i);
            continue;
        }
        // Hidden children are skipped, floating ones are placed whatever is selected, and of the
        // rest only the selected child is placed.
        if (i != m_iCurSel)
            continue;
        const RECT area = Shrink(rc, pControl->GetPadding(true));
        const SIZE available = {area.right - area.left, area.bottom - area.top};
        SIZE sz = pControl->EstimateSize(available);
        // A zero estimate fills the padded area in that direction, never with a negative size.
        if (sz.cx == 0)
            sz.cx = std::max(0L, available.cx);
        if (sz.cy == 0)
            sz.cy = std::max(0L, available.cy);
        sz = ClampToLimits(sz, pControl);
        pControl->SetPos(RECT{area.left, area.top, area.left + sz.cx, area.top + sz.cy}, true);
    }
}

// --- child layout --------------------------------------------------------------------------------------

LPCWSTR CChildLayoutUI::GetClass() const
{
    return L"ChildLayoutUI";
}

LPVOID CChildLayoutUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kChildLayout) == 0)
        return static_cast<CChildLayoutUI*>(this);
    return CControlUI::GetInterface(pstrName);
}

void CChildLayoutUI::SetChildLayoutXML(LPCWSTR pstrXml)
{
    // A null name gives an empty one, for which Init builds nothing.
    m_sXmlFile = pstrXml ? pstrXml : L"";
}

CUiString CChildLayoutUI::GetChildLayoutXML() const
{
    return m_sXmlFile;
}

void CChildLayoutUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName || !pstrValue)
        return;
    using T = CChildLayoutUI;
    static const TAttributeRule<T> kRules[] = {
        {L"xmlfile", [](T& c, LPCWSTR v) { c.SetChildLayoutXML(v); }},
    };
    if (!ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        CContainerUI::SetAttribute(pstrName, pstrValue);
}

void CChildLayoutUI::SetBuiltWithin(const CLayoutChain& chain)
{
    m_builtWithin = chain;
}

void CChildLayoutUI::Init()
{
    if (m_sXmlFile.IsEmpty())
        return;
    // The tree is built as part of the build that attaches this layout, below this layout's place in
    // the window's tree. A layout that leads here (this one naming its own file, or two naming each
    // other) is refused by the builder at once, as a layout that includes itself is.
    CLayoutBudget::CScope build;
    // depth counts this layout and each of its ancestors: a child layout inside a container under
    // the root counts 3. The guard holds the build's nesting at that depth, so the new tree is
    // counted as sitting below this place.
    int depth = 0;
    for (const CControlUI* p = this; p; p = p->GetParent())
        ++depth;
    const CLayoutBudget::CDepthGuard placed(*build, depth);
    CDialogBuilder builder(m_builtWithin);
    // The root is built with no parent and attached by the Add below.
    CControlUI* pRoot = builder.Create(m_sXmlFile.GetData(), nullptr, nullptr, m_pManager, nullptr);
    // A failed build or a refused Add deletes the root (deleting null does nothing) and clears
    // this layout's children, leaving it empty.
    if (!pRoot || !Add(pRoot))
    {
        delete pRoot;
        RemoveAll();
    }
}

// --- flowing layout ------------------------------------------------------------------------------------

LPCWSTR CEditStyleLayoutUI::GetClass() const
{
    return L"EditStyleLayoutUI";
}

LPVOID CEditStyleLayoutUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kEditStyleLayout) == 0)
        return static_cast<CEditStyleLayoutUI*>(this);
    return CContainerUI::GetInterface(pstrName);
}

void CEditStyleLayoutUI::SetSpace(int iSpace, bool bPixels)
{
    // Both spacings are held in pixels; a logical value is converted on the way in and back on the
    // way out.
    m_iSpace = bPixels ? iSpace : CHighDpi::ToPixel(iSpace);
}

int CEditStyleLayoutUI::GetSpace(bool bPixels) const
{
    return bPixels ? m_iSpace : CHighDpi::ToLogic(m_iSpace);
}

void CEditStyleLayoutUI::SetLineSpace(int iSpace, bool bPixels)
{
    m_iLineSpace = bPixels ? iSpace : CHighDpi::ToPixel(iSpace);
}

int CEditStyleLayoutUI::GetLineSpace(bool bPixels) const
{
    return bPixels ? m_iLineSpace : CHighDpi::ToLogic(m_iLineSpace);
}

void CEditStyleLayoutUI::SetAutoHeight(bool bAuto)
{
    m_bAutoHeight = bAuto;
}

bool CEditStyleLayoutUI::IsAutoHeight() const
{
    return m_bAutoHeight;
}

void CEditStyleLayoutUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName || !pstrValue)
        return;
    using T = CEditStyleLayoutUI;
    static const TAttributeRule<T> kRules[] = {
        {L"space", [](T& c, LPCWSTR v) { c.SetSpace(_wtoi(v)); }},
        {L"linespace", [](T& c, LPCWSTR v) { c.SetLineSpace(_wtoi(v)); }},
        {L"autoheight", [](T& c, LPCWSTR v) { c.SetAutoHeight(ParseBool(v)); }},
    };
    if (!ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        CContainerUI::SetAttribute(pstrName, pstrValue);
}

int CEditStyleLayoutUI::Flow(int availableWidth, POINT origin, bool place)
{
    int lineX = 0;
    int lineY = 0;
    int lineHeight = 0;
    for (int i = 0; i < m_items.GetSize(); ++i)
    {
        auto* pControl = static_cast<CControlUI*>(m_items[i]);
        if (!IsPlaced(pControl))
            continue;
        // Each child is measured against the whole width with a height of 0.
        const SIZE sz = pControl->EstimateSize(SIZE{availableWidth, 0});
        const RECT padding = pControl->GetPadding(true);
        const int w = padding.left + sz.cx + padding.right;
        // A child wraps only when its line already holds something, so a child wider than the area
        // still gets a line to itself. With width 100, space 10 and children 60 wide, the first
        // ends at lineX 70 and the second, which would end at 130, starts a new line.
        if (lineX > 0 && lineX + w > availableWidth)
        {
            lineY += m_iLineSpace + lineHeight;
            lineX = 0;
            lineHeight = 0;
        }
        if (place)
        {
            const int left = origin.x + lineX + padding.left;
            const int top = origin.y + lineY + padding.top;
            pControl->SetPos(RECT{left, top, left + sz.cx, top + sz.cy}, true);
        }
        lineX += w + m_iSpace;
        lineHeight = std::max(lineHeight, static_cast<int>(padding.top + sz.cy + padding.bottom));
    }
    // With no child that IsPlaced accepts this is 0.
    return lineY + lineHeight;
}

void CEditStyleLayoutUI::SetPos(RECT rc, bool bPixels)
{
    CControlUI::SetPos(rc, bPixels);
    rc = Shrink(m_rcItem, m_rcInset);
    rc = m_scroll.LessShownBars(rc);
    // The width includes the horizontal scroll range and the origin is moved up by the vertical
    // scroll position, so children are placed in content coordinates.
    const int width = rc.right - rc.left + m_scroll.Range().cx;
    const POINT origin = {rc.left, rc.top - m_scroll.Pos().cy};
    // The flowed height becomes the vertical extent the scroll bars are set for.
    ProcessScrollBar(rc, 0, Flow(width, origin, true));
}

SIZE CEditStyleLayoutUI::EstimateSize(SIZE szAvailable)
{
    if (!m_bAutoHeight)
        return CContainerUI::EstimateSize(szAvailable);
    // A fixed width limits the width offered whenever the space offered is at least that wide.
    if (m_cxyFixed.cx > 0 && szAvailable.cx >= m_cxyFixed.cx)
        szAvailable.cx = m_cxyFixed.cx;
    const int width = szAvailable.cx - m_rcInset.left - m_rcInset.right + m_scroll.Range().cx;
    const int lines = Flow(width, POINT{0, 0}, false);
    // The height is both insets plus the flowed lines, within the minimum and maximum heights:
    // insets 4 and 4 with 50 of lines give 58. The width answered is the fixed width.
    const int height = Clamp(m_rcInset.top + m_rcInset.bottom + lines, m_cxyMin.cy, m_cxyMax.cy);
    return SIZE{m_cxyFixed.cx, height};
}

void CEditStyleLayoutUI::SetScrollPos(SIZE szPos, bool bPixels)
{
    const SIZE before = GetScrollPos(true);
    CContainerUI::SetScrollPos(szPos, bPixels);
    const SIZE after = GetScrollPos(true);
    // Nothing is sent unless the position really changed, the vertical bar is shown and a manager
    // is attached.
    if ((before.cx == after.cx && before.cy == after.cy) || !BarVisible(m_scroll.VerticalBar()) ||
        !m_pManager)
        return;
    const int pos = m_scroll.VerticalBar()->GetScrollPos(true);
    // where is 1 at the top, 2 at the end of the vertical range and 3 anywhere between.
    const WPARAM where = pos == 0 ? 1 : (pos == m_scroll.VerticalBar()->GetScrollRange(true) ? 2 : 3);
    m_pManager->SendNotify(m_scroll.VerticalBar(), UiNotify::kListScroll, where, 0);
}

bool CEditStyleLayoutUI::Add(CControlUI* pControl)
{
    // With auto height, any change to the children changes the height this layout asks for, so the
    // parent is told to lay out again; the other add and remove overrides below do the same.
    if (m_bAutoHeight)
        NeedParentUpdate();
    return CContainerUI::Add(pControl);
}

bool CEditStyleLayoutUI::AddAt(CControlUI* pControl, int iIndex)
{
    if (m_bAutoHeight)
        NeedParentUpdate();
    return CContainerUI::AddAt(pControl, iIndex);
}

bool CEditStyleLayoutUI::Remove(CControlUI* pControl)
{
    if (m_bAutoHeight)
        NeedParentUpdate();
    return CContainerUI::Remove(pControl);
}

bool CEditStyleLayoutUI::RemoveAt(int iIndex)
{
    if (m_bAutoHeight)
        NeedParentUpdate();
    return CContainerUI::RemoveAt(iIndex);
}

void CEditStyleLayoutUI::RemoveAll()
{
    if (m_bAutoHeight)
        NeedParentUpdate();
    CContainerUI::RemoveAll();
}

} // namespace UiKit
