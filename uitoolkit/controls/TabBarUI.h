#pragma once

// Tab bars: vertical or horizontal layouts whose children are options acting as tabs. Exactly one tab
// is selected; the bar takes the keyboard focus as a whole and the arrow keys move the selection to
// the neighbouring enabled, visible tab. The tabs never take the focus themselves and report it only
// as the selected tab of a focused bar. The overlapping horizontal bar paints its tabs from the last
// to the first and the selected one on top.

#include "uitoolkit/controls/AccControlProxies.h"
#include "uitoolkit/controls/BubbleUI.h"
#include "uitoolkit/controls/OptionUI.h"
#include "uitoolkit/core/StackLayouts.h"
#include "uitoolkit/core/TabBarInterface.h"

namespace UiKit
{

// What both kinds of tab share: no keyboard focus of their own, focused while selected in a focused bar.
template <class TOption> class TTabBarItem : public TOption
{
public:
    TTabBarItem() { this->SetKeyboardEnabled(false); }

    LPCWSTR GetClass() const override { return L"TabBarSimpleItemUI"; }
    CAccProxyObject* GetAccProxyObject() override
    {
        return this->m_accProxy.template Provide<CAccTabItemProxy>(this);
    }
    bool IsFocused() const override
    {
        CControlUI* bar = this->GetParent();
        return this->IsSelected() && bar && bar->IsFocused() && bar->IsEnabled();
    }
};

// A plain option as tab.
class CTabBarSimpleItemUI : public TTabBarItem<COptionUI>
{
};

// A tab with a count bubble; it goes by the simple tab's class name, so bars treat both alike.
class CTabBarBubbleItemUI : public TTabBarItem<CBubbleOptionUI>
{
};

// The behaviour of both bars over their stacking layout.
template <class TLayout> class TTabBar : public TLayout, public ITabBarUI
{
public:
    UINT GetControlFlags() const override;
    void DoEvent(TEventUI& event) override;
    CAccProxyObject* GetAccProxyObject() override;
    void NotifyGotAccFocus() override;

    // The first child option that is selected, or null.
    COptionUI* GetSelectItem() const;
    // Selects one of the bar's child options; false for anything else.
    bool SetSelectItem(CControlUI* pOption);
    // Selects the next enabled, visible tab, once around the ends when wrap is set; true when another
    // tab was selected.
    bool SwitchToNextTabItem(bool bForward, bool bWrap) override;

protected:
    static COptionUI* AsOption(CControlUI* pControl);
};

class CVerticalTabBarUI : public TTabBar<CVerticalLayoutUI>
{
public:
    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
};

class CHorizontalTabBarUI : public TTabBar<CHorizontalLayoutUI>
{
public:
    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
};

// Tabs that overlap: each covers the tabs after it and the selected one covers all, both in painting
// and for the mouse.
class CHorizontalTabBarExUI : public CHorizontalTabBarUI
{
public:
    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    CControlUI* FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags) override;

protected:
    void PaintItems(HDC hDC, const RECT& rcPaint) override;

private:
    RECT InnerRect() const;
    // The selected tab when it is painted last (on top), else null.
    CControlUI* TopTab() const;
};

extern template class TTabBar<CVerticalLayoutUI>;
extern template class TTabBar<CHorizontalLayoutUI>;

} // namespace UiKit
