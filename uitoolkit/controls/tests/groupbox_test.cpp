// Group boxes: the caption's place for each alignment, the frame left out behind it, the clip given
// back to what paints after the frame, and the attribute vocabulary.

#include "testing/GdiplusSession.h"
#include "testing/QuarnResources.h"
#include "testing/UiTestWindow.h"
#include "uitoolkit/controls/GroupBoxUI.h"
#include "uitoolkit/controls/StandardControls.h"

#include <gtest/gtest.h>

#include <string>

using namespace UiKit;
using testing_support::CDibPixels;
using testing_support::CUiTestWindow;

namespace
{

constexpr int Width = 200, Height = 80;
constexpr DWORD Green = 0x00FF00; // the frame's top edge (nine.png: green top middle part)
constexpr DWORD Gray = 0x808080;  // its bottom edge
// The frame: nine.png's 10-pixel edges around a hole.
constexpr const wchar_t* Frame =
    L"bkimage=\"res='RENDER_NINE.PNG' restype='QXIMGRES' corner='10,10,10,10' hole='true'\"";

class GroupBoxTest : public ::testing::Test
{
protected:
    // The colours and the frame are applied as two separate attribute lists before the box becomes
    // the window's root.
    void SetUp() override
    {
        ASSERT_TRUE(quarn.Loaded());
        box = new CGroupBoxUI;
        box->ApplyAttributeList(L"bkcolor=\"#FFFFFFFF\" textcolor=\"#FF000000\"");
        box->ApplyAttributeList(Frame);
        ASSERT_NE(nullptr, window.CreateShown(Width, Height));
        window.Attach(box);
        window.PaintNow();
    }

    // The caption's rectangle, measured with the manager's paint DC.
    RECT Caption() { return box->CaptionBox(window.Manager().GetPaintDC()); }

    void Paint()
    {
        // Clearing to 0 first, so pixels that PrintClient does not paint read black and not the
        // previous case's colours.
        pixels.Fill(0);
        testing_support::PrintClient(window, pixels);
    }

    // How many pixels of row y between x0 and x1 (exclusive) have the colour.
    int CountInRow(int y, int x0, int x1, DWORD colour)
    {
        int count = 0;
        for (int x = x0; x < x1; ++x)
            count += pixels.At(x, y) == colour ? 1 : 0;
        return count;
    }

    testing_support::CScaleGuard guard{100};
    testing_support::CGdiplusSession gdiplus;
    testing_support::CQuarnResources quarn;
    CUiTestWindow window;
    CGroupBoxUI* box = nullptr;
    // One buffer of window size, reused by every Paint.
    CDibPixels pixels{Width, Height};
};

} // namespace

TEST_F(GroupBoxTest, TheFrameIsLeftOutBehindTheCaptionForEachAlignment)
{
    struct Case
    {
        const wchar_t* attributes;
        int row;          // a row of the frame's edge that the caption crosses
        DWORD edge;       // the edge's colour
        int expectedLeft; // -1: centred, -2: right-aligned, else the caption's left edge
    };
    // Rows 3 and Height - 3 lie inside the frame's 10-pixel top and bottom edges.
    const Case cases[] = {
        {L"align=\"left\" valign=\"top\" textpadding=\"20,0,20,0\"", 3, Green, 20},
        {L"align=\"center\" valign=\"top\"", 3, Green, -1},
        {L"align=\"right\" valign=\"top\" textpadding=\"0,0,20,0\"", 3, Green, -2},
        {L"align=\"left\" valign=\"bottom\" textpadding=\"30,0,0,0\"", Height - 3, Gray, 30},
        // Centred vertically the caption is drawn in the middle, yet the frame is left out at the top.
        {L"align=\"center\" valign=\"vcenter\"", 3, Green, -1},
    };
    box->SetText(L"Caption");
    for (const Case& c : cases)
    {
        // The padding is reset, since cases without textpadding would otherwise keep the previous
        // case's padding.
        box->SetTextPadding(RECT{0, 0, 0, 0});
        box->ApplyAttributeList(c.attributes);
        Paint();
        const RECT caption = Caption();
        // The caption may use the width between the scaled paddings. Centring halves the free
        // space with integer division: with no padding and a caption 60 wide, left is (200 - 60) /
        // 2 = 70.
        const RECT area = {box->GetTextPadding(true).left, 0, Width - box->GetTextPadding(true).right,
                           Height};
        const int width = caption.right - caption.left;
        // Rules out an empty caption measure before any position is compared.
        ASSERT_GT(width, 20) << c.attributes;
        if (c.expectedLeft == -1)
            EXPECT_EQ(area.left + (area.right - width - area.left) / 2, caption.left) << c.attributes;
        else if (c.expectedLeft == -2)
            EXPECT_EQ(area.right, caption.right) << c.attributes;
        else
            EXPECT_EQ(c.expectedLeft, caption.left) << c.attributes;
        // The gap in the edge covers caption.left - 3 up to caption.right + 2; the two pixels just
        // outside it, at left - 4 and right + 3, are checked to still have the edge colour.
        EXPECT_EQ(0, CountInRow(c.row, caption.left - 3, caption.right + 3, c.edge)) << c.attributes;
        EXPECT_EQ(pixels.At(caption.left - 4, c.row), c.edge) << c.attributes;
        EXPECT_EQ(pixels.At(caption.right + 3, c.row), c.edge) << c.attributes;
    }
}

