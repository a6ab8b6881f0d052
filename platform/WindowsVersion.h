#pragma once

// The version of the running system, read once and kept for the life of the process. It comes from
// RtlGetVersion of ntdll, which answers the true version: GetVersionExW and VerifyVersionInfoW answer
// 6.2 to a process whose manifest does not name the newer systems, and we run inside host processes
// whose manifests we do not write. GetVersionExW is asked only when ntdll lacks RtlGetVersion or it
// fails.

#include <windows.h>

struct WindowsVersion
{
    DWORD platformId = 0; // VER_PLATFORM_*; 0 when the version could not be read
    DWORD major = 0;
    DWORD minor = 0;
    WORD servicePackMajor = 0;
};

// The running system's version; all zero when neither system function answers.
const WindowsVersion& RunningWindowsVersion();

// A version (have...) is at least major.minor with the given service-pack major, comparing major, then
// minor, then service-pack major.
bool VersionAtLeast(DWORD haveMajor, DWORD haveMinor, WORD haveServicePack, DWORD major, DWORD minor,
                    WORD servicePackMajor);
// The running system is at least that version; false when its version could not be read.
bool OsVersionAtLeast(DWORD major, DWORD minor, WORD servicePackMajor);
// Windows 8.1 (6.3) or later; Windows 8 (6.2) or later.
bool IsWin81OrLater();
bool OsIsWindows8OrLater();

// The reading behind RunningWindowsVersion, with the system functions given (tests); either may be null.
using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOEXW*);
using GetVersionExFunction = BOOL(WINAPI*)(OSVERSIONINFOW*);
WindowsVersion ReadWindowsVersion(RtlGetVersionFunction rtlGetVersion, GetVersionExFunction getVersionEx);
