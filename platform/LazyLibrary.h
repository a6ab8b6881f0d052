#pragma once

// A library loaded at the first call of one of its functions instead of with the module that calls
// it, for system libraries that only some features need (a window, a password file): a module that
// imports them makes every process that loads it pay for their loading at once, used or not.
//
//     CLazyLibrary g_images(L"msimg32.dll");
//     CLazyProc<decltype(&::AlphaBlend)> g_alphaBlend(g_images, "AlphaBlend");
//     ...
//     if (auto alphaBlend = g_alphaBlend.Get())
//         alphaBlend(...);
//     else
//         ... ::GetLastError() tells ERROR_MOD_NOT_FOUND or ERROR_PROC_NOT_FOUND
//
// The library is loaded once and freed with the object; each function is looked up once. A library
// or function that is missing is not looked for again, and every later call fails the same way.
// Safe to call from several threads.

#include <windows.h>

#include <mutex>

#include "platform/Handles.h"

class CLazyLibrary
{
public:
    // `fileName` is kept, not copied: a literal. A plain file name is looked up in the system folder
    // only, so that no library of that name elsewhere on the search path can stand in for it.
    explicit CLazyLibrary(const wchar_t* fileName) noexcept : m_fileName(fileName) {}
    CLazyLibrary(const CLazyLibrary&) = delete;
    CLazyLibrary& operator=(const CLazyLibrary&) = delete;

    // The export `name`; null when the library cannot be loaded (last error: the loader's, such as
    // ERROR_MOD_NOT_FOUND) or lacks the export (ERROR_PROC_NOT_FOUND).
    FARPROC Find(LPCSTR name) noexcept;
    bool IsLoaded() const noexcept;
    const wchar_t* FileName() const noexcept { return m_fileName; }

private:
    HMODULE Load() noexcept;

    const wchar_t* m_fileName;
    mutable std::mutex m_mutex;
    CLibraryHandle m_module;
    bool m_tried = false;
    DWORD m_loadError = ERROR_SUCCESS;
};

// One function of a lazy library, looked up at its first use. F is the function's pointer type,
// calling convention included (decltype(&::SystemFunction)).
template <class F> class CLazyProc
{
public:
    CLazyProc(CLazyLibrary& library, LPCSTR name) noexcept : m_library(library), m_name(name) {}
    CLazyProc(const CLazyProc&) = delete;
    CLazyProc& operator=(const CLazyProc&) = delete;

    // The function; null, with the last error set as CLazyLibrary::Find set it, when it is missing.
    F Get() noexcept
    {
        std::call_once(m_resolved, [this] { Resolve(); });
        if (!m_proc)
            ::SetLastError(m_error);
        return m_proc;
    }

private:
    void Resolve() noexcept
    {
        const FARPROC proc = m_library.Find(m_name);
        m_error = proc ? ERROR_SUCCESS : ::GetLastError();
        m_proc = reinterpret_cast<F>(reinterpret_cast<void*>(proc));
    }

    CLazyLibrary& m_library;
    LPCSTR m_name;
    std::once_flag m_resolved;
    F m_proc = nullptr;
    DWORD m_error = ERROR_SUCCESS;
};
