/*
 * Picks the launcher's single job for one start from its command line and calls it through
 * ILauncherJobs, returning that job's exit code. A sip: link is checked on the raw line before any
 * splitting. After that the switches are tested as whole tokens in a fixed order, so the first
 * matching switch wins and a null line ends with 0.
 */
#include "launcher/Dispatch.h"

#include "launcher/CommandLine.h"
#include "support/DebugText.h"
#include "support/Log.h"

namespace
{
// The value of the first token that starts with prefix.
bool TokenValue(const std::vector<std::wstring>& tokens, const std::wstring& prefix, std::wstring& value)
{
    for (const std::wstring& token : tokens)
    {
        // A case-sensitive prefix test; a bare "Host=" gives an empty value and still counts as
        // found.
        if (token.compare(0, prefix.size(), prefix) == 0)
        {
            value = token.substr(prefix.size());
            return true;
        }
    }
    return false;
}
} // namespace

bool ParseInviteParameters(const std::vector<std::wstring>& tokens, std::wstring& host, std::wstring& contacts)
{
    return HasToken(tokens, L"/Invite") && TokenValue(tokens, L"Host=", host) &&
           TokenValue(tokens, L"Contacts=", contacts);
}

int Dispatch(const wchar_t* commandLine, ILauncherJobs& jobs)
{
    CAutoFunTrace trace(L"Dispatch");
    const wchar_t* line = commandLine ? commandLine : L"";
    DebugText(L"Command line of brevik:");
    DebugText(line);

    std::wstring link;
    // Checked before splitting, so quotes and blanks inside a link never turn into switches.
    switch (TakeSipLink(line, link))
    {
    case SipLinkForm::Link:
        return jobs.OpenSipLink(link);
    case SipLinkForm::Malformed:
        DebugText(L"not a sip: link as Windows passes one: ignored");
        return 0;
    case SipLinkForm::None:
        break;
    }

    const std::vector<std::wstring> tokens = SplitCommandLine(line);
    // A line with several switches runs only the first in this order: "/CheckForUpdate /Invite"
    // checks for updates.
    if (HasToken(tokens, L"/CheckForUpdate"))
        return jobs.CheckForUpdate(HasToken(tokens, L"/PromptUpToDate"));
    if (HasToken(tokens, L"/LyncPluginCheckForUpdate"))
        return jobs.LyncPluginCheckForUpdate();
    if (HasToken(tokens, L"/Invite"))
    {
        std::wstring host;
        std::wstring contacts;
        // An /Invite without both parameters ends with 0 and runs no job.
        if (!ParseInviteParameters(tokens, host, contacts))
            return 0;
        return jobs.Invite(host, contacts);
    }
    if (HasToken(tokens, L"/OutlookPluginInstall"))
        return jobs.InstallOutlookPlugin();
    if (HasToken(tokens, L"OutlookPluginUninstall"))
        return jobs.UninstallOutlookPlugin();
    if (HasToken(tokens, L"RegisterSipHandler"))
        return jobs.RegisterSipHandler();
    if (HasToken(tokens, L"UnregisterSipHandler"))
        return jobs.UnregisterSipHandler();
    return 0;
}
