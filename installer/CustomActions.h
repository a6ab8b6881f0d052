#pragma once

// What each export of "Felsup.dll" does. Every action first takes the install folder (from the
// installer session or from the caller) and does nothing when it is missing, unreadable or not an
// absolute folder; it never reports a failure, since Windows Installer would roll the whole
// installation back for what is at worst an add-in the host does not load.

#include <windows.h>
#include <msi.h>

UINT RunAddinInstall(MSIHANDLE install);
UINT RunAddinUninstall(MSIHANDLE install);
UINT RunAddinInstallIn(const wchar_t* installFolder);
UINT RunAddinUninstallIn(const wchar_t* installFolder);
UINT RunLyncInstall(MSIHANDLE install);
UINT RunLyncUninstall(MSIHANDLE install);
