#pragma once

// Every message box of the system is shown through ShowMessageBox, so that tests can answer it
// without a window: a hook set with SetMessageBoxHook receives each call instead of MessageBoxW.
//
//     ShowMessageBox(GetActiveWindow(), text, caption, MB_OK);

#include <windows.h>

// Shows the message box (or hands it to the hook) and returns the button the user chose (IDOK...),
// 0 when the box could not be shown.
int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

// A hook answers in place of the user; null (the production state) shows real message boxes.
// Returns the previous hook.
using MessageBoxHook = int (*)(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
