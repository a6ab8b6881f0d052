// Shared by the launcher's tests: the program starts the launcher would make, a copy of the launcher
// with its resource library in a folder of its own, and registry keys kept as they were.
#pragma once

#include "launcher/ProgramStart.h"
#include "platform/Handles.h"
#include "platform/atl/Atl.h"
#include "testing/RunProgram.h"
#include "testing/RegistryTable.h"
#include "testing/Scratch.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace launcher_tests
{

inline std::wstring BuildFolder()
{
    std::wstring path;
    AtlGetModulePath(nullptr, path);
    return path.substr(0, path.find_last_of(L'\\'));
}

// Records every program start of the launcher's code instead of starting it; one at a time. A start
// that succeeds holds copies of the handles it was given, as the started program would, until
// LetGo or the recorder's end.
class CStartRecorder
{
public:
    explicit CStartRecorder(bool succeed = true)
    {
        Starts().clear();
        Held().clear();
        Succeed() = succeed;
        m_previous = SetProgramStarter(&Record);
    }
    ~CStartRecorder()
    {
        SetProgramStarter(m_previous);
        LetGo();
    }
    CStartRecorder(const CStartRecorder&) = delete;
    CStartRecorder& operator=(const CStartRecorder&) = delete;

    static std::vector<ProgramStart>& Starts()
    {
        static std::vector<ProgramStart> starts;
        return starts;
    }
    static bool& Succeed()
    {
        static bool succeed = true;
        return succeed;
    }
    // What the started programs hold now.
    static std::vector<CKernelHandle>& Held()
    {
        static std::vector<CKernelHandle> held;
        return held;
    }
    // The started programs end.
    static void LetGo() { Held().clear(); }

private:
    static bool Record(const ProgramStart& start)
    {
        Starts().push_back(start);
        if (!Succeed())
            return false;
        for (HANDLE handle : start.held)
        {
            HANDLE copy = nullptr;
            EXPECT_TRUE(::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, FALSE,
                                          DUPLICATE_SAME_ACCESS));
            Held().emplace_back(copy);
        }
        return true;
    }

    ProgramStarter m_previous = nullptr;
};

// Brevik.exe and Quarn.dll copied into a folder of their own, where tests add what lies beside them.
class CLauncherCopy
{
public:
    CLauncherCopy()
    {
        for (const wchar_t* name : {L"Brevik.exe", L"Quarn.dll"})
            m_ready = m_ready && Copy(name, name);
    }
    bool IsReady() const { return m_ready; }
    std::wstring Folder() const { return m_folder.Path(); }
    std::wstring Path(const wchar_t* name) const { return m_folder.Path(name); }
    // Copies a file of the build folder into the launcher's folder under another name.
    bool Copy(const wchar_t* built, const wchar_t* as)
    {
        return ::CopyFileW((BuildFolder() + L"\\" + built).c_str(), Path(as).c_str(), FALSE) != FALSE;
    }
    // Runs the launcher with the arguments to its end; its exit code.
    int Run(const std::wstring& arguments) const
    {
        return testing_support::RunProgram(L"\"" + Path(L"Brevik.exe") + L"\" " + arguments);
    }

private:
    testing_support::CScratchFolder m_folder{L"launcher"};
    bool m_ready = true;
};

using testing_support::CSavedRegistryTrees;

// A key of HKCU (with everything below it) as a place to save and to empty.
inline testing_support::RegistryPlaces UserKey(const std::wstring& path)
{
    return {{HKEY_CURRENT_USER, path, 0}};
}
inline void DeleteUserKey(const std::wstring& path)
{
    testing_support::DeleteRegistryPlace({HKEY_CURRENT_USER, path, 0});
}

// Values of HKCU for arranging and checking, independent of the code under test.
inline bool PutText(const std::wstring& key, const wchar_t* name, const std::wstring& text)
{
    return ::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_SZ, text.c_str(),
                             static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// The text, or "(none)" when the value is missing.
inline std::wstring ReadText(const std::wstring& key, const wchar_t* name)
{
    wchar_t buffer[2048] = {};
    DWORD size = sizeof(buffer);
    if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return L"(none)";
    return buffer;
}

// The number, or -1 when the value is missing.
inline long long ReadDword(const std::wstring& key, const wchar_t* name)
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return -1;
    return value;
}

} // namespace launcher_tests
