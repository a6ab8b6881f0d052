// Loading and decoding skin images: sources (resource module, resource folder, plain path), formats,
// premultiplying, the mask, and inputs that are not images.

#include "uitoolkit/core/tests/RenderTestSupport.h"

#include "testing/quarn/QuarnTestIds.h"
#include "uitoolkit/core/ImageDecode.h"

#include <gtest/gtest.h>

#include <vector>

using namespace UiKit;
using render_test::CRenderTest;
using testing_support::ColorNear;

namespace
{

// A loaded record, freed with the engine's FreeImage.
struct ImageDeleter
{
    // The unique_ptr calls this only for a record it owns, never for null, so a failed load needs
    // no cleanup; the corrupt-file test calls FreeImage(nullptr) directly instead.
    void operator()(TImageInfo* image) const { CRenderEngine::FreeImage(image); }
};
using CImage = std::unique_ptr<TImageInfo, ImageDeleter>;

// Pixel (x, y) of a loaded image as stored: 0xAARRGGBB, premultiplied.
DWORD StoredPixel(const TImageInfo* image, int x, int y)
{
    // GetObjectW fills the whole DIBSECTION only for a DIB section, so any other bitmap, or a null
    // image, gives 0 instead of a read through an unknown pointer.
    DIBSECTION section = {};
    if (!image || GetObjectW(image->hBitmap, sizeof(section), &section) != sizeof(section))
        return 0;
    // Pending GDI work is flushed so the bits read below are current.
    GdiFlush();
    // Rows are bmWidthBytes apart; at 32 bits a 30-pixel row is 120 bytes, so (15, 5) reads bytes
    // 600 + 60. Nothing checks x or y against the bitmap, so callers must stay inside it.
    const BYTE* row = static_cast<const BYTE*>(section.dsBm.bmBits) + static_cast<size_t>(y) * section.dsBm.bmWidthBytes;
    return reinterpret_cast<const DWORD*>(row)[x];
}

class ImageLoadTest : public CRenderTest
{
};

TEST(ImageDecodeTest, PixelsArePremultipliedAndTheMaskClearsItsColour)
{
    struct Case
    {
        const char* what;
        BYTE rgba[4];
        DWORD mask;
        BYTE bgra[4];
        bool alpha;
    };
    // Input is RGBA and output BGRA, premultiplied: for alpha 128, 200*128/255 rounds to 100, 100
    // to 50 and 50 to 25, stored as {25, 50, 100, 128}. The mask is compared as 0xAARRGGBB against
    // the premultiplied pixel: opaque red at alpha 128 stays 0x80 red, which makes 0x80800000.
    const Case cases[] = {
        {"opaque stays", {200, 100, 50, 255}, 0, {50, 100, 200, 255}, false},
        {"half alpha is premultiplied", {200, 100, 50, 128}, 0, {25, 50, 100, 128}, true},
        {"transparent becomes zero", {200, 100, 50, 0}, 0, {0, 0, 0, 0}, true},
        {"mask equal to an opaque colour clears it", {255, 0, 0, 255}, 0xFFFF0000, {0, 0, 0, 0}, true},
        {"mask compares alpha too", {255, 0, 0, 255}, 0x00FF0000, {0, 0, 255, 255}, false},
        {"mask compares the stored premultiplied value", {255, 0, 0, 128}, 0x80800000, {0, 0, 0, 0}, true},
    };
    for (const Case& c : cases)
    {
        BYTE out[4] = {};
        // The return value, checked against each case, is whether the converted pixels need their
        // alpha channel.
        EXPECT_EQ(c.alpha, ConvertRgbaPixels(c.rgba, 1, c.mask, out)) << c.what;
        EXPECT_EQ(0, memcmp(c.bgra, out, 4)) << c.what << ": " << int(out[0]) << "," << int(out[1]) << ","
                                              << int(out[2]) << "," << int(out[3]);
    }
}

TEST(ImageDecodeTest, BytesThatAreNoImageGiveNothing)
{
    const std::string png = "\x89PNG\r\n\x1a\n";
    // Empty input, a single byte, a bare signature, filler, and format headers cut short after a
    // few bytes.
    const std::vector<std::string> inputs = {
        std::string(), std::string(1, 'x'), png, png + std::string(100, '\0'), std::string(4096, '\xff'),
        "BM" + std::string(60, '\x7f'), "\xff\xd8\xff\xe0" + std::string(30, '\x01'), "GIF89a\xff\xff\xff\xff",
    };
    for (const std::string& input : inputs)
    {
        TDecodedImage image;
        EXPECT_FALSE(DecodeImage(reinterpret_cast<const BYTE*>(input.data()), input.size(), 0, image))
            << input.size() << " bytes";
        // A refused input leaves no bitmap behind, so there is no handle to release.
        EXPECT_EQ(nullptr, image.hBitmap);
    }
    TDecodedImage image;
    // A null buffer is refused even with a nonzero length.
    EXPECT_FALSE(DecodeImage(nullptr, 10, 0, image));
}

// A few bytes may describe a huge picture (a bitmap header of 5000 x 5000 with no pixels after it): it
// is refused before anything is decoded, while a picture just within the bound still decodes.
TEST(ImageDecodeTest, APictureBeyondTheBoundIsRefused)
{
    // Builds the 14-byte file header and 40-byte info header of a BMP, with put writing each field
    // little-endian: pixel data at offset 54, one plane, 24 bits per pixel.
    auto header = [](int width, int height) {
        std::string bytes(54, '\0');
        auto put = [&bytes](size_t at, unsigned value, int size) {
            for (int i = 0; i < size; ++i)
                bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        };
        bytes[0] = 'B';
        bytes[1] = 'M';
        put(10, 54, 4);
        put(14, 40, 4);
        put(18, static_cast<unsigned>(width), 4);
        put(22, static_cast<unsigned>(height), 4);
        put(26, 1, 2);
        put(28, 24, 2);
        return bytes;
    };
    // 5000 x 5000 at 3 bytes a pixel would need 75,000,000 bytes of pixels, yet none follow the
    // header.
    const std::string huge = header(5000, 5000);
    TDecodedImage image;
    EXPECT_FALSE(DecodeImage(reinterpret_cast<const BYTE*>(huge.data()), huge.size(), 0, image));
    EXPECT_EQ(nullptr, image.hBitmap);

    // A 2-pixel row of 6 bytes is padded to 8, so two rows need exactly these 16 bytes.
    std::string small = header(2, 2) + std::string(16, '\x40');
    ASSERT_TRUE(DecodeImage(reinterpret_cast<const BYTE*>(small.data()), small.size(), 0, image));
    EXPECT_EQ(2, image.nWidth);
    // The decoded bitmap belongs to the caller, which deletes it.
    DeleteObject(image.hBitmap);
}

TEST_F(ImageLoadTest, EveryTestImageLoadsFromTheResourceModuleOrFailsCleanly)
{
    struct Case
    {
        const wchar_t* name;
        bool loads;
        int width;
        int height;
        bool alpha;
    };
    // Only the corrupt and the absent resource fail; each failure must be a null record, never a
    // partial one.
    const Case cases[] = {
        {L"RENDER_NINE.PNG", true, 30, 30, false},   {L"RENDER_HALF.PNG", true, 20, 10, true},
        {L"RENDER_STRIP.PNG", true, 30, 10, false},  {L"RENDER_ONE.PNG", true, 1, 1, false},
        {L"RENDER_LARGE.PNG", true, 600, 500, false}, {L"RENDER_PHOTO.JPG", true, 16, 16, false},
        {L"RENDER_PLAIN.BMP", true, 8, 8, false},    {L"RENDER_CORRUPT.PNG", false, 0, 0, false},
        {L"RENDER_MISSING.PNG", false, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        CImage image(CRenderEngine::LoadImageW(c.name, L"QXIMGRES", 0));
        ASSERT_EQ(c.loads, image != nullptr) << c.name;
        if (!image)
            continue;
        EXPECT_EQ(c.width, image->nX) << c.name;
        EXPECT_EQ(c.height, image->nY) << c.name;
        EXPECT_EQ(c.alpha, image->alphaChannel) << c.name;
        BITMAP header = {};
        ASSERT_EQ(int(sizeof(header)), GetObjectW(image->hBitmap, sizeof(header), &header)) << c.name;
        // Whatever the source format, every loaded image is stored as a 32-bit bitmap.
        EXPECT_EQ(32, header.bmBitsPixel) << c.name;
    }
}

TEST_F(ImageLoadTest, FormatsGiveTheirColours)
{
    CImage photo(CRenderEngine::LoadImageW(L"RENDER_PHOTO.JPG", L"QXIMGRES", 0));
    CImage plain(CRenderEngine::LoadImageW(L"RENDER_PLAIN.BMP", L"QXIMGRES", 0));
    CImage half(CRenderEngine::LoadImageW(L"RENDER_HALF.PNG", L"QXIMGRES", 0));
    ASSERT_TRUE(photo && plain && half);
    // The photo is compared within a tolerance of 8, while the BMP and PNG pixels are compared
    // exactly.
    EXPECT_TRUE(ColorNear(StoredPixel(photo.get(), 8, 8), 0xC82828, 8)) << std::hex << StoredPixel(photo.get(), 8, 8);
    EXPECT_EQ(0xFF0000FFu, StoredPixel(plain.get(), 1, 1));
    EXPECT_EQ(0xFFFFFF00u, StoredPixel(plain.get(), 6, 6));
    // Fully blue at alpha 128 premultiplies to 255*128/255 = 128, so blue reads 0x80.
    EXPECT_EQ(0x80000080u, StoredPixel(half.get(), 2, 2)); // blue at alpha 128, premultiplied
    EXPECT_EQ(0xFFFF0000u, StoredPixel(half.get(), 15, 5));
}

TEST_F(ImageLoadTest, NumericNamesAreResourceIdsWithAType)
{
    // With a resource type, a numeric id is looked up as a resource.
    CImage byNumber(CRenderEngine::LoadImageW(STRINGorID(QUARN_TEST_SKIN_ONE), L"QXIMGRES", 0));
    ASSERT_TRUE(byNumber);
    EXPECT_EQ(1, byNumber->nX);
    EXPECT_EQ(0xFF008000u, StoredPixel(byNumber.get(), 0, 0));
    // Without a type a number is no file name.
    EXPECT_EQ(nullptr, CRenderEngine::LoadImageW(STRINGorID(QUARN_TEST_SKIN_ONE), nullptr, 0));
}

TEST_F(ImageLoadTest, FilesComeFromTheResourceFolderThenFromTheNameAsAPath)
{
    // A plain relative name is found below the current resource folder.
    CImage fromFolder(CRenderEngine::LoadImageW(L"nine.png", nullptr, 0));
    ASSERT_TRUE(fromFolder);
    EXPECT_EQ(30, fromFolder->nX);

    // A full path is found although it is no file below the resource folder.
    CPaintManagerUI::SetResourcePath(L"C:\\no-such-folder");
    const std::wstring full = SkinPath(L"strip.png");
    CImage fromPath(CRenderEngine::LoadImageW(full.c_str(), nullptr, 0));
    ASSERT_TRUE(fromPath);
    EXPECT_EQ(30, fromPath->nX);
    EXPECT_EQ(10, fromPath->nY);
    // Nor a resource of that name: the path still works.
    CImage typedPath(CRenderEngine::LoadImageW(full.c_str(), L"QXIMGRES", 0));
    EXPECT_TRUE(typedPath);

    // Once the resource folder points nowhere, the same relative name finds nothing.
    EXPECT_EQ(nullptr, CRenderEngine::LoadImageW(L"nine.png", nullptr, 0));
    EXPECT_EQ(nullptr, CRenderEngine::LoadImageW(L"", nullptr, 0));
    // A null name given as an id yields no image.
    EXPECT_EQ(nullptr, CRenderEngine::LoadImageW(STRINGorID(static_cast<LPCWSTR>(nullptr)), nullptr, 0));
}

TEST_F(ImageLoadTest, EmptyAndCorruptFilesGiveNothing)
{
    testing_support::CScratchFolder folder(L"badskins");
    render_test::WriteFileBytes(folder.Path(L"empty.png"), std::string());
    // The corrupt file repeats the resource bytes that failed to load above, now read from disk.
    render_test::WriteFileBytes(folder.Path(L"corrupt.png"), render_test::ResourceBytes(s_quarn, L"RENDER_CORRUPT.PNG"));
    std::string large = render_test::ResourceBytes(s_quarn, L"RENDER_LARGE.PNG");
    // Half of a valid PNG gives a file that starts correctly and ends mid-data.
    large.resize(large.size() / 2);
    render_test::WriteFileBytes(folder.Path(L"cut.png"), large);
    // Pointing the resource folder at the scratch folder makes the bare names below resolve there.
    CPaintManagerUI::SetResourcePath(folder.Path().c_str());
    for (const wchar_t* name : {L"empty.png", L"corrupt.png", L"cut.png", L"absent.png"})
        EXPECT_EQ(nullptr, CRenderEngine::LoadImageW(name, nullptr, 0)) << name;
    // Freeing a null record must be harmless.
    CRenderEngine::FreeImage(nullptr);
}

TEST_F(ImageLoadTest, TheMaskMakesItsColourTransparent)
{
    // nine.png loads without alpha when unmasked; masking opaque red makes those pixels fully
    // transparent, so the alpha channel turns on.
    CImage masked(CRenderEngine::LoadImageW(L"nine.png", nullptr, 0xFFFF0000));
    ASSERT_TRUE(masked);
    EXPECT_TRUE(masked->alphaChannel);
    // A cleared pixel stores all four channels as zero.
    EXPECT_EQ(0u, StoredPixel(masked.get(), 5, 5));           // the red corner
    EXPECT_EQ(0xFF00FF00u, StoredPixel(masked.get(), 15, 5)); // green stays
}

} // namespace
