// Tab bars: arrow keys and Ctrl+Tab over enabled, visible tabs, focus that only the bar takes, the
// selected tab switching a tab layout, and overlapping tabs painted and hit with the selected one on top.

#include "testing/GdiplusSession.h"
#include "testing/UiTestWindow.h"
#include "uitoolkit/controls/StandardControls.h"
#include "uitoolkit/controls/TabBarUI.h"
#include "uitoolkit/core/GridLayouts.h"
#include "uitoolkit/core/StackLayouts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace UiKit;
using testing_support::CDibPixels;
using testing_support::CScaleGuard;
using testing_support::CUiTestWindow;

namespace
{

// Packs a client point into the LPARAM of a mouse message, x in the low word and y in the high
// word, so both coordinates must fit in 16 bits.
LPARAM At(int x, int y)
{
    return MAKELPARAM(x, y);
}

// Switches the tab layout to the page of the tab that became selected, as a window does.
class CPageSwitcher : public INotifyUI
{
public:
    // Holds references to the fixture's pointers, not copies. The fixture builds the switcher
    // while bar and pages are still null, and it only sees the objects that SetUp assigns because
    // it reads through these references.
    CPageSwitcher(CHorizontalTabBarUI*& bar, CTabLayoutUI*& pages) : m_bar(bar), m_pages(pages) {}
    void Notify(TNotifyUI& msg) override
    {
        // Only a tab of this bar moves the page, since any other sender gets a negative index. Tab
        // i selects page i, so the order of tabs and pages must match.
        if (msg.sType == L"selectchanged" && m_bar->GetItemIndex(msg.pSender) >= 0)
            m_pages->SelectItem(m_bar->GetItemIndex(msg.pSender));
    }

private:
    // Bound to the fixture's members, so the switcher must not outlive the fixture.
    CHorizontalTabBarUI*& m_bar;
    CTabLayoutUI*& m_pages;
};

// A horizontal bar of four 50-pixel tabs a, b, c, d (a selected) over a tab layout of four coloured pages.
class TabBarTest : public ::testing::Test
{
protected:
    // The bar is 20 pixels high and the window 200 x 60, so the tabs fill x 0–200 at 50 each (d
    // spans 150–200) and the pages fill y 20–60.
    void SetUp() override
    {
        RegisterStandardControls();
        auto* root = new CVerticalLayoutUI;
        bar = new CHorizontalTabBarUI;
        bar->SetFixedHeight(20);
        for (const wchar_t* name : {L"a", L"b", L"c", L"d"})
        {
            auto* tab = new CTabBarSimpleItemUI;
            tab->ApplyAttributeList(
                L"width=\"50\" group=\"tabs\" bkcolor=\"#FFFFFFFF\" selectedbkcolor=\"#FF000000\"");
            tab->SetName(name);
            tab->SetText(name);
            bar->Add(tab);
            tabs.push_back(tab);
        }
        // Tab a is selected before the notifier is installed, so no page switch follows. Any
        // notification it does raise is cleared at the end of SetUp.
        tabs[0]->Selected(true);
        pages = new CTabLayoutUI;
        for (const wchar_t* colour : {L"#FFFF0000", L"#FF00FF00", L"#FF0000FF", L"#FFFFFF00"})
        {
            auto* page = new CControlUI;
            page->SetAttribute(L"bkcolor", colour);
            pages->Add(page);
        }
        root->Add(bar);
        root->Add(pages);
        // The window must exist before Attach; a failed ASSERT here ends the test before any
        // control is used.
        ASSERT_NE(nullptr, window.CreateShown(200, 60));
        window.Attach(root);
        window.Manager().AddNotifier(&switcher);
        window.PaintNow();
        // Clearing after the first paint leaves each test only the notifications its own actions
        // raise.
        window.Notifications().clear();
    }
    // The switcher is a member that dies with the fixture, so it is unhooked here rather than left
    // registered with the manager while the window is torn down.
    void TearDown() override { window.Manager().RemoveNotifier(&switcher); }

    // Sends a key straight to the window, down then up, with a zero LPARAM; the key reaches
    // whichever control holds the focus.
    void Key(WPARAM key)
    {
        window.SendMessage(WM_KEYDOWN, key, 0);
        window.SendMessage(WM_KEYUP, key, 0);
    }

