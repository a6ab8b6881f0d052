// Ribbon pictures from the bitmap resources of the resource library: the bitmap file put in front
// of each resource (pixel offset by header size, colour masks and colour table; malformed bitmaps
// refused), and the picture objects the application's product object answers, whose bitmaps have
// the resource's size and pixels, at 4, 8, 16, 24 and 32 bits, also through the host's ribbon.
#include "addin/tests/AddinTestSupport.h"

#include <olectl.h>

#include <algorithm>
#include <cstring>

#include "addin/OutlookConnector.h"
#include "addin/core/AddinState.h"
#include "addin/core/BitmapPicture.h"
#include "addin/core/KivoApp.h"
#include "addin/core/RibbonControls.h"
#include "platform/atl/GdiHandles.h"
#include "testing/host/AddinHost.h"
#include "testing/quarn/QuarnTestIds.h"

namespace
{
using namespace addin_tests;

// One bitmap resource in the resource library, with the result BuildBitmapFile must give for it.
struct BitmapCase
{
    UINT id;
    int bits;          // of the resource
    DWORD pixelOffset; // in the bitmap file; 0: refused
};

// The offsets are the 14-byte file header plus a 40-byte info header, 54 in all, plus what follows
// the header. The 8-bit case adds 1024 bytes of four-byte colour entries. The 4-bit case with six
// colours used adds 6 * 4. The 16-bit case with bit fields adds three DWORD masks, 12 bytes. The
// V5 case has a 124-byte header. The last two resources must be refused.
const BitmapCase kBitmaps[] = {
    {1001, 24, 54},
    {1002, 32, 54},
    {1003, 8, 54 + 1024},
    {QUARN_TEST_BITMAP_4_USED_6, 4, 54 + 6 * 4},
    {QUARN_TEST_BITMAP_16_FIELDS, 16, 54 + 12},
    {QUARN_TEST_BITMAP_32_V5, 32, 14 + 124},
    {QUARN_TEST_BITMAP_TRUNCATED, 24, 0},
    {QUARN_TEST_BITMAP_OVERSIZED_HEADER, 24, 0},
};

// memcpy reads a little-endian DWORD at any byte offset without needing alignment. The caller must
// keep at + 4 within the vector.
DWORD ReadDword(const std::vector<BYTE>& bytes, size_t at)
{
    DWORD value = 0;
    std::memcpy(&value, &bytes[at], sizeof(value));
    return value;
}

class PictureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_library = m_addinState.GetResourceLibrary();
        // Every test reads its bitmaps from this module, so nothing can run without it.
        ASSERT_NE(nullptr, m_library);
    }

    // The resource's bytes.
    std::vector<BYTE> Resource(UINT id) const
    {
        // Type 2 is the bitmap resource type. A missing resource gives an empty vector, which the
        // first test treats as a failure.
        HRSRC found = ::FindResourceW(m_library, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(2));
        if (!found)
            return {};
        const BYTE* data = static_cast<const BYTE*>(::LockResource(::LoadResource(m_library, found)));
        // The bytes are copied out of the module's memory. The resource starts at the info header
        // with no file header, which is why BuildBitmapFile adds one.
        return std::vector<BYTE>(data, data + ::SizeofResource(m_library, found));
    }

    CComInitialize m_com;
    CAddinState m_addinState;
    HMODULE m_library = nullptr;
};

TEST_F(PictureTest, TheFileHeaderPointsAtThePixelsBehindHeaderMasksAndColours)
{
    for (const BitmapCase& c : kBitmaps)
    {
        SCOPED_TRACE(c.id);
        const std::vector<BYTE> dib = Resource(c.id);
        ASSERT_FALSE(dib.empty());
        // The vector starts non-empty, so a refusal must visibly clear it rather than leave old
        // bytes behind.
        std::vector<BYTE> file = {1, 2, 3};
        const bool built = BuildBitmapFile(dib.data(), static_cast<DWORD>(dib.size()), file);
        EXPECT_EQ(c.pixelOffset != 0, built);
        if (!built)
        {
            EXPECT_TRUE(file.empty());
            continue;
        }
        // The file is the resource with a 14-byte header in front. That header holds 'BM', the
        // total file size, two zero reserved words and the pixel offset.
        ASSERT_EQ(dib.size() + 14, file.size());
        EXPECT_EQ('B', file[0]);
        EXPECT_EQ('M', file[1]);
        EXPECT_EQ(file.size(), ReadDword(file, 2));
        EXPECT_EQ(0u, ReadDword(file, 6));
        EXPECT_EQ(c.pixelOffset, ReadDword(file, 10));
        EXPECT_EQ(0, std::memcmp(dib.data(), file.data() + 14, dib.size()));
    }
}

