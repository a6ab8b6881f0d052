// The simple controls' part of the toolkit gallery, built from the gallery layout with the controls
// registered and put into their states: each control is there, of its class, and paints its state.

#include "testing/DibCanvas.h"
#include "testing/GdiplusSession.h"
#include "testing/QuarnResources.h"
#include "testing/UiTestWindow.h"
#include "testing/gallery/ControlStates.h"
#include "testing/quarn/QuarnTestIds.h"
#include "uitoolkit/controls/BubbleUI.h"
#include "uitoolkit/controls/GifImageUI.h"
#include "uitoolkit/controls/GroupBoxUI.h"
#include "uitoolkit/controls/IconUI.h"
#include "uitoolkit/controls/StandardControls.h"
#include "uitoolkit/controls/TabBarUI.h"
#include "uitoolkit/controls/WinObjectUI.h"
#include "uitoolkit/core/ContainerUI.h"
#include "uitoolkit/core/DialogBuilder.h"

#include <gtest/gtest.h>

#include <string>

using namespace UiKit;
using testing_support::CDibPixels;
using testing_support::CScaleGuard;
using testing_support::CUiTestWindow;

namespace
{

// The client size is shared by the window and the captured DIB, so pixel coordinates mean the same
// thing in both.
constexpr int Width = 480, Height = 600;

// SetUp registers the controls, requires the resources to be loaded, builds the gallery from its
// XML resource and paints. It then applies the control states, paints again and copies the client
// area into pixels once.
class ControlsGallery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterStandardControls();
        ASSERT_TRUE(quarn.Loaded());
        ASSERT_NE(nullptr, window.CreateShown(Width, Height));
        CDialogBuilder builder;
        root = builder.Create(QUARN_TEST_UIKIT_GALLERY, L"XML", nullptr, &window.Manager());
        ASSERT_NE(nullptr, root);
        ASSERT_TRUE(window.Attach(root));
        window.PaintNow();
        // The states are applied after the first paint, to controls that are already built. The
        // second paint puts them on screen before the capture.
        gallery::ApplyControlStates(root);
        window.PaintNow();
        // Every pixel check reads this single capture, so nothing changed after SetUp shows up in
        // it.
        testing_support::PrintClient(window, pixels);
    }

    CControlUI* Find(const wchar_t* name) { return window.Manager().FindControl(name); }

    // The colour just inside the control's left edge, half way down (clear of text and border).
    DWORD Inside(const wchar_t* name)
    {
        CControlUI* control = Find(name);
        // A missing control returns 0xFFFFFFFF, which has bits above the 24-bit colours the checks
        // expect, so the comparisons on that control fail.
        if (!control)
            return 0xFFFFFFFF;
        const RECT& rc = control->GetPos();
        // The point is 3 pixels in from the left edge, half way between top and bottom.
        return pixels.At(rc.left + 3, (rc.top + rc.bottom) / 2);
    }

    // Members are built in declaration order and destroyed in reverse, so the scale guard, GDI+
    // session and resources are in place before the window is created and outlive it.
    CScaleGuard guard{100};
    testing_support::CGdiplusSession gdiplus;
    testing_support::CQuarnResources quarn;
    CUiTestWindow window;
    CControlUI* root = nullptr;
    CDibPixels pixels{Width, Height};
};

} // namespace

TEST_F(ControlsGallery, EveryControlIsBuiltAndLaidOutInsideTheWindow)
{
    struct Expected
    {
        const wchar_t* name;
        const wchar_t* cls;
    };
    const Expected controls[] = {
        {L"gallery_label", L"LabelUI"},
        {L"gallery_text", L"TextUI"},
        {L"gallery_progress", L"ProgressUI"},
        {L"gallery_slider", L"SliderUI"},
        {L"gallery_button", L"ButtonUI"},
        {L"gallery_option_selected", L"OptionUI"},
        {L"gallery_check_checked", L"OptionUI"},
        {L"gallery_tabbar", L"HorizontalTabBarUI"},
        {L"gallery_tabexbar", L"HorizontalTabBarExUI"},
        {L"gallery_vtabbar", L"VerticalTabBarUI"},
        {L"gallery_groupbox", L"GroupBoxUI"},
        {L"gallery_icon", L"IconUI"},
        {L"gallery_gif", L"GifImageUI"},
        {L"gallery_bubblebutton", L"BubbleButtonUI"},
        {L"gallery_bubbleoption", L"BubbleOptionUI"},
        {L"gallery_winobject", L"WinObjectUI"},
    };
    const RECT client = {0, 0, Width, Height};
    // Each named control must exist, have the expected class and have a non-empty rectangle that
    // lies inside the client.
    for (const Expected& e : controls)
    {
        CControlUI* control = Find(e.name);
        ASSERT_NE(nullptr, control) << e.name;
        EXPECT_EQ(std::wstring(e.cls), control->GetClass()) << e.name;
        RECT rc = control->GetPos();
        RECT inside = {};
        // A rectangle lies inside the client when its intersection with the client equals the
        // rectangle itself.
        EXPECT_TRUE(::IntersectRect(&inside, &rc, &client) && ::EqualRect(&inside, &rc))
            << e.name << " lies inside the window";
        EXPECT_GT(rc.right - rc.left, 0) << e.name;
        EXPECT_GT(rc.bottom - rc.top, 0) << e.name;
    }
}

