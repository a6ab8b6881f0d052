#include "installer/DisabledItems.h"

#include "support/Log.h"
#include "support/Registry.h"

#include <vector>

namespace
{

// The add-in library's file name, lower-cased ("Mernow.dll", "Mernow64.dll").
constexpr const wchar_t* AddinLibraryMark = L"mernow";

} // namespace

CMyString DisabledItemText(const BYTE* data, DWORD size)
{
    CMyString text;
    if (!data)
        return text;
    for (DWORD at = 0; at + 1 < size; at += sizeof(wchar_t))
    {
        const wchar_t c = static_cast<wchar_t>(data[at] | (data[at + 1] << 8));
        text += c == L'\0' ? L' ' : c;
    }
    text.MakeLower();
    return text;
}

int RemoveAddinFromDisabledItems(HKEY root, const wchar_t* key)
{
    CAutoFunTrace trace(L"RemoveAddinFromDisabledItems");
    std::vector<CMyString> names;
    RegEnumValueNames(root, key, &names);
    int removed = 0;
    // One wide terminator more than is read, so the data always ends as a text.
    std::vector<BYTE> data(DisabledItemMaxBytes + sizeof(wchar_t), 0);
    for (const CMyString& name : names)
    {
        // Values that are not binary, or longer, read as nothing.
        RegGetBinary(root, key, name.GetString(), data.data(), DisabledItemMaxBytes);
        if (DisabledItemText(data.data(), DisabledItemMaxBytes).Find(AddinLibraryMark) < 0)
            continue;
        if (RegDeleteValueView(root, key, name.GetString()))
            ++removed;
    }
    return removed;
}
