/*
 * Tests the account the process runs as, the search for the desktop shell process and its token,
 * the Windows version code table, and the process-wide product type and host version. Pure
 * selection and mapping functions are driven by tables of cases. The live tests query the running
 * system and expect an ordinary user account on a later NT system with a shell in this session.
 * Tests that replace process-wide state, such as the user-class source or the host version, keep
 * the previous value and put it back at the end.
 */
#include "support/ProcessUser.h"

#include <gtest/gtest.h>

#include <winternl.h>

#include <vector>

namespace
{

// --- User class ---

TEST(ProcessUserClass, TheTestProcessIsAnOrdinaryUserNotSystem)
{
    EXPECT_FALSE(GetProcessUserName().IsEmpty());
    EXPECT_FALSE(IsSystemAccount());
    const int userClass = GetProcessUserClass();
    // The class must lie between UserClassAdministrator and UserClassStandard, and a second call
    // must give the same value.
    EXPECT_GE(userClass, UserClassAdministrator);
    EXPECT_LE(userClass, UserClassStandard);
    EXPECT_EQ(userClass, GetProcessUserClass()) << "cached";
    EXPECT_EQ(userClass == UserClassAdministrator || userClass == UserClassElevatable, IsInteractiveUser());
}

// The value the replacement source returns; the lambda captures nothing and reads this global
// instead.
int g_fakeClass = 0;

TEST(ProcessUserClass, InteractiveUserMeansAdministratorOrElevatable)
{
    const struct
    {
        int userClass;
        bool interactive;
    } cases[] = {{UserClassSystem, false},
                 {UserClassAdministrator, true},
                 {UserClassElevatable, true},
                 {UserClassStandard, false}};
    // IsInteractiveUser takes its class from the installed source, so only Administrator and
    // Elevatable give true.
    ProcessUserClassSource previous = SetProcessUserClassSource([] { return g_fakeClass; });
    for (const auto& c : cases)
    {
        g_fakeClass = c.userClass;
        EXPECT_EQ(c.interactive, IsInteractiveUser()) << "class " << c.userClass;
    }
    SetProcessUserClassSource(previous);
}

// --- The desktop shell and its token ---

TEST(ShellProcess, TheCallersSessionWinsThenTheConsoleSession)
{
    // Each entry is a name, a process id and a session id. Only the exact name "explorer.exe"
    // matches, so "Explorer.exe" in session 2 is passed over. Caller session 2 then gives 300
    // ahead of 400. Caller 5 falls back to console session 1, giving 200. With neither session
    // present, or an empty list, the result is 0.
    const std::vector<ProcessEntry> processes = {
        {CMyString(L"explorer.exe"), 100, 0}, {CMyString(L"Explorer.exe"), 150, 2},
        {CMyString(L"notepad.exe"), 160, 2},  {CMyString(L"explorer.exe"), 200, 1},
        {CMyString(L"explorer.exe"), 300, 2}, {CMyString(L"explorer.exe"), 400, 2},
    };
    const struct
    {
        DWORD caller;
        DWORD console;
        DWORD expected;
    } cases[] = {
        {2, 1, 300}, // the first exact name of the caller's session, not the first of all
        {1, 2, 200},
        {5, 1, 200}, // nothing in the caller's session: the console's
        {5, 6, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.expected, SelectShellProcess(processes, c.caller, c.console))
            << "caller session " << c.caller << ", console session " << c.console;
    }
    EXPECT_EQ(0u, SelectShellProcess({}, 0, 0));
}

// The shell runs once the desktop is up; Wine starts it on demand.
DWORD ShellAfterDesktopStart()
{
    // Calls GetDesktopWindow first, then polls up to 100 times at 100 ms intervals, about ten
    // seconds, until a shell id appears; gives 0 if none does.
    GetDesktopWindow();
    DWORD shell = GetExplorerProcessID(true);
    for (int attempt = 0; shell == 0 && attempt < 100; ++attempt)
    {
        Sleep(100);
        shell = GetExplorerProcessID(true);
    }
    return shell;
}

TEST(ShellProcess, TheShellOfThisSessionIsFound)
{
    const DWORD shell = ShellAfterDesktopStart();
    ASSERT_NE(0u, shell) << "the desktop runs explorer.exe";
    DWORD shellSession = 0;
    DWORD ownSession = 0;
    ASSERT_TRUE(ProcessIdToSessionId(shell, &shellSession));
    ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &ownSession));
    EXPECT_EQ(ownSession, shellSession);
    // In this session, passing true or false must find the same shell process.
    EXPECT_EQ(shell, GetExplorerProcessID(false));
}

// Looks up NtQueryObject in ntdll at run time and returns the handle's granted access, or 0 when
// the lookup or the query fails.
ACCESS_MASK GrantedAccess(HANDLE handle)
{
    using Query = NTSTATUS(NTAPI*)(HANDLE, OBJECT_INFORMATION_CLASS, PVOID, ULONG, PULONG);
    auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryObject")));
    PUBLIC_OBJECT_BASIC_INFORMATION info = {};
    ULONG length = 0;
    if (!query || query(handle, ObjectBasicInformation, &info, sizeof(info), &length) != 0)
        return 0;
    return info.GrantedAccess;
}

