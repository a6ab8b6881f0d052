// Plain text: drawing and measuring in the manager's fonts, through GDI, or through GDI+ where the
// window's background is transparent (GDI would leave the alpha of the drawn pixels at 0).

#include "uitoolkit/core/RenderEngine.h"

#include "platform/atl/GdiHandles.h"
#include "support/Log.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/PaintManagerUI.h"
#include "uitoolkit/core/RenderTextRuns.h"

#include <objidl.h>

#include <gdiplus.h>

namespace UiKit
{

namespace
{

// Converts a 0xAARRGGBB colour to a GDI COLORREF and drops the alpha byte. For example, 0xFF336699
// becomes RGB(0x33, 0x66, 0x99), with red stored in the low byte.
COLORREF GdiColor(DWORD color)
{
    return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

// GDI+ draws opaque colours with alpha 254 so that they blend like the rest of a layered window.
Gdiplus::Color TextColor(DWORD color)
{
    // Both fully opaque and zero alpha become 254. A colour written without an alpha byte
    // (0x00RRGGBB) therefore still draws as opaque instead of invisible, while partial alphas pass
    // through unchanged.
    const BYTE alpha = static_cast<BYTE>(color >> 24);
    if (alpha == 255 || alpha == 0)
        color = (color & 0x00FFFFFF) | 0xFE000000;
    return Gdiplus::Color(color);
}

// Maps the DrawText flags it handles onto a GDI+ StringFormat, then either measures into rc or
// draws in it. Only ellipsis, no-clip, single-line, the alignments and DT_CALCRECT are read; other
// style bits have no effect on this path.
void DrawTextGdiplus(HDC hDC, CPaintManagerUI* manager, RECT& rc, LPCWSTR text, DWORD color, int font, UINT style)
{
    Gdiplus::Graphics graphics(hDC);
    PrepareTextGraphics(graphics, manager);
    Gdiplus::Font gdiplusFont(hDC, manager->GetFont(font));
    Gdiplus::SolidBrush brush(TextColor(color));
    Gdiplus::StringFormat format(Gdiplus::StringFormat::GenericTypographic());
    // Starts from GenericTypographic's own flags so the requested flags are added to them rather
    // than replacing them.
    INT flags = format.GetFormatFlags();
    if (style & DT_END_ELLIPSIS)
        format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    if (style & DT_NOCLIP)
        flags |= Gdiplus::StringFormatFlagsNoClip;
    if (style & DT_SINGLELINE)
        flags |= Gdiplus::StringFormatFlagsNoWrap;
    format.SetFormatFlags(flags);
    // Centre wins over right when both are set; the vertical alignment below follows the same
    // order with DT_VCENTER before DT_BOTTOM.
    if (style & DT_CENTER)
        format.SetAlignment(Gdiplus::StringAlignmentCenter);
    else if (style & DT_RIGHT)
        format.SetAlignment(Gdiplus::StringAlignmentFar);
    else
        format.SetAlignment(Gdiplus::StringAlignmentNear);
    if (style & DT_VCENTER)
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    else if (style & DT_BOTTOM)
        format.SetLineAlignment(Gdiplus::StringAlignmentFar);
    else
        format.SetLineAlignment(Gdiplus::StringAlignmentNear);
    const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(rc.left), static_cast<Gdiplus::REAL>(rc.top),
                                static_cast<Gdiplus::REAL>(rc.right - rc.left),
                                static_cast<Gdiplus::REAL>(rc.bottom - rc.top));
    // Measuring only: rc keeps its left and top, and its size becomes the truncated measured size
    // plus one pixel. For example, bounds of 40.7 by 15.2 give 41 by 16, while an empty
    // measurement leaves rc zero-sized. Nothing is drawn.
    if (style & DT_CALCRECT)
    {
        Gdiplus::RectF bounds;
        graphics.MeasureString(text, -1, &gdiplusFont, layout, &format, &bounds);
        const int width = static_cast<int>(bounds.Width);
        const int height = static_cast<int>(bounds.Height);
        rc.right = rc.left + (bounds.Width > 0 ? width + 1 : 0);
        rc.bottom = rc.top + (bounds.Height > 0 ? height + 1 : 0);
        return;
    }
    graphics.DrawString(text, -1, &gdiplusFont, layout, &format, &brush);
}

void DrawTextGdi(HDC hDC, CPaintManagerUI* manager, RECT& rc, LPCWSTR text, DWORD color, int font, UINT style)
{
    // Transparent background mode draws only the glyphs. The manager's font stays selected only
    // while the scope object lives.
    SetBkMode(hDC, TRANSPARENT);
    SetTextColor(hDC, GdiColor(color));
    CSelectObjectScope selected(hDC, manager->GetFont(font));
    ::DrawTextW(hDC, text, -1, &rc, style);
}

// GDI measures in pixels, so callers asking for logical units get the size converted back.
SIZE ToUnits(SIZE size, bool pixels)
{
    return pixels ? size : CHighDpi::ToLogic(size);
}

} // namespace

void PrepareTextGraphics(Gdiplus::Graphics& graphics, CPaintManagerUI* manager)
{
    // Anti-aliased text when the manager asks for it, ClearType grid fitting otherwise.
    graphics.SetTextRenderingHint(manager->IsTextAntiAlias() ? Gdiplus::TextRenderingHintAntiAlias
                                                             : Gdiplus::TextRenderingHintClearTypeGridFit);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeNone);
}

