/*
 * A people picker: a container of person elements followed by one rich-edit control in which the
 * user types, with the edit kept as the last item. With multielements the elements flow left to
 * right in rows of fixed height and wrap when a row is full, or stay on one row that shifts left
 * when singleline is set. Otherwise each added control replaces all earlier ones and hides the
 * edit. Every change to the items goes through AfterItemsChanged, which sets m_contentChanged,
 * sends a value-changed notification and asks for layout. SetPos then places the rows and may
 * scroll the edit into view. When a height holder is set, OnSize resizes it to the row count that
 * EstimateSize and CountRows compute.
 */
#include "options/window/BuddySelectBoxUI.h"

#include "support/Log.h"
#include "uitoolkit/controls/ListRowState.h"
#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/LayoutMath.h"
#include "uitoolkit/core/ScrollBarUI.h"

#include <algorithm>
#include <cwchar>
#include <utility>
#include <vector>

using namespace UiKit;
using UiKit::LayoutMath::BarVisible;
using UiKit::LayoutMath::Clamp;

namespace
{

constexpr wchar_t kEditPrefix[] = L"richedit";
// The character count of kEditPrefix, used to strip the prefix from an attribute name before
// passing it to the edit.
constexpr size_t kEditPrefixLength = 8;
// The width passed to the edit when asking how wide its text needs to be.
constexpr int kFitWidthLimit = 9999;

RECT PixelRect(LPCWSTR value)
{
    return CHighDpi::ToPixel(ParseRect(value));
}

// Elements are recognised by interface name, so any control answering kBuddyElementInterface
// counts as one.
bool IsElement(CControlUI* control)
{
    return control && control->GetInterface(kBuddyElementInterface) != nullptr;
}

// Where the rows run: the next element's left edge within its row and the row it is in.
struct RowCursor
{
    // Pixels from the content area's left edge at which the next item starts.
    int x = 0;
    // Zero-based row index; a row's top is row times the row height.
    int row = 0;
};

} // namespace

// Creates the picker or a person element for their layout tags, and returns null for a null or any
// other class name.
CControlUI* CreatePeoplePickerControl(LPCWSTR className)
{
    if (!className)
        return nullptr;
    if (wcscmp(className, kBuddySelectBoxTag) == 0)
        return new CBuddySelectBoxUI;
    if (wcscmp(className, kBuddySelectBoxElementTag) == 0)
        return new CBuddySelectBoxElementUI;
    return nullptr;
}

// The edit is created here and owned by the picker until DoInit adds it to the items.
CBuddySelectBoxUI::CBuddySelectBoxUI() : m_edit(new CRichEditUI) {}

CBuddySelectBoxUI::~CBuddySelectBoxUI()
{
    OnSize -= MakeDelegate(this, &CBuddySelectBoxUI::OnOwnSize);
    m_edit->OnNotify -= MakeDelegate(this, &CBuddySelectBoxUI::OnEditNotify);
    if (m_filterAdded && m_pManager)
        m_pManager->RemoveMessageFilter(this);
    // An edit never added is deleted here. An added one is removed and deleted only when the
    // container does not auto-destroy, since otherwise the container frees it with the other
    // items.
    const int index = m_items.Find(m_edit);
    if (index < 0)
    {
        delete m_edit;
    }
    else if (!IsAutoDestroy())
    {
        m_items.Remove(index);
        delete m_edit;
    }
}

void CBuddySelectBoxUI::SetText(LPCWSTR pstrText)
{
    m_edit->SetText(pstrText);
}

void CBuddySelectBoxUI::DoInit()
{
    CAutoFunTrace trace(L"CBuddySelectBoxUI::DoInit");
    // AddMessageFilter's result is stored, so the destructor removes only a filter that was
    // actually added.
    if (m_pManager && !m_filterAdded)
        m_filterAdded = m_pManager->AddMessageFilter(this);
    if (m_editAdded)
        return;
    // Appends the edit after any items added before initialisation, which keeps it last.
    m_editAdded = CContainerUI::AddAt(m_edit, m_items.GetSize());
    m_edit->OnNotify += MakeDelegate(this, &CBuddySelectBoxUI::OnEditNotify);
    // ENM_CHANGE makes the edit report text changes, which OnEditNotify uses to renew the layout.
    m_edit->SetEventMask(m_edit->GetEventMask() | ENM_CHANGE);
    OnSize += MakeDelegate(this, &CBuddySelectBoxUI::OnOwnSize);
}

