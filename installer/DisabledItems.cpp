#include "installer/DisabledItems.h"

#include "support/Log.h"
#include "support/Registry.h"

#include <cwchar>
#include <string>
#include <vector>

namespace
{

// The add-in's libraries as the host names them in an entry.
constexpr const wchar_t* AddinLibraryNames[] = {L"Mernow.dll", L"Mernow64.dll"};

// Characters that end a file name in an entry's text (a space or a dot may be part of one).
bool EndsFileName(wchar_t c)
{
    return c < 0x20 || std::wcschr(L"\\/:\"<>|*?", c) != nullptr;
}

std::wstring WideText(const BYTE* data, DWORD size)
{
    std::wstring text(size / sizeof(wchar_t), L'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<wchar_t>(data[2 * i] | (data[2 * i + 1] << 8));
    return text;
}

bool HoldsFileName(const std::wstring& text, const wchar_t* name)
{
    const size_t length = std::wcslen(name);
    for (size_t at = 0; at + length <= text.size(); ++at)
    {
        if ((at > 0 && !EndsFileName(text[at - 1])) ||
            (at + length < text.size() && !EndsFileName(text[at + length])))
            continue;
        if (::CompareStringOrdinal(text.c_str() + at, static_cast<int>(length), name, static_cast<int>(length),
                                   TRUE) == CSTR_EQUAL)
            return true;
    }
    return false;
}

} // namespace

bool NamesAddinLibrary(const BYTE* data, DWORD size)
{
    if (!data)
        return false;
    const std::wstring text = WideText(data, size);
    for (const wchar_t* name : AddinLibraryNames)
    {
        if (HoldsFileName(text, name))
            return true;
    }
    return false;
}

int RemoveAddinFromDisabledItems(HKEY root, const wchar_t* key)
{
    CAutoFunTrace trace(L"RemoveAddinFromDisabledItems");
    std::vector<CMyString> names;
    RegEnumValueNames(root, key, &names);
    int removed = 0;
    std::vector<BYTE> data(DisabledItemMaxBytes, 0);
    for (const CMyString& name : names)
    {
        // Values that are not binary, or longer than an entry of ours, read as nothing.
        if (!RegGetBinary(root, key, name.GetString(), data.data(), DisabledItemMaxBytes) ||
            !NamesAddinLibrary(data.data(), DisabledItemMaxBytes))
            continue;
        if (RegDeleteValueView(root, key, name.GetString()))
            ++removed;
    }
    return removed;
}
