#include "support/FileRead.h"

#include <new>

namespace
{

constexpr DWORD kShareWithEveryone = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool ReadExactly(HANDLE file, BYTE* next, DWORD bytes)
{
    while (bytes > 0)
    {
        DWORD read = 0;
        if (!ReadFile(file, next, bytes, &read, nullptr))
            return false;
        if (read == 0)
        {
            // Cut while it was read: another program is writing it.
            SetLastError(ERROR_HANDLE_EOF);
            return false;
        }
        next += read;
        bytes -= read;
    }
    return true;
}

// Whether another program has locked part of the file's bytes, which a read must not go over (the
// system refuses it; here it is found before reading, and the same on every system). The shared lock
// taken to find out is let go at once.
bool LockedElsewhere(HANDLE file, const LARGE_INTEGER& size)
{
    if (size.QuadPart <= 0)
        return false;
    OVERLAPPED start = {};
    if (LockFileEx(file, LOCKFILE_FAIL_IMMEDIATELY, 0, size.LowPart, static_cast<DWORD>(size.HighPart), &start))
    {
        UnlockFileEx(file, 0, size.LowPart, static_cast<DWORD>(size.HighPart), &start);
        return false;
    }
    // Files that take no locks (some network shares) are read as they are.
    return GetLastError() == ERROR_LOCK_VIOLATION;
}

// The open file's size, when it may be read now.
FileReadResult SizeToRead(HANDLE file, LARGE_INTEGER& size)
{
    if (!GetFileSizeEx(file, &size))
        return FileReadResult::Unreadable;
    if (LockedElsewhere(file, size))
    {
        SetLastError(ERROR_LOCK_VIOLATION);
        return FileReadResult::Unreadable;
    }
    return FileReadResult::Read;
}

// What a failed open means: Absent for a missing file or folder, else Unreadable.
FileReadResult OpenFailureOf(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileReadResult::Absent
                                                                          : FileReadResult::Unreadable;
}

// The whole content of an open file of at most maxBytes.
FileReadResult ReadOpenFile(HANDLE file, DWORD maxBytes, std::vector<BYTE>& bytes) noexcept
{
    LARGE_INTEGER size = {};
    if (SizeToRead(file, size) != FileReadResult::Read)
        return FileReadResult::Unreadable;
    if (size.QuadPart > static_cast<LONGLONG>(maxBytes))
        return FileReadResult::TooLarge;
    try
    {
        bytes.resize(static_cast<size_t>(size.QuadPart));
    }
    catch (...)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FileReadResult::Unreadable;
    }
    if (!ReadExactly(file, bytes.data(), static_cast<DWORD>(bytes.size())))
    {
        const DWORD error = GetLastError();
        std::vector<BYTE>().swap(bytes);
        SetLastError(error);
        return FileReadResult::Unreadable;
    }
    return FileReadResult::Read;
}

} // namespace

CKernelHandle OpenFileForReading(const wchar_t* path, DWORD flags)
{
    if (!path || !*path)
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return CKernelHandle();
    }
    return CKernelHandle(CreateFileW(path, GENERIC_READ, kShareWithEveryone, nullptr, OPEN_EXISTING, flags, nullptr));
}

FileReadResult ReadFileBytes(const wchar_t* path, DWORD maxBytes, std::vector<BYTE>& bytes) noexcept
{
    bytes.clear();
    CKernelHandle file = OpenFileForReading(path, FILE_FLAG_SEQUENTIAL_SCAN);
    if (!file)
        return OpenFailureOf(GetLastError());
    return ReadOpenFile(file.Get(), maxBytes, bytes);
}

FileReadResult ReadFileBytesWithoutWriters(const wchar_t* path, DWORD maxBytes, std::vector<BYTE>& bytes) noexcept
{
    bytes.clear();
    if (!path || !*path)
        return FileReadResult::Absent;
    CKernelHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file)
        return OpenFailureOf(GetLastError());
    return ReadOpenFile(file.Get(), maxBytes, bytes);
}

FileReadResult CheckFileReadable(const wchar_t* path) noexcept
{
    CKernelHandle file = OpenFileForReading(path);
    if (!file)
        return OpenFailureOf(GetLastError());
    LARGE_INTEGER size = {};
    return SizeToRead(file.Get(), size);
}
