#pragma once

// What the paint manager asks of a tab bar (the interface "TabBar" of the tab-bar controls) when Ctrl+Tab
// switches pages.

namespace UiKit
{

class ITabBarUI
{
public:
    virtual bool SwitchToNextTabItem(bool bForward, bool bByKeyboard) = 0;

protected:
    ~ITabBarUI() = default;
};

} // namespace UiKit
