#pragma once

// Dialog base: a dialog built from a template of the resource instance (AtlGetResourceInstance),
// whose messages reach the message map of the implementing class, as in the window base.
//
//     class CAskDlg : public CDialogImpl<CAskDlg>
//     {
//     public:
//         enum { IDD = 107 };
//         BEGIN_MSG_MAP(CAskDlg)
//             MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
//             COMMAND_ID_HANDLER(IDOK, OnCloseCmd)
//             COMMAND_ID_HANDLER(IDCANCEL, OnCloseCmd)
//         END_MSG_MAP()
//         LRESULT OnInitDialog(UINT, WPARAM, LPARAM initParam, BOOL&) { return TRUE; }
//         LRESULT OnCloseCmd(WORD, WORD id, HWND, BOOL&) { EndDialog(id); return 0; }
//     };
//     INT_PTR result = CAskDlg().DoModal(parent);
//
// Handler results: WM_INITDIALOG, WM_CTLCOLOR*, WM_COMPAREITEM, WM_VKEYTOITEM, WM_CHARTOITEM and
// WM_QUERYDRAGICON return theirs straight from the dialog procedure; every other handled message
// stores its result as the dialog's message result. Messages the map leaves get the default dialog
// processing (so WM_CLOSE becomes the IDCANCEL command).

#include <windows.h>

#include "platform/atl/AtlModule.h"
#include "platform/atl/Window.h"

// The dialog procedure's answer for a message the map handled (true) or left (false).
INT_PTR AtlDialogProcResult(HWND hWnd, UINT message, bool handled, LRESULT result) noexcept;

// Creates a dialog whose first message is claimed by `object` (see AtlClaimCreatingDialog). Modal:
// returns what EndDialog was given, or -1 when the template is missing or the window fails.
INT_PTR AtlDialogBoxRouted(CWindowImplRoot* object, HINSTANCE instance, LPCWSTR dialogTemplate, HWND parent,
                           DLGPROC dialogProc, LPARAM initParam) noexcept;
HWND AtlCreateDialogRouted(CWindowImplRoot* object, HINSTANCE instance, LPCWSTR dialogTemplate, HWND parent,
                           DLGPROC dialogProc, LPARAM initParam) noexcept;

// The object whose dialog is being created on this thread, handed out once to the first message of
// a window that has no object yet; null otherwise.
CWindowImplRoot* AtlClaimCreatingDialog(UINT message) noexcept;

// Centres hWnd over `center`, or over its owner (parent for a child) when center is null, and keeps
// it inside the work area of that monitor.
BOOL AtlCenterWindow(HWND hWnd, HWND center) noexcept;

template <class TBase = CWindow> class CDialogImplBaseT : public CWindowImplBaseT<TBase>
{
public:
    // The procedure of every dialog of this base.
    virtual DLGPROC GetDialogProc() { return &DialogProc; }
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    // Ends a modal dialog with `result` (DoModal returns it); a modeless one has no loop to end and
    // is destroyed.
    BOOL EndDialog(int result) noexcept
    {
        if (!this->m_hWnd)
            return FALSE;
        if (m_modal)
            return ::EndDialog(this->m_hWnd, result);
        return ::DestroyWindow(this->m_hWnd);
    }

    BOOL CenterWindow(HWND center = nullptr) const noexcept { return AtlCenterWindow(this->m_hWnd, center); }
    bool IsModal() const noexcept { return m_modal; }

protected:
    CDialogImplBaseT() = default;

    INT_PTR RunModal(LPCWSTR dialogTemplate, HWND parent, LPARAM initParam) noexcept
    {
        if (this->m_hWnd)
            return -1;
        m_modal = true;
        return AtlDialogBoxRouted(this, AtlGetResourceInstance(), dialogTemplate, parent, GetDialogProc(),
                                  initParam);
    }

    HWND CreateModeless(LPCWSTR dialogTemplate, HWND parent, LPARAM initParam) noexcept
    {
        if (this->m_hWnd)
            return nullptr;
        m_modal = false;
        return AtlCreateDialogRouted(this, AtlGetResourceInstance(), dialogTemplate, parent, GetDialogProc(),
                                     initParam);
    }

private:
    bool m_modal = false;
};

// A dialog implemented by T, which declares `enum { IDD = <template id> }` and a message map.
template <class T, class TBase = CWindow> class CDialogImpl : public CDialogImplBaseT<TBase>
{
public:
    INT_PTR DoModal(HWND parent = ::GetActiveWindow(), LPARAM initParam = 0) noexcept
    {
        return this->RunModal(MAKEINTRESOURCEW(T::IDD), parent, initParam);
    }

    // A modeless dialog; null when it could not be made or this object already has a window.
    HWND Create(HWND parent, LPARAM initParam = 0) noexcept
    {
        return this->CreateModeless(MAKEINTRESOURCEW(T::IDD), parent, initParam);
    }

protected:
    CDialogImpl() = default;
};

// ---------------------------------------------------------------------------------------------------

template <class TBase>
INT_PTR CALLBACK CDialogImplBaseT<TBase>::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only dialogs of this base run through this procedure, so the routed object is one of ours.
    auto* self = static_cast<CDialogImplBaseT*>(CWindowImplRoot::FromHandle(hWnd));
    if (!self)
    {
        self = static_cast<CDialogImplBaseT*>(AtlClaimCreatingDialog(message));
        if (!self)
            return FALSE;
        self->AttachWindow(hWnd);
    }

    LRESULT result = 0;
    typename CWindowImplRoot::CDispatchScope scope(*self);
    const BOOL handled = self->ProcessWindowMessage(hWnd, message, wParam, lParam, result, 0);
    if (message == WM_NCDESTROY && !scope.ObjectGone())
        self->DetachWindow(hWnd);
    return AtlDialogProcResult(hWnd, message, handled != FALSE, result);
}