TEST_F(PictureTest, HeadersThatLieAboutTheirSizesAreRefused)
{
    std::vector<BYTE> file;
    // A null pointer, and a 3-byte buffer shorter than the size its header claims, are both
    // refused.
    EXPECT_FALSE(BuildBitmapFile(nullptr, 40, file));
    const BYTE tiny[3] = {40, 0, 0};
    EXPECT_FALSE(BuildBitmapFile(tiny, sizeof(tiny), file));

    // The old 12-byte header: three-byte colour entries.
    std::vector<BYTE> core(12 + 2 * 3 + 2 * 4);
    // The 12-byte core header describes a 2x2 image at 1 bit. It has two colour entries of 3
    // bytes, so the pixels start at 14 + 12 + 6 = 32. Its two rows are padded to 4 bytes each,
    // giving 8 pixel bytes.
    const WORD coreHeader[] = {12, 0, 2, 2, 1, 1}; // size (two words), width, height, planes, bits
    std::memcpy(core.data(), coreHeader, sizeof(coreHeader));
    ASSERT_TRUE(BuildBitmapFile(core.data(), static_cast<DWORD>(core.size()), file));
    EXPECT_EQ(14u + 12 + 6, ReadDword(file, 10));

    // Resource 1003 is the 16x16 8-bit case. changed patches one or two DWORDs of a copy: offset 4
    // is the width, 8 the height, 14 the bit count, 16 the compression, 20 the image size and 32
    // the colours used. at2 = 0 means there is no second patch.
    const std::vector<BYTE> good = Resource(1003);
    const auto changed = [&](size_t at, DWORD value, size_t at2 = 0, DWORD value2 = 0) {
        std::vector<BYTE> copy = good;
        std::memcpy(&copy[at], &value, sizeof(value));
        if (at2)
            std::memcpy(&copy[at2], &value2, sizeof(value2));
        return copy;
    };
    const struct
    {
        const char* name;
        std::vector<BYTE> dib;
    } refused[] = {
        {"header size below the info header", changed(0, 20)},
        {"colours used beyond the resource", changed(32, 0x10000000)},
        {"width beyond the pixels", changed(4, 64)},
        {"height beyond the pixels", changed(8, 0x7FFFFFFF)},
        {"no width", changed(4, 0)},
        {"compressed without an image size", changed(16, BI_RLE8, 20, 0)},
        {"compressed beyond the resource", changed(16, BI_RLE8, 20, 5000)},
        {"an unknown bit count", changed(14, 7)},
    };
    // A width of 64 at 8 bits needs 64-byte rows, far more than the 16 * 16 pixel bytes present.
    // The other rows likewise claim more than the resource holds, or claim a value of no use.
    for (const auto& c : refused)
        EXPECT_FALSE(BuildBitmapFile(c.dib.data(), static_cast<DWORD>(c.dib.size()), file)) << c.name;
    // A negative height marks top-down rows. Its size of 16 still fits the pixels, so the bitmap
    // is accepted.
    const std::vector<BYTE> topDown = changed(8, static_cast<DWORD>(-16));
    EXPECT_TRUE(BuildBitmapFile(topDown.data(), static_cast<DWORD>(topDown.size()), file)) << "top-down rows";
}

// The bitmap's pixels as 32-bit top-down RGB (alpha dropped), with its size.
struct Pixels
{
    LONG width = 0;
    LONG height = 0;
    std::vector<DWORD> rgb;
};

// The bitmap's size comes from GetObjectW. GetDIBits is then asked for 32-bit BI_RGB with a
// negative height, so index 0 is the top-left pixel. A null or unknown bitmap gives width 0 and no
// pixels.
Pixels PixelsOf(HBITMAP bitmap)
{
    Pixels pixels;
    BITMAP info = {};
    if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info))
        return pixels;
    pixels.width = info.bmWidth;
    pixels.height = info.bmHeight;
    BITMAPINFO request = {};
    request.bmiHeader.biSize = sizeof(request.bmiHeader);
    request.bmiHeader.biWidth = info.bmWidth;
    request.bmiHeader.biHeight = -info.bmHeight;
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = 32;
    request.bmiHeader.biCompression = BI_RGB;
    pixels.rgb.resize(static_cast<size_t>(info.bmWidth) * info.bmHeight);
    // GetDIBits needs a device context, and the screen's serves.
    CClientDC screen(nullptr);
    ::GetDIBits(screen, bitmap, 0, info.bmHeight, pixels.rgb.data(), &request, DIB_RGB_COLORS);
    // The top byte is cleared so only the three colour channels take part in comparisons.
    for (DWORD& pixel : pixels.rgb)
        pixel &= 0x00FFFFFF;
    return pixels;
}

// The same colour but for the rounding of colour depths (16-bit channels widened to 8 bits).
bool IsNear(DWORD a, DWORD b)
{
    // Each of the three 8-bit channels may differ by at most 4.
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (difference < -4 || difference > 4)
            return false;
    }
    return true;
}

// The picture's bitmap, or null when it is no bitmap picture.
HBITMAP BitmapOf(IDispatch* picture)
{
    CComQIPtr<IPicture> object(picture);
    SHORT type = PICTYPE_NONE;
    OLE_HANDLE handle = 0;
    if (!object || FAILED(object->get_Type(&type)) || type != PICTYPE_BITMAP ||
        FAILED(object->get_Handle(&handle)))
        return nullptr;
    // The 32-bit OLE_HANDLE is widened through UINT_PTR to get a pointer-sized HBITMAP.
    return reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle));
}

