/*
 * Tests CQXPicture and CQXPictureCache with NINE.PNG. The tests cover case-insensitive sharing, no
 * caching after a failed load, frame slicing, nine-grid drawing (blended, copied, hollow), empty
 * rectangles, release of GDI handles, and drawing after GDI+ has shut down. Drawing goes into a
 * 32-bit DIB canvas whose pixels are read directly. The fixture clears the cache before and after
 * each test, so counts start at zero and each test's frame count and corners take effect.
 */
#include "pictures/Picture.h"
#include "pictures/PictureCache.h"
#include "testing/GdiObjects.h"
#include "testing/GdiplusSession.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

using testing_support::CGdiplusSession;
using testing_support::CountGdiObjects;

// "NINE.PNG" (pictures_test.rc) is a strip of three 30 x 30 frames: frame 0 has opaque blue 10 x 10
// corners, green edges at half alpha and an opaque red centre; frame 1 is white, frame 2 black.
constexpr wchar_t kNine[] = L"nine.png";
// Matches the 10x10 corners of frame 0, so source and destination corners are the same size when
// margins are 10.
constexpr int kCorner = 10;

// Opaque, so blending has a known backdrop and untouched pixels read back exactly.
constexpr uint32_t kGrey = 0xFF808080; // what the canvas holds before drawing
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

HINSTANCE ThisProgram()
{
    return GetModuleHandleW(nullptr);
}

// A 32-bit top-down DIB selected into a memory device context; pixels read as 0xAARRGGBB.
class CCanvas
{
public:
    CCanvas(int width, int height) : m_dc(CreateCompatibleDC(nullptr)), m_width(width)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        // A negative height makes the DIB top-down, so y * width + x addresses row y from the top.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<uint32_t*>(bits);
        // The previous bitmap is kept so the destructor can select it back before deleting the
        // DIB.
        m_previous = SelectObject(m_dc, m_bitmap);
        for (int i = 0; i < width * height; ++i)
            m_bits[i] = kGrey;
    }
    ~CCanvas()
    {
        SelectObject(m_dc, m_previous);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    CCanvas(const CCanvas&) = delete;
    CCanvas& operator=(const CCanvas&) = delete;

    HDC Dc() const { return m_dc; }
    uint32_t Pixel(int x, int y) const
    {
        // GDI may batch drawing calls; flushing makes the DIB bits current before they are read
        // directly.
        GdiFlush();
        return m_bits[y * m_width + x];
    }

private:
    HDC m_dc;
    int m_width;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    uint32_t* m_bits = nullptr;
};

int Channel(uint32_t color, int shift)
{
    return static_cast<int>((color >> shift) & 0xFF);
}

// Colours match when red, green and blue differ by at most `tolerance` (blending rounds).
::testing::AssertionResult ColourNear(uint32_t expected, uint32_t actual, int tolerance = 3)
{
    // Shifts 16, 8 and 0 pick red, green and blue. Alpha is never compared, so a probe matches
    // whatever alpha byte the draw leaves.
    for (int shift : {16, 8, 0})
    {
        if (std::abs(Channel(expected, shift) - Channel(actual, shift)) > tolerance)
            return ::testing::AssertionFailure()
                   << std::hex << "expected 0x" << expected << ", got 0x" << actual;
    }
    return ::testing::AssertionSuccess();
}

class PictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_gdiplus.Started());
        // A cached picture keeps its first frame count and corners, so each test starts from an
        // empty cache.
        CQXPictureCache::Instance().Clear();
    }
    void TearDown() override { CQXPictureCache::Instance().Clear(); }

    static IQXUIPicEx* Nine(int frames = 3)
    {
        return CQXPictureCache::Instance().GetPicture(ThisProgram(), kNine, frames, kCorner, kCorner, kCorner,
                                                      kCorner);
    }

    CGdiplusSession m_gdiplus;
};

TEST_F(PictureTest, CacheSharesOnePicturePerNameWhateverItsCase)
{
    IQXUIPicEx* first = Nine(3);
    ASSERT_NE(nullptr, first);
    // A differently cased name with a different frame count and corners still returns the first
    // picture.
    IQXUIPicEx* second = CQXPictureCache::Instance().GetPicture(ThisProgram(), L"NINE.PNG", 1, 1, 1, 1, 1);

    EXPECT_EQ(first, second);
    EXPECT_EQ(1u, CQXPictureCache::Instance().GetCount());
    // 90 / 3 = 30 shows the frame count of 3 from the first call was kept.
    EXPECT_EQ(30, second->GetFrameWidth()) << "the second call's frame count is ignored";
    EXPECT_EQ(30, second->GetHeight());
}

