// Progress bars and sliders: ranges, the painted fill, keys, wheel, drags and "valuechanged".

#include "testing/UiTestWindow.h"
#include "uitoolkit/controls/ProgressUI.h"
#include "uitoolkit/controls/SliderUI.h"
#include "uitoolkit/controls/StandardControls.h"
#include "uitoolkit/core/StackLayouts.h"

#include <gtest/gtest.h>

#include <string>

using namespace UiKit;
using testing_support::CDibPixels;
using testing_support::CUiTestWindow;

namespace
{
// Packs client-area coordinates into the LPARAM that mouse messages carry; rows 20 to 39 of the
// window belong to the slider.
LPARAM At(int x, int y)
{
    return MAKELPARAM(x, y);
}

// A 200 x 20 progress bar over a 200 x 20 slider (thumb 10 x 10, range 0..100).
class SliderTest : public ::testing::Test
{
protected:
    // The vertical layout stacks the two 20-pixel controls in a 200 x 40 window, so the progress
    // bar covers rows 0 to 19 and the slider rows 20 to 39.
    void SetUp() override
    {
        auto* root = new CVerticalLayoutUI;
        progress = new CProgressUI;
        progress->ApplyAttributeList(L"height=\"20\" bkcolor=\"#FFFFFFFF\" forecolor=\"#FFFF0000\"");
        slider = new CSliderUI;
        slider->ApplyAttributeList(L"height=\"20\" bkcolor=\"#FFFFFFFF\" forecolor=\"#FF0000FF\"");
        root->Add(progress);
        root->Add(slider);
        ASSERT_NE(nullptr, window.CreateShown(200, 40));
        window.Attach(root);
        window.PaintNow();
        // Notifications from creation and the first paint are dropped so each test counts only
        // what it causes.
        window.Notifications().clear();
    }

    // Prints the whole client area into a fresh DIB on every call, so the pixel reflects the
    // current state; the returned colour has no alpha byte.
    DWORD PixelAt(int x, int y)
    {
        CDibPixels pixels(200, 40);
        testing_support::PrintClient(window, pixels);
        return pixels.At(x, y);
    }

    // Delivers the key straight to the slider's Event handler, without needing window focus.
    void Key(wchar_t key)
    {
        TEventUI event = {};
        event.Type = UIEVT_KEYDOWN;
        event.chKey = key;
        slider->Event(event);
    }

    // The wheel direction travels in wParam as an SB_LINEUP or SB_LINEDOWN code.
    void Wheel(WPARAM code)
    {
        TEventUI event = {};
        event.Type = UIEVT_SCROLLWHEEL;
        event.wParam = code;
        slider->Event(event);
    }

    // Declared before the window, so the scale is set before the window is built and restored only
    // after it is destroyed.
    testing_support::CScaleGuard guard{100};
    CUiTestWindow window;
    CProgressUI* progress = nullptr;
    CSliderUI* slider = nullptr;
};
} // namespace

TEST(ProgressAttributes, ValuesAndOrder)
{
    testing_support::CScaleGuard guard(100);
    RegisterStandardControls();
    CControlUI* made = CPaintManagerUI::CreateControl(L"Slider");
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(std::wstring(L"SliderUI"), made->GetClass());
    // A slider made by name still answers the Progress interface.
    EXPECT_NE(nullptr, made->GetInterface(L"Progress"));
    delete made;

    CProgressUI progress;
    EXPECT_EQ(UINT(DT_SINGLELINE | DT_CENTER), progress.GetTextStyle());
    EXPECT_EQ(12, progress.GetFixedHeight());
    progress.ApplyAttributeList(L"value=\"150\" max=\"200\" min=\"5\" hor=\"false\" isstretchfore=\"false\" "
                                L"forecolor=\"#FF102030\" foreimage=\"bar.png\"");
    EXPECT_EQ(0, progress.GetValue()); // given before "max": outside the range then
    EXPECT_EQ(200, progress.GetMaxValue());
    EXPECT_EQ(5, progress.GetMinValue());
    EXPECT_FALSE(progress.IsHorizontal());
    EXPECT_FALSE(progress.IsStretchForeImage());
    EXPECT_EQ(0xFF102030u, progress.GetForeColor());
    EXPECT_EQ(std::wstring(L"bar.png"), progress.GetForeImage());
    // 201 lies above the maximum of 200, so it is rejected and the value stays 0.
    progress.SetValue(201);
    EXPECT_EQ(0, progress.GetValue());
    progress.SetValue(120);
    EXPECT_EQ(120, progress.GetValue());
}