void CRenderEngine::DrawTextW(HDC hDC, CPaintManagerUI* manager, RECT& rc, LPCWSTR text, DWORD color, int font,
                              UINT style, bool pixels)
{
    CAutoFunTrace trace(L"CRenderEngine::DrawTextW");
    // rc is converted to pixels for drawing and back afterwards. A DT_CALCRECT measurement written
    // into rc therefore reaches the caller in the units they passed.
    if (!pixels)
        rc = CHighDpi::ToPixel(rc);
    if (text && manager && hDC)
    {
        const BYTE alpha = static_cast<BYTE>(color >> 24);
        // GDI+ is used when the window background is transparent or the colour is partly
        // translucent. Alpha 0 or 255 on an opaque background goes through GDI, which ignores the
        // alpha byte.
        if (manager->IsBackgroundTransparent() || (alpha > 0 && alpha < 255))
            DrawTextGdiplus(hDC, manager, rc, text, color, font, style);
        else
            DrawTextGdi(hDC, manager, rc, text, color, font, style);
    }
    if (!pixels)
        rc = CHighDpi::ToLogic(rc);
}

SIZE CRenderEngine::GetTextSize(HDC hDC, CPaintManagerUI* manager, LPCWSTR text, int font, UINT /*style*/,
                                bool pixels)
{
    CAutoFunTrace trace(L"CRenderEngine::GetTextSize");
    // This measures the whole string as one line with GetTextExtentPoint32, and the style argument
    // is not used. Any null input gives a zero size.
    SIZE size = {};
    if (!text || !manager || !hDC)
        return size;
    CSelectObjectScope selected(hDC, manager->GetFont(font));
    GetTextExtentPoint32W(hDC, text, static_cast<int>(wcslen(text)), &size);
    return ToUnits(size, pixels);
}

SIZE CRenderEngine::GetTextSizeGDI(HDC hDC, CPaintManagerUI* manager, LPCWSTR text, int font, UINT style, RECT rc,
                                   bool pixels)
{
    CAutoFunTrace trace(L"CRenderEngine::GetTextSizeGDI");
    SIZE size = {};
    if (!manager || !hDC || !text)
        return size;
    if (!pixels)
        rc = CHighDpi::ToPixel(rc);
    CSelectObjectScope selected(hDC, manager->GetFont(font));
    ::DrawTextW(hDC, text, -1, &rc, DT_CALCRECT | style);
    size.cx = rc.right - rc.left;
    size.cy = rc.bottom - rc.top;
    return ToUnits(size, pixels);
}

