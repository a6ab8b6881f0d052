#pragma once

// Drawing of images, text, shapes and clips for the toolkit's controls. (Interim: only the functions the
// core calls, with plain GDI bodies; the full engine replaces this file.)

#include "uitoolkit/core/RenderClip.h"
#include "uitoolkit/core/UiTypes.h"

#include <windows.h>

namespace UiKit
{

class CPaintManagerUI;
struct tagTImageInfo;
typedef struct tagTImageInfo TImageInfo;

class CRenderEngine
{
public:
    static TImageInfo* LoadImageW(STRINGorID bitmap, LPCWSTR type = nullptr, DWORD mask = 0);
    static void FreeImage(TImageInfo* bitmap);
    static DWORD AdjustColor(DWORD dwColor, short H, short S, short L);
    static void DrawColor(HDC hDC, const RECT& rc, DWORD color);
    static void DrawGradient(HDC hDC, const RECT& rc, DWORD dwFirst, DWORD dwSecond, bool bVertical, int nSteps);
    static void DrawLine(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor, int nStyle = PS_SOLID);
    static void DrawRect(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor);
    static void DrawRoundRect(HDC hDC, const RECT& rc, int nSize, int width, int height, DWORD dwPenColor);
    static void DrawFocusIndicator(HDC hDC, const RECT& rc, int cx, int cy, DWORD color);
    static bool DrawImageString(HDC hDC, CPaintManagerUI* pManager, const RECT& rcItem, const RECT& rcPaint,
                                LPCWSTR pStrImage, LPCWSTR pStrModify = nullptr);
    // Draws text, or measures it with DT_CALCRECT (rc receives the size). rc is logical unless pixels.
    static void DrawTextW(HDC hDC, CPaintManagerUI* manager, RECT& rc, LPCWSTR text, DWORD color, int font,
                          UINT style, bool pixels = false);
    // Draws or (DT_CALCRECT) measures marked-up text in rc (pixels). links/linkTexts hold linkCount
    // entries on entry (either may be null); on return linkCount is the number of link rectangles filled.
    static void DrawHtmlText(HDC hDC, CPaintManagerUI* manager, RECT& rc, LPCWSTR text, DWORD defaultColor,
                             RECT* links, CUiString* linkTexts, int& linkCount, UINT style);
    static void ClearAlphaPixel(LPBYTE pBits, int bitsWidth, int bitsHeight, const RECT& rc);
    static void RestoreAlphaColor(LPBYTE pBits, int bitsWidth, int bitsHeight, const RECT& rc);
};

} // namespace UiKit