    // Gives the index of the first selected tab, or -1 when none is. The shared group keeps at
    // most one selected.
    int Selected() const
    {
        for (size_t i = 0; i < tabs.size(); ++i)
            if (tabs[i]->IsSelected())
                return static_cast<int>(i);
        return -1;
    }

    // Prints the client area into a 200 x 60 DIB and samples (100, 40), a point below the 20-pixel
    // bar and inside the shown page. The expected values are bare RGB.
    DWORD PageColour()
    {
        CDibPixels pixels(200, 60);
        testing_support::PrintClient(window, pixels);
        return pixels.At(100, 40);
    }

    // Declared first, so it is built before the window and destroyed after it.
    CScaleGuard guard{100};
    CUiTestWindow window;
    CHorizontalTabBarUI* bar = nullptr;
    CTabLayoutUI* pages = nullptr;
    // Declared after bar and pages, so it binds to those members by reference and sees what SetUp
    // later stores in them.
    CPageSwitcher switcher{bar, pages};
    std::vector<CTabBarSimpleItemUI*> tabs;
};

} // namespace

TEST_F(TabBarTest, ArrowKeysMoveOverUsableTabsAndCtrlTabWraps)
{
    // Keys go to the focused control, so the bar must hold the focus before any key is sent.
    bar->SetFocus();
    ASSERT_TRUE(bar->IsFocused());
    tabs[2]->SetEnabled(false);
    struct Step
    {
        WPARAM key;
        int expected;
    };
    const Step steps[] = {
        {VK_LEFT, 0},                 // first tab: no wrap
        {VK_RIGHT, 1}, {VK_RIGHT, 3}, // c is disabled
        {VK_RIGHT, 3},                // last tab: no wrap
        {VK_UP, 1},                   // up moves backward in a horizontal bar
        {VK_DOWN, 3},  {'X', 3},      // other keys do nothing
    };
    // Traced from a, with c disabled: Left stays on 0, Right goes 0→1→3 (skipping c) and then
    // stays on 3, Up goes back to 1, Down goes to 3, and X leaves it at 3.
    for (const Step& step : steps)
    {
        Key(step.key);
        EXPECT_EQ(step.expected, Selected()) << "key " << step.key;
        EXPECT_TRUE(bar->IsFocused()) << "the bar keeps the focus";
    }
    // From d, the last usable tab, Ctrl+Tab wraps to a. The switcher then shows page 0, which is
    // red.
    EXPECT_TRUE(window.Manager().SetNextTabPage(true)) << "Ctrl+Tab";
    EXPECT_EQ(0, Selected()) << "wraps to the first usable tab";
    EXPECT_EQ(0xFF0000u, PageColour());
    // Backwards from a, the switch wraps past disabled c to d, and page 3, which is yellow, shows.
    EXPECT_TRUE(window.Manager().SetNextTabPage(false));
    EXPECT_EQ(3, Selected()) << "wraps backwards";
    EXPECT_EQ(0xFFFF00u, PageColour());
}

TEST_F(TabBarTest, NoOtherUsableTabOrNoSelectionChangesNothing)
{
    // Only a is left usable: b is hidden and c and d are disabled. A switch either way finds no
    // other target, reports failure and raises no notification.
    tabs[1]->SetVisible(false);
    tabs[2]->SetEnabled(false);
    tabs[3]->SetEnabled(false);
    EXPECT_FALSE(bar->SwitchToNextTabItem(true, true));
    EXPECT_FALSE(bar->SwitchToNextTabItem(false, true));
    EXPECT_EQ(0, Selected());
    EXPECT_TRUE(window.Notifications().empty());

    tabs[3]->SetEnabled(true);
    // Once d is usable again, nothing is selected. With no selected tab to start from, the switch
    // still fails and selects nothing.
    tabs[0]->Selected(false);
    ASSERT_EQ(nullptr, bar->GetSelectItem());
    EXPECT_FALSE(bar->SwitchToNextTabItem(true, true));
    EXPECT_EQ(-1, Selected());
}