void CRenderEngine::SmartTextout(CPaintManagerUI* manager, HDC hDC, int x, int y, LPCWSTR text, int length)
{
    CAutoFunTrace trace(L"CRenderEngine::SmartTextout");
    SmartTextOutUntraced(manager, hDC, x, y, text, length);
}

BOOL CRenderEngine::SmartGetTextExtentPoint32(CPaintManagerUI* manager, HDC hDC, LPCWSTR text, int length,
                                              SIZE* size)
{
    CAutoFunTrace trace(L"CRenderEngine::SmartGetTextExtentPoint32");
    return SmartTextExtentUntraced(manager, hDC, text, length, size);
}

// Uses the font and text colour already selected into hDC, whereas DrawTextW selects the manager's
// font and is given a colour.
void SmartTextOutUntraced(CPaintManagerUI* manager, HDC hDC, int x, int y, LPCWSTR text, int length)
{
    if (!hDC || !text || length <= 0)
        return;
    if (!manager || !manager->IsBackgroundTransparent())
    {
        TextOutW(hDC, x, y, text, length);
        return;
    }
    Gdiplus::Graphics graphics(hDC);
    PrepareTextGraphics(graphics, manager);
    Gdiplus::Font font(hDC, static_cast<HFONT>(GetCurrentObject(hDC, OBJ_FONT)));
    const COLORREF color = GetTextColor(hDC);
    // On a transparent background, the DC's text colour is drawn with GDI+ at alpha 254, the same
    // value TextColor gives opaque colours.
    Gdiplus::SolidBrush brush(Gdiplus::Color(254, GetRValue(color), GetGValue(color), GetBValue(color)));
    Gdiplus::StringFormat format(Gdiplus::StringFormat::GenericTypographic());
    PrepareRunFormat(format);
    // The 999 by 100 box only anchors the text at x, y. PrepareRunFormat turns off wrapping and
    // clipping, so longer text is not cut at the box.
    graphics.DrawString(text, length, &font,
                        Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y), 999, 100),
                        &format, &brush);
}

BOOL SmartTextExtentUntraced(CPaintManagerUI* manager, HDC hDC, LPCWSTR text, int length, SIZE* size)
{
    if (!size)
        return FALSE;
    *size = SIZE{};
    if (!hDC || !text || length <= 0)
        return FALSE;
    if (!manager || !manager->IsBackgroundTransparent())
        return GetTextExtentPoint32W(hDC, text, length, size);
    Gdiplus::Graphics graphics(hDC);
    PrepareTextGraphics(graphics, manager);
    Gdiplus::Font font(hDC, static_cast<HFONT>(GetCurrentObject(hDC, OBJ_FONT)));
    Gdiplus::StringFormat format(Gdiplus::StringFormat::GenericTypographic());
    PrepareRunFormat(format);
    Gdiplus::RectF bounds;
    if (graphics.MeasureString(text, length, &font, Gdiplus::RectF(0, 0, 999, 100), &format, &bounds) !=
        Gdiplus::Ok)
        return FALSE;
    // Width and height are truncated and padded by one pixel, as DrawTextGdiplus does for its
    // measurement.
    size->cx = static_cast<LONG>(bounds.Width) + 1;
    size->cy = static_cast<LONG>(bounds.Height) + 1;
    return TRUE;
}

void PrepareRunFormat(Gdiplus::StringFormat& format)
{
    // The flags are ORed into whatever the format already holds. MeasureTrailingSpaces makes
    // blanks at the end of a run count toward its measured width.
    format.SetFormatFlags(format.GetFormatFlags() | Gdiplus::StringFormatFlagsNoWrap |
                          Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentNear);
}

} // namespace UiKit
