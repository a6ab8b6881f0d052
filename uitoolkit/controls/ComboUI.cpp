/*
 * A drop-down list control. Its children are list items that are shown only in a separate
 * drop-list window, a CComboWnd, while that window is open, and are kept at zero size otherwise.
 * The face shows either the selected item's text or, when editable, an embedded rich edit that the
 * combo owns. Activate creates the list window, runs its loop and cleans up. Many notifications
 * fire along the way, and since any handler may destroy the combo, the code checks an alive token
 * or a control watch after each one and touches nothing once the check fails. m_iCurSel and
 * m_iCurHover index the items and are kept in step by AddAt, Remove, SetItemIndex and RemoveAll,
 * each of which first closes the list. In editable auto-complete mode, typed characters filter the
 * items and a short timer opens the list.
 */
#include "uitoolkit/controls/ComboUI.h"

#include "support/Log.h"
#include "uitoolkit/controls/AccListProxies.h"
#include "uitoolkit/controls/ComboWnd.h"
#include "uitoolkit/controls/ListItemAttributes.h"
#include "uitoolkit/controls/RichEditUI.h"
#include "uitoolkit/controls/StateImages.h"
#include "uitoolkit/core/AttributeTable.h"
#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/StackLayouts.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <string>

namespace UiKit
{

namespace
{

// Lower-cases one character at a time with towlower; a null text gives an empty string.
// SelectString uses it for matching that ignores case.
std::wstring Lower(LPCWSTR text)
{
    std::wstring lower = text ? text : L"";
    for (wchar_t& ch : lower)
        ch = static_cast<wchar_t>(std::towlower(ch));
    return lower;
}

} // namespace

namespace
{

bool IsNavigationKey(wchar_t key)
{
    // These keys are passed from the edit to the combo's own DoEvent, and typing them does not
    // clear the selection.
    return key == VK_RETURN || key == VK_ESCAPE || key == VK_UP || key == VK_DOWN;
}

} // namespace

// The edit is owned by the combo and deleted in its destructor. It is set up as a single
// plain-text line that gives up Tab and Return and raises keyboard events, which the combo handles
// in OnEditEvent.
CComboUI::CComboUI() : m_pEdit(new CRichEditUI)
{
    m_ListInfo.dwHotBkColor = 0xFF0000FF;
    m_ListInfo.nUsage = UILIST_USAGE_COMBO;
    m_pEdit->OnEvent += MakeDelegate(this, &CComboUI::OnEditEvent);
    m_pEdit->SetWinStyle(ES_AUTOHSCROLL);
    m_pEdit->SetWantTab(false);
    m_pEdit->SetWantReturn(false);
    m_pEdit->EnableKeyboardEvent(true);
    m_pEdit->SetRich(false);
}

CComboUI::~CComboUI()
{
    // Unsubscribes before deleting, so the edit cannot call back into a half-destroyed combo.
    m_pEdit->OnEvent -= MakeDelegate(this, &CComboUI::OnEditEvent);
    delete m_pEdit;
    if (m_pWindow)
    {
        // The list may be closing already (a handler of its closing destroys the combo): it is not
        // destroyed twice.
        m_pWindow->ForgetOwner();
        // The owner is dropped first, so the closing list no longer reaches back into this combo.
        if (::IsWindow(m_pWindow->GetHWND()) && !m_pWindow->IsBeingDestroyed())
            ::DestroyWindow(m_pWindow->GetHWND());
    }
}

LPCWSTR CComboUI::GetClass() const
{
    return L"ComboUI";
}

CAccProxyObject* CComboUI::GetAccProxyObject()
{
    return m_accProxy.Provide<CAccComboBoxProxy>(this);
}

LPVOID CComboUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kCombo) == 0)
        return static_cast<CComboUI*>(this);
    if (pstrName && wcscmp(pstrName, UiInterface::kIListOwner) == 0)
        return static_cast<IListOwnerUI*>(this);
    return CContainerUI::GetInterface(pstrName);
}

UINT CComboUI::GetControlFlags() const
{
    // An editable combo is never a tab stop.
    if (HasEdit())
        return 0; // the edit takes the focus
    return IsKeyboardEnabled() ? UINT(CTRLFLAG_TABSTOP) : 0u;
}

bool CComboUI::HasEdit() const
{
    return m_bEditable && m_pEdit;
}

CRichEditUI* CComboUI::GetEdit() const
{
    return m_pEdit;
}

bool CComboUI::IsFocused() const
{
    // When editable, the focus that counts is the edit's.
    return HasEdit() ? m_pEdit->IsFocused() : CContainerUI::IsFocused();
}

void CComboUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit)
{
    // The edit is no item: it sits beside them, under the combo's parent.
    m_pEdit->SetManager(pManager, pParent, bInit);
    // The edit is given the manager before the items are.
    CContainerUI::SetManager(pManager, pParent, bInit);
}

CControlUI* CComboUI::FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags)
{
    // When editable, the visibility, enabled and hit-test checks are made here for the combo
    // itself, and the edit is searched before the items, so clicks on the text area reach the
    // edit.
    if (!HasEdit())
        return CContainerUI::FindControl(Proc, pData, uFlags);
    if ((uFlags & FINDFLAG_VISIBLE) != 0 && !IsVisible())
        return nullptr;
    if ((uFlags & FINDFLAG_ENABLED) != 0 && !IsEnabled())
        return nullptr;
    const bool hitTest = (uFlags & FINDFLAG_HITTEST) != 0;
    if (hitTest && !::PtInRect(&m_rcItem, *static_cast<LPPOINT>(pData)))
        return nullptr;
    if ((uFlags & FINDFLAG_ME_FIRST) != 0)
        if (CControlUI* pResult = CControlUI::FindControl(Proc, pData, uFlags))
            return pResult;
    if (CControlUI* pResult = m_pEdit->FindControl(Proc, pData, uFlags))
        if (!hitTest || ::PtInRect(&m_rcItem, *static_cast<LPPOINT>(pData)))
            return pResult;
    return CContainerUI::FindControl(Proc, pData, uFlags);
}

void CComboUI::DoInit()
{
}

IListItemUI* CComboUI::AsListItem(CControlUI* pControl)
{
    // Returns null for a null control and for one that has no list-item interface.
    return pControl ? static_cast<IListItemUI*>(pControl->GetInterface(UiInterface::kListItem)) : nullptr;
}

IListItemUI* CComboUI::ItemAt(int iIndex) const
{
    return AsListItem(GetItemAt(iIndex));
}

void CComboUI::RenumberItems(int first, int last)
{
    // Clamps the range to existing items. Example: with 5 items, RenumberItems(3, 9) renumbers
    // items 3 and 4.
    last = std::min(last, GetCount() - 1);
    for (int i = std::max(first, 0); i <= last; ++i)
        if (IListItemUI* item = ItemAt(i))
            item->SetIndex(i);
}

// --- opening and closing -------------------------------------------------------------------------------

bool CComboUI::IsDropListOpen() const
{
    // A window that is still alive but closing does not count as open. GetDropListWindow still
    // returns it.
    return m_pWindow && ::IsWindow(m_pWindow->GetHWND()) && !m_pWindow->IsClosing();
}

HWND CComboUI::GetDropListWindow() const
{
    return m_pWindow && ::IsWindow(m_pWindow->GetHWND()) ? m_pWindow->GetHWND() : nullptr;
}

void CComboUI::ExitDropList()
{
    // Only asks the list to close; the loop running in Activate finishes the closing.
    if (m_pWindow)
        m_pWindow->RequestClose();
}

void CComboUI::CloseDropListNow()
{
    if (!m_pWindow)
        return;
    // Closes at once, so item changes never happen while the window holds the items.
    m_pWindow->RequestClose();
    // Inside the list's own closing (a handler of "cmb_dropdown_closed" changes the items) the window
    // is already going: the items only come home, now, before they change.
    if (m_pWindow->IsBeingDestroyed())
        m_pWindow->ReleaseItems();
    else if (::IsWindow(m_pWindow->GetHWND()))
        ::DestroyWindow(m_pWindow->GetHWND());
}

