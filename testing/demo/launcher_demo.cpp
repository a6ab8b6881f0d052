// The launcher Brevik.exe end to end, each job started as Windows, Lync or the add-in start it: the
// sip: handler taken over from Lync and given back (the user's registry before and after), the add-in's
// update check finding a newer version (its dialog shown and cancelled) and then
// an offer of the installed version (cleaned up without a word), and a Lync invitation through the
// stand-in meeting client handed to the Lync-side program. Everything is put back at the end.
#include "testing/ForeignDialog.h"
#include "testing/RunProgram.h"
#include "testing/RegistryTable.h"
#include "testing/Scratch.h"
#include "testing/demo/DemoText.h"
#include "testing/launcher/LauncherRecorder.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"
#include "testing/meeting_client/harness/ClientProcess.h"

#include <windows.h>

#include <shlobj.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
using namespace demo_text;
using testing_support::CSavedRegistryTrees;
using testing_support::DeleteRegistryPlace;
using testing_support::CScratchFolder;

// The per-user open command for sip: links. SipHandler seeds it with kLyncCommand, and
// PrintHandlerKeys reads both its default value and its lyncbak value.
const std::wstring kCommandKey = L"SOFTWARE\\Classes\\sip\\shell\\open\\command";
// Written as the current handler before the launcher runs, so RegisterSipHandler finds Lync in
// place. Windows puts the clicked sip: URI where %1 stands.
const std::wstring kLyncCommand = L"\"C:\\Program Files\\Microsoft Office\\Office15\\lync.exe\" /uri \"%1\"";
// Per-user COM class key under which UpdateCheck writes the add-in DLL's path as the
// InprocServer32 default value.
const std::wstring kConnectorClass = L"Software\\Classes\\CLSID\\{46626C8C-21D9-403C-B483-59105F72579A}";

// File names are appended to this with no separator added, so the returned folder has to end in a
// backslash.
std::wstring BuildFolder()
{
    return meeting_client_testing::ProgramFolder();
}

// Tries the value as a DWORD first and returns it in decimal, then as a string. "(none)" covers a
// missing value, any other type, and a string longer than the buffer. A null name reads the key's
// default value.
std::wstring RegistryText(const std::wstring& key, const wchar_t* name)
{
    DWORD number = 0;
    DWORD size = sizeof(number);
    if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &number, &size) == ERROR_SUCCESS)
        return std::to_wstring(number);
    // The size is reset because the failed DWORD read may have changed it. RegGetValueW takes the
    // size in bytes, so 1024 characters is 2048 bytes.
    wchar_t buffer[1024] = {};
    size = sizeof(buffer);
    if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return L"(none)";
    return buffer;
}

// Prints the state that RegisterSipHandler and UnregisterSipHandler change: the sip: command, its
// lyncbak value, and DisabledProtocolHandlerRegistrations for Lync 15.0 and 16.0.
void PrintHandlerKeys()
{
    printf("  command:                %s\n", Utf8(RegistryText(kCommandKey, nullptr)).c_str());
    printf("  lyncbak:                %s\n", Utf8(RegistryText(kCommandKey, L"lyncbak")).c_str());
    for (const wchar_t* version : {L"15.0", L"16.0"})
    {
        const std::wstring key = std::wstring(L"Software\\Microsoft\\Office\\") + version + L"\\Lync";
        printf("  Lync %s disabled regs: %s\n", Utf8(version).c_str(),
               Utf8(RegistryText(key, L"DisabledProtocolHandlerRegistrations")).c_str());
    }
}

// The folder under the roaming AppData where the update check's version.json and installer are
// placed. create_directories does nothing when the folder already exists.
std::wstring UpdateFolder()
{
    wchar_t appData[MAX_PATH] = {};
    ::SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, TRUE);
    const std::wstring folder = std::wstring(appData) + L"\\Orvantel Outlook Plugin\\CheckForUpdate";
    std::filesystem::create_directories(folder);
    return folder;
}