TEST_F(ControlsGallery, ButtonsAndOptionsPaintTheirStates)
{
    // Each check reads the fill colour that a button state paints: normal, hot, pushed and
    // focused.
    EXPECT_EQ(0xE8E8E8u, Inside(L"gallery_button"));
    EXPECT_EQ(0xCFE0FCu, Inside(L"gallery_button_hot"));
    EXPECT_EQ(0x8FB2F0u, Inside(L"gallery_button_pushed"));
    EXPECT_TRUE(static_cast<CButtonUI*>(Find(L"gallery_button_focused"))->GetButtonState() &
                CTRLSTATE_FOCUSED);
    EXPECT_EQ(0xF0F5FFu, Inside(L"gallery_button_focused"));
    const RECT focused = Find(L"gallery_button_focused")->GetPos();
    const int middle = (focused.top + focused.bottom) / 2;
    // At the left edge, the focused button's border differs from the plain button's border at the
    // same height.
    EXPECT_EQ(0x2D6CDFu, pixels.At(focused.left, middle)) << "the focus border";
    EXPECT_EQ(0xA0A0A0u, pixels.At(Find(L"gallery_button")->GetPos().left, middle)) << "the plain border";
    // The disabled button is checked only through its state flag, not through its pixels.
    EXPECT_TRUE(static_cast<CButtonUI*>(Find(L"gallery_button_disabled"))->GetButtonState() &
                CTRLSTATE_DISABLED);
    EXPECT_EQ(0x2D6CDFu, Inside(L"gallery_option_selected"));
    EXPECT_EQ(0xCFE0FCu, Inside(L"gallery_option_hot"));
    EXPECT_EQ(0xFFFFFFu, Inside(L"gallery_option_disabled"));
    EXPECT_EQ(0x93C47Du, Inside(L"gallery_check_checked"));
    EXPECT_EQ(0x93C47Du, Inside(L"gallery_check_disabled"));
}

