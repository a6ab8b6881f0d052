// Shared by the tests of the add-in's global state: a recording user-profile proxy in place of the
// scheduling component's, the user configuration texts it answers (profile and personal audio
// conferences), a fixed clock, the add-in's well-known settings (registry values and the per-user
// cache file) saved before a test and restored after it, and a folder that plays the add-in's with
// the recording launcher in it.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <json/value.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "addin/core/TimeHelpers.h"
#include "addin/tests/AddinTestSupport.h"
#include "addin/core/UserProfileProxy.h"
#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "platform/Handles.h"
#include "platform/atl/Atl.h"
#include "records/JsonText.h"
#include "testing/RecordsTestSupport.h"
#include "support/Paths.h"
#include "testing/Scratch.h"
#include "testing/launcher/LauncherRecorder.h"

namespace addin_tests
{

// What every recording proxy did, and what they answer.
struct ProxyRecord
{
    std::vector<std::wstring>
        calls;                  // "Create", "Init", "GetUserConfig", "StartGet silent", "Uninit", "Release"
    CMyString config;           // what GetUserConfig answers
    bool startGetAnswer = true; // whether StartGet reports S_OK
    int alive = 0;

    size_t Count(const std::wstring& call) const
    {
        size_t n = 0;
        for (const std::wstring& made : calls)
            n += made == call ? 1 : 0;
        return n;
    }
};
inline ProxyRecord g_proxyRecord;

class CRecordingProfileProxy : public CComObjectRootEx<CComSingleThreadModel>, public IUserProfileProxy
{
public:
    BEGIN_COM_MAP(CRecordingProfileProxy)
    COM_INTERFACE_ENTRY_IID(IID_IUnknown, IUserProfileProxy)
    END_COM_MAP()

    CRecordingProfileProxy() { ++g_proxyRecord.alive; }
    ~CRecordingProfileProxy()
    {
        --g_proxyRecord.alive;
        g_proxyRecord.calls.push_back(L"Release");
    }

    void Init() override { g_proxyRecord.calls.push_back(L"Init"); }
    void Uninit() override { g_proxyRecord.calls.push_back(L"Uninit"); }
    bool StartGet(bool interactive) override
    {
        g_proxyRecord.calls.push_back(interactive ? L"StartGet interactive" : L"StartGet silent");
        return g_proxyRecord.startGetAnswer;
    }
    CMyString GetUserConfig() override
    {
        g_proxyRecord.calls.push_back(L"GetUserConfig");
        return g_proxyRecord.config;
    }

    static HRESULT Create(IUserProfileProxy** out)
    {
        CComObject<CRecordingProfileProxy>* made = nullptr;
        HRESULT hr = CComObject<CRecordingProfileProxy>::CreateInstance(&made);
        if (FAILED(hr))
            return hr;
        made->AddRef();
        *out = made;
        g_proxyRecord.calls.push_back(L"Create");
        return S_OK;
    }
};

// The recording proxy in place of the add-in's own for the life of the object; the record starts
// empty.
class CProxySeam
{
public:
    CProxySeam() : m_previous(SetUserProfileProxyFactory(&CRecordingProfileProxy::Create))
    {
        g_proxyRecord = ProxyRecord();
    }
    ~CProxySeam() { SetUserProfileProxyFactory(m_previous); }
    CProxySeam(const CProxySeam&) = delete;
    CProxySeam& operator=(const CProxySeam&) = delete;

private:
    UserProfileProxyFactory m_previous;
};

// The base64 Response text with one personal audio conference per name.
inline CMyString PacText(const std::vector<std::string>& names)
{
    namespace pb = com::vandrel::webapp::proto;
    pb::Response response;
    response.set_field_1(0);
    for (const std::string& name : names)
    {
        pb::PACMeeting* meeting = response.mutable_pac_info()->add_pac_meetings();
        meeting->set_txt(name);
        meeting->set_meeting_number(1000 + static_cast<int64_t>(name.size()));
    }
    return Base64Text(response);
}

// The profile JSON text: its "proto" is the base64 UserProfile with that user identifier.
inline std::string ProfileJson(const std::string& userId, const std::string& personalMeetingId = "")
{
    namespace pb = com::vandrel::webapp::proto;
    pb::UserProfile profile;
    profile.set_user_id(userId);
    Json::Value root(Json::objectValue);
    root["proto"] = Base64Text(profile).ToUtf8();
    if (!personalMeetingId.empty())
        root["roomMeetingId"] = personalMeetingId;
    return WriteCompactJson(root);
}

// The user configuration {"profile", "pac"} as the scheduling component writes it.
inline CMyString UserConfigText(const std::string& profileJson, const CMyString& pac)
{
    Json::Value root(Json::objectValue);
    root["profile"] = profileJson;
    root["pac"] = pac.ToUtf8();
    return WriteCompactJsonText(root);
}

// A fixed UTC clock for the add-in (NowUnixTime) for the life of the object.
class CFixedClock
{
public:
    explicit CFixedClock(int64_t unixSeconds) : m_previous(SetUtcClock(&Now)) { Set(unixSeconds); }
    ~CFixedClock() { SetUtcClock(m_previous); }
    CFixedClock(const CFixedClock&) = delete;
    CFixedClock& operator=(const CFixedClock&) = delete;

    static void Set(int64_t unixSeconds) { UnixTimeToSystemTime(&unixSeconds, &s_now); }

private:
    static void Now(SYSTEMTIME* now) { *now = s_now; }

