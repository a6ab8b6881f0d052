#pragma once

// Access to the meeting client, the separate program that talks to the meetings service for us:
// whether and where it is installed, its capabilities, the request parameter list, the window-message
// link (requests as WM_COPYDATA to its host window, replies at our reply window) and the requests that
// run the client (join, start, launch, schedule, profile), by message when it runs or by a command URL
// that starts it.
//
//     InitIPCChannel(&sink, instance);            // replies reach sink.OnClientReply
//     int result = PluginSendScheduleRequest(L"4;81234567890;");
//     if (result != PluginResultOk) ...           // a PluginResult
//
// Texts exchanged with the client are 8-bit; every function runs on the caller's user-interface thread
// and shares one unlocked process-wide state.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

// Result of every access function.
enum PluginResult : int
{
    PluginResultOk = 0,
    PluginResultMissingArgument = 1, // a required argument is missing, or a value is not safe to pass on
    PluginResultNotInstalled = 2,
    PluginResultProgramMissing = 4, // the client had to be started and its program was not found
    PluginResultNoClientWindow = 5,
    PluginResultUnknownVersion = 6,
    PluginResultFailed = 999, // the client answered non-zero or not in time, a start failed, ...
};

// The dwData of a WM_COPYDATA request to the client; replies carry their own kind.
enum PluginIPCKind : DWORD
{
    PluginIPCJoin = 1,
    PluginIPCStart = 2,
    PluginIPCLaunch = 3,
    PluginIPCSchedule = 4,
    PluginIPCProfile = 6,
    PluginIPCMeetingList = 7,
    PluginIPCCurrentMeeting = 8,
    PluginIPCPacList = 9,
};

// The action code of the request being built.
enum PluginAction : int
{
    PluginActionNone = 0,
    PluginActionJoin = 1,
    PluginActionStart = 2,
    PluginActionLaunch = 3,
    PluginActionSchedule = 4,
    PluginActionProfile = 5,
};

// Capability flags of PluginGetCapabilities.
enum PluginCapability : int
{
    PluginCapabilityInstalled = 0x23,     // set whenever the client is installed
    PluginCapabilityNewerClient = 0x40,   // the client's module version is above 3.7.40856
    PluginCapabilityInstallFolder = 0x100 // the install folder was found
};

// ---------------------------------------------------------------------------------------------------
// Request parameters.

// Keys hold at most 127 bytes; values are held whole.
struct PluginParam
{
    std::string key;
    std::string value;
};
using PluginParamList = std::vector<PluginParam>;

// An extra parameter from a caller; a pair with a null key or value is skipped.
struct PluginParamPair
{
    const char* key;
    const char* value;
};

// Adds or replaces a parameter of the request being built; the key "action" also sets the action code
// for "join", "start", "launch", "schedule" and "profile".
void AddParam(const char* value, const char* key);
// false for a null key or a new key of more than 127 bytes; a null value empties an existing key.
bool SetParamValue(const char* value, PluginParamList* list, const char* key);
bool AppendParam(const char* value, const char* key, PluginParamList* list);
// The index of the key; -1 for a null key, the list's size for a missing one.
int FindParam(const PluginParamList* list, const char* key);
// The value of the key in the request being built, or null; valid until the list changes.
const char* GetParamValue(const char* key);
void ClearParamList(PluginParamList* list);
void FreeParamList(std::unique_ptr<PluginParamList>& list);

// ---------------------------------------------------------------------------------------------------
// Installation.

// Where the client may be installed: "<base>\OrvantelMeetings\" for each slot.
class CKivoProductPathHelper
{
public:
    enum Slot
    {
        SlotAppData = 0,
        SlotLocalAppData = 1,
        SlotProgramFiles = 2,
        SlotTemp = 3,          // never scanned: anyone can write there
        SlotInternetCache = 4, // never scanned: anyone can write there
        SlotProgramFolder = 5, // the running program's own folder
        SlotProgramFilesX86 = 6,
        SlotCount = 7
    };
    enum FolderResult
    {
        FolderBuilt = 0,
        FolderBadSlot = 1,
        FolderNoMemory = 2,
        FolderUnavailable = 3
    };

