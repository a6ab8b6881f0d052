/*
 * Answers questions about the running process and its surroundings: its user's name and rights
 * class, the shell process of its session and an impersonation token copied from it, the Windows
 * version, and the product kind and host version the program sets. The user class, user name and
 * shell process id are worked out on first ask and kept in file globals. Only the shell id can be
 * refreshed, and a test source set by SetProcessUserClassSource replaces the user class
 * altogether. The user class rests on the user name (system account) and on the Windows version
 * (elevation types exist only from Vista on). Every version question reads RunningWindowsVersion.
 */
#include "support/ProcessUser.h"

#include "platform/WindowsVersion.h"
#include "support/DebugText.h"
#include "support/Log.h"

#include <shlobj.h>
#include <tlhelp32.h>

#include <atomic>
#include <utility>

namespace
{

// Test hook; atomic so that it can be set while GetProcessUserClass reads it.
std::atomic<ProcessUserClassSource> g_userClassSource{nullptr};
// UserClassUnknown also marks a failed computation, which is then tried again on the next ask.
int g_userClass = UserClassUnknown;
// 0 until a shell process is found; a later search that finds none keeps the last id.
DWORD g_explorerProcessId = 0;
int g_productType = ProductOutlook;

CMyString& HostVersion()
{
    static CMyString version;
    return version;
}

CKernelHandle OpenTokenOf(HANDLE process, DWORD access)
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process, access, &token))
        return CKernelHandle();
    return CKernelHandle(token);
}

bool ReadElevationType(TOKEN_ELEVATION_TYPE& type)
{
    CKernelHandle token = OpenTokenOf(GetCurrentProcess(), TOKEN_QUERY);
    if (!token)
        return false;
    DWORD size = 0;
    return GetTokenInformation(token.Get(), TokenElevationType, &type, sizeof(type), &size) != FALSE;
}

int AdministratorTestClass()
{
    // Group membership decides where the token has no elevation type or only the default one.
    return IsUserAnAdmin() ? UserClassAdministrator : UserClassStandard;
}

int ComputeProcessUserClass()
{
    if (IsSystemAccount())
        return UserClassSystem;
    if (!IsVistaOrLater())
        return AdministratorTestClass();
    // Full is an elevated administrator, and Limited is an administrator's filtered token that can
    // be raised. Default is a token with no split, judged by membership. A failed read stays
    // Unknown.
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    if (!ReadElevationType(type))
        return UserClassUnknown;
    switch (type)
    {
    case TokenElevationTypeFull:
        return UserClassAdministrator;
    case TokenElevationTypeLimited:
        return UserClassElevatable;
    default:
        return AdministratorTestClass();
    }
}

CMyString LookUpProcessUserName()
{
    CKernelHandle token = OpenTokenOf(GetCurrentProcess(), TOKEN_QUERY);
    if (!token)
        return CMyString();
    // TOKEN_USER followed by the SID; pointer-aligned for the structure.
    alignas(TOKEN_USER) BYTE buffer[300] = {};
    DWORD size = 0;
    if (!GetTokenInformation(token.Get(), TokenUser, buffer, sizeof(buffer), &size))
        return CMyString();
    PSID sid = reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid;
    wchar_t name[256] = {};
    wchar_t domain[256] = {};
    DWORD nameLength = 256;
    DWORD domainLength = 256;
    SID_NAME_USE use = SidTypeUnknown;
    // Sizes are in characters. The domain is read, but only the bare name is returned, and
    // IsSystemAccount compares it case-insensitively.
    if (!LookupAccountSidW(nullptr, sid, name, &nameLength, domain, &domainLength, &use))
        return CMyString();
    return CMyString(name);
}

std::vector<ProcessEntry> ListProcesses()
{
    std::vector<ProcessEntry> processes;
    CKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return processes;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more;
         more = Process32NextW(snapshot.Get(), &entry))
    {
        ProcessEntry process;
        process.exeName = entry.szExeFile;
        process.processId = entry.th32ProcessID;
        // A process whose session cannot be read belongs to no session we look for.
        if (!ProcessIdToSessionId(entry.th32ProcessID, &process.sessionId))
            process.sessionId = static_cast<DWORD>(-1);
        processes.push_back(std::move(process));
    }
    return processes;
}

DWORD CallerSessionId()
{
    DWORD session = 0;
    if (ProcessIdToSessionId(GetCurrentProcessId(), &session))
        return session;
    // When the caller's session cannot be read, the console's session stands in.
    return WTSGetActiveConsoleSessionId();
}

