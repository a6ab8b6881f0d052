// Fills, gradients, frames, the colour shift, the focus frame, the alpha repair of layered windows,
// clips, and GDI objects staying flat over many draws.

#include "uitoolkit/core/tests/RenderTestSupport.h"

#include "testing/GdiObjects.h"
#include "uitoolkit/core/RenderClip.h"

#include <gtest/gtest.h>

#include <vector>

using namespace UiKit;
using render_test::CRenderTest;
using testing_support::CDibCanvas;
using testing_support::ColorNear;

namespace
{

// Opaque white, the colour every test starts from; At compares only the low 24 bits, so checks for
// untouched paper use 0xFFFFFF.
constexpr DWORD Paper = 0xFFFFFFFF;

// Each test gets a fresh 200 x 120 canvas of Paper, and At checks one pixel's RGB against an
// expected value within a tolerance.
class ShapesTest : public CRenderTest
{
protected:
    ::testing::AssertionResult At(int x, int y, DWORD rgb, int tolerance = 2) const
    {
        return render_test::PixelIs(m_canvas, x, y, rgb, tolerance);
    }
    // A plain GDI fill of the whole canvas, limited by the clip in force.
    void FillAll(DWORD color)
    {
        // RGB wants red, green and blue as separate bytes, so the 0xAARRGGBB test colour is split
        // by shifts and its alpha is dropped; the brush is deleted straight after use so fills
        // leave no GDI object behind.
        HBRUSH brush = CreateSolidBrush(RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF));
        // The whole canvas is asked for on purpose: only the clip selected into the DC decides
        // which pixels change, which is what the clip tests read back.
        const RECT all = {0, 0, 200, 120};
        FillRect(m_canvas.DC(), &all, brush);
        DeleteObject(brush);
    }

    CDibCanvas m_canvas{200, 120, Paper};
};

TEST_F(ShapesTest, ColourFills)
{
    // Opaque red fills exactly the rectangle: 15 is inside, and 9 and 20 are outside because the
    // right edge is exclusive.
    CRenderEngine::DrawColor(m_canvas.DC(), RECT{10, 10, 20, 20}, 0xFFFF0000);
    EXPECT_TRUE(At(15, 15, 0xFF0000));
    EXPECT_TRUE(At(9, 15, 0xFFFFFF));
    EXPECT_TRUE(At(20, 15, 0xFFFFFF));
    // Alpha 0 leaves the paper white.
    CRenderEngine::DrawColor(m_canvas.DC(), RECT{30, 10, 40, 20}, 0x00FF0000);
    EXPECT_TRUE(At(35, 15, 0xFFFFFF));
    // Blue at alpha 0x80 over white: red and green drop to about half of 255 (0x7F) while blue
    // stays 0xFF.
    CRenderEngine::DrawColor(m_canvas.DC(), RECT{50, 10, 60, 20}, 0x800000FF);
    EXPECT_TRUE(At(55, 15, 0x7F7FFF, 3));
}

TEST_F(ShapesTest, Gradients)
{
    // false runs the gradient left to right, so the middle column at 50 is near half red and half
    // blue (0x800080).
    CRenderEngine::DrawGradient(m_canvas.DC(), RECT{0, 0, 100, 10}, 0xFFFF0000, 0xFF0000FF, false, 16);
    EXPECT_TRUE(At(0, 5, 0xFF0000, 8));
    EXPECT_TRUE(At(99, 5, 0x0000FF, 8));
    EXPECT_TRUE(At(50, 5, 0x800080, 12));
    // true runs it top to bottom: green in the first row, black in the last.
    CRenderEngine::DrawGradient(m_canvas.DC(), RECT{0, 20, 10, 120}, 0xFF00FF00, 0xFF000000, true, 16);
    EXPECT_TRUE(At(5, 20, 0x00FF00, 8));
    EXPECT_TRUE(At(5, 119, 0x000000, 8));
    // Half transparent colours blend the gradient on; no alpha at all draws nothing.
    CRenderEngine::DrawGradient(m_canvas.DC(), RECT{100, 20, 200, 30}, 0x80000000, 0x80000000, false, 16);
    // Black at alpha 0x80 over white gives about 0x7F7F7F; with alpha 0 and 1 the white stays
    // within the tolerance of 2.
    EXPECT_TRUE(At(150, 25, 0x7F7F7F, 3));
    CRenderEngine::DrawGradient(m_canvas.DC(), RECT{100, 40, 200, 50}, 0x00000000, 0x01000000, false, 16);
    EXPECT_TRUE(At(150, 45, 0xFFFFFF));
}

