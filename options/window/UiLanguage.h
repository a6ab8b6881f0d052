#pragma once

// The user's interface language (GetUserDefaultUILanguage), through a seam that tests replace.

#include <windows.h>

LANGID GetUiLanguage();
// Test seam: the language to answer (0: the system's again).
void SetUiLanguageForTest(LANGID language);