// Enough to read the token: the limited right first, the full query right where the system does not
// know the limited one. The handle is never inherited.
CKernelHandle OpenShellProcess(DWORD processId)
{
    if (processId == 0)
        return CKernelHandle();
    // Waitable when allowed, so that a caller can tell when the shell ends.
    const DWORD accesses[] = {PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE,
                              PROCESS_QUERY_LIMITED_INFORMATION, PROCESS_QUERY_INFORMATION};
    // The first access that opens wins. Before Vista the limited right is unknown, so only the
    // last try can succeed there.
    for (DWORD access : accesses)
    {
        CKernelHandle process(OpenProcess(access, FALSE, processId));
        if (process)
            return process;
    }
    return CKernelHandle();
}

} // namespace

int GetProcessUserClass()
{
    CAutoFunTrace trace(L"GetProcessUserClass");
    // A set source answers every call, and its answer is not cached.
    if (ProcessUserClassSource source = g_userClassSource.load())
        return source();
    if (g_userClass != UserClassUnknown)
        return g_userClass;
    g_userClass = ComputeProcessUserClass();
    return g_userClass;
}

bool IsInteractiveUser()
{
    CAutoFunTrace trace(L"IsInteractiveUser");
    int userClass = GetProcessUserClass();
    // Standard, System and Unknown users are not interactive.
    return userClass == UserClassAdministrator || userClass == UserClassElevatable;
}

bool IsSystemAccount()
{
    CAutoFunTrace trace(L"IsSystemAccount");
    return GetProcessUserName().CompareNoCase(L"System") == 0;
}

CMyString GetProcessUserName()
{
    CAutoFunTrace trace(L"GetProcessUserName");
    static CMyString name;
    // An empty result is not kept, so a failed lookup is tried again.
    if (name.IsEmpty())
        name = LookUpProcessUserName();
    return name;
}

DWORD SelectShellProcess(const std::vector<ProcessEntry>& processes, DWORD callerSession,
                         DWORD consoleSession)
{
    // The caller's session is searched first, then the console's. With the caller in session 2,
    // the console in session 1 and a shell in each, session 2's id is returned; 0 when neither
    // session has one.
    for (DWORD session : {callerSession, consoleSession})
    {
        for (const ProcessEntry& process : processes)
        {
            if (process.sessionId == session && process.exeName == L"explorer.exe")
                return process.processId;
        }
    }
    return 0;
}

DWORD GetExplorerProcessID(bool refresh)
{
    CAutoFunTrace trace(L"GetExplorerProcessID");
    if (g_explorerProcessId != 0 && !refresh)
        return g_explorerProcessId;
    DebugText(L"---GetExplorerProcessID---");
    DWORD found = SelectShellProcess(ListProcesses(), CallerSessionId(), WTSGetActiveConsoleSessionId());
    if (found != 0)
        g_explorerProcessId = found;
    return g_explorerProcessId;
}

CKernelHandle DuplicateExplorerToken(CKernelHandle* shell)
{
    CAutoFunTrace trace(L"DuplicateExplorerToken");
    // The cached id may name an ended shell or a process that cannot be opened, so one fresh
    // search follows before giving up.
    CKernelHandle process = OpenShellProcess(GetExplorerProcessID(false));
    if (!process)
        process = OpenShellProcess(GetExplorerProcessID(true));
    if (!process)
    {
        LOG_WARNING << L"DuplicateExplorerToken: no shell process to take the token from";
        return CKernelHandle();
    }
    CKernelHandle shellToken = OpenTokenOf(process.Get(), TOKEN_DUPLICATE | TOKEN_QUERY);
    if (!shellToken)
    {
        LOG_WARNING << L"DuplicateExplorerToken: OpenProcessToken failed, error " << GetLastError();
        return CKernelHandle();
    }
    // Only what impersonating the desktop user needs.
    HANDLE duplicate = nullptr;
    // A copy with only query and impersonation rights at impersonation level, which is what
    // GetUserAppDataFolder needs to find the desktop user's folder.
    if (!DuplicateTokenEx(shellToken.Get(), TOKEN_QUERY | TOKEN_IMPERSONATE, nullptr, SecurityImpersonation,
                          TokenImpersonation, &duplicate))
    {
        LOG_WARNING << L"DuplicateExplorerToken: DuplicateTokenEx failed, error " << GetLastError();
        return CKernelHandle();
    }
    // shell receives the process handle only on success, and the caller then owns both handles.
    if (shell)
        *shell = std::move(process);
    return CKernelHandle(duplicate);
}

