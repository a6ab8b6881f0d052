#pragma once

// Registry places and views the custom actions write.

#include <windows.h>

// Views of the registry functions (support/Registry.h): the process's own, and the two explicit ones.
constexpr REGSAM DefaultView = 0;
constexpr REGSAM View64 = KEY_WOW64_64KEY;
constexpr REGSAM View32 = KEY_WOW64_32KEY;

// One root and view a key is written under or removed from.
struct RegistryPlace
{
    HKEY root;
    REGSAM view;
};

// The host's add-in key of our connector class, and where it is written: the user's, the machine's
// own view and the machine's 64-bit view (for a 64-bit host when this library is 32-bit).
constexpr const wchar_t* OutlookAddinKey =
    L"Software\\Microsoft\\Office\\Outlook\\Addins\\OVOutlookPlugin.OutlookConnector";
inline const RegistryPlace OutlookAddinPlaces[] = {
    {HKEY_CURRENT_USER, DefaultView}, {HKEY_LOCAL_MACHINE, DefaultView}, {HKEY_LOCAL_MACHINE, View64}};

// The host's lists of disabled add-ins, per host version, newest first (under HKEY_CURRENT_USER).
constexpr const wchar_t* DisabledItemsKeys[] = {
    L"Software\\Microsoft\\Office\\16.0\\Outlook\\Resiliency\\DisabledItems\\",
    L"Software\\Microsoft\\Office\\15.0\\Outlook\\Resiliency\\DisabledItems\\",
    L"Software\\Microsoft\\Office\\14.0\\Outlook\\Resiliency\\DisabledItems\\",
    L"Software\\Microsoft\\Office\\12.0\\Outlook\\Resiliency\\DisabledItems\\"};

// The add-in's own settings, removed with it: the user's, and the machine's in this library's view
// and in the 64-bit one, where a 64-bit add-in keeps them.
constexpr const wchar_t* AddinSettingsKey = L"SOFTWARE\\Orvantel\\OutlookPlugin";
inline const RegistryPlace AddinSettingsPlaces[] = {
    {HKEY_CURRENT_USER, DefaultView}, {HKEY_LOCAL_MACHINE, DefaultView}, {HKEY_LOCAL_MACHINE, View64}};

// The views the launcher's Lync application key (support/LyncApplication.h) is written in, in order.
constexpr REGSAM LyncApplicationViews[] = {View32, View64, DefaultView};
