// The access state, the request parameter list, installation checks and the client's version.
#include "support/FileVersion.h"
#include "support/Log.h"
#include "support/MeetingClientPrivate.h"

#include <shlobj.h>

#include <cstring>

using namespace meeting_client;

namespace
{

constexpr size_t kMaxKeyBytes = 127;
constexpr DWORD kMaxLocationBytes = 2048;
constexpr size_t kMaxPathCharacters = 260; // folders are named by paths the system takes whole

const char* const kClientFolderNames[] = {"bin", "bin_00", "bin_01", "bin_02", "bin_03", "bin_04", "bin_05"};
const char* const kClientLibraries[] = {"Lorvane.dll", "Pastrel.dll", "Dosrel.dll"};

struct ActionWord
{
    const char* word;
    int code;
};
const ActionWord kActionWords[] = {{"join", PluginActionJoin},
                                   {"start", PluginActionStart},
                                   {"launch", PluginActionLaunch},
                                   {"schedule", PluginActionSchedule},
                                   {"profile", PluginActionProfile}};

bool IsDirectory(const std::string& path)
{
    DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::string& path)
{
    return GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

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
    wchar_t buffer[MAX_PATH + 1] = {};
    if (slot == CKivoProductPathHelper::SlotTemp)
    {
        DWORD length = GetTempPathW(MAX_PATH, buffer);
        return length > 0 && length < MAX_PATH ? Utf8Path(buffer) : std::string();
    }
    if (slot == CKivoProductPathHelper::SlotProgramFolder)
    {
        DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            return std::string();
        std::wstring path(buffer, length);
        size_t slash = path.find_last_of(L"\\/");
        return slash == std::wstring::npos ? std::string() : Utf8Path(path.substr(0, slash + 1).c_str());
    }
    if (!SHGetSpecialFolderPathW(nullptr, buffer, ShellFolderOfSlot(slot), TRUE))
        return std::string();
    return Utf8Path(buffer) + "\\";
}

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

bool InstallLocationIsClientFolder(std::string& location)
{
    return ReadInstallLocation(location) && !location.empty() && CheckClientFolder(location, "");
}

bool ReadModuleVersion(const std::string& path, WORD& major, WORD& minor, WORD& build, WORD& revision)
{
    if (!GetFileProductVersion(WidePath(path).c_str(), major, minor, build, revision))
        return false;
    // Some builds write the build number where the minor belongs: 3.40860.5.0 is 3.0.40860.5.
    if (minor > 1000)
    {
        revision = build;
        build = minor;
        minor = 0;
    }
    return true;
}

// "major.minor.build" and anything after; false with fewer than three parts.
bool ParseVersion(const std::string& text, long& major, long& minor, long& build)
{
    std::vector<std::string> parts;
    SplitString(text, ".", parts);
    if (parts.size() < 3)
        return false;
    major = strtol(parts[0].c_str(), nullptr, 10);
    minor = strtol(parts[1].c_str(), nullptr, 10);
    build = strtol(parts[2].c_str(), nullptr, 10);
    return true;
}

bool VersionAbove3_7_40856(long major, long minor, long build)
{
    return major > 3 || (major == 3 && minor > 7) || (major == 3 && minor == 7 && build > 40856);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Registry and diagnostics shared by the access files.

namespace meeting_client
{

bool OpenRegKey(HKEY root, const char* path, REGSAM access, CRegKeyHandle& key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, path, 0, access, &opened) != ERROR_SUCCESS)
        return false;
    key.Reset(opened);
    return true;
}

bool ReadRegistryText(HKEY key, const char* valueName, size_t maxBytes, std::string& out)
{
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || size > maxBytes)
        return false;
    std::vector<char> buffer(size + 1, '\0');
    if (RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
        ERROR_SUCCESS)
        return false;
    out.assign(buffer.data());
    return true;
}

bool ReadInstallLocation(std::string& out)
{
    CRegKeyHandle key;
    std::string path = std::string(kUninstallKey) + "\\" + kUninstallSubKey;
    if (!OpenRegKey(HKEY_CURRENT_USER, path.c_str(), KEY_QUERY_VALUE, key))
        return false;
    // Read wide: a folder whose name the ANSI code page cannot write must still be found.
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key.Get(), L"InstallLocation", nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || size > kMaxLocationBytes)
        return false;
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key.Get(), L"InstallLocation", nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                         &size) != ERROR_SUCCESS)
        return false;
    out = Utf8Path(buffer.data());
    return true;
}

