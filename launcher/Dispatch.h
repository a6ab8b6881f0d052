// The launcher's one job per start, chosen by its command line.
//
//     CLauncherJobs jobs;
//     return Dispatch(commandLine, jobs);
//
// A command line that starts with a sip: address is a link and nothing else, whatever it holds.
// Otherwise the switches are whole tokens, taken in this order: "/CheckForUpdate" (with
// "/PromptUpToDate"), "/LyncPluginCheckForUpdate", "/Invite" (with "Host=" and "Contacts=" tokens),
// "/OutlookPluginInstall", "OutlookPluginUninstall", "RegisterSipHandler", "UnregisterSipHandler".
// Anything else ends with 0.
#pragma once

#include <string>
#include <vector>

// The jobs; each returns the exit code of the launcher.
class ILauncherJobs
{
public:
    virtual int CheckForUpdate(bool promptUpToDate) = 0;
    virtual int LyncPluginCheckForUpdate() = 0;
    virtual int Invite(const std::wstring& host, const std::wstring& contacts) = 0;
    virtual int InstallOutlookPlugin() = 0;
    virtual int UninstallOutlookPlugin() = 0;
    virtual int RegisterSipHandler() = 0;
    virtual int UnregisterSipHandler() = 0;
    virtual int OpenSipLink(const std::wstring& link) = 0;

protected:
    ~ILauncherJobs() = default;
};

int Dispatch(const wchar_t* commandLine, ILauncherJobs& jobs);

// The values of the "Host=" and "Contacts=" tokens (the first of each); false unless the tokens hold
// "/Invite" and both.
bool ParseInviteParameters(const std::vector<std::wstring>& tokens, std::wstring& host, std::wstring& contacts);

// The jobs of the running program.
class CLauncherJobs : public ILauncherJobs
{
public:
    int CheckForUpdate(bool promptUpToDate) override;
    int LyncPluginCheckForUpdate() override;
    int Invite(const std::wstring& host, const std::wstring& contacts) override;
    int InstallOutlookPlugin() override;
    int UninstallOutlookPlugin() override;
    int RegisterSipHandler() override;
    int UnregisterSipHandler() override;
    int OpenSipLink(const std::wstring& link) override;
};
