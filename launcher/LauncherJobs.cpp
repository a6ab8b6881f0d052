// The jobs of the running program.
#include "launcher/Dispatch.h"

#include "launcher/InstallSwitch.h"
#include "launcher/InviteToKivo.h"
#include "launcher/SipLink.h"
#include "launcher/UpdateCheck.h"
#include "support/SipHandler.h"

// Each job forwards to the function that does its work and returns that function's result
// unchanged.
int CLauncherJobs::CheckForUpdate(bool promptUpToDate)
{
    return RunOutlookPluginUpdateCheck(promptUpToDate);
}

int CLauncherJobs::LyncPluginCheckForUpdate()
{
    return RunLyncPluginUpdateCheck();
}

int CLauncherJobs::Invite(const std::wstring& host, const std::wstring& contacts)
{
    return RunInvite(host, contacts);
}

int CLauncherJobs::InstallOutlookPlugin()
{
    return RunOutlookPluginInstall(true);
}

int CLauncherJobs::UninstallOutlookPlugin()
{
    return RunOutlookPluginInstall(false);
}

int CLauncherJobs::RegisterSipHandler()
{
    return RegisterLauncherAsSipHandler();
}

// The global qualifier picks the free function of that name rather than this member, which would
// otherwise call itself.
int CLauncherJobs::UnregisterSipHandler()
{
    return ::UnregisterSipHandler();
}

int CLauncherJobs::OpenSipLink(const std::wstring& link)
{
    return HandleSipUri(link);
}
