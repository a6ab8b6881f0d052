#pragma once

// Another program holding a file open, for tests of files that a backup tool, an indexer or a virus
// scanner keeps open: each sharing mode such a program may use, and an exclusive lock of all bytes.
//
//     for (const FileHolderMode& mode : kFileHolderModes)
//     {
//         CFileHolder holder(path, mode);     // held once constructed (ASSERT_TRUE(holder.IsHolding()))
//         ... read and write the file ...
//         holder.Release();                   // or when it goes
//     }

#include "platform/Handles.h"
#include "testing/Scratch.h"

#include <windows.h>

#include <string>

namespace testing_support
{

struct FileHolderMode
{
    const char* name;
    DWORD share;   // the sharing the holder grants others
    bool lock;     // all bytes locked exclusively
    bool readable; // whether another program may read the file meanwhile
};

inline const FileHolderMode kFileHolderModes[] = {
    {"no sharing", 0, false, false},
    {"read", FILE_SHARE_READ, false, true},
    {"read and write", FILE_SHARE_READ | FILE_SHARE_WRITE, false, true},
    {"read and delete", FILE_SHARE_READ | FILE_SHARE_DELETE, false, true},
    {"read, write and delete", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false, true},
    {"read, write and delete, locked", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true, false},
};

// Runs the holder program (OvFileHolder.exe, beside the test program) on path until released.
class CFileHolder
{
public:
    CFileHolder(const std::wstring& path, const FileHolderMode& mode)
    {
        const std::wstring name = UniqueName(L"OvFileHolder");
        m_held.Reset(CreateEventW(nullptr, TRUE, FALSE, (name + L".held").c_str()));
        m_release.Reset(CreateEventW(nullptr, TRUE, FALSE, (name + L".release").c_str()));
        std::wstring command = L"\"" + Program() + L"\" \"" + path + L"\" " + std::to_wstring(mode.share) +
                               (mode.lock ? L" 1 " : L" 0 ") + name;
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        if (!m_held || !m_release ||
            !CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                            &startup, &info))
            return;
        m_process.Reset(info.hProcess);
        CKernelHandle thread(info.hThread);
        const HANDLE either[] = {m_held.Get(), m_process.Get()};
        m_holding = WaitForMultipleObjects(2, either, FALSE, 60000) == WAIT_OBJECT_0;
    }
    ~CFileHolder() { Release(); }
    CFileHolder(const CFileHolder&) = delete;
    CFileHolder& operator=(const CFileHolder&) = delete;

    bool IsHolding() const { return m_holding; }

    // Lets the file go and waits until the holder has ended.
    void Release()
    {
        if (!m_process)
            return;
        SetEvent(m_release.Get());
        if (WaitForSingleObject(m_process.Get(), 60000) != WAIT_OBJECT_0)
            TerminateProcess(m_process.Get(), 1);
        m_process.Reset();
        m_holding = false;
    }

private:
    static std::wstring Program()
    {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        const std::wstring path(self);
        return path.substr(0, path.find_last_of(L'\\')) + L"\\OvFileHolder.exe";
    }

    CKernelHandle m_held;
    CKernelHandle m_release;
    CKernelHandle m_process;
    bool m_holding = false;
};

} // namespace testing_support
