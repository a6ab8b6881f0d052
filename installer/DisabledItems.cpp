#include "installer/DisabledItems.h"

#include "support/Log.h"
#include "support/Registry.h"

#include <vector>

namespace
{

// The add-in's libraries as the host names them in an entry.
constexpr const wchar_t* AddinLibraryNames[] = {L"Mernow.dll", L"Mernow64.dll"};

constexpr DWORD EntryHeaderBytes = 3 * sizeof(DWORD);

DWORD ReadNumber(const BYTE* data)
{
    return static_cast<DWORD>(data[0]) | (static_cast<DWORD>(data[1]) << 8) |
           (static_cast<DWORD>(data[2]) << 16) | (static_cast<DWORD>(data[3]) << 24);
}

} // namespace

bool DisabledItemLibraryPath(const BYTE* data, DWORD size, CMyString& path)
{
    path.Empty();
    if (!data || size < EntryHeaderBytes)
        return false;
    const DWORD pathBytes = ReadNumber(data + sizeof(DWORD));
    // At least one character and its terminator, whole characters, inside the data.
    if (pathBytes < 2 * sizeof(wchar_t) || pathBytes % sizeof(wchar_t) != 0 ||
        pathBytes > size - EntryHeaderBytes)
        return false;
    const BYTE* text = data + EntryHeaderBytes;
    const DWORD characters = pathBytes / sizeof(wchar_t);
    std::wstring library;
    for (DWORD i = 0; i < characters; ++i)
    {
        const wchar_t c = static_cast<wchar_t>(text[2 * i] | (text[2 * i + 1] << 8));
        if (c == L'\0')
            break;
        library += c;
    }
    if (library.empty())
        return false;
    path = library.c_str();
    return true;
}

bool IsAddinLibraryPath(const CMyString& path)
{
    const int slash = path.ReverseFind(L'\\');
    const int forward = path.ReverseFind(L'/');
    const int start = (slash > forward ? slash : forward) + 1;
    const CMyString fileName = path.Mid(start);
    for (const wchar_t* name : AddinLibraryNames)
    {
        if (fileName.CompareNoCase(name) == 0)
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
        if (!RegGetBinary(root, key, name.GetString(), data.data(), DisabledItemMaxBytes))
            continue;
        CMyString library;
        if (!DisabledItemLibraryPath(data.data(), DisabledItemMaxBytes, library) ||
            !IsAddinLibraryPath(library))
            continue;
        if (RegDeleteValueView(root, key, name.GetString()))
            ++removed;
    }
    return removed;
}
