/*
 * Render clears any earlier strip, checks the sizes, and makes one top-down DIB section tall
 * enough for every frame. It draws each frame with GDI+ into its own slice, then selects the
 * bitmap into a memory DC. Draw alpha-blends one slice out of that DC. Clear undoes the selection
 * and releases both handles; Render and the destructor call it.
 */
#include "pictures/FrameStrip.h"

#include "platform/OnDemandCalls.h"
#include "support/Log.h"

CFrameStrip::~CFrameStrip()
{
    Clear();
}

void CFrameStrip::Clear()
{
    // The old bitmap is selected back before the handles are released, because GDI cannot delete a
    // bitmap that is still selected into a DC.
    if (m_dc.IsValid() && m_previousBitmap)
        SelectObject(m_dc.Get(), m_previousBitmap);
    m_previousBitmap = nullptr;
    m_dc.Reset();
    m_bitmap.Reset();
    m_frameCount = 0;
}

bool CFrameStrip::Render(Gdiplus::Image& image, UINT frameCount)
{
    CAutoFunTrace trace(L"CFrameStrip::Render");
    Clear();
    m_width = static_cast<int>(image.GetWidth());
    m_height = static_cast<int>(image.GetHeight());
    // Keeps the strip's total height within an int: at a height of 100, at most 21474836 frames
    // fit.
    if (frameCount == 0 || m_height <= 0 || frameCount > static_cast<UINT>(0x7FFFFFFF / m_height))
        return false;
    void* bits = nullptr;
    m_bitmap.Reset(CreateTopDownDibSection(m_width, m_height * static_cast<int>(frameCount), &bits));
    if (!m_bitmap.IsValid())
        return false;
    const size_t frameBytes = static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4;
    bool rendered = true;
    for (UINT frame = 0; frame < frameCount && rendered; ++frame)
        rendered = RenderFrame(image, frame, static_cast<BYTE*>(bits) + frame * frameBytes);
    image.SelectActiveFrame(&Gdiplus::FrameDimensionTime, 0);
    if (!rendered)
    {
        m_bitmap.Reset();
        return false;
    }
    m_dc.Reset(CreateCompatibleDC(nullptr));
    if (!m_dc.IsValid())
    {
        m_bitmap.Reset();
        return false;
    }
    m_previousBitmap = SelectObject(m_dc.Get(), m_bitmap.Get());
    m_frameCount = frameCount;
    return true;
}

bool CFrameStrip::RenderFrame(Gdiplus::Image& image, UINT frame, BYTE* bits)
{
    if (image.SelectActiveFrame(&Gdiplus::FrameDimensionTime, frame) != Gdiplus::Ok)
        return false;
    // A GDI+ bitmap over the strip's own pixels: what it draws lands in the strip.
    Gdiplus::Bitmap target(m_width, m_height, m_width * 4, PixelFormat32bppPARGB, bits);
    Gdiplus::Graphics graphics(&target);
    const bool drawn = graphics.DrawImage(&image, 0, 0, m_width, m_height) == Gdiplus::Ok;
    // A synchronous flush makes sure every pixel is in the strip's memory before the GDI+ bitmap
    // over it is destroyed.
    graphics.Flush(Gdiplus::FlushIntentionSync);
    return drawn;
}

bool CFrameStrip::Draw(HDC dc, POINT position, UINT frame) const
{
    if (!m_dc.IsValid())
        return false;
    if (frame >= m_frameCount)
        frame = 0;
    // AC_SRC_ALPHA blends with per-pixel alpha, which expects the premultiplied pixels Render
    // wrote.
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // The source row is frame × height; for example, frame 2 of 32-pixel frames starts at row 64.
    return ondemand::AlphaBlend(dc, position.x, position.y, m_width, m_height, m_dc.Get(), 0,
                                static_cast<int>(frame) * m_height, m_width, m_height, blend) != FALSE;
}
