/*
 * Builds default settings file names and formats meeting numbers into separated digit groups.
 */
#include "scheduler/records/SettingsHelpers.h"

#include <cwchar>

namespace
{

bool IsFileNameCharacter(wchar_t c)
{
    // Control characters, DEL and the characters Windows forbids in file names are refused.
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

} // namespace

CMyString GetDefaultSettingFileName(const wchar_t* scheduleFor)
{
    // Without a name the plain default file is used; otherwise, for example, "a/b" gives
    // "defaultSetting_a_b.json".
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
    for (int length = number.GetLength(); length < 9; ++length)
        padded += L'0';
    padded += number;
    const int length = padded.GetLength();
    // Numbers are zero-padded to nine digits; with separator '-', "12345" gives "000-012-345", and
    // the eleven-digit "12345678901" gives "123-4567-8901".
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
