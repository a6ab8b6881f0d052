#pragma once

// How long each frame of an animated picture stays up, read from its frame-delay property
// (PropertyTagFrameDelay: one 32-bit value per frame in hundredths of a second).
//
// The property comes from the picture file and is not trusted: it is used only when its type is
// PropertyTagTypeLong, and only as many values are read as both its stated length and the buffer it
// arrived in hold. A frame without a value, or with 0 (what encoders write when no delay was set),
// stays up kDefaultMs; shorter delays are raised to kMinimumMs, so that no animation can spin.

#include <windows.h>

#include <gdiplus.h>

#include <vector>

class CFrameDelays
{
public:
    static constexpr UINT kMinimumMs = 20;
    static constexpr UINT kDefaultMs = 100;

    // `item` is the property as read into a buffer of `itemSize` bytes (null when the picture has
    // none); `frameCount` frames get a delay each.
    void Read(const Gdiplus::PropertyItem* item, UINT itemSize, UINT frameCount);

    UINT GetFrameCount() const { return static_cast<UINT>(m_delaysMs.size()); }
    // The delay of `frame` in milliseconds; kDefaultMs for a frame out of range.
    UINT GetDelayMs(UINT frame) const;

private:
    std::vector<UINT> m_delaysMs;
};
