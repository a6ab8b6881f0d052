#pragma once

#include "support/MyString.h"

// Helpers of the meeting options window's saved defaults, its show switch and display.

// Whether the options window is shown: the per-user switch "showSetting" (or "showSetting_<e-mail>" for
// the user scheduled for) under the product's key; absent or 1 means show.
bool ReadShowSetting(const wchar_t* scheduleFor);

// Writes the switch as 1 or 0, always under the Outlook add-in's key (for either product).
void WriteShowSetting(bool show, const wchar_t* scheduleFor);

// "defaultSetting.json", or "defaultSetting_<e-mail>.json" for the user scheduled for (null: none). The
// address comes from the profile, so characters that would leave the folder or are not allowed in a
// file name (\ / : * ? " < > | and control characters) become "_".
CMyString GetDefaultSettingFileName(const wchar_t* scheduleFor);

// The number padded on the left with "0" to 9 digits and grouped by the separator: 3-3-3 for 9 digits,
// 3-3-4 for 10, 3-4-rest for 11 or more. Empty for an empty number.
CMyString FormatMeetingNumber(const CMyString& number, const CMyString& separator);
