// Focus order with Tab and Shift+Tab across nested containers, option groups, hidden controls, the
// focus indicator and deferred tab moves.

#include "testing/UiTestWindow.h"
#include "uitoolkit/core/ContainerUI.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/TabBarInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace UiKit;
using testing_support::CUiTestWindow;

namespace
{

// Returns a named control that takes part in tab order; each caller hands it straight to a
// container.
CControlUI* TabStop(const wchar_t* name)
{
    auto* control = new CControlUI;
    control->SetName(name);
    control->SetSupportTabStop(true);
    return control;
}

// An option as the tab search sees it: class "OptionUI", interface "Option", selected or not.
class COptionLike : public CControlUI
{
public:
    LPCWSTR GetClass() const override { return L"OptionUI"; }
    // Answers the "Option" interface with itself and passes every other name to the base control.
    LPVOID GetInterface(LPCWSTR name) override
    {
        if (wcscmp(name, L"Option") == 0)
            return this;
        return CControlUI::GetInterface(name);
    }
};

// Stands in for a tab bar. It records the direction of each switch request and always reports
// success, and it takes its class name at construction so one test can build both a vertical and a
// horizontal bar.
class CTabBarLike : public CContainerUI, public ITabBarUI
{
public:
    explicit CTabBarLike(const wchar_t* cls) : m_class(cls) {}
    LPCWSTR GetClass() const override { return m_class; }
    LPVOID GetInterface(LPCWSTR name) override
    {
        if (wcscmp(name, L"TabBar") == 0)
            return static_cast<ITabBarUI*>(this);
        return CContainerUI::GetInterface(name);
    }
    bool SwitchToNextTabItem(bool bForward, bool) override
    {
        switches.push_back(bForward);
        return true;
    }
    std::vector<bool> switches;

private:
    // Only the pointer is kept, so the string passed in must outlive the object; the tests pass
    // literals.
    const wchar_t* m_class;
};

std::wstring FocusName(CPaintManagerUI& pm)
{
    CControlUI* focus = pm.GetFocus();
    // Maps "no focus" to a fixed text so that walks compare as plain strings.
    return focus ? std::wstring(focus->GetName().GetData()) : L"(none)";
}

class FocusTest : public ::testing::Test
{
protected:
    // root: a, [ group1: b, [ group2: c, d ], e ], f
    void SetUp() override
    {
        // Scale 100 keeps the layout in unscaled pixels.
        CHighDpi::SetScale(100);
        auto* root = new CContainerUI;
        auto* group1 = new CContainerUI;
        auto* group2 = new CContainerUI;
        root->Add(TabStop(L"a"));
        root->Add(group1);
        group1->Add(TabStop(L"b"));
        group1->Add(group2);
        group2->Add(TabStop(L"c"));
        group2->Add(TabStop(L"d"));
        group1->Add(TabStop(L"e"));
        // This control sits between group1 and f but is not a tab stop, so tabbing must pass over
        // it.
        root->Add(new CControlUI); // not a tab stop
        root->Add(TabStop(L"f"));
        // The window is created before the tree is attached, and painted once so the layout has
        // run before any forward tab.
        ASSERT_NE(nullptr, window.CreateShown(100, 100));
        window.Attach(root);
        window.PaintNow();
    }

    // Each step moves the focus once and records the name that holds it afterwards.
    std::vector<std::wstring> Walk(bool forward, int steps)
    {
        std::vector<std::wstring> seen;
        for (int i = 0; i < steps; ++i)
        {
            window.Manager().SetNextTabControl(forward);
            seen.push_back(FocusName(window.Manager()));
        }
        return seen;
    }

    CUiTestWindow window;
};

} // namespace

TEST_F(FocusTest, TabWalksNestedContainersInDocumentOrderAndWraps)
{
    // No control holds the focus at first, so the first tab lands on a, and the seventh wraps from
    // f back to a.
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c", L"d", L"e", L"f", L"a"}), Walk(true, 7));
}

TEST_F(FocusTest, ShiftTabWalksBackwardAndWrapsToTheLast)
{
    window.Manager().SetFocus(window.Manager().FindControl(L"a"));
    // Starting from a, Shift+Tab wraps to the last stop, f, and then walks back to a.
    EXPECT_EQ((std::vector<std::wstring>{L"f", L"e", L"d", L"c", L"b", L"a"}), Walk(false, 6));
}

TEST_F(FocusTest, TabKeyThroughMessageTranslation)
{
    // A Tab key press built by hand; TranslateMessage takes it and answers true.
    MSG msg = {window, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_TRUE(CPaintManagerUI::TranslateMessage(&msg));
    EXPECT_EQ(L"a", FocusName(window.Manager()));
    EXPECT_TRUE(CPaintManagerUI::TranslateMessage(&msg));
    EXPECT_EQ(L"b", FocusName(window.Manager()));
    // Moving the focus with the keyboard turns the focus indicator on.
    EXPECT_TRUE(window.Manager().IsNeedFocusIndicator());
    // Focus moves raise killfocus then setfocus with the new control as lParam.
    const auto& notes = window.Notifications();
    ASSERT_GE(notes.size(), 2u);
    // The second-last notification is the killfocus from a, and its lParam carries the control
    // that receives the focus next.
    const auto& kill = notes[notes.size() - 2];
    EXPECT_EQ(L"killfocus", kill.type);
    EXPECT_EQ(window.Manager().FindControl(L"a"), kill.sender);
    EXPECT_EQ(reinterpret_cast<LPARAM>(window.Manager().FindControl(L"b")), kill.lParam);
    EXPECT_EQ(L"setfocus", notes.back().type);
}

TEST_F(FocusTest, HiddenAndDisabledControlsAreSkippedAndLoseTheFocus)
{
    CPaintManagerUI& pm = window.Manager();
    pm.FindControl(L"c")->SetEnabled(false);
    pm.FindControl(L"e")->SetVisible(false);
    window.PaintNow(); // forward tabs wait for a pending layout
    // c is disabled and e is hidden, so both drop out of the walk.
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"d", L"f"}), Walk(true, 4));
    // A control hidden while it holds the focus loses it through the manager.
    CControlUI* f = pm.FindControl(L"f");
    f->SetVisible(false);
    EXPECT_EQ(nullptr, pm.GetFocus());
    // Focusing a hidden control takes the focus from the old one and leaves none.
    pm.SetFocus(pm.FindControl(L"a"));
    pm.SetFocus(f);
    EXPECT_EQ(nullptr, pm.GetFocus());
}

