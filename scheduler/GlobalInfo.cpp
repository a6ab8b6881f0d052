/*
 * CGlobalInfo holds the component's shared state: lazily loaded resource strings, the profile and
 * conference-list texts with the records parsed from them, the settings file and the
 * alternative-hosts file. Replies arrive through SetProfile and SetPacList. These first let the
 * settings file hand over content it may still supply (BeforeReply), then apply the text, then
 * tell the file a reply arrived. Init and Uninit are counted, so only the outermost pair loads and
 * saves the settings and starts and stops GDI+. The hosts file is read again, merged with the
 * pending hosts and written back on each save.
 */
#include "scheduler/GlobalInfo.h"

#include "pictures/ImageEx.h"

#include "platform/atl/AtlModule.h"
#include "scheduler/OstrelModule.h"
#include "scheduler/RequestTexts.h"
#include "scheduler/TickGetUserProfile.h"
#include "records/JsonText.h"
#include "records/ProfileCheck.h"
#include "support/FileRead.h"
#include "support/SeenFile.h"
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
// Saved alternative hosts, and the characters of a host's address or name.
constexpr size_t kMaxSavedHosts = 1000;
constexpr int kMaxHostTextLength = 256;

// The text of a string member; empty when it is missing.
CMyString MemberText(const Json::Value& object, const char* name)
{
    const Json::Value* value = FindMember(object, name);
    return value ? ReadText(*value) : CMyString();
}

// A list of suggestions keeps its newest (last) kMaxSavedHosts entries.
void KeepNewestHosts(std::vector<BuddyInfo>& hosts)
{
    // Entries are erased from the front, keeping the last kMaxSavedHosts. For example, 1005
    // entries lose their first five.
    if (hosts.size() > kMaxSavedHosts)
        hosts.erase(hosts.begin(), hosts.end() - static_cast<std::ptrdiff_t>(kMaxSavedHosts));
}

bool IsUsableHost(const BuddyInfo& host)
{
    // An e-mail is required, and both texts are capped at kMaxHostTextLength characters. An empty
    // display name is allowed.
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
    // A missing displayName is fine. A present one that ReadString cannot read rejects the whole
    // entry, as does an unreadable email.
    if (!email || !ReadString(*email, read.email) || (name && !ReadString(*name, read.displayName)) ||
        !IsUsableHost(read))
        return false;
    // host is written only after every check passes, so a rejected entry leaves it untouched.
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
    // The count is taken before trimming, so skipped covers unusable entries only, not those
    // dropped by the cap.
    skipped = saved.size() - hosts.size();
    KeepNewestHosts(hosts);
    return hosts;
}

bool HasEmail(const std::vector<BuddyInfo>& hosts, const CMyString& email)
{
    return std::any_of(hosts.begin(), hosts.end(), [&email](const BuddyInfo& host) {
        // Addresses are compared ignoring case, so a pending host differing only in case is not
        // added again.
        return host.email.CompareNoCase(email.GetString()) == 0;
    });
}

