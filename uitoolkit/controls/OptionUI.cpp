/*
 * Implements a selectable button whose group membership is registered with the paint manager under
 * m_sGroupName. Every selection change goes through DoSelected, which updates the selected state
 * bit, clears the group's other members when a grouped option becomes selected, reports
 * "selectchanged", then repaints. Activate and the arrow keys feed into it. SetManager, SetGroup
 * and the destructor keep the manager's group lists in step with the name. While selected,
 * painting uses m_selectedLooks before the button's own looks.
 */
#include "uitoolkit/controls/OptionUI.h"

#include "support/Log.h"
#include "uitoolkit/controls/AccControlProxies.h"
#include "uitoolkit/core/AttributeTable.h"
#include "uitoolkit/core/AttributeValues.h"

#include <cwchar>

namespace UiKit
{

COptionUI::~COptionUI()
{
    // Only grouped options were registered, so only they are removed.
    if (!m_sGroupName.IsEmpty() && m_pManager)
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
}

LPCWSTR COptionUI::GetClass() const
{
    return L"OptionUI";
}

CAccProxyObject* COptionUI::GetAccProxyObject()
{
    return m_accProxy.Provide<CAccOptionProxy>(this);
}

CAccProxyObject* CCheckBoxUI::GetAccProxyObject()
{
    return m_accProxy.Provide<CAccCheckBoxProxy>(this);
}

LPVOID COptionUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kOption) == 0)
        return this;
    return CButtonUI::GetInterface(pstrName);
}

bool COptionUI::Activate()
{
    // The click is reported first: a handler may take the option away.
    const CControlWatch watch(this);
    // The watch is made before the base activation, which reports the click; a false base result
    // leaves the selection untouched.
    if (!CButtonUI::Activate())
        return false;
    // Ungrouped options toggle; grouped ones only select, so clicking a selected radio option
    // keeps it selected.
    if (watch.Holds())
        Selected(m_sGroupName.IsEmpty() ? !m_bOptionSelected : true);
    return true;
}

void COptionUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit)
{
    CButtonUI::SetManager(pManager, pParent, bInit);
    // Registration happens only on an initialising attach; an option named before it had a manager
    // joins its group here.
    if (bInit && !m_sGroupName.IsEmpty() && m_pManager)
        m_pManager->AddOptionGroup(m_sGroupName, this);
}

void COptionUI::SetEnabled(bool bEnable)
{
    CButtonUI::SetEnabled(bEnable);
    // A disabled option keeps only the selected bit, dropping hot and pushed states.
    if (!IsEnabled())
        m_uButtonState = m_bOptionSelected ? UINT(CTRLSTATE_SELECTED) : 0u;
}

bool COptionUI::IsSelected() const
{
    return m_bOptionSelected;
}

void COptionUI::Selected(bool bSelected)
{
    DoSelected(bSelected, true);
}

void COptionUI::SelectedWithoutNotify(bool bSelected)
{
    DoSelected(bSelected, false);
}

void COptionUI::DoSelected(bool bSelected, bool bNotify)
{
    // An unchanged state does nothing and sends no notification; this also ends the chain when
    // group members deselect each other.
    if (m_bOptionSelected == bSelected)
        return;
    CAutoFunTrace trace(L"COptionUI::DoSelected");
    m_bOptionSelected = bSelected;
    if (bSelected)
        m_uButtonState |= CTRLSTATE_SELECTED;
    else
        m_uButtonState &= ~CTRLSTATE_SELECTED;
    if (m_pManager)
    {
        if (m_sGroupName.IsEmpty())
        {
            // A false SendNotify result returns at once, skipping the repaint and the focus
            // report.
            if (bNotify && !m_pManager->SendNotify(this, UiNotify::kSelectChanged))
                return;
        }
        else if (m_bOptionSelected)
        {
            CStdPtrArray* group = m_pManager->GetOptionGroup(m_sGroupName);
            for (int i = 0; group && i < group->GetSize(); ++i)
            {
                auto* other = static_cast<COptionUI*>(group->GetAt(i));
                if (other == this)
                    continue;
                if (bNotify)
                    other->Selected(false);
                else
                    other->SelectedWithoutNotify(false);
            }
            if (bNotify && !m_pManager->SendNotify(this, UiNotify::kSelectChanged))
                return;
        }
    }
    Invalidate();
    if (IsFocused())
        NotifyGotAccFocus();
}