TEST_F(TabBarTest, AClickedTabSwitchesThePageAndReportsInOrder)
{
    // (160, 10) lies inside tab d (x 150–200) and inside the 20-pixel bar.
    window.SendMessage(WM_MOUSEMOVE, 0, At(160, 10));
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(160, 10));
    window.SendMessage(WM_LBUTTONUP, 0, At(160, 10));
    EXPECT_EQ(3, Selected());
    std::vector<std::wstring> reports;
    for (const auto& n : window.Notifications())
        if (n.type == L"click" || n.type == L"selectchanged")
            reports.push_back(n.type);
    const std::vector<std::wstring> expected = {L"click", L"selectchanged"};
    EXPECT_EQ(expected, reports);
    // The last notification of all is d's selection change.
    EXPECT_EQ(tabs[3], window.Notifications().back().sender);
    EXPECT_EQ(3, pages->GetCurSel());
    EXPECT_EQ(0xFFFF00u, PageColour());
    // The manager's focus goes to the bar, while the selected tab reports itself focused on the
    // bar's behalf.
    EXPECT_EQ(bar, window.Manager().GetFocus()) << "a click focuses the bar, not the tab";
    EXPECT_TRUE(tabs[3]->IsFocused());
    EXPECT_FALSE(tabs[0]->IsFocused());
}

TEST_F(TabBarTest, OnlyTheBarTakesTheFocusAndItsSelectedTabShowsIt)
{
    // A raw Tab key-down for the window, handed to the manager's message translation as a message
    // loop would.
    MSG tab = {window, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_TRUE(CPaintManagerUI::TranslateMessage(&tab));
    EXPECT_EQ(bar, window.Manager().GetFocus()) << "Tab lands on the bar, never on a tab";
    // Tab stays on the bar because the tabs have no tab-stop flag, so the bar is the only stop.
    EXPECT_TRUE(CPaintManagerUI::TranslateMessage(&tab));
    EXPECT_EQ(bar, window.Manager().GetFocus()) << "nothing else takes the focus";
    EXPECT_TRUE(tabs[0]->IsFocused());
    EXPECT_FALSE(tabs[1]->IsFocused());
    EXPECT_EQ(0u, tabs[0]->GetControlFlags() & CTRLFLAG_TABSTOP);
    EXPECT_EQ(UINT(CTRLFLAG_TABSTOP), bar->GetControlFlags());
    bar->SetEnabled(false);
    EXPECT_FALSE(tabs[0]->IsFocused()) << "not while the bar is disabled";
    bar->SetEnabled(true);
    // Turning keyboard input off clears the bar's only flag, the tab stop.
    bar->SetKeyboardEnabled(false);
    EXPECT_EQ(0u, bar->GetControlFlags());
}

TEST_F(TabBarTest, SelectItemTakesOnlyTheBarsOwnOptions)
{
    COptionUI stranger;
    // Rejected are an option that is not the bar's own and a control that is no option at all.
    EXPECT_FALSE(bar->SetSelectItem(&stranger));
    EXPECT_FALSE(bar->SetSelectItem(pages));
    // Accepting tab c raises the selection change, and the switcher turns pages to index 2.
    EXPECT_TRUE(bar->SetSelectItem(tabs[2]));
    EXPECT_EQ(tabs[2], bar->GetSelectItem());
    EXPECT_EQ(2, pages->GetCurSel());
}

TEST(VerticalTabBar, RightMovesForwardAndClassesAnswerTheirNames)
{
    CScaleGuard guard(100);
    RegisterStandardControls();
    CVerticalTabBarUI bar;
    auto* first = new CTabBarSimpleItemUI;
    auto* second = new CTabBarBubbleItemUI;
    first->Selected(true);
    bar.Add(first);
    bar.Add(second);
    // The event is built by hand with every other field zeroed, and the virtual key is carried in
    // chKey.
    TEventUI event = {};
    event.Type = UIEVT_KEYDOWN;
    event.chKey = VK_RIGHT;
    bar.Event(event);
    EXPECT_TRUE(second->IsSelected());
    EXPECT_EQ(std::wstring(L"TabBarSimpleItemUI"), second->GetClass()) << "bubble tabs go as simple tabs";
    EXPECT_NE(nullptr, second->GetInterface(L"BubbleOption"));
    EXPECT_FALSE(second->IsKeyboardEnabled());

    struct Made
    {
        const wchar_t* element;
        const wchar_t* cls;
        std::vector<const wchar_t*> names;
    };
    // Each row gives an element name, the class it creates and interfaces it must answer. The
    // bubble tab reports the simple tab's class but keeps its own interface.
    const Made made[] = {
        {L"VerticalTabBar", L"VerticalTabBarUI", {L"VerticalTabBar", L"TabBar", L"VerticalLayout"}},
        {L"HorizontalTabBar", L"HorizontalTabBarUI", {L"HorizontalTabBar", L"TabBar", L"HorizontalLayout"}},
        {L"HorizontalTabExBar",
         L"HorizontalTabBarExUI",
         {L"HorizontalTabExBar", L"HorizontalTabBar", L"TabBar"}},
        {L"TabBarSimpleItem", L"TabBarSimpleItemUI", {L"Option", L"Button"}},
        {L"TabBarBubbleItem", L"TabBarSimpleItemUI", {L"Option", L"BubbleOption"}},
    };
    for (const Made& m : made)
    {
        CControlUI* control = CPaintManagerUI::CreateControl(m.element);
        ASSERT_NE(nullptr, control) << m.element;
        EXPECT_EQ(std::wstring(m.cls), control->GetClass());
        for (const wchar_t* name : m.names)
            EXPECT_NE(nullptr, control->GetInterface(name)) << m.element << " " << name;
        // A control made by CreateControl has no parent here, so the test frees it.
        delete control;
    }
}

// Three tabs of 80 pixels overlapping by 20: red, green, blue.
class OverlappingTabsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bar = new CHorizontalTabBarExUI;
        // A child padding of -20 pulls each tab 20 pixels left: a spans 0–80, b 60–140 and c
        // 120–200.
        bar->ApplyAttributeList(L"childpadding=\"-20\" bkcolor=\"#FFFFFFFF\"");
        for (const wchar_t* colour : {L"#FFFF0000", L"#FF00FF00", L"#FF0000FF"})
        {
            // The middle tab is a bubble tab, so the painting rules are checked for both tab
            // kinds.
            auto* tab = (tabs.size() == 1) ? static_cast<COptionUI*>(new CTabBarBubbleItemUI)
                                           : static_cast<COptionUI*>(new CTabBarSimpleItemUI);
            tab->ApplyAttributeList(L"width=\"80\" group=\"over\"");
            tab->SetBkColor(0);
            tab->SetAttribute(L"bkcolor", colour);
            bar->Add(tab);
            tabs.push_back(tab);
        }
        ASSERT_NE(nullptr, window.CreateShown(200, 20));
        window.Attach(bar);
        window.PaintNow();
    }

    // Samples row y 10 of a print of the 200 x 20 client area.
    DWORD PixelAt(int x)
    {
        CDibPixels pixels(200, 20);
        testing_support::PrintClient(window, pixels);
        return pixels.At(x, 10);
    }

    CScaleGuard guard{100};
    CUiTestWindow window;
    CHorizontalTabBarExUI* bar = nullptr;
    std::vector<COptionUI*> tabs;
};