int WindowsVersionCodeOf(DWORD platformId, DWORD major, DWORD minor)
{
    // Examples: platform VER_PLATFORM_WIN32_WINDOWS with 4.10 gives 2, NT 5.1 gives 6, and NT 6.1
    // or 10.0 gives 8. Any other platform, or a 9x major other than 4, gives 0.
    if (platformId == VER_PLATFORM_WIN32_WINDOWS)
    {
        if (major != 4)
            return 0;
        switch (minor)
        {
        case 0:
            return 1;
        case 10:
            return 2;
        case 90:
            return 4;
        default:
            return 0;
        }
    }
    if (platformId == VER_PLATFORM_WIN32_NT)
    {
        if (major <= 4)
            return 3;
        if (major == 5 && minor == 0)
            return 5;
        if (major == 5 && minor == 1)
            return 6;
        return 8;
    }
    return 0;
}

int GetWindowsVersionCode()
{
    CAutoFunTrace trace(L"GetWindowsVersionCode");
    const WindowsVersion& version = RunningWindowsVersion();
    return WindowsVersionCodeOf(version.platformId, version.major, version.minor);
}

bool IsVistaOrLater()
{
    CAutoFunTrace trace(L"IsVistaOrLater");
    const WindowsVersion& version = RunningWindowsVersion();
    // Major 6 and above, that is Vista and every later NT version.
    return version.platformId == VER_PLATFORM_WIN32_NT && version.major > 5;
}

bool IsPreVista()
{
    CAutoFunTrace trace(L"IsPreVista");
    const WindowsVersion& version = RunningWindowsVersion();
    if (version.platformId == VER_PLATFORM_WIN32s || version.platformId == VER_PLATFORM_WIN32_WINDOWS)
        return true;
    return version.platformId == VER_PLATFORM_WIN32_NT && version.major < 6;
}

void GetWindowsInfo(bool* vista, bool* nt, bool* nt5, bool* x64)
{
    CAutoFunTrace trace(L"GetWindowsInfo");
    const WindowsVersion& version = RunningWindowsVersion();
    const bool isNt = version.platformId == VER_PLATFORM_WIN32_NT;
    // nt is true for NT 5 and later, nt5 only for 5.x, and vista only for 6.0.
    if (nt)
        *nt = isNt && version.major >= 5;
    if (nt5)
        *nt5 = isNt && version.major == 5;
    if (vista)
        *vista = isNt && version.major == 6 && version.minor == 0;
    if (x64)
    {
        SYSTEM_INFO system = {};
        // The native information reports the machine even to a 32-bit process on 64-bit Windows;
        // only AMD64 counts.
        GetNativeSystemInfo(&system);
        *x64 = system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
    }
}

void GetOSVersion(DWORD* minor, DWORD* platformId, DWORD* major)
{
    CAutoFunTrace trace(L"GetOSVersion");
    const WindowsVersion& version = RunningWindowsVersion();
    if (minor)
        *minor = version.minor;
    if (platformId)
        *platformId = version.platformId;
    if (major)
        *major = version.major;
}

void SetProductType(int type)
{
    g_productType = type;
}

int GetProductType()
{
    return g_productType;
}

void SetHostVersion(const wchar_t* version)
{
    HostVersion() = version ? version : L"";
}

CMyString GetHostVersion()
{
    return HostVersion();
}

int GetOutlookVersionKind()
{
    CAutoFunTrace trace(L"GetOutlookVersionKind");
    const CMyString version = GetHostVersion();
    // Example: "16.0.4266" gives major "16" and kind 5; "9.0", ".5" or text without a dot give 4.
    int dot = version.Find(L'.');
    if (dot <= 0)
        return 4;
    const CMyString major = version.Left(dot);
    static const struct
    {
        const wchar_t* major;
        int kind;
    } kinds[] = {{L"12", 2}, {L"14", 3}, {L"15", 4}, {L"16", 5}};
    for (const auto& entry : kinds)
    {
        if (major.CompareNoCase(entry.major) == 0)
            return entry.kind;
    }
    return 4;
}

ProcessUserClassSource SetProcessUserClassSource(ProcessUserClassSource source)
{
    // Returns the previous source; setting null returns to the cached computed class.
    return g_userClassSource.exchange(source);
}