    static inline SYSTEMTIME s_now = {};
    UtcClock m_previous;
};

constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\Orvantel\\OutlookPlugin";

// A registry value as it was, put back (or deleted again) when the object goes.
class CSavedRegistryValue
{
public:
    CSavedRegistryValue(HKEY root, const wchar_t* name) : m_root(root), m_name(name)
    {
        DWORD size = 0;
        if (::RegGetValueW(m_root, kSettingsKey, m_name.c_str(), RRF_RT_ANY, &m_type, nullptr, &size) ==
            ERROR_SUCCESS)
        {
            m_data.resize(size);
            m_existed = ::RegGetValueW(m_root, kSettingsKey, m_name.c_str(), RRF_RT_ANY, &m_type,
                                       m_data.empty() ? nullptr : m_data.data(), &size) == ERROR_SUCCESS;
        }
        Delete();
    }
    ~CSavedRegistryValue()
    {
        if (m_existed)
            ::RegSetKeyValueW(m_root, kSettingsKey, m_name.c_str(), m_type, m_data.data(),
                              static_cast<DWORD>(m_data.size()));
        else
            Delete();
    }
    CSavedRegistryValue(const CSavedRegistryValue&) = delete;
    CSavedRegistryValue& operator=(const CSavedRegistryValue&) = delete;

    void Delete() { ::RegDeleteKeyValueW(m_root, kSettingsKey, m_name.c_str()); }
    bool SetDword(DWORD value)
    {
        return ::RegSetKeyValueW(m_root, kSettingsKey, m_name.c_str(), REG_DWORD, &value, sizeof(value)) ==
               ERROR_SUCCESS;
    }
    bool SetText(const wchar_t* text)
    {
        return ::RegSetKeyValueW(m_root, kSettingsKey, m_name.c_str(), REG_SZ, text,
                                 static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    bool SetInt64(int64_t value)
    {
        return ::RegSetKeyValueW(m_root, kSettingsKey, m_name.c_str(), REG_BINARY, &value, sizeof(value)) ==
               ERROR_SUCCESS;
    }
    // The 8-byte value, or `missing` when there is none.
    int64_t ReadInt64(int64_t missing) const
    {
        int64_t value = 0;
        DWORD size = sizeof(value);
        return ::RegGetValueW(m_root, kSettingsKey, m_name.c_str(), RRF_RT_REG_BINARY, nullptr, &value,
                              &size) == ERROR_SUCCESS &&
                       size == sizeof(value)
                   ? value
                   : missing;
    }

private:
    HKEY m_root;
    std::wstring m_name;
    DWORD m_type = 0;
    std::vector<BYTE> m_data;
    bool m_existed = false;
};

// The add-in's settings that a test may change, all missing at first.
struct SavedSettings
{
    CSavedRegistryValue machineAutoUpdate{HKEY_LOCAL_MACHINE, L"autoUpdate"};
    CSavedRegistryValue userAutoUpdate{HKEY_CURRENT_USER, L"autoUpdate"};
    CSavedRegistryValue lastCheck{HKEY_CURRENT_USER, L"lastCheckVersionTime"};
    CSavedRegistryValue syncPresence{HKEY_LOCAL_MACHINE, L"syncPresence"};
    CSavedRegistryValue forcePlaintext{HKEY_LOCAL_MACHINE, L"forcePlaintext"};
    CSavedRegistryValue forceUrl{HKEY_CURRENT_USER, L"forceIncludeUrlInLocation"};
};

// A file of the per-user data folder as it was, put back (or removed) when the object goes.
class CSavedDataFile
{
public:
    explicit CSavedDataFile(const wchar_t* name)
    {
        wchar_t path[MAX_PATH] = {};
        GetAppDataProductPath(name, path);
        m_path = path;
        std::ifstream file(m_path, std::ios::binary);
        m_existed = file.good();
        if (m_existed)
            m_data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        file.close();
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    ~CSavedDataFile()
    {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
        if (m_existed)
            Write(m_data);
    }
    CSavedDataFile(const CSavedDataFile&) = delete;
    CSavedDataFile& operator=(const CSavedDataFile&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    void Write(const std::string& bytes) const
    {
        std::ofstream file(m_path, std::ios::binary | std::ios::trunc);
        file << bytes;
    }
    std::string Read() const
    {
        std::ifstream file(m_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_path;
    bool m_existed = false;
    std::string m_data;
};

// A folder that plays the add-in's: a module loaded from it (a copy of the resource library), to be
// given to the global state's first Init, and the recording launcher beside it.
class CAddinFolder
{
public:
    CAddinFolder()
    {
        const std::wstring module = m_folder.Path(L"Locator.dll");
        if (::CopyFileW((ProgramFolder() + L"\\Quarn.dll").c_str(), module.c_str(), FALSE))
            m_module.Reset(::LoadLibraryW(module.c_str()));
        m_ready = m_module && m_launcher.InstallInto(m_folder.Path());
    }
    CAddinFolder(const CAddinFolder&) = delete;
    CAddinFolder& operator=(const CAddinFolder&) = delete;

    bool IsReady() const { return m_ready; }
    HMODULE Module() const { return m_module.Get(); }
    std::wstring Path(const wchar_t* sub = nullptr) const { return m_folder.Path(sub); }
    testing_support::CLauncherRecorder& Launcher() { return m_launcher; }

private:
    testing_support::CScratchFolder m_folder{L"addin_folder"};
    CLibraryHandle m_module;
    testing_support::CLauncherRecorder m_launcher;
    bool m_ready = false;
};

} // namespace addin_tests
