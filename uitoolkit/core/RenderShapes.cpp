// Colour fills, gradients, lines and frames, the colour shift, the focus frame and the alpha repair of
// layered windows.

#include "uitoolkit/core/RenderEngine.h"

#include "platform/OnDemandCalls.h"
#include "platform/atl/GdiHandles.h"
#include "support/Log.h"
#include "uitoolkit/core/HighDpi.h"

#include <objidl.h>

#include <gdiplus.h>

#include <algorithm>

namespace UiKit
{

namespace
{

// The input is 0xAARRGGBB and COLORREF holds 0x00BBGGRR. For example, 0xFF102030 becomes RGB(0x10,
// 0x20, 0x30), and alpha is dropped.
COLORREF GdiColor(DWORD color)
{
    return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

BYTE Alpha(DWORD color)
{
    return static_cast<BYTE>(color >> 24);
}

// A pen (or brush) selected into hDC for the life of the object.
class CPenScope
{
public:
    // The pen member is built before the selection. Destruction runs in reverse, so the pen is
    // deselected before it is deleted.
    CPenScope(HDC hDC, int style, int width, DWORD color)
        : m_pen(CreatePen(style, width, GdiColor(color))), m_select(hDC, m_pen.Get())
    {
    }
    // True only when both creating the pen and selecting it succeeded.
    bool IsValid() const { return m_pen.IsValid() && m_select.IsSelected(); }

private:
    CGdiObject<HPEN> m_pen;
    CSelectObjectScope m_select;
};

// The part of rc inside a width x height buffer.
RECT ClipToBuffer(const RECT& rc, int width, int height)
{
    return RECT{std::max<long>(rc.left, 0), std::max<long>(rc.top, 0), std::min<long>(rc.right, width),
                std::min<long>(rc.bottom, height)};
}

template <class PixelFunction>
void ForEachPixel(BYTE* bits, int rowWidth, int height, const RECT& rc, PixelFunction function)
{
    // rowWidth is in pixels of 4 bytes each, with rows packed back to back.
    if (!bits || rowWidth <= 0 || height <= 0)
        return;
    const RECT inside = ClipToBuffer(rc, rowWidth, height);
    for (long y = inside.top; y < inside.bottom; ++y)
    {
        // Byte offset (y * rowWidth + left) * 4: for rowWidth 100, y 2 and left 5 it is 820.
        BYTE* pixel = bits + (static_cast<size_t>(y) * static_cast<size_t>(rowWidth) + inside.left) * 4;
        for (long x = inside.left; x < inside.right; ++x, pixel += 4)
            function(pixel);
    }
}

// One channel of the HSL to RGB conversion.
double HueToChannel(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    else if (t > 1)
        t -= 1;
    if (6 * t < 1)
        return p + (q - p) * 6 * t;
    if (2 * t < 1)
        return q;
    if (3 * t < 2)
        return p + (q - p) * 6 * (2.0 / 3.0 - t);
    return p;
}

// The value is clamped before the cast, so out-of-range doubles do not wrap around.
BYTE ToByte(double value)
{
    const double scaled = value * 255;
    return static_cast<BYTE>(std::clamp(scaled, 0.0, 255.0));
}

} // namespace

// GDI+ fills with the full ARGB colour, so partial alpha blends with what is already there. A
// colour with alpha 0 is skipped.
void CRenderEngine::DrawColor(HDC hDC, const RECT& rc, DWORD color)
{
    CAutoFunTrace trace(L"CRenderEngine::DrawColor");
    if (!hDC || Alpha(color) == 0)
        return;
    Gdiplus::Graphics graphics(hDC);
    Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
    graphics.FillRectangle(&brush, static_cast<INT>(rc.left), static_cast<INT>(rc.top),
                           static_cast<INT>(rc.right - rc.left), static_cast<INT>(rc.bottom - rc.top));
}

// The steps argument is unused. The two colours blend with the average of their alphas, and only
// when both are 255 is the gradient filled straight onto hDC.
void CRenderEngine::DrawGradient(HDC hDC, const RECT& rc, DWORD first, DWORD second, bool vertical, int /*steps*/)
{
    CAutoFunTrace trace(L"CRenderEngine::DrawGradient");
    // Example: alphas 255 and 0 average to 127.
    const int alpha = (Alpha(first) + Alpha(second)) / 2;
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    if (!hDC || alpha == 0 || width <= 0 || height <= 0)
        return;
    auto vertex = [](LONG x, LONG y, DWORD color) {
        TRIVERTEX v = {};
        v.x = x;
        v.y = y;
        // Each 8-bit channel goes into the high byte of COLOR16: 0x80 becomes 0x8000.
        v.Red = static_cast<COLOR16>(((color >> 16) & 0xFF) << 8);
        v.Green = static_cast<COLOR16>(((color >> 8) & 0xFF) << 8);
        v.Blue = static_cast<COLOR16>((color & 0xFF) << 8);
        v.Alpha = 0xFF00;
        return v;
    };
    // Vertex 0 is the upper-left corner and vertex 1 the lower-right one.
    GRADIENT_RECT mesh = {0, 1};
    const ULONG mode = vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H;
    if (alpha >= 255)
    {
        TRIVERTEX vertices[2] = {vertex(rc.left, rc.top, first), vertex(rc.right, rc.bottom, second)};
        ondemand::GradientFill(hDC, vertices, 2, &mesh, 1, mode);
        return;
    }
    // Partly transparent: the gradient goes into an opaque bitmap of its own, blended on with the
    // average alpha of the two colours.
    void* bits = nullptr;
    CBitmapHandle bitmap(CreateTopDownDibSection(width, height, &bits));
    CCompatibleDC memory(hDC);
    if (!bitmap || !memory.IsValid())
        return;
    CSelectObjectScope selected(memory, bitmap.Get());
    TRIVERTEX vertices[2] = {vertex(0, 0, first), vertex(width, height, second)};
    ondemand::GradientFill(memory, vertices, 2, &mesh, 1, mode);
    GdiFlush();
    BYTE* pixel = static_cast<BYTE*>(bits);
    // Every alpha byte is set to 0xFF, so only the constant alpha fades the gradient.
    for (long long i = 0; i < static_cast<long long>(width) * height; ++i, pixel += 4)
        pixel[3] = 0xFF;
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(alpha), AC_SRC_ALPHA};
    ondemand::AlphaBlend(hDC, rc.left, rc.top, width, height, memory, 0, 0, width, height, blend);
}

// Draws from (left, top) to (right, bottom), then puts back the DC's previous current position.
void CRenderEngine::DrawLine(HDC hDC, const RECT& rc, int width, DWORD color, int penStyle)
{
    CAutoFunTrace trace(L"CRenderEngine::DrawLine");
    if (!hDC)
        return;
    CPenScope pen(hDC, penStyle, width, color);
    POINT previous = {};
    MoveToEx(hDC, rc.left, rc.top, &previous);
    LineTo(hDC, rc.right, rc.bottom);
    MoveToEx(hDC, previous.x, previous.y, nullptr);
}

void CRenderEngine::DrawRect(HDC hDC, const RECT& rc, int width, DWORD color)
{
    CAutoFunTrace trace(L"CRenderEngine::DrawRect");
    if (!hDC)
        return;
    // PS_INSIDEFRAME keeps the pen inside rc. The null brush leaves the interior unpainted and is
    // deselected before the pen.
    CPenScope pen(hDC, PS_SOLID | PS_INSIDEFRAME, width, color);
    CSelectObjectScope brush(hDC, GetStockObject(NULL_BRUSH));
    Rectangle(hDC, rc.left, rc.top, rc.right, rc.bottom);
}

void CRenderEngine::DrawRoundRect(HDC hDC, const RECT& rc, int width, int ellipseWidth, int ellipseHeight,
                                  DWORD color)
{
    CAutoFunTrace trace(L"CRenderEngine::DrawRoundRect");
    if (!hDC)
        return;
    CPenScope pen(hDC, PS_SOLID | PS_INSIDEFRAME, width, color);
    CSelectObjectScope brush(hDC, GetStockObject(NULL_BRUSH));
    RoundRect(hDC, rc.left, rc.top, rc.right, rc.bottom, ellipseWidth, ellipseHeight);
}

// Hue is in degrees with 180 as neutral; saturation and lightness are percent with 100 as neutral.
// The colour is read with red in the low byte, and the alpha byte is kept.
DWORD CRenderEngine::AdjustColor(DWORD color, short hue, short saturation, short lightness)
{
    CAutoFunTrace trace(L"CRenderEngine::AdjustColor");
    if (hue == 180 && saturation == 100 && lightness == 100)
        return color;
    const double r = (color & 0xFF) / 255.0;
    const double g = ((color >> 8) & 0xFF) / 255.0;
    const double b = ((color >> 16) & 0xFF) / 255.0;
    const double m = std::min({r, g, b});
    const double M = std::max({r, g, b});
    double L = (m + M) / 2;
    double H = 0;
    double S = 0;
    if (M != m)
    {
        double f = 0;
        double i = 0;
        // The hue sector is picked by the smallest channel. Pure red gives f = -1, i = 5, H = 6,
        // which wraps to 0.
        if (r == m)
            f = g - b, i = 3;
        else if (g == m)
            f = b - r, i = 5;
        else
            f = r - g, i = 1;
        H = i - f / (M - m);
        if (H >= 6)
            H -= 6;
        H *= 60;
        // Standard HSL saturation; its denominator depends on whether lightness is above one half.
        S = 2 * L <= 1 ? (M - m) / (M + m) : (M - m) / (2 - M - m);
    }
    // Shifts the hue by hue - 180 degrees; results at or below 0 wrap once by 360.
    H += hue - 180;
    if (H <= 0)
        H += 360;
    S *= saturation / 100.0;
    L *= lightness / 100.0;
    // The standard HSL helpers; the three channels sample the hue a third of a turn apart.
    const double q = 2 * L < 1 ? L * (1 + S) : L + S - L * S;
    const double p = 2 * L - q;
    const double h = H / 360;
    const BYTE red = ToByte(HueToChannel(p, q, h + 1.0 / 3.0));
    const BYTE green = ToByte(HueToChannel(p, q, h));
    const BYTE blue = ToByte(HueToChannel(p, q, h - 1.0 / 3.0));
    // Packs the result in the byte order it was read in.
    return (color & 0xFF000000) | red | static_cast<DWORD>(green) << 8 | static_cast<DWORD>(blue) << 16;
}

void CRenderEngine::DrawFocusIndicator(HDC hDC, const RECT& rc, int cornerWidth, int cornerHeight, DWORD color)
{
    CAutoFunTrace trace(L"CRenderEngine::DrawFocusIndicator");
    if (!hDC)
        return;
    // System values outside 1..10 fall back to 1, and the result is scaled to pixels.
    int frame = GetSystemMetrics(SM_CXFOCUSBORDER);
    if (frame <= 0 || frame > 10)
        frame = 1;
    frame = CHighDpi::ToPixel(frame);
    const RECT inner = {rc.left + frame, rc.top + frame, rc.right - frame, rc.bottom - frame};
    Gdiplus::Graphics graphics(hDC);
    // The colour's alpha is forced to opaque.
    Gdiplus::Pen pen(Gdiplus::Color(color | 0xFF000000), static_cast<Gdiplus::REAL>(frame));
    pen.SetDashStyle(Gdiplus::DashStyleDot);
    const INT left = inner.left;
    const INT top = inner.top;
    const INT right = inner.right;
    const INT bottom = inner.bottom;
    if (cornerWidth == 0 && cornerHeight == 0)
    {
        graphics.DrawRectangle(&pen, left, top, right - left, bottom - top);
        return;
    }
    // Each arc's ellipse is twice the corner size.
    const INT ew = 2 * cornerWidth;
    const INT eh = 2 * cornerHeight;
    Gdiplus::GraphicsPath path;
    // The arcs run clockwise from the top-left corner, and the figure is closed back to the start.
    path.AddArc(left, top, ew, eh, 180, 90);
    path.AddArc(right - ew, top, ew, eh, 270, 90);
    path.AddArc(right - ew, bottom - eh, ew, eh, 0, 90);
    path.AddArc(left, bottom - eh, ew, eh, 90, 90);
    path.CloseFigure();
    graphics.DrawPath(&pen, &path);
}

void CRenderEngine::ClearAlphaPixel(BYTE* bits, int rowWidth, int height, const RECT& rc)
{
    CAutoFunTrace trace(L"CRenderEngine::ClearAlphaPixel");
    // Zeroes all four bytes of every pixel of rc inside the buffer.
    ForEachPixel(bits, rowWidth, height, rc, [](BYTE* pixel) { pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0; });
}

void CRenderEngine::RestoreAlphaColor(BYTE* bits, int rowWidth, int height, const RECT& rc)
{
    CAutoFunTrace trace(L"CRenderEngine::RestoreAlphaColor");
    // A pixel with alpha 0 and any nonzero colour byte becomes fully opaque. A pixel that is
    // transparent and fully black stays transparent.
    ForEachPixel(bits, rowWidth, height, rc, [](BYTE* pixel) {
        if (pixel[3] == 0 && (pixel[0] || pixel[1] || pixel[2]))
            pixel[3] = 255;
    });
}

} // namespace UiKit
