// Owner of an open registry key with the handful of operations the COM layer needs:
// create/open, string and DWORD values, and deleting keys with everything beneath.
#pragma once

#include "platform/Handles.h"

#include <windows.h>

#include <string>

class CRegKey
{
public:
    CRegKey() noexcept = default;

    // Win32 error codes, as the registry functions return them.
    LONG Create(HKEY parent, LPCWSTR path, REGSAM access = KEY_READ | KEY_WRITE) noexcept;
    LONG Open(HKEY parent, LPCWSTR path, REGSAM access = KEY_READ | KEY_WRITE) noexcept;
    // A predefined root held here is never closed.
    void Close() noexcept { m_key.Reset(); }
    void Attach(HKEY key) noexcept;
    HKEY Detach() noexcept { return m_key.Release(); }
    operator HKEY() const noexcept { return m_key.Get(); }

    LONG SetStringValue(LPCWSTR name, LPCWSTR value) noexcept;
    LONG QueryStringValue(LPCWSTR name, std::wstring& value) const noexcept;
    LONG SetDWORDValue(LPCWSTR name, DWORD value) noexcept;
    LONG QueryDWORDValue(LPCWSTR name, DWORD& value) const noexcept;
    LONG DeleteValue(LPCWSTR name) noexcept;
    // Deletes the sub-key `path` and everything beneath it.
    LONG RecurseDeleteKey(LPCWSTR path) noexcept { return DeleteKeyTree(m_key.Get(), path); }
    static LONG DeleteKeyTree(HKEY parent, LPCWSTR path) noexcept;
    // True when the key holds neither sub-keys nor values (its default value included).
    bool IsEmpty() const noexcept;

private:
    CRegKeyHandle m_key;
};
