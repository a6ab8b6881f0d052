#pragma once

// The exports of "Felsup.dll", for programs that load it by name. The installer actions take the
// installer session (the install folder is their "CustomActionData"); the two for installs without
// Windows Installer take the install folder. All return 0, whatever happens.
//
//     CLibraryHandle felsup(LoadLibraryW(path));
//     auto install = felsup.GetProc<FelsupFolderAction>(FelsupGreenInstallExport);
//     if (install)
//         install(folder);

#include <windows.h>
#include <msi.h>

using FelsupInstallerAction = UINT(WINAPI*)(MSIHANDLE install);
using FelsupFolderAction = UINT(WINAPI*)(LPCWSTR installFolder);

constexpr const char* FelsupInstallExport = "Install";
constexpr const char* FelsupUninstallExport = "Uninstall";
constexpr const char* FelsupGreenInstallExport = "GreenInstallOutlookPlugin";
constexpr const char* FelsupGreenUninstallExport = "GreenUninstallOutlookPlugin";
constexpr const char* FelsupInstallLyncExport = "InstallLyncPlugin";
constexpr const char* FelsupUninstallLyncExport = "UninstallLyncPlugin";
