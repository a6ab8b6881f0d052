#pragma once

// Small owners of system handles: each closes or frees its handle when it goes, may be moved and
// never copied.
//
//     CKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
//     if (!process)
//         return false;
//
// A function that hands a handle out takes the owner by reference and fills it (Reset), or returns
// it by value. System calls write into a local handle that is adopted only on success, since some of
// them leave their output undefined on failure.

#include <windows.h>
#include <objbase.h>

#include <utility>

// The common shape: Traits gives the handle type, the value meaning "none", the test for a live
// handle and the closing call.
template <class Traits> class CHandleOwner
{
public:
    using Handle = typename Traits::Handle;

    CHandleOwner() noexcept = default;
    explicit CHandleOwner(Handle handle) noexcept : m_handle(handle) {}
    CHandleOwner(CHandleOwner&& other) noexcept : m_handle(other.Release()) {}
    CHandleOwner& operator=(CHandleOwner&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    CHandleOwner(const CHandleOwner&) = delete;
    CHandleOwner& operator=(const CHandleOwner&) = delete;
    ~CHandleOwner() { Reset(); }

    Handle Get() const noexcept { return m_handle; }
    bool IsValid() const noexcept { return Traits::IsValid(m_handle); }
    explicit operator bool() const noexcept { return IsValid(); }

    // Closes the held handle and takes the new one.
    void Reset(Handle handle = Traits::None()) noexcept
    {
        Handle old = std::exchange(m_handle, handle);
        if (Traits::IsValid(old))
            Traits::Close(old);
    }
    // Gives the handle up without closing it.
    Handle Release() noexcept { return std::exchange(m_handle, Traits::None()); }

private:
    Handle m_handle = Traits::None();
};

// Kernel objects: processes, threads, tokens, files, events. Null and INVALID_HANDLE_VALUE both mean
// none, since file functions report failure with the latter (so the current-process pseudo-handle
// cannot be held, and needs no closing anyway).
struct KernelHandleTraits
{
    using Handle = HANDLE;
    static Handle None() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Handle h) noexcept { ::CloseHandle(h); }
};
using CKernelHandle = CHandleOwner<KernelHandleTraits>;

// Searches of FindFirstFileW.
struct FindHandleTraits
{
    using Handle = HANDLE;
    static Handle None() noexcept { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Handle h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Handle h) noexcept { ::FindClose(h); }
};
using CFindHandle = CHandleOwner<FindHandleTraits>;

// Opened registry keys. The predefined roots (HKEY_CURRENT_USER and the like) are never closed, so an
// owner may hold one where a caller passes it in.
struct RegKeyHandleTraits
{
    using Handle = HKEY;
    static Handle None() noexcept { return nullptr; }
    static bool IsPredefined(Handle h) noexcept
    {
        // The roots are small negative 32-bit numbers, sign-extended in 64-bit builds.
        const auto value = static_cast<unsigned long long>(reinterpret_cast<LONG_PTR>(h));
        return (value & ~0xFULL) == 0xFFFFFFFF80000000ULL;
    }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept
    {
        if (!IsPredefined(h))
            ::RegCloseKey(h);
    }
};
using CRegKeyHandle = CHandleOwner<RegKeyHandleTraits>;

// Libraries of LoadLibraryW and LoadLibraryExW, data-file mappings included.
struct LibraryHandleTraits
{
    using Handle = HMODULE;
    static Handle None() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept { ::FreeLibrary(h); }
};
class CLibraryHandle : public CHandleOwner<LibraryHandleTraits>
{
public:
    using CHandleOwner::CHandleOwner;

    // The export `name` as a function pointer of type F; null when missing or nothing is loaded.
    template <class F> F GetProc(LPCSTR name) const noexcept
    {
        return IsValid() ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(Get(), name)))
                         : nullptr;
    }
};

// Windows an object creates for itself (a tooltip, a popup), destroyed with it.
struct WindowHandleTraits
{
    using Handle = HWND;
    static Handle None() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept
    {
        if (::IsWindow(h))
            ::DestroyWindow(h);
    }
};
using CWindowHandle = CHandleOwner<WindowHandleTraits>;

// Global memory blocks (GlobalAlloc), freed unless handed on (Release) to the clipboard or a stream.
struct GlobalMemoryTraits
{
    using Handle = HGLOBAL;
    static Handle None() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept { ::GlobalFree(h); }
};
using CGlobalMemory = CHandleOwner<GlobalMemoryTraits>;

// A global memory block locked for the owner's lifetime; Data is null when the lock failed.
class CGlobalLock
{
public:
    explicit CGlobalLock(HGLOBAL memory) noexcept
        : m_memory(memory), m_data(memory ? ::GlobalLock(memory) : nullptr)
    {
    }
    CGlobalLock(const CGlobalLock&) = delete;
    CGlobalLock& operator=(const CGlobalLock&) = delete;
    ~CGlobalLock()
    {
        if (m_data)
            ::GlobalUnlock(m_memory);
    }
    void* Data() const noexcept { return m_data; }

private:
    HGLOBAL m_memory;
    void* m_data;
};

// Memory of the shell's task allocator (item id lists and the like).
template <class T> struct TaskMemTraits
{
    using Handle = T*;
    static Handle None() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept { ::CoTaskMemFree(h); }
};
template <class T> using CTaskMem = CHandleOwner<TaskMemTraits<T>>;

// The calling thread impersonates a token for the owner's lifetime; Begin reports whether the
// impersonation took, and End (or the destructor) reverts only then. When the revert fails the process
// ends on the spot: code written for the process's own account (SYSTEM in the installer) must never go
// on as the user. The revert is given only by tests, to make it fail.
class CImpersonation
{
public:
    using RevertCall = BOOL(WINAPI*)();
    // The exit code of a process ended because a revert failed.
    static constexpr UINT kRevertFailedExitCode = ERROR_CANNOT_IMPERSONATE;

    explicit CImpersonation(RevertCall revert = ::RevertToSelf) noexcept : m_revert(revert) {}
    CImpersonation(const CImpersonation&) = delete;
    CImpersonation& operator=(const CImpersonation&) = delete;
    ~CImpersonation() { End(); }

    bool Begin(HANDLE token) noexcept
    {
        End();
        m_active = token && ::ImpersonateLoggedOnUser(token);
        return m_active;
    }
    void End() noexcept
    {
        // Terminated, not exited: an exit would still run the libraries' detach code on this thread,
        // as the user.
        if (m_active && !m_revert())
            ::TerminateProcess(::GetCurrentProcess(), kRevertFailedExitCode);
        m_active = false;
    }

private:
    RevertCall m_revert;
    bool m_active = false;
};
