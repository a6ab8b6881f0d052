#pragma once

// The install folder every custom action works on: the deliverables, "Quarn.dll" and "logo.ico" lie
// in it. Windows Installer hands it to a deferred action as the action's "CustomActionData"; the
// launcher passes its own folder.

#include "support/MyString.h"

#include <windows.h>
#include <msi.h>

// A folder the actions may work on: a drive letter, a colon and a backslash, or a network path
// ("\\server\share"), without double quotes (it is quoted in command lines).
bool IsUsableInstallFolder(const wchar_t* folder);

// Reads "CustomActionData" of the installer session at its full length. False, with folder empty,
// when the handle is bad, the property cannot be read or is not a usable install folder.
bool GetCustomActionFolder(MSIHANDLE install, CMyString& folder);