TEST_F(ShapesTest, LinesAndFramesDrawOutlinesOnly)
{
    // A one-pixel line on row 5 only; row 6 stays white.
    CRenderEngine::DrawLine(m_canvas.DC(), RECT{0, 5, 100, 5}, 1, 0xFF0000FF);
    EXPECT_TRUE(At(50, 5, 0x0000FF));
    EXPECT_TRUE(At(50, 6, 0xFFFFFF));
    // A 2-pixel pen keeps inside the rectangle: columns 10, 11 and 59 are red, 60 lies outside,
    // and the middle is not filled.
    CRenderEngine::DrawRect(m_canvas.DC(), RECT{10, 20, 60, 60}, 2, 0xFFFF0000);
    EXPECT_TRUE(At(10, 40, 0xFF0000));
    EXPECT_TRUE(At(11, 40, 0xFF0000));
    EXPECT_TRUE(At(59, 40, 0xFF0000)); // inside the frame: the pen keeps to the rectangle
    EXPECT_TRUE(At(60, 40, 0xFFFFFF));
    EXPECT_TRUE(At(35, 40, 0xFFFFFF));
    // With 20 x 20 rounding the top edge is drawn at its middle, the corner pixel stays white and
    // the inside stays empty.
    CRenderEngine::DrawRoundRect(m_canvas.DC(), RECT{100, 20, 160, 80}, 1, 20, 20, 0xFF00FF00);
    EXPECT_TRUE(At(130, 20, 0x00FF00));
    EXPECT_TRUE(At(100, 20, 0xFFFFFF)); // the corner is rounded off
    EXPECT_TRUE(At(130, 50, 0xFFFFFF));
}

TEST_F(ShapesTest, ColourShift)
{
    // Hue 180 with saturation and lightness 100 returns each colour unchanged, alpha included, so
    // these are the neutral arguments.
    for (DWORD colour : {0x00000000u, 0xFF123456u, 0x80FFFFFFu, 0x01ABCDEFu})
        EXPECT_EQ(colour, CRenderEngine::AdjustColor(colour, 180, 100, 100));
    // One colour, the hue, saturation and lightness to apply, the expected result and the
    // per-channel tolerance.
    struct Case
    {
        DWORD colour;
        short h, s, l;
        DWORD expected;
        int tolerance;
    };
    // Bits 0-7 are taken as red: a hue turn of 120 moves them to bits 8-15.
    const Case cases[] = {
        {0xFF0000FF, 300, 100, 100, 0xFF00FF00, 1},
        {0x80FF0000, 300, 100, 100, 0x800000FF, 1},
        {0xFF3366CC, 180, 100, 0, 0xFF000000, 0},
        {0xFF3366CC, 180, 0, 100, 0xFF808080, 2},
        {0xFF808080, 90, 100, 100, 0xFF808080, 1},
    };
    // Hue 300 is a turn of 120 from the neutral 180; lightness 0 gives black; saturation 0 gives
    // the grey of 0x3366CC's lightness, (0xCC + 0x33) / 2, about 0x80; a grey has no hue to turn.
    for (const Case& c : cases)
    {
        const DWORD shifted = CRenderEngine::AdjustColor(c.colour, c.h, c.s, c.l);
        // The alpha byte must match exactly; only the colour channels get the tolerance.
        EXPECT_EQ(c.expected >> 24, shifted >> 24) << std::hex << c.colour;
        EXPECT_TRUE(ColorNear(shifted, c.expected, c.tolerance)) << std::hex << c.colour << " -> " << shifted;
    }
}

