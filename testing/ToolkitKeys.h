#pragma once

// A key pressed in a toolkit window as the window's message loop delivers it: the paint managers'
// translation (pre-message filters, Tab, and Return and Escape as "dialogidok" and "dialogidcancel")
// first, then the window itself, for the key's down and up messages. True when the managers took the
// key down (the loop would then not translate it into a character).

#include "uitoolkit/core/PaintManagerUI.h"

#include <windows.h>

namespace testing_support
{

inline bool DeliverKey(HWND window, WPARAM key)
{
    MSG down = {window, WM_KEYDOWN, key, 1, 0, {0, 0}};
    MSG up = {window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001), 0, {0, 0}};
    const bool taken = UiKit::CPaintManagerUI::TranslateMessage(&down);
    if (!taken)
        ::DispatchMessageW(&down);
    if (!UiKit::CPaintManagerUI::TranslateMessage(&up))
        ::DispatchMessageW(&up);
    return taken;
}

} // namespace testing_support