// Each step runs private copies of the launcher held in m_folder, so the build folder's files are
// never run or changed.
class CDemo
{
public:
    // FALSE lets a copy overwrite a file left from an earlier run. BrevikStandIn.exe is copied
    // under the name m_Brevik.exe, the program whose starts Invitation prints.
    CDemo()
    {
        for (const wchar_t* name : {L"Brevik.exe", L"Quarn.dll"})
            ::CopyFileW((BuildFolder() + name).c_str(), m_folder.Path(name).c_str(), FALSE);
        ::CopyFileW((BuildFolder() + L"BrevikStandIn.exe").c_str(), m_folder.Path(L"m_Brevik.exe").c_str(), FALSE);
    }

    // The path is quoted because the scratch folder may contain spaces. RunProgram's result is the
    // launcher's exit code, so each call finishes before the next step starts.
    int Run(const std::wstring& arguments)
    {
        return testing_support::RunProgram(L"\"" + m_folder.Path(L"Brevik.exe") + L"\" " + arguments);
    }

    void SipHandler()
    {
        Heading("Launcher: taking over the sip: handler from Lync and giving it back");
        // Held for the whole method, so it covers the three trees that are deleted or changed
        // below.
        CSavedRegistryTrees saved({{HKEY_CURRENT_USER, L"SOFTWARE\\Classes\\sip", 0},
                                   {HKEY_CURRENT_USER, L"Software\\Microsoft\\Office\\15.0\\Lync", 0},
                                   {HKEY_CURRENT_USER, L"Software\\Microsoft\\Office\\16.0\\Lync", 0}});
        // The sip tree is emptied first, so Lync's command is the only handler the launcher sees.
        // The size counts the terminating null in bytes: a 10-character command is 22 bytes.
        DeleteRegistryPlace({HKEY_CURRENT_USER, L"SOFTWARE\\Classes\\sip", 0});
        ::RegSetKeyValueW(HKEY_CURRENT_USER, kCommandKey.c_str(), nullptr, REG_SZ, kLyncCommand.c_str(),
                          static_cast<DWORD>((kLyncCommand.size() + 1) * sizeof(wchar_t)));
        printf("Lync is the handler:\n");
        PrintHandlerKeys();
        // The first run finds Lync as the handler. The second shows the exit code when that is no
        // longer so. Exit codes are printed, not checked.
        printf("Brevik.exe RegisterSipHandler -> exit code %d\n", Run(L"RegisterSipHandler"));
        PrintHandlerKeys();
        printf("Brevik.exe RegisterSipHandler again -> exit code %d (Lync is no longer the handler)\n",
               Run(L"RegisterSipHandler"));
        printf("Brevik.exe UnregisterSipHandler -> exit code %d\n", Run(L"UnregisterSipHandler"));
        PrintHandlerKeys();
    }

