/*
 * CListUI is a vertical layout that holds a column header and a scrolling body (m_pList), and it
 * sends each incoming control by its kind. Headers go to the layout itself, header items go to the
 * header, and anything else becomes a row of the body. Rows that expose the list-item interface
 * get this list as owner and their body position as index. Each insert, move and removal renumbers
 * the rows it shifted and moves m_iCurSel along, so index and selection keep matching body
 * positions. SelectItem is the single path that changes the selection. After a layout pass, the
 * header's column rectangles are copied into the shared settings, and all scrolling is forwarded
 * to the body.
 */
#include "uitoolkit/controls/ListUI.h"

#include "support/Log.h"
#include "uitoolkit/controls/AccListProxies.h"
#include "uitoolkit/controls/ListHeaderUI.h"
#include "uitoolkit/controls/ListItemAttributes.h"
#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/ScrollBarUI.h"

#include <algorithm>
#include <cwchar>

namespace UiKit
{

namespace
{

// Keeps nColumns at or below UILIST_MAX_COLUMNS; a header with more items than the cap still
// reports only the cap.
int CappedColumns(int count)
{
    return std::min(count, UILIST_MAX_COLUMNS);
}

} // namespace

// The header goes through CListUI::Add, which places it at position 0. The body must use the base
// Add, because CListUI::Add would send a non-header control into m_pList, and so would add the
// body into itself.
CListUI::CListUI() : m_pList(new CListBodyUI(this)), m_pHeader(new CListHeaderUI)
{
    Add(m_pHeader);
    CVerticalLayoutUI::Add(m_pList);
}

LPCWSTR CListUI::GetClass() const
{
    return L"ListUI";
}

CAccProxyObject* CListUI::GetAccProxyObject()
{
    return m_accProxy.Provide<CAccListProxy>(this);
}

LPVOID CListUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kList) == 0)
        return static_cast<CListUI*>(this);
    if (pstrName &&
        (wcscmp(pstrName, UiInterface::kIList) == 0 || wcscmp(pstrName, UiInterface::kIListOwner) == 0))
        return static_cast<IListUI*>(this);
    return CVerticalLayoutUI::GetInterface(pstrName);
}

UINT CListUI::GetControlFlags() const
{
    return IsKeyboardEnabled() ? UINT(CTRLFLAG_TABSTOP) : 0u;
}

bool CListUI::IsHeader(CControlUI* pControl) const
{
    return pControl && pControl->GetInterface(UiInterface::kListHeader) != nullptr;
}

// Matched by a substring of the class name, so any class whose name contains "ListHeaderItemUI"
// counts as a header item.
bool CListUI::IsHeaderItem(CControlUI* pControl)
{
    return pControl && wcsstr(pControl->GetClass(), L"ListHeaderItemUI") != nullptr;
}

IListItemUI* CListUI::AsListItem(CControlUI* pControl)
{
    return pControl ? static_cast<IListItemUI*>(pControl->GetInterface(UiInterface::kListItem)) : nullptr;
}

void CListUI::UpdateColumnCount()
{
    m_ListInfo.nColumns = CappedColumns(m_pHeader->GetCount());
}

// Both ends are clamped. For example, with 5 rows, RenumberRows(3, 10) sets indices 3 and 4 only.
// Controls without the list-item interface are skipped but still take up a position.
void CListUI::RenumberRows(int first, int last)
{
    last = std::min(last, m_pList->GetCount() - 1);
    for (int i = std::max(first, 0); i <= last; ++i)
        if (IListItemUI* item = AsListItem(m_pList->GetItemAt(i)))
            item->SetIndex(i);
}

// --- items ---------------------------------------------------------------------------------------------

CControlUI* CListUI::GetItemAt(int iIndex) const
{
    return m_pList->GetItemAt(iIndex);
}

int CListUI::GetItemIndex(CControlUI* pControl) const
{
    // The order matters: headers first, then header items, and anything else is looked up in the
    // body.
    if (IsHeader(pControl))
        return CVerticalLayoutUI::GetItemIndex(pControl);
    if (IsHeaderItem(pControl))
        return m_pHeader->GetItemIndex(pControl);
    return m_pList->GetItemIndex(pControl);
}