// Names are compared case-sensitively, but the "richedit" prefix is matched in any case; for
// example "richedittextcolor" reaches the edit as "textcolor", while "richedit" alone goes to the
// container. Element height and padding are scaled to pixels, and the font is kept as an index.
void CBuddySelectBoxUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (wcscmp(pstrName, L"elementheight") == 0)
        m_elementHeight = CHighDpi::ToPixel(static_cast<int>(wcstol(pstrValue, nullptr, 10)));
    else if (wcscmp(pstrName, L"elementfont") == 0)
        m_elementFont = static_cast<int>(wcstol(pstrValue, nullptr, 10));
    else if (wcscmp(pstrName, L"elementpadding") == 0)
        m_elementPadding = PixelRect(pstrValue);
    else if (wcscmp(pstrName, L"elementtextpadding") == 0)
        m_elementTextPadding = PixelRect(pstrValue);
    else if (wcscmp(pstrName, L"multielements") == 0)
        m_multiElements = wcscmp(pstrValue, L"true") == 0;
    else if (wcscmp(pstrName, L"singleline") == 0)
        m_singleLine = wcscmp(pstrValue, L"true") == 0;
    else if (wcslen(pstrName) > kEditPrefixLength && _wcsnicmp(pstrName, kEditPrefix, kEditPrefixLength) == 0)
        m_edit->SetAttribute(pstrName + kEditPrefixLength, pstrValue);
    else
        CContainerUI::SetAttribute(pstrName, pstrValue);
}

void CBuddySelectBoxUI::SetEditPromptText(LPCWSTR text)
{
    // A null prompt is stored as empty. The prompt shows only while there is no element, and
    // LayOut sets or clears it again on each layout.
    m_prompt = text ? text : L"";
    if (GetLastElement() == nullptr)
        m_edit->SetPromptText(m_prompt);
}

void CBuddySelectBoxUI::SetAutoHeightHolder(CControlUI* holder)
{
    m_heightHolder = holder;
}

// --- items ------------------------------------------------------------------------------------------

bool CBuddySelectBoxUI::Add(CControlUI* pControl)
{
    // Inserts just before the edit; before DoInit has added the edit, the control is appended.
    const int editIndex = m_items.Find(m_edit);
    return AddAt(pControl, editIndex < 0 ? m_items.GetSize() : editIndex);
}

bool CBuddySelectBoxUI::AddAt(CControlUI* pControl, int iIndex)
{
    CAutoFunTrace trace(L"CBuddySelectBoxUI::AddAt");
    if (!pControl || pControl == m_edit)
        return false;
    // In multi-element mode only person elements are accepted, and none once the picker is full.
    // In single mode any control replaces every earlier non-edit item at index 0.
    if (m_multiElements && !IsElement(pControl))
        return false;
    if (m_multiElements && IsFull())
        return false;
    if (!m_multiElements)
    {
        RemoveEveryElement();
        iIndex = 0;
    }
    // Elements always stay before the edit.
    const int editIndex = m_items.Find(m_edit);
    // Clamps the index so that nothing lands after the edit; for example, with items [A, B, edit]
    // an index of 5 becomes 2.
    if (editIndex >= 0 && iIndex > editIndex)
        iIndex = editIndex;
    PrepareElement(pControl);
    if (!CContainerUI::AddAt(pControl, iIndex))
        return false;
    // In single mode the edit hides as soon as another item sits beside it.
    if (!m_multiElements && m_items.GetSize() > 1)
        m_edit->SetVisible(false);
    AfterItemsChanged();
    return true;
}

size_t CBuddySelectBoxUI::GetElementCount() const
{
    // Counts every item except the edit, not only person elements, and never goes below zero.
    const int items = m_items.GetSize() - (m_items.Find(m_edit) >= 0 ? 1 : 0);
    return items > 0 ? static_cast<size_t>(items) : 0;
}

void CBuddySelectBoxUI::PrepareElement(CControlUI* element)
{
    if (!IsElement(element))
        return;
    auto* person = static_cast<CBuddySelectBoxElementUI*>(element);
    person->SetFixedHeight(m_elementHeight, true);
    person->SetFont(m_elementFont);
    person->SetTextPadding(m_elementTextPadding, true);
    person->SetPadding(m_elementPadding, true);
    person->SetOwnerBox(this);
    person->SetAttribute(L"endellipsis", L"true");
    // A tooltip already set on the element is kept; only an empty one becomes the e-mail.
    if (person->GetToolTip().IsEmpty())
        person->SetToolTip(person->GetEmail().GetString());
}

