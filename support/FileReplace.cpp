#include "support/FileReplace.h"

#include "platform/Handles.h"
#include "support/FileRead.h"
#include "support/Log.h"

#include <atomic>

namespace
{

class CSystemFileWriteCalls : public IFileWriteCalls
{
public:
    HANDLE CreateNewFile(const wchar_t* path) override
    {
        return CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    bool WriteBytes(HANDLE file, const void* data, DWORD bytes) override
    {
        DWORD written = 0;
        return WriteFile(file, data, bytes, &written, nullptr) && written == bytes;
    }
    bool FlushFile(HANDLE file) override { return FlushFileBuffers(file) != FALSE; }
    bool MoveFile(const wchar_t* from, const wchar_t* to, bool replace) override
    {
        const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
        return MoveFileExW(from, to, flags) != FALSE;
    }
};

CSystemFileWriteCalls g_systemCalls;
std::atomic<IFileWriteCalls*> g_calls{nullptr};
std::atomic<unsigned> g_temporaryCounter{0};

IFileWriteCalls& Calls()
{
    IFileWriteCalls* calls = g_calls.load();
    return calls ? *calls : g_systemCalls;
}

constexpr int kNameAttempts = 16;
// Files kept aside per name: ".corrupt", then ".corrupt1" to ".corrupt15".
constexpr int kAsideNames = 16;
constexpr size_t kChunkBytes = 1 << 20;

// A new, empty file beside path that no one else uses; its name goes to temporary.
CKernelHandle CreateTemporaryBeside(const std::wstring& path, std::wstring& temporary)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt)
    {
        temporary = path + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(++g_temporaryCounter) + L".tmp";
        CKernelHandle file(Calls().CreateNewFile(temporary.c_str()));
        if (file.IsValid())
            return file;
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    temporary.clear();
    return CKernelHandle();
}

std::wstring NotSetAside()
{
    LOG_ERROR << L"a settings file that cannot be used cannot be moved aside, error " << GetLastError();
    return std::wstring();
}

bool WriteAllBytes(HANDLE file, const void* data, size_t bytes)
{
    const BYTE* next = static_cast<const BYTE*>(data);
    while (bytes > 0)
    {
        const DWORD chunk = static_cast<DWORD>(bytes > kChunkBytes ? kChunkBytes : bytes);
        if (!Calls().WriteBytes(file, next, chunk))
            return false;
        next += chunk;
        bytes -= chunk;
    }
    return true;
}

// Whether target may be replaced now: it can be read (Done), it holds something else than seen tells
// (NotAsSeen), or it is held (Failed). Without seen, only whether it can be read is asked.
SeenFileChange MayReplace(const std::wstring& target, const CFileFingerprint* seen)
{
    if (!seen)
        return CheckFileReadable(target.c_str()) == FileReadResult::Unreadable ? SeenFileChange::Failed
                                                                                : SeenFileChange::Done;
    switch (FileContentSince(target.c_str(), *seen))
    {
    case FileSince::AsSeen:
        return SeenFileChange::Done;
    case FileSince::Changed:
        return SeenFileChange::NotAsSeen;
    default:
        return SeenFileChange::Failed;
    }
}

// A file another program has open (a scanner, an indexer, a backup) cannot be replaced until it lets
// go, which a scanner does within moments: the move is tried again a few times, briefly, since this
// runs on the host's user-interface thread. A file that cannot be read now (open elsewhere without
// sharing, or locked in part) is not replaced even where the system would let it go, nor one that
// holds something else than was seen of it (looked at again before every try). A holder that stays
// keeps the old file whole.
SeenFileChange MoveOver(const std::wstring& temporary, const std::wstring& target, const CFileFingerprint* seen)
{
    static const DWORD kWaitsMs[] = {10, 30, 60};
    for (size_t attempt = 0;; ++attempt)
    {
        const SeenFileChange may = MayReplace(target, seen);
        if (may == SeenFileChange::NotAsSeen)
            return may;
        const bool readable = may == SeenFileChange::Done;
        if (readable && Calls().MoveFile(temporary.c_str(), target.c_str(), true))
            return SeenFileChange::Done;
        const DWORD error = readable ? GetLastError() : ERROR_SHARING_VIOLATION;
        const bool held = !readable || error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
                          error == ERROR_LOCK_VIOLATION;
        if (!held || attempt == sizeof(kWaitsMs) / sizeof(kWaitsMs[0]))
        {
            SetLastError(error);
            return SeenFileChange::Failed;
        }
        Sleep(kWaitsMs[attempt]);
    }
}

SeenFileChange ReplaceContent(const wchar_t* path, const void* data, size_t bytes, const CFileFingerprint* seen)
{
    if (!path || !*path || (!data && bytes > 0))
        return SeenFileChange::Failed;
    const std::wstring target(path);
    std::wstring temporary;
    CKernelHandle file = CreateTemporaryBeside(target, temporary);
    if (!file.IsValid())
    {
        LOG_ERROR << L"no temporary file can be made beside the file, error " << GetLastError();
        return SeenFileChange::Failed;
    }
    const bool written = WriteAllBytes(file.Get(), data, bytes) && Calls().FlushFile(file.Get());
    const DWORD writeError = written ? ERROR_SUCCESS : GetLastError();
    file.Reset();
    const SeenFileChange moved = written ? MoveOver(temporary, target, seen) : SeenFileChange::Failed;
    if (moved == SeenFileChange::Done)
        return moved;
    if (moved == SeenFileChange::NotAsSeen)
        LOG_WARNING << L"the file is kept as it is: another program has written it since it was last read";
    else
        LOG_ERROR << L"the file is kept as it was: "
                  << (written ? L"it cannot be replaced, error " : L"the new content cannot be written, error ")
                  << (written ? GetLastError() : writeError);
    DeleteFileW(temporary.c_str());
    return moved;
}

// Moves path to aside (replacing it when asked), only while path holds what seen tells.
SeenFileChange MoveAsideOnce(const wchar_t* path, const std::wstring& aside, bool replace, const CFileFingerprint* seen)
{
    if (seen)
    {
        const SeenFileChange may = MayReplace(path, seen);
        if (may != SeenFileChange::Done)
            return may;
    }
    return Calls().MoveFile(path, aside.c_str(), replace) ? SeenFileChange::Done : SeenFileChange::Failed;
}

// SetFileAside and SetSeenFileAside: the name the file went to, or empty with why it did not.
std::wstring MoveAside(const wchar_t* path, const CFileFingerprint* seen, SeenFileChange& change)
{
    change = SeenFileChange::Failed;
    if (!path || !*path || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return std::wstring();
    const std::wstring base = std::wstring(path) + L".corrupt";
    std::wstring oldest;
    FILETIME oldestWritten = {};
    for (int number = 0; number < kAsideNames; ++number)
    {
        const std::wstring aside = number == 0 ? base : base + std::to_wstring(number);
        WIN32_FILE_ATTRIBUTE_DATA taken = {};
        if (GetFileAttributesExW(aside.c_str(), GetFileExInfoStandard, &taken))
        {
            if (oldest.empty() || CompareFileTime(&taken.ftLastWriteTime, &oldestWritten) < 0)
            {
                oldest = aside;
                oldestWritten = taken.ftLastWriteTime;
            }
            continue;
        }
        change = MoveAsideOnce(path, aside, false, seen);
        if (change == SeenFileChange::Done)
        {
            LOG_WARNING << L"a settings file that cannot be used was moved aside";
            return aside;
        }
        if (change == SeenFileChange::NotAsSeen)
        {
            LOG_WARNING << L"a settings file stays where it is: another program has written it since it was read";
            return std::wstring();
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS)
            return NotSetAside();
    }
    // Every name is taken: the newest bad file takes the place of the one kept longest.
    change = oldest.empty() ? SeenFileChange::Failed : MoveAsideOnce(path, oldest, true, seen);
    if (change != SeenFileChange::Done)
        return NotSetAside();
    LOG_WARNING << L"a settings file that cannot be used was moved aside over the oldest one kept";
    return oldest;
}

} // namespace

bool ReplaceFileContent(const wchar_t* path, const void* data, size_t bytes)
{
    CAutoFunTrace trace(L"ReplaceFileContent");
    return ReplaceContent(path, data, bytes, nullptr) == SeenFileChange::Done;
}

SeenFileChange ReplaceSeenFileContent(const wchar_t* path, const void* data, size_t bytes,
                                      const CFileFingerprint& seen)
{
    CAutoFunTrace trace(L"ReplaceSeenFileContent");
    return ReplaceContent(path, data, bytes, &seen);
}

std::wstring SetFileAside(const wchar_t* path)
{
    CAutoFunTrace trace(L"SetFileAside");
    SeenFileChange change = SeenFileChange::Failed;
    return MoveAside(path, nullptr, change);
}

SeenFileChange SetSeenFileAside(const wchar_t* path, const CFileFingerprint& seen)
{
    CAutoFunTrace trace(L"SetSeenFileAside");
    SeenFileChange change = SeenFileChange::Failed;
    MoveAside(path, &seen, change);
    return change;
}

IFileWriteCalls* SetFileWriteCalls(IFileWriteCalls* calls)
{
    return g_calls.exchange(calls);
}