TEST_F(PictureTest, PicturesThatCannotBeLoadedAreNotCached)
{
    // Null and empty names are refused before lookup; a missing resource and undecodable data fail
    // to load.
    const wchar_t* const names[] = {nullptr, L"", L"no_such_picture.png", L"NOT_A_PICTURE"};
    for (const wchar_t* name : names)
    {
        SCOPED_TRACE(name ? name : L"(null)");
        EXPECT_EQ(nullptr, CQXPictureCache::Instance().GetPicture(ThisProgram(), name, 1, 0, 0, 0, 0));
        EXPECT_EQ(0u, CQXPictureCache::Instance().GetCount());
    }
}

TEST_F(PictureTest, FramesAreEqualSlicesOfTheStrip)
{
    CQXPicture picture;
    ASSERT_TRUE(picture.LoadFromResource(ThisProgram(), kNine, L"QXIMGRES"));
    EXPECT_EQ(3, picture.SetFrameCount(3));
    EXPECT_EQ(30, picture.GetFrameWidth());

    struct Case
    {
        int frame;
        RECT expected;
    };
    // Frames 3, 5 and -1 are out of range and give the first frame's rectangle.
    const Case cases[] = {{0, {0, 0, 30, 30}},
                          {2, {60, 0, 90, 30}},
                          {3, {0, 0, 30, 30}},
                          {5, {0, 0, 30, 30}},
                          {-1, {0, 0, 30, 30}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frame);
        const RECT rect = picture.GetFrameRect(c.frame);
        EXPECT_TRUE(EqualRect(&c.expected, &rect));
    }

    // A count of 0 yields width 0 through the below-1 check rather than a division.
    picture.SetFrameCount(0);
    EXPECT_EQ(0, picture.GetFrameWidth());
    EXPECT_EQ(0, CQXPicture().GetFrameWidth()) << "no bitmap";
}

TEST_F(PictureTest, DrawsNineGridFramesAroundARectangle)
{
    // Green at alpha 129 over the grey canvas: 129 + 128 * 126 / 255 = 192 green, 128 * 126 / 255 = 63
    // red and blue. Copied without blending, the premultiplied value shows as it is stored.
    constexpr uint32_t kGreenOverGrey = 0xFF3FC03F;
    // Its green byte 0x81 is the stored 129 that the blended case adds over grey.
    constexpr uint32_t kPremultipliedGreen = 0x00008100;
    const RECT outer = {0, 0, 60, 60};
    const RECT framed = {10, 10, 50, 50};
    struct Probe
    {
        int x, y;
        uint32_t expected;
    };
    struct Case
    {
        const char* name;
        int frame;
        RECT inner;
        bool hollow;
        bool alpha;
        std::vector<Probe> probes;
    };
    // Each case draws onto a fresh grey canvas; y 4 and x 4 lie inside the 10-pixel margins, and
    // 30,30 is the centre.
    const Case cases[] = {
        {"hollow, blended: the centre stays as it was",
         0,
         framed,
         true,
         true,
         {{2, 2, kBlue},
          {57, 57, kBlue},
          {57, 2, kBlue},
          {30, 4, kGreenOverGrey},
          {4, 30, kGreenOverGrey},
          {30, 30, kGrey}}},
        {"filled, blended",
         0,
         framed,
         false,
         true,
         {{2, 2, kBlue}, {30, 55, kGreenOverGrey}, {30, 30, kRed}}},
        {"filled, copied",
         0,
         framed,
         false,
         false,
         {{2, 2, kBlue}, {30, 4, kPremultipliedGreen}, {30, 30, kRed}}},
        {"inner equals outer: the whole frame is stretched, hollow or not",
         0,
         outer,
         true,
         true,
         {{3, 3, kBlue}, {30, 30, kRed}, {56, 56, kBlue}}},
        {"second frame", 1, framed, true, true, {{2, 2, kWhite}, {30, 4, kWhite}, {30, 30, kGrey}}},
        {"frame out of range draws the first", 7, framed, true, true, {{2, 2, kBlue}, {30, 30, kGrey}}},
    };

    // Outer equal to inner gives no corners, so the 30x30 frame is stretched to 60x60: 3,3 maps
    // into the blue corner and 30,30 into the red centre.
    IQXUIPicEx* picture = Nine(3);
    ASSERT_NE(nullptr, picture);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCanvas canvas(60, 60);
        picture->DrawFrameAround(c.frame, canvas.Dc(), outer, c.inner, c.hollow, c.alpha);
        for (const Probe& probe : c.probes)
        {
            SCOPED_TRACE(::testing::Message() << "pixel " << probe.x << "," << probe.y);
            EXPECT_TRUE(ColourNear(probe.expected, canvas.Pixel(probe.x, probe.y)));
        }
    }
}

