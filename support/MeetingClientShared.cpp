// Registry and diagnostics shared by the meeting-client access files.
#include "support/Log.h"
#include "support/MeetingClientPrivate.h"

#include <vector>

namespace
{
// Largest size in bytes accepted for the stored InstallLocation value, as the first query reports
// it.
constexpr DWORD kMaxLocationBytes = 2048;
} // namespace

namespace meeting_client
{

// On failure the handle in key is left as it was.
bool OpenRegKey(HKEY root, const char* path, REGSAM access, CRegKeyHandle& key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, path, 0, access, &opened) != ERROR_SUCCESS)
        return false;
    key.Reset(opened);
    return true;
}

bool ReadRegistryText(HKEY key, const char* valueName, size_t maxBytes, std::string& out)
{
    DWORD type = 0;
    DWORD size = 0;
    // The first query only learns the type and size, so values of another type or longer than
    // maxBytes are refused before any buffer is made.
    if (RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || size > maxBytes)
        return false;
    // One byte more than reported, all zero, so the copy ends even when the stored value has no
    // terminator. out stops at the first zero.
    std::vector<char> buffer(size + 1, '\0');
    if (RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
        ERROR_SUCCESS)
        return false;
    out.assign(buffer.data());
    return true;
}

bool ReadInstallLocation(std::string& out)
{
    CRegKeyHandle key;
    std::string path = std::string(kUninstallKey) + "\\" + kUninstallSubKey;
    // Only the per-user uninstall entry is read.
    if (!OpenRegKey(HKEY_CURRENT_USER, path.c_str(), KEY_QUERY_VALUE, key))
        return false;
    // Read wide: a folder whose name the ANSI code page cannot write must still be found.
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key.Get(), L"InstallLocation", nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || size > kMaxLocationBytes)
        return false;
    // size is in bytes, so it is divided to count characters. The extra zeroed element ends a
    // value stored without a terminator. For example, 20 bytes gives 10 + 1 = 11 elements.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key.Get(), L"InstallLocation", nullptr, &type,
                         reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS)
        return false;
    out = Utf8Path(buffer.data());
    return true;
}

std::wstring WidePath(const std::string& path)
{
    return ToWide(CP_UTF8, path.c_str());
}

std::string Utf8Path(const wchar_t* path)
{
    return FromWide(CP_UTF8, path);
}

void DebugText(const char* text)
{
    OutputDebugStringA(text);
    // The log copy is read in the ANSI code page; the debugger gets the bytes unchanged.
    LOG_DEBUG << ToWide(CP_ACP, text);
}

// Only each value's length is shown, so values stay out of the logs. For example, user="bob" and
// pwd="x1" give "user(3) pwd(2)". A null or empty list gives an empty text.
std::string DescribeParams(const PluginParamList* list)
{
    std::string text;
    if (!list)
        return text;
    for (const PluginParam& param : *list)
    {
        if (!text.empty())
            text += ' ';
        text += param.key + "(" + std::to_string(param.value.size()) + ")";
    }
    return text;
}

} // namespace meeting_client
