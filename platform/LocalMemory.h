#pragma once

// Memory that a system call allocated with LocalAlloc for its caller (CryptProtectData's output,
// FormatMessage's buffer and the like), freed with LocalFree when its owner goes.
//
//     DATA_BLOB sealed = {};
//     if (CryptProtectData(&plain, nullptr, nullptr, nullptr, nullptr, 0, &sealed))
//         CLocalMemory<BYTE> owner(sealed.pbData);

#include "platform/Handles.h"

template <class T> struct LocalMemoryTraits
{
    using Handle = T*;
    static Handle None() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept { ::LocalFree(h); }
};
template <class T> using CLocalMemory = CHandleOwner<LocalMemoryTraits<T>>;
