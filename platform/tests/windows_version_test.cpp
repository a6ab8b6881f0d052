// The running system's version: RtlGetVersion first, GetVersionExW (extended record, then the basic
// one) only when RtlGetVersion is missing or fails, and zeros when neither answers.
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/WindowsVersion.h"

namespace
{

// Stand-ins of the two system functions: RtlGetVersion answers 10.0 SP0, GetVersionExW 6.2 SP1 (the
// answer a process without the newer systems in its manifest gets), each succeeding or failing.
LONG WINAPI RtlTen(OSVERSIONINFOEXW* info)
{
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->dwMajorVersion = 10;
    info->dwMinorVersion = 0;
    return 0;
}

LONG WINAPI RtlFails(OSVERSIONINFOEXW*)
{
    return static_cast<LONG>(0xC0000001); // STATUS_UNSUCCESSFUL
}

BOOL FillSixTwo(OSVERSIONINFOW* info)
{
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->dwMajorVersion = 6;
    info->dwMinorVersion = 2;
    if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW))
        reinterpret_cast<OSVERSIONINFOEXW*>(info)->wServicePackMajor = 1;
    return TRUE;
}

BOOL WINAPI SixTwo(OSVERSIONINFOW* info)
{
    return FillSixTwo(info);
}

// A system that knows only the basic record.
BOOL WINAPI SixTwoBasicOnly(OSVERSIONINFOW* info)
{
    return info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOW) && FillSixTwo(info);
}

BOOL WINAPI VersionExFails(OSVERSIONINFOW*)
{
    return FALSE;
}

} // namespace

TEST(WindowsVersionTest, RtlGetVersionFirstThenGetVersionExThenNothing)
{
    const struct
    {
        const char* name;
        RtlGetVersionFunction rtl;
        GetVersionExFunction versionEx;
        DWORD platformId, major, minor;
        WORD servicePack;
    } cases[] = {
        {"the true version wins over the manifest's", RtlTen, SixTwo, VER_PLATFORM_WIN32_NT, 10, 0, 0},
        {"ntdll without RtlGetVersion", nullptr, SixTwo, VER_PLATFORM_WIN32_NT, 6, 2, 1},
        {"RtlGetVersion failing", RtlFails, SixTwo, VER_PLATFORM_WIN32_NT, 6, 2, 1},
        {"only the basic record", nullptr, SixTwoBasicOnly, VER_PLATFORM_WIN32_NT, 6, 2, 0},
        {"neither answers", RtlFails, VersionExFails, 0, 0, 0, 0},
        {"neither exists", nullptr, nullptr, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WindowsVersion version = ReadWindowsVersion(c.rtl, c.versionEx);
        EXPECT_EQ(c.platformId, version.platformId);
        EXPECT_EQ(c.major, version.major);
        EXPECT_EQ(c.minor, version.minor);
        EXPECT_EQ(c.servicePack, version.servicePackMajor);
    }
}

TEST(WindowsVersionTest, TheRunningVersionIsNtdllsAnswerReadOnce)
{
    auto rtlGetVersion = reinterpret_cast<RtlGetVersionFunction>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    ASSERT_NE(nullptr, rtlGetVersion);
    OSVERSIONINFOEXW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    ASSERT_EQ(0, rtlGetVersion(&info));

    const WindowsVersion& running = RunningWindowsVersion();
    EXPECT_EQ(&running, &RunningWindowsVersion());
    EXPECT_EQ(info.dwPlatformId, running.platformId);
    EXPECT_EQ(info.dwMajorVersion, running.major);
    EXPECT_EQ(info.dwMinorVersion, running.minor);
    EXPECT_EQ(info.wServicePackMajor, running.servicePackMajor);
    EXPECT_TRUE(OsVersionAtLeast(info.dwMajorVersion, info.dwMinorVersion, info.wServicePackMajor));
    EXPECT_FALSE(OsVersionAtLeast(info.dwMajorVersion + 1, 0, 0));
}