bool CListUI::SetItemIndex(CControlUI* pControl, int iIndex)
{
    if (IsHeader(pControl))
        return CVerticalLayoutUI::SetItemIndex(pControl, iIndex);
    if (IsHeaderItem(pControl))
        return m_pHeader->SetItemIndex(pControl, iIndex);
    // A control that is not in the body fails, and moving a row onto its own index succeeds
    // without changes.
    const int old = m_pList->GetItemIndex(pControl);
    if (old < 0)
        return false;
    if (old == iIndex)
        return true;
    // The selected control is kept before the move, so m_iCurSel can follow it. For example, a
    // move from 1 to 4 renumbers rows 1 to 4, and a selection at 2 becomes 1.
    CControlUI* selected = m_pList->GetItemAt(m_iCurSel);
    if (!m_pList->SetItemIndex(pControl, iIndex))
        return false;
    RenumberRows(std::min(old, iIndex), std::max(old, iIndex));
    if (selected)
        m_iCurSel = m_pList->GetItemIndex(selected);
    return true;
}

int CListUI::GetCount() const
{
    return m_pList->GetCount();
}

bool CListUI::Add(CControlUI* pControl)
{
    CAutoFunTrace trace(L"CListUI::Add");
    if (IsHeader(pControl))
    {
        // A new header takes the place of the current one only while the current one has no items.
        // Otherwise both stay in the layout and m_pHeader still points at the old one. Either way,
        // the added header is inserted at position 0, above the body.
        if (m_pHeader != pControl && m_pHeader->GetCount() == 0)
        {
            CVerticalLayoutUI::Remove(m_pHeader);
            m_pHeader = static_cast<CListHeaderUI*>(pControl);
        }
        m_ListInfo.nColumns = CappedColumns(static_cast<CListHeaderUI*>(pControl)->GetCount());
        return CVerticalLayoutUI::AddAt(pControl, 0);
    }
    if (IsHeaderItem(pControl))
    {
        const bool added = m_pHeader->Add(pControl);
        UpdateColumnCount();
        return added;
    }
    // The owner and index are set before the add, and the index is the current count, which is the
    // position an appended row takes.
    if (IListItemUI* item = AsListItem(pControl))
    {
        item->SetOwner(this);
        item->SetIndex(m_pList->GetCount());
    }
    return m_pList->Add(pControl);
}

bool CListUI::AddAt(CControlUI* pControl, int iIndex)
{
    CAutoFunTrace trace(L"CListUI::AddAt");
    // A header always goes to the top, whatever index is asked for.
    if (IsHeader(pControl))
        return Add(pControl);
    if (IsHeaderItem(pControl))
    {
        const bool added = m_pHeader->AddAt(pControl, iIndex);
        UpdateColumnCount();
        return added;
    }
    // The body insert must succeed before anything is renumbered. For example, inserting at 2
    // renumbers rows 3 onwards, and a selection at 2 or 3 moves to 3 or 4.
    if (!m_pList->AddAt(pControl, iIndex))
        return false;
    if (IListItemUI* item = AsListItem(pControl))
    {
        item->SetOwner(this);
        item->SetIndex(iIndex);
    }
    RenumberRows(iIndex + 1, m_pList->GetCount() - 1);
    if (m_iCurSel >= iIndex)
        ++m_iCurSel;
    return true;
}

