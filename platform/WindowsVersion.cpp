/*
 * Reads the running system's version and compares it with a wanted one. ReadWindowsVersion asks
 * the given functions in turn, and RunningWindowsVersion calls it once with the real ones and
 * caches the result. OsVersionAtLeast and the named checks compare against that cache, so the
 * first check triggers the read.
 */
#include "platform/WindowsVersion.h"

#include <initializer_list>

namespace
{

// Only platform, major, minor and service-pack major are copied; build number and product type are
// dropped.
WindowsVersion VersionOf(const OSVERSIONINFOEXW& info)
{
    WindowsVersion version;
    version.platformId = info.dwPlatformId;
    version.major = info.dwMajorVersion;
    version.minor = info.dwMinorVersion;
    version.servicePackMajor = info.wServicePackMajor;
    return version;
}

// The extended record first; systems that refuse its size fill the basic one.
bool AskGetVersionEx(GetVersionExFunction getVersionEx, OSVERSIONINFOEXW& info)
{
    // The record is cleared before each try, so a failed call with the larger size cannot leave
    // data in the retry.
    for (DWORD size : {DWORD(sizeof(OSVERSIONINFOEXW)), DWORD(sizeof(OSVERSIONINFOW))})
    {
        info = OSVERSIONINFOEXW();
        info.dwOSVersionInfoSize = size;
        // The extended record begins with the basic one, so both sizes can be passed through the
        // same pointer.
        if (getVersionEx(reinterpret_cast<OSVERSIONINFOW*>(&info)))
            return true;
    }
    return false;
}

RtlGetVersionFunction FindRtlGetVersion()
{
    // GetModuleHandleW neither loads the library nor adds a reference, so nothing has to be freed.
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    if (!ntdll)
        return nullptr;
    return reinterpret_cast<RtlGetVersionFunction>(
        reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")));
}

} // namespace

WindowsVersion ReadWindowsVersion(RtlGetVersionFunction rtlGetVersion, GetVersionExFunction getVersionEx)
{
    OSVERSIONINFOEXW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    // RtlGetVersion returns an NTSTATUS, and 0 is success.
    if (rtlGetVersion && rtlGetVersion(&info) == 0)
        return VersionOf(info);
    if (getVersionEx && AskGetVersionEx(getVersionEx, info))
        return VersionOf(info);
    // platformId 0 marks a version that could not be read.
    return WindowsVersion();
}

const WindowsVersion& RunningWindowsVersion()
{
    // A function-local static is initialized once, even when several threads call at the same
    // time.
    static const WindowsVersion version = ReadWindowsVersion(FindRtlGetVersion(), ::GetVersionExW);
    return version;
}

bool VersionAtLeast(DWORD haveMajor, DWORD haveMinor, WORD haveServicePack, DWORD major, DWORD minor,
                    WORD servicePackMajor)
{
    // Having 6.3 SP0 against 6.2 SP1: majors are equal and minor 3 > 2, so the result is true and
    // service packs are not compared; having 6.2 SP0 against 6.2 SP1 is false.
    if (haveMajor != major)
        return haveMajor > major;
    if (haveMinor != minor)
        return haveMinor > minor;
    return haveServicePack >= servicePackMajor;
}

bool OsVersionAtLeast(DWORD major, DWORD minor, WORD servicePackMajor)
{
    const WindowsVersion& running = RunningWindowsVersion();
    // Without this check an unread version (0.0) would still pass a request for 0.0.
    if (running.platformId == 0)
        return false;
    return VersionAtLeast(running.major, running.minor, running.servicePackMajor, major, minor,
                          servicePackMajor);
}

bool IsWin81OrLater()
{
    return OsVersionAtLeast(6, 3, 0);
}

bool OsIsWindows8OrLater()
{
    return OsVersionAtLeast(6, 2, 0);
}
