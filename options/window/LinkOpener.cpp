/*
 * Opens profile links only after IsOpenableProfileLink accepts them, either through the shell or
 * through a receiver that a test installed. The receiver is a single global pointer, so setting it
 * changes every later OpenProfileLink until it is set back.
 */
#include "options/window/LinkOpener.h"

#include "support/Log.h"
#include "support/MyString.h"

#include <windows.h>
#include <shellapi.h>

namespace
{

LinkOpenFunction g_openFunction = nullptr;

bool OpenWithShell(const wchar_t* link)
{
    const auto result =
        reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", link, nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW answers a value above 32 on success and 32 or less as an error code.
    return result > 32;
}

bool StartsWithNoCase(const wchar_t* text, const wchar_t* prefix)
{
    const int length = SafeStrLenW(prefix);
    return SafeStrLenW(text) > length && _wcsnicmp(text, prefix, length) == 0;
}

} // namespace

bool IsOpenableProfileLink(const wchar_t* link)
{
    if (!link)
        return false;
    for (const wchar_t* c = link; *c; ++c)
    {
        // Any character below a blank, such as a tab or a line break, refuses the whole link.
        if (*c < L' ')
            return false;
    }
    return StartsWithNoCase(link, L"http://") || StartsWithNoCase(link, L"https://") ||
           StartsWithNoCase(link, L"mailto:");
}

bool OpenProfileLink(const wchar_t* link)
{
    CAutoFunTrace trace(L"OpenProfileLink");
    if (!IsOpenableProfileLink(link))
    {
        LOG_WARNING << L"a link that is no web page or mail address is not opened";
        return false;
    }
    return g_openFunction ? g_openFunction(link) : OpenWithShell(link);
}

LinkOpenFunction SetLinkOpenFunction(LinkOpenFunction function)
{
    LinkOpenFunction previous = g_openFunction;
    g_openFunction = function;
    return previous;
}
