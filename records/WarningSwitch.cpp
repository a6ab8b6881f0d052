/*
 * Reads and writes one per-user registry DWORD for each warning number, named from that number.
 */
#include "records/WarningSwitch.h"

#include "support/MyString.h"
#include "support/Registry.h"

namespace
{

constexpr wchar_t kPluginKey[] = L"SOFTWARE\\Orvantel\\OutlookPlugin";

CMyString SwitchName(int warning)
{
    CMyString name;
    name.Format(L"warning_%d", warning);
    return name;
}

} // namespace

bool IsWarningEnabled(int warning)
{
    // Starts at 1 so that a value that is never read counts as on.
    DWORD enabled = 1;
    RegGetDWORD(HKEY_CURRENT_USER, kPluginKey, SwitchName(warning).GetString(), &enabled);
    return enabled != 0;
}

void SetWarningEnabled(int warning, bool enabled)
{
    RegSetDWORD(HKEY_CURRENT_USER, kPluginKey, SwitchName(warning).GetString(), enabled ? 1 : 0);
}
