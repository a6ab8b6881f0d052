// Bubble buttons and options: the attribute vocabulary, the bubble's size and place, the painted
// pill, the skin-image variant and its fallback, and the text-only mode.

#include "testing/DibCanvas.h"
#include "testing/GdiplusSession.h"
#include "testing/QuarnResources.h"
#include "testing/UiTestWindow.h"
#include "uitoolkit/controls/BubbleUI.h"
#include "uitoolkit/controls/StandardControls.h"
#include "uitoolkit/core/StackLayouts.h"

#include <gtest/gtest.h>

#include <string>

using namespace UiKit;
using testing_support::CDibPixels;
using testing_support::ColorNear;
using testing_support::CScaleGuard;
using testing_support::CUiTestWindow;

namespace
{

// Checks the bubble controls in two parts. First it checks their attribute parsing at scale 150,
// where each logical value is stored multiplied by 1.5. Then, in a fixture window holding a bubble
// button and a bubble option side by side, it checks the pill they paint. The pill is found by
// scanning a captured bitmap for Pill, with ColorNear allowing a distance of 24 so that blended
// edge pixels still count. The fixture puts each bubble's anchor 60 pixels into its 100-pixel-wide
// control and 2 pixels down, so the expected columns repeat at offsets 0 and 100.
constexpr DWORD Pill = 0xFA3C3C;
constexpr DWORD White = 0xFFFFFF;

TEST(BubbleAttributes, VocabularyOfButtonAndOption)
{
    // At 150 each logical attribute value is stored as value × 1.5: bubblepos "0,2,40,0" becomes
    // 0,3,60,0, and bubbleminwidth 20 becomes 30.
    CScaleGuard guard(150);
    RegisterStandardControls();
    struct Made
    {
        const wchar_t* element;
        const wchar_t* cls;
        const wchar_t* own;
        const wchar_t* base;
    };
    const Made made[] = {{L"BubbleButton", L"BubbleButtonUI", L"BubbleButton", L"Button"},
                         {L"BubbleOption", L"BubbleOptionUI", L"BubbleOption", L"Option"}};
    // Each element name must create its class, answer its own interface with the same pointer, and
    // also expose its base class's interface.
    for (const Made& m : made)
    {
        CControlUI* control = CPaintManagerUI::CreateControl(m.element);
        ASSERT_NE(nullptr, control) << m.element;
        EXPECT_EQ(std::wstring(m.cls), control->GetClass());
        EXPECT_EQ(control, control->GetInterface(m.own));
        EXPECT_NE(nullptr, control->GetInterface(m.base));
        delete control;
    }

    CBubbleButtonUI button;
    // Defaults before any attribute is applied: text colour 0xFF000000 and a single-line,
    // no-prefix style.
    EXPECT_EQ(0xFF000000u, button.GetBubbleTextColor());
    EXPECT_EQ(UINT(DT_SINGLELINE | DT_NOPREFIX), button.GetBubbleTextStyle());
    button.ApplyAttributeList(L"bubbletext=\"12\" bubbletextcolor=\"#FF112233\" bubbletextfont=\"2\" "
                              L"bubblebkimage=\"file='x.png'\" bubblepos=\"0,2,40,0\" text=\"plain\"");
    EXPECT_EQ(std::wstring(L"12"), button.GetBubbleText());
    EXPECT_EQ(0xFF112233u, button.GetBubbleTextColor());
    EXPECT_EQ(2, button.GetBubbleFont());
    EXPECT_EQ(std::wstring(L"file='x.png'"), button.GetBubbleBkImage());
    const RECT pos = button.GetBubbleRect();
    EXPECT_TRUE(pos.left == 0 && pos.top == 3 && pos.right == 60 && pos.bottom == 0)
        << "logical units, kept in pixels";
    EXPECT_EQ(std::wstring(L"plain"), std::wstring(button.GetText())) << "other names go to the button";

    struct Align
    {
        const wchar_t* value;
        UINT set;
        UINT clear;
    };
    // After each value, the bits in set must be on and the bits in clear must be off. The rows run
    // in order on one button, so clear also proves that earlier rows' bits were dropped. For
    // example, "center" after "singleline endellipsis" must remove DT_END_ELLIPSIS.
    const Align aligns[] = {
        {L"vcenter", DT_VCENTER | DT_CENTER, DT_BOTTOM | DT_RIGHT}, // "vcenter" holds "center"
        {L"right bottom", DT_RIGHT | DT_BOTTOM, DT_CENTER | DT_VCENTER},
        {L"left top multiline", DT_WORDBREAK, DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_SINGLELINE},
        {L"singleline endellipsis", DT_SINGLELINE | DT_END_ELLIPSIS, DT_WORDBREAK},
        {L"center", DT_CENTER, DT_END_ELLIPSIS}, // no "endellipsis": cleared
    };
    for (const Align& a : aligns)
    {
        button.SetAttribute(L"bubbletextalign", a.value);
        EXPECT_EQ(a.set, button.GetBubbleTextStyle() & a.set) << a.value;
        EXPECT_EQ(0u, button.GetBubbleTextStyle() & a.clear) << a.value;
    }

    CBubbleOptionUI option;
    // The default is 16 logical units, and 16 × 1.5 = 24 pixels.
    EXPECT_EQ(24, option.GetBubbleMinWidth()) << "16 logical units";
    option.ApplyAttributeList(L"bubbleminwidth=\"20\" bubbletext=\"5\" group=\"g\"");
    EXPECT_EQ(30, option.GetBubbleMinWidth());
    EXPECT_EQ(std::wstring(L"5"), option.GetBubbleText());
    EXPECT_EQ(std::wstring(L"g"), std::wstring(option.GetGroup()));

    // Bad values read as far as they go.
    option.ApplyAttributeList(L"bubbletextcolor=\"#zz\" bubbletextfont=\"x\" bubblepos=\"5\" bubbleminwidth=\"-\"");
    // "#zz" has no hex digits, so the colour reads as 0, and "x" reads as font 0.
    EXPECT_EQ(0u, option.GetBubbleTextColor());
    EXPECT_EQ(0, option.GetBubbleFont());
    const RECT partial = option.GetBubbleRect();
    EXPECT_TRUE(partial.left == 8 && partial.top == 0 && partial.right == 0 && partial.bottom == 0)
        << "missing numbers are 0; 5 logical is 8 pixels at 150";
    // "-" carries no digits, so the minimum width falls to 0.
    EXPECT_EQ(0, option.GetBubbleMinWidth());
}

// A bubble button and a bubble option side by side, 100 x 40 logical units each, white.
class BubbleTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so the guard's scale of 100 and the GDI+ session are
    // in place before SetUp runs. The bubblepos values put the pill's right edge at x 60 in the
    // button and x 160 in the option, with its top at y 2.
    void SetUp() override
    {
        ASSERT_TRUE(quarn.Loaded());
        auto* root = new CHorizontalLayoutUI;
        button = new CBubbleButtonUI;
        option = new CBubbleOptionUI;
        for (CControlUI* control : {static_cast<CControlUI*>(button), static_cast<CControlUI*>(option)})
        {
            control->ApplyAttributeList(L"width=\"100\" bkcolor=\"#FFFFFFFF\" bubblepos=\"0,2,60,0\"");
            root->Add(control);
        }
        // The 200 × 40 client area fits the two 100-wide controls exactly and matches the size of
        // pixels.
        ASSERT_NE(nullptr, window.CreateShown(200, 40));
        window.Attach(root);
        window.PaintNow();
    }

