#pragma once

// Registering the add-in with the host and removing it again, from an install folder that holds
// "Mernow.dll" (32-bit) and "Mernow64.dll" (64-bit).

#include "installer/ResourceStrings.h"
#include "support/MyString.h"

// Used when the resource library has no friendly name.
constexpr const wchar_t* FallbackAddinFriendlyName = L"Orvantel Rezededur Outlook Plugin";

// COM registration of both libraries (whichever exist), the host's add-in key under the user and
// the machine, and our entries cleared from the host's disabled-items lists.
void RegisterOutlookAddin(const CMyString& installFolder, const CInstallFolderResources& resources);

// The add-in key removed, both libraries unregistered, the add-in's settings keys deleted and the
// saved default meeting options ("defaultSetting*.json") of the user deleted.
void RemoveOutlookAddin(const CMyString& installFolder);
