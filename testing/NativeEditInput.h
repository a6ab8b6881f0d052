#pragma once

// A toolkit edit over its native window driven as the user would in tests: focused (which creates or
// shows its native window), characters typed into that window, and its selection read back.

#include "uitoolkit/controls/NativeEditUI.h"

#include <windows.h>

#include <string>
#include <utility>

namespace testing_support
{

// The edit's native window after the focus, or null.
inline HWND FocusNativeEdit(UiKit::CNativeEditUI* control)
{
    control->SetFocus();
    return control->GetEditWnd();
}

inline void TypeChars(HWND hWnd, const std::wstring& keys)
{
    for (wchar_t key : keys)
        ::SendMessageW(hWnd, WM_CHAR, key, 1);
}

// Start and end of the native window's selection.
inline std::pair<int, int> EditSelection(HWND hWnd)
{
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageW(hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
}

} // namespace testing_support