    // Copies the window's client image into pixels; tests read pixels only after calling this.
    void Paint() { testing_support::PrintClient(window, pixels); }

    struct Columns
    {
        int first;
        int last;
    };
    // The columns of row y that show the pill's colour; -1 for none.
    Columns PillColumns(int y, int x0, int x1)
    {
        int first = -1, last = -1;
        for (int x = x0; x < x1; ++x)
        {
            if (!ColorNear(pixels.At(x, y), Pill, 24))
                continue;
            if (first < 0)
                first = x;
            last = x;
        }
        return {first, last};
    }

    // From the first to the last row that shows the pill's colour between the columns.
    static int PillHeight(const CDibPixels& dib, int x0, int x1, int height)
    {
        int first = -1, last = -1;
        for (int y = 0; y < height; ++y)
            for (int x = x0; x < x1; ++x)
                if (ColorNear(dib.At(x, y), Pill, 24))
                {
                    first = first < 0 ? y : first;
                    last = y;
                }
        return first < 0 ? 0 : last - first + 1;
    }

    // Declared first, so the scale of 100 applies to every later member and to the controls made
    // in SetUp, and it is destroyed last.
    CScaleGuard guard{100};
    testing_support::CGdiplusSession gdiplus;
    testing_support::CQuarnResources quarn;
    CUiTestWindow window;
    CBubbleButtonUI* button = nullptr;
    CBubbleOptionUI* option = nullptr;
    CDibPixels pixels{200, 40};
};

} // namespace

TEST_F(BubbleTest, NoTextNoBubble)
{
    // Only the colour changes while the bubble text stays empty, so no pixel in row 10 may match
    // the pill.
    button->SetBubbleTextColor(0xFF00FF00);
    Paint();
    EXPECT_EQ(-1, PillColumns(10, 0, 200).first);
}

