// Frame delays of animated pictures read from untrusted properties, and streams over a resource's or a
// file's bytes.

#include "support/FrameDelays.h"
#include "support/ResourceStream.h"
#include "testing/Scratch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// A frame-delay property as it arrives from a picture, in a buffer of its own.
class CDelayProperty
{
public:
    // One buffer holds the PropertyItem header, then the values right after it, then 8 spare
    // bytes. m_size starts as the header plus the stated length; for {10, 0, 1, 5, 250} that is
    // sizeof(PropertyItem) + 20. Tests can shrink this size to hand the reader less than the item
    // claims.
    CDelayProperty(std::vector<UINT32> values, WORD type = PropertyTagTypeLong)
        : m_buffer(sizeof(Gdiplus::PropertyItem) + values.size() * sizeof(UINT32) + sizeof(UINT64))
    {
        auto* item = Item();
        item->id = PropertyTagFrameDelay;
        item->type = type;
        item->length = static_cast<ULONG>(values.size() * sizeof(UINT32));
        // value points into the same buffer, right after the header; the "elsewhere" case later
        // points it outside.
        item->value = m_buffer.data() + sizeof(Gdiplus::PropertyItem);
        std::memcpy(item->value, values.data(), values.size() * sizeof(UINT32));
        m_size = static_cast<UINT>(sizeof(Gdiplus::PropertyItem) + item->length);
    }

    Gdiplus::PropertyItem* Item() { return reinterpret_cast<Gdiplus::PropertyItem*>(m_buffer.data()); }
    UINT Size() const { return m_size; }
    // Changes only the size given to the reader, not the buffer or item->length.
    void SetSize(UINT size) { m_size = size; }

private:
    std::vector<unsigned char> m_buffer;
    UINT m_size;
};

// Reads with a fresh CFrameDelays and collects the delay of every frame from 0 to frames - 1.
std::vector<UINT> ReadDelays(const Gdiplus::PropertyItem* item, UINT size, UINT frames)
{
    CFrameDelays delays;
    delays.Read(item, size, frames);
    std::vector<UINT> result;
    for (UINT frame = 0; frame < frames; ++frame)
        result.push_back(delays.GetDelayMs(frame));
    return result;
}

TEST(FrameDelaysTest, DelaysAreClampedAndUntrustedPropertiesAreReadOnlyAsFarAsTheyGo)
{
    constexpr UINT D = CFrameDelays::kDefaultMs;
    constexpr UINT M = CFrameDelays::kMinimumMs;
    using Values = std::vector<UINT>;

    EXPECT_EQ((Values{D, D, D}), ReadDelays(nullptr, 0, 3)) << "no property";

    // Each value is scaled by ten, so 10 gives 100 ms and 250 gives 2500 ms. A 0 takes the
    // default, and 1 comes out as kMinimumMs while 5 keeps its 50 ms.
    CDelayProperty clamped({10, 0, 1, 5, 250});
    EXPECT_EQ((Values{100, D, M, 50, 2500}), ReadDelays(clamped.Item(), clamped.Size(), 5));

    CDelayProperty tooFew({7});
    // Frames beyond the stated values take the default.
    EXPECT_EQ((Values{70, D, D}), ReadDelays(tooFew.Item(), tooFew.Size(), 3)) << "fewer values than frames";

    CDelayProperty tooMany({7, 8, 9, 10});
    // Values beyond the frame count are ignored.
    EXPECT_EQ((Values{70, 80}), ReadDelays(tooMany.Item(), tooMany.Size(), 2));

    CDelayProperty truncated({7, 8, 9, 10});
    // The size now covers the header and 6 bytes: one whole 4-byte value and half of the next.
    // Only frame 0 gets its value and the other frames default.
    truncated.SetSize(sizeof(Gdiplus::PropertyItem) + 6);
    EXPECT_EQ((Values{70, D, D, D}), ReadDelays(truncated.Item(), truncated.Size(), 4))
        << "the stated length runs past the buffer";

    CDelayProperty headerOnly({7});
    // A size smaller than the header means nothing is read.
    EXPECT_EQ((Values{D}), ReadDelays(headerOnly.Item(), sizeof(Gdiplus::PropertyItem) - 1, 1));

    // Values stored as PropertyTagTypeShort are not read; every frame defaults.
    CDelayProperty shorts({7, 8}, PropertyTagTypeShort);
    EXPECT_EQ((Values{D, D}), ReadDelays(shorts.Item(), shorts.Size(), 2)) << "values of another type";

    CDelayProperty elsewhere({7, 8});
    UINT32 outside[2] = {1, 1};
    // value now points outside the item's buffer, so the values 1, 1 there are not used.
    elsewhere.Item()->value = outside;
    EXPECT_EQ((Values{D, D}), ReadDelays(elsewhere.Item(), elsewhere.Size(), 2))
        << "values outside the buffer";

    // A frame that was never read returns the default instead of failing.
    EXPECT_EQ(D, CFrameDelays().GetDelayMs(4)) << "a frame out of range";
}


// Sizes the string from Stat and reads that many bytes from the stream's current position; the
// count from Read trims it if fewer bytes arrive.
std::string StreamBytes(IStream* stream)
{
    STATSTG stat = {};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)))
        return {};
    std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
    ULONG read = 0;
    stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    bytes.resize(read);
    return bytes;
}

TEST(PictureStreamTest, AFileIsReadWholeEvenWhileAnotherWriterHoldsIt)
{
    testing_support::CScratchFolder folder(L"stream");
    const std::wstring path = folder.Path(L"picture.bin");
    const std::string content = std::string("GIF89a") + std::string(300, 'x');
    std::ofstream(path.c_str(), std::ios::binary) << content;
    // Another handle with write access, sharing read and write, stays open while the stream is
    // created; CreateFileStream must still succeed and deliver every byte.
    HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, writer);
    CComPtr<IStream> stream;
    EXPECT_EQ(S_OK, CreateFileStream(path.c_str(), stream));
    CloseHandle(writer);
    ASSERT_TRUE(stream);
    EXPECT_EQ(content, StreamBytes(stream));
}

TEST(PictureStreamTest, WhatCannotBeReadGivesNoStream)
{
    testing_support::CScratchFolder folder(L"stream");
    const std::wstring empty = folder.Path(L"empty.bin");
    std::ofstream(empty.c_str(), std::ios::binary).flush();
    struct Case
    {
        const wchar_t* what;
        std::wstring path;
        bool nullPath;
    };
    // A null path, a missing file, a zero-byte file and a folder must each fail and leave the
    // stream null.
    const Case cases[] = {
        {L"no path", L"", true},
        {L"a missing file", folder.Path(L"missing.bin"), false},
        {L"an empty file", empty, false},
        {L"a folder", folder.Path(), false},
    };
    for (const Case& c : cases)
    {
        CComPtr<IStream> stream;
        EXPECT_TRUE(FAILED(CreateFileStream(c.nullPath ? nullptr : c.path.c_str(), stream))) << c.what;
        EXPECT_FALSE(stream) << c.what;
    }
    CComPtr<IStream> stream;
    // A null module and name give E_INVALIDARG exactly; a resource name that is not found only has
    // to fail.
    EXPECT_EQ(E_INVALIDARG, CreateResourceStream(nullptr, nullptr, L"QXIMGRES", stream));
    EXPECT_TRUE(FAILED(CreateResourceStream(GetModuleHandleW(nullptr), L"NO_SUCH", L"QXIMGRES", stream)));
    EXPECT_FALSE(stream);
}

} // namespace