TEST_F(OverlappingTabsTest, EachTabCoversTheNextAndTheSelectedCoversAll)
{
    // 60 = 80 − 20, so b starts inside a.
    ASSERT_EQ(60, tabs[1]->GetPos().left) << "the tabs overlap";
    // x 70 lies in both a and b, and the result is red. While nothing is selected, each earlier
    // tab is drawn over the next.
    EXPECT_EQ(0xFF0000u, PixelAt(70)) << "the first tab covers the second";
    EXPECT_EQ(0x00FF00u, PixelAt(130)) << "the second covers the third";
    tabs[1]->Selected(true); // a bubble tab, painted last like a simple one
    EXPECT_EQ(0x00FF00u, PixelAt(70));
    EXPECT_EQ(0x00FF00u, PixelAt(130));
    // Selecting c takes the selection from b through the group. c now tops x 130, and x 70 returns
    // to a.
    tabs[2]->Selected(true);
    EXPECT_EQ(0x0000FFu, PixelAt(130));
    EXPECT_EQ(0xFF0000u, PixelAt(70));
}

TEST_F(OverlappingTabsTest, TheMouseHitsTheTabItSees)
{
    // Hit testing follows painting: at x 70 the unselected a wins over b.
    EXPECT_EQ(tabs[0], window.Manager().FindControl(POINT{70, 10}));
    tabs[1]->Selected(true);
    EXPECT_EQ(tabs[1], window.Manager().FindControl(POINT{70, 10})) << "the selected tab lies on top";
    EXPECT_EQ(tabs[1], window.Manager().FindControl(POINT{130, 10}));
    // x 170 lies only in c.
    EXPECT_EQ(tabs[2], window.Manager().FindControl(POINT{170, 10}));
}
