// Drawing image strings: attributes, nine-slice pieces, tiling, fading, alignment, scale types and DPI.
// The skin nine.png is 30 x 30 with a distinct colour in each 10 x 10 part.

#include "uitoolkit/core/tests/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace UiKit;
using render_test::CRenderTest;
using testing_support::CDibCanvas;
using testing_support::ColorNear;

namespace
{

constexpr DWORD Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, Yellow = 0xFFFF00, White = 0xFFFFFF,
                Cyan = 0x00FFFF, Magenta = 0xFF00FF, Gray = 0x808080, Black = 0x000000;
constexpr DWORD Backdrop = 0xFF203040; // canvas colour no skin part has

class ImageStringTest : public CRenderTest
{
protected:
    bool Draw(const wchar_t* image, RECT item, const wchar_t* modify = nullptr)
    {
        const RECT paint = {0, 0, m_canvas.Width(), m_canvas.Height()};
        return CRenderEngine::DrawImageString(m_canvas.DC(), Manager(), item, paint, image, modify);
    }
    ::testing::AssertionResult At(int x, int y, DWORD rgb, int tolerance = 2) const
    {
        return render_test::PixelIs(m_canvas, x, y, rgb, tolerance);
    }

    CDibCanvas m_canvas{200, 120, Backdrop};
};

TEST_F(ImageStringTest, NineSliceKeepsCornersAndStretchesTheRest)
{
    ASSERT_TRUE(Draw(L"file='nine.png' corner='10,10,10,10'", RECT{0, 0, 90, 60}));
    EXPECT_TRUE(At(5, 5, Red));
    EXPECT_TRUE(At(45, 5, Green));
    EXPECT_TRUE(At(85, 5, Blue));
    EXPECT_TRUE(At(5, 30, Yellow));
    EXPECT_TRUE(At(45, 30, White));
    EXPECT_TRUE(At(85, 30, Cyan));
    EXPECT_TRUE(At(5, 55, Magenta));
    EXPECT_TRUE(At(45, 55, Gray));
    EXPECT_TRUE(At(85, 55, Black));
    EXPECT_TRUE(At(95, 30, Backdrop)); // nothing outside the control
    // Corners keep their size: the red corner ends at 10.
    EXPECT_TRUE(At(9, 5, Red));
    EXPECT_TRUE(At(11, 5, Green));
}

TEST_F(ImageStringTest, HoleLeavesTheMiddleAlone)
{
    ASSERT_TRUE(Draw(L"file='nine.png' corner='10,10,10,10' hole='true'", RECT{0, 0, 60, 60}));
    EXPECT_TRUE(At(30, 30, Backdrop));
    EXPECT_TRUE(At(30, 5, Green));
}

TEST_F(ImageStringTest, DestinationsSmallerThanTheCornersDrawOverlappingCornersOnly)
{
    struct Case
    {
        RECT item;
        POINT lt, rt, lb, rb;
    };
    const Case cases[] = {
        {{0, 0, 15, 15}, {2, 2}, {13, 2}, {2, 13}, {13, 13}},
        {{0, 0, 4, 4}, {0, 0}, {3, 0}, {0, 3}, {3, 3}}, // each corner drawn from the control's own edge
        {{0, 0, 15, 60}, {2, 2}, {13, 2}, {2, 57}, {13, 57}},
    };
    for (const Case& c : cases)
    {
        m_canvas.Fill(Backdrop);
        ASSERT_TRUE(Draw(L"file='nine.png' corner='10,10,10,10'", c.item));
        EXPECT_TRUE(At(c.rb.x, c.rb.y, Black));
        EXPECT_TRUE(At(c.lb.x, c.lb.y, c.item.right > 10 ? Magenta : Black));
        EXPECT_TRUE(At(c.rt.x, c.rt.y, c.item.bottom > 10 ? Blue : Black));
        EXPECT_TRUE(At(c.lt.x, c.lt.y, c.item.right > 10 && c.item.bottom > 10 ? Red : Black));
        // The part between the corners of the tall case: left and right edges overlap, no middle.
        if (c.item.bottom == 60)
        {
            EXPECT_TRUE(At(12, 30, Cyan));
        }
        // Corners reach beyond a control smaller than them (only the paint rectangle limits them).
        EXPECT_EQ(0, m_canvas.CountDifferent(RECT{20, 0, 200, 120}, Backdrop));
    }
}

TEST_F(ImageStringTest, TilingRepeatsTheMiddleAtItsNaturalSize)
{
    // strip.png: three 10-pixel cells red, green, blue; 75 pixels hold 2.5 copies.
    ASSERT_TRUE(Draw(L"file='strip.png' xtiled='true'", RECT{0, 0, 75, 10}));
    const int xs[] = {5, 15, 25, 35, 45, 55, 65, 72};
    const DWORD colours[] = {Red, Green, Blue, Red, Green, Blue, Red, Green};
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(At(xs[i], 5, colours[i]));
    EXPECT_TRUE(At(77, 5, Backdrop));

    // Stretched, the same strip puts green at 35.
    m_canvas.Fill(Backdrop);
    ASSERT_TRUE(Draw(L"file='strip.png'", RECT{0, 0, 75, 10}));
    EXPECT_TRUE(At(35, 5, Green, 40));

    // Vertically: the left column of nine.png (red, yellow, magenta) in a 75-pixel-high control.
    m_canvas.Fill(Backdrop);
    ASSERT_TRUE(Draw(L"file='nine.png' source='0,0,10,30' ytiled='true'", RECT{0, 0, 10, 75}));
    const int ys[] = {5, 15, 25, 35, 65, 72};
    const DWORD down[] = {Red, Yellow, Magenta, Red, Red, Yellow};
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(At(5, ys[i], down[i]));

    // Both ways: the strip's red and green cells repeated in rows and columns.
    m_canvas.Fill(Backdrop);
    ASSERT_TRUE(Draw(L"file='strip.png' source='0,0,20,10' xtiled='true' ytiled='true'", RECT{0, 0, 40, 20}));
    EXPECT_TRUE(At(5, 5, Red));
    EXPECT_TRUE(At(25, 15, Red));
    EXPECT_TRUE(At(35, 15, Green));
}

TEST_F(ImageStringTest, FadeIsTakenModulo256)
{
    m_canvas.Fill(0xFF000000);
    ASSERT_TRUE(Draw(L"file='nine.png' source='10,10,20,20' fade='128'", RECT{0, 0, 10, 10}));
    EXPECT_TRUE(At(5, 5, 0x808080, 3));
    ASSERT_TRUE(Draw(L"file='nine.png' source='10,10,20,20' fade='300'", RECT{20, 0, 30, 10}));
    EXPECT_TRUE(At(25, 5, 0x2C2C2C, 3)); // 300 mod 256 = 44
    ASSERT_TRUE(Draw(L"file='nine.png' source='10,10,20,20' fade='0'", RECT{40, 0, 50, 10}));
    EXPECT_TRUE(At(45, 5, Black));
}

TEST_F(ImageStringTest, HalfTransparentPixelsBlend)
{
    m_canvas.Fill(0xFFFFFFFF);
    ASSERT_TRUE(Draw(L"file='half.png'", RECT{0, 0, 20, 10}));
    EXPECT_TRUE(At(3, 5, 0x7F7FFF, 3));
    EXPECT_TRUE(At(15, 5, Red));
}

TEST_F(ImageStringTest, MaskedColourShowsWhatIsBehind)
{
    ASSERT_TRUE(Draw(L"file='nine.png' mask='#FFFF0000'", RECT{0, 0, 30, 30}));
    EXPECT_TRUE(At(5, 5, Backdrop));
    EXPECT_TRUE(At(15, 5, Green));
}

TEST_F(ImageStringTest, AlignmentPlacesTheMiddleAtItsNaturalSize)
{
    // Only valign center: vertically centred in the inset box, horizontally at the middle's left edge.
    ASSERT_TRUE(Draw(L"file='strip.png' valign='center'", RECT{0, 0, 60, 40}));
    EXPECT_TRUE(At(5, 20, Red));
    EXPECT_TRUE(At(25, 20, Blue));
    EXPECT_TRUE(At(35, 20, Backdrop));
    EXPECT_TRUE(At(5, 12, Backdrop));

    m_canvas.Fill(Backdrop);
    ASSERT_TRUE(Draw(L"file='strip.png' valign='bottom' halign='right' inset='0,0,5,2'", RECT{0, 0, 60, 40}));
    EXPECT_TRUE(At(27, 33, Red)); // x = 60 - 5 - 30, y = 40 - 2 - 10
    EXPECT_TRUE(At(52, 33, Blue));
    EXPECT_TRUE(At(57, 33, Backdrop));
    EXPECT_TRUE(At(52, 39, Backdrop));

    m_canvas.Fill(Backdrop);
    ASSERT_TRUE(Draw(L"file='strip.png' valign='top' halign='center'", RECT{0, 0, 60, 40}));
    EXPECT_TRUE(At(30, 5, Green));
    EXPECT_TRUE(At(10, 5, Backdrop));
}

TEST_F(ImageStringTest, AttributesTable)
{
    struct Case
    {
        const wchar_t* what;
        const wchar_t* image;
        const wchar_t* modify;
        bool result;
        POINT probe;
        DWORD colour;
    };
    const RECT item = {0, 0, 30, 30};
    const Case cases[] = {
        {L"dest is relative to the control", L"file='nine.png' dest='10,10,20,20'", nullptr, true, {10, 10}, Red},
        {L"dest outside it is not drawn there", L"file='nine.png' dest='10,10,20,20'", nullptr, true, {5, 5}, Backdrop},
        {L"source picks a part", L"file='nine.png' source='20,20,30,30'", nullptr, true, {15, 15}, Black},
        {L"source wider than the image is cut", L"file='nine.png' source='20,0,100,10'", nullptr, true, {15, 15}, Blue},
        {L"a comma ends the string", L"file='nine.png',source='20,20,30,30'", nullptr, true, {5, 5}, Red},
        {L"blanks around = are skipped", L"  file =  'nine.png' source= '20,20,30,30'", nullptr, true, {5, 5}, Black},
        {L"unknown keys are ignored", L"file='nine.png' colour='red' Source='20,20,30,30'", nullptr, true, {5, 5}, Red},
        {L"keys are case-sensitive", L"FILE='nine.png'", nullptr, false, {5, 5}, Backdrop},
        {L"an empty value is ignored", L"file='nine.png' source='' ", nullptr, true, {5, 5}, Red},
        {L"a short number list fills zeros", L"file='nine.png' source='20,20'", nullptr, true, {5, 5}, Backdrop},
        {L"an unterminated value ends the string", L"file='nine.png' source='20,20,30,30", nullptr, true, {5, 5}, Red},
        {L"the modify string overrides", L"file='nine.png'", L"source='20,20,30,30'", true, {5, 5}, Black},
        {L"the modify string may name the image", L"file='absent.png'", L"file='nine.png'", true, {5, 5}, Red},
        {L"no image named", L"source='0,0,10,10'", nullptr, false, {5, 5}, Backdrop},
        {L"a missing image", L"file='absent.png'", nullptr, false, {5, 5}, Backdrop},
        {L"an undecodable image", L"file='corrupt.png'", nullptr, false, {5, 5}, Backdrop},
        {L"res with restype", L"res='RENDER_NINE.PNG' restype='QXIMGRES' source='20,20,30,30'", nullptr, true, {5, 5}, Black},
        {L"a numeric res with restype", L"res='9101' restype='QXIMGRES'", nullptr, true, {5, 5}, 0x008000},
        {L"an empty restype is no type", L"file='nine.png' restype=''", nullptr, true, {5, 5}, Red},
        {L"a bad boolean is false", L"file='nine.png' corner='10,10,10,10' hole='yes'", nullptr, true, {15, 15}, White},
        {L"a bad number reads 0", L"file='nine.png' fade='abc'", nullptr, true, {5, 5}, Backdrop},
    };
    for (const Case& c : cases)
    {
        m_canvas.Fill(Backdrop);
        EXPECT_EQ(c.result, Draw(c.image, item, c.modify)) << testing::PrintToString(std::wstring(c.what));
        EXPECT_TRUE(At(c.probe.x, c.probe.y, c.colour)) << testing::PrintToString(std::wstring(c.what));
    }
}

TEST_F(ImageStringTest, SeveralImagesInOneString)
{
    // The first image is drawn with what was given before the second "file".
    ASSERT_TRUE(Draw(L"file='strip.png' dest='0,0,30,10' file='nine.png' dest='0,20,30,50'", RECT{0, 0, 60, 60}));
    EXPECT_TRUE(At(5, 5, Red));
    EXPECT_TRUE(At(25, 5, Blue));
    EXPECT_TRUE(At(5, 25, Red));
    EXPECT_TRUE(At(25, 45, Black));
    EXPECT_TRUE(At(5, 15, Backdrop));
    // res + restype name one resource; it is drawn once, even at fade 128 (twice would darken it further).
    m_canvas.Fill(0xFF000000);
    ASSERT_TRUE(Draw(L"res='RENDER_NINE.PNG' restype='QXIMGRES' source='10,10,20,20' fade='128'", RECT{0, 0, 10, 10}));
    EXPECT_TRUE(At(5, 5, 0x808080, 3));
}

TEST_F(ImageStringTest, ScaleTypes)
{
    // fitcenter: the 600 x 500 image in 120 x 120 fits the width: 120 x 100 at y 10.
    ASSERT_TRUE(Draw(L"file='large.png' scaletype='fitcenter'", RECT{40, 0, 160, 120}));
    EXPECT_TRUE(At(100, 5, Backdrop));
    EXPECT_TRUE(At(100, 12, 0x0000C8));
    EXPECT_TRUE(At(100, 107, 0x0000C8));
    EXPECT_TRUE(At(100, 113, Backdrop));
    EXPECT_TRUE(At(41, 60, 0x0000C8));
    // The 30 x 10 strip in 20 x 20 fits the width: 20 x 6 at y 7.
    m_canvas.Fill(Backdrop);
    ASSERT_TRUE(Draw(L"file='strip.png' scaletype='fitcenter'", RECT{0, 0, 20, 20}));
    EXPECT_TRUE(At(10, 2, Backdrop));
    EXPECT_TRUE(At(10, 10, Green, 60));
    // centercrop: the strip in a square control keeps its middle cell.
    m_canvas.Fill(Backdrop);
    ASSERT_TRUE(Draw(L"file='strip.png' scaletype='centercrop'", RECT{0, 0, 20, 20}));
    EXPECT_TRUE(At(2, 2, Green));
    EXPECT_TRUE(At(18, 18, Green));
    // centercrop of a source part: nine.png's right two columns (20 x 30) in a 20 x 10 control keep the
    // middle row: white and cyan.
    m_canvas.Fill(Backdrop);
    ASSERT_TRUE(Draw(L"file='nine.png' source='10,0,30,30' scaletype='centercrop'", RECT{0, 0, 20, 10}));
    EXPECT_TRUE(At(4, 5, White));
    EXPECT_TRUE(At(15, 5, Cyan));
    // A missing image is a failure for both.
    EXPECT_FALSE(Draw(L"file='absent.png' scaletype='fitcenter'", RECT{0, 0, 20, 20}));
    EXPECT_FALSE(Draw(L"file='absent.png' scaletype='centercrop'", RECT{0, 0, 20, 20}));
}

TEST_F(ImageStringTest, NullManagerOrDeviceContextFails)
{
    const RECT rc = {0, 0, 10, 10};
    EXPECT_FALSE(CRenderEngine::DrawImageString(m_canvas.DC(), nullptr, rc, rc, L"file='nine.png'"));
    EXPECT_FALSE(CRenderEngine::DrawImageString(nullptr, Manager(), rc, rc, L"file='nine.png'"));
    EXPECT_FALSE(Draw(nullptr, rc));
}

TEST_F(ImageStringTest, OnlyThePaintRectangleIsTouched)
{
    const RECT item = {0, 0, 90, 60};
    const RECT paint = {30, 20, 60, 40};
    ASSERT_TRUE(CRenderEngine::DrawImageString(m_canvas.DC(), Manager(), item, paint,
                                               L"file='nine.png' corner='10,10,10,10'"));
    // The pieces that miss the paint rectangle are skipped entirely.
    EXPECT_TRUE(At(5, 5, Backdrop));
    EXPECT_TRUE(At(85, 55, Backdrop));
    EXPECT_TRUE(At(45, 30, White));
    // A destination that misses the paint rectangle draws nothing, and is no failure.
    m_canvas.Fill(Backdrop);
    EXPECT_TRUE(CRenderEngine::DrawImageString(m_canvas.DC(), Manager(), item, RECT{100, 100, 110, 110},
                                               L"file='nine.png'"));
    EXPECT_EQ(0, m_canvas.CountDifferent(RECT{0, 0, 200, 120}, Backdrop));
}

// Scales of 96, 120, 144 and 192 DPI: corners and destinations grow with the scale, pieces keep their colours.
TEST_F(ImageStringTest, ScalesForTheDpi)
{
    for (UINT scale : {100u, 125u, 150u, 200u})
    {
        for (const wchar_t* antialias : {L"true", L"false"})
        {
            CHighDpi::SetScale(scale);
            m_canvas.Fill(Backdrop);
            const std::wstring image = std::wstring(L"file='nine.png' corner='10,10,10,10' antialiasing='") + antialias + L"'";
            ASSERT_TRUE(Draw(image.c_str(), RECT{0, 0, 120, 90}));
            const int corner = CHighDpi::ToPixel(10);
            const int half = corner / 2;
            SCOPED_TRACE(testing::Message() << "scale " << scale << " antialiasing " << antialias);
            EXPECT_TRUE(At(half, half, Red, 8));
            EXPECT_TRUE(At(60, half, Green, 8));
            EXPECT_TRUE(At(120 - half, half, Blue, 8));
            EXPECT_TRUE(At(half, 45, Yellow, 8));
            EXPECT_TRUE(At(60, 45, White, 8));
            EXPECT_TRUE(At(120 - half, 90 - half, Black, 8));
            // The corner ends where the scale puts it.
            EXPECT_TRUE(At(corner - 3, half, Red, 60));
            EXPECT_TRUE(At(corner + 3, half, Green, 60));
            // dest is logical.
            m_canvas.Fill(Backdrop);
            ASSERT_TRUE(Draw(L"file='one.png' dest='10,10,20,20'", RECT{0, 0, 120, 90}));
            const int from = CHighDpi::ToPixel(10);
            const int to = CHighDpi::ToPixel(20);
            EXPECT_TRUE(At(from, from, 0x008000));
            EXPECT_TRUE(At(to - 1, to - 1, 0x008000));
            EXPECT_TRUE(At(from - 1, from, Backdrop));
            EXPECT_TRUE(At(to, to - 1, Backdrop));
        }
    }
}

TEST_F(ImageStringTest, PreScalingResamplesTheSourcePart)
{
    // At 150 a 20 x 20 part is resampled to 30 x 30; drawn into exactly 30 x 30 it is copied 1:1.
    CHighDpi::SetScale(150);
    ASSERT_TRUE(Draw(L"file='nine.png' source='0,0,20,20'", RECT{0, 0, 30, 30}));
    EXPECT_TRUE(At(6, 6, Red, 8));
    EXPECT_TRUE(At(24, 6, Green, 8));
    EXPECT_TRUE(At(6, 24, Yellow, 8));
    EXPECT_TRUE(At(24, 24, White, 8));
    // Beyond the limit (600 x 500) nothing is resampled, and it still draws.
    m_canvas.Fill(Backdrop);
    ASSERT_TRUE(Draw(L"file='large.png'", RECT{0, 0, 60, 50}));
    EXPECT_TRUE(At(30, 25, 0x0000C8));
    // A tiny part with all four corners is not resampled either.
    m_canvas.Fill(Backdrop);
    ASSERT_TRUE(Draw(L"file='one.png' corner='1,1,1,1'", RECT{0, 0, 20, 20}));
    EXPECT_TRUE(At(0, 0, 0x008000));
}

} // namespace
