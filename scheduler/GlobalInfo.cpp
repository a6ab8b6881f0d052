#include "scheduler/GlobalInfo.h"

#include "options/ImageEx.h"

#include "platform/atl/AtlModule.h"
#include "scheduler/OstrelModule.h"
#include "scheduler/TickGetUserProfile.h"
#include "scheduler/records/JsonText.h"
#include "support/FileReplace.h"
#include "support/Log.h"
#include "support/MeetingClient.h"
#include "support/Paths.h"
#include "support/Registry.h"

#include <gdiplus.h>

namespace
{

constexpr wchar_t kResourceLibraryName[] = L"Quarn.dll";
constexpr wchar_t kUserSettingFileName[] = L"userSetting.json";
constexpr wchar_t kAlternateHostsFileName[] = L"alternateHosts.json";
constexpr wchar_t kPluginKey[] = L"SOFTWARE\\Orvantel\\OutlookPlugin";
constexpr wchar_t kForceIncludeUrlValue[] = L"forceIncludeUrlInLocation";

// The text of a string member; empty when it is missing.
CMyString MemberText(const Json::Value& object, const char* name)
{
    const Json::Value* value = FindMember(object, name);
    return value ? ReadText(*value) : CMyString();
}

bool HasEmail(const Json::Value& hosts, const CMyString& email)
{
    for (const Json::Value& host : hosts)
    {
        if (MemberText(host, "email").CompareNoCase(email.GetString()) == 0)
            return true;
    }
    return false;
}

// The file's text, or fallback when the file is missing or empty.
CMyString ReadFileText(const CMyString& path, const wchar_t* fallback)
{
    CMyString text(fallback);
    if (!path.IsEmpty())
        text.ReadFromFile(path.GetString());
    return text;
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

bool CGlobalInfo::FetchUserProfile(HWND parent)
{
    CAutoFunTrace trace(L"CGlobalInfo::FetchUserProfile");
    CTickGetUserProfile fetch(*this);
    fetch.Action(parent);
    return !m_profileText.IsEmpty();
}

void CGlobalInfo::SetProfile(const CMyString& text)
{
    CAutoFunTrace trace(L"CGlobalInfo::SetProfile");
    // Another user's profile: that user's conference list goes first.
    if (!text.IsEmpty() && !m_profileText.IsEmpty() && text != m_profileText)
        SetPacList(CMyString());
    m_profileText = text;
    m_settingJson.Empty();
    m_userConfig.Parse(m_profileText);
    ParseProfileProto();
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
    m_pacList.reset();
    m_settingJson.Empty();
    auto list = std::make_unique<PacMeetingList>();
    if (list->Parse(text, LoadString(kPacAndWordStringId)))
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
    const CMyString text = ReadFileText(path, L"");
    Json::Value setting;
    if (!text.IsEmpty() && !ParseJson(text, setting))
    {
        // A cut or garbled file is kept for inspection; the next save writes a whole one.
        SetFileAside(path.GetString());
    }
    else if (!text.IsEmpty())
    {
        if (FindMember(setting, "profile"))
        {
            m_profileText = MemberText(setting, "profile");
            m_settingJson.Empty();
            m_userConfig.Parse(m_profileText);
        }
        if (FindMember(setting, "pac"))
            SetPacList(MemberText(setting, "pac"));
    }
    ParseProfileProto();
}

void CGlobalInfo::SaveUserSetting() const
{
    CAutoFunTrace trace(L"CGlobalInfo::SaveUserSetting");
    const CMyString path = GetDataFilePath(kUserSettingFileName);
    if (path.IsEmpty() || !GetUserSettingJson().WriteToFile(path.GetString()))
        LOG_ERROR << L"the user settings cannot be written";
}

void CGlobalInfo::LoadAlternateHosts(std::vector<BuddyInfo>& hosts) const
{
    CAutoFunTrace trace(L"CGlobalInfo::LoadAlternateHosts");
    const CMyString text = ReadFileText(GetDataFilePath(kAlternateHostsFileName), L"[]");
    Json::Value saved;
    if (!ParseJson(text, saved) || !saved.isArray())
        return;
    hosts.clear();
    for (const Json::Value& host : saved)
        hosts.push_back(BuddyInfo{MemberText(host, "displayName"), MemberText(host, "email")});
}

bool CGlobalInfo::SaveAlternateHosts()
{
    CAutoFunTrace trace(L"CGlobalInfo::SaveAlternateHosts");
    if (m_pendingHosts.empty())
        return false;
    const CMyString path = GetDataFilePath(kAlternateHostsFileName);
    Json::Value saved;
    if (!ParseJson(ReadFileText(path, L"[]"), saved))
    {
        // A file that is no JSON at all (cut by a failed write of an older version) would refuse
        // every save: it is kept aside and the list starts afresh.
        SetFileAside(path.GetString());
        saved = Json::Value(Json::arrayValue);
    }
    if (!saved.isArray())
        return false;
    bool appended = false;
    for (const BuddyInfo& host : m_pendingHosts)
    {
        if (HasEmail(saved, host.email))
            continue;
        Json::Value added(Json::objectValue);
        added["displayName"] = host.displayName.ToUtf8();
        added["email"] = host.email.ToUtf8();
        saved.append(added);
        appended = true;
    }
    if (appended && (path.IsEmpty() || !WriteCompactJsonText(saved).WriteToFile(path.GetString())))
        LOG_ERROR << L"the alternative hosts cannot be written";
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
