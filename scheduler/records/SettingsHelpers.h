#pragma once

#include "support/MyString.h"

// Helpers of the meeting options window's saved defaults and display.

// "defaultSetting.json", or "defaultSetting_<e-mail>.json" for the user scheduled for (null: none). The
// address comes from the profile, so characters that would leave the folder or are not allowed in a
// file name (\ / : * ? " < > | and control characters) become "_".
CMyString GetDefaultSettingFileName(const wchar_t* scheduleFor);

// The number padded on the left with "0" to 9 digits and grouped by the separator: 3-3-3 for 9 digits,
// 3-3-4 for 10, 3-4-rest for 11 or more. Empty for an empty number.
CMyString FormatMeetingNumber(const CMyString& number, const CMyString& separator);
