// Nine-slice drawing of a skin image: corners at their size, edges and middle stretched or tiled,
// optionally resampled first for fractional DPI scales.

#include "uitoolkit/core/RenderEngine.h"

#include "platform/OnDemandCalls.h"
#include "platform/atl/GdiHandles.h"
#include "support/Log.h"
#include "uitoolkit/core/HighDpi.h"

#include <objidl.h>

#include <gdiplus.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace UiKit
{

namespace
{

// Source parts above this many pixels are drawn without resampling.
constexpr long long PreScaleLimit = 250000;

// Negative for an inverted rectangle; callers test for <= 0 to skip such rectangles.
int Width(const RECT& rc)
{
    return rc.right - rc.left;
}

int Height(const RECT& rc)
{
    return rc.bottom - rc.top;
}

// IntersectRect reports FALSE for an empty result, so a rectangle of zero width or height never
// counts as meeting another. The intersection itself is thrown away.
bool Intersects(const RECT& a, const RECT& b)
{
    RECT scratch;
    return IntersectRect(&scratch, &a, &b) != FALSE;
}

// Copies (opaque) or blends one piece of the selected source into the target. Pieces of no size are
// skipped: a destination smaller than its corners would otherwise be drawn mirrored.
class CPieceBlitter
{
public:
    // fade becomes the constant alpha, and AC_SRC_ALPHA makes AlphaBlend also apply each source
    // pixel's own alpha, which it takes as premultiplied. The function is built once and reused
    // for every piece.
    CPieceBlitter(HDC target, HDC source, bool blend, BYTE fade) : m_target(target), m_source(source), m_blend(blend)
    {
        m_function = BLENDFUNCTION{AC_SRC_OVER, 0, fade, AC_SRC_ALPHA};
    }

    // Maps sw x sh source pixels at (sx, sy) onto dest, stretching when the sizes differ. When
    // blending, per-pixel and constant alpha apply; otherwise StretchBlt copies under the stretch
    // mode DrawImage set on the target.
    void Draw(const RECT& dest, int sx, int sy, int sw, int sh) const
    {
        const int dw = Width(dest);
        const int dh = Height(dest);
        if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
            return;
        if (m_blend)
            ondemand::AlphaBlend(m_target, dest.left, dest.top, dw, dh, m_source, sx, sy, sw, sh, m_function);
        else
            StretchBlt(m_target, dest.left, dest.top, dw, dh, m_source, sx, sy, sw, sh, SRCCOPY);
    }

private:
    HDC m_target;
    HDC m_source;
    // True when the image has an alpha channel or the fade is below 255; chosen once by DrawImage.
    bool m_blend;
    BLENDFUNCTION m_function;
};

// Resamples `part` of a bitmap to width x height pixels: first cut out 1:1, then scaled with bicubic
// interpolation, mirrored at the edges so that the border pixels do not fade. A new 32-bit DIB section
// (premultiplied), or null.
HBITMAP PreScale(HBITMAP bitmap, const RECT& part, int width, int height)
{
    // The whole bitmap is converted, not just the part; the unique_ptr owns the result and frees
    // it on every early return.
    std::unique_ptr<Gdiplus::Bitmap> source(CRenderEngine::CreateBitmapFromHBITMAP(bitmap));
    if (!source)
        return nullptr;
    const int w = Width(part);
    const int h = Height(part);
    Gdiplus::ImageAttributes attributes;
    // Tile-flip wrapping mirrors the cut's own pixels when samples are taken beyond its edge.
    // Bicubic filtering at the rim therefore has real neighbours rather than an outside colour.
    attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY, Gdiplus::Color(0xFF000000));

    // The cut is exactly the part's size, so its origin is (0, 0). The scaling step never samples
    // pixels that lie outside the part.
    Gdiplus::Bitmap cut(w, h, PixelFormat32bppPARGB);
    if (cut.GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    {
        Gdiplus::Graphics graphics(&cut);
        // Nearest neighbour with a half-pixel offset makes this a plain 1:1 copy with no blending
        // between neighbours.
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        if (graphics.DrawImage(source.get(), Gdiplus::Rect(0, 0, w, h), part.left, part.top, w, h,
                               Gdiplus::UnitPixel, &attributes) != Gdiplus::Ok)
            return nullptr;
        graphics.Flush();
    }

    void* bits = nullptr;
    // A top-down section, so the GDI+ bitmap laid over its bits with the positive stride width * 4
    // sees rows in the same order.
    CBitmapHandle scaled(CreateTopDownDibSection(width, height, &bits));
    if (!scaled)
        return nullptr;
    // Wraps the section's memory directly, so drawing into target writes the section's pixels.
    // scaled keeps the memory alive until Release at the end.
    Gdiplus::Bitmap target(width, height, width * 4, PixelFormat32bppPARGB, static_cast<BYTE*>(bits));
    if (target.GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    {
        Gdiplus::Graphics graphics(&target);
        // Scales from the cut's w x h to width x height. For example, a 10-pixel part scaled to 15
        // pixels gives each output pixel two thirds of a source pixel.
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        if (graphics.DrawImage(&cut, Gdiplus::Rect(0, 0, width, height), 0, 0, w, h, Gdiplus::UnitPixel,
                               &attributes) != Gdiplus::Ok)
            return nullptr;
        graphics.Flush();
    }
    // Flushes the thread's batched GDI work before the handle goes back to be selected and
    // blitted.
    GdiFlush();
    // Ownership passes to the caller, which must delete the bitmap.
    return scaled.Release();
}

// Geometry shared by DrawMiddle and DrawBorders. After pre-scaling, part and corners are in the
// resampled bitmap's coordinates, where corners equal destCorners. callerCorners keeps the
// original values, so the same pieces are drawn either way.
struct TNineSlice
{
    RECT dest;          // destination, pixels
    RECT part;          // source part in use (resampled part after pre-scaling)
    RECT corners;       // source corner widths in use
    RECT destCorners;   // destination corner widths: ToPixel of the caller's corners
    RECT callerCorners; // the caller's corner widths (decide which pieces exist)
    int tileWidth;      // natural size of the middle piece, pixels
    int tileHeight;
};

// The first tile position at or before `from` on a grid of `step` starting at `origin`, and the end
// of the tiled run cut at `to`: only tiles that meet the paint rectangle are drawn, so a huge control
// tiled with a tiny image costs what its visible part costs.
struct TTileRun
{
    long long first;
    long long end;
};

// Example: origin 10, step 4, from 23. start is 23, skipped is (23 - 10) / 4 = 3, and first is 22,
// so the tile covering 22..26 is kept. When from lies before origin, the run starts at origin. end
// is the smaller of limit and to.
TTileRun ClipTileRun(long origin, long limit, long from, long to, int step)
{
    const long long start = std::max<long long>(origin, from);
    // start is never below origin, so skipped is never negative and the division truncates down to
    // a whole tile.
    const long long skipped = (start - origin) / step;
    return TTileRun{origin + skipped * step, std::min<long long>(limit, to)};
}

// Along a tiled axis the middle is covered by repeats of the source at tile size. Along an untiled
// axis a single cell spans the whole middle and the source is stretched over it.
void DrawTiles(const CPieceBlitter& blitter, const RECT& middle, const RECT& rcPaint, const RECT& src,
               int tileWidth, int tileHeight, bool xTiled, bool yTiled)
{
    const int sw = Width(src);
    const int sh = Height(src);
    const int stepX = xTiled ? tileWidth : Width(middle);
    const int stepY = yTiled ? tileHeight : Height(middle);
    // A step of zero or less would keep the loops from advancing; a collapsed middle or a zero
    // tile size ends here.
    if (stepX <= 0 || stepY <= 0)
        return;
    const TTileRun rows = ClipTileRun(middle.top, middle.bottom, rcPaint.top, rcPaint.bottom, stepY);
    const TTileRun columns = ClipTileRun(middle.left, middle.right, rcPaint.left, rcPaint.right, stepX);
    for (long long top = rows.first; top < rows.end; top += stepY)
    {
        // The last row is cut short at middle.bottom.
        const int drawnHeight = static_cast<int>(std::min<long long>(stepY, middle.bottom - top));
        // The source is cut in the same ratio, so a partial tile is cropped, not squeezed. For sh
        // 8, stepY 12 and 6 pixels left, 8 * 6 / 12 = 4 source rows are drawn. Untiled, the whole
        // source height is used.
        const int sourceHeight = yTiled ? static_cast<int>(static_cast<long long>(sh) * drawnHeight / stepY) : sh;
        for (long long left = columns.first; left < columns.end; left += stepX)
        {
            // Same cut for the last column: for sw 10, stepX 10 and 3 pixels left, 3 source
            // columns are drawn.
            const int drawnWidth = static_cast<int>(std::min<long long>(stepX, middle.right - left));
            const int sourceWidth =
                xTiled ? static_cast<int>(static_cast<long long>(sw) * drawnWidth / stepX) : sw;
            // left and top stay between the middle's edges, so they fit back into LONG.
            const LONG x = static_cast<LONG>(left);
            const LONG y = static_cast<LONG>(top);
            blitter.Draw(RECT{x, y, x + drawnWidth, y + drawnHeight}, src.left, src.top, sourceWidth,
                         sourceHeight);
        }
    }
}

// Draws the area inside the destination corners in one of three ways. It tiles when either axis
// tiles. It stretches the source middle over the whole middle when no alignment is given.
// Otherwise it places the piece at its natural size tileWidth x tileHeight, positioned by the
// alignment words.
void DrawMiddle(const CPieceBlitter& blitter, const TNineSlice& slice, const RECT& rcPaint, const RECT& rcInset,
                bool xTiled, bool yTiled, const CUiString& vAlign, const CUiString& hAlign)
{
    const RECT& d = slice.dest;
    const RECT& p = slice.destCorners;
    const RECT middle = {d.left + p.left, d.top + p.top, d.right - p.right, d.bottom - p.bottom};
    // Nothing of the middle is visible in the paint rectangle.
    if (!Intersects(middle, rcPaint))
        return;
    // The source middle uses the source corners. After pre-scaling these are the pixel corners of
    // the resampled bitmap.
    const RECT src = {slice.part.left + slice.corners.left, slice.part.top + slice.corners.top,
                      slice.part.right - slice.corners.right, slice.part.bottom - slice.corners.bottom};
    const int tw = slice.tileWidth;
    const int th = slice.tileHeight;
    if (xTiled || yTiled)
    {
        DrawTiles(blitter, middle, rcPaint, src, tw, th, xTiled, yTiled);
        return;
    }
    if (vAlign.IsEmpty() && hAlign.IsEmpty())
    {
        blitter.Draw(middle, src.left, src.top, Width(src), Height(src));
        return;
    }
    // The inset is in logical units and shrinks the box the alignment positions the piece in.
    const RECT inset = CHighDpi::ToPixel(rcInset);
    const RECT box = {middle.left + inset.left, middle.top + inset.top, middle.right - inset.right,
                      middle.bottom - inset.bottom};
    // A value other than the listed words leaves that axis at the middle's own top or left edge.
    // Example: box height 40, th 16, center gives y = box.top + 12.
    long y = middle.top;
    if (vAlign == L"top")
        y = box.top;
    else if (vAlign == L"bottom")
        y = box.bottom - th;
    else if (vAlign == L"center")
        y = box.top + (Height(box) - th) / 2;
    long x = middle.left;
    if (hAlign == L"left")
        x = box.left;
    else if (hAlign == L"right")
        x = box.right - tw;
    else if (hAlign == L"center")
        x = box.left + (Width(box) - tw) / 2;
    blitter.Draw(RECT{x, y, x + tw, y + th}, src.left, src.top, Width(src), Height(src));
}

// Draws up to eight pieces. Each corner is drawn only when both of its caller sides are positive,
// and each edge when its one side is. Destination sizes come from destCorners and source sizes
// from corners; edges stretch along their length.
void DrawBorders(const CPieceBlitter& blitter, const TNineSlice& slice, const RECT& rcPaint)
{
    const RECT& d = slice.dest;
    const RECT& p = slice.destCorners;
    const RECT& s = slice.part;
    const RECT& c = slice.corners;
    const RECT& given = slice.callerCorners;
    const int w = Width(s);
    const int h = Height(s);
    // Example: part 30 wide with corners 5 and 5 gives 20 source pixels, stretched across the top
    // and bottom edges between the destination corners.
    const int middleWidth = w - c.left - c.right;
    const int middleHeight = h - c.top - c.bottom;
    struct TPiece
    {
        bool exists;
        RECT dest;
        int sx, sy, sw, sh;
    };
    // Order: top-left, top, top-right, left, right, bottom-left, bottom, bottom-right.
    const TPiece pieces[] = {
        {given.left > 0 && given.top > 0, {d.left, d.top, d.left + p.left, d.top + p.top}, s.left, s.top, c.left, c.top},
        {given.top > 0, {d.left + p.left, d.top, d.right - p.right, d.top + p.top}, s.left + c.left, s.top,
         middleWidth, c.top},
        {given.right > 0 && given.top > 0, {d.right - p.right, d.top, d.right, d.top + p.top}, s.right - c.right, s.top,
         c.right, c.top},
        {given.left > 0, {d.left, d.top + p.top, d.left + p.left, d.bottom - p.bottom}, s.left, s.top + c.top, c.left,
         middleHeight},
        {given.right > 0, {d.right - p.right, d.top + p.top, d.right, d.bottom - p.bottom}, s.right - c.right,
         s.top + c.top, c.right, middleHeight},
        {given.left > 0 && given.bottom > 0, {d.left, d.bottom - p.bottom, d.left + p.left, d.bottom}, s.left,
         s.bottom - c.bottom, c.left, c.bottom},
        {given.bottom > 0, {d.left + p.left, d.bottom - p.bottom, d.right - p.right, d.bottom}, s.left + c.left,
         s.bottom - c.bottom, middleWidth, c.bottom},
        {given.right > 0 && given.bottom > 0, {d.right - p.right, d.bottom - p.bottom, d.right, d.bottom},
         s.right - c.right, s.bottom - c.bottom, c.right, c.bottom},
    };
    for (const TPiece& piece : pieces)
    {
        // Pieces outside the paint rectangle are skipped here; pieces of no size are skipped in
        // Draw.
        if (piece.exists && Intersects(piece.dest, rcPaint))
            blitter.Draw(piece.dest, piece.sx, piece.sy, piece.sw, piece.sh);
    }
}

bool IsZeroRect(const RECT& rc)
{
    return rc.left == 0 && rc.top == 0 && rc.right == 0 && rc.bottom == 0;
}

// Tests for nonzero, not positive, so a negative corner also counts as set.
bool AllCornersSet(const RECT& rc)
{
    return rc.left != 0 && rc.top != 0 && rc.right != 0 && rc.bottom != 0;
}

} // namespace

// Draws rcBmpPart of hBitmap into rc, limited to rcPaint. rcCorners gives source corner sizes in
// pixels, and the same values converted by ToPixel give the destination corners. Null handles, an
// empty part or any GDI failure end the call without drawing.
void CRenderEngine::DrawImage(HDC hDC, HBITMAP hBitmap, const RECT& rc, const RECT& rcPaint, const RECT& rcBmpPart,
                              const RECT& rcCorners, const RECT& rcInset, bool alphaChannel, BYTE fade, bool hole,
                              bool xTiled, bool yTiled, CUiString vAlign, CUiString hAlign, bool antialias)
{
    CAutoFunTrace trace(L"CRenderEngine::DrawImage");
    if (!hDC || !hBitmap)
        return;
    const int w = Width(rcBmpPart);
    const int h = Height(rcBmpPart);
    // An empty or inverted part leaves nothing to draw.
    if (w <= 0 || h <= 0)
        return;
    CCompatibleDC memory(hDC);
    if (!memory.IsValid())
        return;

    TNineSlice slice;
    slice.dest = rc;
    slice.part = rcBmpPart;
    slice.corners = rcCorners;
    slice.destCorners = CHighDpi::ToPixel(rcCorners);
    slice.callerCorners = rcCorners;
    // Example: part 30 wide, corners 5 and 5, gives ToPixel(20).
    slice.tileWidth = CHighDpi::ToPixel(w - static_cast<int>(rcCorners.left + rcCorners.right));
    slice.tileHeight = CHighDpi::ToPixel(h - static_cast<int>(rcCorners.top + rcCorners.bottom));

    CBitmapHandle scaled;
    // Parts under 6 pixels on a side with all four corners set are never pre-scaled.
    const bool tinyWithCorners = (w < 6 || h < 6) && AllCornersSet(rcCorners);
    // Pre-scaling needs antialias and a scale that is not a whole multiple of 100 percent. The
    // part may have at most PreScaleLimit pixels: 500 x 500 = 250000 qualifies, 501 x 500 does
    // not.
    if (antialias && CHighDpi::GetScale() % 100 != 0 && static_cast<long long>(w) * h <= PreScaleLimit &&
        !tinyWithCorners)
    {
        const int scaledWidth = CHighDpi::ToPixel(w);
        const int scaledHeight = CHighDpi::ToPixel(h);
        // A failed resample ends the drawing; it does not fall back to the unscaled bitmap.
        scaled.Reset(PreScale(hBitmap, rcBmpPart, scaledWidth, scaledHeight));
        if (!scaled)
            return;
        // The source is now the whole resampled bitmap, and its corners already have destination
        // size, so corners map 1:1.
        slice.part = RECT{0, 0, scaledWidth, scaledHeight};
        slice.corners = slice.destCorners;
    }
    // scaled is declared before selected, so it is deselected before it is deleted.
    CSelectObjectScope selected(memory, scaled ? static_cast<HGDIOBJ>(scaled.Get()) : hBitmap);
    if (!selected.IsSelected())
        return;

    // Affects the StretchBlt path only. The mode is set on the target DC and stays set after the
    // call.
    SetStretchBltMode(hDC, HALFTONE);
    const bool blend = alphaChannel || fade < 255;
    // Fast path: opaque, same size as the part, no corners. Only the visible rectangle is copied,
    // offset into the part. For example, rc.left 100 and visible.left 120 read from part.left +
    // 20.
    if (!blend && Width(rc) == Width(slice.part) && Height(rc) == Height(slice.part) && IsZeroRect(rcCorners))
    {
        RECT visible;
        if (IntersectRect(&visible, &rc, &rcPaint))
            BitBlt(hDC, visible.left, visible.top, Width(visible), Height(visible), memory,
                   slice.part.left + visible.left - rc.left, slice.part.top + visible.top - rc.top, SRCCOPY);
        return;
    }
    const CPieceBlitter blitter(hDC, memory, blend, fade);
    // With hole the middle stays unpainted; the borders are drawn after the middle in every case.
    if (!hole)
        DrawMiddle(blitter, slice, rcPaint, rcInset, xTiled, yTiled, vAlign, hAlign);
    DrawBorders(blitter, slice, rcPaint);
}

// Returns a new GDI+ bitmap owned by the caller, or null on any failure. The pixels are read as
// 32-bit BGRA through GetDIBits and copied unchanged into PARGB, so they are taken as already
// premultiplied.
Gdiplus::Bitmap* CRenderEngine::CreateBitmapFromHBITMAP(HBITMAP hBitmap)
{
    CAutoFunTrace trace(L"CRenderEngine::CreateBitmapFromHBITMAP");
    BITMAP header = {};
    if (!hBitmap || GetObjectW(hBitmap, sizeof(header), &header) == 0 || header.bmWidth <= 0 || header.bmHeight <= 0)
        return nullptr;
    const int width = header.bmWidth;
    const int height = header.bmHeight;
    // Always fetched as 32 bits per pixel, the layout of the GDI+ bitmap the rows are copied into.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const size_t stride = static_cast<size_t>(width) * 4;
    // 32-bit rows are always DWORD aligned, so rows are exactly width * 4 bytes with no padding.
    std::vector<BYTE> rows(stride * static_cast<size_t>(height));
    {
        // The screen DC only serves as the device context GetDIBits needs; it is released at the
        // end of this block.
        CClientDC screen(nullptr);
        if (!screen.IsValid() ||
            GetDIBits(screen, hBitmap, 0, static_cast<UINT>(height), rows.data(), &info, DIB_RGB_COLORS) == 0)
            return nullptr;
    }
    std::unique_ptr<Gdiplus::Bitmap> bitmap(new Gdiplus::Bitmap(width, height, PixelFormat32bppPARGB));
    if (bitmap->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    Gdiplus::BitmapData data = {};
    Gdiplus::Rect whole(0, 0, width, height);
    if (bitmap->LockBits(&whole, Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &data) != Gdiplus::Ok)
        return nullptr;
    for (int y = 0; y < height; ++y)
    {
        // The DIB rows are bottom-up, so GDI+ row y comes from DIB row height - 1 - y. With height
        // 3, row 0 is taken from row 2.
        const BYTE* from = rows.data() + stride * static_cast<size_t>(height - 1 - y);
        // data.Stride may exceed stride; only the pixel bytes of each row are copied.
        memcpy(static_cast<BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(data.Stride) * y, from, stride);
    }
    // Unlocking writes the copied rows into the bitmap.
    bitmap->UnlockBits(&data);
    return bitmap.release();
}

} // namespace UiKit