bool CBuddySelectBoxUI::Remove(CControlUI* pControl)
{
    CAutoFunTrace trace(L"CBuddySelectBoxUI::Remove");
    // The edit can never be removed, and a control that is not among the items is refused.
    if (!pControl || pControl == m_edit || m_items.Find(pControl) < 0)
        return false;
    if (IsElement(pControl))
        static_cast<CBuddySelectBoxElementUI*>(pControl)->SetOwnerBox(nullptr);
    // An element may be removing itself from its own click: it is freed by the manager's delayed
    // cleanup, never while it is still on the call stack.
    const bool delayed = IsDelayedDestroy();
    SetDelayedDestroy(true);
    const bool removed = CContainerUI::Remove(pControl);
    SetDelayedDestroy(delayed);
    if (!removed)
        return false;
    // In single mode, once the last item is gone, the edit comes back and takes the focus so that
    // the user can type again.
    if (!m_multiElements && GetLastElement() == nullptr)
    {
        m_edit->SetVisible(true);
        m_edit->SetFocus();
    }
    AfterItemsChanged();
    return true;
}

bool CBuddySelectBoxUI::RemoveAt(int iIndex)
{
    // An index that gives no control returns false; an index that holds the edit is refused by
    // Remove.
    CControlUI* control = GetItemAt(iIndex);
    return control ? Remove(control) : false;
}

void CBuddySelectBoxUI::RemoveAll()
{
    CAutoFunTrace trace(L"CBuddySelectBoxUI::RemoveAll");
    RemoveEveryElement();
    if (!m_multiElements)
    {
        m_edit->SetVisible(true);
        m_edit->SetFocus();
    }
    AfterItemsChanged();
}

// Walks backwards so that each removal does not shift items still to be visited, skips the edit,
// and clears each element's owner before it is freed by delayed cleanup.
void CBuddySelectBoxUI::RemoveEveryElement()
{
    const bool delayed = IsDelayedDestroy();
    SetDelayedDestroy(true);
    for (int i = m_items.GetSize() - 1; i >= 0; --i)
    {
        auto* control = static_cast<CControlUI*>(m_items[i]);
        if (control == m_edit)
            continue;
        if (IsElement(control))
            static_cast<CBuddySelectBoxElementUI*>(control)->SetOwnerBox(nullptr);
        CContainerUI::Remove(control);
    }
    SetDelayedDestroy(delayed);
}

void CBuddySelectBoxUI::AfterItemsChanged()
{
    // The flag is consumed by the next SetPos, which scrolls the edit into view only after a real
    // content change.
    m_contentChanged = true;
    if (m_pManager)
        m_pManager->SendNotify(this, UiNotify::kValueChanged);
    UpdateLayout();
}

// With a holder, the holder is laid out again so that its height can follow the number of rows.
void CBuddySelectBoxUI::UpdateLayout()
{
    if (m_heightHolder)
        m_heightHolder->NeedUpdate();
    else
        NeedUpdate();
}

// The last non-edit item, or null when only the edit is left.
CControlUI* CBuddySelectBoxUI::GetLastElement() const
{
    for (int i = m_items.GetSize() - 1; i >= 0; --i)
    {
        auto* control = static_cast<CControlUI*>(m_items[i]);
        if (control != m_edit)
            return control;
    }
    return nullptr;
}

void CBuddySelectBoxUI::CollectEmails(std::set<CMyString>& emails) const
{
    for (const CMyString& email : GetEmails())
        emails.insert(email);
}

// Returns the e-mails in item order with duplicates kept; CollectEmails merges them into a set, so
// duplicates fold together there.
std::vector<CMyString> CBuddySelectBoxUI::GetEmails() const
{
    std::vector<CMyString> emails;
    for (int i = 0; i < m_items.GetSize(); ++i)
    {
        auto* control = static_cast<CControlUI*>(m_items[i]);
        if (auto* person = static_cast<IBuddySelectBoxElementUI*>(control->GetInterface(kBuddyElementInterface)))
            emails.push_back(person->GetEmail());
    }
    return emails;
}

size_t CBuddySelectBoxUI::GetRoom() const
{
    const size_t count = GetElementCount();
    // Never negative: with a maximum of 10 and 12 items, the room is 0 rather than a
    // wrapped-around size_t.
    return count < m_maxElements ? m_maxElements - count : 0;
}

