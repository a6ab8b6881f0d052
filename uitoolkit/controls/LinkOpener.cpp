/*
 * Gates link opening: a link is passed to the opener only if it starts with one of three scheme
 * prefixes (case-insensitive) and contains no ASCII control character. The opener is a replaceable
 * function pointer that defaults to the shell "open" verb. SetLinkOpener swaps it, and passing
 * null restores the default.
 */
#include "uitoolkit/controls/LinkOpener.h"

#include "support/Log.h"

#include <shellapi.h>

#include <cwchar>

namespace UiKit
{

namespace
{
bool ShellOpen(LPCWSTR url)
{
    const auto result = reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", url, nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports success with a value above 32; lower values are error codes.
    return result > 32;
}

LinkOpenerFn g_opener = &ShellOpen;

bool StartsWithNoCase(LPCWSTR text, LPCWSTR prefix)
{
    // Compares only as many characters as the prefix has, so a shorter text fails at its
    // terminator.
    return _wcsnicmp(text, prefix, wcslen(prefix)) == 0;
}
} // namespace

bool IsOpenableLink(LPCWSTR url)
{
    if (!url)
        return false;
    if (!StartsWithNoCase(url, L"http://") && !StartsWithNoCase(url, L"https://") && !StartsWithNoCase(url, L"mailto:"))
        return false;
    for (LPCWSTR p = url; *p; ++p)
    {
        // Any character below 0x20, or DEL, rejects the whole link.
        if (*p < 0x20 || *p == 0x7F)
            return false;
    }
    return true;
}

bool OpenLink(LPCWSTR url)
{
    CAutoFunTrace trace(L"UiKit::OpenLink");
    if (!IsOpenableLink(url))
    {
        LOG_ERROR << L"OpenLink: a link that is not a web or mail link was not opened";
        return false;
    }
    return g_opener(url);
}

void SetLinkOpener(LinkOpenerFn opener)
{
    // Null never stays installed, so OpenLink can always call g_opener.
    g_opener = opener ? opener : &ShellOpen;
}

} // namespace UiKit
