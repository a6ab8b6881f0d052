#pragma once

// Starting programs and waiting for them, and registering COM libraries with regsvr32 in the 32-bit
// or 64-bit system.
//
//     DWORD exitCode = 0;
//     if (LaunchProcess(folder, L"Brevik.exe", L"/CheckForUpdate", false) == 0)
//         ...
//
// Failures are reported by the results; the reasons go to the debugger only.

#include <windows.h>

// Opens folder\file with the verb "open" in folder, shown normally, with environment variables in the
// texts expanded; with wait, blocks without time-out (and without pumping messages) until it ends.
// Returns non-zero when the program was started (and, with wait, waited for); 0 when a text is null,
// the file does not exist or no process was started. The program's exit code does not change the
// result; it is stored in exitCode when that is given and a process was started (STILL_ACTIVE when
// not waited for and still running).
int LaunchProcess(const wchar_t* folder, const wchar_t* file, const wchar_t* parameters, bool wait,
                  DWORD* exitCode = nullptr);

// Modes of WaitForProcess.
enum WaitMode : int
{
    WaitModeNoWait = 0,
    WaitModeInfinite = 1,
};
// Waits for the process (mode 1, no time-out) or not (mode 0), then reads its exit code into exitCode
// when given. False only for a null or invalid handle.
bool WaitForProcess(HANDLE process, int mode, DWORD* exitCode);

// The 32-bit system folder of 64-bit Windows (GetSystemWow64DirectoryW, looked up at run time). A
// 64-bit build answers false without asking.
bool GetSystemWow64Dir(wchar_t* buffer, UINT capacity);
// Cached. A 64-bit build is always on 64-bit Windows; a 32-bit build is when the system reports a
// 32-bit system folder or fails for any reason but the call being unimplemented, and is not when the
// query is missing from the system altogether.
bool Is64BitWindows();

// Run regsvr32 silently ("/s", with "/u" to unregister) on dll and wait for it. Reg32BitDll takes
// regsvr32 from the system folder; Reg64BitDLL from the folder GetSystemWow64Dir gives, and answers
// false at once, without a text, on 32-bit Windows. True only when regsvr32 ran and exited with 0.
bool Reg32BitDll(const wchar_t* dll, bool registerDll);
bool Reg64BitDLL(const wchar_t* dll, bool registerDll);

// Seams for tests: where the registration functions find regsvr32 and how they run it. A null member
// means the system (Is64BitWindows, GetSystemWow64Dir, GetSystemDirectoryW, LaunchProcess). Returns
// the previous seams.
struct RegServerSeams
{
    bool (*is64BitWindows)() = nullptr;
    bool (*wow64Folder)(wchar_t* buffer, UINT capacity) = nullptr;
    bool (*systemFolder)(wchar_t* buffer, UINT capacity) = nullptr;
    int (*launch)(const wchar_t* folder, const wchar_t* file, const wchar_t* parameters, bool wait,
                  DWORD* exitCode) = nullptr;
};
RegServerSeams SetRegServerSeams(const RegServerSeams& seams);
