// The system calls of the explorer buttons, or a test's.
#include "addin/core/ExplorerSystemCalls.h"

#include <shellapi.h>

#include <utility>

namespace
{
// Every member starts null, so until a test sets calls, GetExplorerSystemCalls resolves each one
// to the system function.
ExplorerSystemCalls g_calls;
} // namespace

ExplorerSystemCalls GetExplorerSystemCalls() noexcept
{
    // Each null member is filled only in this copy, so g_calls keeps its nulls and a later Set can
    // still replace single members.
    ExplorerSystemCalls calls = g_calls;
    if (!calls.registerHotKey)
        calls.registerHotKey = &::RegisterHotKey;
    if (!calls.unregisterHotKey)
        calls.unregisterHotKey = &::UnregisterHotKey;
    if (!calls.keyEvent)
        calls.keyEvent = &::keybd_event;
    if (!calls.shellExecute)
        calls.shellExecute = &::ShellExecuteW;
    return calls;
}

ExplorerSystemCalls SetExplorerSystemCalls(const ExplorerSystemCalls& calls) noexcept
{
    // Hands back the previous set so a test can put it back afterwards.
    return std::exchange(g_calls, calls);
}
