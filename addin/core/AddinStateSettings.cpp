// The add-in's process-wide state: registry settings, the daily update check, the cache of
// Exchange-to-SMTP addresses and the meeting client's error messages.
#include "addin/core/AddinState.h"

#include <json/value.h>

#include "addin/core/TimeHelpers.h"
#include "records/JsonText.h"
#include "support/Log.h"
#include "support/MessageBoxSeam.h"
#include "support/Paths.h"
#include "support/Process.h"
#include "support/Registry.h"

namespace
{
constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\Orvantel\\OutlookPlugin";
constexpr wchar_t kLastCheckValue[] = L"lastCheckVersionTime";
constexpr wchar_t kLauncher[] = L"Brevik.exe";
constexpr wchar_t kEx2SmtpFile[] = L"ex2smtp.json";
constexpr int64_t kSecondsPerDay = 86400;
constexpr UINT kCaptionText = 101;
// Reads and writes of the address cache one save makes while another program keeps writing it.
constexpr int kAddressCacheSaveAttempts = 2;

DWORD ReadSetting(HKEY root, const wchar_t* name, DWORD whenMissing)
{
    DWORD value = whenMissing;
    RegGetDWORD(root, kSettingsKey, name, &value);
    return value;
}

int64_t ReadLastCheckTime()
{
    BYTE bytes[8] = {};
    RegGetBinary(HKEY_CURRENT_USER, kSettingsKey, kLastCheckValue, bytes, sizeof(bytes));
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return static_cast<int64_t>(value);
}

void WriteLastCheckTime(int64_t time)
{
    BYTE bytes[8] = {};
    const uint64_t value = static_cast<uint64_t>(time);
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<BYTE>(value >> (8 * i));
    RegSetBinary(HKEY_CURRENT_USER, kSettingsKey, kLastCheckValue, bytes, sizeof(bytes));
}

CMyString Ex2SmtpPath()
{
    wchar_t path[MAX_PATH] = {};
    if (GetAppDataProductPath(kEx2SmtpFile, path) == 0)
        return CMyString();
    return CMyString(path);
}

// String identifiers of the texts for the meeting client's error codes; 0: no text.
UINT ErrorTextOf(int code)
{
    static const struct
    {
        int code;
        UINT text;
    } kTexts[] = {{1, 107},   {2, 105},   {3, 106},    {4, 108},    {6, 112},
                  {777, 104}, {999, 109}, {3001, 110}, {5003, 119}, {100006000, 119}};
    for (const auto& entry : kTexts)
    {
        if (entry.code == code)
            return entry.text;
    }
    return 0;
}
} // namespace

bool CAddinState::IsAutoUpdateEnabled() const
{
    CAutoFunTrace trace(L"CAddinState::IsAutoUpdateEnabled");
    const bool enabled = ReadSetting(HKEY_LOCAL_MACHINE, L"autoUpdate", 1) != 0 &&
                         ReadSetting(HKEY_CURRENT_USER, L"autoUpdate", 1) != 0;
    LOG_INFO << (enabled ? L"Enabled auto update" : L"Disabled auto update");
    return enabled;
}

bool CAddinState::IsSyncPresence() const
{
    CAutoFunTrace trace(L"CAddinState::IsSyncPresence");
    const bool enabled = ReadSetting(HKEY_LOCAL_MACHINE, L"syncPresence", 1) != 0;
    LOG_INFO << (enabled ? L"Enabled sync presence" : L"Disabled sync presence");
    return enabled;
}

bool CAddinState::IsForcePlaintext() const
{
    CAutoFunTrace trace(L"CAddinState::IsForcePlaintext");
    const bool plain = ReadSetting(HKEY_LOCAL_MACHINE, L"forcePlaintext", 0) != 0;
    LOG_INFO << (plain ? L"force invite with plain text" : L"invite as Outlook supported");
    return plain;
}

bool CAddinState::IsForceIncludeUrlInLocation() const
{
    CAutoFunTrace trace(L"CAddinState::IsForceIncludeUrlInLocation");
    return ReadSetting(HKEY_CURRENT_USER, L"forceIncludeUrlInLocation", 0) != 0;
}

