#include "platform/atl/Dialog.h"

#include <algorithm>

namespace
{

// The object whose DialogBoxParam or CreateDialogParam is running on this thread until its
// window's first message claims it.
thread_local CWindowImplRoot* t_creatingDialog = nullptr;

// Restores the outer creation (a dialog created while another one is being created) on return.
class CCreatingDialogScope
{
public:
    explicit CCreatingDialogScope(CWindowImplRoot* object) noexcept : m_outer(t_creatingDialog)
    {
        t_creatingDialog = object;
    }
    ~CCreatingDialogScope() { t_creatingDialog = m_outer; }
    CCreatingDialogScope(const CCreatingDialogScope&) = delete;
    CCreatingDialogScope& operator=(const CCreatingDialogScope&) = delete;

private:
    CWindowImplRoot* m_outer;
};

bool ReturnsResultDirectly(UINT message) noexcept
{
    switch (message)
    {
    case WM_INITDIALOG:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
        return true;
    default:
        return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
    }
}

// The window a dialog is centred over when the caller names none: the parent of a child, else the
// owner.
HWND DefaultCenterWindow(HWND hWnd) noexcept
{
    if (GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD)
        return GetParent(hWnd);
    return GetWindow(hWnd, GW_OWNER);
}

} // namespace

INT_PTR AtlDialogProcResult(HWND hWnd, UINT message, bool handled, LRESULT result) noexcept
{
    if (!handled)
        return FALSE;
    if (ReturnsResultDirectly(message))
        return static_cast<INT_PTR>(result);
    if (IsWindow(hWnd))
        SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR AtlDialogBoxRouted(CWindowImplRoot* object, HINSTANCE instance, LPCWSTR dialogTemplate, HWND parent,
                           DLGPROC dialogProc, LPARAM initParam) noexcept
{
    if (!FindResourceW(instance, dialogTemplate, RT_DIALOG))
        return -1;
    CCreatingDialogScope creating(object);
    // Nothing of the object is touched after this: its OnFinalMessage may have ended it.
    return DialogBoxParamW(instance, dialogTemplate, parent, dialogProc, initParam);
}

HWND AtlCreateDialogRouted(CWindowImplRoot* object, HINSTANCE instance, LPCWSTR dialogTemplate, HWND parent,
                           DLGPROC dialogProc, LPARAM initParam) noexcept
{
    if (!FindResourceW(instance, dialogTemplate, RT_DIALOG))
        return nullptr;
    CCreatingDialogScope creating(object);
    return CreateDialogParamW(instance, dialogTemplate, parent, dialogProc, initParam);
}

CWindowImplRoot* AtlClaimCreatingDialog(UINT message) noexcept
{
    // A window on its way out is never the dialog being created (an abandoned one ends this way).
    if (message == WM_DESTROY || message == WM_NCDESTROY)
        return nullptr;
    CWindowImplRoot* object = t_creatingDialog;
    t_creatingDialog = nullptr;
    return object;
}

BOOL AtlCenterWindow(HWND hWnd, HWND center) noexcept
{
    if (!IsWindow(hWnd))
        return FALSE;
    if (!center)
        center = DefaultCenterWindow(hWnd);

    RECT own = {};
    GetWindowRect(hWnd, &own);
    const HMONITOR monitor = MonitorFromWindow(center ? center : hWnd, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitor, &info))
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &info.rcWork, 0);

    RECT area = info.rcWork;
    if (center && IsWindowVisible(center) && !IsIconic(center))
        GetWindowRect(center, &area);

    const LONG width = own.right - own.left;
    const LONG height = own.bottom - own.top;
    LONG left = area.left + (area.right - area.left - width) / 2;
    LONG top = area.top + (area.bottom - area.top - height) / 2;
    left = std::max(info.rcWork.left, std::min(left, info.rcWork.right - width));
    top = std::max(info.rcWork.top, std::min(top, info.rcWork.bottom - height));

    POINT position = {left, top};
    if (GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD)
        ScreenToClient(GetParent(hWnd), &position);
    return SetWindowPos(hWnd, nullptr, position.x, position.y, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
