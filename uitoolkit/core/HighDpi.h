#pragma once

// The process-wide scale between logical units (pixels at 96 DPI, used by markup and most calls) and
// device pixels, its conversions, and logical-unit wrappers of the window calls. The scale is read once
// from the monitor nearest the screen's top-left corner and never follows later DPI changes.

#include "uitoolkit/core/UiTypes.h"

#include <windows.h>

namespace UiKit
{

// Where the scale comes from; replaced by tests, since Wine has one DPI for every monitor.
struct HighDpiSystem
{
    bool (*IsWin81OrLater)();                           // platform/WindowsVersion.h: 6.3 or later
    UINT (*ScreenLogicalDpi)();                         // LOGPIXELSX of the screen
    bool (*MonitorDpi)(HMONITOR monitor, UINT* dpiX);   // Shcore's GetDpiForMonitor, effective DPI
};

class CHighDpi
{
public:
    static CHighDpi* GetSharedHdpi();
    static void InitHdpi();
    static bool IsIdenticalScale();
    static UINT GetScale();

    // Replaces the scale (tests, and hosts that know their scale better). A scale of 0 becomes 100.
    static void SetScale(UINT scale);
    // The scale for a DPI: MulDiv(dpi, 100, 96); a DPI of 0 counts as 96.
    static UINT ScaleFromDpi(UINT dpi);
    // Replaces the system queries and reads the scale again (tests). Null restores the real ones.
    static void SetSystemForTest(const HighDpiSystem* system);

    static long ToPixel(long length);
    static int ToPixel(int length);
    static long ToLogic(long length);
    static int ToLogic(int length);
    static POINT ToPixel(POINT pt);
    static POINT ToLogic(POINT pt);
    static SIZE ToPixel(SIZE size);
    static SIZE ToLogic(SIZE size);
    static RECT ToPixel(const RECT& rc);
    static RECT ToLogic(const RECT& rc);
    static CUiRect ToLogic(const CUiRect& rc);
    static LOGFONTW ToPixel(const LOGFONTW& font);

    static HWND CreateWindowExHdpi(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                                   int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                   LPVOID param);
    static BOOL MoveWindowHdpi(HWND hWnd, int x, int y, int width, int height, BOOL repaint);
    static BOOL SetWindowPosHdpi(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    static BOOL AdjustWindowRectExHdpi(LPRECT rc, DWORD style, BOOL menu, DWORD exStyle);
    static BOOL GetWindowRectHdpi(HWND hWnd, LPRECT rc);
    static BOOL GetClientRectHdpi(HWND hWnd, LPRECT rc);
    static BOOL ClientToScreenHdpi(HWND hWnd, LPPOINT pt);
    static HFONT CreateFontIndirectHdpi(const LOGFONTW* font);
    static RECT GetNearScreenRectHdpi(HWND hWnd, bool workArea);
    static RECT GetNearScreenRectByRectHdpi(const RECT& rc, bool workArea);
    static RECT GetNearScreenRectByPointHdpi(POINT pt, bool workArea);

private:
    CHighDpi() = default;
    void InitInternal();

    UINT m_scale = 100;
};

} // namespace UiKit
