// Holds a file open as another program would (a backup tool, an indexer, a virus scanner) until the
// test lets go (testing/FileHolder.h):
//
//     OvFileHolder.exe <path> <share flags> <lock: 0 or 1> <event name>
//
// Opens the file for reading with the share flags, locks all of it when asked, sets the event
// "<name>.held" and waits for "<name>.release" (two minutes at most). Exit code 0; 2 when the file
// cannot be opened (one in use is tried for five seconds), 3 when it cannot be locked, 4 when the
// events are missing.
#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 5)
        return 4;
    const std::wstring name = argv[4];
    HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, (name + L".held").c_str());
    HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, (name + L".release").c_str());
    if (!held || !release)
        return 4;
    const DWORD share = static_cast<DWORD>(wcstoul(argv[2], nullptr, 10));
    // On a loaded machine the file may still be in use for a moment when the holder starts (seen once
    // in a full run, with no handle of the test's left open): one in use is tried again for five
    // seconds, far shorter than anything a test holds it for, before the holder gives up.
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 50 && file == INVALID_HANDLE_VALUE; ++attempt)
    {
        file = CreateFileW(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_SHARING_VIOLATION)
            return 2;
        if (file == INVALID_HANDLE_VALUE)
            Sleep(100);
    }
    if (file == INVALID_HANDLE_VALUE)
        return 2;
    OVERLAPPED start = {};
    if (wcscmp(argv[3], L"1") == 0 &&
        !LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &start))
        return 3;
    SetEvent(held);
    WaitForSingleObject(release, 120000);
    CloseHandle(file);
    return 0;
}