std::wstring WidePath(const std::string& path)
{
    return ToWide(CP_UTF8, path.c_str());
}

std::string Utf8Path(const wchar_t* path)
{
    return FromWide(CP_UTF8, path);
}

std::string FromWide(UINT codePage, const wchar_t* text)
{
    if (!text || !*text)
        return std::string();
    int length = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return std::string();
    std::vector<char> buffer(static_cast<size_t>(length));
    WideCharToMultiByte(codePage, 0, text, -1, buffer.data(), length, nullptr, nullptr);
    return std::string(buffer.data());
}

std::wstring ToWide(UINT codePage, const char* text)
{
    if (!text || !*text)
        return std::wstring();
    int length = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::vector<wchar_t> buffer(static_cast<size_t>(length));
    MultiByteToWideChar(codePage, 0, text, -1, buffer.data(), length);
    return std::wstring(buffer.data());
}

void DebugText(const char* text)
{
    OutputDebugStringA(text);
    LOG_DEBUG << ToWide(CP_ACP, text);
}

std::string DescribeParams(const PluginParamList* list)
{
    std::string text;
    if (!list)
        return text;
    for (const PluginParam& param : *list)
    {
        if (!text.empty())
            text += ' ';
        text += param.key + "(" + std::to_string(param.value.size()) + ")";
    }
    return text;
}

} // namespace meeting_client

// ---------------------------------------------------------------------------------------------------
// Parameter list.

void AddParam(const char* value, const char* key)
{
    CPluginImpHelper& state = CPluginImpHelper::Instance();
    PluginParamList& list = state.EnsureParamList();
    if (value && key && strcmp(key, "action") == 0)
    {
        for (const ActionWord& word : kActionWords)
        {
            if (strcmp(value, word.word) == 0)
                state.SetActionCode(word.code);
        }
    }
    SetParamValue(value, &list, key);
}

bool SetParamValue(const char* value, PluginParamList* list, const char* key)
{
    if (!key || !list)
        return false;
    int index = FindParam(list, key);
    if (index < 0 || index >= static_cast<int>(list->size()))
        return AppendParam(value, key, list);
    (*list)[static_cast<size_t>(index)].value = value ? value : "";
    return true;
}

bool AppendParam(const char* value, const char* key, PluginParamList* list)
{
    if (!value || !key || !list || strlen(key) > kMaxKeyBytes)
        return false;
    list->push_back(PluginParam{key, value});
    return true;
}

int FindParam(const PluginParamList* list, const char* key)
{
    if (!key)
        return -1;
    if (!list)
        return 0;
    for (size_t i = 0; i < list->size(); ++i)
    {
        if ((*list)[i].key == key)
            return static_cast<int>(i);
    }
    return static_cast<int>(list->size());
}

const char* GetParamValue(const char* key)
{
    PluginParamList* list = CPluginImpHelper::Instance().GetParamList();
    int index = FindParam(list, key);
    if (!list || index < 0 || index >= static_cast<int>(list->size()))
        return nullptr;
    return (*list)[static_cast<size_t>(index)].value.c_str();
}

void ClearParamList(PluginParamList* list)
{
    if (list)
        list->clear();
}

void FreeParamList(std::unique_ptr<PluginParamList>& list)
{
    ClearParamList(list.get());
    list.reset();
}

// ---------------------------------------------------------------------------------------------------
// Product folders.

const std::vector<int>& CKivoProductPathHelper::TrustedSlots()
{
    // The temp and Internet cache folders are left out: any program can plant a client there. The
    // running program's folder stays: whoever can write there can replace the program itself.
    static const std::vector<int> slots = {SlotAppData, SlotLocalAppData, SlotProgramFiles, SlotProgramFolder,
                                           SlotProgramFilesX86};
    return slots;
}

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
    out = m_slots[slot];
    return FolderBuilt;
}