Json::Value HostListJson(const std::vector<BuddyInfo>& hosts)
{
    Json::Value list(Json::arrayValue);
    for (const BuddyInfo& host : hosts)
    {
        Json::Value entry(Json::objectValue);
        // Both members are written for every host, an absent name as an empty string, so the list
        // reads back through ReadSavedHost.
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

// "userSetting.json" in the state's data folder.
class CGlobalInfo::CUserSettingDisk : public ISeenFileStore
{
public:
    // This holds a reference to its owner, so it must not outlive the CGlobalInfo that created it.
    explicit CUserSettingDisk(const CGlobalInfo& info) : m_info(info) {}

    FileReadResult Read(CMyString& text, CFileFingerprint& read) override { return Disk().Read(text, read); }
    SeenFileChange SetAside(const CFileFingerprint& seen) override { return Disk().SetAside(seen); }
    SeenFileChange Replace(const CMyString& text, const CFileFingerprint& seen, CFileFingerprint& written) override
    {
        return Disk().Replace(text, seen, written);
    }

private:
    // The file where the data folder is now.
    CDiskFileStore Disk() const
    {
        // A fresh store is built for each operation, so a folder set through SetDataFolder applies
        // from the next read or write.
        return CDiskFileStore(m_info.GetDataFilePath(kUserSettingFileName), kMaxUserSettingFileBytes);
    }

    const CGlobalInfo& m_info;
};

// m_userSettingDisk is declared before m_userSettingFile, so it already exists when the file is
// bound to it here.
CGlobalInfo::CGlobalInfo()
    : CResourceLoader(LoadAsResourceFile), m_userSettingDisk(std::make_unique<CUserSettingDisk>(*this)),
      m_userSettingFile(*m_userSettingDisk)
{
}

CGlobalInfo::~CGlobalInfo()
{
    // The module must not keep a resource instance that goes away with this object.
    CAtlModule* module = CAtlModule::Current();
    // The instance is cleared only while it is still this library, so an instance set elsewhere
    // stays.
    if (module && GetHandle() && module->GetResourceInstance() == GetHandle())
        module->SetResourceInstance(nullptr);
}

HMODULE CGlobalInfo::GetResourceModule()
{
    // While no library is held, each call retries the load and logs a failure again; the handle
    // then stays null.
    if (!GetHandle() && !Load(kResourceLibraryName))
        LOG_ERROR << L"the resource library cannot be loaded";
    HMODULE resources = GetHandle();
    CAtlModule* module = CAtlModule::Current();
    // The module's resource instance is reset whenever something else has replaced it.
    if (resources && module && module->GetResourceInstance() != resources)
        module->SetResourceInstance(resources);
    return resources;
}

CMyString CGlobalInfo::LoadString(UINT id)
{
    // This call is made for its side effect of loading the library before the base class looks up
    // the string.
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
    // A failing query reads as 0, the same as not installed.
    if (PluginGetInstallState(&state) != PluginResultOk)
        return 0;
    return state;
}

void CGlobalInfo::Init()
{
    CAutoFunTrace trace(L"CGlobalInfo::Init");
    // Because of the post-increment, only the call that takes the count from 0 to 1 goes on; later
    // calls just count.
    if (m_startCount++ > 0)
        return;
    LoadUserSetting();
    Gdiplus::GdiplusStartupInput input;
    // A failed start leaves the token at 0, which GetWaitPicture and Uninit read as GDI+ not
    // running.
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
    // An Uninit without a matching Init is ignored rather than taking the count below zero.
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
    // The picture is decoded on first request and kept until Uninit resets it.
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
    // held is read after the fetch, so a profile kept from earlier counts even when this fetch
    // failed.
    outcome.held = !m_profileText.IsEmpty();
    outcome.refused = fetch.WasReplyRefused();
    // On success, failure keeps its default. A cancelled tick gets the cancellation wording from
    // GetFailedRequestText.
    if (result == kTickSucceeded)
        return outcome;
    outcome.failure = GetFailedRequestText(fetch.GetFailureText(), result == kTickCancelled);
    return outcome;
}

bool CGlobalInfo::SetProfile(const CMyString& text, CMyString* problemOut)
{
    CAutoFunTrace trace(L"CGlobalInfo::SetProfile");
    CMyString problem;
    // A rejected text changes nothing; BeforeReply and NoteReply are skipped as well.
    if (!CheckProfileText(text, problem))
    {
        LOG_ERROR << L"a profile is refused, the held one stays: " << problem.GetString();
        if (problemOut)
            *problemOut = problem;
        return false;
    }
    // The file gets its last chance to hand over content before the reply overrides it; NoteReply
    // then marks the reply as newer.
    BeforeReply();
    ApplyProfile(text);
    m_userSettingFile.NoteReply();
    return true;
}

void CGlobalInfo::ApplyProfile(const CMyString& text)
{
    // Another user's profile: that user's conference list goes first.
    if (!text.IsEmpty() && !m_profileText.IsEmpty() && text != m_profileText)
        ApplyPacList(CMyString());
    // m_settingJson is emptied so GetUserSettingJson rebuilds it, and both records are parsed
    // again from the new text.
    m_profileText = text;
    m_settingJson.Empty();
    m_userConfig.Parse(m_profileText);
    ParseProfileProto();
}

void CGlobalInfo::ParseProfileProto()
{
    Json::Value profile;
    // An empty or unparsable profile, or one without a "proto" member, leaves m_userProfile as it
    // was.
    if (m_profileText.IsEmpty() || !ParseJson(m_profileText, profile))
        return;
    const CMyString proto = MemberText(profile, "proto");
    if (!proto.IsEmpty())
        m_userProfile.ParseBase64(proto);
}

void CGlobalInfo::SetPacList(const CMyString& text)
{
    CAutoFunTrace trace(L"CGlobalInfo::SetPacList");
    BeforeReply();
    ApplyPacList(text);
    m_userSettingFile.NoteReply();
}

void CGlobalInfo::BeforeReply()
{
    UserSettingContent content;
    if (m_userSettingFile.BeforeReply(content))
        TakeUserSetting(content);
}

void CGlobalInfo::ApplyPacList(const CMyString& text)
{
    // The held list is dropped before parsing, so a refused text ends with no list and an empty
    // m_pacText.
    m_pacList.reset();
    m_settingJson.Empty();
    auto list = std::make_unique<PacMeetingList>();
    // A text over kMaxPacTextLength is only logged and is never parsed, ending the same way as a
    // failed parse.
    if (text.GetLength() > kMaxPacTextLength)
        LOG_ERROR << L"a conference list of " << text.GetLength() << L" characters is not read";
    else if (list->Parse(text, LoadString(kPacAndWordStringId)))
    {
        // The text is kept only together with a list that parsed, so m_pacText and m_pacList
        // always agree.
        m_pacText = text;
        m_pacList = std::move(list);
        return;
    }
    m_pacText.Empty();
}

CMyString CGlobalInfo::GetUserSettingJson() const
{
    // The cache is rebuilt only after a setter emptied it; mutable lets this const getter fill it.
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
    // The test folder wins; otherwise the per-user product path is used, or an empty path when
    // that lookup fails.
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

void CGlobalInfo::SetUserSettingFileAccess(ISeenFileStore* access)
{
    m_userSettingFile.SetStore(access ? *access : *m_userSettingDisk);
}

void CGlobalInfo::LoadUserSetting()
{
    CAutoFunTrace trace(L"CGlobalInfo::LoadUserSetting");
    UserSettingContent content;
    // When the file supplies nothing, the proto is still parsed again from whatever profile text
    // is held.
    if (m_userSettingFile.Load(content))
        TakeUserSetting(content);
    else
        ParseProfileProto();
}

void CGlobalInfo::TakeUserSetting(const UserSettingContent& content)
{
    // Each part is taken only when present, so a file holding just a profile keeps the held
    // conference list.
    if (content.hasProfile)
    {
        m_profileText = content.profile;
        m_settingJson.Empty();
        m_userConfig.Parse(m_profileText);
    }
    if (content.hasPac)
        ApplyPacList(content.pac);
    // Unlike ApplyProfile, taking a file's profile does not clear the conference list; the proto
    // is parsed once after both parts.
    ParseProfileProto();
}

void CGlobalInfo::SaveUserSetting()
{
    CAutoFunTrace trace(L"CGlobalInfo::SaveUserSetting");
    UserSettingContent content;
    // Content the file may still supply is taken first, so the text written includes it.
    if (m_userSettingFile.BeforeSave(content))
        TakeUserSetting(content);
    m_userSettingFile.Write(GetUserSettingJson());
}

bool CGlobalInfo::LoadAlternateHosts(std::vector<BuddyInfo>& hosts) const
{
    CAutoFunTrace trace(L"CGlobalInfo::LoadAlternateHosts");
    CDiskFileStore disk(GetDataFilePath(kAlternateHostsFileName), kMaxAlternateHostsFileBytes);
    CSeenFile file(disk);
    CMyString text;
    const FileReadResult read = file.Read(text);
    // A file that is too large or unreadable leaves hosts untouched; a missing one reads as an
    // empty list and succeeds.
    if (read == FileReadResult::TooLarge || read == FileReadResult::Unreadable)
        return false;
    if (read == FileReadResult::Absent)
        text = L"[]";
    Json::Value saved;
    // Valid JSON that is not a list fails here too, while SaveAlternateHosts sets aside only text
    // that is not JSON at all.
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
    // With nothing pending, the file is not even read.
    if (m_pendingHosts.empty())
        return false;
    CDiskFileStore disk(GetDataFilePath(kAlternateHostsFileName), kMaxAlternateHostsFileBytes);
    CSeenFile file(disk);
    CMyString text;
    switch (file.Read(text))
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
        // every save: it is kept aside and the list starts afresh; one that stays is left as it is.
        if (!file.SetAside())
            return false;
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
    // When every pending host is already saved or unusable, the call succeeds without writing.
    if (!appended)
        return true;
    // SavedHostsOf has already dropped the unusable entries, so the write below removes them from
    // the file.
    if (skipped > 0)
        LOG_WARNING << skipped << L" saved alternative hosts are not usable: they are not written again";
    // Trimming comes after appending, so the oldest saved hosts go first and the new ones survive.
    KeepNewestHosts(hosts);
    // Written only over the list read above: one another program wrote meanwhile is read at the next save.
    if (file.Write(WriteCompactJsonText(HostListJson(hosts))) != SeenFileChange::Done)
    {
        LOG_ERROR << L"the alternative hosts cannot be written; they stay pending";
        return false;
    }
    return true;
}

bool CGlobalInfo::GetForceIncludeUrlInLocation() const
{
    // force starts at 1, so the result is on unless the read stores 0.
    DWORD force = 1;
    RegGetDWORD(HKEY_CURRENT_USER, kPluginKey, kForceIncludeUrlValue, &force);
    return force != 0;
}

void CGlobalInfo::SetForceIncludeUrlInLocation(bool force) const
{
    RegSetDWORD(HKEY_CURRENT_USER, kPluginKey, kForceIncludeUrlValue, force ? 1 : 0);
}