TEST_F(BubbleTest, OneCharacterGivesTheMinimumPillLeftOfTheAnchor)
{
    button->SetBubbleText(L"3");
    option->SetBubbleText(L"3");
    Paint();
    // Runs the same checks for the button (left 0) and the option (left 100). One character gives
    // the 16-pixel minimum pill, ending at the anchor: columns 44 to 59 relative to left, with one
    // pixel of slack for blending. Column 61 lies past the anchor and stays white.
    for (int left : {0, 100})
    {
        const auto columns = PillColumns(10, left, left + 100);
        EXPECT_GE(columns.first, left + 60 - 16) << left;
        EXPECT_LE(columns.first, left + 60 - 16 + 1) << left;
        EXPECT_GE(columns.last, left + 58) << left;
        EXPECT_LE(columns.last, left + 59) << left;
        EXPECT_EQ(White, pixels.At(left + 61, 10));
        // Measured between columns 44 and 60, the pill spans rows 2 to 17, so y 3 lies inside it
        // and y 0, above it, is white.
        const int height = PillHeight(pixels, left + 44, left + 60, 40);
        EXPECT_GE(height, 15) << "16 pixels high from the top at 2";
        EXPECT_LE(height, 16);
        EXPECT_TRUE(ColorNear(pixels.At(left + 52, 3), Pill, 24));
        EXPECT_EQ(White, pixels.At(left + 52, 0));
    }
}

TEST_F(BubbleTest, WidthFollowsTheCountOfCharactersAndGrowsToTheLeft)
{
    HDC dc = window.Manager().GetPaintDC();
    CBubbleBadge ones, eights;
    ones.text = L"1111";
    eights.text = L"8888";
    // Four 1s and four 8s give the same width, so the width depends on the number of characters
    // rather than on the glyphs' widths.
    EXPECT_EQ(ones.BubbleWidth(*button, dc, 16), eights.BubbleWidth(*button, dc, 16));
    button->SetBubbleText(L"88888");
    Paint();
    const auto columns = PillColumns(10, 0, 100);
    // Five characters need more than the 16-pixel minimum, so the first column moves left of 40
    // while the right edge stays at 60.
    EXPECT_LT(columns.first, 60 - 16 - 4) << "a long text widens the bubble";
    EXPECT_GE(columns.last, 58);
    EXPECT_LE(columns.last, 59) << "the right edge stays at the anchor";
}

TEST_F(BubbleTest, AtScale150ThePillIs24High)
{
    // This inner guard sets the scale to 150 for this test body only, so the 16-logical pill
    // height becomes 24 pixels.
    CScaleGuard scale(150);
    button->SetBubbleRect(RECT{0, 0, 60, 0});
    button->SetBubbleText(L"1");
    button->SetPos(RECT{0, 0, 150, 40}, true);
    CDibPixels big(150, 40);
    // Paints straight into its own 150 × 40 bitmap rather than the window, so the fixture's pixels
    // are not involved.
    button->DoPaint(big.DC(), RECT{0, 0, 150, 40});
    const int height = PillHeight(big, 60, 90, 40);
    // 23 to 24 rows allows one row of blending at the rounded ends.
    EXPECT_GE(height, 23);
    EXPECT_LE(height, 24);
}

TEST_F(BubbleTest, SkinImageTakesThePillsPlaceAndAFailingOneIsDropped)
{
    button->SetBubbleText(L"3");
    button->SetBubbleBkImage(L"res='RENDER_ONE.PNG' restype='QXIMGRES'");
    Paint();
    // The skin covers the bubble box, which starts at column 44: x 45 at y 3 is inside it, x 42 is
    // outside, and no pill colour appears anywhere.
    EXPECT_EQ(0x008000u, pixels.At(45, 3)) << "the green skin over the bubble box";
    EXPECT_EQ(White, pixels.At(42, 3));
    EXPECT_EQ(-1, PillColumns(10, 0, 100).first);

    // The image cannot be loaded: after one paint the image string is cleared, and the following
    // paint draws the normal pill again.
    button->SetBubbleBkImage(L"res='NO_SUCH.PNG' restype='QXIMGRES'");
    Paint();
    EXPECT_EQ(std::wstring(), std::wstring(button->GetBubbleBkImage()));
    Paint();
    EXPECT_NE(-1, PillColumns(10, 0, 100).first) << "the pill from the next paint on";
}

TEST_F(BubbleTest, TextOnlyModeDrawsTheTextInTheBubbleRectangle)
{
    // In text-only mode only the text is drawn, inside 10,5 to 90,35. Pixels of exactly 0x0000FF
    // are counted: there must be more than 10 inside the rectangle and none outside it.
    button->ApplyAttributeList(L"onlydisplaybubbletext=\"true\" bubbletextcolor=\"#FF0000FF\" "
                               L"bubblepos=\"10,5,90,35\" bubbletextalign=\"center vcenter singleline\"");
    button->SetBubbleText(L"8888");
    Paint();
    EXPECT_EQ(-1, PillColumns(20, 0, 100).first) << "no background";
    int blue = 0, outside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
        {
            const bool isBlue = pixels.At(x, y) == 0x0000FF;
            const bool inRect = x >= 10 && x < 90 && y >= 5 && y < 35;
            blue += isBlue && inRect ? 1 : 0;
            outside += isBlue && !inRect ? 1 : 0;
        }
    EXPECT_GT(blue, 10);
    EXPECT_EQ(0, outside);
}
