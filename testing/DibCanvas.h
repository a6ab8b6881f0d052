#pragma once

// A 32-bit top-down DIB section selected into a memory device context, for tests that draw off screen
// and check pixels. Pixels read as 0xAARRGGBB.

#include <windows.h>

#include <cstdlib>

namespace testing_support
{

class CDibCanvas
{
public:
    CDibCanvas(int width, int height, DWORD fill = 0xFFFFFFFF);
    ~CDibCanvas();
    CDibCanvas(const CDibCanvas&) = delete;
    CDibCanvas& operator=(const CDibCanvas&) = delete;

    HDC DC() const { return m_dc; }
    HBITMAP Bitmap() const { return m_bitmap; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    BYTE* Bits() const { return static_cast<BYTE*>(m_bits); }

    // Sets every pixel (alpha included) and removes any clip.
    void Fill(DWORD argb);
    DWORD Pixel(int x, int y) const;
    // Pixels inside rc (cut to the canvas) that differ from `color` by more than `tolerance` per channel.
    int CountDifferent(const RECT& rc, DWORD color, int tolerance = 0) const;

private:
    int m_width;
    int m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    void* m_bits = nullptr;
};

// Each of the red, green and blue channels within `tolerance` (alpha ignored).
inline bool ColorNear(DWORD actual, DWORD expected, int tolerance)
{
    for (int shift = 0; shift <= 16; shift += 8)
    {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance)
            return false;
    }
    return true;
}

} // namespace testing_support
