// The exports of "Felsup.dll" (see installer/FelsupExports.h).

#include "installer/CustomActions.h"

// Does no work on load or unload and always reports success.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}

extern "C" UINT WINAPI Install(MSIHANDLE install)
{
    return RunAddinInstall(install);
}

extern "C" UINT WINAPI Uninstall(MSIHANDLE install)
{
    return RunAddinUninstall(install);
}

// These two take the install folder as a string, where the other exports get an installer session
// handle.
extern "C" UINT WINAPI GreenInstallOutlookPlugin(LPCWSTR installFolder)
{
    return RunAddinInstallIn(installFolder);
}

extern "C" UINT WINAPI GreenUninstallOutlookPlugin(LPCWSTR installFolder)
{
    return RunAddinUninstallIn(installFolder);
}

extern "C" UINT WINAPI InstallLyncPlugin(MSIHANDLE install)
{
    return RunLyncInstall(install);
}

extern "C" UINT WINAPI UninstallLyncPlugin(MSIHANDLE install)
{
    return RunLyncUninstall(install);
}
