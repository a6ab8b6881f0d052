#pragma once

// The test package of the installer (OvTestPackage.msi beside the programs) under Windows
// Installer, for the installer's tests and the demo: running msiexec, the folder it installs to,
// and the registry places its custom actions write, to read as a table (RegistryTable.h).

#include "platform/Handles.h"
#include "testing/RegistryTable.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

namespace testing_support
{

// Everything the custom actions may touch: the host's and Lync's keys of the user and of the
// machine in every view, the add-in's settings and the user's sip: handler.
inline RegistryPlaces InstallerActionPlaces()
{
    const wchar_t* settings = L"SOFTWARE\\Orvantel\\OutlookPlugin";
    RegistryPlaces places = {
        {HKEY_CURRENT_USER, L"Software\\Microsoft\\Office", 0},
        {HKEY_CURRENT_USER, settings, 0},
        {HKEY_CURRENT_USER, L"SOFTWARE\\Classes\\sip", 0},
        {HKEY_LOCAL_MACHINE, settings, 0},
    };
    for (REGSAM view : {REGSAM(0), REGSAM(KEY_WOW64_64KEY), REGSAM(KEY_WOW64_32KEY)})
    {
        places.push_back({HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Office", view});
        places.push_back({HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Communicator", view});
    }
    return places;
}

// The folder of the running program.
inline std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\'));
}

// Where the package installs its files, with a trailing backslash.
inline std::wstring TestPackageFolder()
{
    wchar_t programFiles[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, programFiles);
    return std::wstring(programFiles) + L"\\OvPluginTest\\";
}

// Runs the system's msiexec quietly with these arguments; its exit code, or -1 when it did not run
// or did not end within two minutes.
inline long RunMsiexec(const std::wstring& arguments)
{
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring program = std::wstring(system) + L"\\msiexec.exe";
    std::wstring commandLine = L"\"" + program + L"\" " + arguments + L" /qn";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started))
        return -1;
    CKernelHandle process(started.hProcess);
    CKernelHandle thread(started.hThread);
    if (WaitForSingleObject(process.Get(), 120000) != WAIT_OBJECT_0)
        return -1;
    DWORD exitCode = 0;
    GetExitCodeProcess(process.Get(), &exitCode);
    return static_cast<long>(exitCode);
}

// Installs and removes the test package; removes it again when the object goes while it is
// installed.
class CTestPackageInstallation
{
public:
    CTestPackageInstallation() = default;
    CTestPackageInstallation(const CTestPackageInstallation&) = delete;
    CTestPackageInstallation& operator=(const CTestPackageInstallation&) = delete;
    ~CTestPackageInstallation()
    {
        if (m_installed)
            RunMsiexec(L"/x " + Package());
    }

    // msiexec /i with extra properties ("NAME=value ..."); its exit code.
    long Install(const std::wstring& properties = L"")
    {
        const long result = RunMsiexec(L"/i " + Package() + (properties.empty() ? L"" : L" " + properties));
        m_installed = m_installed || result == 0;
        return result;
    }
    long Remove()
    {
        const long result = RunMsiexec(L"/x " + Package());
        m_installed = m_installed && result != 0;
        return result;
    }

private:
    static std::wstring Package() { return L"\"" + ProgramFolder() + L"\\OvTestPackage.msi\""; }

    bool m_installed = false;
};

} // namespace testing_support