bool CComboUI::Activate()
{
    CAutoFunTrace trace(L"CComboUI::Activate");
    // An empty combo never opens.
    if (!CContainerUI::Activate() || GetCount() == 0)
        return false;
    // The list opens below the combo in the combo's window: a combo outside a window has nowhere to.
    if (!HasPaintWindow())
        return false;
    // A call while the list is open refits it, marks the selection as hovered and succeeds.
    if (IsDropListOpen())
    {
        m_pWindow->Refit();
        SetCurHover(m_iCurSel);
        return true;
    }
    if (m_pWindow)
        return false; // closing: the loop below is still running
    // The window is this call's: the combo may be destroyed while its list is open (by a handler of any
    // notification below or in the list's loop), and then nothing of the combo is touched again.
    std::unique_ptr<CComboWnd> window(new CComboWnd);
    m_pWindow = window.get();
    const CAliveToken alive = AliveToken();
    bool opened = false;
    // A false return from "before drop down" cancels the open. The paint window is checked again
    // because the handler may have closed it.
    if (m_pManager->SendNotify(this, UiNotify::kComboBeforeDropDown) && HasPaintWindow())
        opened = window->Open(this, m_iCurSel);
    if (opened && alive.IsAlive())
    {
        // The face shows pushed for as long as the list is open.
        m_uButtonState |= CTRLSTATE_PUSHED;
        Invalidate();
        // A false return from "after drop down" closes the list at once; otherwise RunLoop returns
        // only once the list has closed.
        if (m_pManager->SendNotify(this, UiNotify::kComboAfterDropDown))
            window->RunLoop();
        else if (alive.IsAlive())
            CloseDropListNow();
    }
    if (!alive.IsAlive())
        return false;
    // Cleared before the unique_ptr frees the window on return. On the dead-combo path, m_pWindow
    // is never touched and the window is still freed.
    m_pWindow = nullptr;
    if (opened)
    {
        m_uButtonState &= ~CTRLSTATE_PUSHED;
        Invalidate();
        // Accessibility focus comes back to the combo only when its window is active and the combo
        // holds the focus.
        if (m_pManager && m_pManager->IsPaintWindowActive() && IsFocused())
            NotifyGotAccFocus();
    }
    return opened;
}

bool CComboUI::HasPaintWindow() const
{
    return m_pManager && ::IsWindow(m_pManager->GetPaintWindow());
}

void CComboUI::OnExitDropList()
{
    CAutoFunTrace trace(L"CComboUI::OnExitDropList");
    // A handler may destroy the combo, or give it other items (which come home at once then).
    if (m_pManager && !m_pManager->SendNotify(this, UiNotify::kComboDropDownClosed))
        return;
    // Hover is cleared before the items are released from the list window.
    ClearCurHover();
    if (m_pWindow)
        m_pWindow->ReleaseItems();
    // The items are re-attached under the combo's manager. SetPos then lays out the face again and
    // gives the items zero rectangles whenever the list no longer counts as open.
    SetManager(m_pManager, m_pParent, false);
    SetPos(m_rcItem, true);
}

// --- selection -----------------------------------------------------------------------------------------

TListInfoUI* CComboUI::GetListInfo()
{
    return &m_ListInfo;
}

int CComboUI::GetCurSel() const
{
    return m_iCurSel;
}

bool CComboUI::SelectItem(int iIndex, bool, bool)
{
    CAutoFunTrace trace(L"CComboUI::SelectItem");
    // With auto-complete on, selecting leaves the list open so the user can keep typing.
    if (!m_bAutoComplete)
        ExitDropList();
    return UpdateSelectItem(iIndex);
}

bool CComboUI::UpdateSelectItem(int iIndex)
{
    // Re-selecting the current index succeeds with no notification.
    if (iIndex == m_iCurSel)
        return true;
    const int previous = m_iCurSel;
    if (IListItemUI* current = ItemAt(m_iCurSel))
        current->Select(false);
    // The old item is deselected before the new index is checked, so a failed call leaves no
    // selection. Example: with 5 items, index 7 clamps to 4; if item 4 is disabled, the result is
    // false and m_iCurSel is -1.
    m_iCurSel = -1;
    if (GetCount() == 0 || iIndex < 0)
        return false;
    iIndex = std::min(iIndex, GetCount() - 1);
    CControlUI* pControl = GetItemAt(iIndex);
    if (!pControl->IsEnabled() || !AsListItem(pControl))
        return false;
    m_iCurSel = iIndex;
    // The edit of an editable combo reports its new text: the handlers may take the combo away.
    const CControlWatch watch(this);
    SetText(pControl->GetText());
    if (!watch.Holds())
        return true;
    // "itemselect" carries the new index and the previous one. A false return skips the
    // accessibility event and the repaint.
    if (m_pManager && !m_pManager->SendNotify(this, UiNotify::kItemSelect, static_cast<WPARAM>(iIndex),
                                              static_cast<LPARAM>(previous)))
        return true;
    AccNotifyControlEvent(EVENT_OBJECT_SELECTION, pControl);
    Invalidate();
    return true;
}

