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

// A file another program has open (a scanner, an indexer, a backup) cannot be replaced until it lets
// go, which a scanner does within moments: the move is tried again a few times, briefly, since this
// runs on the host's user-interface thread. A file that cannot be read now (open elsewhere without
// sharing, or locked in part) is not replaced even where the system would let it go. A holder that
// stays keeps the old file whole.
bool MoveOver(const std::wstring& temporary, const std::wstring& target)
{
    static const DWORD kWaitsMs[] = {10, 30, 60};
    for (size_t attempt = 0;; ++attempt)
    {
        const bool readable = CheckFileReadable(target.c_str()) != FileReadResult::Unreadable;
        if (readable && Calls().MoveFile(temporary.c_str(), target.c_str(), true))
            return true;
        const DWORD error = GetLastError();
        const bool held = !readable || error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
                          error == ERROR_LOCK_VIOLATION;
        if (!held || attempt == sizeof(kWaitsMs) / sizeof(kWaitsMs[0]))
        {
            SetLastError(error);
            return false;
        }
        Sleep(kWaitsMs[attempt]);
    }
}

} // namespace

bool ReplaceFileContent(const wchar_t* path, const void* data, size_t bytes)
{
    CAutoFunTrace trace(L"ReplaceFileContent");
    if (!path || !*path || (!data && bytes > 0))
        return false;
    const std::wstring target(path);
    std::wstring temporary;
    CKernelHandle file = CreateTemporaryBeside(target, temporary);
    if (!file.IsValid())
    {
        LOG_ERROR << L"no temporary file can be made beside the file, error " << GetLastError();
        return false;
    }
    const bool written = WriteAllBytes(file.Get(), data, bytes) && Calls().FlushFile(file.Get());
    const DWORD writeError = written ? ERROR_SUCCESS : GetLastError();
    file.Reset();
    if (written && MoveOver(temporary, target))
        return true;
    LOG_ERROR << L"the file is kept as it was: "
              << (written ? L"it cannot be replaced, error " : L"the new content cannot be written, error ")
              << (written ? GetLastError() : writeError);
    DeleteFileW(temporary.c_str());
    return false;
}

std::wstring SetFileAside(const wchar_t* path)
{
    CAutoFunTrace trace(L"SetFileAside");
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
        if (Calls().MoveFile(path, aside.c_str(), false))
        {
            LOG_WARNING << L"a settings file that cannot be used was moved aside";
            return aside;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS)
            return NotSetAside();
    }
    // Every name is taken: the newest bad file takes the place of the one kept longest.
    if (oldest.empty() || !Calls().MoveFile(path, oldest.c_str(), true))
        return NotSetAside();
    LOG_WARNING << L"a settings file that cannot be used was moved aside over the oldest one kept";
    return oldest;
}

IFileWriteCalls* SetFileWriteCalls(IFileWriteCalls* calls)
{
    return g_calls.exchange(calls);
}