bool CListUI::Remove(CControlUI* pControl)
{
    CAutoFunTrace trace(L"CListUI::Remove");
    if (IsHeader(pControl))
    {
        if (pControl != m_pHeader)
            return CVerticalLayoutUI::Remove(pControl);
        // The list always has a header: its own is replaced by an empty one.
        auto* replacement = new CListHeaderUI;
        // The replacement is put where the old header stood, and it is inserted before the old one
        // is removed, so the layout order stays the same.
        CVerticalLayoutUI::AddAt(replacement, CVerticalLayoutUI::GetItemIndex(m_pHeader));
        m_pHeader = replacement;
        UpdateColumnCount();
        return CVerticalLayoutUI::Remove(pControl);
    }
    if (IsHeaderItem(pControl))
    {
        const bool removed = m_pHeader->Remove(pControl);
        UpdateColumnCount();
        return removed;
    }
    // A control that is not in the body fails and leaves the selection untouched.
    const int index = m_pList->GetItemIndex(pControl);
    if (index < 0)
        return false;
    // The owner is cleared before removal, so the removed row no longer refers to this list.
    if (IListItemUI* item = AsListItem(pControl))
        item->SetOwner(nullptr);
    if (!m_pList->RemoveAt(index))
        return false;
    // Rows from the freed position onwards move up by one and are renumbered.
    RenumberRows(index, m_pList->GetCount() - 1);
    if (index == m_iCurSel)
    {
        // When the selected row is removed, the selection is cleared first, then FindSelectable
        // picks a candidate starting at the freed index. With no candidate the list stays
        // unselected. A selection behind the removed row moves up, for example from 5 to 4 after
        // removing row 2.
        m_iCurSel = -1;
        SelectCandidate(FindSelectable(index, false));
    }
    else if (index < m_iCurSel)
    {
        --m_iCurSel;
    }
    return true;
}

bool CListUI::RemoveAt(int iIndex)
{
    // This goes through Remove, so it gets the same renumbering and selection bookkeeping.
    CControlUI* pControl = m_pList->GetItemAt(iIndex);
    return pControl ? Remove(pControl) : false;
}

void CListUI::RemoveAll()
{
    CAutoFunTrace trace(L"CListUI::RemoveAll");
    // Owners are cleared while the rows are still reachable, before the body drops them.
    for (int i = 0; i < m_pList->GetCount(); ++i)
        if (IListItemUI* item = AsListItem(m_pList->GetItemAt(i)))
            item->SetOwner(nullptr);
    m_iCurSel = -1;
    m_pList->RemoveAll();
}

// --- selection -----------------------------------------------------------------------------------------

TListInfoUI* CListUI::GetListInfo()
{
    return &m_ListInfo;
}

int CListUI::GetCurSel() const
{
    return m_iCurSel;
}

bool CListUI::SelectItem(int iIndex, bool bTakeFocus, bool)
{
    CAutoFunTrace trace(L"CListUI::SelectItem");
    // Asking for the current index succeeds without any notification, including -1 when nothing is
    // selected.
    if (iIndex == m_iCurSel)
        return true;
    const int previous = m_iCurSel;
    // The old row is deselected and m_iCurSel cleared before any check. A failed selection, or a
    // negative index, therefore leaves nothing selected and returns false.
    if (IListItemUI* current = AsListItem(m_pList->GetItemAt(m_iCurSel)))
        current->Select(false);
    m_iCurSel = -1;
    if (iIndex < 0)
        return false;
    CControlUI* pControl = m_pList->GetItemAt(iIndex);
    IListItemUI* item = AsListItem(pControl);
    // Hidden, disabled or non-row controls cannot be selected.
    if (!pControl || !pControl->IsVisible() || !pControl->IsEnabled() || !item)
        return false;
    // This is set before the row's Select, which tells the owner, so the list already reports the
    // new index at that time. If the row refuses, the selection is cleared again.
    m_iCurSel = iIndex;
    if (!item->Select(true))
    {
        m_iCurSel = -1;
        return false;
    }
    // Scrolling, the focus and the selection are reported: the handlers may take the list or the row
    // away, and then neither is touched again.
    const CControlWatch list(this);
    const CControlWatch row(pControl);
    EnsureVisible(iIndex);
    if (bTakeFocus && list.Holds() && row.Holds())
        pControl->SetFocus();
    if (!list.Holds())
        return true;
    // "itemselect" carries the new index and the previous one. When SendNotify returns false, the
    // accessibility selection event is skipped.
    if (m_pManager && !m_pManager->SendNotify(this, UiNotify::kItemSelect, static_cast<WPARAM>(iIndex),
                                              static_cast<LPARAM>(previous)))
        return true;
    if (!row.Holds())
        return true;
    AccNotifyControlEvent(EVENT_OBJECT_SELECTION, pControl);
    if (pControl->IsFocused() || IsFocused())
        NotifyGotAccFocus();
    return true;
}

void CListUI::SelectCandidate(int iCandidate)
{
    // -1 means that FindSelectable found nothing, and then the current selection stays as it is.
    if (iCandidate >= 0)
        SelectItem(iCandidate, false, true);
}