bool CComboUI::SelectString(int iStart, LPCWSTR pstrText, bool bSelect)
{
    const std::wstring needle = Lower(pstrText);
    int match = -1;
    // Hiding the selected item gives up the selection, and that is reported.
    const CAliveToken alive = AliveToken();
    // Each item stays visible only if it contains the needle somewhere, and an empty needle shows
    // every item. The match is the first item, at or after iStart, that starts with the needle.
    // Example: "ap" over Apple, Grape and Map keeps all three visible and matches 0.
    for (int i = std::max(iStart, 0); i < GetCount() && alive.IsAlive(); ++i)
    {
        CControlUI* item = GetItemAt(i);
        const std::wstring text = Lower(item->GetText());
        item->SetVisible(needle.empty() || text.find(needle) != std::wstring::npos);
        if (match < 0 && !needle.empty() && text.compare(0, needle.size(), needle) == 0)
            match = i;
    }
    if (!alive.IsAlive())
        return false;
    if (bSelect && match >= 0)
        SelectItem(match);
    // The result reports a match even when bSelect is false.
    return match >= 0;
}

void CComboUI::OnHoverItemChanged(int iIndex)
{
    if (iIndex == m_iCurHover)
        return;
    ClearCurHover();
    m_iCurHover = iIndex;
    CControlUI* item = GetItemAt(iIndex);
    // The accessibility focus event names the item's id in the drop-list window, and is raised
    // only while the list is open.
    if (item && m_pManager && IsDropListOpen())
    {
        HWND hWnd = m_pWindow->GetHWND();
        AccNotifyEvent(EVENT_OBJECT_FOCUS, hWnd, m_pWindow->Manager().GetAccessibleId(item), CHILDID_SELF);
    }
}

int CComboUI::GetCurHover() const
{
    return m_iCurHover;
}

void CComboUI::ClearCurHover()
{
    // Unmarks the old hovered item and resets the index. SetCurHover marks an item but leaves
    // m_iCurHover as it is.
    if (IListItemUI* item = ItemAt(m_iCurHover))
        if (item->IsItemHovered())
            item->HoverItem(false);
    m_iCurHover = -1;
}

void CComboUI::SetCurHover(int iIndex)
{
    if (IListItemUI* item = ItemAt(iIndex))
        if (!item->IsItemHovered())
            item->HoverItem(true);
}

// --- text ----------------------------------------------------------------------------------------------

CUiString CComboUI::GetText() const
{
    if (HasEdit())
        return m_pEdit->GetText();
    // Without an edit, the text is the selected item's, or empty when nothing is selected.
    CControlUI* selected = GetItemAt(m_iCurSel);
    return selected ? selected->GetText() : CUiString();
}

void CComboUI::SetText(LPCWSTR pstrText)
{
    if (HasEdit())
    {
        // The edit reports its new text: the handlers may take the combo away.
        const CControlWatch watch(this);
        m_pEdit->SetText(pstrText);
        if (!watch.Holds())
            return;
    }
    CContainerUI::SetText(pstrText);
    CControlUI* selected = GetItemAt(m_iCurSel);
    const CUiString text = pstrText ? pstrText : L"";
    // When the selected item's text no longer equals the new text, the first item whose text is
    // exactly equal, case included, is selected. When no item matches, the selection is kept.
    if (selected && selected->GetText() == text)
        return;
    for (int i = 0; i < GetCount(); ++i)
    {
        if (GetItemAt(i)->GetText() == text)
        {
            UpdateSelectItem(i);
            return;
        }
    }
}

// --- items ---------------------------------------------------------------------------------------------

bool CComboUI::SetItemIndex(CControlUI* pControl, int iIndex)
{
    CloseDropListNow();
    const int old = GetItemIndex(pControl);
    if (old < 0)
        return false;
    if (old == iIndex)
        return true;
    // The selected item is kept by pointer so that its new index can be found after the move.
    // Example: moving item 1 to position 4 renumbers items 1 to 4.
    CControlUI* selected = GetItemAt(m_iCurSel);
    if (!CContainerUI::SetItemIndex(pControl, iIndex))
        return false;
    RenumberItems(std::min(old, iIndex), std::max(old, iIndex));
    if (selected)
        m_iCurSel = GetItemIndex(selected);
    return true;
}

bool CComboUI::Add(CControlUI* pControl)
{
    return AddAt(pControl, GetCount());
}

bool CComboUI::AddAt(CControlUI* pControl, int iIndex)
{
    CAutoFunTrace trace(L"CComboUI::AddAt");
    CloseDropListNow();
    if (!CContainerUI::AddAt(pControl, iIndex))
        return false;
    if (IListItemUI* item = AsListItem(pControl))
    {
        item->SetOwner(this);
        item->SetIndex(iIndex);
    }
    RenumberItems(iIndex + 1, GetCount() - 1);
    // A selection at or after the insert point moves up by one. Example: selection 2 and an insert
    // at 2 give selection 3.
    if (m_iCurSel >= iIndex)
        ++m_iCurSel;
    return true;
}

