// The access state, installation checks, product folders and the client's version.
#include "support/FileVersion.h"
#include "support/Log.h"
#include "support/MeetingClientPrivate.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>

using namespace meeting_client;

namespace
{

constexpr size_t kMaxPathCharacters = 260; // folders are named by paths the system takes whole

const char* const kClientFolderNames[] = {"bin", "bin_00", "bin_01", "bin_02", "bin_03", "bin_04", "bin_05"};
const char* const kClientLibraries[] = {"Lorvane.dll", "Pastrel.dll", "Dosrel.dll"};

// True only when the attributes can be read and include the directory flag; a missing path gives
// INVALID_FILE_ATTRIBUTES and so false.
bool IsDirectory(const std::string& path)
{
    DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Any readable attributes count, so a directory with the tested name also passes as an existing
// file.
bool FileExists(const std::string& path)
{
    return GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Maps a slot to its CSIDL for the shell lookup in BaseFolderOfSlot; the temp and program-folder
// slots are resolved before that call, and they map to -1 here, as does any unknown slot.
int ShellFolderOfSlot(int slot)
{
    switch (slot)
    {
    case CKivoProductPathHelper::SlotAppData:
        return CSIDL_APPDATA;
    case CKivoProductPathHelper::SlotLocalAppData:
        return CSIDL_LOCAL_APPDATA;
    case CKivoProductPathHelper::SlotProgramFiles:
        return CSIDL_PROGRAM_FILES;
    case CKivoProductPathHelper::SlotInternetCache:
        return CSIDL_INTERNET_CACHE;
    case CKivoProductPathHelper::SlotProgramFilesX86:
        return CSIDL_PROGRAM_FILESX86;
    default:
        return -1;
    }
}

// The slot's base folder (UTF-8), ending in a backslash; empty when unavailable.
std::string BaseFolderOfSlot(int slot)
{
    // One character beyond MAX_PATH leaves room for the terminator when an API fills all MAX_PATH
    // characters.
    wchar_t buffer[MAX_PATH + 1] = {};
    if (slot == CKivoProductPathHelper::SlotTemp)
    {
        // The returned length excludes the terminator; 0 means failure and MAX_PATH or more means
        // the path did not fit, and either gives an empty result.
        DWORD length = GetTempPathW(MAX_PATH, buffer);
        return length > 0 && length < MAX_PATH ? Utf8Path(buffer) : std::string();
    }
    if (slot == CKivoProductPathHelper::SlotProgramFolder)
    {
        // A null module names the running program's file; a return of MAX_PATH means the name was
        // cut short, so it is treated as unavailable.
        DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            return std::string();
        std::wstring path(buffer, length);
        // Keeps everything up to and including the last separator: "C:\App\run.exe" gives
        // "C:\App\".
        size_t slash = path.find_last_of(L"\\/");
        return slash == std::wstring::npos ? std::string() : Utf8Path(path.substr(0, slash + 1).c_str());
    }
    // TRUE asks the shell to create the folder when it is missing; a failed lookup makes the slot
    // unavailable.
    if (!SHGetSpecialFolderPathW(nullptr, buffer, ShellFolderOfSlot(slot), TRUE))
        return std::string();
    // A backslash is appended so this branch ends like the other two.
    return Utf8Path(buffer) + "\\";
}

// Records are appended in slot order, so the first record comes from the earliest slot holding a
// client folder. The result is true when at least one slot's folder could be built, even if no
// record was found. A scan passes create=false and so never makes directories.
bool ScanSlots(const std::vector<int>& slots, std::vector<PluginInstallRecord>& records)
{
    CKivoProductPathHelper& paths = CPluginImpHelper::Instance().ProductPaths();
    bool anyScanned = false;
    for (int slot : slots)
    {
        std::string folder;
        if (paths.GetProductFolder(folder, slot, false) != CKivoProductPathHelper::FolderBuilt)
            continue;
        anyScanned = true;
        FindClientInstalls(folder, records);
    }
    return anyScanned;
}

// The location is checked as given, with an empty name, so it must itself hold the client's
// program and libraries; location keeps what was read even when the answer is false.
bool InstallLocationIsClientFolder(std::string& location)
{
    return ReadInstallLocation(location) && !location.empty() && CheckClientFolder(location, "");
}

// The last version read, with the file's size and times when it was read.
struct CachedVersion
{
    // Starts empty and stays empty after an unstamped read, so the next call always reads the file
    // again.
    std::wstring path;
    WIN32_FILE_ATTRIBUTE_DATA stamp = {};
    bool found = false;
    // Major, minor, build and revision as GetFileProductVersion fills them; all zero when no
    // version was found.
    WORD parts[4] = {};
};

// Size, last-write time and creation time must all match; the access time is left out, so a mere
// read of the file does not invalidate the cache.
bool SameStamp(const WIN32_FILE_ATTRIBUTE_DATA& a, const WIN32_FILE_ATTRIBUTE_DATA& b)
{
    return a.nFileSizeHigh == b.nFileSizeHigh && a.nFileSizeLow == b.nFileSizeLow &&
           CompareFileTime(&a.ftLastWriteTime, &b.ftLastWriteTime) == 0 &&
           CompareFileTime(&a.ftCreationTime, &b.ftCreationTime) == 0;
}

// The file's product version. Every request asks for the client's capabilities, and reading a
// version resource maps the whole file: the answer is kept while the file stays as it was.
bool ReadProductVersion(const std::wstring& path, WORD (&parts)[4])
{
    // The cache is one static shared by every caller, so the mutex guards it; the file's
    // attributes are read before taking the lock.
    static std::mutex guard;
    static CachedVersion last;
    WIN32_FILE_ATTRIBUTE_DATA stamp = {};
    const bool stamped = GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &stamp) != FALSE;
    std::lock_guard<std::mutex> lock(guard);
    // The file is read again when its attributes could not be read, when a different path is asked
    // for, or when the size or times changed.
    if (!stamped || last.path != path || !SameStamp(last.stamp, stamp))
    {
        // Clearing first means a failed read leaves zeros and found false, never the previous
        // file's version.
        last = CachedVersion();
        last.found = GetFileProductVersion(path.c_str(), last.parts[0], last.parts[1], last.parts[2], last.parts[3]);
        // Without a stamp the answer is not kept: path stays empty, so the next call misses.
        if (stamped)
        {
            last.path = path;
            last.stamp = stamp;
        }
    }
    // The parts are copied even when found is false, so the caller then receives zeros.
    std::copy(std::begin(last.parts), std::end(last.parts), std::begin(parts));
    return last.found;
}

// The outputs are written only when a version was found; on false they keep their values.
bool ReadModuleVersion(const std::string& path, WORD& major, WORD& minor, WORD& build, WORD& revision)
{
    WORD parts[4] = {};
    if (!ReadProductVersion(WidePath(path), parts))
        return false;
    major = parts[0];
    minor = parts[1];
    build = parts[2];
    revision = parts[3];
    // Some builds write the build number where the minor belongs: 3.40860.5.0 is 3.0.40860.5.
    if (minor > 1000)
    {
        // Revision must take build before build is overwritten by the minor.
        revision = build;
        build = minor;
        minor = 0;
    }
    return true;
}

// "major.minor.build" and anything after; false with fewer than three parts.
bool ParseVersion(const std::string& text, long& major, long& minor, long& build)
{
    // SplitString keeps empty pieces, so "3..1" has three parts with an empty minor, which strtol
    // reads as 0; text that is not a number also gives 0 instead of failing, and parts past the
    // third are ignored.
    std::vector<std::string> parts;
    SplitString(text, ".", parts);
    if (parts.size() < 3)
        return false;
    major = strtol(parts[0].c_str(), nullptr, 10);
    minor = strtol(parts[1].c_str(), nullptr, 10);
    build = strtol(parts[2].c_str(), nullptr, 10);
    return true;
}

// Strictly above: 3.7.40856 gives false, while 3.7.40857, 3.8.0 and 4.0.0 give true.
bool VersionAbove3_7_40856(long major, long minor, long build)
{
    return major > 3 || (major == 3 && minor > 7) || (major == 3 && minor == 7 && build > 40856);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Product folders.

const std::vector<int>& CKivoProductPathHelper::TrustedSlots()
{
    // The temp and Internet cache folders are left out: any program can plant a client there. The
    // running program's folder stays: whoever can write there can replace the program itself.
    static const std::vector<int> slots = {SlotAppData, SlotLocalAppData, SlotProgramFiles, SlotProgramFolder,
                                           SlotProgramFilesX86};
    // This order is the scan order of ScanProductFolders, so it decides which folder LookUpInstall
    // reports when several hold a client.
    return slots;
}

// Each slot's folder is built once, as the base folder plus the product folder name and a
// backslash, and reused for the object's life. A slot whose base is unavailable is not cached, so
// later calls try again.
int CKivoProductPathHelper::GetProductFolder(std::string& out, int slot, bool create)
{
    CAutoFunTrace trace("CKivoProductPathHelper::GetProductFolder");
    if (slot < 0 || slot >= SlotCount)
        return FolderBadSlot;
    if (m_slots[slot].empty())
    {
        std::string folder = BaseFolderOfSlot(slot);
        if (folder.empty())
            return FolderUnavailable;
        m_slots[slot] = folder + kProductFolderName + "\\";
    }
    // Also for a slot cached by a scan, which made nothing.
    if (create)
        CreateDirectoryW(WidePath(m_slots[slot]).c_str(), nullptr);
    // FolderBuilt is returned whether or not the directory exists or could be created.
    out = m_slots[slot];
    return FolderBuilt;
}

// The name is appended directly, so folder must already end in a separator, as product folders do;
// a null name checks folder itself.
bool CheckClientFolder(const std::string& folder, const char* name)
{
    std::string path = folder + (name ? name : "");
    // The wide path is measured before any disk access, so an overlong candidate is rejected
    // without being passed to the file system.
    if (WidePath(path).size() >= kMaxPathCharacters || !IsDirectory(path))
        return false;
    std::string prefix = path + "\\";
    // Either program name is accepted; every library in kClientLibraries must also be present, and
    // one missing library rejects the folder.
    if (!FileExists(prefix + kClientProgram) && !FileExists(prefix + "Kivo.exe"))
        return false;
    for (const char* library : kClientLibraries)
    {
        if (!FileExists(prefix + library))
            return false;
    }
    return true;
}

// Every matching name adds a record, so one product folder can yield several; "bin" is tested
// first and therefore comes first.
void FindClientInstalls(const std::string& folder, std::vector<PluginInstallRecord>& records)
{
    for (const char* name : kClientFolderNames)
    {
        if (CheckClientFolder(folder, name))
            records.push_back(PluginInstallRecord{true, folder + name});
    }
}

bool ScanProductFolders(std::vector<PluginInstallRecord>& records)
{
    return ScanSlots(CKivoProductPathHelper::TrustedSlots(), records);
}

// Program Files (x86) comes first, then Program Files, then the per-user folders and the program's
// own folder; LookUpInstall does not use this order.
bool ScanProductFoldersPreferred(std::vector<PluginInstallRecord>& records)
{
    static const std::vector<int> preferred = {
        CKivoProductPathHelper::SlotProgramFilesX86, CKivoProductPathHelper::SlotProgramFiles,
        CKivoProductPathHelper::SlotAppData, CKivoProductPathHelper::SlotLocalAppData,
        CKivoProductPathHelper::SlotProgramFolder};
    return ScanSlots(preferred, records);
}

// ---------------------------------------------------------------------------------------------------
// Access state.

CPluginImpHelper& CPluginImpHelper::Instance()
{
    // Built on first call and kept for the process's life, together with its path cache, held
    // answer and request.
    static CPluginImpHelper state;
    return state;
}

CKivoProductPathHelper& CPluginImpHelper::ProductPaths()
{
    // Created on first use; its per-slot cache then persists across all requests.
    if (!m_productPaths)
        m_productPaths = std::make_unique<CKivoProductPathHelper>();
    return *m_productPaths;
}

PluginParamList& CPluginImpHelper::EnsureParamList()
{
    // The list is created by the first AddParam after a reset; GetParamList stays null until then.
    if (!m_params)
        m_params = std::make_unique<PluginParamList>();
    return *m_params;
}

// After this, GetParamList returns null and no action is set until the next AddParam.
void CPluginImpHelper::ResetRequest()
{
    m_actionCode = PluginActionNone;
    FreeParamList(m_params);
}

// The reset comes before the install check, so even an access that fails leaves nothing of an
// earlier request behind.
int CPluginImpHelper::BeginAccess()
{
    CAutoFunTrace trace("CPluginImpHelper::BeginAccess");
    ResetRequest();
    return IsClientInstalled() ? PluginResultOk : PluginResultNotInstalled;
}

bool CPluginImpHelper::IsClientInstalled()
{
    CAutoFunTrace trace("CPluginImpHelper::IsClientInstalled");
    std::string path;
    return LookUpInstall(path);
}

// Logs the folder only when the uninstall entry was read just now; a held answer or a scan result
// logs nothing.
bool CPluginImpHelper::GetInstallPath(std::string& out)
{
    CAutoFunTrace trace("CPluginImpHelper::GetInstallPath");
    std::string path;
    bool namedByUninstallEntry = false;
    if (!LookUpInstall(path, &namedByUninstallEntry))
        return false;
    if (namedByUninstallEntry)
    {
        DebugText("[CPluginImpHelper::GetInstallPath] Get Install Path:");
        DebugText(path.c_str());
    }
    out = path;
    return true;
}

// Outside a hold every call reads the uninstall entry and, failing that, scans. Under a hold the
// first answer is stored, including a negative one, so a client installed during the action stays
// unseen until the hold ends.
bool CPluginImpHelper::LookUpInstall(std::string& path, bool* namedByUninstallEntry)
{
    if (m_held.depth > 0 && m_held.known)
    {
        path = m_held.path;
        return m_held.found;
    }
    bool found = InstallLocationIsClientFolder(path);
    if (found && namedByUninstallEntry)
        *namedByUninstallEntry = true;
    if (!found)
    {
        std::vector<PluginInstallRecord> records;
        found = ScanProductFolders(records) && !records.empty();
        // With no scan result, path is emptied, which drops whatever the uninstall entry held.
        path = found ? records.front().path : std::string();
    }
    if (m_held.depth > 0)
    {
        m_held.known = true;
        m_held.found = found;
        m_held.path = path;
    }
    return found;
}

void CPluginImpHelper::BeginInstallHold()
{
    CAutoFunTrace trace("CPluginImpHelper::BeginInstallHold");
    // Only counts; the answer is recorded by the first LookUpInstall made while the depth is above
    // zero.
    ++m_held.depth;
}

void CPluginImpHelper::EndInstallHold()
{
    CAutoFunTrace trace("CPluginImpHelper::EndInstallHold");
    // An unbalanced end at depth 0 does nothing; the outermost end clears the held answer, so the
    // next lookup reads afresh.
    if (m_held.depth > 0 && --m_held.depth == 0)
        m_held = HeldInstall();
}

// ---------------------------------------------------------------------------------------------------
// Installation and version functions.

int PluginGetInstallState(int* state)
{
    CAutoFunTrace trace("PluginGetInstallState");
    bool installed = CPluginImpHelper::Instance().IsClientInstalled();
    // State 2 means installed and 0 means not installed; a null pointer just skips the output.
    if (state)
        *state = installed ? 2 : 0;
    return installed ? PluginResultOk : PluginResultNotInstalled;
}

int PluginProbeInstall()
{
    CAutoFunTrace trace("PluginProbeInstall");
    // Only the probe matters: callers gate on its answer, and "not installed" has its own message
    // through the install state, so the probe itself always answers 0.
    CPluginImpHelper::Instance().IsClientInstalled();
    return PluginResultOk;
}

// BeginAccess resets the request being built, so this call, and every function that calls it,
// discards any parameters added so far.
int PluginGetInstallPath(std::string& path)
{
    CAutoFunTrace trace("PluginGetInstallPath");
    CPluginImpHelper& state = CPluginImpHelper::Instance();
    int result = state.BeginAccess();
    if (result != PluginResultOk)
        return result;
    std::string folder;
    // Reached only when this second lookup finds nothing although the one in BeginAccess did;
    // under a hold both give the same answer.
    if (!state.GetInstallPath(folder))
        return PluginResultFailed;
    path = folder;
    return PluginResultOk;
}

// The outputs come in the order revision, minor, major, build; each one is optional.
int PluginGetClientModuleVersion(WORD* revision, WORD* minor, WORD* major, WORD* build)
{
    CAutoFunTrace trace("PluginGetClientModuleVersion");
    std::string folder;
    int result = PluginGetInstallPath(folder);
    if (result != PluginResultOk)
        return result;
    WORD readMajor = 0, readMinor = 0, readBuild = 0, readRevision = 0;
    if (!ReadModuleVersion(folder + "\\Pastrel.dll", readMajor, readMinor, readBuild, readRevision))
    {
        // Still PluginResultOk, with the outputs left as they were; callers such as
        // PluginGetCapabilities start them at zero, so a file without a version reads as 0.0.0.
        LOG_WARNING << L"the client module has no version";
        return PluginResultOk;
    }
    if (major)
        *major = readMajor;
    if (minor)
        *minor = readMinor;
    if (build)
        *build = readBuild;
    if (revision)
        *revision = readRevision;
    return PluginResultOk;
}

// Except in the not-installed case, which writes 0, flags are ORed into the caller's value, so the
// caller supplies the starting value.
int PluginGetCapabilities(int* flags)
{
    CAutoFunTrace trace("PluginGetCapabilities");
    if (!flags)
        return PluginResultFailed;
    if (!CPluginImpHelper::Instance().IsClientInstalled())
    {
        *flags = 0;
        return PluginResultNotInstalled;
    }
    *flags |= PluginCapabilityInstalled;
    WORD revision = 0, minor = 0, major = 0, build = 0;
    // This reruns BeginAccess and the install lookup and resets the request being built; a hold
    // turns the repeated lookup into one.
    int result = PluginGetClientModuleVersion(&revision, &minor, &major, &build);
    if (result != PluginResultOk)
        return result;
    if (VersionAbove3_7_40856(major, minor, build))
        *flags |= PluginCapabilityNewerClient;
    *flags |= PluginCapabilityInstallFolder;
    // Reached only when an install folder was found, whether or not the module had a version.
    return PluginResultOk;
}

// The current user's entry comes first; the machine-wide entry is read only when the user's
// uninstall key opens but lacks the subkey, and it is not read when that key cannot be opened.
int PluginGetClientVersionLevel(int* level)
{
    CAutoFunTrace trace("PluginGetClientVersionLevel");
    if (!level)
        return PluginResultFailed;
    *level = 0;
    std::string text;
    CRegKeyHandle uninstall;
    if (OpenRegKey(HKEY_CURRENT_USER, kUninstallKey, KEY_READ, uninstall))
    {
        CRegKeyHandle entry;
        if (OpenRegKey(uninstall.Get(), kUninstallSubKey, KEY_QUERY_VALUE, entry))
        {
            // At most 259 characters of the version text are read.
            ReadRegistryText(entry.Get(), "DisplayVersion", 259, text);
        }
        else
        {
            CRegKeyHandle machineEntry;
            std::string path = std::string(kUninstallKey) + "\\" + kUninstallSubKey;
            if (OpenRegKey(HKEY_LOCAL_MACHINE, path.c_str(), KEY_QUERY_VALUE, machineEntry))
                ReadRegistryText(machineEntry.Get(), "DisplayVersion", 259, text);
        }
    }
    // A missing or empty DisplayVersion counts as not installed.
    if (text.empty())
        return PluginResultNotInstalled;
    long major = 0, minor = 0, build = 0;
    if (!ParseVersion(text, major, minor, build))
        return PluginResultUnknownVersion;
    // Traced: "2.0.0" and "1.2.5" give level 2; "1.3.4" and "1.0.2" give level 1; "1.0.9" and
    // "0.9.1" give PluginResultUnknownVersion.
    if (major > 1 || (major == 1 && minor != 0 && build > 4))
        *level = 2;
    else if (major == 1 && build <= 4)
        *level = 1;
    else
        return PluginResultUnknownVersion;
    return PluginResultOk;
}

// A null version, or one with fewer than three parts, gives false.
bool IsClientVersionAbove(const char* version)
{
    long major = 0, minor = 0, build = 0;
    return version && ParseVersion(version, major, minor, build) &&
           VersionAbove3_7_40856(major, minor, build);
}

// Only the NewerClient flag depends on the version; InstallFolder is always true, and any other
// flag, Installed included, is false.
bool HasCapability(int flag, const char* version)
{
    if (flag == PluginCapabilityNewerClient)
        return IsClientVersionAbove(version);
    return flag == PluginCapabilityInstallFolder;
}

// With no list nothing has been added since the reset, so it counts as having no id; FindParam
// returns the size for a missing key.
bool HasNoMeetingId()
{
    PluginParamList* list = CPluginImpHelper::Instance().GetParamList();
    if (!list)
        return true;
    int size = static_cast<int>(list->size());
    return FindParam(list, "confid") >= size && FindParam(list, "confno") >= size;
}
