#pragma once

// The host's list of add-ins it disabled after a failure: each entry is a binary value whose data is
// wide text naming the disabled library. The hosts write it in more than one layout (the path alone,
// or numbers, the path and the add-in's name), so an entry is known by the file name of our library
// anywhere in its text, whatever stands around it. Clearing our entries lets the host load the add-in
// again.

#include <windows.h>

// How many bytes of an entry are read; longer entries are not ours.
constexpr DWORD DisabledItemMaxBytes = 1040;

// The data, read as little-endian wide text, holds "Mernow.dll" or "Mernow64.dll" (ignoring case) as
// a whole file name: at the start of the text or after a character no file name holds (a path
// separator, a drive's colon, a quote, a zero or another control character), and followed by the end
// of the data or such a character. "MernowSync.dll", "NotMernow.dll" or "Mernow.dll.bak" are other
// files.
bool NamesAddinLibrary(const BYTE* data, DWORD size);

// Deletes every binary value of root\key whose data names the add-in's library; every other value
// stays. Returns how many were deleted.
int RemoveAddinFromDisabledItems(HKEY root, const wchar_t* key);
