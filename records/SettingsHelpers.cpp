/*
 * Reads and writes the per-user registry switch that decides whether the options window shows,
 * names the saved-defaults file, and lays out a meeting number in digit groups. An optional
 * scheduled-for address selects the per-user variants of the value name and of the file name.
 */
#include "records/SettingsHelpers.h"

#include "support/Log.h"
#include "support/ProcessUser.h"
#include "support/Registry.h"

#include <cwchar>

namespace
{

bool IsFileNameCharacter(wchar_t c)
{
    // Control characters below 0x20, DEL and the characters Windows reserves in file names are
    // refused.
    return c >= 0x20 && c != 0x7F && !wcschr(L"\\/:*?\"<>|", c);
}

CMyString FileNamePart(const wchar_t* text)
{
    CMyString part(text);
    for (int i = 0; i < part.GetLength(); ++i)
    {
        if (!IsFileNameCharacter(part.GetAt(i)))
            part.SetAt(i, L'_');
    }
    return part;
}

const wchar_t kOutlookPluginKey[] = L"SOFTWARE\\Orvantel\\OutlookPlugin";
const wchar_t kNotesPluginKey[] = L"SOFTWARE\\Orvantel\\NotesPlugin";

CMyString ShowSettingValueName(const wchar_t* scheduleFor)
{
    CMyString name;
    if (scheduleFor)
        name.Format(L"showSetting_%s", scheduleFor);
    else
        name = L"showSetting";
    return name;
}

} // namespace

bool ReadShowSetting(const wchar_t* scheduleFor)
{
    CAutoFunTrace trace(L"ReadShowSetting");
    // Starts at 1 so that a missing value, or a product with neither key, reads as shown.
    DWORD value = 1;
    const CMyString name = ShowSettingValueName(scheduleFor);
    switch (GetProductType())
    {
    case ProductOutlook:
        RegGetDWORD(HKEY_CURRENT_USER, kOutlookPluginKey, name, &value);
        break;
    case ProductNotes:
        RegGetDWORD(HKEY_CURRENT_USER, kNotesPluginKey, name, &value);
        break;
    default:
        break;
    }
    return value == 1;
}

void WriteShowSetting(bool show, const wchar_t* scheduleFor)
{
    CAutoFunTrace trace(L"WriteShowSetting");
    RegSetDWORD(HKEY_CURRENT_USER, kOutlookPluginKey, ShowSettingValueName(scheduleFor), show ? 1 : 0);
}

CMyString GetDefaultSettingFileName(const wchar_t* scheduleFor)
{
    if (!scheduleFor)
        return CMyString(L"defaultSetting.json");
    CMyString name(L"defaultSetting_");
    name += FileNamePart(scheduleFor);
    name += L".json";
    return name;
}

CMyString FormatMeetingNumber(const CMyString& number, const CMyString& separator)
{
    if (number.IsEmpty())
        return CMyString();
    CMyString padded;
    // Shorter numbers get leading zeros up to nine digits: "12345" becomes "000012345", shown as
    // 000-012-345.
    for (int length = number.GetLength(); length < 9; ++length)
        padded += L'0';
    padded += number;
    const int length = padded.GetLength();
    // The second break moves one digit right from eleven digits on: "12345678901" gives
    // 123-4567-8901.
    const int secondGroup = length >= 11 ? 7 : 6;
    CMyString formatted;
    for (int i = 0; i < length; ++i)
    {
        if (i == 3 || i == secondGroup)
            formatted += separator;
        formatted += padded.GetAt(i);
    }
    return formatted;
}
