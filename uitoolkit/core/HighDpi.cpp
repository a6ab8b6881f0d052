/*
 * Keeps one process-wide scale, in percent with 100 meaning 96 DPI, and converts lengths, points,
 * sizes, rectangles and font heights between logical units and device pixels with it.
 * GetSharedHdpi builds the single instance through InitHdpi, which reads the scale once through
 * the HighDpiSystem queries that g_system points to. SetSystemForTest swaps those queries and
 * reads the scale again, and SetScale overrides it outright. The window wrappers turn logical
 * arguments into pixels before the Win32 call and turn pixel results back, so callers stay in
 * logical units.
 */
#include "uitoolkit/core/HighDpi.h"

#include "platform/LazyLibrary.h"
#include "platform/WindowsVersion.h"

namespace UiKit
{

namespace
{

// The DPI of the whole screen, used before Windows 8.1 where monitors have no DPI of their own; 96
// when no screen DC is had or a non-positive value comes back.
UINT RealScreenLogicalDpi()
{
    HDC screen = GetDC(nullptr);
    if (!screen)
        return 96;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

// Loaded at the first question and kept until the module unloads; missing before Windows 8.1.
CLazyLibrary g_shellScaling(L"Shcore.dll");
CLazyProc<GetDpiForMonitorFn> g_getDpiForMonitor(g_shellScaling, "GetDpiForMonitor");

// False when GetDpiForMonitor could not be loaded or the call fails; only the horizontal DPI is
// handed back and the vertical one is dropped.
bool RealMonitorDpi(HMONITOR monitor, UINT* dpiX)
{
    const GetDpiForMonitorFn getDpiForMonitor = g_getDpiForMonitor.Get();
    if (!getDpiForMonitor)
        return false;
    UINT dpiY = 0;
    return SUCCEEDED(getDpiForMonitor(monitor, 0 /* effective DPI */, dpiX, &dpiY));
}

// The real queries; g_system points here unless a test replaced them, and
// SetSystemForTest(nullptr) comes back here.
const HighDpiSystem kRealSystem = {IsWin81OrLater, RealScreenLogicalDpi, RealMonitorDpi};
const HighDpiSystem* g_system = &kRealSystem;
// Set by the first InitHdpi to its function-local static and never reset, so it is null only
// before that call.
CHighDpi* g_instance = nullptr;

// The whole or work-area rectangle of a monitor in pixels; an all-zero rectangle when the monitor
// is null or its info cannot be read.
RECT NearMonitorRect(HMONITOR monitor, bool workArea)
{
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    if (!monitor || !GetMonitorInfoW(monitor, &info))
        return RECT{0, 0, 0, 0};
    return workArea ? info.rcWork : info.rcMonitor;
}

} // namespace

CHighDpi* CHighDpi::GetSharedHdpi()
{
    InitHdpi();
    return g_instance;
}

// Once g_instance is set this returns at once, so the scale is read from the system only on the
// first call.
void CHighDpi::InitHdpi()
{
    if (g_instance)
        return;
    static CHighDpi instance;
    g_instance = &instance;
    g_instance->InitInternal();
}

// Starts from 100 so every early return leaves the scale unscaled. The monitor nearest (1,1)
// decides; without its info the scale stays 100. Before 8.1 the screen's logical DPI is used,
// later the monitor's effective DPI, and a failing monitor query keeps 100. Example: 144 DPI gives
// 150.
void CHighDpi::InitInternal()
{
    m_scale = 100;
    const POINT origin = {1, 1};
    HMONITOR monitor = MonitorFromPoint(origin, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    if (!monitor || !GetMonitorInfoW(monitor, &info))
        return;
    if (!g_system->IsWin81OrLater())
    {
        m_scale = ScaleFromDpi(g_system->ScreenLogicalDpi());
        return;
    }
    UINT dpi = 0;
    if (g_system->MonitorDpi(monitor, &dpi))
        m_scale = ScaleFromDpi(dpi);
}

void CHighDpi::SetSystemForTest(const HighDpiSystem* system)
{
    // InitInternal is called directly because GetSharedHdpi alone would not read the scale again
    // once the instance exists.
    g_system = system ? system : &kRealSystem;
    GetSharedHdpi()->InitInternal();
}

// MulDiv rounds to the nearest: 120 DPI gives 125, 144 gives 150, 168 gives 175.
UINT CHighDpi::ScaleFromDpi(UINT dpi)
{
    if (dpi == 0)
        dpi = 96;
    return static_cast<UINT>(MulDiv(static_cast<int>(dpi), 100, 96));
}

void CHighDpi::SetScale(UINT scale)
{
    GetSharedHdpi()->m_scale = scale == 0 ? 100 : scale;
}

UINT CHighDpi::GetScale()
{
    return GetSharedHdpi()->m_scale;
}

bool CHighDpi::IsIdenticalScale()
{
    return GetScale() == 100;
}

// MulDiv rounds to the nearest, so at scale 125 a length of 10 becomes 12.5 and then 13;
// ToLogic(13) gives 10.4 and so 10 again. Scale 100 skips the call.
long CHighDpi::ToPixel(long length)
{
    const UINT scale = GetScale();
    return scale == 100 ? length : MulDiv(length, static_cast<int>(scale), 100);
}

int CHighDpi::ToPixel(int length)
{
    return static_cast<int>(ToPixel(static_cast<long>(length)));
}

long CHighDpi::ToLogic(long length)
{
    const UINT scale = GetScale();
    return scale == 100 ? length : MulDiv(length, 100, static_cast<int>(scale));
}

int CHighDpi::ToLogic(int length)
{
    return static_cast<int>(ToLogic(static_cast<long>(length)));
}

POINT CHighDpi::ToPixel(POINT pt)
{
    return POINT{ToPixel(pt.x), ToPixel(pt.y)};
}

POINT CHighDpi::ToLogic(POINT pt)
{
    return POINT{ToLogic(pt.x), ToLogic(pt.y)};
}

SIZE CHighDpi::ToPixel(SIZE size)
{
    return SIZE{ToPixel(size.cx), ToPixel(size.cy)};
}

SIZE CHighDpi::ToLogic(SIZE size)
{
    return SIZE{ToLogic(size.cx), ToLogic(size.cy)};
}

RECT CHighDpi::ToPixel(const RECT& rc)
{
    return RECT{ToPixel(rc.left), ToPixel(rc.top), ToPixel(rc.right), ToPixel(rc.bottom)};
}

RECT CHighDpi::ToLogic(const RECT& rc)
{
    return RECT{ToLogic(rc.left), ToLogic(rc.top), ToLogic(rc.right), ToLogic(rc.bottom)};
}

CUiRect CHighDpi::ToLogic(const CUiRect& rc)
{
    return CUiRect(ToLogic(static_cast<const RECT&>(rc)));
}

// Only lfHeight is scaled, and MulDiv keeps its sign, so a negative character height stays
// negative; the width and every other field are copied unchanged.
LOGFONTW CHighDpi::ToPixel(const LOGFONTW& font)
{
    LOGFONTW result = font;
    result.lfHeight = ToPixel(font.lfHeight);
    return result;
}

HWND CHighDpi::CreateWindowExHdpi(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                                  int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                  LPVOID param)
{
    // CW_USEDEFAULT is a marker, not a length.
    auto convert = [](int value) { return value == static_cast<int>(CW_USEDEFAULT) ? value : ToPixel(value); };
    return CreateWindowExW(exStyle, className, windowName, style, convert(x), convert(y), convert(width),
                           convert(height), parent, menu, instance, param);
}

BOOL CHighDpi::MoveWindowHdpi(HWND hWnd, int x, int y, int width, int height, BOOL repaint)
{
    return MoveWindow(hWnd, ToPixel(x), ToPixel(y), ToPixel(width), ToPixel(height), repaint);
}

BOOL CHighDpi::SetWindowPosHdpi(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    return SetWindowPos(hWnd, insertAfter, ToPixel(x), ToPixel(y), ToPixel(cx), ToPixel(cy), flags);
}

// The rectangle goes to pixels, the frame is added at device size, and the result comes back in
// logical units; on failure *rc is not written.
BOOL CHighDpi::AdjustWindowRectExHdpi(LPRECT rc, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rc)
        return FALSE;
    RECT pixels = ToPixel(*rc);
    const BOOL ok = AdjustWindowRectEx(&pixels, style, menu, exStyle);
    if (ok)
        *rc = ToLogic(pixels);
    return ok;
}

// GetWindowRect fills rc in screen pixels, which are then converted in place; a failed call
// returns FALSE before any conversion.
BOOL CHighDpi::GetWindowRectHdpi(HWND hWnd, LPRECT rc)
{
    if (!rc || !GetWindowRect(hWnd, rc))
        return FALSE;
    *rc = ToLogic(*rc);
    return TRUE;
}

BOOL CHighDpi::GetClientRectHdpi(HWND hWnd, LPRECT rc)
{
    if (!rc || !GetClientRect(hWnd, rc))
        return FALSE;
    *rc = ToLogic(*rc);
    return TRUE;
}

// The point goes to pixels because ClientToScreen works in device coordinates; on failure *pt is
// not written.
BOOL CHighDpi::ClientToScreenHdpi(HWND hWnd, LPPOINT pt)
{
    if (!pt)
        return FALSE;
    POINT pixels = ToPixel(*pt);
    if (!ClientToScreen(hWnd, &pixels))
        return FALSE;
    *pt = ToLogic(pixels);
    return TRUE;
}

HFONT CHighDpi::CreateFontIndirectHdpi(const LOGFONTW* font)
{
    if (!font)
        return nullptr;
    const LOGFONTW pixels = ToPixel(*font);
    return CreateFontIndirectW(&pixels);
}

RECT CHighDpi::GetNearScreenRectHdpi(HWND hWnd, bool workArea)
{
    return ToLogic(NearMonitorRect(MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), workArea));
}

RECT CHighDpi::GetNearScreenRectByRectHdpi(const RECT& rc, bool workArea)
{
    // MonitorFromRect works in device coordinates, so the logical rectangle goes to pixels first;
    // a rectangle off every monitor still finds the nearest.
    const RECT pixels = ToPixel(rc);
    return ToLogic(NearMonitorRect(MonitorFromRect(&pixels, MONITOR_DEFAULTTONEAREST), workArea));
}

RECT CHighDpi::GetNearScreenRectByPointHdpi(POINT pt, bool workArea)
{
    return ToLogic(NearMonitorRect(MonitorFromPoint(ToPixel(pt), MONITOR_DEFAULTTONEAREST), workArea));
}

} // namespace UiKit