void CListUI::OnHoverItemChanged(int)
{
}

void CListUI::NotifyGotAccFocus()
{
    CControlUI* target = this;
    // In plain list usage with a selected row, accessibility focus goes to that row; otherwise it
    // goes to the list.
    if (m_ListInfo.nUsage == UILIST_USAGE_LIST && m_pList->GetItemAt(m_iCurSel))
        target = m_pList->GetItemAt(m_iCurSel);
    AccNotifyControlEvent(EVENT_OBJECT_FOCUS, target);
}

CListHeaderUI* CListUI::GetHeader() const
{
    return m_pHeader;
}

CContainerUI* CListUI::GetList() const
{
    return m_pList;
}

bool CListUI::GetScrollSelect() const
{
    return m_bScrollSelect;
}

void CListUI::SetScrollSelect(bool bScrollSelect)
{
    m_bScrollSelect = bScrollSelect;
}

void CListUI::EnsureVisible(int iIndex)
{
    // Without a selection nothing scrolls, even for a valid index.
    if (m_iCurSel < 0)
        return;
    CControlUI* row = m_pList->GetItemAt(iIndex);
    if (!row)
        return;
    // The visible band is the body's rectangle minus its vertical insets and the height of a shown
    // horizontal bar.
    RECT view = m_pList->GetPos();
    const RECT inset = m_pList->GetInset(true);
    view.top += inset.top;
    view.bottom -= inset.bottom;
    if (CScrollBarUI* bar = m_pList->GetHorizontalScrollBar(); bar && bar->IsVisible())
        view.bottom -= bar->GetFixedHeight(true);
    const RECT& item = row->GetPos();
    if (item.top >= view.top && item.bottom < view.bottom)
        return;
    // For example, with a view from 100 to 300, a row at 320–350 gives +50 and a row at 80–110
    // gives -20. A row taller than the view is aligned by its bottom.
    int offset = item.top < view.top ? item.top - view.top : 0;
    if (item.bottom > view.bottom)
        offset = item.bottom - view.bottom;
    Scroll(0, offset);
}

void CListUI::Scroll(int dx, int dy)
{
    // A zero delta does nothing. Otherwise the delta is added to the body's pixel scroll position.
    if (dx == 0 && dy == 0)
        return;
    SIZE pos = m_pList->GetScrollPos(true);
    pos.cx += dx;
    pos.cy += dy;
    m_pList->SetScrollPos(pos, true);
}

// --- events --------------------------------------------------------------------------------------------

void CListUI::DoKeyDown(TEventUI& event)
{
    // Focus is read before anything can change it. Home, End, Up and Down move the selection only
    // while the list is focused. When no row ends up selected, they scroll instead, as long as the
    // selection notice did not destroy the list.
    const bool focused = IsFocused();
    // A selection by key is reported: the list may be gone afterwards.
    const CControlWatch watch(this);
    switch (event.chKey)
    {
    case VK_RETURN:
    case VK_SPACE:
        // Return and Space activate the selected row, if there is one, and change nothing else.
        if (CControlUI* row = m_pList->GetItemAt(m_iCurSel))
            row->Activate();
        return;
    case VK_PRIOR:
        PageUp();
        return;
    case VK_NEXT:
        PageDown();
        return;
    case VK_HOME:
        if (focused)
            SelectCandidate(FindSelectable(0, false));
        if (watch.Holds() && m_iCurSel < 0)
            HomeUp();
        return;
    case VK_END:
        // Backwards from the last row: a disabled last row leaves the last selectable one selected.
        if (focused)
            SelectCandidate(FindSelectable(GetCount() - 1, false));
        if (watch.Holds() && m_iCurSel < 0)
            EndDown();
        return;
    case VK_UP:
        if (focused)
            SelectCandidate(FindSelectable(m_iCurSel - 1, false));
        if (watch.Holds() && m_iCurSel < 0)
            LineUp();
        return;
    case VK_DOWN:
        if (focused)
            SelectCandidate(FindSelectable(m_iCurSel + 1, true));
        if (watch.Holds() && m_iCurSel < 0)
            LineDown();
        return;
    default:
        CVerticalLayoutUI::DoEvent(event);
        return;
    }
}