TEST_F(ShapesTest, FocusFrame)
{
    // The inset the test expects: the system focus border width clamped to 1..10, then converted
    // to pixels at the current scale.
    const int frame = CHighDpi::ToPixel(std::clamp(GetSystemMetrics(SM_CXFOCUSBORDER), 1, 10));
    CRenderEngine::DrawFocusIndicator(m_canvas.DC(), RECT{10, 10, 110, 60}, 0, 0, 0x000000);
    // A dotted rectangle inset by the frame width, in the opaque colour: some pixels on its top edge, not all.
    const int onEdge = m_canvas.CountDifferent(RECT{10 + frame, 10 + frame, 110 - frame, 11 + frame}, Paper, 60);
    // A dotted line puts more than 10 dark pixels on the top row, but fewer than the row's full
    // length, so there must be gaps.
    EXPECT_GT(onEdge, 10);
    EXPECT_LT(onEdge, 100 - 2 * frame);
    // Nothing is drawn above the inset top edge or left of the inset left edge.
    EXPECT_EQ(0, m_canvas.CountDifferent(RECT{0, 0, 200, 10 + frame}, Paper, 60));
    EXPECT_EQ(0, m_canvas.CountDifferent(RECT{0, 0, 10 + frame, 120}, Paper, 60));

    m_canvas.Fill(Paper);
    // With a radius of 8 the corner square stays paper, while the top edge still gets ink.
    CRenderEngine::DrawFocusIndicator(m_canvas.DC(), RECT{10, 10, 110, 60}, 8, 8, 0x000000);
    EXPECT_EQ(0, m_canvas.CountDifferent(RECT{10, 10, 12 + frame, 12 + frame}, Paper, 60)); // rounded corner
    EXPECT_GT(m_canvas.CountDifferent(RECT{30, 10, 90, 14 + frame}, Paper, 60), 5);
}

TEST(AlphaRepairTest, WorksInsideTheBufferOnly)
{
    const int width = 10;
    const int height = 10;
    // A 10 x 10 buffer of 32-bit pixels followed by five guard rows that must never change.
    std::vector<DWORD> pixels(width * (height + 5), 0x11223344); // five guard rows after the buffer
    // The rectangle reaches past the buffer on every side but the top; it is cut to rows 5 to 9
    // across all ten columns, and those pixels become 0.
    CRenderEngine::ClearAlphaPixel(reinterpret_cast<BYTE*>(pixels.data()), width, height, RECT{-5, 5, 20, 40});
    for (int y = 0; y < height + 5; ++y)
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(y >= 5 && y < height ? 0u : 0x11223344u, pixels[y * width + x]) << x << "," << y;

    pixels.assign(width * (height + 5), 0x00000000);
    pixels[0] = 0x00102030;          // drawn by GDI: colour without alpha
    pixels[1] = 0x50102030;          // has alpha already
    pixels[99] = 0x00000001;         // last pixel of the buffer
    pixels[100] = 0x00405060;        // guard row
    // Pixels with alpha 0 and some colour get alpha 0xFF, pixels that already have alpha keep it,
    // all-zero pixels stay 0, and pixel 100 in the guard row is left alone even though the
    // rectangle covers it.
    CRenderEngine::RestoreAlphaColor(reinterpret_cast<BYTE*>(pixels.data()), width, height, RECT{0, 0, 100, 100});
    EXPECT_EQ(0xFF102030u, pixels[0]);
    EXPECT_EQ(0x50102030u, pixels[1]);
    EXPECT_EQ(0x00000000u, pixels[2]);
    EXPECT_EQ(0xFF000001u, pixels[99]);
    EXPECT_EQ(0x00405060u, pixels[100]);

    // A null buffer or a height of 0 does nothing; pixel 0 still holds the value set above.
    CRenderEngine::ClearAlphaPixel(nullptr, width, height, RECT{0, 0, 10, 10});
    CRenderEngine::RestoreAlphaColor(nullptr, width, height, RECT{0, 0, 10, 10});
    CRenderEngine::ClearAlphaPixel(reinterpret_cast<BYTE*>(pixels.data()), width, 0, RECT{0, 0, 10, 10});
    EXPECT_EQ(0xFF102030u, pixels[0]);
}

