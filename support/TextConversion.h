#pragma once

// Conversions between UTF-16 and 8-bit code pages, where the product calls the system's converters
// (the toolkit's markup reader alone widens a layout straight into its own parse buffer). Every
// function answers alike: a null or empty text converts to an empty one; text the code page cannot
// take (with MB_ERR_INVALID_CHARS among the flags), or a result that does not fit in memory, fails:
// false with the out parameter as it was, or an empty result from the short forms. A length of -1
// reads up to the terminator; any other length converts that many units, NULs included.

#include <windows.h>

#include <string>

bool WidenText(UINT codePage, const char* bytes, int length, std::wstring& out, DWORD flags = 0);
bool NarrowText(UINT codePage, const wchar_t* text, int length, std::string& out);

// Short forms for terminated texts: empty on failure.
std::wstring ToWide(UINT codePage, const char* text);
std::string FromWide(UINT codePage, const wchar_t* text);
