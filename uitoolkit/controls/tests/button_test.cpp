// Buttons: attributes, state transitions from sent mouse and keyboard messages, "click" and painted states.

#include "testing/UiTestWindow.h"
#include "uitoolkit/controls/ButtonUI.h"
#include "uitoolkit/core/StackLayouts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace UiKit;
using testing_support::CDibPixels;
using testing_support::CUiTestWindow;

namespace
{
// Drives one 40-pixel-high button inside a black 200 × 100 window by sending mouse and keyboard
// messages. It reads the button's state both from GetButtonState and from the background painted
// at (3, 3), whose colour differs for normal, hot, pushed and focused. At packs client coordinates
// into the LPARAM form that mouse messages use; y 80 lies below the button, in the black root.
// Click counts come from the window's record of notifications, so within a test each expected
// count is a running total.
LPARAM At(int x, int y)
{
    return MAKELPARAM(x, y);
}

class ButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* root = new CVerticalLayoutUI;
        root->SetBkColor(0xFF000000);
        button = new CButtonUI;
        button->SetFixedHeight(40);
        button->ApplyAttributeList(L"bkcolor=\"#FFFFFFFF\" hotbkcolor=\"#FFFF0000\" pushedbkcolor=\"#FF00FF00\" "
                                   L"focusedbkcolor=\"#FF0000FF\" text=\"OK\"");
        root->Add(button);
        ASSERT_NE(nullptr, window.CreateShown(200, 100));
        window.Attach(root);
        window.PaintNow();
    }

    // Prints the whole client area and samples (3, 3), which lies inside the button, so the result
    // is the current state's background as RGB without alpha.
    DWORD Colour()
    {
        CDibPixels pixels(200, 100);
        testing_support::PrintClient(window, pixels);
        return pixels.At(3, 3);
    }

    void Key(UINT message, WPARAM key) { window.SendMessage(message, key, 0); }

    // Declared before the window, so the scale is 100 when the window and the button are created.
    testing_support::CScaleGuard guard{100};
    CUiTestWindow window;
    CButtonUI* button = nullptr;
};
} // namespace

TEST(ButtonAttributes, ColoursFlagsAndDefaults)
{
    CButtonUI button;
    EXPECT_EQ(UINT(DT_SINGLELINE | DT_VCENTER | DT_CENTER), button.GetTextStyle());
    EXPECT_EQ(std::wstring(L"ButtonUI"), button.GetClass());
    EXPECT_EQ(&button, button.GetInterface(L"Button"));
    EXPECT_EQ(&button, button.GetInterface(L"Label"));
    button.ApplyAttributeList(L"hotfont=\"3\" normalimage=\"a.png\" foreimage=\"f.png\" showhandcursor=\"true\"");
    EXPECT_EQ(3, button.GetHotFont());
    EXPECT_EQ(std::wstring(L"a.png"), button.GetNormalImage());
    EXPECT_EQ(std::wstring(L"f.png"), button.GetForeImage());
    // Enabled, the button has tab stop, cursor and pointer-input flags. Disabling it drops the
    // last two, and turning off the keyboard then drops the tab stop as well.
    EXPECT_EQ(UINT(CTRLFLAG_TABSTOP | CTRLFLAG_SETCURSOR | CTRLFLAG_POINTERINPUT), button.GetControlFlags());
    button.SetEnabled(false);
    EXPECT_EQ(UINT(CTRLFLAG_TABSTOP), button.GetControlFlags());
    button.SetKeyboardEnabled(false);
    EXPECT_EQ(0u, button.GetControlFlags());
    // A focused button wants space releases and return presses, but not the release of other keys
    // such as the down arrow.
    EXPECT_TRUE(button.IsMsgFocusControlWant(WM_KEYUP, VK_SPACE, 0));
    EXPECT_TRUE(button.IsMsgFocusControlWant(WM_KEYDOWN, VK_RETURN, 0));
    EXPECT_FALSE(button.IsMsgFocusControlWant(WM_KEYUP, VK_DOWN, 0));
}

