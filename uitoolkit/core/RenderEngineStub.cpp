// Interim bodies of the render engine functions the core calls: plain GDI, opaque colours only.

#include "uitoolkit/core/RenderEngine.h"

#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/PaintManagerUI.h"

#include <algorithm>

namespace UiKit
{

namespace
{
// Reorders 0xAARRGGBB into GDI's 0x00BBGGRR and drops alpha. GetRValue reads the low byte, which
// here is blue, so 0xFF112233 becomes RGB(0x11, 0x22, 0x33).
COLORREF ToColorRef(DWORD argb)
{
    return RGB(GetBValue(argb), GetGValue(argb), GetRValue(argb));
}

// Outlines rc with a pen nSize pixels wide. PS_INSIDEFRAME keeps the stroke inside rc, and the
// hollow brush leaves the interior unpainted. The old brush and pen are put back before the pen is
// deleted, because a pen must not be deleted while it is still selected into the DC.
void FrameWithPen(HDC hDC, const RECT& rc, int nSize, DWORD color, bool round, int cx, int cy)
{
    HPEN pen = CreatePen(PS_SOLID | PS_INSIDEFRAME, nSize, ToColorRef(color));
    HGDIOBJ oldPen = SelectObject(hDC, pen);
    HGDIOBJ oldBrush = SelectObject(hDC, GetStockObject(HOLLOW_BRUSH));
    if (round)
        RoundRect(hDC, rc.left, rc.top, rc.right, rc.bottom, cx, cy);
    else
        Rectangle(hDC, rc.left, rc.top, rc.right, rc.bottom);
    SelectObject(hDC, oldBrush);
    SelectObject(hDC, oldPen);
    DeleteObject(pen);
}

// Cuts rc to the buffer, 0..width by 0..height. An rc wholly outside the buffer leaves right <=
// left or bottom <= top, so the callers' loops run zero times.
void ClipRect(int width, int height, const RECT& rc, RECT& out)
{
    out.left = std::max<long>(rc.left, 0);
    out.top = std::max<long>(rc.top, 0);
    out.right = std::min<long>(rc.right, width);
    out.bottom = std::min<long>(rc.bottom, height);
}
} // namespace

// Puts the saved clip back before deleting the regions. SelectClipRgn copies the region into the
// DC, so both handles can be deleted afterwards.
CRenderClip::~CRenderClip()
{
    if (hDC && hOldRgn)
        SelectClipRgn(hDC, hOldRgn);
    if (hOldRgn)
        DeleteObject(hOldRgn);
    if (hRgn)
        DeleteObject(hRgn);
}

// Saves the current clip box as a rectangular region, then narrows the DC's clip to its
// intersection with rc. The destructor selects the saved box again.
void CRenderClip::GenerateClip(HDC hDC, RECT rc, CRenderClip& clip)
{
    RECT rcClip = {};
    GetClipBox(hDC, &rcClip);
    clip.hOldRgn = CreateRectRgnIndirect(&rcClip);
    clip.hRgn = CreateRectRgnIndirect(&rc);
    ExtSelectClipRgn(hDC, clip.hRgn, RGN_AND);
    clip.hDC = hDC;
    clip.rcItem = rc;
}

void CRenderClip::GenerateRoundClip(HDC hDC, RECT rc, RECT rcItem, int width, int height, CRenderClip& clip)
{
    RECT rcClip = {};
    GetClipBox(hDC, &rcClip);
    clip.hOldRgn = CreateRectRgnIndirect(&rcClip);
    clip.hRgn = CreateRectRgnIndirect(&rc);
    // The rounded region is one pixel wider and taller so that its edge reaches rcItem's right and
    // bottom lines. Only its intersection with rc is kept, so the temporary region is deleted.
    HRGN round = CreateRoundRectRgn(rcItem.left, rcItem.top, rcItem.right + 1, rcItem.bottom + 1, width, height);
    CombineRgn(clip.hRgn, clip.hRgn, round, RGN_AND);
    DeleteObject(round);
    ExtSelectClipRgn(hDC, clip.hRgn, RGN_AND);
    clip.hDC = hDC;
    clip.rcItem = rc;
}

// UseOldClipBegin and UseOldClipEnd bracket drawing that must reach outside the item clip. Begin
// selects the saved outer region, and End selects the item region again.
void CRenderClip::UseOldClipBegin(HDC hDC, CRenderClip& clip)
{
    SelectClipRgn(hDC, clip.hOldRgn);
}

void CRenderClip::UseOldClipEnd(HDC hDC, CRenderClip& clip)
{
    SelectClipRgn(hDC, clip.hRgn);
}

TImageInfo* CRenderEngine::LoadImageW(STRINGorID, LPCWSTR, DWORD)
{
    return nullptr;
}

void CRenderEngine::FreeImage(TImageInfo* bitmap)
{
    if (!bitmap)
        return;
    if (bitmap->hBitmap)
        DeleteObject(bitmap->hBitmap);
    delete bitmap;
}

DWORD CRenderEngine::AdjustColor(DWORD dwColor, short, short, short)
{
    return dwColor;
}

// A colour with zero alpha (0x00FFFFFF or below) draws nothing. Any other alpha is painted fully
// opaque.
void CRenderEngine::DrawColor(HDC hDC, const RECT& rc, DWORD color)
{
    if (color <= 0x00FFFFFF)
        return;
    HBRUSH brush = CreateSolidBrush(ToColorRef(color));
    FillRect(hDC, &rc, brush);
    DeleteObject(brush);
}

void CRenderEngine::DrawGradient(HDC hDC, const RECT& rc, DWORD dwFirst, DWORD, bool, int)
{
    DrawColor(hDC, rc, dwFirst);
}

void CRenderEngine::DrawLine(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor, int nStyle)
{
    HPEN pen = CreatePen(nStyle, nSize, ToColorRef(dwPenColor));
    HGDIOBJ old = SelectObject(hDC, pen);
    // rc holds two end points, not a box: the line runs from (left, top) to (right, bottom), and
    // LineTo leaves out the end point itself.
    MoveToEx(hDC, rc.left, rc.top, nullptr);
    LineTo(hDC, rc.right, rc.bottom);
    SelectObject(hDC, old);
    DeleteObject(pen);
}

void CRenderEngine::DrawRect(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor)
{
    FrameWithPen(hDC, rc, nSize, dwPenColor, false, 0, 0);
}

void CRenderEngine::DrawRoundRect(HDC hDC, const RECT& rc, int nSize, int width, int height, DWORD dwPenColor)
{
    FrameWithPen(hDC, rc, nSize, dwPenColor, true, width, height);
}

void CRenderEngine::DrawFocusIndicator(HDC hDC, const RECT& rc, int, int, DWORD color)
{
    FrameWithPen(hDC, rc, 1, color | 0xFF000000, false, 0, 0);
}

bool CRenderEngine::DrawImageString(HDC hDC, CPaintManagerUI* pManager, const RECT&, const RECT&, LPCWSTR,
                                    LPCWSTR)
{
    return hDC && pManager && false;
}

void CRenderEngine::DrawTextW(HDC hDC, CPaintManagerUI* manager, RECT& rc, LPCWSTR text, DWORD color, int font,
                              UINT style, bool pixels)
{
    if (!hDC || !manager || !text)
        return;
    // GDI measures and draws in pixels, so a logical rc is scaled first. With DT_CALCRECT the
    // measured rectangle is scaled back before it replaces rc; otherwise rc is left as given.
    RECT rcText = pixels ? rc : CHighDpi::ToPixel(rc);
    // Background mode, colour and font are set for this one call and restored in reverse order
    // afterwards. DT_NOPREFIX makes an '&' print as itself instead of underlining the next letter.
    const int oldMode = ::SetBkMode(hDC, TRANSPARENT);
    const COLORREF oldColor = ::SetTextColor(hDC, ToColorRef(color));
    HGDIOBJ oldFont = ::SelectObject(hDC, manager->GetFont(font));
    ::DrawTextW(hDC, text, -1, &rcText, style | DT_NOPREFIX);
    ::SelectObject(hDC, oldFont);
    ::SetTextColor(hDC, oldColor);
    ::SetBkMode(hDC, oldMode);
    if (style & DT_CALCRECT)
        rc = pixels ? rcText : CHighDpi::ToLogic(rcText);
}

void CRenderEngine::DrawHtmlText(HDC hDC, CPaintManagerUI* manager, RECT& rc, LPCWSTR text, DWORD defaultColor,
                                 RECT*, CUiString*, int& linkCount, UINT style)
{
    // Markup is not parsed here: the text is drawn as plain pixel text in font -1, and no link
    // rectangles are reported.
    linkCount = 0;
    DrawTextW(hDC, manager, rc, text, defaultColor, -1, style, true);
}

void CRenderEngine::ClearAlphaPixel(LPBYTE pBits, int bitsWidth, int bitsHeight, const RECT& rc)
{
    if (!pBits)
        return;
    RECT clip;
    ClipRect(bitsWidth, bitsHeight, rc, clip);
    // Each pixel is one DWORD in a top-down buffer, so pixel (x, y) is element y * bitsWidth + x.
    // Writing zero makes the pixel fully transparent black.
    for (int y = clip.top; y < clip.bottom; ++y)
        for (int x = clip.left; x < clip.right; ++x)
            reinterpret_cast<DWORD*>(pBits)[y * bitsWidth + x] = 0;
}

void CRenderEngine::RestoreAlphaColor(LPBYTE pBits, int bitsWidth, int bitsHeight, const RECT& rc)
{
    if (!pBits)
        return;
    RECT clip;
    ClipRect(bitsWidth, bitsHeight, rc, clip);
    for (int y = clip.top; y < clip.bottom; ++y)
    {
        for (int x = clip.left; x < clip.right; ++x)
        {
            // Byte 3 of each BGRA pixel is alpha. GDI writes colour but leaves alpha at 0, so such
            // pixels are made opaque. Pure black drawn by GDI cannot be told apart from untouched
            // pixels, so it stays transparent.
            BYTE* pixel = pBits + (static_cast<size_t>(y) * bitsWidth + x) * 4;
            if (pixel[3] == 0 && (pixel[0] || pixel[1] || pixel[2]))
                pixel[3] = 255;
        }
    }
}

} // namespace UiKit
