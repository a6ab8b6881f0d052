#include "scheduler/GlobalInfo.h"

#include "pictures/ImageEx.h"

#include "platform/atl/AtlModule.h"
#include "scheduler/OstrelModule.h"
#include "scheduler/RequestTexts.h"
#include "scheduler/TickGetUserProfile.h"
#include "records/JsonText.h"
#include "records/ProfileCheck.h"
#include "support/FileRead.h"
#include "support/FileReplace.h"
#include "support/Log.h"
#include "support/MeetingClient.h"
#include "support/Paths.h"
#include "support/Registry.h"

#include <gdiplus.h>

#include <algorithm>

namespace
{

constexpr wchar_t kResourceLibraryName[] = L"Quarn.dll";
constexpr wchar_t kUserSettingFileName[] = L"userSetting.json";
constexpr wchar_t kAlternateHostsFileName[] = L"alternateHosts.json";
constexpr wchar_t kPluginKey[] = L"SOFTWARE\\Orvantel\\OutlookPlugin";
constexpr wchar_t kForceIncludeUrlValue[] = L"forceIncludeUrlInLocation";

// Sizes beyond which a settings file is no file of ours: the settings hold a profile and a conference
// list of at most a mebibyte each (as UTF-16, with the escapes JSON adds), the hosts a thousand people.
constexpr DWORD kMaxUserSettingFileBytes = 16 * 1024 * 1024;
constexpr DWORD kMaxAlternateHostsFileBytes = 4 * 1024 * 1024;
// Characters of a conference-list text (base64 of the client's message).
constexpr int kMaxPacTextLength = 1024 * 1024;
// Saved alternative hosts, and the characters of a host's address or name.
constexpr size_t kMaxSavedHosts = 1000;
constexpr int kMaxHostTextLength = 256;

// The text of a string member; empty when it is missing.
CMyString MemberText(const Json::Value& object, const char* name)
{
    const Json::Value* value = FindMember(object, name);
    return value ? ReadText(*value) : CMyString();
}

// A settings file of at most maxBytes; an empty one counts as absent. A file that cannot be read now
// is left as it is and read again next time.
FileReadResult ReadSettingsFile(const CMyString& path, DWORD maxBytes, CMyString& text)
{
    text.Empty();
    if (path.IsEmpty())
        return FileReadResult::Absent;
    const FileReadResult read = text.ReadFileText(path.GetString(), maxBytes);
    if (read == FileReadResult::TooLarge)
        LOG_ERROR << L"a settings file of more than " << maxBytes << L" bytes is not read";
    else if (read == FileReadResult::Unreadable)
        LOG_WARNING << L"a settings file cannot be read now (another program may hold it), error "
                    << GetLastError() << L": it is left as it is";
    return read == FileReadResult::Read && text.IsEmpty() ? FileReadResult::Absent : read;
}

// What a settings file holds: its members "profile" and "pac" when present.
struct UserSettingFile
{
    bool hasProfile = false;
    CMyString profile;
    bool hasPac = false;
    CMyString pac;
};

// A settings file is one JSON object whose "profile" and "pac", when present, are strings: a profile
// that passes the profile check (or none), a conference text of at most kMaxPacTextLength characters.
bool ReadUserSettingFile(const CMyString& text, UserSettingFile& taken, CMyString& problem)
{
    UserSettingFile file;
    Json::Value setting;
    if (!ParseJsonDocument(text, setting) || !setting.isObject())
    {
        problem = L"it is no single JSON object";
        return false;
    }
    if (const Json::Value* profile = FindMember(setting, "profile"))
    {
        file.hasProfile = ReadString(*profile, file.profile);
        if (!file.hasProfile)
        {
            problem = L"its profile is no text";
            return false;
        }
        if (!file.profile.IsEmpty() && !CheckProfileText(file.profile, problem))
            return false;
    }
    if (const Json::Value* pac = FindMember(setting, "pac"))
    {
        file.hasPac = ReadString(*pac, file.pac) && file.pac.GetLength() <= kMaxPacTextLength;
        if (!file.hasPac)
        {
            problem = L"its conference list is no text of a usable length";
            return false;
        }
    }
    taken = file;
    return true;
}

// A list of suggestions keeps its newest (last) kMaxSavedHosts entries.
void KeepNewestHosts(std::vector<BuddyInfo>& hosts)
{
    if (hosts.size() > kMaxSavedHosts)
        hosts.erase(hosts.begin(), hosts.end() - static_cast<std::ptrdiff_t>(kMaxSavedHosts));
}

bool IsUsableHost(const BuddyInfo& host)
{
    return !host.email.IsEmpty() && host.email.GetLength() <= kMaxHostTextLength &&
           host.displayName.GetLength() <= kMaxHostTextLength;
}

// A saved host: an object with an "email" string and, when present, a "displayName" string, both
// usable.
bool ReadSavedHost(const Json::Value& entry, BuddyInfo& host)
{
    const Json::Value* email = FindMember(entry, "email");
    const Json::Value* name = FindMember(entry, "displayName");
    BuddyInfo read;
    if (!email || !ReadString(*email, read.email) || (name && !ReadString(*name, read.displayName)) ||
        !IsUsableHost(read))
        return false;
    host = read;
    return true;
}

// The usable hosts of a saved list, the newest kMaxSavedHosts of them; the others are counted.
std::vector<BuddyInfo> SavedHostsOf(const Json::Value& saved, size_t& skipped)
{
    std::vector<BuddyInfo> hosts;
    for (const Json::Value& entry : saved)
    {
        BuddyInfo host;
        if (ReadSavedHost(entry, host))
            hosts.push_back(host);
    }
    skipped = saved.size() - hosts.size();
    KeepNewestHosts(hosts);
    return hosts;
}

bool HasEmail(const std::vector<BuddyInfo>& hosts, const CMyString& email)
{
    return std::any_of(hosts.begin(), hosts.end(), [&email](const BuddyInfo& host) {
        return host.email.CompareNoCase(email.GetString()) == 0;
    });
}

Json::Value HostListJson(const std::vector<BuddyInfo>& hosts)
{
    Json::Value list(Json::arrayValue);
    for (const BuddyInfo& host : hosts)
    {
        Json::Value entry(Json::objectValue);
        entry["displayName"] = host.displayName.ToUtf8();
        entry["email"] = host.email.ToUtf8();
        list.append(entry);
    }
    return list;
}

} // namespace

