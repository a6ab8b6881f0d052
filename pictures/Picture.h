#pragma once

// Pictures of the meeting options windows: a bitmap from the resource library, optionally a
// horizontal strip of equal frames, drawn nine-grid style (corners kept, edges and centre stretched).
// All sizes and rectangles are device pixels.

#include <windows.h>

#include "platform/atl/GdiHandles.h"

class IQXUIPicEx
{
public:
    // Draws frame `frame` (0 when out of range) over `outer` so that the picture's corners fill the
    // margins between `outer` and `inner`; a hollow draw leaves the centre untouched, an alpha draw
    // blends with the picture's per-pixel alpha.
    virtual void DrawFrameAround(int frame, HDC dc, const RECT& outer, const RECT& inner, bool hollow,
                                 bool alpha) = 0;
    virtual int SetFrameCount(int count) = 0;
    // Corner sizes in source pixels.
    virtual void SetCorners(int left, int top, int right, int bottom) = 0;
    // Does nothing: the picture cache owns every picture.
    virtual void Release() = 0;
    virtual int GetHeight() const = 0;
    // The bitmap width divided by the frame count; 0 without bitmap or with a count below 1.
    virtual int GetFrameWidth() const = 0;
    virtual ~IQXUIPicEx() = default;
};

class CQXPicture : public IQXUIPicEx
{
public:
    CQXPicture() = default;
    CQXPicture(const CQXPicture&) = delete;
    CQXPicture& operator=(const CQXPicture&) = delete;
    ~CQXPicture() override = default;

    void DrawFrameAround(int frame, HDC dc, const RECT& outer, const RECT& inner, bool hollow,
                         bool alpha) override;
    int SetFrameCount(int count) override;
    void SetCorners(int left, int top, int right, int bottom) override;
    void Release() override {}
    int GetHeight() const override { return m_height; }
    int GetFrameWidth() const override;

    // Loads resource `name` of `type` from `module` into a GDI bitmap that keeps the picture's alpha
    // (premultiplied, as AlphaBlend takes it); true when it was made. GDI+ must be running.
    bool LoadFromResource(HINSTANCE module, LPCWSTR name, LPCWSTR type);
    // The source rectangle of frame `frame`; the first frame's when out of range.
    RECT GetFrameRect(int frame) const;
    // Draws `source` of the bitmap into `dest` nine-grid style with `destCorners` (left, top, right,
    // bottom sizes) at the destination; nothing when either rectangle is narrower or lower than 1.
    void DrawNineGrid(HDC dc, const RECT& dest, const RECT& source, bool hollow, bool alpha,
                      const RECT& destCorners) const;

    HBITMAP GetBitmapHandle() const { return m_bitmap.Get(); }
    int GetWidth() const { return m_width; }

private:
    int m_frameCount = 1;
    RECT m_corners = {0, 0, 0, 0};
    CBitmapHandle m_bitmap;
    int m_width = 0;
    int m_height = 0;
};
