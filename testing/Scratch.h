#pragma once

// Scratch places for tests that touch the registry or the file system: a registry key under
// HKCU\Software\OvTest and a folder in the temp folder, both unique to the test program run and
// removed with everything inside when the object goes.

#include "platform/atl/RegKey.h"

#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testing_support
{

// A name unique to this process and moment: "<prefix>_<process id>_<tick count>_<counter>".
inline std::wstring UniqueName(const wchar_t* prefix)
{
    static unsigned counter = 0;
    return std::wstring(prefix) + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
           std::to_wstring(GetTickCount64()) + L"_" + std::to_wstring(++counter);
}

// HKCU\Software\OvTest\<unique>, created at once.
class CScratchRegistryKey
{
public:
    explicit CScratchRegistryKey(const wchar_t* prefix = L"scratch")
        : m_path(std::wstring(L"Software\\OvTest\\") + UniqueName(prefix))
    {
        CRegKey key;
        key.Create(HKEY_CURRENT_USER, m_path.c_str(), KEY_ALL_ACCESS);
    }
    CScratchRegistryKey(const CScratchRegistryKey&) = delete;
    CScratchRegistryKey& operator=(const CScratchRegistryKey&) = delete;
    ~CScratchRegistryKey() { RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str()); }

    // The path below HKEY_CURRENT_USER, optionally with a sub-path.
    std::wstring Path(const wchar_t* sub = nullptr) const { return sub ? m_path + L"\\" + sub : m_path; }

private:
    std::wstring m_path;
};

// %TEMP%\<unique>, created at once.
class CScratchFolder
{
public:
    explicit CScratchFolder(const wchar_t* prefix = L"ovtest")
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_path = std::filesystem::path(temp) / UniqueName(prefix);
        std::error_code ignored;
        std::filesystem::create_directories(m_path, ignored);
    }
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;
    ~CScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    std::wstring Path(const wchar_t* sub = nullptr) const
    {
        return sub ? (m_path / sub).wstring() : m_path.wstring();
    }

private:
    std::filesystem::path m_path;
};

} // namespace testing_support
