// Ribbon pictures from bitmap resources.
#include "addin/core/BitmapPicture.h"

#include <olectl.h>

#include <cstdint>
#include <cstring>

#include "platform/atl/Atl.h"
#include "support/Log.h"

namespace
{
// This is the size of the "BM" file header that BuildBitmapFile puts in front of the resource
// bytes. The pixel offset written into that header counts from the file's start, so these 14 bytes
// are added to it.
constexpr DWORD kFileHeaderSize = 14;
constexpr DWORD kCoreHeaderSize = 12; // the old header: 16-bit width and height
constexpr DWORD kInfoHeaderSize = 40;
constexpr DWORD kAlphaBitFields = 6; // BI_ALPHABITFIELDS: colour masks with an alpha mask

uint32_t ReadUint32(const BYTE* data)
{
    // The top byte is widened to unsigned before the shift, so that a byte of 0x80 or more shifted
    // by 24 does not overflow int.
    return data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
}

uint16_t ReadUint16(const BYTE* data)
{
    return static_cast<uint16_t>(data[0] | (data[1] << 8));
}

void WriteUint32(BYTE* data, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        data[i] = static_cast<BYTE>(value >> (8 * i));
}

// What the bitmap's header says about the layout of the bytes after it.
struct DibLayout
{
    uint32_t headerSize = 0;
    int64_t width = 0;
    int64_t height = 0;
    uint32_t planes = 0;
    uint32_t bitCount = 0;
    uint32_t compression = BI_RGB;
    uint32_t imageSize = 0;
    uint32_t coloursUsed = 0;
    // Bytes per colour-table entry: 4 under an info header, 3 under the core header, which
    // ReadLayout sets.
    uint32_t colourEntrySize = 4;
    // Bytes of colour masks between a header of exactly 40 bytes and the colour table; 0 in every
    // other case.
    uint32_t maskSize = 0;
};

// Fills `layout` from the header. It answers false when fewer than 4 bytes exist, when the stated
// header size exceeds `size`, or when that size is neither 12 nor at least 40. Every field read
// lies within the stated header size.
bool ReadLayout(const BYTE* dib, DWORD size, DibLayout& layout)
{
    if (size < 4)
        return false;
    layout.headerSize = ReadUint32(dib);
    if (layout.headerSize > size)
        return false;
    if (layout.headerSize == kCoreHeaderSize)
    {
        layout.width = ReadUint16(dib + 4);
        layout.height = ReadUint16(dib + 6);
        layout.planes = ReadUint16(dib + 8);
        layout.bitCount = ReadUint16(dib + 10);
        layout.colourEntrySize = 3;
        return true;
    }
    if (layout.headerSize < kInfoHeaderSize)
        return false;
    // Info-header width and height are signed 32-bit values. A negative height means rows stored
    // top-down. They are kept in 64 bits so that PixelsFit can negate the smallest height without
    // overflow.
    layout.width = static_cast<int32_t>(ReadUint32(dib + 4));
    layout.height = static_cast<int32_t>(ReadUint32(dib + 8));
    layout.planes = ReadUint16(dib + 12);
    layout.bitCount = ReadUint16(dib + 14);
    layout.compression = ReadUint32(dib + 16);
    layout.imageSize = ReadUint32(dib + 20);
    layout.coloursUsed = ReadUint32(dib + 32);
    // Larger headers hold the masks themselves.
    if (layout.headerSize == kInfoHeaderSize)
    {
        if (layout.compression == BI_BITFIELDS)
            layout.maskSize = 12;
        else if (layout.compression == kAlphaBitFields)
            layout.maskSize = 16;
    }
    return true;
}

// Entries in the colour table: the stated count when it is non-zero, otherwise 2^bitCount for 1 to
// 8 bits (4 bits give 16) and none for deeper pixels.
uint64_t ColourCount(const DibLayout& layout)
{
    if (layout.planes != 1)
        return 0;
    if (layout.coloursUsed != 0)
        return layout.coloursUsed;
    if (layout.bitCount >= 1 && layout.bitCount <= 8)
        return uint64_t(1) << layout.bitCount;
    return 0;
}

bool IsUncompressed(const DibLayout& layout)
{
    return layout.compression == BI_RGB || layout.compression == BI_BITFIELDS ||
           layout.compression == kAlphaBitFields;
}

// Whether the pixels the header describes fit in `available` bytes.
bool PixelsFit(const DibLayout& layout, uint64_t available)
{
    // Compressed pixels carry their byte count in the header. That count must be non-zero and must
    // fit in what follows the colour table.
    if (!IsUncompressed(layout))
        return layout.imageSize != 0 && layout.imageSize <= available;
    switch (layout.bitCount)
    {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return false;
    }
    const int64_t rows = layout.height < 0 ? -layout.height : layout.height;
    if (layout.width <= 0 || rows == 0)
        return false;
    // Rows are padded to whole 4-byte words. For example, 10 pixels at 24 bits give (240+31)/32*4
    // = 32 bytes per row. The width is positive here, so the 64-bit product cannot overflow.
    const uint64_t stride = (static_cast<uint64_t>(layout.width) * layout.bitCount + 31) / 32 * 4;
    return stride * static_cast<uint64_t>(rows) <= available;
}
} // namespace

