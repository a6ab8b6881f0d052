#pragma once

// Dialogs of other processes (a program the test started shows a message box): find one by its
// caption, read its texts, press one of its buttons and wait for its program to end. A toolkit
// window has no child controls to press: it is clicked at a point of its client area.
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
    const wchar_t* className;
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
    if (process != ::GetCurrentProcessId() && wcscmp(className, search->className) == 0 &&
        wcscmp(text, search->caption) == 0 && ::IsWindowVisible(window))
    {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level dialog ("#32770") of another process with exactly this caption, or null.
inline HWND FindForeignDialog(const wchar_t* caption, const wchar_t* className = L"#32770")
{
    ForeignDialogSearch search{className, caption, nullptr};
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

// Posts the message to the window and waits for the window's program to end: its exit code, or -1
// (a program that does not end in time is ended).
inline int PostAndAwaitExit(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD limitMs)
{
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    CKernelHandle process(
        ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, processId));
    ::PostMessageW(window, message, wParam, lParam);
    if (!process)
        return -1;
    if (::WaitForSingleObject(process.Get(), limitMs) != WAIT_OBJECT_0)
    {
        // A program left waiting would hold its single-instance event for the tests after this one.
        ::TerminateProcess(process.Get(), 255);
        return -1;
    }
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.Get(), &exitCode);
    return static_cast<int>(exitCode);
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
    return PostAndAwaitExit(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0, limitMs);
}

inline int AnswerForeignDialog(const wchar_t* caption, int button, std::wstring& text)
{
    return AnswerForeignDialog(caption, button, text, [](HWND) {});
}

// Waits for a visible toolkit window of another process with this class and caption, clicks it at a
// point of its client area given from the area's bottom-right corner, and waits for its program to
// end: its exit code, or -1 when no window came or the program did not end.
inline int ClickForeignToolkitWindow(const wchar_t* className, const wchar_t* caption, POINT fromBottomRight,
                                     DWORD limitMs = 30000)
{
    HWND window = nullptr;
    if (!PumpUntil([&] { return (window = FindForeignDialog(caption, className)) != nullptr; }, limitMs))
        return -1;
    RECT client = {};
    ::GetClientRect(window, &client);
    const LPARAM at = MAKELPARAM(client.right - fromBottomRight.x, client.bottom - fromBottomRight.y);
    ::PostMessageW(window, WM_MOUSEMOVE, 0, at);
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    return PostAndAwaitExit(window, WM_LBUTTONUP, 0, at, limitMs);
}

// The launcher's update dialog (layout 107 of the test resource library): its class, and the middle of
// its buttons from the client area's bottom-right corner.
constexpr wchar_t kUpdateDialogClass[] = L"UiUpdateConfirm";
constexpr POINT kUpdateDialogLater = {70, 33};
constexpr POINT kUpdateDialogUpdate = {172, 33};

} // namespace testing_support