    void UpdateCheck()
    {
        Heading("Launcher: the add-in's update check");
        // Saves the connector class key before the add-in's path is written under its
        // InprocServer32 subkey.
        CSavedRegistryTrees registration({{HKEY_CURRENT_USER, kConnectorClass, 0}});
        const std::wstring addin = BuildFolder() + L"Mernow64.dll";
        ::RegSetKeyValueW(HKEY_CURRENT_USER, (kConnectorClass + L"\\InprocServer32").c_str(), nullptr, REG_SZ,
                          addin.c_str(), static_cast<DWORD>((addin.size() + 1) * sizeof(wchar_t)));
        const std::wstring folder = UpdateFolder();
        const std::wstring versionFile = folder + L"\\version.json";
        const std::wstring installer = folder + L"\\demo-setup.msi";
        // Each temporary stream is closed at the end of its statement, so the file is complete
        // before the launcher reads it. 99.0.1 is above the installed version.
        std::ofstream(std::filesystem::path(versionFile)) << R"({"version": "99.0.1", "installer": "demo-setup.msi"})";
        std::ofstream(std::filesystem::path(installer)) << "msi";
        printf("registered add-in: %s\n", Utf8(addin).c_str());
        printf("version.json offers 99.0.1 with demo-setup.msi\n");

        // Started with CreateProcessW rather than Run, because Run waits for the exit, while the
        // update dialog has to be answered with the launcher still running.
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        std::wstring commandLine = L"\"" + m_folder.Path(L"Brevik.exe") + L"\" /CheckForUpdate /PromptUpToDate";
        // CreateProcessW may write into the command line, so it gets the string's own writable
        // buffer and not a literal.
        if (!::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        {
            printf("the launcher could not be started\n");
            return;
        }
        ::CloseHandle(info.hThread);
        ::CloseHandle(info.hProcess);
        // Waits for the dialog with this class and title and clicks Later. What it returns is
        // printed as the launcher's exit code, since both process handles were already closed.
        const int exitCode = testing_support::ClickForeignToolkitWindow(
            testing_support::kUpdateDialogClass, L"Orvantel Meetings for Outlook", testing_support::kUpdateDialogLater);
        printf("the update dialog came up; answered Later -> exit code %d; version.json %s\n", exitCode,
               std::filesystem::exists(versionFile) ? "kept" : "gone");

        // The same file is now overwritten to offer the installed version. Run waits, so the
        // existence checks that follow see what the launcher left behind.
        std::ofstream(std::filesystem::path(versionFile)) << R"({"version": "5.1.0", "installer": "demo-setup.msi"})";
        printf("version.json offers 5.1.0, the installed version: Brevik.exe /CheckForUpdate -> exit code %d\n",
               Run(L"/CheckForUpdate"));
        printf("version.json %s, demo-setup.msi %s\n", std::filesystem::exists(versionFile) ? "kept" : "removed",
               std::filesystem::exists(installer) ? "kept" : "removed");
        // Removed whatever the launcher did. std::filesystem::remove only returns false when a
        // file is already gone.
        std::filesystem::remove(versionFile);
        std::filesystem::remove(installer);
    }

    void Invitation()
    {
        Heading("Launcher: a Lync invitation through the meeting client");
        meeting_client_testing::CClientInstallFixture install;
        meeting_client_testing::CMeetingClientProcess client;
        // An empty folder from InstallDefault means the install failed. The client is started only
        // after a successful install.
        if (install.InstallDefault().empty() || !client.Start("{}"))
        {
            printf("the meeting client could not be started\n");
            return;
        }
        // Created before Run, so the launcher's start of m_Brevik.exe happens while it is
        // recording.
        testing_support::CLauncherRecorder lyncSide;
        const std::wstring arguments = L"/Invite \"Host=<sip:olive@example.com>\" \"Contacts=sip:sam@example.com\"";
        printf("Brevik.exe %s -> exit code %d\n", Utf8(arguments).c_str(), Run(arguments));
        // Prints every request the client logged, with the raw text cut to 100 characters.
        for (const Json::Value& request : client.Events("request"))
            printf("  the client received kind %d %s\n", request["kind"].asInt(),
                   Shortened(request["raw"].asString(), 100).c_str());
        // Waits up to 5000 ms for one start. Whatever was recorded is printed even if the wait ran
        // out.
        lyncSide.WaitForStarts(1, 5000);
        for (const auto& start : lyncSide.Starts())
            printf("  m_Brevik.exe started with: %s\n", Utf8(start.arguments).c_str());
        client.Stop();
    }

private:
    // A member, so the folder exists before the constructor body copies files into it.
    CScratchFolder m_folder{L"launcher_demo"};
};
} // namespace

// The steps run in this fixed order. The process returns 0 whatever the exit codes printed along
// the way.
int wmain()
{
    CDemo demo;
    demo.SipHandler();
    demo.UpdateCheck();
    demo.Invitation();
    return 0;
}
