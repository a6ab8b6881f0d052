/*
 * Finds out once whether the display has the preferred face, and keeps the answer in a
 * function-local static that the test seam can overwrite or reset.
 */
#include "options/window/UiFontFace.h"

#include "platform/atl/GdiHandles.h"
#include "support/MyString.h"

#include <windows.h>

namespace
{

struct FontSearch
{
    bool searched = false;
    bool found = false;
};

FontSearch& Search()
{
    static FontSearch search;
    return search;
}

int CALLBACK OnFontFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data)
{
    // EnumFontFamiliesW hands over the family's ENUMLOGFONTW, whose full name must match the
    // preferred face without regard to case.
    const auto* described = reinterpret_cast<const ENUMLOGFONTW*>(font);
    *reinterpret_cast<bool*>(data) = WStrCmpNoCase(described->elfFullName, kPreferredUiFontFace) == 0;
    return 0; // the first font decides
}

void SearchOnce()
{
    FontSearch& search = Search();
    if (search.searched)
        return;
    // The flag is set before the device is made, so a failed CreateICW is not retried and the face
    // counts as missing.
    search.searched = true;
    CMemoryDCHandle display(CreateICW(L"DISPLAY", nullptr, nullptr, nullptr));
    if (!display)
        return;
    EnumFontFamiliesW(display.Get(), kPreferredUiFontFace, &OnFontFamily, reinterpret_cast<LPARAM>(&search.found));
}

} // namespace

bool IsPreferredUiFontInstalled()
{
    SearchOnce();
    return Search().found;
}

const wchar_t* GetUiFontFace()
{
    return IsPreferredUiFontInstalled() ? kPreferredUiFontFace : kFallbackUiFontFace;
}

void SetPreferredUiFontInstalledForTest(int installed)
{
    Search().searched = installed >= 0;
    Search().found = installed > 0;
}
