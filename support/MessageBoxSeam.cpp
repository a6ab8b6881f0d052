/*
 * Sends each message box through a process-wide atomic hook. ShowMessageBox calls the hook when
 * one is set, otherwise MessageBoxW, and SetMessageBoxHook swaps the hook and returns the old one.
 */
#include "support/MessageBoxSeam.h"

#include "support/Log.h"

#include <atomic>

namespace
{
std::atomic<MessageBoxHook> g_hook{nullptr};
} // namespace

int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type)
{
    CAutoFunTrace trace(L"ShowMessageBox");
    if (MessageBoxHook hook = g_hook.load())
        return hook(owner, text, caption, type);
    return MessageBoxW(owner, text, caption, type);
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    return g_hook.exchange(hook);
}
