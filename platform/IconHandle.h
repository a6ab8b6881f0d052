#pragma once

// Icons of LoadImage and CreateIcon*, destroyed when their owner goes (shared icons of LoadIcon
// must not be held here).

#include "platform/Handles.h"

struct IconHandleTraits
{
    using Handle = HICON;
    static Handle None() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept { ::DestroyIcon(h); }
};
using CIconHandle = CHandleOwner<IconHandleTraits>;