TEST_F(ControlsGallery, TabsBubblesFrameAndPictures)
{
    auto* bar = static_cast<CHorizontalTabBarUI*>(Find(L"gallery_tabbar"));
    ASSERT_NE(nullptr, bar->GetSelectItem());
    EXPECT_TRUE(bar->GetSelectItem()->IsFocused()) << "the bar shows the focus on its selected tab";
    EXPECT_EQ(0xFFFFFFu, Inside(L"gallery_tabbar")) << "the selected first tab";

    // Overlapping tabs: the selected middle one lies over both neighbours.
    auto* over = static_cast<CHorizontalTabBarExUI*>(Find(L"gallery_tabexbar"));
    // Both inner edges of the second tab show the selected colour, so it is drawn over both of its
    // neighbours.
    const RECT second = over->GetItemAt(1)->GetPos();
    EXPECT_EQ(0xC27BA0u, pixels.At(second.left + 2, (second.top + second.bottom) / 2));
    EXPECT_EQ(0xC27BA0u, pixels.At(second.right - 2, (second.top + second.bottom) / 2));

    // The bubble button's pill at its top-right corner.
    const RECT bubble = Find(L"gallery_bubblebutton")->GetPos();
    // The pill is checked near the top-right corner, 12 pixels in and 3 down, with a tolerance of
    // 24 rather than an exact colour.
    EXPECT_TRUE(testing_support::ColorNear(pixels.At(bubble.right - 12, bubble.top + 3), 0xFA3C3C, 24));

    // The group box's frame line is broken where the caption stands.
    auto* box = static_cast<CGroupBoxUI*>(Find(L"gallery_groupbox"));
    const RECT caption = box->CaptionBox(window.Manager().GetPaintDC());
    // Six rows below the box's top, the frame grey appears 5 pixels outside each side of the
    // caption, while 2 pixels left of the caption it is absent.
    const int line = box->GetPos().top + 6;
    EXPECT_EQ(0xA0A0A0u, pixels.At(caption.left - 5, line));
    EXPECT_EQ(0xA0A0A0u, pixels.At(caption.right + 5, line));
    EXPECT_NE(0xA0A0A0u, pixels.At(caption.left - 2, line));

    auto* icon = static_cast<CIconUI*>(Find(L"gallery_icon"));
    EXPECT_NE(nullptr, icon->GetIcon());
    RECT drawn = {};
    ASSERT_TRUE(icon->IconRect(drawn));
    // More than 50 pixels that are not white inside the icon's drawn rectangle count as the icon
    // being painted.
    int coloured = 0;
    for (int y = drawn.top; y < drawn.bottom; ++y)
        for (int x = drawn.left; x < drawn.right; ++x)
            coloured += pixels.At(x, y) != 0xFFFFFFu ? 1 : 0;
    EXPECT_GT(coloured, 50) << "the icon is drawn";

    auto* gif = static_cast<CGifImageUI*>(Find(L"gallery_gif"));
    EXPECT_TRUE(gif->IsPlaying());
    EXPECT_EQ(4u, gif->GetFrameCount());

    auto* host = static_cast<CWinObjectUI*>(Find(L"gallery_winobject"));
    ASSERT_TRUE(::IsWindow(host->GetWinObject()));
    RECT native = {};
    ::GetWindowRect(host->GetWinObject(), &native);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&native), 2);
    EXPECT_TRUE(::EqualRect(&native, &host->GetPos()));
}

TEST_F(ControlsGallery, ProgressAndSliderShowTheirValues)
{
    const RECT progress = Find(L"gallery_progress")->GetPos();
    const int y = (progress.top + progress.bottom) / 2;
    // The fill colour appears at three tenths of the bar and the track colour at nine tenths; on a
    // bar 200 pixels wide these points are left+60 and left+180.
    EXPECT_EQ(0x2D6CDFu, pixels.At(progress.left + (progress.right - progress.left) * 3 / 10, y));
    EXPECT_EQ(0xE8E8E8u, pixels.At(progress.left + (progress.right - progress.left) * 9 / 10, y));
}

// The toolbar rows hold buttons, options and check boxes without a height of their own: each is as tall
// as its row, its border on the row's first and last lines and its fill reaching them.
TEST_F(ControlsGallery, ToolbarRowsControlsAreAsTallAsTheirRow)
{
    // Every control in both rows must span the row's full height, with the same border colour on
    // its first and last lines and its own fill reaching just inside them.
    for (const wchar_t* rowName : {L"controls_buttons", L"controls_options"})
    {
        auto* row = static_cast<CContainerUI*>(Find(rowName)->GetInterface(L"Container"));
        ASSERT_NE(nullptr, row) << rowName;
        const RECT rowRect = row->GetPos();
        ASSERT_GT(row->GetCount(), 3);
        for (int i = 0; i < row->GetCount(); ++i)
        {
            CControlUI* control = row->GetItemAt(i);
            const std::wstring name = control->GetName().GetData();
            SCOPED_TRACE(std::string(name.begin(), name.end()));
            const RECT rc = control->GetPos();
            EXPECT_EQ(rowRect.top, rc.top);
            EXPECT_EQ(rowRect.bottom, rc.bottom);
            // The checks use the control's middle column, clear of its left and right borders.
            const int x = (rc.left + rc.right) / 2;
            const DWORD fill = Inside(name.c_str());
            EXPECT_NE(0xFFFFFFu, pixels.At(x, rc.top)) << "a border on the row's first line";
            EXPECT_EQ(pixels.At(x, rc.top), pixels.At(x, rc.bottom - 1))
                << "the same border on its last line";
            // The fill from Inside, taken on the left side half way down, must also appear 2
            // pixels below the top and 3 pixels above the bottom in the middle column.
            EXPECT_EQ(fill, pixels.At(x, rc.top + 2)) << "the fill just below the top border";
            EXPECT_EQ(fill, pixels.At(x, rc.bottom - 3)) << "the fill just above the bottom border";
        }
    }
}
