#pragma once

// The frames of an animated picture rendered once into one GDI bitmap (premultiplied alpha, frames
// stacked top to bottom), so that showing a frame is one blend: no decoding per frame and no GDI+
// object touched while drawing.
//
//     CFrameStrip strip;
//     if (strip.Render(image, frameCount))
//         strip.Draw(dc, POINT{130, 45}, frame);
//
// Render belongs to one thread; afterwards Draw may run on another, one call at a time.

#include <windows.h>
#include <objidl.h>

#include <gdiplus.h>

#include "platform/atl/GdiHandles.h"

class CFrameStrip
{
public:
    CFrameStrip() = default;
    CFrameStrip(const CFrameStrip&) = delete;
    CFrameStrip& operator=(const CFrameStrip&) = delete;
    ~CFrameStrip();

    // Renders frames 0..frameCount-1 of the time dimension of `image`, leaving frame 0 active; true
    // when every frame was rendered. GDI+ must be running.
    bool Render(Gdiplus::Image& image, UINT frameCount);
    // Blends frame `frame` (0 when out of range) into `dc` with its top-left corner at `position`;
    // true when it was drawn.
    bool Draw(HDC dc, POINT position, UINT frame) const;

    bool IsRendered() const { return m_dc.IsValid(); }

private:
    bool RenderFrame(Gdiplus::Image& image, UINT frame, BYTE* bits);
    void Clear();

    CBitmapHandle m_bitmap;
    CMemoryDCHandle m_dc;
    HGDIOBJ m_previousBitmap = nullptr;
    int m_width = 0;
    int m_height = 0;
    UINT m_frameCount = 0;
};
