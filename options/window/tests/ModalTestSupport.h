#pragma once

// Driving the options UI's modal windows in tests: clicks posted at a control as the mouse gives
// them, and an action run on a window of a class once that window shows inside a modal loop.
//
//     CWhileModal answer(L"UIMainFrame", [&](HWND window) { ClickAt(window, ok); });
//     EXPECT_EQ(1, dialog.ShowModal(nullptr));

#include "uitoolkit/core/ControlUI.h"

#include <windows.h>

#include <functional>
#include <string>
#include <utility>

namespace options_testing
{

// Posts a click at the middle of the control.
inline void ClickAt(HWND window, UiKit::CControlUI* control)
{
    const RECT& pos = control->GetPos();
    const LPARAM at = MAKELPARAM((pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2);
    ::PostMessageW(window, WM_MOUSEMOVE, 0, at);
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(window, WM_LBUTTONUP, 0, at);
}

// Runs the action once on the first visible window of the class while it lives.
class CWhileModal
{
public:
    CWhileModal(const wchar_t* className, std::function<void(HWND)> action)
    {
        ClassName() = className;
        Action() = std::move(action);
        m_timer = ::SetTimer(nullptr, 0, 30, &OnTimer);
    }
    ~CWhileModal()
    {
        ::KillTimer(nullptr, m_timer);
        Action() = nullptr;
    }
    CWhileModal(const CWhileModal&) = delete;
    CWhileModal& operator=(const CWhileModal&) = delete;

private:
    static std::wstring& ClassName()
    {
        static std::wstring name;
        return name;
    }
    static std::function<void(HWND)>& Action()
    {
        static std::function<void(HWND)> action;
        return action;
    }
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        HWND window = ::FindWindowW(ClassName().c_str(), nullptr);
        if (!window || !::IsWindowVisible(window) || !Action())
            return;
        auto action = std::move(Action());
        Action() = nullptr;
        action(window);
    }

    UINT_PTR m_timer = 0;
};

} // namespace options_testing
