#pragma once

// The host's list of add-ins it disabled after a failure: each entry is a binary value whose data
// holds a few numbers, then the library's path and the add-in's name as wide texts. Clearing our
// entries lets the host load the add-in again.

#include "support/MyString.h"

#include <windows.h>

// How many bytes of an entry are read; longer entries are not ours.
constexpr DWORD DisabledItemMaxBytes = 1040;

// The wide texts of an entry's data, lower-cased, the zero characters between them made blanks.
CMyString DisabledItemText(const BYTE* data, DWORD size);

// Deletes every binary value of root\key whose text names the add-in's library ("mernow"); other
// values stay. Returns how many were deleted.
int RemoveAddinFromDisabledItems(HKEY root, const wchar_t* key);