void CListUI::DoEvent(TEventUI& event)
{
    if (ForwardMouseWhenDisabled<CVerticalLayoutUI>(event))
        return;
    switch (event.Type)
    {
    case UIEVT_SETFOCUS:
    case UIEVT_KILLFOCUS:
        // The focus flag is kept for painting, and the list is repainted on both gain and loss.
        m_bFocused = event.Type == UIEVT_SETFOCUS;
        Invalidate();
        return;
    case UIEVT_KEYDOWN:
        DoKeyDown(event);
        return;
    case UIEVT_SCROLLWHEEL:
    {
        const WORD code = LOWORD(event.wParam);
        // Only line codes are handled here; other wheel codes go to the base.
        if (code != SB_LINEUP && code != SB_LINEDOWN)
            break;
        // With scrollselect off, the wheel scrolls one line. With it on, the wheel moves the
        // selection while focused, and otherwise it is consumed without scrolling.
        if (!m_bScrollSelect)
            code == SB_LINEUP ? LineUp() : LineDown();
        else if (IsFocused())
            SelectCandidate(code == SB_LINEUP ? FindSelectable(m_iCurSel - 1, false)
                                              : FindSelectable(m_iCurSel + 1, true));
        return;
    }
    default:
        break;
    }
    CVerticalLayoutUI::DoEvent(event);
}

// --- layout --------------------------------------------------------------------------------------------

void CListUI::SetPos(RECT rc, bool bPixels)
{
    // The body reports its layout ("listupdated"): a handler may take the list away.
    const CAliveToken alive = AliveToken();
    CVerticalLayoutUI::SetPos(rc, bPixels);
    if (alive.IsAlive())
        TakeColumnsFromHeader();
}

void CListUI::TakeColumnsFromHeader()
{
    UpdateColumnCount();
    CHeaderItemsShown lend(m_pHeader);
    if (!m_pHeader->IsVisible())
        m_pHeader->SetPos(RECT{m_rcItem.left, 0, m_rcItem.right, 0}, true);
    // Columns are shifted by the body's horizontal scroll. For example, a column at 50–150 with
    // scrollX 30 becomes -20–120, both in the header item and in rcColumn. Hidden or floating
    // columns are skipped and keep their previous rcColumn.
    const int scrollX = m_pList->GetScrollPos(true).cx;
    for (int i = 0; i < m_ListInfo.nColumns; ++i)
    {
        CControlUI* column = m_pHeader->GetItemAt(i);
        if (!column->IsVisible() || column->IsFloat())
            continue;
        RECT rcColumn = column->GetPos();
        if (scrollX > 0)
        {
            ::OffsetRect(&rcColumn, -scrollX, 0);
            column->SetPos(rcColumn, true);
        }
        m_ListInfo.rcColumn[i] = rcColumn;
    }
}

// --- attributes and settings ---------------------------------------------------------------------------

void CListUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    // Shared row-look attributes are tried first, then the list's own rules, then the base layout.
    if (ApplyListItemAttribute(*this, pstrName, pstrValue))
        return;
    using C = CListUI;
    // The header is hidden only by the exact value "hidden". "itemfont" writes the index straight
    // into the settings, without the change notice that SetItemFont sends.
    static const TAttributeRule<C> kRules[] = {
        {L"header", [](C& c, LPCWSTR v) { c.m_pHeader->SetVisible(wcscmp(v, L"hidden") != 0); }},
        {L"headerbkimage", [](C& c, LPCWSTR v) { c.m_pHeader->SetBkImage(v); }},
        {L"scrollselect", [](C& c, LPCWSTR v) { c.SetScrollSelect(ParseBool(v)); }},
        {L"multiexpanding", [](C& c, LPCWSTR v) { c.SetMultiExpanding(ParseBool(v)); }},
        {L"itemfont", [](C& c, LPCWSTR v) { c.m_ListInfo.nFont = _wtoi(v); }},
        // The body takes the bar and so does the list itself.
        {L"vscrollbar",
         [](C& c, LPCWSTR v) {
             // Both the body and the list's own layout get the bar setting.
             c.m_pList->SetAttribute(L"vscrollbar", v);
             c.CVerticalLayoutUI::SetAttribute(L"vscrollbar", v);
         }},
        // The body's bars, keeping its vertical one as it is.
        {L"hscrollbar",
         [](C& c, LPCWSTR v) {
             // The vertical bar stays enabled exactly when the body already has one; only the
             // horizontal bar follows the value.
             c.m_pList->EnableScrollBar(c.m_pList->GetVerticalScrollBar() != nullptr, ParseBool(v));
         }},
    };
    if (!ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        CVerticalLayoutUI::SetAttribute(pstrName, pstrValue);
}