bool CheckClientFolder(const std::string& folder, const char* name)
{
    std::string path = folder + (name ? name : "");
    if (WidePath(path).size() >= kMaxPathCharacters || !IsDirectory(path))
        return false;
    std::string prefix = path + "\\";
    if (!FileExists(prefix + kClientProgram) && !FileExists(prefix + "Kivo.exe"))
        return false;
    for (const char* library : kClientLibraries)
    {
        if (!FileExists(prefix + library))
            return false;
    }
    return true;
}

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
    static CPluginImpHelper state;
    return state;
}

CKivoProductPathHelper& CPluginImpHelper::ProductPaths()
{
    if (!m_productPaths)
        m_productPaths = std::make_unique<CKivoProductPathHelper>();
    return *m_productPaths;
}

PluginParamList& CPluginImpHelper::EnsureParamList()
{
    if (!m_params)
        m_params = std::make_unique<PluginParamList>();
    return *m_params;
}

void CPluginImpHelper::ResetRequest()
{
    m_actionCode = PluginActionNone;
    FreeParamList(m_params);
}

int CPluginImpHelper::BeginAccess()
{
    CAutoFunTrace trace("CPluginImpHelper::BeginAccess");
    ResetRequest();
    return IsClientInstalled() ? PluginResultOk : PluginResultNotInstalled;
}

bool CPluginImpHelper::IsClientInstalled()
{
    CAutoFunTrace trace("CPluginImpHelper::IsClientInstalled");
    std::string location;
    if (InstallLocationIsClientFolder(location))
        return true;
    std::vector<PluginInstallRecord> records;
    return ScanProductFolders(records) && !records.empty();
}

bool CPluginImpHelper::GetInstallPath(std::string& out)
{
    CAutoFunTrace trace("CPluginImpHelper::GetInstallPath");
    std::string location;
    if (InstallLocationIsClientFolder(location))
    {
        out = location;
        DebugText("[CPluginImpHelper::GetInstallPath] Get Install Path:");
        DebugText(out.c_str());
        return true;
    }
    std::vector<PluginInstallRecord> records;
    if (!ScanProductFolders(records) || records.empty())
        return false;
    out = records.front().path;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Installation and version functions.

int PluginGetInstallState(int* state)
{
    CAutoFunTrace trace("PluginGetInstallState");
    bool installed = CPluginImpHelper::Instance().IsClientInstalled();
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

int PluginGetInstallPath(std::string& path)
{
    CAutoFunTrace trace("PluginGetInstallPath");
    CPluginImpHelper& state = CPluginImpHelper::Instance();
    int result = state.BeginAccess();
    if (result != PluginResultOk)
        return result;
    std::string folder;
    if (!state.GetInstallPath(folder))
        return PluginResultFailed;
    path = folder;
    return PluginResultOk;
}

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
    int result = PluginGetClientModuleVersion(&revision, &minor, &major, &build);
    if (result != PluginResultOk)
        return result;
    if (VersionAbove3_7_40856(major, minor, build))
        *flags |= PluginCapabilityNewerClient;
    *flags |= PluginCapabilityInstallFolder;
    return PluginResultOk;
}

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
    if (text.empty())
        return PluginResultNotInstalled;
    long major = 0, minor = 0, build = 0;
    if (!ParseVersion(text, major, minor, build))
        return PluginResultUnknownVersion;
    if (major > 1 || (major == 1 && minor != 0 && build > 4))
        *level = 2;
    else if (major == 1 && build <= 4)
        *level = 1;
    else
        return PluginResultUnknownVersion;
    return PluginResultOk;
}

bool IsClientVersionAbove(const char* version)
{
    long major = 0, minor = 0, build = 0;
    return version && ParseVersion(version, major, minor, build) &&
           VersionAbove3_7_40856(major, minor, build);
}

bool HasCapability(int flag, const char* version)
{
    if (flag == PluginCapabilityNewerClient)
        return IsClientVersionAbove(version);
    return flag == PluginCapabilityInstallFolder;
}

bool HasNoMeetingId()
{
    PluginParamList* list = CPluginImpHelper::Instance().GetParamList();
    if (!list)
        return true;
    int size = static_cast<int>(list->size());
    return FindParam(list, "confid") >= size && FindParam(list, "confno") >= size;
}
