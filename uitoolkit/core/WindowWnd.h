#pragma once

// The base of every native window of the toolkit: registers its class (or a superclass of a system
// class), creates the window in logical units, binds it to the object through a window property, routes
// every message to HandleMessage, runs a private modal loop, centres and closes the window.

#include "platform/WindowsVersion.h"
#include "uitoolkit/core/Liveness.h"
#include "uitoolkit/core/UiTypes.h"

#include <windows.h>

namespace UiKit
{

class CWindowWnd
{
public:
    CWindowWnd() noexcept;
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;
    virtual ~CWindowWnd() = default;

    HWND GetHWND() const noexcept { return m_hWnd; }
    // The object of a window of a toolkit class of this module (not of a superclassed system window);
    // null for any other window.
    static CWindowWnd* FromHandle(HWND hWnd);
    // Answers false once the object is destroyed (OnFinalMessage may delete it).
    CAliveToken AliveToken() const { return m_liveness.Token(); }
    // The window is gone but one of its messages is still being handled: OnFinalMessage follows when
    // that returns.
    bool IsFinalMessagePending() const noexcept { return m_bFinalPending; }
    operator HWND() const noexcept { return m_hWnd; }

    bool RegisterWindowClass();
    bool RegisterSuperclass();

    // Position and size in logical units.
    HWND Create(HWND hwndParent, LPCWSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc,
                HMENU hMenu = nullptr);
    HWND Create(HWND hwndParent, LPCWSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x = CW_USEDEFAULT,
                int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT, HMENU hMenu = nullptr);

    void ShowWindow(bool bShow = true, bool bTakeFocus = true);
    // Shows the window and runs a modal loop until it is gone; answers the result given to Close.
    UINT ShowModal();
    void Close(UINT nRet = IDOK);
    void CenterWindow();

    LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);

protected:
    virtual LPCWSTR GetWndClassName() const = 0;
    virtual LPCWSTR GetSuperClassName() const;
    virtual UINT GetClassStyle() const;
    virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void OnFinalMessage(HWND hWnd);

    static LRESULT CALLBACK __WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK __ControlProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd;
    WNDPROC m_OldWndProc;

private:
    // Messages of the window being handled now (HandleMessage frames on the stack). A window destroyed
    // by a handler ends (OnFinalMessage, which may delete the object) only once they have returned.
    int m_nHandling = 0;
    bool m_bFinalPending = false;
    CLiveness m_liveness;

    static LRESULT Route(LPCWSTR property, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
};

// The system-version tests of the controls (platform/WindowsVersion.h: the true version, read once).
using ::IsWin81OrLater;
using ::OsIsWindows8OrLater;
using ::OsVersionAtLeast;
using ::VersionAtLeast;

} // namespace UiKit