CGlobalInfo& GetGlobalInfo()
{
    return GetOstrelStatics().GlobalInfo();
}

CMyString GetResourceString(UINT id)
{
    return GetGlobalInfo().LoadString(id);
}

CGlobalInfo::CGlobalInfo() : CResourceLoader(LoadAsResourceFile) {}

CGlobalInfo::~CGlobalInfo()
{
    // The module must not keep a resource instance that goes away with this object.
    CAtlModule* module = CAtlModule::Current();
    if (module && GetHandle() && module->GetResourceInstance() == GetHandle())
        module->SetResourceInstance(nullptr);
}

HMODULE CGlobalInfo::GetResourceModule()
{
    if (!GetHandle() && !Load(kResourceLibraryName))
        LOG_ERROR << L"the resource library cannot be loaded";
    HMODULE resources = GetHandle();
    CAtlModule* module = CAtlModule::Current();
    if (resources && module && module->GetResourceInstance() != resources)
        module->SetResourceInstance(resources);
    return resources;
}

CMyString CGlobalInfo::LoadString(UINT id)
{
    GetResourceModule();
    return CResourceLoader::LoadString(id);
}

CMyString CGlobalInfo::LoadText(UINT id, const char* type)
{
    GetResourceModule();
    return CResourceLoader::LoadText(id, type);
}

int CGlobalInfo::GetClientState() const
{
    int state = 0;
    if (PluginGetInstallState(&state) != PluginResultOk)
        return 0;
    return state;
}

void CGlobalInfo::Init()
{
    CAutoFunTrace trace(L"CGlobalInfo::Init");
    if (m_startCount++ > 0)
        return;
    LoadUserSetting();
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr) != Gdiplus::Ok)
    {
        LOG_ERROR << L"GDI+ cannot start";
        m_gdiplusToken = 0;
    }
    m_silentRefresh.Action();
}

void CGlobalInfo::Uninit()
{
    CAutoFunTrace trace(L"CGlobalInfo::Uninit");
    if (m_startCount == 0 || --m_startCount > 0)
        return;
    m_silentRefresh.Withdraw();
    SaveUserSetting();
    m_pacList.reset();
    m_waitPicture.reset();
    if (m_gdiplusToken)
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
    m_gdiplusToken = 0;
}

