#pragma once

// Registry look-ups the tests share: whether a key is there and the text of a value.
//
//     EXPECT_TRUE(testing_support::RegistryKeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\CLSID"));
//     EXPECT_EQ(L"Apartment", testing_support::RegistryText(classes, clsidKey, L"ThreadingModel"));

#include "platform/atl/RegKey.h"

#include <windows.h>

#include <string>

namespace testing_support
{

inline bool RegistryKeyExists(HKEY root, const std::wstring& path)
{
    CRegKey key;
    return key.Open(root, path.c_str(), KEY_READ) == ERROR_SUCCESS;
}

// The text of a REG_SZ value (the default value for a null name), or "<missing>".
inline std::wstring RegistryText(HKEY root, const std::wstring& path, const wchar_t* name = nullptr)
{
    CRegKey key;
    std::wstring value;
    if (key.Open(root, path.c_str(), KEY_READ) != ERROR_SUCCESS ||
        key.QueryStringValue(name, value) != ERROR_SUCCESS)
        return L"<missing>";
    return value;
}

// Creates the key when it is missing; false when it could not be made.
inline bool EnsureRegistryKey(HKEY root, const std::wstring& path)
{
    CRegKey key;
    return key.Create(root, path.c_str()) == ERROR_SUCCESS;
}

} // namespace testing_support
