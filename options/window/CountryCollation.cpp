/*
 * Orders country names by a C runtime collation locale chosen from the language, made lazily and
 * cached by name. A language without a locale name, a locale the runtime cannot make and the
 * locale named by the test seam all fall back to CMyString's ordinal comparison.
 */
#include "options/window/CountryCollation.h"

#include <locale.h>
#include <string.h>
#include <wchar.h>

#include <map>
#include <string>

namespace
{

constexpr LANGID kChinesePrc = 2052;

std::wstring g_failingLocale;

// The locales made so far, kept until the process ends (null: the runtime could not make it).
_locale_t LocaleNamed(LPCWSTR name)
{
    // Null results are cached as well, so a locale the runtime cannot make is tried only once per
    // process.
    static std::map<std::wstring, _locale_t> made;
    const auto found = made.find(name);
    if (found != made.end())
        return found->second;
    std::string narrow;
    // Each wide character is cut to a char, which keeps the ASCII names that CollationLocaleName
    // answers.
    for (const wchar_t* c = name; *c; ++c)
        narrow += static_cast<char>(*c);
    _locale_t locale = _create_locale(LC_ALL, narrow.c_str());
    made.emplace(name, locale);
    return locale;
}

} // namespace

LPCWSTR CollationLocaleName(LANGID language)
{
    // Checked before the primary language, since only this Chinese variant has a locale here;
    // other Chinese variants fall to the default.
    if (language == kChinesePrc)
        return L"Chinese_china";
    switch (PRIMARYLANGID(language))
    {
    case LANG_FRENCH:
        return L"French_France";
    case LANG_GERMAN:
        return L"German_Germany";
    case LANG_ITALIAN:
        return L"Italian_Italy";
    case LANG_SPANISH:
        return L"Spanish_Spain";
    case LANG_JAPANESE:
        return L"Japanese_Japan";
    default:
        return nullptr;
    }
}

bool CountryNameLess(LANGID language, const CMyString& a, const CMyString& b)
{
    const LPCWSTR name = CollationLocaleName(language);
    _locale_t locale = name && g_failingLocale != name ? LocaleNamed(name) : nullptr;
    if (!locale)
        return a < b;
    return _wcscoll_l(a.GetString(), b.GetString(), locale) < 0;
}

void SetCollationLocaleFailureForTest(LPCWSTR localeName)
{
    g_failingLocale = localeName ? localeName : L"";
}