ImageEx* CGlobalInfo::GetWaitPicture()
{
    if (m_startCount == 0 || !m_gdiplusToken)
        return nullptr;
    if (!m_waitPicture)
        m_waitPicture = std::make_unique<ImageEx>(L"QXIMGRES", L"WAITING2.GIF");
    return m_waitPicture.get();
}

ProfileFetch CGlobalInfo::FetchUserProfile(HWND parent, bool withMessages)
{
    CAutoFunTrace trace(L"CGlobalInfo::FetchUserProfile");
    CTickGetUserProfile fetch(*this, withMessages);
    const int result = fetch.Action(parent);
    ProfileFetch outcome;
    outcome.held = !m_profileText.IsEmpty();
    outcome.refused = fetch.WasReplyRefused();
    if (result == kTickSucceeded)
        return outcome;
    outcome.failure = GetFailedRequestText(fetch.GetFailureText(), result == kTickCancelled);
    return outcome;
}

bool CGlobalInfo::SetProfile(const CMyString& text, CMyString* problemOut)
{
    CAutoFunTrace trace(L"CGlobalInfo::SetProfile");
    CMyString problem;
    if (!CheckProfileText(text, problem))
    {
        LOG_ERROR << L"a profile is refused, the held one stays: " << problem.GetString();
        if (problemOut)
            *problemOut = problem;
        return false;
    }
    CatchUpUserSetting();
    // Another user's profile: that user's conference list goes first.
    if (!text.IsEmpty() && !m_profileText.IsEmpty() && text != m_profileText)
        SetPacList(CMyString());
    m_profileText = text;
    m_settingJson.Empty();
    m_userConfig.Parse(m_profileText);
    ParseProfileProto();
    return true;
}

void CGlobalInfo::ParseProfileProto()
{
    Json::Value profile;
    if (m_profileText.IsEmpty() || !ParseJson(m_profileText, profile))
        return;
    const CMyString proto = MemberText(profile, "proto");
    if (!proto.IsEmpty())
        m_userProfile.ParseBase64(proto);
}

void CGlobalInfo::SetPacList(const CMyString& text)
{
    CAutoFunTrace trace(L"CGlobalInfo::SetPacList");
    CatchUpUserSetting();
    m_pacList.reset();
    m_settingJson.Empty();
    auto list = std::make_unique<PacMeetingList>();
    if (text.GetLength() > kMaxPacTextLength)
        LOG_ERROR << L"a conference list of " << text.GetLength() << L" characters is not read";
    else if (list->Parse(text, LoadString(kPacAndWordStringId)))
    {
        m_pacText = text;
        m_pacList = std::move(list);
        return;
    }
    m_pacText.Empty();
}

CMyString CGlobalInfo::GetUserSettingJson() const
{
    if (m_settingJson.IsEmpty())
    {
        Json::Value setting(Json::objectValue);
        setting["profile"] = m_profileText.ToUtf8();
        setting["pac"] = m_pacText.ToUtf8();
        m_settingJson = WriteCompactJsonText(setting);
    }
    return m_settingJson;
}

CMyString CGlobalInfo::GetDataFilePath(const wchar_t* name) const
{
    if (!m_dataFolder.IsEmpty())
    {
        CMyString path(m_dataFolder);
        AppendPath(path, name);
        return path;
    }
    wchar_t path[MAX_PATH] = {};
    if (GetAppDataProductPath(name, path) == 0)
        return CMyString();
    return CMyString(path);
}

void CGlobalInfo::LoadUserSetting()
{
    CAutoFunTrace trace(L"CGlobalInfo::LoadUserSetting");
    const CMyString path = GetDataFilePath(kUserSettingFileName);
    CMyString text;
    UserSettingFile file;
    CMyString problem;
    const FileReadResult read = ReadSettingsFile(path, kMaxUserSettingFileBytes, text);
    m_userSettingUnread = read == FileReadResult::Unreadable;
    if (read == FileReadResult::TooLarge ||
        (read == FileReadResult::Read && !ReadUserSettingFile(text, file, problem)))
    {
        // A cut, garbled or foreign file is kept for inspection; the next save writes a whole one.
        if (!problem.IsEmpty())
            LOG_ERROR << L"the user settings are not taken: " << problem.GetString();
        SetFileAside(path.GetString());
    }
    if (file.hasProfile)
    {
        m_profileText = file.profile;
        m_settingJson.Empty();
        m_userConfig.Parse(m_profileText);
    }
    if (file.hasPac)
        SetPacList(file.pac);
    ParseProfileProto();
}