void CAddinState::CheckForUpdateIfDue()
{
    CAutoFunTrace trace(L"CAddinState::CheckForUpdateIfDue");
    if (!IsAutoUpdateEnabled())
        return;
    const int64_t last = ReadLastCheckTime();
    int64_t now = 0;
    NowUnixTime(&now);
    // A time in the future (the clock was set back) counts as due, or no check would run until
    // the clock caught up with it.
    // Compared without subtracting the stored value: any 64-bit value (INT64_MIN included) may be there.
    if (last < now - kSecondsPerDay || now < last)
        CheckForUpdate(false);
}

void CAddinState::CheckForUpdate(bool promptUpToDate)
{
    CAutoFunTrace trace(L"CAddinState::CheckForUpdate");
    int64_t now = 0;
    NowUnixTime(&now);
    WriteLastCheckTime(now);
    CMyString folder;
    GetModuleRelativePath(GetAddinModule(), kLauncher, folder);
    RemoveFileSpec(folder);
    const wchar_t* parameters = promptUpToDate ? L"/CheckForUpdate /PromptUpToDate" : L"/CheckForUpdate";
    if (LaunchProcess(folder, kLauncher, parameters, false) == 0)
        LOG_WARNING << L"cannot start " << kLauncher << L" in " << folder.GetString();
}

bool CAddinState::LoadEx2Smtp(const CMyString& exchangeAddress, std::vector<CMyString>& smtpAddresses) const
{
    CAutoFunTrace trace(L"CAddinState::LoadEx2Smtp");
    // Reading needs no folders made: the path found once serves every window that opens.
    if (m_addressCachePath.IsEmpty())
        m_addressCachePath = Ex2SmtpPath();
    const CMyString path = m_addressCachePath;
    if (path.IsEmpty())
        return false;
    const CJsonFileCache::Content& cache = m_addressCache.Read(path);
    if (cache.state != CJsonFileCache::Object)
        return false;
    const Json::Value* node = FindMember(cache.root, exchangeAddress.ToUtf8().c_str());
    if (!node || !node->isArray() || node->empty())
        return false;
    for (const Json::Value& address : *node)
        smtpAddresses.push_back(ReadText(address));
    return true;
}

bool CAddinState::SaveEx2Smtp(const CMyString& exchangeAddress,
                              const std::vector<CMyString>& smtpAddresses) const
{
    CAutoFunTrace trace(L"CAddinState::SaveEx2Smtp");
    const CMyString path = Ex2SmtpPath();
    if (path.IsEmpty())
        return false;
    m_addressCachePath = path;
    Json::Value addresses(Json::arrayValue);
    for (const CMyString& address : smtpAddresses)
        addresses.append(address.ToUtf8());
    // Another program may write the cache between the read and the write: its entries are read again
    // and kept, once more at most; after that the cache is left as it is.
    for (int attempt = 0; attempt < kAddressCacheSaveAttempts; ++attempt)
    {
        Json::Value root;
        if (!AddressCacheToExtend(path, root))
            return false;
        root[exchangeAddress.ToUtf8()] = addresses;
        const SeenFileChange change = m_addressCache.Write(path, root);
        if (change != SeenFileChange::NotAsSeen)
            return change == SeenFileChange::Done;
    }
    return false;
}

bool CAddinState::AddressCacheToExtend(const CMyString& path, Json::Value& root) const
{
    root = Json::Value(Json::objectValue);
    const CJsonFileCache::Content& cache = m_addressCache.Read(path);
    switch (cache.state)
    {
    case CJsonFileCache::Missing:
        return true;
    case CJsonFileCache::Garbled:
    case CJsonFileCache::TooLarge:
        // A cut or garbled cache would refuse every save: it is kept aside and starts afresh; one
        // that cannot be moved aside is left as it is.
        return m_addressCache.SetAside(path);
    case CJsonFileCache::Object:
        root = cache.root;
        return true;
    default:
        return false;
    }
}

void CAddinState::PopupError(int code)
{
    CAutoFunTrace trace(L"CAddinState::PopupError");
    if (code == 0)
        return;
    const UINT text = ErrorTextOf(code);
    const CMyString message = text ? Resources().LoadString(text) : CMyString();
    const CMyString caption = Resources().LoadString(kCaptionText);
    ShowMessageBox(::GetActiveWindow(), message, caption, MB_OK);
}
