#pragma once

// The component's library as its callers reach it: loaded by path from the folder of the test
// program, class objects through the exported DllGetClassObject, registration through the exports or
// regsvr32, and the per-user settings file that its user-profile objects write.

#include "KivoSchedulerLib.h"
#include "platform/Handles.h"
#include "platform/atl/Atl.h"
#include "testing/ComServerLibrary.h"

#include <shlobj.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

namespace ostrel_testing
{

using testing_support::DllGetClassObjectFunction;

inline std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

inline std::wstring OstrelPath()
{
    return ProgramFolder() + L"\\Ostrel.dll";
}

// The component's library loaded by path, as the add-in loads it.
class COstrelLibrary : public testing_support::CComServerLibrary
{
public:
    bool Load() { return CComServerLibrary::Load(OstrelPath()); }
};

// Keeps the real per-user "userSetting.json" as it was: the library's user-profile objects read and
// write it.
class CUserSettingFileGuard
{
public:
    CUserSettingFileGuard()
    {
        wchar_t folder[MAX_PATH] = {};
        SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
        m_path = std::wstring(folder) + L"\\Orvantel Outlook Plugin\\userSetting.json";
        std::ifstream file(m_path.c_str(), std::ios::binary);
        m_existed = file.good();
        if (m_existed)
            m_bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    ~CUserSettingFileGuard()
    {
        if (!m_existed)
        {
            DeleteFileW(m_path.c_str());
            return;
        }
        std::ofstream file(m_path.c_str(), std::ios::binary | std::ios::trunc);
        file.write(m_bytes.data(), static_cast<std::streamsize>(m_bytes.size()));
    }
    CUserSettingFileGuard(const CUserSettingFileGuard&) = delete;
    CUserSettingFileGuard& operator=(const CUserSettingFileGuard&) = delete;

    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
    bool m_existed = false;
    std::string m_bytes;
};

// Runs a program of the system folder with arguments and waits for it; its exit code, or -1. The
// output goes to outputPath when one is given.
inline int RunSystemProgram(const wchar_t* program, const std::wstring& arguments,
                            const std::wstring& outputPath = std::wstring())
{
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(system) + L"\\" + program + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    CKernelHandle output;
    if (!outputPath.empty())
    {
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        output.Reset(CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!output)
            return -1;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output.Get();
        startup.hStdError = output.Get();
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    }
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, output ? TRUE : FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &info))
        return -1;
    CKernelHandle process(info.hProcess);
    CKernelHandle thread(info.hThread);
    if (WaitForSingleObject(process.Get(), 120000) != WAIT_OBJECT_0)
    {
        TerminateProcess(process.Get(), 1);
        return -1;
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.Get(), &exitCode);
    return static_cast<int>(exitCode);
}

} // namespace ostrel_testing