void CBuddySelectBoxUI::CopyEmailsTo(std::set<CMyString>& emails) const
{
    CAutoFunTrace trace(L"CBuddySelectBoxUI::CopyEmailsTo");
    std::set<CMyString> collected;
    CollectEmails(collected);
    // Empty addresses are dropped, so a person without an e-mail adds nothing to the caller's set.
    for (const CMyString& email : collected)
        if (!email.IsEmpty())
            emails.insert(email);
}

bool CBuddySelectBoxUI::AddPersonElement(const CMyString& text, const CMyString& email, IDialogBuilderCallback* callback,
                                         CPaintManagerUI* pm)
{
    CAutoFunTrace trace(L"CBuddySelectBoxUI::AddPersonElement");
    // Uses the picker's own manager when none is given. An element that Add refuses was never
    // added, so it is deleted here.
    CBuddySelectBoxElementUI* element = CBuddySelectBoxElementUI::BuildFromLayout(pm ? pm : m_pManager, callback);
    if (!element)
        return false;
    element->SetText(text.GetString());
    element->SetEmail(email);
    if (Add(element))
        return true;
    delete element;
    return false;
}

// --- events -----------------------------------------------------------------------------------------

LRESULT CBuddySelectBoxUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool&)
{
    // Backspace in the focused, empty edit removes the last element. The handler always returns 0
    // and never marks the message handled, so the edit still receives the key.
    if (uMsg != WM_KEYDOWN || wParam != VK_BACK || !m_pManager || m_pManager->GetFocus() != m_edit)
        return 0;
    if (m_edit->GetTextLength() != 0)
        return 0;
    if (CControlUI* last = GetLastElement())
        Remove(last);
    return 0;
}

bool CBuddySelectBoxUI::OnEditNotify(void* param)
{
    auto* msg = static_cast<TNotifyUI*>(param);
    if (msg->pSender != m_edit)
        return true;
    if (msg->sType == UiNotify::kTextChanged)
    {
        // New text can widen the edit enough to move it onto another row, so the layout is
        // renewed.
        m_contentChanged = true;
        UpdateLayout();
    }
    else if (msg->sType == UiNotify::kSetFocus)
        ScrollEditIntoView(true);
    return true;
}

bool CBuddySelectBoxUI::OnOwnSize(void*)
{
    FitHeightHolder();
    return true;
}

void CBuddySelectBoxUI::FitHeightHolder()
{
    // Before its first layout the picker has no width to lay its rows out in.
    if (!m_heightHolder || m_rcItem.right <= m_rcItem.left)
        return;
    // The holder's height is the picker's needed height plus the holder's own top and bottom inset
    // when the holder is a container.
    const SIZE needed = EstimateSize(SIZE{m_rcItem.right - m_rcItem.left, m_rcItem.bottom - m_rcItem.top});
    RECT holderInset = {};
    if (auto* container = dynamic_cast<CContainerUI*>(m_heightHolder))
        holderInset = container->GetInset(true);
    m_heightHolder->SetFixedHeight(needed.cy + holderInset.top + holderInset.bottom, true);
}

void CBuddySelectBoxUI::DoEvent(TEventUI& event)
{
    if (ForwardMouseWhenDisabled(event))
        return;
    // A button-down anywhere in the picker focuses the edit, as long as it is shown.
    if (event.Type == UIEVT_BUTTONDOWN && m_edit->IsVisible())
        m_edit->SetFocus();
    CContainerUI::DoEvent(event);
}

// --- layout -----------------------------------------------------------------------------------------

int CBuddySelectBoxUI::RowHeight(int availableHeight) const
{
    // In multi-element mode a row is the element height plus vertical padding, for example 24 + 4
    // + 4 = 32; in single mode the whole height is one row.
    return m_multiElements ? m_elementPadding.top + m_elementPadding.bottom + m_elementHeight : availableHeight;
}

std::vector<CControlUI*> CBuddySelectBoxUI::PlacedElements() const
{
    std::vector<CControlUI*> elements;
    for (int i = 0; i < m_items.GetSize(); ++i)
    {
        auto* control = static_cast<CControlUI*>(m_items[i]);
        // Only non-edit items that LayoutMath::IsPlaced accepts are laid out or counted.
        if (control != m_edit && LayoutMath::IsPlaced(control))
            elements.push_back(control);
    }
    return elements;
}