void CListUI::SetItemTextPadding(RECT rc)
{
    m_ListInfo.rcTextPadding = rc;
    // The padding changes how rows lay out their text, so it needs a layout, not just a repaint.
    NeedUpdate();
}

void CListUI::OnItemSettingChanged(Setting setting)
{
    // Font, text style and HTML change the row sizes and need a relayout. Colours and looks only
    // need a repaint. MultiExpand needs nothing at list level.
    switch (setting)
    {
    case Setting::Font:
    case Setting::TextStyle:
    case Setting::ShowHtml:
        NeedUpdate();
        break;
    case Setting::TextColor:
    case Setting::Look:
        Invalidate();
        break;
    case Setting::MultiExpand:
        break;
    }
}

// --- scrolling, forwarded to the body ------------------------------------------------------------------

SIZE CListUI::GetScrollPos(bool bPixels) const
{
    // The list's own scroll state is not used: positions, ranges, bars, touch mode and child
    // padding are all those of the body.
    return m_pList->GetScrollPos(bPixels);
}

SIZE CListUI::GetScrollRange(bool bPixels) const
{
    return m_pList->GetScrollRange(bPixels);
}

void CListUI::SetScrollPos(SIZE szPos, bool bPixels)
{
    m_pList->SetScrollPos(szPos, bPixels);
}

void CListUI::LineUp()
{
    m_pList->LineUp();
}

void CListUI::LineDown()
{
    m_pList->LineDown();
}

void CListUI::PageUp()
{
    m_pList->PageUp();
}

void CListUI::PageDown()
{
    m_pList->PageDown();
}

void CListUI::HomeUp()
{
    m_pList->HomeUp();
}

void CListUI::EndDown()
{
    m_pList->EndDown();
}

void CListUI::LineLeft()
{
    m_pList->LineLeft();
}

void CListUI::LineRight()
{
    m_pList->LineRight();
}

void CListUI::PageLeft()
{
    m_pList->PageLeft();
}

void CListUI::PageRight()
{
    m_pList->PageRight();
}

void CListUI::HomeLeft()
{
    m_pList->HomeLeft();
}

void CListUI::EndRight()
{
    m_pList->EndRight();
}

void CListUI::EnableScrollBar(bool bEnableVertical, bool bEnableHorizontal)
{
    m_pList->EnableScrollBar(bEnableVertical, bEnableHorizontal);
}

CScrollBarUI* CListUI::GetVerticalScrollBar() const
{
    return m_pList->GetVerticalScrollBar();
}

CScrollBarUI* CListUI::GetHorizontalScrollBar() const
{
    return m_pList->GetHorizontalScrollBar();
}

void CListUI::SetVScrollBarFloat(bool bFloat)
{
    m_pList->SetVScrollBarFloat(bFloat);
}

void CListUI::ShowVScrollBar(bool bShow)
{
    m_pList->ShowVScrollBar(bShow);
}

void CListUI::SetIsTouchMode(bool bTouchMode)
{
    m_pList->SetIsTouchMode(bTouchMode);
}

bool CListUI::IsTouchMode() const
{
    return m_pList->IsTouchMode();
}

void CListUI::SetIsTouchScrollEnabled(bool bEnable)
{
    m_pList->SetIsTouchScrollEnabled(bEnable);
}

bool CListUI::IsTouchScrollEnabled() const
{
    return m_pList->IsTouchScrollEnabled();
}

int CListUI::GetChildPadding(bool bPixels) const
{
    return m_pList->GetChildPadding(bPixels);
}

void CListUI::SetChildPadding(int iPadding, bool bPixels)
{
    m_pList->SetChildPadding(iPadding, bPixels);
}

} // namespace UiKit