bool CComboUI::Remove(CControlUI* pControl)
{
    CAutoFunTrace trace(L"CComboUI::Remove");
    CloseDropListNow();
    const int index = GetItemIndex(pControl);
    if (index < 0)
        return false;
    if (IListItemUI* item = AsListItem(pControl))
        item->SetOwner(nullptr);
    // A hovered item that is removed drops the hover, and hover indexes above it move down after
    // the removal.
    if (m_iCurHover == index)
        m_iCurHover = -1;
    if (!CContainerUI::Remove(pControl))
        return false;
    RenumberItems(index, GetCount() - 1);
    if (m_iCurHover > index)
        --m_iCurHover;
    if (index == m_iCurSel)
    {
        // Removing the selected item moves the selection to the selectable item FindSelectable
        // gives from that index, and that change is reported.
        m_iCurSel = -1;
        const int candidate = FindSelectable(index, false);
        if (candidate >= 0)
            SelectItem(candidate); // reported: nothing of the combo is touched after it
    }
    else if (index < m_iCurSel)
    {
        --m_iCurSel;
    }
    return true;
}

bool CComboUI::RemoveAt(int iIndex)
{
    CControlUI* pControl = GetItemAt(iIndex);
    return pControl ? Remove(pControl) : false;
}

void CComboUI::RemoveAll()
{
    CAutoFunTrace trace(L"CComboUI::RemoveAll");
    CloseDropListNow();
    // Owners are cleared and the indexes reset without any selection notification.
    for (int i = 0; i < GetCount(); ++i)
        if (IListItemUI* item = ItemAt(i))
            item->SetOwner(nullptr);
    m_iCurSel = -1;
    m_iCurHover = -1;
    CContainerUI::RemoveAll();
}

// --- settings ------------------------------------------------------------------------------------------

bool CComboUI::IsEditable() const
{
    return m_bEditable;
}

void CComboUI::SetEditable(bool bEditable)
{
    m_bEditable = bEditable;
}

bool CComboUI::IsAutoComplete() const
{
    return m_bAutoComplete;
}

void CComboUI::SetAutoComplete(bool bAutoComplete)
{
    m_bAutoComplete = bAutoComplete;
}

RECT CComboUI::GetTextPadding(bool bPixels) const
{
    // Padding is kept in pixels and converted on the way out unless bPixels is set.
    return bPixels ? m_rcTextPadding : CHighDpi::ToLogic(m_rcTextPadding);
}

void CComboUI::SetTextPadding(RECT rc, bool bPixels)
{
    m_rcTextPadding = bPixels ? rc : CHighDpi::ToPixel(rc);
    Invalidate();
}

LPCWSTR CComboUI::GetDropBoxAttributeList() const
{
    return m_sDropBoxAttributes;
}

void CComboUI::SetDropBoxAttributeList(LPCWSTR pstrList)
{
    m_sDropBoxAttributes = pstrList;
}

SIZE CComboUI::GetDropBoxSize(bool bPixels) const
{
    return bPixels ? m_szDropBox : CHighDpi::ToLogic(m_szDropBox);
}

void CComboUI::SetDropBoxSize(SIZE szDropBox, bool bPixels)
{
    m_szDropBox = bPixels ? szDropBox : CHighDpi::ToPixel(szDropBox);
}

void CComboUI::SetNormalImage(LPCWSTR pStrImage)
{
    m_sImages[FACE_NORMAL] = pStrImage;
    Invalidate();
}

void CComboUI::SetHotImage(LPCWSTR pStrImage)
{
    m_sImages[FACE_HOT] = pStrImage;
    Invalidate();
}

void CComboUI::SetPushedImage(LPCWSTR pStrImage)
{
    m_sImages[FACE_PUSHED] = pStrImage;
    Invalidate();
}

void CComboUI::SetFocusedImage(LPCWSTR pStrImage)
{
    m_sImages[FACE_FOCUSED] = pStrImage;
    Invalidate();
}

void CComboUI::SetDisabledImage(LPCWSTR pStrImage)
{
    m_sImages[FACE_DISABLED] = pStrImage;
    Invalidate();
}

LPCWSTR CComboUI::GetNormalImage() const
{
    return m_sImages[FACE_NORMAL];
}

UINT CComboUI::GetButtonState() const
{
    return m_uButtonState;
}

void CComboUI::SetEnabled(bool bEnable)
{
    CContainerUI::SetEnabled(bEnable);
    if (!IsEnabled())
        m_uButtonState = 0;
    if (HasEdit())
        m_pEdit->SetEnabled(IsEnabled());
}

