/*
 * Turns each exported entry point into one of four actions that run on the install folder. The
 * session exports read the folder from the installer's CustomActionData through
 * GetCustomActionFolder. The folder exports check the caller's string with IsUsableInstallFolder.
 * Both kinds then call RunIn inside Guarded, so an exception never leaves an export and the result
 * is always ERROR_SUCCESS.
 */
#include "installer/CustomActions.h"

#include "installer/InstallFolder.h"
#include "installer/LyncRegistration.h"
#include "installer/OutlookAddinRegistration.h"
#include "installer/ResourceStrings.h"
#include "support/DebugText.h"
#include "support/Log.h"

namespace
{

enum class Action
{
    AddinInstall,
    AddinUninstall,
    LyncInstall,
    LyncUninstall,
};

void RunIn(Action action, const CMyString& folder)
{
    // Built for every action, including the two uninstalls that never read it.
    const CInstallFolderResources resources(folder);
    switch (action)
    {
    case Action::AddinInstall:
        RegisterOutlookAddin(folder, resources);
        break;
    case Action::AddinUninstall:
        RemoveOutlookAddin(folder);
        break;
    case Action::LyncInstall:
        RegisterLyncApplication(folder, resources);
        break;
    case Action::LyncUninstall:
        RemoveLyncApplication();
        break;
    }
}

// Nothing escapes an export: a failure is logged and the installation goes on.
template <class Body> UINT Guarded(Body body)
{
    try
    {
        body();
    }
    catch (...)
    {
        DebugText(L"custom action failed");
    }
    return ERROR_SUCCESS;
}

UINT RunFromSession(Action action, MSIHANDLE install)
{
    return Guarded([&] {
        CMyString folder;
        // An unreadable or unusable folder leaves the action doing nothing; GetCustomActionFolder
        // has already logged why.
        if (GetCustomActionFolder(install, folder))
            RunIn(action, folder);
    });
}

UINT RunFromFolder(Action action, const wchar_t* installFolder)
{
    return Guarded([&] {
        // A null, empty or quoted string, or one that is neither a drive path nor a network path,
        // stops here.
        if (!IsUsableInstallFolder(installFolder))
        {
            DebugText(L"no usable install folder");
            return;
        }
        RunIn(action, CMyString(installFolder));
    });
}

} // namespace

// Each export pairs one Action with one source of the folder: the session's CustomActionData here,
// the caller's string in the exports ending in In.
UINT RunAddinInstall(MSIHANDLE install)
{
    CAutoFunTrace trace(L"RunAddinInstall");
    return RunFromSession(Action::AddinInstall, install);
}

UINT RunAddinUninstall(MSIHANDLE install)
{
    CAutoFunTrace trace(L"RunAddinUninstall");
    return RunFromSession(Action::AddinUninstall, install);
}

UINT RunAddinInstallIn(const wchar_t* installFolder)
{
    CAutoFunTrace trace(L"RunAddinInstallIn");
    return RunFromFolder(Action::AddinInstall, installFolder);
}

UINT RunAddinUninstallIn(const wchar_t* installFolder)
{
    CAutoFunTrace trace(L"RunAddinUninstallIn");
    return RunFromFolder(Action::AddinUninstall, installFolder);
}

UINT RunLyncInstall(MSIHANDLE install)
{
    CAutoFunTrace trace(L"RunLyncInstall");
    return RunFromSession(Action::LyncInstall, install);
}

UINT RunLyncUninstall(MSIHANDLE install)
{
    CAutoFunTrace trace(L"RunLyncUninstall");
    return RunFromSession(Action::LyncUninstall, install);
}
