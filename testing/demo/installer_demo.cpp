// The installer end to end: the test package installed and removed by Windows Installer, which runs
// the custom actions of Felsup.dll. Prints what the installation changed in the registry (the host's
// add-in key, the disabled-items list, the Lync application, the sip: handler, the add-in's COM
// class) and what the removal changed back. The registry places are put back at the end.
#include "testing/InstallerPackage.h"
#include "testing/RegistryTable.h"
#include "testing/demo/DemoText.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{

using namespace demo_text;
using namespace testing_support;

constexpr wchar_t kDisabledItems[] = L"Software\\Microsoft\\Office\\16.0\\Outlook\\Resiliency\\DisabledItems";
constexpr wchar_t kOlderDisabledItems[] = L"Software\\Microsoft\\Office\\14.0\\Outlook\\Resiliency\\DisabledItems";
constexpr wchar_t kSipCommand[] = L"SOFTWARE\\Classes\\sip\\shell\\open\\command";
constexpr wchar_t kLyncCommand[] = L"\"C:\\Program Files\\Microsoft Office\\root\\Office16\\lync.exe\" \"%1\"";

// The machine's places in this (64-bit) program's own view and in the 32-bit one: the explicit 64-bit
// view would only repeat the own one.
RegistryPlaces DemoPlaces()
{
    RegistryPlaces places;
    for (const RegistryPlace& place : InstallerActionPlaces())
        if (place.view != KEY_WOW64_64KEY)
            places.push_back(place);
    places.push_back({HKEY_LOCAL_MACHINE, L"Software\\Classes\\OVOutlookPlugin.OutlookConnector", 0});
    return places;
}

// A disabled-items entry of the host: type, the two texts' byte lengths, the library and the name.
std::vector<BYTE> DisabledEntry(const std::wstring& library, const std::wstring& name)
{
    std::vector<BYTE> data;
    for (DWORD number : {DWORD(1), DWORD((library.size() + 1) * 2), DWORD((name.size() + 1) * 2)})
        data.insert(data.end(), reinterpret_cast<BYTE*>(&number), reinterpret_cast<BYTE*>(&number) + 4);
    for (const std::wstring* text : {&library, &name})
        data.insert(data.end(), reinterpret_cast<const BYTE*>(text->c_str()),
                    reinterpret_cast<const BYTE*>(text->c_str() + text->size() + 1));
    return data;
}

void PrepareMachine()
{
    const std::vector<BYTE> ours = DisabledEntry(L"C:\\Program Files\\OvPluginTest\\Mernow64.dll", L"Orvantel Meetings");
    const std::vector<BYTE> other = DisabledEntry(L"C:\\Program Files\\Other\\other.dll", L"Another add-in");
    RegSetKeyValueW(HKEY_CURRENT_USER, kDisabledItems, L"4A2B01", REG_BINARY, ours.data(), DWORD(ours.size()));
    RegSetKeyValueW(HKEY_CURRENT_USER, kDisabledItems, L"7C3D02", REG_BINARY, other.data(), DWORD(other.size()));
    // An older host's entry: the library's path alone, as wide text.
    const wchar_t oursAsText[] = L"C:\\Program Files\\OvPluginTest\\Mernow64.dll";
    RegSetKeyValueW(HKEY_CURRENT_USER, kOlderDisabledItems, L"2E6F03", REG_BINARY, oursAsText, DWORD(sizeof(oursAsText)));
    RegSetKeyValueW(HKEY_CURRENT_USER, kSipCommand, nullptr, REG_SZ, kLyncCommand, DWORD(sizeof(kLyncCommand)));
    const DWORD autoUpdate = 1;
    RegSetKeyValueW(HKEY_CURRENT_USER, L"SOFTWARE\\Orvantel\\OutlookPlugin", L"autoUpdate", REG_DWORD, &autoUpdate,
                    sizeof(autoUpdate));
}

void PrintDifference(const RegistryTable& before, const RegistryTable& after)
{
    const std::vector<std::wstring> lines = RegistryDifference(before, after);
    if (lines.empty())
        printf("(no change)\n");
    for (const std::wstring& line : lines)
        printf("%s\n", Shortened(Utf8(line), 220).c_str());
}

int Run()
{
    const RegistryPlaces places = DemoPlaces();
    CSavedRegistryTrees saved(places);
    CTestPackageInstallation installation;

    Heading("Installer: the machine before");
    PrepareMachine();
    printf("Lync is the sip: handler, the host has disabled our add-in (in two of its versions) and another one, the\n"
           "add-in has a setting.\n");
    const RegistryTable before = ReadRegistryTable(places);

    Heading("Installer: msiexec /i OvTestPackage.msi (registry difference)");
    const long installed = installation.Install();
    printf("msiexec exit code %ld, files in %s\n", installed, Utf8(TestPackageFolder()).c_str());
    const RegistryTable afterInstall = ReadRegistryTable(places);
    PrintDifference(before, afterInstall);

    Heading("Installer: msiexec /x OvTestPackage.msi (registry difference)");
    const long removed = installation.Remove();
    printf("msiexec exit code %ld\n", removed);
    const RegistryTable afterRemoval = ReadRegistryTable(places);
    PrintDifference(afterInstall, afterRemoval);

    Heading("Installer: left after removal, compared with before the installation");
    PrintDifference(before, afterRemoval);
    return installed == 0 && removed == 0 ? 0 : 1;
}

} // namespace

int main()
{
    return Run();
}