TEST_F(ShapesTest, ClipsNestAndAreRestored)
{
    {
        CRenderClip outer;
        // The outer clip limits drawing to 10..100 on both axes.
        CRenderClip::GenerateClip(m_canvas.DC(), RECT{10, 10, 100, 100}, outer);
        {
            CRenderClip inner;
            // The inner clip combines with the outer one: only 50..100 can change, so 40 is
            // outside the inner and 120 outside the outer.
            CRenderClip::GenerateClip(m_canvas.DC(), RECT{50, 50, 150, 150}, inner);
            FillAll(0xFFFF0000);
            EXPECT_TRUE(At(60, 60, 0xFF0000));
            EXPECT_TRUE(At(40, 60, 0xFFFFFF)); // outside the inner clip
            EXPECT_TRUE(At(120, 60, 0xFFFFFF)); // outside the outer clip
            // The clip in force before, for a while, and back.
            CRenderClip::UseOldClipBegin(m_canvas.DC(), inner);
            FillAll(0xFF00FF00);
            // Between Begin and End the previous clip, the outer one, applies (green reaches
            // 20,20); after End the inner clip is back, so blue only reaches 60,60.
            CRenderClip::UseOldClipEnd(m_canvas.DC(), inner);
            EXPECT_TRUE(At(20, 20, 0x00FF00));
            EXPECT_TRUE(At(120, 60, 0xFFFFFF));
            FillAll(0xFF0000FF);
            EXPECT_TRUE(At(60, 60, 0x0000FF));
            EXPECT_TRUE(At(20, 20, 0x00FF00));
        }
        // Once the inner clip's scope ends, the outer clip applies again, and at the end of its
        // scope the whole canvas can be filled.
        FillAll(0xFF000000);
        EXPECT_TRUE(At(20, 20, 0x000000));
        EXPECT_TRUE(At(120, 60, 0xFFFFFF));
    }
    FillAll(0xFF808080);
    EXPECT_TRUE(At(199, 119, 0x808080));
}

TEST_F(ShapesTest, RoundClipsCutTheCornersAndStayRoundAfterANestedClip)
{
    CRenderClip round;
    // The round clip covers 20..120 by 20..100 with 30 x 30 corners.
    CRenderClip::GenerateRoundClip(m_canvas.DC(), RECT{0, 0, 200, 120}, RECT{20, 20, 120, 100}, 30, 30, round);
    {
        CRenderClip inner;
        // The nested rectangle adds the top half, so 70,70 stays white in this scope.
        CRenderClip::GenerateClip(m_canvas.DC(), RECT{0, 0, 200, 60}, inner);
        FillAll(0xFFFF0000);
        EXPECT_TRUE(At(70, 30, 0xFF0000));
        EXPECT_TRUE(At(70, 70, 0xFFFFFF));
    }
    FillAll(0xFF0000FF);
    EXPECT_TRUE(At(70, 70, 0x0000FF));
    // After the nested clip ends the round shape is still in force: its corners and everything
    // outside 20..120 stay white.
    EXPECT_TRUE(At(21, 21, 0xFFFFFF)); // still round: the corner stays out
    EXPECT_TRUE(At(119, 99, 0xFFFFFF));
    EXPECT_TRUE(At(20, 60, 0x0000FF));
    EXPECT_TRUE(At(10, 60, 0xFFFFFF));
}

