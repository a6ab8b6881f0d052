// The system calls behind the explorer buttons that reach beyond the host: the global hot key that
// tells whether Ctrl+Shift+Q is free, the synthesized key strokes that make the host open a new
// meeting window, and the shell's opening of a folder. Tests put recorders in their place, so that
// no key reaches the desktop and no window opens.
#pragma once

#include <windows.h>

struct ExplorerSystemCalls
{
    BOOL(WINAPI* registerHotKey)(HWND window, int id, UINT modifiers, UINT key) = nullptr;
    BOOL(WINAPI* unregisterHotKey)(HWND window, int id) = nullptr;
    void(WINAPI* keyEvent)(BYTE key, BYTE scanCode, DWORD flags, ULONG_PTR extra) = nullptr;
    HINSTANCE(WINAPI* shellExecute)
    (HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT show) = nullptr;
};

// The calls in use: the system's, or a test's where it set one.
ExplorerSystemCalls GetExplorerSystemCalls() noexcept;
// Null members stand for the system's calls. Returns the calls set before.
ExplorerSystemCalls SetExplorerSystemCalls(const ExplorerSystemCalls& calls) noexcept;
