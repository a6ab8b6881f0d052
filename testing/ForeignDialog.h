#pragma once

// Dialogs of other processes (a program the test started shows a message box): find one by its
// caption, read its texts, press one of its buttons and wait for its program to end.
//
//     std::wstring text;
//     int exitCode = testing_support::AnswerForeignDialog(L"Orvantel Meetings for Outlook", IDCANCEL, text);

#include "platform/Handles.h"
#include "testing/MessagePump.h"

#include <windows.h>

#include <string>

namespace testing_support
{

struct ForeignDialogSearch
{
    const wchar_t* caption;
    HWND found;
};

inline BOOL CALLBACK MatchForeignDialog(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<ForeignDialogSearch*>(data);
    wchar_t className[32] = {};
    wchar_t text[256] = {};
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    ::GetClassNameW(window, className, 32);
    ::GetWindowTextW(window, text, 256);
    if (process != ::GetCurrentProcessId() && wcscmp(className, L"#32770") == 0 &&
        wcscmp(text, search->caption) == 0 && ::IsWindowVisible(window))
    {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level dialog ("#32770") of another process with exactly this caption, or null.
inline HWND FindForeignDialog(const wchar_t* caption)
{
    ForeignDialogSearch search{caption, nullptr};
    ::EnumWindows(&MatchForeignDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The texts of the dialog's static controls, joined (a message box's message).
inline std::wstring DialogStaticTexts(HWND dialog)
{
    std::wstring texts;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        wchar_t className[32] = {};
        wchar_t text[512] = {};
        ::GetClassNameW(child, className, 32);
        ::GetWindowTextW(child, text, 512);
        if (_wcsicmp(className, L"Static") == 0 && *text)
            texts += text;
    }
    return texts;
}

// Waits for the dialog, reads its texts, hands it to `seen` (when given), presses the button and
// waits for the dialog's program to end: its exit code, or -1 when no dialog came or the program
// did not end.
template <class Seen>
int AnswerForeignDialog(const wchar_t* caption, int button, std::wstring& text, Seen seen, DWORD limitMs = 30000)
{
    HWND dialog = nullptr;
    if (!PumpUntil([&] { return (dialog = FindForeignDialog(caption)) != nullptr; }, limitMs))
        return -1;
    text = DialogStaticTexts(dialog);
    seen(dialog);
    DWORD processId = 0;
    ::GetWindowThreadProcessId(dialog, &processId);
    CKernelHandle process(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    if (!process || ::WaitForSingleObject(process.Get(), limitMs) != WAIT_OBJECT_0)
        return -1;
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.Get(), &exitCode);
    return static_cast<int>(exitCode);
}

inline int AnswerForeignDialog(const wchar_t* caption, int button, std::wstring& text)
{
    return AnswerForeignDialog(caption, button, text, [](HWND) {});
}

} // namespace testing_support
