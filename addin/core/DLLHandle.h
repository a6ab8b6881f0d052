// A library module the add-in uses: either loaded here (owned: freed by the next Load and by the
// destructor) or borrowed from a module of that name that was loaded already.
#pragma once

#include <windows.h>

#include "platform/Handles.h"

class CDLLHandle
{
public:
    CDLLHandle() = default;
    CDLLHandle(const CDLLHandle&) = delete;
    CDLLHandle& operator=(const CDLLHandle&) = delete;
    virtual ~CDLLHandle() = default;

    // Makes the handle name a module `name` (nothing for a null name). The module held so far is
    // freed when owned. Unless `force` is set, a module of that name that is loaded already is
    // borrowed. Otherwise the module is loaded from the folder of `locator`, trying the plain load,
    // then the altered search path, the DLL's own folder and the default directories.
    void Load(const wchar_t* name, HMODULE locator, bool force);

    HMODULE Get() const noexcept { return m_owned ? m_owned.Get() : m_borrowed; }
    bool IsOwned() const noexcept { return m_owned.IsValid(); }

private:
    CLibraryHandle m_owned;
    HMODULE m_borrowed = nullptr;
};
