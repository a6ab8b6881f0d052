#pragma once

// A registry key of HKCU kept as it was for a test.

#include "testing/Scratch.h"

#include <windows.h>

#include <string>
#include <utility>

namespace testing_support
{

// A key of HKCU with everything below it, put back as it was when the object goes.
class CSavedKeyTree
{
public:
    explicit CSavedKeyTree(std::wstring path) : m_path(std::move(path))
    {
        HKEY key = nullptr;
        m_existed = ::RegOpenKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
        if (m_existed)
        {
            HKEY backup = nullptr;
            ::RegCreateKeyExW(HKEY_CURRENT_USER, m_backup.Path().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &backup, nullptr);
            m_saved = backup && ::RegCopyTreeW(key, nullptr, backup) == ERROR_SUCCESS;
            if (backup)
                ::RegCloseKey(backup);
            ::RegCloseKey(key);
        }
    }
    ~CSavedKeyTree()
    {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
        ::RegDeleteKeyW(HKEY_CURRENT_USER, m_path.c_str());
        if (!m_existed || !m_saved)
            return;
        HKEY key = nullptr;
        HKEY backup = nullptr;
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr) == ERROR_SUCCESS &&
            ::RegOpenKeyExW(HKEY_CURRENT_USER, m_backup.Path().c_str(), 0, KEY_READ, &backup) == ERROR_SUCCESS)
            ::RegCopyTreeW(backup, nullptr, key);
        if (backup)
            ::RegCloseKey(backup);
        if (key)
            ::RegCloseKey(key);
    }
    CSavedKeyTree(const CSavedKeyTree&) = delete;
    CSavedKeyTree& operator=(const CSavedKeyTree&) = delete;

    // Empties the key: the test starts from nothing.
    void Clear() { ::RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str()); }

private:
    std::wstring m_path;
    CScratchRegistryKey m_backup{L"saved"};
    bool m_existed = false;
    bool m_saved = false;
};

} // namespace testing_support
