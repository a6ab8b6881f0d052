/*
 * Implements the canvas: the constructor makes a memory DC and a DIB section, selects the bitmap
 * into the DC and fills it, and the destructor undoes this in reverse. Fill, Pixel and
 * CountDifferent work on m_bits directly, each calling GdiFlush first so that drawing already sent
 * through DC() has landed.
 */
#include "testing/DibCanvas.h"

#include "platform/atl/GdiHandles.h"

#include <algorithm>

namespace testing_support
{

CDibCanvas::CDibCanvas(int width, int height, DWORD fill) : m_width(width), m_height(height)
{
    m_dc = CreateCompatibleDC(nullptr);
    m_bitmap = CreateTopDownDibSection(width, height, &m_bits);
    if (m_dc && m_bitmap)
        m_previous = SelectObject(m_dc, m_bitmap);
    Fill(fill);
}

CDibCanvas::~CDibCanvas()
{
    // The old bitmap goes back in first, because GDI cannot delete a bitmap that is still selected
    // into a DC.
    if (m_previous)
        SelectObject(m_dc, m_previous);
    if (m_bitmap)
        DeleteObject(m_bitmap);
    if (m_dc)
        DeleteDC(m_dc);
}

void CDibCanvas::Fill(DWORD argb)
{
    if (!m_bits)
        return;
    GdiFlush();
    SelectClipRgn(m_dc, nullptr);
    std::fill_n(static_cast<DWORD*>(m_bits), static_cast<size_t>(m_width) * m_height, argb);
}

DWORD CDibCanvas::Pixel(int x, int y) const
{
    if (!m_bits || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    GdiFlush();
    // Rows are m_width pixels long, so on a 4-wide canvas pixel (1, 2) is element 9.
    return static_cast<const DWORD*>(m_bits)[static_cast<size_t>(y) * m_width + x];
}

int CDibCanvas::CountDifferent(const RECT& rc, DWORD color, int tolerance) const
{
    if (!m_bits)
        return 0;
    GdiFlush();
    const DWORD* pixels = static_cast<const DWORD*>(m_bits);
    int count = 0;
    // Both loops are cut to the canvas, so a rectangle entirely outside it counts 0.
    for (int y = std::max<int>(rc.top, 0); y < std::min<int>(rc.bottom, m_height); ++y)
        for (int x = std::max<int>(rc.left, 0); x < std::min<int>(rc.right, m_width); ++x)
            if (!ColorNear(pixels[static_cast<size_t>(y) * m_width + x], color, tolerance))
                ++count;
    return count;
}

} // namespace testing_support
