#pragma once

// A window's layout built into its paint manager, and its named controls as the kinds the window
// works with.
//
//     // in WM_CREATE
//     if (!BuildWindowLayout(m_pm, GetHWND(), {kLayoutId, L"XML"}, nullptr, this))
//         return;                                  // logged; the window has no tree
//     CButtonUI* ok = FindControlAs<CButtonUI>(m_pm, L"btn_ok");   // null: missing or another kind

#include "uitoolkit/core/DialogBuilder.h"
#include "uitoolkit/core/PaintManagerUI.h"
#include "uitoolkit/core/UiEvents.h"
#include "uitoolkit/core/UiTypes.h"

namespace UiKit
{

// Where a window's layout comes from: a resource of the given type, a markup text or a file name (as
// CDialogBuilder::Create takes them).
struct CLayoutSource
{
    STRINGorID layout;
    LPCWSTR type = nullptr;
};

// Starts `pm` on `window`, builds the layout (controls of the window's own kinds through `callback`,
// which may be null) and attaches its tree; `notifier`, when given, hears the tree's notifications.
// A layout that cannot be built is logged as "Failed to parse XML" and nothing is attached: false.
bool BuildWindowLayout(CPaintManagerUI& pm, HWND window, const CLayoutSource& source,
                       IDialogBuilderCallback* callback, INotifyUI* notifier);

template <class T> T* FindControlAs(CPaintManagerUI& pm, LPCWSTR name)
{
    return dynamic_cast<T*>(pm.FindControl(name));
}

} // namespace UiKit
