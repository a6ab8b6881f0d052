// Small owners of GDI objects and device contexts, released when they go.
#pragma once

#include "platform/Handles.h"

#include <windows.h>

// GDI objects (bitmap, brush, font, pen...), deleted with their owner. Never let an owner go while its
// object is selected into a live device context: deselect first (CSelectObjectScope does).
template <class THandle> struct GdiObjectTraits
{
    using Handle = THandle;
    static Handle None() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept { ::DeleteObject(h); }
};
template <class THandle> using CGdiObject = CHandleOwner<GdiObjectTraits<THandle>>;

using CBitmapHandle = CGdiObject<HBITMAP>;
using CBrushHandle = CGdiObject<HBRUSH>;
using CFontHandle = CGdiObject<HFONT>;
using CPenHandle = CGdiObject<HPEN>;
// A region handed to SetWindowRgn belongs to the system once the call succeeds: Release it then.
using CRegionHandle = CGdiObject<HRGN>;

// Memory device contexts (CreateCompatibleDC) held by an object for longer than one call; deleted with
// DeleteDC. Objects selected into it are not deleted with it.
struct MemoryDCTraits
{
    using Handle = HDC;
    static Handle None() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept { ::DeleteDC(h); }
};
using CMemoryDCHandle = CHandleOwner<MemoryDCTraits>;

// A 32-bit top-down DIB section (BI_RGB, zeroed) of width x height; `bits` receives its pixels, bytes
// blue, green, red, alpha. Null (and bits null) for sizes of no pixels or beyond 2 GB, or on failure.
inline HBITMAP CreateTopDownDibSection(int width, int height, void** bits) noexcept
{
    *bits = nullptr;
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > 0x7FFFFFFF / 4)
        return nullptr;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// A memory device context compatible with another one (or the screen); deleted when it goes.
class CCompatibleDC
{
public:
    explicit CCompatibleDC(HDC compatibleWith) noexcept : m_hDC(::CreateCompatibleDC(compatibleWith)) {}
    CCompatibleDC(const CCompatibleDC&) = delete;
    CCompatibleDC& operator=(const CCompatibleDC&) = delete;
    ~CCompatibleDC()
    {
        if (m_hDC)
            ::DeleteDC(m_hDC);
    }

    operator HDC() const noexcept { return m_hDC; }
    bool IsValid() const noexcept { return m_hDC != nullptr; }

private:
    HDC m_hDC;
};

// The device context of a window's client area (GetDC), released when it goes. Invalid when the
// window has none, for instance because it no longer exists.
class CClientDC
{
public:
    explicit CClientDC(HWND hWnd) noexcept : m_hWnd(hWnd), m_hDC(::GetDC(hWnd)) {}
    CClientDC(const CClientDC&) = delete;
    CClientDC& operator=(const CClientDC&) = delete;
    ~CClientDC()
    {
        if (m_hDC)
            ::ReleaseDC(m_hWnd, m_hDC);
    }

    operator HDC() const noexcept { return m_hDC; }
    bool IsValid() const noexcept { return m_hDC != nullptr; }

private:
    HWND m_hWnd;
    HDC m_hDC;
};

// Selects an object into a device context and puts the previous one back when it goes.
class CSelectObjectScope
{
public:
    CSelectObjectScope(HDC hDC, HGDIOBJ object) noexcept : m_hDC(hDC), m_previous(::SelectObject(hDC, object))
    {
    }
    CSelectObjectScope(const CSelectObjectScope&) = delete;
    CSelectObjectScope& operator=(const CSelectObjectScope&) = delete;
    ~CSelectObjectScope()
    {
        if (m_previous && m_previous != HGDI_ERROR)
            ::SelectObject(m_hDC, m_previous);
    }

    bool IsSelected() const noexcept { return m_previous && m_previous != HGDI_ERROR; }

private:
    HDC m_hDC;
    HGDIOBJ m_previous;
};

// Saves a device context's state (clip, selected objects, modes) and gives it back when it goes.
class CSavedDCState
{
public:
    explicit CSavedDCState(HDC hDC) noexcept : m_hDC(hDC), m_saved(hDC ? ::SaveDC(hDC) : 0) {}
    CSavedDCState(const CSavedDCState&) = delete;
    CSavedDCState& operator=(const CSavedDCState&) = delete;
    ~CSavedDCState()
    {
        if (m_saved != 0)
            ::RestoreDC(m_hDC, m_saved);
    }

private:
    HDC m_hDC;
    int m_saved;
};