TEST_F(FocusTest, OnlyTheSelectedOptionOfAGroupIsATabStop)
{
    CPaintManagerUI& pm = window.Manager();
    // SetUp attached a CContainerUI as the root.
    auto* root = static_cast<CContainerUI*>(pm.GetRoot());
    COptionLike* options[3];
    for (int i = 0; i < 3; ++i)
    {
        options[i] = new COptionLike;
        options[i]->SetName((L"o" + std::to_wstring(i)).c_str());
        options[i]->SetSupportTabStop(true);
        root->Add(options[i]);
    }
    // Only o1 is selected, so o0 and o2 are skipped; from f the walk goes to o1 and then wraps to
    // a.
    options[1]->SetSel(true);
    window.PaintNow();
    pm.SetFocus(pm.FindControl(L"f"));
    EXPECT_EQ((std::vector<std::wstring>{L"o1", L"a"}), Walk(true, 2));
}

TEST_F(FocusTest, FocusIndicatorChangesAreAnnouncedOnce)
{
    CPaintManagerUI& pm = window.Manager();
    pm.SetNeedFocusIndicator(true);
    pm.SetNeedFocusIndicator(true);
    // The second call sets the same value, so no second notification is sent.
    EXPECT_EQ(1u, window.Count(L"focus_indicator_changed"));
    window.SendMessage(WM_CLOSE, 0, 0); // turns it off
    EXPECT_FALSE(pm.IsNeedFocusIndicator());
    // Closing the window turns the indicator off, which is the second change announced.
    EXPECT_EQ(2u, window.Count(L"focus_indicator_changed"));
}

TEST_F(FocusTest, ForwardTabWhileALayoutIsPendingRepaintsWithoutMoving)
{
    CPaintManagerUI& pm = window.Manager();
    pm.SetFocus(pm.FindControl(L"a"));
    // With a layout pending, a forward tab answers true but leaves the focus where it is.
    pm.NeedUpdate();
    EXPECT_TRUE(pm.SetNextTabControl(true));
    EXPECT_EQ(L"a", FocusName(pm));
    window.PaintNow(); // the layout runs
    EXPECT_TRUE(pm.SetNextTabControl(true));
    EXPECT_EQ(L"b", FocusName(pm));
}

TEST_F(FocusTest, SetFocusNeededPreparesTheControlForTheNextTab)
{
    CPaintManagerUI& pm = window.Manager();
    pm.SetFocus(pm.FindControl(L"f"));
    pm.SetFocusNeeded(pm.FindControl(L"d"));
    EXPECT_EQ(L"c", FocusName(pm)); // the tab stop before d, set without events
    window.PaintNow();
    // After the paint has run the layout, one forward tab lands on d.
    pm.SetNextTabControl(true);
    EXPECT_EQ(L"d", FocusName(pm));
}

TEST_F(FocusTest, RemoveFocusOnlyForTheFocusedControl)
{
    CPaintManagerUI& pm = window.Manager();
    pm.SetFocus(pm.FindControl(L"a"));
    // Removing the focus from a control that does not hold it changes nothing.
    pm.RemoveFocus(pm.FindControl(L"b"));
    EXPECT_EQ(L"a", FocusName(pm));
    pm.RemoveFocus(pm.FindControl(L"a"));
    EXPECT_EQ(nullptr, pm.GetFocus());
    EXPECT_EQ(window.Manager().FindControl(L"a"), window.Notifications().back().sender);
    // Taking the focus from a raises killfocus with a as the sender, and it is the last
    // notification.
    EXPECT_EQ(L"killfocus", window.Notifications().back().type);
}

TEST(FocusTabPages, CtrlTabSwitchesTheShallowestBarPreferringHorizontalOnATie)
{
    CHighDpi::SetScale(100);
    CUiTestWindow window;
    ASSERT_NE(nullptr, window.CreateShown(100, 100));
    auto* root = new CContainerUI;
    auto* level1 = new CContainerUI;
    auto* vertical = new CTabBarLike(L"VerticalTabBarUI");
    auto* horizontal = new CTabBarLike(L"HorizontalTabBarUI");
    auto* level1b = new CContainerUI;
    root->Add(level1);
    level1->Add(vertical);
    root->Add(level1b);
    level1b->Add(horizontal);
    window.Attach(root);
    // Both bars sit two levels below the root. Only the horizontal one is switched, backward, and
    // the vertical one receives no call.
    EXPECT_TRUE(window.Manager().SetNextTabPage(false));
    EXPECT_TRUE(vertical->switches.empty());
    EXPECT_EQ((std::vector<bool>{false}), horizontal->switches);
    // Switching the page also turns the focus indicator on.
    EXPECT_TRUE(window.Manager().IsNeedFocusIndicator());
}