CBuddySelectBoxUI::ElementBox CBuddySelectBoxUI::Measure(CControlUI* element, int width, int height) const
{
    ElementBox box;
    box.padding = element->GetPadding(true);
    box.size = element->EstimateSize(SIZE{width, height});
    // In single mode a control that estimates a zero size is given the whole area.
    if (!m_multiElements && box.size.cx == 0 && box.size.cy == 0)
        box.size = SIZE{width, height};
    // A person whose name or address is wider than a row takes the row, its text cut with an ellipsis
    // (its tooltip has it whole): nothing of it lies beyond the picker's edge.
    box.size.cx = std::max(0L, std::min(box.size.cx, static_cast<LONG>(width - box.padding.left - box.padding.right)));
    box.outerWidth = box.padding.left + box.size.cx + box.padding.right;
    return box;
}

int CBuddySelectBoxUI::EditFitWidth() const
{
    const int fit = m_edit->GetFitContentSize(kFitWidthLimit, true).cx;
    // The edit's text width, held between its minimum and maximum widths.
    return Clamp(fit, m_edit->GetMinWidth(true), m_edit->GetMaxWidth(true));
}

RECT CBuddySelectBoxUI::ContentArea() const
{
    // The item rectangle less its inset, less the space taken by any shown scrollbars.
    return m_scroll.LessShownBars(LayoutMath::Shrink(m_rcItem, m_rcInset));
}

void CBuddySelectBoxUI::SetPos(RECT rc, bool bPixels)
{
    CControlUI::SetPos(rc, bPixels);
    const RECT area = ContentArea();
    // With no items at all, not even the edit, the edit is given the whole content area.
    if (m_items.IsEmpty())
    {
        ProcessScrollBar(area, 0, 0);
        m_edit->SetPos(area, true);
        return;
    }
    // The rows span the full scrollable width, which is the visible width plus the horizontal
    // scroll range.
    const int width = area.right - area.left + m_scroll.Range().cx;
    const int lastRow = LayOut(area, width);
    // The vertical extent is rows times row height; for example, a last row of 2 with 32-pixel
    // rows gives 96.
    ProcessScrollBar(area, 0, (lastRow + 1) * RowHeight(area.bottom - area.top));
    // A layout that only moved the picker (its window scrolled) leaves where the user scrolled it to.
    const bool contentChanged = std::exchange(m_contentChanged, false);
    ScrollEditIntoView(contentChanged && m_pManager && m_pManager->GetFocus() == m_edit);
}

int CBuddySelectBoxUI::LayOut(const RECT& area, int width)
{
    const int height = area.bottom - area.top;
    const int rowHeight = RowHeight(height);
    // Every top is shifted up by the current vertical scroll position.
    const int firstTop = area.top - m_scroll.Pos().cy;
    RowCursor at;
    const std::vector<CControlUI*> elements = PlacedElements();
    const bool anyElement = !elements.empty();
    for (CControlUI* control : elements)
    {
        const ElementBox box = Measure(control, width, height);
        // An element that is not first on its row wraps when it would reach or pass the width; for
        // example, with a width of 300 and x at 250, an outer width of 60 gives 310, which moves
        // it to the next row. In single-line mode nothing wraps.
        if (at.x != 0 && at.x + box.outerWidth >= width && !m_singleLine)
        {
            ++at.row;
            at.x = 0;
        }
        const int left = area.left + at.x + box.padding.left;
        const int top = at.row * rowHeight + firstTop + box.padding.top;
        control->SetPos(RECT{left, top, left + box.size.cx, top + box.size.cy}, true);
        at.x += box.outerWidth;
    }
    // A hidden edit (single mode holding an element) takes no place.
    if (!m_edit->IsVisible())
        return at.row;
    const RECT ep = m_edit->GetPadding(true);
    // With no elements the edit spans the whole first row and shows the prompt.
    if (!anyElement)
    {
        m_edit->SetPromptText(m_prompt);
        m_edit->SetPos(RECT{area.left + ep.left, firstTop + ep.top, area.left + width - ep.right,
                            firstTop + rowHeight - ep.bottom},
                       true);
        return at.row;
    }
    m_edit->SetPromptText(L"");
    const RECT ei = m_edit->GetInset(true);
    const int fit = EditFitWidth();
    bool overflowOnRow = false;
    // The edit needs its text width plus inset and padding. Multi-line pickers wrap it to a new
    // row; single-line pickers keep it on the row, narrowed to that width, and ScrollEditIntoView
    // shifts the row left.
    if (at.x != 0 && at.x + fit + ei.left + ei.right + ep.left + ep.right >= width)
    {
        if (m_singleLine)
        {
            overflowOnRow = true;
        }
        else
        {
            ++at.row;
            at.x = 0;
        }
    }
    const int left = area.left + at.x + ep.left;
    const int top = at.row * rowHeight + firstTop + ep.top;
    const int bottom = (at.row + 1) * rowHeight + firstTop - ep.bottom;
    // Otherwise the edit stretches to the row's right edge, leaving room to type.
    const int right = overflowOnRow ? left + fit + ei.left + ei.right : area.left + width - ep.right;
    m_edit->SetPos(RECT{left, top, right, bottom}, true);
    return at.row;
}

