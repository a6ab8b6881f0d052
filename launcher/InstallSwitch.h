// The install and uninstall switches: the installer library "Felsup.dll" beside the launcher
// registers or removes the add-in from the launcher's folder.
#pragma once

// Calls "GreenInstallOutlookPlugin" (install) or "GreenUninstallOutlookPlugin" of "Felsup.dll" in the
// program's folder with that folder. A missing library or export ends the switch with debug output
// only. Always 0.
int RunOutlookPluginInstall(bool install);