TEST_F(PictureTest, PictureObjectsHoldTheResourcesSizeAndPixels)
{
    CComObject<CKivoApp>* created = nullptr;
    ASSERT_EQ(S_OK, CComObject<CKivoApp>::CreateInstance(&created));
    CComPtr<ICustApp> application;
    ASSERT_EQ(S_OK, created->QueryInterface(IID_ICustApp, reinterpret_cast<void**>(&application)));

    for (const BitmapCase& c : kBitmaps)
    {
        SCOPED_TRACE(c.id);
        CComPtr<IDispatch> picture;
        // The resource id is passed as decimal text. A refused bitmap still gives S_OK, but with a
        // null picture.
        EXPECT_EQ(S_OK, application->LoadImage(CComBSTR(std::to_wstring(c.id).c_str()), &picture));
        if (!c.pixelOffset)
        {
            EXPECT_EQ(nullptr, picture.p);
            continue;
        }
        ASSERT_NE(nullptr, picture.p);
        const Pixels loaded = PixelsOf(BitmapOf(picture));
        EXPECT_EQ(16, loaded.width);
        EXPECT_EQ(16, loaded.height);

        // The reference is what the system's own loader makes of the same resource, as a DIB
        // section, and CBitmapHandle frees it.
        CBitmapHandle reference(static_cast<HBITMAP>(
            ::LoadImageW(m_library, MAKEINTRESOURCEW(c.id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
        const Pixels expected = PixelsOf(reference.Get());
        ASSERT_EQ(expected.rgb.size(), loaded.rgb.size());
        EXPECT_TRUE(std::equal(expected.rgb.begin(), expected.rgb.end(), loaded.rgb.begin(), &IsNear))
            << "the same pixels as the system's own loading";
        EXPECT_EQ(0xFFFFFFu, loaded.rgb.front()) << "the white border";
        // The exact colour is checked only at 24 and 32 bits. The lower depths are held to IsNear
        // through the comparison above.
        if (c.bits >= 24)
        {
            // Row 3 from the top is row 12 from the bottom: at x = 5 the blend of x + y = 17.
            const double t = 17.0 / 30.0;
            // t is 17/30, about 0.5667. That gives r = 40 + 113.3 = 153, g = 90 + 34 = 124 and b =
            // 220 - 102 = 118, so the expected value is 0x997C76. The index 3 * 16 + 5 is top-down
            // row 3, column 5.
            const DWORD r = static_cast<DWORD>(40 + 200 * t), g = static_cast<DWORD>(90 + 60 * t),
                        b = static_cast<DWORD>(220 - 180 * t);
            EXPECT_EQ((r << 16) | (g << 8) | b, loaded.rgb[3 * 16 + 5]);
        }
    }

    // Text that is no number, an empty string, an id with no usable bitmap, and a negative number
    // each answer S_OK with a null picture.
    for (const wchar_t* name : {L"not a number", L"", L"77", L"-1"})
    {
        SCOPED_TRACE(name);
        CComPtr<IDispatch> picture;
        EXPECT_EQ(S_OK, application->LoadImage(CComBSTR(name), &picture));
        EXPECT_EQ(nullptr, picture.p);
    }
    // A null output pointer is accepted and still returns S_OK.
    EXPECT_EQ(S_OK, application->LoadImage(CComBSTR(L"1001"), nullptr));
}

TEST_F(PictureTest, TheHostsRibbonGetsAPictureForEveryImageItNames)
{
    simhost::CSimHost host;
    simhost::CSimAddinHost addin(host);
    CComObject<COutlookConnector>* connector = nullptr;
    ASSERT_EQ(S_OK, CComObject<COutlookConnector>::CreateInstance(&connector));
    // The connector runs inside the simulated host, which gives it the ribbon XML and calls its
    // image callback.
    ASSERT_EQ(S_OK, addin.Attach(connector->GetUnknown(), L"in process"));
    ASSERT_EQ(S_OK, addin.Start());
    const simhost::CRibbonXml* xml = addin.RibbonXml(kExplorerRibbonId);
    ASSERT_NE(nullptr, xml);
    size_t images = 0;
    for (const simhost::RibbonControlInfo& control : xml->controls)
    {
        if (control.image.empty())
            continue;
        SCOPED_TRACE(control.id);
        CComPtr<IDispatch> picture;
        // Each control that names an image is loaded through the host's ribbon path, the same way
        // the host would load it.
        ASSERT_EQ(S_OK, addin.LoadImage(kExplorerRibbonId, control.image, picture));
        EXPECT_EQ(16, PixelsOf(BitmapOf(picture)).width);
        ++images;
    }
    // Guards against a ribbon that names no images, which would make the loop prove nothing.
    EXPECT_GT(images, 0u);
    addin.Stop();
}
} // namespace