bool BuildBitmapFile(const BYTE* dib, DWORD size, std::vector<BYTE>& file)
{
    file.clear();
    DibLayout layout;
    if (!dib || !ReadLayout(dib, size, layout))
        return false;
    // For example, a 40-byte header with 8 bits and no stated count gives 40 + 0 + 256*4 = 1064
    // bytes before the pixels. The sum is in 64 bits, since a stated count may be as large as
    // 2^32-1.
    const uint64_t pixelOffset =
        uint64_t(layout.headerSize) + layout.maskSize + ColourCount(layout) * layout.colourEntrySize;
    if (pixelOffset > size || !PixelsFit(layout, size - pixelOffset))
        return false;
    // The file's total size is stored in 32 bits, so a resource within 14 bytes of 4 GiB is
    // refused.
    if (uint64_t(size) + kFileHeaderSize > 0xFFFFFFFFu)
        return false;
    file.resize(size + kFileHeaderSize);
    file[0] = 'B';
    file[1] = 'M';
    WriteUint32(&file[2], static_cast<uint32_t>(file.size()));
    // The pixel offset counts from the start of the file, so the file header's 14 bytes are added
    // to the offset within the resource.
    WriteUint32(&file[10], static_cast<uint32_t>(pixelOffset + kFileHeaderSize));
    std::memcpy(&file[kFileHeaderSize], dib, size);
    return true;
}

HRESULT LoadBitmapPicture(HMODULE module, UINT id, IDispatch** picture)
{
    CAutoFunTrace trace(L"LoadBitmapPicture");
    if (!picture)
        return E_POINTER;
    // Only the low 16 bits of `id` can name an integer resource.
    HRSRC resource =
        ::FindResourceW(module, MAKEINTRESOURCEW(id & 0xFFFF), MAKEINTRESOURCEW(2) /* RT_BITMAP */);
    if (!resource)
        return HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);
    HGLOBAL loaded = ::LoadResource(module, resource);
    const DWORD size = ::SizeofResource(module, resource);
    const BYTE* dib = loaded ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
    std::vector<BYTE> file;
    if (!dib || !BuildBitmapFile(dib, size, file))
    {
        LOG_WARNING << L"bitmap " << id << L" is malformed";
        return E_FAIL;
    }
    CComPtr<IStream> stream;
    // With a null handle and TRUE, the stream allocates its own memory and frees it when released.
    HRESULT hr = ::CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    if (FAILED(hr))
        return hr;
    hr = stream->Write(file.data(), static_cast<ULONG>(file.size()), nullptr);
    const LARGE_INTEGER start = {};
    // The stream is rewound after writing, so OleLoadPicture reads from the "BM" header instead of
    // from the end.
    if (SUCCEEDED(hr))
        hr = stream->Seek(start, STREAM_SEEK_SET, nullptr);
    if (FAILED(hr))
        return hr;
    CComPtr<IDispatch> made;
    hr = ::OleLoadPicture(stream, static_cast<LONG>(file.size()), FALSE, IID_IPictureDisp,
                          reinterpret_cast<void**>(&made));
    // A success that yields no object becomes E_FAIL, so S_OK always comes with a picture.
    if (FAILED(hr) || !made)
        return FAILED(hr) ? hr : E_FAIL;
    *picture = made.Detach();
    return S_OK;
}
