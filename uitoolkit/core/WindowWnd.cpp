/*
 * Registers the window class, creates the window, binds it to this object and routes its messages.
 * Create registers one of two kinds of class. An own class uses __WndProc as its procedure. A
 * superclass of an existing class uses __ControlProc and keeps that class's procedure in
 * m_OldWndProc. The object is passed as the creation parameter, and Route binds it under a window
 * property at WM_NCCREATE. For each later message, Route looks the object up and calls
 * HandleMessage, counting nested calls so OnFinalMessage runs only after the outermost one
 * returns. ShowModal runs its own message loop until the window no longer exists.
 */
#include "uitoolkit/core/WindowWnd.h"

#include "support/Log.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/PaintManagerUI.h"

namespace UiKit
{

namespace
{
// Each kind of class keeps its object under its own property name. FromHandle reads only the
// first, so windows of superclassed system classes answer null.
const wchar_t kOwnClassProperty[] = L"Kivo_WndPropThis";
const wchar_t kSuperclassProperty[] = L"WndX";
} // namespace

// m_OldWndProc starts as DefWindowProcW, so the default HandleMessage of an own-class window ends
// in default processing. RegisterSuperclass replaces it with the base class's procedure.
CWindowWnd::CWindowWnd() noexcept : m_hWnd(nullptr), m_OldWndProc(::DefWindowProcW)
{
}

// Null makes Create register an own class; a subclass naming an existing class gets a superclass
// of it instead.
LPCWSTR CWindowWnd::GetSuperClassName() const
{
    return nullptr;
}

UINT CWindowWnd::GetClassStyle() const
{
    return 0;
}

bool CWindowWnd::RegisterWindowClass()
{
    WNDCLASSW wc = {};
    wc.style = GetClassStyle();
    wc.lpfnWndProc = CWindowWnd::__WndProc;
    wc.hInstance = CPaintManagerUI::GetInstance();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = GetWndClassName();
    const ATOM atom = ::RegisterClassW(&wc);
    // A class registered earlier under the same name fails with ERROR_CLASS_ALREADY_EXISTS. That
    // counts as success, so every object of a kind can register before creating its window.
    return atom != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool CWindowWnd::RegisterSuperclass()
{
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    // The base class is looked up first among system classes (null instance), then among this
    // module's classes.
    if (!::GetClassInfoExW(nullptr, GetSuperClassName(), &wc) &&
        !::GetClassInfoExW(CPaintManagerUI::GetInstance(), GetSuperClassName(), &wc))
        return false;
    // The base procedure is stored per object, so it is read again even when the superclass
    // already exists and RegisterClassExW fails.
    m_OldWndProc = wc.lpfnWndProc;
    wc.lpfnWndProc = CWindowWnd::__ControlProc;
    wc.hInstance = CPaintManagerUI::GetInstance();
    wc.lpszClassName = GetWndClassName();
    const ATOM atom = ::RegisterClassExW(&wc);
    return atom != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWindowWnd::Create(HWND hwndParent, LPCWSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc,
                        HMENU hMenu)
{
    // Converts the rectangle to origin and size: {10, 20, 110, 70} gives x 10, y 20, cx 100, cy
    // 50.
    return Create(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left,
                  rc.bottom - rc.top, hMenu);
}

HWND CWindowWnd::Create(HWND hwndParent, LPCWSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y, int cx,
                        int cy, HMENU hMenu)
{
    CAutoFunTrace trace(L"CWindowWnd::Create");
    if (GetSuperClassName() != nullptr && !RegisterSuperclass())
        return nullptr;
    if (GetSuperClassName() == nullptr && !RegisterWindowClass())
        return nullptr;
    // Passing this as the creation parameter lets Route bind the object and set m_hWnd at
    // WM_NCCREATE, so messages sent during creation already reach HandleMessage.
    m_hWnd = CHighDpi::CreateWindowExHdpi(dwExStyle, GetWndClassName(), pstrName, dwStyle, x, y, cx, cy,
                                          hwndParent, hMenu, CPaintManagerUI::GetInstance(), this);
    if (!m_hWnd)
        LOG_ERROR << L"CWindowWnd::Create: the window could not be created, error " << ::GetLastError();
    return m_hWnd;
}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus)
{
    // On an object whose window was never created or is already gone, this does nothing.
    if (!::IsWindow(m_hWnd))
        return;
    ::ShowWindow(m_hWnd, bShow ? (bTakeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

UINT CWindowWnd::ShowModal()
{
    CAutoFunTrace trace(L"CWindowWnd::ShowModal");
    if (!::IsWindow(m_hWnd))
        return 0;
    UINT nRet = 0;
    HWND hWndParent = ::GetWindow(m_hWnd, GW_OWNER);
    ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    // Disabling the owner keeps input away from it while the loop runs.
    if (hWndParent)
        ::EnableWindow(hWndParent, FALSE);
    MSG msg = {};
    bool quit = false;
    // Route clears m_hWnd at WM_NCDESTROY, so the loop tests a copy of the handle.
    const HWND hWnd = m_hWnd;
    while (::IsWindow(hWnd))
    {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        // GetMessageW answers 0 for WM_QUIT, which ends the loop and is posted again after cleanup
        // so the enclosing loop ends too. It answers -1 for an error, which ends the loop without
        // reposting.
        if (got == 0)
        {
            quit = true;
            break;
        }
        if (got == -1)
            break;
        // The code passed to Close arrives in wParam. The owner is re-enabled before WM_CLOSE is
        // dispatched, so it is already enabled when the handler destroys the window.
        if (msg.message == WM_CLOSE && msg.hwnd == hWnd)
        {
            nRet = static_cast<UINT>(msg.wParam);
            if (hWndParent)
            {
                ::EnableWindow(hWndParent, TRUE);
                ::SetFocus(hWndParent);
            }
        }
        if (!CPaintManagerUI::TranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    // Also covers loops that ended without a posted WM_CLOSE: quit, error, or the window destroyed
    // directly.
    if (hWndParent)
    {
        ::EnableWindow(hWndParent, TRUE);
        ::SetFocus(hWndParent);
    }
    if (quit)
        ::PostQuitMessage(static_cast<int>(msg.wParam));
    return nRet;
}

// Close posts the message rather than destroying the window, so the result reaches ShowModal and
// the window's own WM_CLOSE handling decides the rest.
void CWindowWnd::Close(UINT nRet)
{
    CAutoFunTrace trace(L"CWindowWnd::Close");
    if (!::IsWindow(m_hWnd))
        return;
    ::PostMessageW(m_hWnd, WM_CLOSE, static_cast<WPARAM>(nRet), 0L);
}

void CWindowWnd::CenterWindow()
{
    CAutoFunTrace trace(L"CWindowWnd::CenterWindow");
    if (!::IsWindow(m_hWnd))
        return;
    RECT rcDlg = {};
    ::GetWindowRect(m_hWnd, &rcDlg);
    HWND hWndOwner = ::GetWindow(m_hWnd, GW_OWNER);
    // Takes the work area of the owner's monitor, or of this window's monitor when it has no
    // owner.
    HWND hWndReference = hWndOwner ? hWndOwner : m_hWnd;
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(::MonitorFromWindow(hWndReference, MONITOR_DEFAULTTONEAREST), &info);
    const RECT rcArea = info.rcWork;
    RECT rcCenter = rcArea;
    if (hWndOwner)
        ::GetWindowRect(hWndOwner, &rcCenter);
    const int dlgWidth = rcDlg.right - rcDlg.left;
    const int dlgHeight = rcDlg.bottom - rcDlg.top;
    int xLeft = (rcCenter.left + rcCenter.right) / 2 - dlgWidth / 2;
    int yTop = (rcCenter.top + rcCenter.bottom) / 2 - dlgHeight / 2;
    // Centres on the owner, or on the work area, then clamps into the work area. Example: work
    // area 0..1920, owner 1700..1900 and a 400-wide dialog give xLeft 1800 - 200 = 1600; 1600 +
    // 400 exceeds 1920, so xLeft becomes 1520.
    if (xLeft < rcArea.left)
        xLeft = rcArea.left;
    else if (xLeft + dlgWidth > rcArea.right)
        xLeft = rcArea.right - dlgWidth;
    if (yTop < rcArea.top)
        yTop = rcArea.top;
    else if (yTop + dlgHeight > rcArea.bottom)
        yTop = rcArea.bottom - dlgHeight;
    ::SetWindowPos(m_hWnd, nullptr, xLeft, yTop, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageW(m_hWnd, uMsg, wParam, lParam);
}

// Default handling forwards to the saved procedure: DefWindowProcW for own classes, the base
// class's procedure for superclasses.
LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::CallWindowProcW(m_OldWndProc, m_hWnd, uMsg, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND)
{
}

CWindowWnd* CWindowWnd::FromHandle(HWND hWnd)
{
    return hWnd ? static_cast<CWindowWnd*>(::GetPropW(hWnd, kOwnClassProperty)) : nullptr;
}

LRESULT CALLBACK CWindowWnd::__WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return Route(kOwnClassProperty, hWnd, uMsg, wParam, lParam);
}

LRESULT CALLBACK CWindowWnd::__ControlProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return Route(kSuperclassProperty, hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::Route(LPCWSTR property, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CWindowWnd* pThis = nullptr;
    // lpCreateParams carries the object given to Create. Messages arriving before WM_NCCREATE, or
    // for windows created without an object, find none and go to DefWindowProcW.
    if (uMsg == WM_NCCREATE)
    {
        auto* create = reinterpret_cast<LPCREATESTRUCTW>(lParam);
        pThis = static_cast<CWindowWnd*>(create->lpCreateParams);
        if (pThis)
        {
            pThis->m_hWnd = hWnd;
            ::SetPropW(hWnd, property, pThis);
        }
    }
    else
    {
        pThis = static_cast<CWindowWnd*>(::GetPropW(hWnd, property));
        if (uMsg == WM_NCDESTROY && pThis)
        {
            // At WM_NCDESTROY the saved procedure runs and the binding is removed, but
            // HandleMessage is not called for this message.
            const LRESULT lRes = ::CallWindowProcW(pThis->m_OldWndProc, hWnd, uMsg, wParam, lParam);
            ::RemovePropW(hWnd, property);
            pThis->m_hWnd = nullptr;
            // Destroyed from inside one of its own messages: the object ends when that one returns.
            if (pThis->m_nHandling > 0)
                pThis->m_bFinalPending = true;
            else
                pThis->OnFinalMessage(hWnd);
            return lRes;
        }
    }
    if (!pThis)
        return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    // Example: a WM_CLOSE handler calls DestroyWindow. The nested WM_NCDESTROY sees m_nHandling 1
    // and only sets the pending flag. When the handler returns, the count drops to 0 and
    // OnFinalMessage runs here.
    ++pThis->m_nHandling;
    const LRESULT lRes = pThis->HandleMessage(uMsg, wParam, lParam);
    if (--pThis->m_nHandling == 0 && pThis->m_bFinalPending)
    {
        pThis->m_bFinalPending = false;
        pThis->OnFinalMessage(hWnd); // may delete the object: nothing of it is touched afterwards
    }
    return lRes;
}

} // namespace UiKit
