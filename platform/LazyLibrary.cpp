/*
 * Loads a library on its first use and keeps the result: Load runs the loader at most once under
 * the mutex and records the error when that fails, and Find resolves exports from the loaded
 * module. Later callers of Find get the same library, or the same stored error back as their last
 * error.
 */
#include "platform/LazyLibrary.h"

#include <cwchar>
#include <string>

namespace
{
// A plain file name names the file in the system folder; a path is taken as it stands.
std::wstring PathOf(const wchar_t* fileName)
{
    // Any separator makes the name a path, which is passed to the loader unchanged.
    if (std::wcschr(fileName, L'\\') || std::wcschr(fileName, L'/'))
        return fileName;
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    // GetSystemDirectoryW gives 0 on failure and the size it needs when the buffer is too small;
    // either way the bare name goes to the loader.
    if (length == 0 || length >= MAX_PATH)
        return fileName;
    return std::wstring(folder, length) + L"\\" + fileName;
}
} // namespace

FARPROC CLazyLibrary::Find(LPCSTR name) noexcept
{
    const HMODULE module = Load();
    if (!module)
    {
        ::SetLastError(m_loadError);
        return nullptr;
    }
    const FARPROC proc = ::GetProcAddress(module, name);
    if (!proc)
        ::SetLastError(ERROR_PROC_NOT_FOUND);
    return proc;
}

bool CLazyLibrary::IsLoaded() const noexcept
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_module.IsValid();
}

HMODULE CLazyLibrary::Load() noexcept
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_tried)
    {
        // Set before loading, so a failed load is not tried again.
        m_tried = true;
        m_module.Reset(::LoadLibraryW(PathOf(m_fileName).c_str()));
        if (!m_module)
        {
            m_loadError = ::GetLastError();
            // A failed load is always reported as an error, even when the loader left none.
            if (m_loadError == ERROR_SUCCESS)
                m_loadError = ERROR_MOD_NOT_FOUND;
            ::OutputDebugStringW(L"A system library could not be loaded at its first use: ");
            ::OutputDebugStringW(m_fileName);
            ::OutputDebugStringW(L"\n");
        }
    }
    return m_module.Get();
}
