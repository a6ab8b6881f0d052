#pragma once

// The toolkit's drawing functions. Controls never draw bitmaps or text themselves: they hand image
// strings, texts, colours and rectangles to these static functions.
//
// Images: an image string is a list of key='value' pairs, for example
//     file='btn.png' source='0,0,20,20' corner='4,4,4,4' fade='200'
// naming an image (found through the paint manager's image cache) and how to cut it out and draw it
// nine-slice style into the control's rectangle.
//
// Text: DrawTextW draws plain text; DrawHtmlText draws marked-up text whose tags are written in braces
// or angle brackets ({b}bold{/b}, <c #FF0000>red</c>, {a target}link{/a}, {i name} ...).
//
// Colours are 0xAARRGGBB. Rectangles are device pixels unless a function takes a pixels flag, in which
// case false means logical units (pixels at 96 DPI).

#include <windows.h>

#include "uitoolkit/core/RenderClip.h"
#include "uitoolkit/core/UiTypes.h"

namespace Gdiplus
{
class Bitmap;
}

namespace UiKit
{

class CPaintManagerUI;
typedef struct tagTImageInfo TImageInfo; // the paint manager's image record

class CRenderEngine
{
public:
    // ----- images -----

    // Loads and decodes an image: from the resource module when a resource type is given, else from
    // the resource path, else from the name as a plain path. A new record the caller owns (FreeImage),
    // or null.
    static TImageInfo* LoadImageW(STRINGorID bitmap, LPCWSTR type = nullptr, DWORD mask = 0);
    // Deletes the bitmap and the record; null does nothing.
    static void FreeImage(TImageInfo* image);

    // Draws the images an image string names, the modify string's pairs overriding the image string's.
    // False when hDC or the manager is null or the (last) image cannot be found.
    static bool DrawImageString(HDC hDC, CPaintManagerUI* manager, const RECT& rcItem, const RECT& rcPaint,
                                LPCWSTR image, LPCWSTR modify = nullptr);

    // Nine-slice drawing of rcBmpPart of hBitmap into rc, limited to rcPaint. rcCorners are image
    // pixels, rcInset logical units (used by the alignments only).
    static void DrawImage(HDC hDC, HBITMAP hBitmap, const RECT& rc, const RECT& rcPaint, const RECT& rcBmpPart,
                          const RECT& rcCorners, const RECT& rcInset, bool alphaChannel, BYTE fade = 255,
                          bool hole = false, bool xTiled = false, bool yTiled = false,
                          CUiString vAlign = CUiString(), CUiString hAlign = CUiString(), bool antialias = true);

    // A GDI+ copy (32-bit premultiplied ARGB) of a bitmap's pixels; the caller deletes it. Null on failure.
    static Gdiplus::Bitmap* CreateBitmapFromHBITMAP(HBITMAP hBitmap);

    // ----- text -----

    // Draws text, or measures it with DT_CALCRECT (rc receives the size). rc is logical unless pixels.
    static void DrawTextW(HDC hDC, CPaintManagerUI* manager, RECT& rc, LPCWSTR text, DWORD color, int font,
                          UINT style, bool pixels = false);
    // Size of the whole text on one line in the manager's font `font` (style unused).
    static SIZE GetTextSize(HDC hDC, CPaintManagerUI* manager, LPCWSTR text, int font, UINT style,
                            bool pixels = false);
    // Size DrawText computes with DT_CALCRECT | style inside rc.
    static SIZE GetTextSizeGDI(HDC hDC, CPaintManagerUI* manager, LPCWSTR text, int font, UINT style, RECT rc,
                               bool pixels = false);
    // TextOut / GetTextExtentPoint32 in the font and colour selected in hDC, through GDI+ when the
    // manager's background is transparent.
    static void SmartTextout(CPaintManagerUI* manager, HDC hDC, int x, int y, LPCWSTR text, int length);
    static BOOL SmartGetTextExtentPoint32(CPaintManagerUI* manager, HDC hDC, LPCWSTR text, int length,
                                          SIZE* size);

    // Draws or (DT_CALCRECT) measures marked-up text in rc (pixels). links/linkTexts hold linkCount
    // entries on entry (either may be null); on return linkCount is the number of link rectangles
    // filled. DT_CENTER/RIGHT/VCENTER/BOTTOM move rc to the text and the moved rc is written back.
    static void DrawHtmlText(HDC hDC, CPaintManagerUI* manager, RECT& rc, LPCWSTR text, DWORD defaultColor,
                             RECT* links, CUiString* linkTexts, int& linkCount, UINT style);

    // ----- shapes and colours -----

    static void DrawColor(HDC hDC, const RECT& rc, DWORD color);
    static void DrawGradient(HDC hDC, const RECT& rc, DWORD first, DWORD second, bool vertical, int steps);
    static void DrawLine(HDC hDC, const RECT& rc, int width, DWORD color, int penStyle = PS_SOLID);
    static void DrawRect(HDC hDC, const RECT& rc, int width, DWORD color);
    static void DrawRoundRect(HDC hDC, const RECT& rc, int width, int ellipseWidth, int ellipseHeight, DWORD color);
    // Shifts hue (180 = none), saturation and lightness (100 = none, percent); alpha unchanged.
    static DWORD AdjustColor(DWORD color, short hue, short saturation, short lightness);
    static void DrawFocusIndicator(HDC hDC, const RECT& rc, int cornerWidth, int cornerHeight, DWORD color);

    // Alpha repair around GDI drawing into a layered window's 32-bit top-down buffer of rowWidth x height
    // pixels; rc is cut to the buffer. Clear sets every pixel to 0; Restore gives alpha 255 to pixels GDI
    // drew (alpha 0 with some colour).
    static void ClearAlphaPixel(BYTE* bits, int rowWidth, int height, const RECT& rc);
    static void RestoreAlphaColor(BYTE* bits, int rowWidth, int height, const RECT& rc);
};

} // namespace UiKit