TEST_F(ShapesTest, GdiObjectsStayFlatOverAThousandDraws)
{
    // Adds a font so text is drawn with a font the manager holds.
    Manager()->AddFont(L"Tahoma", 13, false, false, false, true);
    // Runs every drawing call once, including a missing image, nested and round clips and every
    // markup tag, on opaque or transparent backgrounds.
    auto drawEverything = [&](bool transparent) {
        Manager()->SetBackgroundTransparent(transparent);
        const RECT item = {0, 0, 120, 80};
        {
            CRenderClip clip;
            CRenderClip::GenerateRoundClip(m_canvas.DC(), item, item, 10, 10, clip);
            CRenderClip inner;
            CRenderClip::GenerateClip(m_canvas.DC(), RECT{5, 5, 100, 70}, inner);
            CRenderClip::UseOldClipBegin(m_canvas.DC(), inner);
            CRenderClip::UseOldClipEnd(m_canvas.DC(), inner);
            CRenderEngine::DrawImageString(m_canvas.DC(), Manager(), item, item,
                                           L"file='nine.png' corner='10,10,10,10' fade='200'");
            CRenderEngine::DrawImageString(m_canvas.DC(), Manager(), item, item, L"file='strip.png' xtiled='true'");
            CRenderEngine::DrawImageString(m_canvas.DC(), Manager(), item, item, L"file='absent.png'");
        }
        RECT text = {0, 0, 120, 80};
        int links = 2;
        RECT linkRects[2] = {};
        CUiString linkTexts[2];
        CRenderEngine::DrawHtmlText(m_canvas.DC(), Manager(), text,
                                    L"{b}b{/b}{i}i{/i}{u}u{/u}{c #FF0000}c{/c}{f 0}f{/f}{f Tahoma 15 bold}g{/f}{a t}a{/a}"
                                    L"{s}s{/s}{p 4}p{/p}{n}{x 2}{y 20}{r}{b}{/r}<{>{i strip.png 3 1}",
                                    0xFF000000, linkRects, linkTexts, links, DT_WORDBREAK);
        RECT plain = {0, 0, 120, 80};
        CRenderEngine::DrawTextW(m_canvas.DC(), Manager(), plain, L"plain text", 0xFF000000, 0, DT_SINGLELINE, true);
        CRenderEngine::DrawTextW(m_canvas.DC(), Manager(), plain, L"plain text", 0x80000000, 0, DT_CALCRECT, true);
        CRenderEngine::DrawColor(m_canvas.DC(), item, 0x80FF0000);
        CRenderEngine::DrawGradient(m_canvas.DC(), item, 0x80FF0000, 0xFF0000FF, true, 8);
        CRenderEngine::DrawGradient(m_canvas.DC(), item, 0xFFFF0000, 0xFF0000FF, false, 8);
        CRenderEngine::DrawLine(m_canvas.DC(), item, 2, 0xFF000000, PS_DOT);
        CRenderEngine::DrawRect(m_canvas.DC(), item, 1, 0xFF000000);
        CRenderEngine::DrawRoundRect(m_canvas.DC(), item, 1, 5, 5, 0xFF000000);
        CRenderEngine::DrawFocusIndicator(m_canvas.DC(), item, 3, 3, 0xFF000000);
    };
    CHighDpi::SetScale(150); // pre-scaling included
    // Both modes run once before counting, so objects created on first use and cached are not
    // counted as a leak.
    drawEverything(false);   // fonts and images are made and cached on first use
    drawEverything(true);
    const DWORD before = testing_support::CountGdiObjects();
    for (int i = 0; i < 500; ++i)
    {
        drawEverything(false);
        drawEverything(true);
    }
    // A thousand further draws must leave the process's GDI object count exactly where it was.
    EXPECT_EQ(before, testing_support::CountGdiObjects());
}

} // namespace
