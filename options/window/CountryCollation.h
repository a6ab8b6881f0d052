#pragma once

// The order of country names in the collation of the user's interface language: the C runtime's
// locale of the language (Chinese (PRC), French, German, Italian, Spanish, Japanese), made once per
// process; every other language, and a locale the runtime cannot make, compares ordinally.

#include "support/MyString.h"

#include <windows.h>

// The C runtime locale name of the language, null for languages compared ordinally.
LPCWSTR CollationLocaleName(LANGID language);
// True when a sorts before b in the language's collation.
bool CountryNameLess(LANGID language, const CMyString& a, const CMyString& b);
// Test seam: makes the named locale fail (null: every locale is made again as the system allows).
void SetCollationLocaleFailureForTest(LPCWSTR localeName);