TEST(ShellProcess, TheDuplicatedTokenCanOnlyImpersonateAndIsNotInherited)
{
    ASSERT_NE(0u, ShellAfterDesktopStart());
    CKernelHandle token = DuplicateExplorerToken();
    ASSERT_TRUE(token);

    TOKEN_TYPE type = TokenPrimary;
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token.Get(), TokenType, &type, sizeof(type), &size));
    EXPECT_EQ(TokenImpersonation, type);
    SECURITY_IMPERSONATION_LEVEL level = SecurityAnonymous;
    ASSERT_TRUE(GetTokenInformation(token.Get(), TokenImpersonationLevel, &level, sizeof(level), &size));
    EXPECT_EQ(SecurityImpersonation, level);

    // The token must grant exactly query and impersonate rights, nothing more.
    EXPECT_EQ(static_cast<ACCESS_MASK>(TOKEN_QUERY | TOKEN_IMPERSONATE), GrantedAccess(token.Get()));
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(token.Get(), &flags));
    EXPECT_EQ(0u, flags & HANDLE_FLAG_INHERIT);

    // Impersonating it works and is undone.
    CImpersonation impersonation;
    EXPECT_TRUE(impersonation.Begin(token.Get()));
    impersonation.End();
    // After End the thread holds no token, so OpenThreadToken must fail.
    HANDLE threadToken = nullptr;
    EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &threadToken));
}

// --- Windows version ---

TEST(WindowsVersion, CodeTable)
{
    const struct
    {
        DWORD platform;
        DWORD major;
        DWORD minor;
        int code;
    } cases[] = {
        {VER_PLATFORM_WIN32_WINDOWS, 4, 0, 1},  {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 2},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 90, 4}, {VER_PLATFORM_WIN32_WINDOWS, 4, 3, 0},
        {VER_PLATFORM_WIN32_WINDOWS, 5, 0, 0},  {VER_PLATFORM_WIN32_NT, 3, 51, 3},
        {VER_PLATFORM_WIN32_NT, 4, 0, 3},       {VER_PLATFORM_WIN32_NT, 5, 0, 5},
        {VER_PLATFORM_WIN32_NT, 5, 1, 6},       {VER_PLATFORM_WIN32_NT, 5, 2, 8},
        {VER_PLATFORM_WIN32_NT, 6, 0, 8},       {VER_PLATFORM_WIN32_NT, 10, 0, 8},
        {VER_PLATFORM_WIN32s, 3, 1, 0},
    };
    for (const auto& c : cases)
    {
        // Each platform, major and minor must map to the listed code; combinations not in the
        // table give 0.
        EXPECT_EQ(c.code, WindowsVersionCodeOf(c.platform, c.major, c.minor))
            << "platform " << c.platform << " version " << c.major << "." << c.minor;
    }
}

TEST(WindowsVersion, TheRunningSystemIsALaterNtOn64Bits)
{
    EXPECT_EQ(8, GetWindowsVersionCode());
    EXPECT_TRUE(IsVistaOrLater());
    EXPECT_FALSE(IsPreVista());
    // The presets are the opposite of the expected outputs, so the checks show that GetWindowsInfo
    // writes each flag.
    bool vista = true, nt = false, nt5 = true, x64 = false;
    GetWindowsInfo(&vista, &nt, &nt5, &x64);
    EXPECT_TRUE(nt);
    EXPECT_FALSE(nt5);
#ifdef _WIN64
    EXPECT_TRUE(x64);
#endif
    DWORD minor = 99, platform = 99, major = 99;
    GetOSVersion(&minor, &platform, &major);
    EXPECT_EQ(static_cast<DWORD>(VER_PLATFORM_WIN32_NT), platform);
    EXPECT_GE(major, 6u);
    // The vista flag is true only for version 6.0.
    EXPECT_EQ(vista, major == 6 && minor == 0);
}

// --- Process-wide settings ---

TEST(ProcessSettings, OutlookVersionKindFromTheHostVersion)
{
    // "16." still gives 5, but "16", ".16", "", "11.5", "17.0" and "016.0" all fall to 4, so a
    // major alone without its dot is not enough.
    const struct
    {
        const wchar_t* version;
        int kind;
    } cases[] = {
        {L"12.0.6665.5000", 2},
        {L"14.0.7268.5000", 3},
        {L"15.0.5511.1000", 4},
        {L"16.0.17029.20028", 5},
        {L"11.5", 4},
        {L"16", 4},
        {L".16", 4},
        {L"", 4},
        {L"17.0", 4},
        {L"016.0", 4},
        {L"16.", 5},
    };
    const CMyString previous = GetHostVersion();
    for (const auto& c : cases)
    {
        SetHostVersion(c.version);
        EXPECT_EQ(c.kind, GetOutlookVersionKind())
            << "host version \"" << CMyString(c.version).ToUtf8() << "\"";
    }
    // A null version clears the stored one; the earlier value is put back afterwards.
    SetHostVersion(nullptr);
    EXPECT_TRUE(GetHostVersion().IsEmpty());
    SetHostVersion(previous.GetString());
}

TEST(ProcessSettings, ProductTypeAndHostVersionAreKeptAsGiven)
{
    // Expects ProductOutlook as the current value, which depends on other tests restoring it after
    // they change it.
    EXPECT_EQ(ProductOutlook, GetProductType());
    SetProductType(ProductNotes);
    EXPECT_EQ(ProductNotes, GetProductType());
    SetProductType(ProductOutlook);

    SetHostVersion(L"16.0.1");
    // The returned string is a copy, so appending to it leaves the stored host version unchanged.
    CMyString copy = GetHostVersion();
    copy += L"changed";
    EXPECT_STREQ(L"16.0.1", GetHostVersion().GetString());
    SetHostVersion(L"");
}

} // namespace
