#pragma once

// Files that must never be left half-written (the per-user settings and caches). The new content goes
// to a temporary file in the same folder, which then takes the old file's place in one move; a write
// that fails on the way (a full disk, a read-only folder, the old file held open by another program
// beyond a few brief retries) removes its temporary file and leaves the old file as it was.
//
//     if (!ReplaceFileContent(path, bytes.data(), bytes.size()))
//         LOG_ERROR << L"not saved";            // the previous file is still whole
//
// A file whose content was read and found unusable is moved aside rather than overwritten, so that
// what it held stays for whoever wants to look and the next write starts afresh (a file that could
// not be read now is no such file: it is left alone, support/FileRead.h):
//
//     SetFileAside(path);                       // "userSetting.json" becomes "userSetting.json.corrupt"
//
// A file that other programs may write too is replaced, or set aside, only while it holds what was
// last read or written of it (support/SeenFile.h keeps that): the check reads the file back right
// before the move, with other programs kept from writing it while it reads.
//
//     switch (ReplaceSeenFileContent(path, bytes.data(), bytes.size(), seen))
//     case SeenFileChange::NotAsSeen:           // another program wrote it since: read it again first

#include "support/FileFingerprint.h"

#include <windows.h>

#include <cstddef>
#include <string>

// Writes data as the whole new content of path; true once the new file is in place.
bool ReplaceFileContent(const wchar_t* path, const void* data, size_t bytes);

// Writes data as the whole new content of path only while path holds what seen tells: Done once the
// new file is in place, NotAsSeen (nothing written) when it holds anything else, Failed (the old file
// whole) when it cannot be written.
SeenFileChange ReplaceSeenFileContent(const wchar_t* path, const void* data, size_t bytes,
                                      const CFileFingerprint& seen);

// Renames path to path + ".corrupt" (then ".corrupt1" to ".corrupt15" when taken; with all sixteen
// taken, over the one last written longest ago); the new name, or empty when the file is missing or
// cannot be moved.
std::wstring SetFileAside(const wchar_t* path);

// Sets path aside as SetFileAside does, only while it holds what seen tells (NotAsSeen otherwise); a
// file that cannot be read now stays where it is (Failed).
SeenFileChange SetSeenFileAside(const wchar_t* path, const CFileFingerprint& seen);

// The system calls under ReplaceFileContent and SetFileAside. Tests put their own in place to make a
// disk full or a folder read-only; the production state uses the system's.
class IFileWriteCalls
{
public:
    // A new file opened for writing; INVALID_HANDLE_VALUE (with the last error set) when it exists
    // or cannot be made.
    virtual HANDLE CreateNewFile(const wchar_t* path) = 0;
    // Writes all bytes; false when fewer were written.
    virtual bool WriteBytes(HANDLE file, const void* data, DWORD bytes) = 0;
    virtual bool FlushFile(HANDLE file) = 0;
    // Moves from over to, replacing an existing to when asked.
    virtual bool MoveFile(const wchar_t* from, const wchar_t* to, bool replace) = 0;

protected:
    ~IFileWriteCalls() = default;
};

// The calls in use; null puts the system's back. Returns the previous ones (null for the system's).
IFileWriteCalls* SetFileWriteCalls(IFileWriteCalls* calls);