TEST_F(ButtonTest, ClickNeedsPressAndReleaseInside)
{
    window.SendMessage(WM_MOUSEMOVE, 0, At(10, 10));
    EXPECT_EQ(0xFF0000u, Colour()); // hot
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
    EXPECT_TRUE(button->GetButtonState() & CTRLSTATE_PUSHED);
    EXPECT_EQ(0x00FF00u, Colour()); // pushed
    // Leaving the button with the mouse still down drops the pushed state, and releasing outside
    // it gives no click.
    window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(10, 80));
    EXPECT_FALSE(button->GetButtonState() & CTRLSTATE_PUSHED);
    window.SendMessage(WM_LBUTTONUP, 0, At(10, 80));
    EXPECT_EQ(0u, window.Count(L"click"));

    window.SendMessage(WM_MOUSEMOVE, 0, At(10, 10));
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
    window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(10, 80));
    // Moving back in before the release restores the press, so this release counts as a click and
    // leaves neither the pushed nor the captured bit set.
    window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(12, 12)); // back in before the release
    window.SendMessage(WM_LBUTTONUP, 0, At(12, 12));
    EXPECT_EQ(1u, window.Count(L"click"));
    EXPECT_EQ(0u, button->GetButtonState() & (CTRLSTATE_PUSHED | CTRLSTATE_CAPTURED));
}

TEST_F(ButtonTest, KeysActivateOnReleaseAndDownOnlyForDropDown)
{
    button->SetFocus();
    EXPECT_EQ(0x0000FFu, Colour()); // focused
    Key(WM_KEYDOWN, VK_SPACE);
    EXPECT_EQ(0u, window.Count(L"click"));
    Key(WM_KEYUP, VK_SPACE);
    EXPECT_EQ(1u, window.Count(L"click"));
    Key(WM_KEYUP, VK_RETURN); // a release without its press reaches nobody
    EXPECT_EQ(1u, window.Count(L"click"));
    Key(WM_KEYDOWN, VK_RETURN);
    Key(WM_KEYUP, VK_RETURN);
    EXPECT_EQ(2u, window.Count(L"click"));

    // A VK_DOWN key release given straight to Event clicks only once the button is a drop-down, so
    // the count goes from 2 to 3.
    TEventUI down = {};
    down.Type = UIEVT_KEYUP;
    down.chKey = VK_DOWN;
    button->Event(down);
    EXPECT_EQ(2u, window.Count(L"click"));
    button->SetDropdownButton(true);
    button->Event(down);
    EXPECT_EQ(3u, window.Count(L"click"));
}

TEST_F(ButtonTest, DisabledButtonReportsEnterAndLeaveButShowsNoHotState)
{
    button->SetEnabled(false);
    window.SendMessage(WM_MOUSEMOVE, 0, At(10, 10));
    // A disabled button still reports entering and leaving. The hot bit and the hot colour stay
    // off, and a press followed by a release gives no click.
    window.SendMessage(WM_MOUSEMOVE, 0, At(10, 80));
    EXPECT_EQ(1u, window.Count(L"mouseenter"));
    EXPECT_EQ(1u, window.Count(L"mouseleave"));
    window.SendMessage(WM_MOUSEMOVE, 0, At(10, 10));
    EXPECT_EQ(0u, button->GetButtonState() & CTRLSTATE_HOT);
    EXPECT_EQ(0xFFFFFFu, Colour());
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
    window.SendMessage(WM_LBUTTONUP, 0, At(10, 10));
    EXPECT_EQ(0u, window.Count(L"click"));
}

TEST_F(ButtonTest, DisablingClearsTheState)
{
    window.SendMessage(WM_MOUSEMOVE, 0, At(10, 10));
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
    ASSERT_NE(0u, button->GetButtonState());
    // Disabling the button while it is hot and pushed resets every state bit to 0.
    button->SetEnabled(false);
    EXPECT_EQ(0u, button->GetButtonState());
}
