#pragma once

// Who the process runs as, the token of the desktop user, the Windows version tests, and the two
// process-wide settings other parts read: the product kind and the host application's version.

#include "platform/Handles.h"
#include "support/MyString.h"

#include <windows.h>

#include <vector>

// Values of GetProcessUserClass.
enum ProcessUserClass : int
{
    UserClassUnknown = 0,       // the token could not be read; not cached
    UserClassSystem = 1,        // the account named "System"
    UserClassAdministrator = 2, // elevated (or not split) administrator
    UserClassElevatable = 3,    // limited token of a user who can elevate
    UserClassStandard = 4,      // standard user
};

// Computed once and cached (an unknown result is not cached).
int GetProcessUserClass();
// Administrator or elevatable user (classes 2 and 3).
bool IsInteractiveUser();
// The process user's account name is "System", ignoring case.
bool IsSystemAccount();
// The account name of the process token's user, cached; looked up again while it is empty.
CMyString GetProcessUserName();

// Identifier of the desktop shell ("explorer.exe") of the caller's session, or of the active console
// session when the caller's session has none (a service in session 0). Cached; refresh searches
// again. When no shell is found the cached value stays (0 at first).
DWORD GetExplorerProcessID(bool refresh);
// The desktop user's token, duplicated for impersonation only (TOKEN_QUERY | TOKEN_IMPERSONATE,
// impersonation level); none when there is no shell or it cannot be opened. shell, when given,
// receives the shell process the token came from (waitable when the system allowed SYNCHRONIZE).
CKernelHandle DuplicateExplorerToken(CKernelHandle* shell = nullptr);

// One running process as the shell search sees it.
struct ProcessEntry
{
    CMyString exeName;
    DWORD processId = 0;
    DWORD sessionId = 0;
};
// The first process named exactly "explorer.exe" in callerSession, else the first in consoleSession;
// 0 when there is none.
DWORD SelectShellProcess(const std::vector<ProcessEntry>& processes, DWORD callerSession,
                         DWORD consoleSession);

// Windows version code of the running system (platform/WindowsVersion.h; 0 when its version could not
// be read): see WindowsVersionCodeOf.
int GetWindowsVersionCode();
// 9x platform: 1 for 4.0, 2 for 4.10, 4 for 4.90, 0 otherwise; NT platform: 3 up to major 4, 5 for
// 5.0, 6 for 5.1, 8 later; any other platform 0.
int WindowsVersionCodeOf(DWORD platformId, DWORD major, DWORD minor);
// NT platform, major version above 5.
bool IsVistaOrLater();
// True on the 16-bit and 9x platforms and on NT before version 6.
bool IsPreVista();
// nt: NT 5 or later; nt5: NT 5.x; vista: 6.0 exactly; x64: the native processor is AMD64.
void GetWindowsInfo(bool* vista, bool* nt, bool* nt5, bool* x64);
// The numbers of the running system's version (platform/WindowsVersion.h; 0 when they could not be
// read); any pointer may be null.
void GetOSVersion(DWORD* minor, DWORD* platformId, DWORD* major);

// Product kind: 0 the calendar add-in (the start value), 1 the Notes plug-in.
enum ProductType : int
{
    ProductOutlook = 0,
    ProductNotes = 1,
};
void SetProductType(int type);
int GetProductType();

// The host application's version text ("" at first).
void SetHostVersion(const wchar_t* version);
CMyString GetHostVersion();
// The host version's major part (before the first ".", ignoring case) mapped "12" to 2, "14" to 3,
// "15" to 4, "16" to 5; anything else, no "." or a leading "." gives 4.
int GetOutlookVersionKind();

// Seam for tests; null in production. When set, GetProcessUserClass answers with the source's value
// and neither reads nor fills the cache. Returns the previous source.
using ProcessUserClassSource = int (*)();
ProcessUserClassSource SetProcessUserClassSource(ProcessUserClassSource source);