    // The slots in which the client is looked for and may be installed, in scan order.
    static const std::vector<int>& TrustedSlots();

    // The slot's folder, cached once built; create makes "OrvantelMeetings" when missing.
    int GetProductFolder(std::string& out, int slot, bool create);

    // Deletes a folder tree; true when it is gone.
    static bool RecursiveRemoveDirA(const wchar_t* path);

private:
    std::string m_slots[SlotCount];
    int m_productKind = 0;
};

namespace ProductPathHelper
{
bool RecursiveRemoveDirA(const char* path);
}

// One client folder found by a scan.
struct PluginInstallRecord
{
    bool found = true;
    std::string path;
};

// The process-wide access state.
class CPluginImpHelper
{
public:
    static CPluginImpHelper& Instance();

    // The client is installed when its uninstall entry names a client folder or a scan finds one.
    bool IsClientInstalled();
    // The uninstall entry's "InstallLocation" when it is a client folder, else the first folder scanned.
    bool GetInstallPath(std::string& out);

    // Common start of the access functions: resets the request being built; PluginResultNotInstalled
    // when the client is not installed, else PluginResultOk.
    int BeginAccess();

    // While a CClientInstallHold lives, the installation is looked up once and the answer reused.
    void BeginInstallHold();
    void EndInstallHold();

    int GetActionCode() const { return m_actionCode; }
    void SetActionCode(int code) { m_actionCode = code; }
    // Null until the first AddParam after a reset.
    PluginParamList* GetParamList() { return m_params.get(); }
    PluginParamList& EnsureParamList();
    void ResetRequest();
    CKivoProductPathHelper& ProductPaths();

private:
    CPluginImpHelper() = default;
    // The uninstall entry's folder when it is a client folder, else the first folder scanned (the
    // held answer under a hold). namedByUninstallEntry, when given, is set when the uninstall entry
    // was read just now and named the folder.
    bool LookUpInstall(std::string& path, bool* namedByUninstallEntry = nullptr);

    // The installation as looked up under the current hold.
    struct HeldInstall
    {
        int depth = 0;
        bool known = false;
        bool found = false;
        std::string path;
    };

    std::unique_ptr<CKivoProductPathHelper> m_productPaths;
    HeldInstall m_held;
    int m_actionCode = PluginActionNone;
    std::unique_ptr<PluginParamList> m_params;
};

// Holds the answer to "is the client installed, and where" for the span of one user action (one
// press of a button), so that its requests and capability questions do not each read the uninstall
// entry and test the client's files again. Holds nest; the first lookup under the outermost one is
// kept until it ends.
//
//     CClientInstallHold hold;   // at the start of the action
//     PluginGetCapabilities(&flags); PluginSendScheduleRequest(text);   // one lookup between them
class CClientInstallHold
{
public:
    CClientInstallHold() { CPluginImpHelper::Instance().BeginInstallHold(); }
    ~CClientInstallHold() { CPluginImpHelper::Instance().EndInstallHold(); }
    CClientInstallHold(const CClientInstallHold&) = delete;
    CClientInstallHold& operator=(const CClientInstallHold&) = delete;
};

// Appends a record for each client folder "bin", "bin_00" ... "bin_05" under folder.
void FindClientInstalls(const std::string& folder, std::vector<PluginInstallRecord>& records);
// folder + name is a directory holding the client's program and libraries.
bool CheckClientFolder(const std::string& folder, const char* name);
// The trusted slots in scan order; a slot whose base folder is unavailable is skipped. true when at
// least one slot could be scanned.
bool ScanProductFolders(std::vector<PluginInstallRecord>& records);
// The same, Program Files first.
bool ScanProductFoldersPreferred(std::vector<PluginInstallRecord>& records);

int PluginGetInstallState(int* state);
// Runs the install probe; always PluginResultOk (the install state tells whether the client is there).
int PluginProbeInstall();
int PluginGetInstallPath(std::string& path);
// The product version of the client's "Pastrel.dll"; outputs unchanged when it has none.
int PluginGetClientModuleVersion(WORD* revision, WORD* minor, WORD* major, WORD* build);
int PluginGetCapabilities(int* flags);
// From the uninstall entry's "DisplayVersion": level 1 or 2, or 0 with PluginResultUnknownVersion.
int PluginGetClientVersionLevel(int* level);

