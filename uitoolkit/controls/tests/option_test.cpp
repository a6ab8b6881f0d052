// Options and check boxes: groups across containers, toggling, arrow keys and "selectchanged".

#include "testing/UiTestWindow.h"
#include "uitoolkit/controls/OptionUI.h"
#include "uitoolkit/controls/StandardControls.h"
#include "uitoolkit/core/StackLayouts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace UiKit;
using testing_support::CDibPixels;
using testing_support::CUiTestWindow;

namespace
{
// Packs client coordinates into the LPARAM of a mouse message.
LPARAM At(int x, int y)
{
    return MAKELPARAM(x, y);
}

// Three grouped options in two containers (a, b | c) and a free option d, 50 pixels wide each.
class OptionTest : public ::testing::Test
{
protected:
    // `first` is 100 wide and holds a at x 0..50 and b at 50..100; `second` holds c at 100..150; d
    // follows at 150..200. So Click(10) hits a, Click(60) b, Click(120) c and Click(160) d.
    void SetUp() override
    {
        auto* root = new CHorizontalLayoutUI;
        auto* first = new CHorizontalLayoutUI;
        auto* second = new CHorizontalLayoutUI;
        first->SetFixedWidth(100);
        second->SetFixedWidth(50);
        a = Make(L"group=\"g\" selected=\"true\"");
        b = Make(L"group=\"g\"");
        c = Make(L"group=\"g\"");
        d = Make(L"selectedbkcolor=\"#FF00FF00\"");
        first->Add(a);
        first->Add(b);
        second->Add(c);
        root->Add(first);
        root->Add(second);
        root->Add(d);
        ASSERT_NE(nullptr, window.CreateShown(200, 40));
        window.Attach(root);
        // Painting lays the window out so the clicks hit. The notifications sent while building
        // are then cleared.
        window.PaintNow();
        window.Notifications().clear();
    }

    COptionUI* Make(const wchar_t* attributes)
    {
        auto* option = new COptionUI;
        option->SetFixedWidth(50);
        // Every option is white, and red when selected. The attributes applied after can override
        // this, as d does with a green selected colour.
        option->ApplyAttributeList(L"bkcolor=\"#FFFFFFFF\" selectedbkcolor=\"#FFFF0000\" text=\"o\"");
        option->ApplyAttributeList(attributes);
        return option;
    }

    void Click(int x)
    {
        window.SendMessage(WM_MOUSEMOVE, 0, At(x, 10));
        window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(x, 10));
        window.SendMessage(WM_LBUTTONUP, 0, At(x, 10));
    }

    // The selection notifications in their order, without the mouse and focus ones.
    std::vector<std::wstring> Reports()
    {
        std::vector<std::wstring> types;
        for (const std::wstring& type : window.NotificationTypes())
            if (type == L"click" || type == L"selectchanged")
                types.push_back(type);
        return types;
    }

    // The key goes straight to the option's Event, whether or not that option has focus.
    void KeyTo(COptionUI* option, wchar_t key)
    {
        TEventUI event = {};
        event.Type = UIEVT_KEYDOWN;
        event.chKey = key;
        option->Event(event);
    }

    testing_support::CScaleGuard guard{100};
    CUiTestWindow window;
    COptionUI *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
};
} // namespace

TEST_F(OptionTest, OneSelectedAcrossContainersAndOnlyTheNewOneReports)
{
    EXPECT_TRUE(a->IsSelected());
    // x = 120 lies in `second`, so one group spans both containers: selecting c deselects a in the
    // other container.
    Click(120); // c, in the other container
    EXPECT_TRUE(c->IsSelected());
    EXPECT_FALSE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    const std::vector<std::wstring> expected = {L"click", L"selectchanged"};
    EXPECT_EQ(expected, Reports());
    EXPECT_EQ(c, window.Notifications().back().sender);

    CDibPixels pixels(200, 40);
    testing_support::PrintClient(window, pixels);
    // Pixels are compared as RGB without alpha: a is back to its white background, c shows its red
    // selected one.
    EXPECT_EQ(0xFFFFFFu, pixels.At(3, 3));   // a, no longer selected
    EXPECT_EQ(0xFF0000u, pixels.At(103, 3)); // c, selected
}

