#include "installer/OutlookAddinRegistration.h"

#include "installer/DesktopUserFolder.h"
#include "installer/DisabledItems.h"
#include "installer/InstallerRegistry.h"
#include "installer/UserFolderFiles.h"
#include "support/DebugText.h"
#include "support/Log.h"
#include "support/Paths.h"
#include "support/Process.h"
#include "support/Registry.h"

#include <shlwapi.h>

namespace
{

struct AddinLibrary
{
    const wchar_t* fileName;
    bool is64Bit;
};
constexpr AddinLibrary AddinLibraries[] = {{L"Mernow.dll", false}, {L"Mernow64.dll", true}};

constexpr DWORD LoadAtStartup = 3;

// The 32-bit build (the one shipped) runs the regsvr32 of each library's processor. The 64-bit build
// finds the 32-bit regsvr32 nowhere it looks, so it runs its own system folder's regsvr32 for both,
// which hands a library of the other processor on to the other regsvr32.
bool RunRegsvr32(const AddinLibrary& library, const wchar_t* path, bool registerDll)
{
#ifdef _WIN64
    (void)library;
    return Reg32BitDll(path, registerDll);
#else
    return library.is64Bit ? Reg64BitDLL(path, registerDll) : Reg32BitDll(path, registerDll);
#endif
}

void RegisterLibraries(const CMyString& installFolder, bool registerDll)
{
    for (const AddinLibrary& library : AddinLibraries)
    {
        CMyString path(installFolder);
        AppendPath(path, library.fileName);
        if (!PathFileExistsW(path.GetString()))
        {
            DebugTextFormat(L"[%s] is not existed", path.GetString());
            continue;
        }
        RunRegsvr32(library, path.GetString(), registerDll);
    }
}

CMyString FriendlyName(const CInstallFolderResources& resources)
{
    CMyString name = resources.LoadString(AddinFriendlyNameString);
    if (name.IsEmpty())
    {
        DebugText(L"not found friendly name of plugin in resource file");
        name = FallbackAddinFriendlyName;
    }
    return name;
}

void WriteAddinKey(const RegistryPlace& place, const CMyString& friendlyName)
{
    RegSetDWORD(place.root, OutlookAddinKey, L"CommandLineSafe", 0, place.view);
    RegSetString(place.root, OutlookAddinKey, L"Description", L"OVOutlookPlugin", place.view);
    RegSetMyString(place.root, OutlookAddinKey, L"FriendlyName", friendlyName, place.view);
    RegSetDWORD(place.root, OutlookAddinKey, L"LoadBehavior", LoadAtStartup, place.view);
}

// The user can write the folder, and name another, while this may run as System: the folder is found
// and worked in as the desktop user (installer/DesktopUserFolder.h), and only regular files are
// deleted, never through a link (installer/UserFolderFiles.h).
void DeleteSavedDefaultOptions()
{
    WorkInUserDataFolder([](const CMyString& folder) { RemoveUserFolderFiles(folder, L"defaultSetting*.json"); });
}

} // namespace

void RegisterOutlookAddin(const CMyString& installFolder, const CInstallFolderResources& resources)
{
    CAutoFunTrace trace(L"RegisterOutlookAddin");
    RegisterLibraries(installFolder, true);
    const CMyString friendlyName = FriendlyName(resources);
    for (const RegistryPlace& place : OutlookAddinPlaces)
        WriteAddinKey(place, friendlyName);
    for (const wchar_t* key : DisabledItemsKeys)
        RemoveAddinFromDisabledItems(HKEY_CURRENT_USER, key);
}

void RemoveOutlookAddin(const CMyString& installFolder)
{
    CAutoFunTrace trace(L"RemoveOutlookAddin");
    for (const RegistryPlace& place : OutlookAddinPlaces)
        RegDeleteKeyTree(place.root, OutlookAddinKey, place.view);
    RegisterLibraries(installFolder, false);
    for (const RegistryPlace& place : AddinSettingsPlaces)
        RegDeleteKeyTree(place.root, AddinSettingsKey, place.view);
    DeleteSavedDefaultOptions();
}
