#pragma once

// The host's list of add-ins it disabled after a failure: each entry is a binary value whose data
// holds three numbers (the entry's kind, then the byte lengths of its two texts with their
// terminators), then the library's path and the add-in's name as wide texts. Clearing our entries
// lets the host load the add-in again.

#include "support/MyString.h"

#include <windows.h>

// How many bytes of an entry are read; longer entries are not ours.
constexpr DWORD DisabledItemMaxBytes = 1040;

// The library path of an entry's data; false when the data does not hold the layout above within
// its size.
bool DisabledItemLibraryPath(const BYTE* data, DWORD size, CMyString& path);

// The path's file name (after the last "\" or "/") is "Mernow.dll" or "Mernow64.dll", ignoring case.
bool IsAddinLibraryPath(const CMyString& path);

// Deletes every binary value of root\key whose library is the add-in's own; every other value stays,
// whatever its texts hold. Returns how many were deleted.
int RemoveAddinFromDisabledItems(HKEY root, const wchar_t* key);
