/*
 * Implements tab bars as stacking layouts whose children are option controls, found through the
 * option interface rather than by type. The bar keeps no selection of its own: GetSelectItem and
 * SwitchToNextTabItem scan the children for the selected option each time, and SetSelectItem
 * selects through the option itself. Keyboard focus events only repaint the bar, and arrow keys
 * drive SwitchToNextTabItem. The overlapping horizontal bar changes only painting and mouse
 * hit-testing. For both, TopTab decides which tab is lifted above the rest.
 */
#include "uitoolkit/controls/TabBarUI.h"

#include "support/Log.h"
#include "uitoolkit/controls/AccListProxies.h"
#include "uitoolkit/core/ScrollBarUI.h"

#include <cwchar>

namespace UiKit
{

namespace
{
// A null name never matches, so GetInterface can be called with null.
bool IsName(LPCWSTR name, LPCWSTR expected)
{
    return name && wcscmp(name, expected) == 0;
}
} // namespace

// ----- the bars -----

template <class TLayout> COptionUI* TTabBar<TLayout>::AsOption(CControlUI* pControl)
{
    // Any child that exposes the option interface counts as a tab; other children give null and
    // are skipped by every scan below.
    return pControl ? static_cast<COptionUI*>(pControl->GetInterface(UiInterface::kOption)) : nullptr;
}

template <class TLayout> UINT TTabBar<TLayout>::GetControlFlags() const
{
    // The bar is a tab stop only while keyboard input is enabled on it; the tabs themselves have
    // keyboard input turned off.
    return this->IsKeyboardEnabled() ? UINT(CTRLFLAG_TABSTOP) : 0u;
}

template <class TLayout> void TTabBar<TLayout>::DoEvent(TEventUI& event)
{
    switch (event.Type)
    {
    // Focus events are not passed on to the layout; the repaint is enough because each tab derives
    // its focused look from the bar.
    case UIEVT_SETFOCUS:
    case UIEVT_KILLFOCUS:
        // The selected tab shows whether the bar has the focus.
        this->m_bFocused = event.Type == UIEVT_SETFOCUS;
        this->Invalidate();
        return;
    // Every key is consumed here, not only the arrows. Arrow moves never wrap, so the selection
    // stops at the first and last tabs.
    case UIEVT_KEYDOWN:
        if (event.chKey == VK_LEFT || event.chKey == VK_UP)
            SwitchToNextTabItem(false, false);
        else if (event.chKey == VK_RIGHT || event.chKey == VK_DOWN)
            SwitchToNextTabItem(true, false);
        return;
    default:
        TLayout::DoEvent(event);
        return;
    }
}

template <class TLayout> CAccProxyObject* TTabBar<TLayout>::GetAccProxyObject()
{
    return this->m_accProxy.template Provide<CAccTabBarProxy>(this);
}

// The selected tab reports focus only while the bar is focused and enabled, so accessibility focus
// moves to a tab only then.
template <class TLayout> void TTabBar<TLayout>::NotifyGotAccFocus()
{
    COptionUI* selected = GetSelectItem();
    if (selected && selected->IsFocused())
        selected->NotifyGotAccFocus();
}

template <class TLayout> COptionUI* TTabBar<TLayout>::GetSelectItem() const
{
    // The first selected option in child order wins; null when no child option is selected.
    for (int i = 0; i < this->GetCount(); ++i)
    {
        COptionUI* option = AsOption(this->GetItemAt(i));
        if (option && option->IsSelected())
            return option;
    }
    return nullptr;
}

template <class TLayout> bool TTabBar<TLayout>::SetSelectItem(CControlUI* pOption)
{
    COptionUI* option = AsOption(pOption);
    // The option must be a direct child of this bar; an option elsewhere returns false without
    // being selected.
    if (!option || this->GetItemIndex(pOption) < 0)
        return false;
    CAutoFunTrace trace(L"TTabBar::SetSelectItem");
    // The selection is reported: its handlers may take the bar away.
    const CControlWatch watch(this);
    option->Selected(true);
    // Invalidate runs only while the watch still holds the bar; true is still returned, because
    // the option was selected.
    if (watch.Holds())
        this->Invalidate();
    return true;
}

template <class TLayout> bool TTabBar<TLayout>::SwitchToNextTabItem(bool bForward, bool bWrap)
{
    const int count = this->GetCount();
    int selected = -1;
    // The loop stops at the first selected child, the same one GetSelectItem finds.
    for (int i = 0; i < count && selected < 0; ++i)
    {
        COptionUI* option = AsOption(this->GetItemAt(i));
        if (option && option->IsSelected())
            selected = i;
    }
    // With no selection there is no starting point, so nothing moves.
    if (selected < 0)
        return false;
    auto candidate = [this](int i) {
        COptionUI* option = AsOption(this->GetItemAt(i));
        return option && option->IsEnabled() && option->IsVisible();
    };
    const int step = bForward ? 1 : -1;
    bool wrapped = false;
    int n = selected;
    // Disabled, hidden and non-option children are skipped. Example: four tabs, tab 1 selected,
    // forward, tab 2 disabled: n becomes 2 (skipped), 3 (selected). Without wrap, if tab 3 were
    // also unusable, n would reach 4 and return false.
    for (;;)
    {
        n += step;
        if (n >= count || n < 0)
        {
            // The wrapped flag allows one pass past an end; reaching the starting tab again
            // returns false, so the loop ends even when no other tab can take the selection.
            if (!bWrap || wrapped)
                return false;
            wrapped = true;
            n = bForward ? 0 : count - 1;
        }
        if (n == selected)
            return false;
        if (candidate(n))
            return SetSelectItem(this->GetItemAt(n));
    }
}

// The template members are defined in this file, so both bars are instantiated here; the extern
// declarations in the header keep other files from instantiating them.
template class TTabBar<CVerticalLayoutUI>;
template class TTabBar<CHorizontalLayoutUI>;

LPCWSTR CVerticalTabBarUI::GetClass() const
{
    return L"VerticalTabBarUI";
}

LPVOID CVerticalTabBarUI::GetInterface(LPCWSTR pstrName)
{
    // "VerticalTabBar" returns the bar itself and the tab-bar interface name returns the ITabBarUI
    // base; other names go to the layout.
    if (IsName(pstrName, L"VerticalTabBar"))
        return this;
    if (IsName(pstrName, UiInterface::kTabBar))
        return static_cast<ITabBarUI*>(this);
    return CVerticalLayoutUI::GetInterface(pstrName);
}

LPCWSTR CHorizontalTabBarUI::GetClass() const
{
    return L"HorizontalTabBarUI";
}

LPVOID CHorizontalTabBarUI::GetInterface(LPCWSTR pstrName)
{
    if (IsName(pstrName, L"HorizontalTabBar"))
        return this;
    if (IsName(pstrName, UiInterface::kTabBar))
        return static_cast<ITabBarUI*>(this);
    return CHorizontalLayoutUI::GetInterface(pstrName);
}

// ----- overlapping tabs -----

LPCWSTR CHorizontalTabBarExUI::GetClass() const
{
    return L"HorizontalTabBarExUI";
}

LPVOID CHorizontalTabBarExUI::GetInterface(LPCWSTR pstrName)
{
    // The overlapping bar answers to its own name and then to every name the plain horizontal bar
    // answers to.
    if (IsName(pstrName, L"HorizontalTabExBar"))
        return this;
    return CHorizontalTabBarUI::GetInterface(pstrName);
}

RECT CHorizontalTabBarExUI::InnerRect() const
{
    // The item rectangle less its inset, then less any scroll bars that are shown, is the area
    // where children can be hit.
    const RECT rc = {m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top,
                     m_rcItem.right - m_rcInset.right, m_rcItem.bottom - m_rcInset.bottom};
    return m_scroll.LessShownBars(rc);
}

CControlUI* CHorizontalTabBarExUI::TopTab() const
{
    COptionUI* selected = GetSelectItem();
    // Both tab kinds report "TabBarSimpleItemUI", so either can be lifted. A hidden or floating
    // selected tab, or a child of another class, gets no special place.
    if (!selected || !selected->IsVisible() || selected->IsFloat() ||
        wcscmp(selected->GetClass(), L"TabBarSimpleItemUI") != 0)
        return nullptr;
    return selected;
}

CControlUI* CHorizontalTabBarExUI::FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags)
{
    if ((uFlags & FINDFLAG_HITTEST) == 0)
        return CHorizontalTabBarUI::FindControl(Proc, pData, uFlags);
    // The mouse finds what it sees: the selected tab where it covers its neighbours, then each tab
    // before the tabs it covers, so the search runs in child order whatever the caller asked.
    CControlUI* top = TopTab();
    // These are the same visibility, enabled and mouse-child checks the layout applies, so the
    // lifted tab is never found where the bar itself would not be.
    if (top && IsVisible() && (IsEnabled() || (uFlags & FINDFLAG_ENABLED) == 0) && IsMouseChildEnabled())
    {
        const POINT pt = *static_cast<LPPOINT>(pData);
        const RECT inner = InnerRect();
        // The point must be inside the bar and inside its inner area, so a tab's part that lies
        // under a scroll bar or the inset is not hit.
        if (::PtInRect(&m_rcItem, pt) && ::PtInRect(&inner, pt))
            if (CControlUI* found = top->FindControl(Proc, pData, uFlags))
                return found;
    }
    // Clearing FINDFLAG_TOP_FIRST makes the search run in child order, so where two tabs overlap
    // the earlier one, which covers the later, is found.
    return CHorizontalTabBarUI::FindControl(Proc, pData, uFlags & ~FINDFLAG_TOP_FIRST);
}

void CHorizontalTabBarExUI::PaintItems(HDC hDC, const RECT& rcPaint)
{
    // Each tab covers the tabs after it, and the selected one covers all.
    PaintChildren(hDC, rcPaint, true, TopTab());
}

} // namespace UiKit