LPCWSTR COptionUI::GetGroup() const
{
    return m_sGroupName;
}

void COptionUI::SetGroup(LPCWSTR pStrGroupName)
{
    // Null counts as the empty name; an unchanged name returns before touching the manager's
    // groups.
    const LPCWSTR name = pStrGroupName ? pStrGroupName : L"";
    if (wcscmp(m_sGroupName, name) == 0)
        return;
    if (!m_sGroupName.IsEmpty() && m_pManager)
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
    m_sGroupName = name;
    if (!m_sGroupName.IsEmpty() && m_pManager)
        m_pManager->AddOptionGroup(m_sGroupName, this);
    // Re-applying the same value changes nothing; the selection stands as it is.
    Selected(m_bOptionSelected);
}

// These setters fill only the normal entries; hot, disabled and fore images come through
// SetAttribute.
void COptionUI::SetSelectedBkColor(DWORD dwColor)
{
    m_selectedLooks.bkColors.normal = dwColor;
}

void COptionUI::SetSelectedTextColor(DWORD dwColor)
{
    m_selectedLooks.textColors.normal = dwColor;
}

void COptionUI::SetSelectedFont(int index)
{
    m_selectedLooks.font = index;
}

void COptionUI::SetSelectedImage(LPCWSTR pStrImage)
{
    SetLookImage(m_selectedLooks.images.normal, pStrImage);
}

int COptionUI::SwitchFocusToSibling(bool bForward)
{
    // Backward looks only at the option just before; forward scans on to the first enabled,
    // visible one. Example: in group [A, B, C] with B current and C disabled, Right returns 0;
    // Left moves to A if usable, else B takes selection and focus and 1 is returned.
    if (m_sGroupName.IsEmpty() || !m_pManager)
        return 0;
    CStdPtrArray* group = m_pManager->GetOptionGroup(m_sGroupName);
    const int index = group ? group->Find(this) : -1;
    if (index < 0)
        return 0;
    auto usable = [](COptionUI* option) { return option->IsEnabled() && option->IsVisible(); };
    auto moveTo = [](COptionUI* option) {
        // Focus is set only if selecting, which notifies, left the option alive.
        const CControlWatch watch(option);
        option->Selected(true);
        if (watch.Holds())
            option->SetFocus();
        return 1;
    };
    if (!bForward)
    {
        if (index > 0)
        {
            auto* before = static_cast<COptionUI*>(group->GetAt(index - 1));
            if (usable(before))
                return moveTo(before);
        }
        // No usable option before this one: this option keeps (takes) selection and focus, except as the last.
        return index + 1 < group->GetSize() ? moveTo(this) : 0;
    }
    for (int i = index + 1; i < group->GetSize(); ++i)
    {
        auto* next = static_cast<COptionUI*>(group->GetAt(i));
        if (usable(next))
            return moveTo(next);
    }
    return 0;
}

void COptionUI::DoEvent(TEventUI& event)
{
    // A click or key may be reported: a handler may take the option away.
    const CControlWatch watch(this);
    CButtonUI::DoEvent(event);
    // Arrow handling runs only if the option survived the base handling, the event is a key-down
    // and the option is enabled.
    if (!watch.Holds() || event.Type != UIEVT_KEYDOWN || !IsEnabled())
        return;
    if (event.chKey == VK_LEFT || event.chKey == VK_UP)
        SwitchFocusToSibling(false);
    else if (event.chKey == VK_RIGHT || event.chKey == VK_DOWN)
        SwitchFocusToSibling(true);
}

void COptionUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    using O = COptionUI;
    // Unknown names fall through to the button; selectedfont is parsed base 10 and gives 0 for
    // non-numeric text.
    static const TAttributeRule<O> kRules[] = {
        {L"selectedimage", [](O& c, LPCWSTR v) { c.SetSelectedImage(v); }},
        {L"selectedhotimage", [](O& c, LPCWSTR v) { c.SetLookImage(c.m_selectedLooks.images.hot, v); }},
        {L"selecteddisableimage", [](O& c, LPCWSTR v) { c.SetLookImage(c.m_selectedLooks.images.disabled, v); }},
        {L"foreselectedimage", [](O& c, LPCWSTR v) { c.SetLookImage(c.m_selectedLooks.foreImages.normal, v); }},
        {L"foreselecteddisableimage",
         [](O& c, LPCWSTR v) { c.SetLookImage(c.m_selectedLooks.foreImages.disabled, v); }},
        {L"group", [](O& c, LPCWSTR v) { c.SetGroup(v); }},
        {L"selected", [](O& c, LPCWSTR v) { c.Selected(ParseBool(v)); }},
        {L"selectedbkcolor", [](O& c, LPCWSTR v) { c.SetSelectedBkColor(ParseColor(v)); }},
        {L"selectedtextcolor", [](O& c, LPCWSTR v) { c.SetSelectedTextColor(ParseColor(v)); }},
        {L"selectedfont",
         [](O& c, LPCWSTR v) { c.SetSelectedFont(static_cast<int>(wcstol(v, nullptr, 10))); }},
    };
    if (!ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        CButtonUI::SetAttribute(pstrName, pstrValue);
}

SIZE COptionUI::EstimateSize(SIZE szAvailable)
{
    return CButtonUI::EstimateSize(szAvailable);
}

void COptionUI::PaintBkColor(HDC hDC)
{
    // The pushed bit is cleared from the stored state, so these paint paths never draw an option
    // as pushed.
    m_uButtonState &= ~CTRLSTATE_PUSHED;
    // A selected colour of 0 counts as none, and the button's own background is painted instead.
    const DWORD selected = m_bOptionSelected ? m_selectedLooks.BkColor(m_uButtonState) : 0;
    if (selected != 0)
        PaintLookBkColor(hDC, selected);
    else
        CButtonUI::PaintBkColor(hDC);
}

void COptionUI::PaintStatusBKImage(HDC hDC)
{
    m_uButtonState &= ~CTRLSTATE_PUSHED;
    CStateImages& selected = m_selectedLooks.images;
    // Order: the selected hot image, then the button's images when unselected, then the selected
    // disabled image, then the selected normal image; an image that fails to draw falls back to
    // the button's painting.
    if ((m_uButtonState & CTRLSTATE_HOT) && m_bOptionSelected && !selected.hot.IsEmpty())
    {
        if (!DrawStateImage(*this, hDC, selected.hot))
            CButtonUI::PaintStatusBKImage(hDC);
        return;
    }
    if (!m_bOptionSelected)
    {
        CButtonUI::PaintStatusBKImage(hDC);
        return;
    }
    if (!IsEnabled() && DrawStateImage(*this, hDC, selected.disabled))
        return;
    if (!DrawStateImage(*this, hDC, selected.normal))
        CButtonUI::PaintStatusBKImage(hDC);
}

void COptionUI::PaintStatusForeImage(HDC hDC)
{
    // A selected option tries its disabled fore image when disabled, then its normal one, before
    // the button's.
    if (m_bOptionSelected)
    {
        CStateImages& selected = m_selectedLooks.foreImages;
        if (!IsEnabled() && DrawStateImage(*this, hDC, selected.disabled))
            return;
        if (DrawStateImage(*this, hDC, selected.normal))
            return;
    }
    CButtonUI::PaintStatusForeImage(hDC);
}

void COptionUI::PaintText(HDC hDC)
{
    PaintLookText(hDC, m_bOptionSelected ? m_selectedLooks : m_looks);
}

void CCheckBoxUI::SetCheck(bool bCheck)
{
    // Checking is selection, so a check box given a group behaves like a member of that radio
    // group.
    Selected(bCheck);
}

bool CCheckBoxUI::GetCheck() const
{
    return IsSelected();
}

} // namespace UiKit
