/*
 * Turns an untrusted frame-delay property into one millisecond delay per frame: the property is
 * first bounded to the 32-bit values lying inside both its stated length and its buffer, every
 * frame starts at the default, and only that readable prefix is overwritten.
 */
#include "support/FrameDelays.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{

// How many whole values the property holds within the buffer it came in.
UINT CountReadableValues(const Gdiplus::PropertyItem* item, UINT itemSize)
{
    if (!item || itemSize < sizeof(Gdiplus::PropertyItem) || item->type != PropertyTagTypeLong ||
        !item->value)
        return 0;
    const auto bufferStart = reinterpret_cast<uintptr_t>(item);
    const uintptr_t bufferEnd = bufferStart + itemSize;
    const auto value = reinterpret_cast<uintptr_t>(item->value);
    // A value pointer inside the item header or past the buffer end yields no values at all.
    if (value < bufferStart + sizeof(Gdiplus::PropertyItem) || value > bufferEnd)
        return 0;
    // A stated length of 12 with only 8 bytes left after value gives 8 bytes, so 2 values.
    const size_t bytes = std::min<size_t>(item->length, static_cast<size_t>(bufferEnd - value));
    return static_cast<UINT>(bytes / sizeof(UINT32));
}

UINT ToMilliseconds(UINT32 hundredths)
{
    if (hundredths == 0)
        return CFrameDelays::kDefaultMs;
    // 1 hundredth gives 10 ms, raised to kMinimumMs (20); 5 gives 50.
    const unsigned long long ms = static_cast<unsigned long long>(hundredths) * 10;
    return static_cast<UINT>(std::max<unsigned long long>(ms, CFrameDelays::kMinimumMs));
}

} // namespace

void CFrameDelays::Read(const Gdiplus::PropertyItem* item, UINT itemSize, UINT frameCount)
{
    m_delaysMs.assign(frameCount, kDefaultMs);
    const UINT readable = std::min(CountReadableValues(item, itemSize), frameCount);
    const auto* values = readable ? static_cast<const unsigned char*>(item->value) : nullptr;
    for (UINT frame = 0; frame < readable; ++frame)
    {
        UINT32 hundredths = 0;
        // Copying byte-wise reads each value without assuming the buffer is aligned for UINT32.
        std::memcpy(&hundredths, values + frame * sizeof(UINT32), sizeof(hundredths));
        m_delaysMs[frame] = ToMilliseconds(hundredths);
    }
}

UINT CFrameDelays::GetDelayMs(UINT frame) const
{
    return frame < m_delaysMs.size() ? m_delaysMs[frame] : kDefaultMs;
}
