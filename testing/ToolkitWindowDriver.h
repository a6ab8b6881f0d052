#pragma once

// Drives toolkit windows of the test thread as a user would: a click posted at the middle of a
// control, and an action run once a window of a class is shown (from inside the modal loop that
// shows it).
//
//     testing_support::CWhenShown click(L"UiUpdateConfirm", [&](HWND window) {
//         testing_support::ClickControl(window, dialog.GetPaintManager().FindControl(L"btn_ok"));
//     });
//     dialog.Ask(...);

#include "uitoolkit/core/ControlUI.h"
#include "uitoolkit/core/PaintManagerUI.h"

#include <windows.h>

#include <functional>
#include <string>

namespace testing_support
{

// Posts a click at the middle of the control, as the mouse would.
inline void ClickControl(HWND window, UiKit::CControlUI* control)
{
    const RECT& pos = control->GetPos();
    const LPARAM at = MAKELPARAM((pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2);
    ::PostMessageW(window, WM_MOUSEMOVE, 0, at);
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(window, WM_LBUTTONUP, 0, at);
}

// The paint manager of a toolkit window of the test's own toolkit (not of a library loaded by path,
// which has a toolkit of its own); null when none paints it.
inline UiKit::CPaintManagerUI* PaintManagerOf(HWND window)
{
    const UiKit::CStdPtrArray& managers = UiKit::CPaintManagerUI::GetPreMessages();
    for (int i = 0; i < managers.GetSize(); ++i)
    {
        auto* manager = static_cast<UiKit::CPaintManagerUI*>(managers.GetAt(i));
        if (manager && manager->GetPaintWindow() == window)
            return manager;
    }
    return nullptr;
}

// The named control of a toolkit window of the test's own toolkit, or null.
inline UiKit::CControlUI* FindNamed(HWND window, const wchar_t* name)
{
    UiKit::CPaintManagerUI* manager = PaintManagerOf(window);
    return manager ? manager->FindControl(name) : nullptr;
}

// Clicks the named control; false when the window has no such control.
inline bool ClickNamed(HWND window, const wchar_t* name)
{
    UiKit::CControlUI* control = FindNamed(window, name);
    if (!control)
        return false;
    ClickControl(window, control);
    return true;
}

// Clicks the control at its middle at once (sent, not posted), so that clicks and typing given one
// after another reach the window in that order.
inline void SendClick(HWND window, UiKit::CControlUI* control)
{
    const RECT& pos = control->GetPos();
    const LPARAM at = MAKELPARAM((pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2);
    ::SendMessageW(window, WM_MOUSEMOVE, 0, at);
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(window, WM_LBUTTONUP, 0, at);
}

// SendClick of the named control where the window paints it now (a change before may have moved
// it); false when the window has no such control.
inline bool SendClickNamed(HWND window, const wchar_t* name)
{
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    UiKit::CControlUI* control = FindNamed(window, name);
    if (!control)
        return false;
    SendClick(window, control);
    return true;
}

// Clicks into the named text control and types the text, a character at a time, into whatever took
// the focus (the native edit over a toolkit edit, or the window for its windowless rich edits).
inline bool TypeIntoNamed(HWND window, const wchar_t* name, const wchar_t* text)
{
    if (!SendClickNamed(window, name))
        return false;
    HWND focus = ::GetFocus();
    const HWND target = focus && (focus == window || ::IsChild(window, focus)) ? focus : window;
    for (const wchar_t* c = text; *c; ++c)
        ::SendMessageW(target, WM_CHAR, *c, 1);
    return true;
}

// Runs the action once, with the first visible top-level window of the class on this thread, from a
// thread timer that the window's message loop dispatches. One at a time per thread.
class CWhenShown
{
public:
    CWhenShown(std::wstring className, std::function<void(HWND)> action)
    {
        s_className = std::move(className);
        s_action = std::move(action);
        m_timer = ::SetTimer(nullptr, 0, 30, &OnTimer);
    }
    ~CWhenShown()
    {
        ::KillTimer(nullptr, m_timer);
        s_action = nullptr;
    }
    CWhenShown(const CWhenShown&) = delete;
    CWhenShown& operator=(const CWhenShown&) = delete;

private:
    static BOOL CALLBACK Match(HWND window, LPARAM found)
    {
        wchar_t className[64] = {};
        ::GetClassNameW(window, className, 64);
        if (s_className != className || !::IsWindowVisible(window))
            return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }

    // Only this thread's windows: a test running beside this one may show a window of the same class.
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR timer, DWORD)
    {
        HWND window = nullptr;
        ::EnumThreadWindows(::GetCurrentThreadId(), &Match, reinterpret_cast<LPARAM>(&window));
        if (!window || !s_action)
            return;
        ::KillTimer(nullptr, timer);
        auto action = std::move(s_action);
        s_action = nullptr;
        action(window);
    }

    static inline std::wstring s_className;
    static inline std::function<void(HWND)> s_action;
    UINT_PTR m_timer = 0;
};

} // namespace testing_support
