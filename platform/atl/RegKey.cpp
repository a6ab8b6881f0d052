// Registry key owner.
#include "platform/atl/RegKey.h"

#include <new>

// Create opens the key if it exists or creates it as non-volatile, and only on success replaces
// the held handle, so a failed call leaves whatever key was held before untouched.
LONG CRegKey::Create(HKEY parent, LPCWSTR path, REGSAM access) noexcept
{
    HKEY key = nullptr;
    LONG error =
        ::RegCreateKeyExW(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr);
    if (error == ERROR_SUCCESS)
        Attach(key);
    return error;
}

// When the key is absent this fails with ERROR_FILE_NOT_FOUND and keeps the key held before; the
// registrar's removal code treats that code as nothing to do.
LONG CRegKey::Open(HKEY parent, LPCWSTR path, REGSAM access) noexcept
{
    HKEY key = nullptr;
    LONG error = ::RegOpenKeyExW(parent, path, 0, access, &key);
    if (error == ERROR_SUCCESS)
        Attach(key);
    return error;
}

void CRegKey::Attach(HKEY key) noexcept
{
    // Attaching the key already held keeps it open.
    if (key != m_key.Get())
        m_key.Reset(key);
}

LONG CRegKey::SetStringValue(LPCWSTR name, LPCWSTR value) noexcept
{
    if (!value)
        return ERROR_INVALID_PARAMETER;
    // The byte count includes the terminator: "abc" gives (3 + 1) * 2 = 8 bytes. A null value is
    // rejected before wcslen could read it.
    const DWORD bytes = static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(m_key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), bytes);
}

LONG CRegKey::QueryStringValue(LPCWSTR name, std::wstring& value) const noexcept
{
    DWORD type = 0;
    DWORD bytes = 0;
    // The first query passes no buffer and only learns the value's type and its size in bytes.
    LONG error = ::RegQueryValueExW(m_key.Get(), name, nullptr, &type, nullptr, &bytes);
    if (error != ERROR_SUCCESS)
        return error;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return ERROR_INVALID_DATA;
    try
    {
        // One character more than the reported size leaves room for a terminator the data may lack
        // and for an odd byte count: 7 bytes give 7 / 2 + 1 = 4 characters (8 bytes). If the value
        // grew in between, the second query's error is returned.
        std::wstring buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        error = ::RegQueryValueExW(m_key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&buffer[0]),
                                   &bytes);
        if (error != ERROR_SUCCESS)
            return error;
        // The stored data need not end with a terminator; cut at the first one or at its size.
        buffer.resize(bytes / sizeof(wchar_t));
        const size_t end = buffer.find(L'\0');
        if (end != std::wstring::npos)
            buffer.resize(end);
        value.swap(buffer);
        return ERROR_SUCCESS;
    }
    catch (const std::bad_alloc&)
    {
        return ERROR_OUTOFMEMORY;
    }
}

LONG CRegKey::SetDWORDValue(LPCWSTR name, DWORD value) noexcept
{
    return ::RegSetValueExW(m_key.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                            sizeof(value));
}

LONG CRegKey::QueryDWORDValue(LPCWSTR name, DWORD& value) const noexcept
{
    DWORD type = 0;
    DWORD data = 0;
    // The buffer holds exactly four bytes, so larger data fails in the query instead of being
    // written past `data`. The check below also rejects shorter data.
    DWORD bytes = sizeof(data);
    LONG error =
        ::RegQueryValueExW(m_key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &bytes);
    if (error != ERROR_SUCCESS)
        return error;
    if (type != REG_DWORD || bytes != sizeof(data))
        return ERROR_INVALID_DATA;
    value = data;
    return ERROR_SUCCESS;
}

LONG CRegKey::DeleteValue(LPCWSTR name) noexcept
{
    return ::RegDeleteValueW(m_key.Get(), name);
}

LONG CRegKey::DeleteKeyTree(HKEY parent, LPCWSTR path) noexcept
{
    // RegDeleteTree with no sub-key path would empty the parent key itself, so a null or empty
    // path is refused.
    if (!path || !*path)
        return ERROR_INVALID_PARAMETER;
    LONG error = ::RegDeleteTreeW(parent, path);
    if (error != ERROR_SUCCESS)
        return error;
    // RegDeleteTree empties the key; some systems leave the emptied key itself behind.
    error = ::RegDeleteKeyW(parent, path);
    // ERROR_FILE_NOT_FOUND here means the tree call already removed the key itself, which counts
    // as success.
    return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
}

bool CRegKey::IsEmpty() const noexcept
{
    DWORD subKeys = 0;
    DWORD values = 0;
    // If the count cannot be read, the key is reported as not empty, so a caller that deletes
    // empty keys leaves it alone.
    if (::RegQueryInfoKeyW(m_key.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                           nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    return subKeys == 0 && values == 0;
}
