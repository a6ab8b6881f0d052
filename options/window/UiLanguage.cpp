/*
 * Answers the language a test set while it is nonzero, else the system's.
 */
#include "options/window/UiLanguage.h"

namespace
{

LANGID g_testLanguage = 0;

} // namespace

LANGID GetUiLanguage()
{
    return g_testLanguage ? g_testLanguage : ::GetUserDefaultUILanguage();
}

void SetUiLanguageForTest(LANGID language)
{
    g_testLanguage = language;
}