void CComboUI::SetItemTextPadding(RECT rc, bool bPixels)
{
    m_ListInfo.rcTextPadding = bPixels ? rc : CHighDpi::ToPixel(rc);
}

void CComboUI::OnItemSettingChanged(Setting setting)
{
    // The items are drawn by the drop list, which lays them out afresh when it opens.
    switch (setting)
    {
    case Setting::Font:
        // The edit's font always follows the item font, whereas the text colour reaches the edit
        // only while the combo is editable.
        m_pEdit->SetFont(m_ListInfo.nFont);
        Invalidate();
        break;
    case Setting::TextStyle:
    case Setting::ShowHtml:
        Invalidate();
        break;
    case Setting::TextColor:
        if (HasEdit())
            m_pEdit->SetTextColor(m_ListInfo.dwTextColor);
        break;
    default:
        break;
    }
}

namespace
{

void SetFaceImage(CComboUI& combo, CUiString& image, LPCWSTR value)
{
    image = value;
    combo.Invalidate();
}

} // namespace

void CComboUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    // The list-item attributes shared with lists are tried first, then the combo's rules, then the
    // container's.
    if (ApplyListItemAttribute(*this, pstrName, pstrValue))
        return;
    using C = CComboUI;
    static const TAttributeRule<C> kRules[] = {
        {L"normalimage", [](C& c, LPCWSTR v) { SetFaceImage(c, c.m_sImages[FACE_NORMAL], v); }},
        {L"hotimage", [](C& c, LPCWSTR v) { SetFaceImage(c, c.m_sImages[FACE_HOT], v); }},
        {L"pushedimage", [](C& c, LPCWSTR v) { SetFaceImage(c, c.m_sImages[FACE_PUSHED], v); }},
        {L"focusedimage", [](C& c, LPCWSTR v) { SetFaceImage(c, c.m_sImages[FACE_FOCUSED], v); }},
        {L"disabledimage", [](C& c, LPCWSTR v) { SetFaceImage(c, c.m_sImages[FACE_DISABLED], v); }},
        {L"empty_normalimage", [](C& c, LPCWSTR v) { SetFaceImage(c, c.m_sEmptyImages[FACE_NORMAL], v); }},
        {L"empty_hotimage", [](C& c, LPCWSTR v) { SetFaceImage(c, c.m_sEmptyImages[FACE_HOT], v); }},
        {L"empty_pushedimage", [](C& c, LPCWSTR v) { SetFaceImage(c, c.m_sEmptyImages[FACE_PUSHED], v); }},
        {L"empty_focusedimage", [](C& c, LPCWSTR v) { SetFaceImage(c, c.m_sEmptyImages[FACE_FOCUSED], v); }},
        {L"empty_disabledimage",
         [](C& c, LPCWSTR v) { SetFaceImage(c, c.m_sEmptyImages[FACE_DISABLED], v); }},
        {L"textpadding", [](C& c, LPCWSTR v) { c.SetTextPadding(ParseRect(v)); }},
        {L"foreimage", [](C& c, LPCWSTR v) { c.SetForeImage(v); }},
        {L"dropbox", [](C& c, LPCWSTR v) { c.SetDropBoxAttributeList(v); }},
        {L"dropboxsize", [](C& c, LPCWSTR v) { c.SetDropBoxSize(ParseSize(v)); }},
        {L"itemfont", [](C& c, LPCWSTR v) { c.SetItemFont(_wtoi(v)); }},
        {L"editable", [](C& c, LPCWSTR v) { c.SetEditable(ParseBool(v)); }},
        {L"autocomplete", [](C& c, LPCWSTR v) { c.SetAutoComplete(ParseBool(v)); }},
    };
    if (!ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        CContainerUI::SetAttribute(pstrName, pstrValue);
}

// --- layout and painting -------------------------------------------------------------------------------

void CComboUI::SetPos(RECT rc, bool bPixels)
{
    if (!IsDropListOpen())
    {
        // Items are shown only by the drop list, never in the combo's own window.
        for (int i = 0; i < GetCount(); ++i)
            GetItemAt(i)->SetPos(RECT{0, 0, 0, 0}, true);
    }
    CControlUI::SetPos(rc, bPixels);
    if (HasEdit())
    {
        // The edit fills the face minus the text padding.
        const RECT rcEdit = {m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
                             m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
        m_pEdit->SetPos(rcEdit, true);
    }
}

SIZE CComboUI::EstimateSize(SIZE szAvailable)
{
    // A fixed height, or a missing manager, uses the base estimate. Otherwise the height is the
    // default font's height plus 12 scaled pixels; a 16-pixel font gives 28.
    if (m_cxyFixed.cy != 0 || !m_pManager)
        return CControlUI::EstimateSize(szAvailable);
    return SIZE{m_cxyFixed.cx, m_pManager->GetDefaultFontInfo()->tm.tmHeight + CHighDpi::ToPixel(12)};
}

void CComboUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    CControlUI::DoPaint(hDC, rcPaint);
}

