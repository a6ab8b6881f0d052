#pragma once

// Makes the writes of settings files fail the way a full disk or a read-only folder makes them fail,
// while the object lives:
//
//     CFileWriteFaults full(CFileWriteFaults::DiskFull);
//     EXPECT_FALSE(text.WriteToFile(path));      // and the old file is still whole

#include "support/FileReplace.h"

#include <windows.h>

namespace testing_support
{

class CFileWriteFaults : public IFileWriteCalls
{
public:
    enum Fault
    {
        NoFault,
        ReadOnlyFolder, // no file can be made in the folder
        DiskFull,       // the disk fills up after a few bytes
        FlushFails,     // the written bytes cannot reach the disk
        TargetLocked,   // the new file cannot take the old one's place
    };

    explicit CFileWriteFaults(Fault fault, DWORD bytesBeforeFull = 5) : m_fault(fault), m_room(bytesBeforeFull)
    {
        m_previous = SetFileWriteCalls(this);
    }
    ~CFileWriteFaults() { SetFileWriteCalls(m_previous); }
    CFileWriteFaults(const CFileWriteFaults&) = delete;
    CFileWriteFaults& operator=(const CFileWriteFaults&) = delete;

    // Writes that got as far as the system's calls.
    int Attempts() const { return m_attempts; }

    HANDLE CreateNewFile(const wchar_t* path) override
    {
        ++m_attempts;
        if (m_fault == ReadOnlyFolder)
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        return CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    bool WriteBytes(HANDLE file, const void* data, DWORD bytes) override
    {
        DWORD allowed = bytes;
        if (m_fault == DiskFull)
            allowed = bytes < m_room ? bytes : m_room;
        DWORD written = 0;
        if (allowed > 0 && !WriteFile(file, data, allowed, &written, nullptr))
            return false;
        if (m_fault == DiskFull)
            m_room -= written;
        if (written == bytes)
            return true;
        SetLastError(ERROR_DISK_FULL);
        return false;
    }
    bool FlushFile(HANDLE file) override
    {
        if (m_fault != FlushFails)
            return FlushFileBuffers(file) != FALSE;
        SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    bool MoveFile(const wchar_t* from, const wchar_t* to, bool replace) override
    {
        if (m_fault == TargetLocked || m_fault == ReadOnlyFolder)
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        return MoveFileExW(from, to, MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0)) != FALSE;
    }

private:
    Fault m_fault;
    DWORD m_room;
    int m_attempts = 0;
    IFileWriteCalls* m_previous = nullptr;
};

} // namespace testing_support