void CGlobalInfo::CatchUpUserSetting()
{
    if (m_userSettingUnread)
        LoadUserSetting();
}

void CGlobalInfo::SaveUserSetting() const
{
    CAutoFunTrace trace(L"CGlobalInfo::SaveUserSetting");
    if (m_userSettingUnread)
    {
        // What the file holds was never seen: writing the state would replace it with less.
        LOG_WARNING << L"the user settings file could not be read since the start: it is left as it is";
        return;
    }
    const CMyString path = GetDataFilePath(kUserSettingFileName);
    if (path.IsEmpty() || !GetUserSettingJson().WriteToFile(path.GetString()))
        LOG_ERROR << L"the user settings cannot be written";
}

bool CGlobalInfo::LoadAlternateHosts(std::vector<BuddyInfo>& hosts) const
{
    CAutoFunTrace trace(L"CGlobalInfo::LoadAlternateHosts");
    CMyString text;
    const FileReadResult read =
        ReadSettingsFile(GetDataFilePath(kAlternateHostsFileName), kMaxAlternateHostsFileBytes, text);
    if (read == FileReadResult::TooLarge || read == FileReadResult::Unreadable)
        return false;
    if (read == FileReadResult::Absent)
        text = L"[]";
    Json::Value saved;
    if (!ParseJsonDocument(text, saved) || !saved.isArray())
    {
        LOG_ERROR << L"the saved alternative hosts are no JSON list";
        return false;
    }
    size_t skipped = 0;
    hosts = SavedHostsOf(saved, skipped);
    if (skipped > 0)
        LOG_WARNING << skipped << L" saved alternative hosts are not usable and left out";
    return true;
}

bool CGlobalInfo::SaveAlternateHosts()
{
    CAutoFunTrace trace(L"CGlobalInfo::SaveAlternateHosts");
    if (m_pendingHosts.empty())
        return false;
    const CMyString path = GetDataFilePath(kAlternateHostsFileName);
    CMyString text;
    switch (ReadSettingsFile(path, kMaxAlternateHostsFileBytes, text))
    {
    case FileReadResult::TooLarge:
    case FileReadResult::Unreadable:
        return false;
    case FileReadResult::Absent:
        text = L"[]";
        break;
    default:
        break;
    }
    Json::Value saved;
    if (!ParseJsonDocument(text, saved))
    {
        // A file that is no JSON at all (cut by a failed write of an older version) would refuse
        // every save: it is kept aside and the list starts afresh.
        SetFileAside(path.GetString());
        saved = Json::Value(Json::arrayValue);
    }
    if (!saved.isArray())
    {
        LOG_ERROR << L"the saved alternative hosts are no JSON list: nothing is added";
        return false;
    }
    size_t skipped = 0;
    std::vector<BuddyInfo> hosts = SavedHostsOf(saved, skipped);
    bool appended = false;
    for (const BuddyInfo& host : m_pendingHosts)
    {
        if (!IsUsableHost(host) || HasEmail(hosts, host.email))
            continue;
        hosts.push_back(host);
        appended = true;
    }
    if (!appended)
        return true;
    if (skipped > 0)
        LOG_WARNING << skipped << L" saved alternative hosts are not usable: they are not written again";
    KeepNewestHosts(hosts);
    if (path.IsEmpty() || !WriteCompactJsonText(HostListJson(hosts)).WriteToFile(path.GetString()))
    {
        LOG_ERROR << L"the alternative hosts cannot be written; they stay pending";
        return false;
    }
    return true;
}

bool CGlobalInfo::GetForceIncludeUrlInLocation() const
{
    DWORD force = 1;
    RegGetDWORD(HKEY_CURRENT_USER, kPluginKey, kForceIncludeUrlValue, &force);
    return force != 0;
}

void CGlobalInfo::SetForceIncludeUrlInLocation(bool force) const
{
    RegSetDWORD(HKEY_CURRENT_USER, kPluginKey, kForceIncludeUrlValue, force ? 1 : 0);
}
