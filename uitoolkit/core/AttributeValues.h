#pragma once

// Readers of markup attribute values: booleans ("true" exactly), hexadecimal ARGB colours with an
// optional "#", and lists of decimal numbers with one separator character between them.

#include <windows.h>

namespace UiKit
{

bool ParseBool(LPCWSTR value);
// Leading blanks and one "#" are skipped; the rest is read as unsigned hexadecimal (malformed gives 0).
DWORD ParseColor(LPCWSTR value);
// Reads up to `count` numbers into `numbers`; numbers missing at the end of the text are 0. Returns how
// many numbers the text held. Never reads past the terminator.
int ParseNumberList(LPCWSTR value, long* numbers, int count);
RECT ParseRect(LPCWSTR value);
SIZE ParseSize(LPCWSTR value);

} // namespace UiKit
