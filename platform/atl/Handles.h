// Small owners of kernel handles and loaded libraries, closed or freed when they go.
#pragma once

#include <windows.h>
#include <objbase.h>

// Owns a kernel object handle. Both null and INVALID_HANDLE_VALUE count as "none",
// since file functions report failure with the latter.
class CHandle
{
public:
    CHandle() noexcept = default;
    explicit CHandle(HANDLE handle) noexcept : m_h(handle) {}
    CHandle(CHandle&& other) noexcept : m_h(other.Detach()) {}
    CHandle& operator=(CHandle&& other) noexcept
    {
        if (this != &other)
            Attach(other.Detach());
        return *this;
    }
    CHandle(const CHandle&) = delete;
    CHandle& operator=(const CHandle&) = delete;
    ~CHandle() { Close(); }

    operator HANDLE() const noexcept { return m_h; }
    bool IsValid() const noexcept { return m_h != nullptr && m_h != INVALID_HANDLE_VALUE; }
    void Attach(HANDLE handle) noexcept
    {
        Close();
        m_h = handle;
    }
    HANDLE Detach() noexcept
    {
        HANDLE old = m_h;
        m_h = nullptr;
        return old;
    }
    void Close() noexcept
    {
        if (IsValid())
            ::CloseHandle(m_h);
        m_h = nullptr;
    }

    HANDLE m_h = nullptr;
};

// Owns a module loaded with LoadLibrary; frees it when it goes.
class CModuleHandle
{
public:
    CModuleHandle() noexcept = default;
    explicit CModuleHandle(HMODULE module) noexcept : m_h(module) {}
    CModuleHandle(CModuleHandle&& other) noexcept : m_h(other.Detach()) {}
    CModuleHandle& operator=(CModuleHandle&& other) noexcept
    {
        if (this != &other)
            Attach(other.Detach());
        return *this;
    }
    CModuleHandle(const CModuleHandle&) = delete;
    CModuleHandle& operator=(const CModuleHandle&) = delete;
    ~CModuleHandle() { Free(); }

    bool Load(LPCWSTR path, DWORD flags = 0) noexcept
    {
        Attach(flags ? ::LoadLibraryExW(path, nullptr, flags) : ::LoadLibraryW(path));
        return m_h != nullptr;
    }
    operator HMODULE() const noexcept { return m_h; }
    bool IsLoaded() const noexcept { return m_h != nullptr; }
    // The export `name` as a function pointer of type F; null when missing.
    template <class F> F GetProc(LPCSTR name) const noexcept
    {
        return m_h ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(m_h, name))) : nullptr;
    }
    void Attach(HMODULE module) noexcept
    {
        Free();
        m_h = module;
    }
    HMODULE Detach() noexcept
    {
        HMODULE old = m_h;
        m_h = nullptr;
        return old;
    }
    void Free() noexcept
    {
        if (m_h)
            ::FreeLibrary(m_h);
        m_h = nullptr;
    }

    HMODULE m_h = nullptr;
};

// Initialises COM on this thread for its lifetime (single-threaded apartment by default)
// and uninitialises only when its own initialisation succeeded.
class CComInitialize
{
public:
    explicit CComInitialize(DWORD model = COINIT_APARTMENTTHREADED) noexcept
        : m_hr(::CoInitializeEx(nullptr, model))
    {
    }
    ~CComInitialize()
    {
        if (SUCCEEDED(m_hr))
            ::CoUninitialize();
    }
    CComInitialize(const CComInitialize&) = delete;
    CComInitialize& operator=(const CComInitialize&) = delete;

    HRESULT Result() const noexcept { return m_hr; }

private:
    HRESULT m_hr;
};