bool CComboUI::NeedsArrow() const
{
    // Only an editable combo with no items hides the arrow, and only then are the "empty_" images
    // used.
    return !(m_bEditable && GetCount() == 0);
}

void CComboUI::PaintStatusImage(HDC hDC)
{
    RefreshFocusAndDisabled(*this, m_uButtonState);
    // States are tried in this order: disabled, pushed, hot, focused, normal. The first state that
    // applies and has an image is drawn. Example: pushed and hot with no pushed image draws the
    // hot image.
    const struct
    {
        FaceState state;
        bool applies;
    } order[] = {
        {FACE_DISABLED, (m_uButtonState & CTRLSTATE_DISABLED) != 0},
        {FACE_PUSHED, (m_uButtonState & CTRLSTATE_PUSHED) != 0},
        {FACE_HOT, (m_uButtonState & CTRLSTATE_HOT) != 0},
        {FACE_FOCUSED, (m_uButtonState & CTRLSTATE_FOCUSED) != 0},
        {FACE_NORMAL, true},
    };
    const bool arrow = NeedsArrow();
    for (const auto& step : order)
    {
        if (!step.applies)
            continue;
        const CUiString& image =
            !arrow && !m_sEmptyImages[step.state].IsEmpty() ? m_sEmptyImages[step.state] : m_sImages[step.state];
        if (image.IsEmpty())
            continue;
        DrawImage(hDC, image);
        break;
    }
    CUiString* fore = ForeImageIfSet();
    // A fore image that fails to draw is cleared, so it is not tried again.
    if (fore && !fore->IsEmpty() && !DrawImage(hDC, *fore))
        fore->Empty();
}

