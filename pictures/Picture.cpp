/*
 * Loads a resource picture into a GDI bitmap through a short-lived GDI+ decode, treats that bitmap
 * as a horizontal strip of equal frames, and draws one frame nine-grid style. DrawFrameAround
 * turns the margins between the outer and inner rectangles into destination corner sizes. It then
 * hands the frame's source rectangle to DrawNineGrid, which cuts both rectangles into nine pieces
 * and draws each one with DrawPiece. SetFrameCount and SetCorners only store values; those values
 * are read at each draw, so they may be set before or after loading.
 */
#include "pictures/Picture.h"

#include "pictures/PictureImage.h"
#include "platform/OnDemandCalls.h"
#include "support/ResourceStream.h"
#include "support/Log.h"

#include <cstdlib>

namespace
{

struct CPiece
{
    int x, y, width, height;
};

enum class CPieceKind
{
    Corner,
    Edge,
    Centre,
};

// Margins wider than the rectangle or corner sizes of 0 give pieces with zero or negative extents;
// these pieces are skipped rather than passed to GDI.
bool HasArea(const CPiece& piece)
{
    return piece.width > 0 && piece.height > 0;
}

int WidthOf(const RECT& rect)
{
    return rect.right - rect.left;
}

int HeightOf(const RECT& rect)
{
    return rect.bottom - rect.top;
}

// Without alpha, corners are copied 1:1 with BitBlt, taking dest.width by dest.height pixels from
// `from`; edges and centre are stretched. With alpha, every piece, corners included, is stretched
// by AlphaBlend.
void DrawPiece(HDC target, HDC source, const CPiece& dest, const CPiece& from, CPieceKind kind, bool alpha)
{
    if (!HasArea(dest) || !HasArea(from))
        return;
    if (alpha)
    {
        // A constant alpha of 255 with AC_SRC_ALPHA blends by per-pixel alpha alone, which expects
        // the premultiplied bitmap LoadFromResource makes.
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ondemand::AlphaBlend(target, dest.x, dest.y, dest.width, dest.height, source, from.x, from.y,
                             from.width, from.height, blend);
    }
    else if (kind == CPieceKind::Corner)
    {
        BitBlt(target, dest.x, dest.y, dest.width, dest.height, source, from.x, from.y, SRCCOPY);
    }
    else
    {
        StretchBlt(target, dest.x, dest.y, dest.width, dest.height, source, from.x, from.y, from.width,
                   from.height, SRCCOPY);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------

bool CQXPicture::LoadFromResource(HINSTANCE module, LPCWSTR name, LPCWSTR type)
{
    CAutoFunTrace trace(L"CQXPicture::LoadFromResource");
    // Clearing first means a failed load leaves an empty picture rather than the previous one, and
    // the old bitmap is released either way.
    m_bitmap.Reset();
    m_width = 0;
    m_height = 0;

    CComPtr<IStream> stream;
    if (FAILED(CreateResourceStream(module, name, type, stream)))
        return false;
    // The decoded picture is needed only to make the GDI bitmap; keeping no GDI+ object afterwards
    // lets cached pictures outlive GDI+ (the cache goes at process exit).
    CPictureImage image;
    if (!image.LoadFromStream(stream))
        return false;

    HBITMAP bitmap = nullptr;
    // A transparent background keeps the picture's own alpha in the GDI bitmap; a failing status
    // or a null handle leaves the picture cleared.
    if (image.Get()->GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &bitmap) != Gdiplus::Ok || !bitmap)
        return false;
    m_bitmap.Reset(bitmap);
    // This is the width of the whole strip; GetFrameWidth divides it by the frame count.
    m_width = static_cast<int>(image.Get()->GetWidth());
    m_height = static_cast<int>(image.Get()->GetHeight());
    return true;
}

int CQXPicture::SetFrameCount(int count)
{
    m_frameCount = count;
    return count;
}

void CQXPicture::SetCorners(int left, int top, int right, int bottom)
{
    m_corners = {left, top, right, bottom};
}

int CQXPicture::GetFrameWidth() const
{
    if (!m_bitmap.IsValid() || m_frameCount < 1)
        return 0;
    // Integer division: a 95-pixel strip of 3 frames gives 31, and the last 2 columns are never
    // drawn.
    return m_width / m_frameCount;
}

RECT CQXPicture::GetFrameRect(int frame) const
{
    const int width = GetFrameWidth();
    // With a frame count of 0, every frame is out of range and the width is 0, so the rectangle is
    // empty and DrawNineGrid draws nothing.
    if (frame < 0 || frame >= m_frameCount)
        return {0, 0, width, m_height};
    // Frame 2 of a 90-pixel strip of 3 frames: width 30, giving {60, 0, 90, 30}.
    return {frame * width, 0, (frame + 1) * width, m_height};
}

void CQXPicture::DrawFrameAround(int frame, HDC dc, const RECT& outer, const RECT& inner, bool hollow,
                                 bool alpha)
{
    if (frame < 0 || frame >= m_frameCount)
        frame = 0;
    if (!m_bitmap.IsValid())
        return;
    // Absolute differences keep every margin non-negative even when inner sticks out of outer.
    // Outer {0,0,60,60} with inner {10,10,50,50} gives corners of 10; inner equal to outer gives
    // all zeros.
    const RECT destCorners = {std::abs(outer.left - inner.left), std::abs(outer.top - inner.top),
                              std::abs(outer.right - inner.right), std::abs(outer.bottom - inner.bottom)};
    DrawNineGrid(dc, outer, GetFrameRect(frame), hollow, alpha, destCorners);
}

void CQXPicture::DrawNineGrid(HDC dc, const RECT& dest, const RECT& source, bool hollow, bool alpha,
                              const RECT& destCorners) const
{
    if (!m_bitmap.IsValid() || WidthOf(dest) < 1 || HeightOf(dest) < 1 || WidthOf(source) < 1 ||
        HeightOf(source) < 1)
        return;
    // The bitmap is selected into a DC compatible with the target. `selected` is destroyed before
    // `memory`, so the bitmap is deselected before the DC goes.
    CCompatibleDC memory(dc);
    if (!memory.IsValid())
        return;
    CSelectObjectScope selected(memory, m_bitmap.Get());
    // HALFTONE improves stretched pieces; GDI requires the brush origin to be reset after choosing
    // HALFTONE.
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);

    const int x = dest.left, y = dest.top, w = WidthOf(dest), h = HeightOf(dest);
    const int sx = source.left, sy = source.top, sw = WidthOf(source), sh = HeightOf(source);
    const int dL = destCorners.left, dT = destCorners.top, dR = destCorners.right, dB = destCorners.bottom;
    const int sL = m_corners.left, sT = m_corners.top, sR = m_corners.right, sB = m_corners.bottom;

    // With no destination corners, the whole frame is stretched as one piece and `hollow` has no
    // effect.
    if (dL == 0 && dT == 0 && dR == 0 && dB == 0)
    {
        DrawPiece(dc, memory, {x, y, w, h}, {sx, sy, sw, sh}, CPieceKind::Edge, alpha);
        return;
    }

    struct CNinePiece
    {
        CPiece dest;
        CPiece from;
        CPieceKind kind;
    };
    // Rows run top, middle, bottom and columns left, middle, right. Destination pieces use
    // destCorners and source pieces use m_corners. For a 60x60 destination and a 30x30 frame with
    // corners of 10, the top edge {10,0,40,10} is stretched from {10,0,10,10}, four times wider.
    const CNinePiece pieces[] = {
        {{x, y, dL, dT}, {sx, sy, sL, sT}, CPieceKind::Corner},
        {{x + dL, y, w - dL - dR, dT}, {sx + sL, sy, sw - sL - sR, sT}, CPieceKind::Edge},
        {{x + w - dR, y, dR, dT}, {sx + sw - sR, sy, sR, sT}, CPieceKind::Corner},
        {{x, y + dT, dL, h - dT - dB}, {sx, sy + sT, sL, sh - sT - sB}, CPieceKind::Edge},
        {{x + dL, y + dT, w - dL - dR, h - dT - dB},
         {sx + sL, sy + sT, sw - sL - sR, sh - sT - sB},
         CPieceKind::Centre},
        {{x + w - dR, y + dT, dR, h - dT - dB}, {sx + sw - sR, sy + sT, sR, sh - sT - sB}, CPieceKind::Edge},
        {{x, y + h - dB, dL, dB}, {sx, sy + sh - sB, sL, sB}, CPieceKind::Corner},
        {{x + dL, y + h - dB, w - dL - dR, dB}, {sx + sL, sy + sh - sB, sw - sL - sR, sB}, CPieceKind::Edge},
        {{x + w - dR, y + h - dB, dR, dB}, {sx + sw - sR, sy + sh - sB, sR, sB}, CPieceKind::Corner},
    };
    for (const CNinePiece& piece : pieces)
    {
        // A hollow draw skips only the centre, leaving whatever lies under the inner rectangle.
        if (piece.kind == CPieceKind::Centre && hollow)
            continue;
        DrawPiece(dc, memory, piece.dest, piece.from, piece.kind, alpha);
    }
}