// Further pieces of the library.
HWND FindClientWindow();
bool IsClientWindowPresent();
bool IsClientVersionAbove(const char* version); // "major.minor.build" above 3.7.40856
bool HasCapability(int flag, const char* version);
bool HasNoMeetingId();
bool GetDownloadFolder(std::string& out);
bool FindWritableProductFolder(const char* const* names, int count, std::string& out);
bool FindWritableFolder(std::string& out, const char* const* names, int count);
bool IsUnderProgramFilesX86(const char* path);
bool IsVCRuntimeInstalled();
bool HasVC90RuntimeAssembly();
bool SplitUrl(const char* url, std::string* scheme, std::string* host, std::string* path, std::string* query);
bool GetUrlQueryValue(const char* key, const char* query, std::string& out);
std::string UrlDecode(const char* text);
std::wstring AnsiToWide(const char* text);
std::string WideToAnsi(const wchar_t* text);
std::string Utf8ToAnsi(const char* text);
// Pieces between any of the separator characters, empty pieces included.
void SplitString(const std::string& text, const std::string& separators, std::vector<std::string>& out);

// ---------------------------------------------------------------------------------------------------
// The window-message link.

class IKivoOutlookPluginIPCSink
{
public:
    // One reply: its kind (1 to 6, 8, 9; 0 for any other) and its text, or null without text. The text
    // is freed when the call returns.
    virtual void OnClientReply(int kind, const wchar_t* text) = 0;
    // A reply whose bytes are no UTF-8: by default a reply without text, which every request takes as
    // failed. A reader for which no text has a meaning of its own overrides this.
    virtual void OnUnreadableClientReply(int kind) { OnClientReply(kind, nullptr); }

protected:
    ~IKivoOutlookPluginIPCSink() = default;
};

// The first call creates the reply window on the calling thread; later calls replace the sink (and make
// the window again after TermIPCChannel).
int InitIPCChannel(IKivoOutlookPluginIPCSink* sink, HINSTANCE instance);
int TermIPCChannel();
// The reply window as signed decimal text; "0" when there is none.
std::string GetIPCReplyWindowText();

// Sends one WM_COPYDATA to the client's host window.
int PluginSendCopyData(DWORD kind, const char* data, DWORD size);
int PluginSendMeetingList(const wchar_t* text);
int PluginRequestCurrentMeeting();
int PluginRequestPACList();
int PluginIsClientRunning(bool* running);

// How long a request waits for the client's window procedure (30 s unless changed); a client that
// does not answer in time, or hangs, fails the request with PluginResultFailed. The setter returns the
// previous value.
DWORD PluginSetSendTimeout(DWORD milliseconds);
DWORD PluginGetSendTimeout();

bool WideToUtf8(const wchar_t* text, std::string& out);
bool Utf8ToWide(const char* text, std::wstring& out);

// ---------------------------------------------------------------------------------------------------
// Client command lines and the command URL.

int PluginJoinMeeting(const char* confno, const wchar_t* uname, const char* pwd, const char* pk,
                      const PluginParamPair* extra, int count);
int PluginStartMeeting(const char* confno, const PluginParamPair* extra, int count);
// kind 4 is a group share, any other an instant video meeting.
int PluginStartInstantMeeting(int kind);
int PluginLaunchClient(const PluginParamPair* extra, int count);
int PluginSendScheduleRequest(const wchar_t* text);
int PluginSendProfileRequest(const wchar_t* text);

// Sends the client command line of the request being built; false when the client did not take it.
bool SendCommandLine(CPluginImpHelper& state);
// Starts the client with the command URL: 0 started, 2 program or path not found, 1 otherwise.
int LaunchPTApp(CPluginImpHelper& state);

// Letters, digits, "-", "." and "_" stay; a blank becomes "%20", any other byte "%" and two lower-case
// hexadecimal digits.
std::string UrlEncode(const std::string& text);