void CComboUI::PaintText(HDC hDC)
{
    if (HasEdit())
    {
        // An editable face is painted entirely by the edit.
        m_pEdit->DoPaint(hDC, m_rcPaint);
        return;
    }
    CControlUI* selected = GetItemAt(m_iCurSel);
    if (!selected)
        return;
    const RECT rcText = {m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
                         m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
    // List items draw their own text into the padded rectangle. Any other control is moved there,
    // painted and moved back.
    if (IListItemUI* item = AsListItem(selected))
    {
        item->DrawItemText(hDC, rcText, true);
        return;
    }
    const RECT old = selected->GetPos();
    selected->SetPos(rcText, true);
    selected->DoPaint(hDC, rcText);
    selected->SetPos(old, true);
}

// --- editable mode ---------------------------------------------------------------------------------

bool CComboUI::OnEditEvent(void* pParam)
{
    auto* event = static_cast<TEventUI*>(pParam);
    if (!event)
        return true;
    switch (event->Type)
    {
    case UIEVT_KEYDOWN:
        if (IsNavigationKey(event->chKey))
            DoEvent(*event);
        break;
    case UIEVT_CHAR:
        if (!m_bEditable)
            break;
        // Any other character clears the selection without a notification, since the typed text no
        // longer names an item.
        if (!IsNavigationKey(event->chKey))
            m_iCurSel = -1;
        if (!m_bAutoComplete)
            break;
        // Tab, Return and Escape close the list; every other character filters the items.
        if (event->chKey == VK_TAB || event->chKey == VK_RETURN || event->chKey == VK_ESCAPE)
            ExitDropList();
        else
            // Backspace and the full stop filter without completing.
            OnEditUpdate(event->chKey != VK_BACK && event->chKey != L'.');
        break;
    case UIEVT_SETFOCUS:
        if (m_pManager)
            NotifyGotAccFocus();
        Invalidate();
        break;
    case UIEVT_KILLFOCUS:
        Invalidate();
        break;
    default:
        break;
    }
    return true;
}

void CComboUI::OnEditUpdate(bool bSelect)
{
    const std::wstring text = GetText().GetData();
    long start = 0;
    long end = 0;
    m_pEdit->GetSel(start, end);
    // The filter is the text before the selection start, clamped to the text length. Example:
    // typing "app" with the caret at 3, a match on "Apple" turns the text into "Apple", and
    // SetSel(3, 5) selects the completed "le".
    start = std::max(0L, std::min<long>(start, static_cast<long>(text.size())));
    const std::wstring prefix = text.substr(0, static_cast<size_t>(start));
    const CControlWatch watch(this);
    const bool matched = SelectString(-1, prefix.c_str(), bSelect);
    if (!watch.Holds())
        return;
    if (matched)
        m_pEdit->SetSel(end, GetText().GetLength());
    else
        // The typed text stays whole: only the selection comes back.
        m_pEdit->SetSel(start, end);
    if (!watch.Holds())
        return;
    // A 10 ms one-shot timer opens the list from DoEvent once the character's handling has
    // returned.
    if (m_pManager)
        m_pManager->SetTimer(this, kDropTimerId, 10);
}

// --- events --------------------------------------------------------------------------------------------

void CComboUI::MoveSelection(int iCandidate)
{
    // Ignores "none found" (negative) and the current index. Otherwise it also hovers the new item
    // and scrolls it into view.
    if (iCandidate < 0 || iCandidate == m_iCurSel)
        return;
    const CControlWatch watch(this);
    UpdateSelectItem(iCandidate);
    if (!watch.Holds())
        return;
    SetCurHover(iCandidate);
    if (m_pWindow)
        m_pWindow->EnsureVisible(iCandidate, false);
}

void CComboUI::DoKeyDown(TEventUI& event)
{
    const bool open = IsDropListOpen();
    switch (event.chKey)
    {
    case VK_RETURN:
        // Return while the list is open commits the current selection; the container then handles
        // the key as well.
        if (open && GetItemAt(m_iCurSel))
        {
            const CControlWatch watch(this);
            SelectItem(m_iCurSel);
            if (!watch.Holds())
                return;
        }
        CContainerUI::DoEvent(event);
        return;
    case VK_ESCAPE:
        if (!open)
            return;
        // Escape restores the selection that the list opened with, through SelectItem. When that
        // index names no item, it only closes the list.
        if (GetItemAt(m_pWindow->GetOpeningSelection()))
            SelectItem(m_pWindow->GetOpeningSelection());
        else
            ExitDropList();
        return;
    case VK_UP:
    case VK_DOWN:
        // Up and Down open a closed list. In an open list they move to the previous or next
        // selectable item.
        if (!open)
            Activate();
        else if (event.chKey == VK_UP)
            MoveSelection(FindSelectable(m_iCurSel - 1, false));
        else
            MoveSelection(FindSelectable(m_iCurSel + 1, true));
        return;
    default:
        CContainerUI::DoEvent(event);
        return;
    }
}

void CComboUI::DoEvent(TEventUI& event)
{
    if (ForwardMouseWhenDisabled<CContainerUI>(event))
        return;
    switch (event.Type)
    {
    case UIEVT_TIMER:
        if (event.wParam == kDropTimerId)
        {
            // The drop timer fires once: it is stopped before the list opens.
            if (m_pManager)
                m_pManager->KillTimer(this, kDropTimerId);
            // The list's loop runs inside: the combo may be gone when it returns.
            const CControlWatch watch(this);
            Activate();
            if (!watch.Holds())
                return;
        }
        break;
    case UIEVT_BUTTONDOWN:
        if (!IsEnabled())
            return;
        {
            const CControlWatch watch(this);
            if (HasEdit())
            {
                if (!m_pEdit->IsFocused())
                    m_pEdit->SetFocus();
                // Only the part of the face right of the edit opens the list.
                if (!watch.Holds() || event.ptMouse.x < m_rcItem.right - m_rcTextPadding.right)
                    return;
            }
            // With auto-complete on, a click clears the filter so that every item shows.
            if (m_bAutoComplete)
                SelectString(-1, L"", false);
            if (watch.Holds())
                Activate();
        }
        return;
    case UIEVT_MOUSEMOVE:
    case UIEVT_CONTEXTMENU:
        return;
    case UIEVT_KEYDOWN:
        DoKeyDown(event);
        return;
    case UIEVT_SCROLLWHEEL:
        // Wheel events scroll the list only while it is open, and are swallowed otherwise.
        if (IsDropListOpen() && m_pWindow->GetLayout())
            m_pWindow->GetLayout()->DoEvent(event);
        return;
    case UIEVT_MOUSEENTER:
        // The hot bit is set only when the pointer is really inside the face.
        if (::PtInRect(&m_rcItem, event.ptMouse))
        {
            m_uButtonState |= CTRLSTATE_HOT;
            Invalidate();
        }
        return;
    case UIEVT_MOUSELEAVE:
        if (m_uButtonState & CTRLSTATE_HOT)
        {
            m_uButtonState &= ~CTRLSTATE_HOT;
            Invalidate();
        }
        return;
    default:
        break;
    }
    CContainerUI::DoEvent(event);
}

} // namespace UiKit