TEST_F(GroupBoxTest, AnEmptyCaptionLeavesTheFrameWhole)
{
    Paint();
    // Without a caption, the whole top edge between the 10-pixel corners is green: 200 - 20 = 180
    // pixels.
    EXPECT_EQ(Width - 20, CountInRow(3, 10, Width - 10, Green));
    const RECT caption = Caption();
    EXPECT_TRUE(::IsRectEmpty(&caption));
}

TEST_F(GroupBoxTest, WhatPaintsAfterTheFrameIsNotCutByTheCaption)
{
    // The border and a child painted over the caption's place, after the frame.
    box->ApplyAttributeList(L"text=\"Caption\" align=\"center\" bordercolor=\"#FF0000FF\" bordersize=\"1\" "
                            L"inset=\"0,2,0,72\"");
    auto* child = new CControlUI;
    child->SetBkColor(0xFFFF00FF);
    box->Add(child);
    window.PaintNow();
    Paint();
    const RECT caption = Caption();
    // A caption bottom past 6 means row 4 falls within the caption's rows, where the frame is left
    // out.
    ASSERT_GT(caption.bottom, 6);
    const int middle = (caption.left + caption.right) / 2;
    EXPECT_EQ(0xFF00FFu, pixels.At(middle, 4)) << "the child paints whole";
    EXPECT_EQ(0x0000FFu, pixels.At(middle, 0)) << "so does the border";
}

TEST_F(GroupBoxTest, AFrameThatFailsToDrawIsDropped)
{
    box->SetBkImage(L"res='NO_SUCH.PNG' restype='QXIMGRES'");
    Paint();
    // A background image that fails to draw is cleared, so GetBkImage returns an empty string.
    EXPECT_EQ(std::wstring(), std::wstring(box->GetBkImage()));
}

TEST(GroupBoxAttributes, VocabularyAndDefaults)
{
    // At 150% the scaled getters multiply: padding 2 gives 3, 8 gives 12, and an inset of 1 is
    // reported as 2.
    testing_support::CScaleGuard guard(150);
    RegisterStandardControls();
    CControlUI* made = CPaintManagerUI::CreateControl(L"GroupBox");
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(std::wstring(L"GroupBoxUI"), made->GetClass());
    EXPECT_EQ(made, made->GetInterface(L"GroupBox"));
    EXPECT_NE(nullptr, made->GetInterface(L"Container"));
    delete made;

    CGroupBoxUI box;
    // The defaults are no style bits and font -1.
    EXPECT_EQ(0u, box.GetTextStyle());
    EXPECT_EQ(-1, box.GetFont());
    struct Case
    {
        const wchar_t* name;
        const wchar_t* value;
        UINT set;
        UINT clear;
    };
    // Within one attribute, a later word overrides an earlier one, as in "center right". For
    // "nonsense", set and clear are both zero, so that case only passes the value through
    // SetAttribute.
    const Case cases[] = {
        {L"align", L"center", DT_CENTER, DT_RIGHT},
        {L"align", L"center right", DT_RIGHT, DT_CENTER},
        {L"align", L"left", 0, DT_CENTER | DT_RIGHT},
        {L"align", L"multiline", DT_WORDBREAK, DT_SINGLELINE},
        {L"align", L"singleline", DT_SINGLELINE, DT_WORDBREAK},
        {L"valign", L"vcenter", DT_VCENTER, DT_BOTTOM},
        {L"valign", L"bottom", DT_BOTTOM, DT_VCENTER},
        {L"valign", L"top", 0, DT_VCENTER | DT_BOTTOM},
        {L"valign", L"nonsense", 0, 0},
    };
    for (const Case& c : cases)
    {
        // The cases run in order on one box, so each starts from the style the previous case left.
        box.SetAttribute(c.name, c.value);
        EXPECT_EQ(c.set, box.GetTextStyle() & c.set) << c.name << L"=" << c.value;
        EXPECT_EQ(0u, box.GetTextStyle() & c.clear) << c.name << L"=" << c.value;
    }
    box.ApplyAttributeList(L"font=\"3\" textcolor=\"#FF102030\" textpadding=\"2,4,6,8\" inset=\"1,1,1,1\"");
    EXPECT_EQ(3, box.GetFont());
    EXPECT_EQ(0xFF102030u, box.GetTextColor());
    EXPECT_EQ(3, box.GetTextPadding(true).left);
    EXPECT_EQ(12, box.GetTextPadding(true).bottom);
    // Without the flag, GetTextPadding returns the unscaled value.
    EXPECT_EQ(8, box.GetTextPadding().bottom);
    EXPECT_EQ(2, box.GetInset(true).left) << "other names go to the container";
    box.SetAttribute(L"textcolor", L"zz");
    // A colour that does not parse gives 0.
    EXPECT_EQ(0u, box.GetTextColor());
}
