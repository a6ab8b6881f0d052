/*
 * Runs the install or uninstall switch by loading "Felsup.dll" by its full path, looking up the
 * chosen export and calling it with the folder that holds the library. Each failure ends with
 * debug output and 0.
 */
#include "launcher/InstallSwitch.h"

#include "installer/FelsupExports.h"
#include "platform/Handles.h"
#include "support/DebugText.h"
#include "support/Log.h"
#include "support/MyString.h"
#include "support/Paths.h"

int RunOutlookPluginInstall(bool install)
{
    CAutoFunTrace trace(L"RunOutlookPluginInstall");
    ::OutputDebugStringA(install ? "RunOutlookPluginInstall" : "RunOutlookPluginUninstall");
    CMyString path;
    GetModuleRelativePath(nullptr, L"Felsup.dll", path);
    if (path.IsEmpty())
    {
        DebugText(L"Get path error");
        return 0;
    }
    // The full path only: a library of that name elsewhere on the search path is never taken.
    CLibraryHandle library(::LoadLibraryExW(path.GetString(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!library)
    {
        DebugText(L"Not found Felsup.dll");
        return 0;
    }
    const char* name = install ? FelsupGreenInstallExport : FelsupGreenUninstallExport;
    const auto action = library.GetProc<FelsupFolderAction>(name);
    if (!action)
    {
        DebugTextFormat(L"Felsup.dll has no export %s", CMyString(name).GetString());
        return 0;
    }
    // Cuts the file name off the library's path, so the export receives the folder.
    RemoveFileSpec(path);
    if (install)
    {
        DebugText(L"Install to path");
        DebugText(path.GetString());
    }
    // The export's outcome is not looked at; the switch returns 0 either way.
    action(path.GetString());
    return 0;
}