TEST_F(SliderTest, FillFollowsTheValueAndAnEmptyRangeIsWidened)
{
    // 50 of 0..100 across 200 pixels fills up to about x = 100, so x = 90 is red and x = 110 is
    // still white.
    progress->SetValue(50);
    EXPECT_EQ(0xFF0000u, PixelAt(90, 10));
    EXPECT_EQ(0xFFFFFFu, PixelAt(110, 10));
    progress->SetMinValue(10);
    // Setting max equal to min widens the range by one, to 10..11.
    progress->SetMaxValue(10);
    progress->SetValue(10);
    EXPECT_EQ(0xFFFFFFu, PixelAt(5, 10)); // 10 of 10..11: nothing filled
    EXPECT_EQ(11, progress->GetMaxValue());
}

TEST_F(SliderTest, EmptyRangeDoesNotBreakTheThumbOrTheMouse)
{
    slider->SetMinValue(50);
    slider->SetMaxValue(50);
    slider->SetValue(50);
    // With an empty range the thumb sits at the left edge, and a drag across the track must leave
    // the value at 50.
    const RECT thumb = slider->GetThumbRect(true);
    EXPECT_EQ(0, thumb.left);
    window.SendMessage(WM_MOUSEMOVE, 0, At(5, 30));
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 30));
    window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(100, 30));
    window.SendMessage(WM_LBUTTONUP, 0, At(100, 30));
    EXPECT_EQ(50, slider->GetValue());
    // Painting the empty-range slider must also complete without failing.
    PixelAt(5, 30);
}

TEST_F(SliderTest, KeysMoveByTheLogicalStepAndTheWheelByThePixelStep)
{
    // Overrides the fixture's 100 for this test, so the pixel step used by the wheel is 2 x 1.5 =
    // 3.
    testing_support::CScaleGuard scale(150);
    slider->SetValue(10);
    slider->SetAttribute(L"step", L"2");
    Key(VK_RIGHT);
    EXPECT_EQ(12, slider->GetValue());
    // VK_UP lowers the value, here from 12 back to 10.
    Key(VK_UP);
    EXPECT_EQ(10, slider->GetValue());
    Wheel(SB_LINEUP);
    EXPECT_EQ(13, slider->GetValue());
    Wheel(SB_LINEDOWN);
    EXPECT_EQ(10, slider->GetValue());
    Key(L'A');
    // Only the two keys and two wheel steps notify; SetValue, SetAttribute and the unhandled 'A'
    // add nothing.
    EXPECT_EQ(4u, window.Count(L"valuechanged"));
}

TEST_F(SliderTest, DisabledSliderIgnoresKeysWheelAndMouse)
{
    slider->SetValue(10);
    slider->SetEnabled(false);
    Key(VK_RIGHT);
    Wheel(SB_LINEUP);
    window.SendMessage(WM_MOUSEMOVE, 0, At(22, 30));
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(22, 30));
    window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(150, 30));
    window.SendMessage(WM_LBUTTONUP, 0, At(150, 30));
    EXPECT_EQ(10, slider->GetValue());
    EXPECT_EQ(0u, window.Count(L"valuechanged"));
    // No hot or pushed flags remain after mouse input on the disabled control.
    EXPECT_EQ(0u, slider->GetButtonState());
}

TEST_F(SliderTest, DragReportsEveryMoveAndReleaseAtTheEdgeGivesTheMaximum)
{
    // The thumb's centre is used as the press point so the drag starts on the thumb.
    const RECT thumb = slider->GetThumbRect(true);
    const int x = (thumb.left + thumb.right) / 2;
    const int y = (thumb.top + thumb.bottom) / 2;
    window.SendMessage(WM_MOUSEMOVE, 0, At(x, y));
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(105, y));
    const int dragged = slider->GetValue();
    EXPECT_GT(dragged, 40);
    EXPECT_LT(dragged, 60);
    window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(105, y)); // same place: reported again
    EXPECT_EQ(2u, window.Count(L"valuechanged"));
    // Row 39 is the slider's last row; x = 60, left of the thumb, shows the blue fill.
    EXPECT_EQ(0x0000FFu, PixelAt(60, 39));
    window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(199, y));
    window.SendMessage(WM_LBUTTONUP, 0, At(199, y));
    // Releasing at x = 199, the slider's right edge, gives the maximum of 100.
    EXPECT_EQ(100, slider->GetValue());
    EXPECT_EQ(3u, window.Count(L"valuechanged")); // the release found the value already there
}
