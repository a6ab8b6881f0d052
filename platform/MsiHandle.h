#pragma once

// Owner of Windows Installer handles (databases, sessions, records), beside the shared owners of
// Handles.h (links msi).

#include "platform/Handles.h"

#include <windows.h>
#include <msi.h>

struct MsiHandleTraits
{
    using Handle = MSIHANDLE;
    static Handle None() noexcept { return 0; }
    static bool IsValid(Handle h) noexcept { return h != 0; }
    static void Close(Handle h) noexcept { ::MsiCloseHandle(h); }
};
using CMsiHandle = CHandleOwner<MsiHandleTraits>;