void CBuddySelectBoxUI::ScrollEditIntoView(bool vertically)
{
    if (!m_edit->IsVisible())
        return;
    const RECT area = ContentArea();
    const RECT edit = m_edit->GetPos();
    if (m_singleLine)
    {
        const RECT ep = m_edit->GetPadding(true);
        const RECT ei = m_edit->GetInset(true);
        // The right edge the edit's text needs; for example, 420 against an area right edge of 400
        // shifts every placed item 20 pixels left, and no vertical scrolling follows.
        const int neededRight = edit.left + ei.left + EditFitWidth() + ei.right + ep.right;
        if (neededRight > area.right && !BarVisible(m_scroll.HorizontalBar()))
        {
            const int shift = neededRight - area.right;
            for (int i = 0; i < m_items.GetSize(); ++i)
            {
                auto* control = static_cast<CControlUI*>(m_items[i]);
                if (!LayoutMath::IsPlaced(control))
                    continue;
                RECT moved = control->GetPos();
                ::OffsetRect(&moved, -shift, 0);
                control->SetPos(moved, true);
            }
            return;
        }
    }
    // Vertical scrolling needs both a request and a vertical bar.
    if (!vertically || !m_scroll.VerticalBar())
        return;
    SIZE pos = GetScrollPos(true);
    // Scrolls by the distance the edit lies outside the area; for example, an edit top at 10 with
    // the area top at 30 lowers the position by 20.
    if (edit.top < area.top)
        pos.cy += edit.top - area.top;
    else if (edit.bottom > area.bottom)
        pos.cy += edit.bottom - area.bottom;
    else
        return;
    SetScrollPos(pos, true);
}

SIZE CBuddySelectBoxUI::EstimateSize(SIZE szAvailable)
{
    // Without a holder the container's own estimate is used unchanged.
    if (!m_heightHolder)
        return CContainerUI::EstimateSize(szAvailable);
    const int width = szAvailable.cx - m_rcInset.left - m_rcInset.right;
    const int height = szAvailable.cy - m_rcInset.top - m_rcInset.bottom;
    const int lastRow = CountRows(width, height);
    const int needed = (lastRow + 1) * RowHeight(height) + m_rcInset.top + m_rcInset.bottom;
    // Keeps the fixed width and holds the needed height between the minimum and maximum heights.
    return SIZE{m_cxyFixed.cx, Clamp(needed, GetMinHeight(true), GetMaxHeight(true))};
}

// Mirrors LayOut's wrapping without moving anything. In multi-line mode it also counts an extra
// row when the edit cannot fit after the last element, so the holder matches the placement.
int CBuddySelectBoxUI::CountRows(int width, int height) const
{
    RowCursor at;
    const std::vector<CControlUI*> elements = PlacedElements();
    const bool anyElement = !elements.empty();
    for (CControlUI* control : elements)
    {
        const int outerWidth = Measure(control, width, height).outerWidth;
        // As the placement: no element is wider than a row, so one alone on its row never wraps.
        if (at.x != 0 && at.x + outerWidth >= width && !m_singleLine)
        {
            ++at.row;
            at.x = 0;
        }
        at.x += outerWidth;
    }
    if (anyElement && m_edit->IsVisible() && !m_singleLine)
    {
        const RECT ep = m_edit->GetPadding(true);
        const RECT ei = m_edit->GetInset(true);
        if (at.x + EditFitWidth() + ei.left + ei.right + ep.left + ep.right >= width)
            ++at.row;
    }
    return at.row;
}