TEST_F(PictureTest, ThinMarginsPaintOnlyTheFrame)
{
    IQXUIPicEx* picture = Nine(3);
    ASSERT_NE(nullptr, picture);
    CCanvas canvas(40, 40);
    const RECT outer = {0, 0, 40, 40};
    // Margins of 3 against source corners of 10 make each corner shrink to 3x3 under alpha. Pixels
    // from 3 inward, including column 36, must stay grey.
    const RECT inner = {3, 3, 37, 37};

    picture->DrawFrameAround(0, canvas.Dc(), outer, inner, true, true);

    EXPECT_TRUE(ColourNear(kBlue, canvas.Pixel(1, 1)));
    EXPECT_TRUE(ColourNear(kBlue, canvas.Pixel(38, 38)));
    for (int i = 3; i < 37; i += 5)
    {
        EXPECT_TRUE(ColourNear(kGrey, canvas.Pixel(i, i)));
        EXPECT_TRUE(ColourNear(kGrey, canvas.Pixel(3, i)));
        EXPECT_TRUE(ColourNear(kGrey, canvas.Pixel(36, i)));
    }
}

TEST_F(PictureTest, NothingIsDrawnIntoAnEmptyRectangle)
{
    IQXUIPicEx* picture = Nine(3);
    ASSERT_NE(nullptr, picture);
    CCanvas canvas(20, 20);
    // A zero-width rectangle, and then a picture without a bitmap, must both leave the canvas
    // untouched.
    const RECT empty = {5, 5, 5, 15};

    picture->DrawFrameAround(0, canvas.Dc(), empty, empty, false, true);
    CQXPicture().DrawFrameAround(0, canvas.Dc(), {0, 0, 20, 20}, {2, 2, 18, 18}, false, true);

    for (int i = 0; i < 20; i += 3)
        EXPECT_EQ(kGrey, canvas.Pixel(i, i));
}

TEST_F(PictureTest, PicturesGiveTheirGdiObjectsBack)
{
    HBITMAP bitmap = nullptr;
    {
        CQXPicture picture;
        ASSERT_TRUE(picture.LoadFromResource(ThisProgram(), kNine, L"QXIMGRES"));
        bitmap = picture.GetBitmapHandle();
        // GetObjectType gives OBJ_BITMAP while the handle is live and 0 once it has been deleted.
        ASSERT_EQ(static_cast<DWORD>(OBJ_BITMAP), GetObjectType(bitmap));
        ASSERT_TRUE(picture.LoadFromResource(ThisProgram(), kNine, L"QXIMGRES"));
        EXPECT_EQ(0u, GetObjectType(bitmap)) << "a second load releases the first bitmap";
        bitmap = picture.GetBitmapHandle();
    }
    EXPECT_EQ(0u, GetObjectType(bitmap));

    auto cycle = [] {
        CCanvas canvas(30, 30);
        // Each cycle loads through the cache, draws and clears. Any leaked bitmap, memory DC or
        // selection would raise the count over 50 cycles.
        Nine(3)->DrawFrameAround(0, canvas.Dc(), {0, 0, 30, 30}, {3, 3, 27, 27}, true, true);
        CQXPictureCache::Instance().Clear();
    };
    cycle();
    const DWORD before = CountGdiObjects();
    for (int i = 0; i < 50; ++i)
        cycle();
    EXPECT_EQ(before, CountGdiObjects());
}

// No fixture is used here: GDI+ ends with the inner scope, and the picture then draws from its GDI
// bitmap alone.
TEST(PictureCacheTest, CachedPicturesOutliveGdiplus)
{
    IQXUIPicEx* picture = nullptr;
    {
        CGdiplusSession gdiplus;
        ASSERT_TRUE(gdiplus.Started());
        picture = CQXPictureCache::Instance().GetPicture(ThisProgram(), kNine, 3, kCorner, kCorner, kCorner,
                                                         kCorner);
        ASSERT_NE(nullptr, picture);
    }
    CCanvas canvas(60, 60);
    picture->DrawFrameAround(0, canvas.Dc(), {0, 0, 60, 60}, {10, 10, 50, 50}, false, true);
    EXPECT_TRUE(ColourNear(kRed, canvas.Pixel(30, 30)));
    CQXPictureCache::Instance().Clear(); // as at process exit, after GDI+ was shut down
}

} // namespace