TEST_F(OptionTest, ClickingTheSelectedGroupOptionKeepsIt)
{
    // Clicking the option that is already selected in its group keeps it selected and sends no
    // "selectchanged".
    Click(10);
    EXPECT_TRUE(a->IsSelected());
    const std::vector<std::wstring> expected = {L"click"};
    EXPECT_EQ(expected, Reports());
}

TEST_F(OptionTest, FreeOptionTogglesAndReportsBothWays)
{
    Click(160);
    EXPECT_TRUE(d->IsSelected());
    CDibPixels pixels(200, 40);
    testing_support::PrintClient(window, pixels);
    EXPECT_EQ(0x00FF00u, pixels.At(163, 3));
    Click(160);
    EXPECT_FALSE(d->IsSelected());
    const std::vector<std::wstring> expected = {L"click", L"selectchanged", L"click", L"selectchanged"};
    EXPECT_EQ(expected, Reports());
    testing_support::PrintClient(window, pixels);
    EXPECT_EQ(0xFFFFFFu, pixels.At(163, 3));
}

TEST_F(OptionTest, SilentSelectionTellsNobody)
{
    // Selecting b deselects a as usual, but sends no notification at all.
    b->SelectedWithoutNotify(true);
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(window.Notifications().empty());
}

TEST_F(OptionTest, ArrowKeysWalkTheGroupAndStopAtItsEnds)
{
    // The group's order is a, b, c.
    KeyTo(a, VK_LEFT); // first of the group: nothing moves
    EXPECT_TRUE(a->IsSelected());
    KeyTo(a, VK_RIGHT);
    EXPECT_TRUE(b->IsSelected());
    b->SetEnabled(false);
    // b is disabled, so Up from c finds nothing before it to select and c takes the selection
    // itself.
    KeyTo(c, VK_UP); // b is disabled: c takes the selection itself
    // Down from a skips the disabled b and leaves c selected.
    KeyTo(a, VK_DOWN);
    EXPECT_TRUE(c->IsSelected());
    KeyTo(c, VK_RIGHT); // last of the group
    EXPECT_TRUE(c->IsSelected());
    KeyTo(d, VK_RIGHT); // no group
    EXPECT_FALSE(d->IsSelected());
}

TEST_F(OptionTest, DisablingKeepsOnlyTheSelectedBit)
{
    window.SendMessage(WM_MOUSEMOVE, 0, At(10, 10));
    ASSERT_TRUE(a->GetButtonState() & CTRLSTATE_HOT);
    // The mouse over a made it hot; disabling clears every state bit but the selected one.
    a->SetEnabled(false);
    EXPECT_EQ(UINT(CTRLSTATE_SELECTED), a->GetButtonState());
}

TEST_F(OptionTest, LeavingTheGroupUngroupsTheOption)
{
    // b leaves group "g", which keeps a and c. Clicking b then selects it without deselecting a.
    b->SetGroup(nullptr);
    Click(60);
    EXPECT_TRUE(b->IsSelected());
    EXPECT_TRUE(a->IsSelected()); // b no longer belongs to the group
    EXPECT_EQ(2u, window.Manager().GetOptionGroup(L"g")->GetSize());
}

TEST(OptionAttributes, CheckBoxIsAnOptionAndSelectedTakesOnlyTrue)
{
    // The standard controls must be registered before CreateControl can make one by name;
    // "CheckBox" gives a control of class OptionUI.
    RegisterStandardControls();
    CControlUI* made = CPaintManagerUI::CreateControl(L"CheckBox");
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(std::wstring(L"OptionUI"), made->GetClass());
    EXPECT_NE(nullptr, made->GetInterface(L"Option"));
    EXPECT_NE(nullptr, made->GetInterface(L"Button"));
    delete made;

    CCheckBoxUI box;
    // "True" with a capital letter is not taken as true, so the box stays unchecked.
    box.SetAttribute(L"selected", L"True");
    EXPECT_FALSE(box.GetCheck());
    box.SetCheck(true);
    EXPECT_TRUE(box.GetCheck());
    box.ApplyAttributeList(L"group=\"x\" selectedfont=\"2\" selectedtextcolor=\"FF010203\"");
    EXPECT_EQ(std::wstring(L"x"), box.GetGroup());
}
