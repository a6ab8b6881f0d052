#pragma once

// Shared by the installer tests: the registry places the custom actions write (saved and put back
// around each test, read as a table), an install folder with copies of the deliverables, the user's
// data files, and an installer session of the test package.

#include "platform/MsiHandle.h"
#include "support/MyString.h"
#include "support/Paths.h"
#include "testing/InstallerPackage.h"
#include "testing/RegistryTable.h"
#include "testing/Scratch.h"

#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace installer_test
{

using testing_support::RegistryPlace;
using testing_support::RegistryPlaces;
using testing_support::RegistryTable;

constexpr wchar_t kAddinKey[] = L"Software\\Microsoft\\Office\\Outlook\\Addins\\OVOutlookPlugin.OutlookConnector";
constexpr wchar_t kAddinsParent[] = L"Software\\Microsoft\\Office\\Outlook\\Addins";
constexpr wchar_t kDisabledItems16[] = L"Software\\Microsoft\\Office\\16.0\\Outlook\\Resiliency\\DisabledItems";
constexpr wchar_t kDisabledItems14[] = L"Software\\Microsoft\\Office\\14.0\\Outlook\\Resiliency\\DisabledItems";
constexpr wchar_t kDisabledItems12[] = L"Software\\Microsoft\\Office\\12.0\\Outlook\\Resiliency\\DisabledItems";
constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\Orvantel\\OutlookPlugin";
constexpr wchar_t kSipCommandKey[] = L"SOFTWARE\\Classes\\sip\\shell\\open\\command";
// Spelled as the table spells it: rows start with the place's path ("Software\\Microsoft\\Office").
constexpr wchar_t kLyncApplication15[] =
    L"Software\\Microsoft\\Office\\15.0\\Lync\\SessionManager\\Apps\\{A851C249-861B-46cd-B3F1-81E070EEB946}";
constexpr wchar_t kLyncApplicationCommunicator[] =
    L"SOFTWARE\\Microsoft\\Communicator\\SessionManager\\Apps\\{A851C249-861B-46cd-B3F1-81E070EEB946}";
constexpr wchar_t kAddinProgId[] = L"OVOutlookPlugin.OutlookConnector";
// The add-in library of this build's processor.
constexpr const wchar_t* kAddinLibrary = sizeof(void*) == 8 ? L"Mernow64.dll" : L"Mernow.dll";

using testing_support::InstallerActionPlaces;
using testing_support::ProgramFolder;

inline RegistryTable ReadActionTable()
{
    return testing_support::ReadRegistryTable(InstallerActionPlaces());
}

inline bool SetText(HKEY root, const wchar_t* key, const wchar_t* name, const std::wstring& text, REGSAM view = 0)
{
    CRegKeyHandle opened;
    HKEY created = nullptr;
    if (RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &created, nullptr) !=
        ERROR_SUCCESS)
        return false;
    opened.Reset(created);
    return RegSetValueExW(opened.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

inline bool SetDword(HKEY root, const wchar_t* key, const wchar_t* name, DWORD value)
{
    return RegSetKeyValueW(root, key, name, REG_DWORD, &value, sizeof(value)) == ERROR_SUCCESS;
}

inline bool SetBinary(HKEY root, const wchar_t* key, const wchar_t* name, const std::vector<BYTE>& data)
{
    return RegSetKeyValueW(root, key, name, REG_BINARY, data.data(), static_cast<DWORD>(data.size())) ==
           ERROR_SUCCESS;
}

inline bool CreateKey(HKEY root, const wchar_t* key, REGSAM view = 0)
{
    HKEY created = nullptr;
    if (RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &created, nullptr) !=
        ERROR_SUCCESS)
        return false;
    CRegKeyHandle owned(created);
    return true;
}

// The data of a host's disabled-items entry: type 1 (an add-in), the byte lengths of the two texts
// with their terminators, the library's path and the add-in's name.
inline std::vector<BYTE> DisabledItemData(const std::wstring& path, const std::wstring& name)
{
    std::vector<BYTE> data;
    auto number = [&](DWORD value) {
        const BYTE* bytes = reinterpret_cast<const BYTE*>(&value);
        data.insert(data.end(), bytes, bytes + sizeof(value));
    };
    auto text = [&](const std::wstring& value) {
        const BYTE* bytes = reinterpret_cast<const BYTE*>(value.c_str());
        data.insert(data.end(), bytes, bytes + (value.size() + 1) * sizeof(wchar_t));
    };
    number(1);
    number(static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
    number(static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t)));
    text(path);
    text(name);
    return data;
}

// A host's disabled-items entry that is the library's path as plain wide text, with its terminator.
inline std::vector<BYTE> WideTextData(const std::wstring& text)
{
    const BYTE* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    return std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
}

// The registry as the actions find it on a machine with the host and Lync: the shared parents exist
// (so the table shows that they are kept), the disabled-items lists hold our entries (in two layouts,
// of two host versions) and other add-ins' (one of a library whose name starts with ours), and the
// add-in has settings. Put back when the object goes.
class CActionRegistry
{
public:
    CActionRegistry()
    {
        for (const RegistryPlace& place : InstallerActionPlaces())
            testing_support::DeleteRegistryPlace(place);
        for (REGSAM view : {REGSAM(0), REGSAM(KEY_WOW64_64KEY)})
            CreateKey(HKEY_LOCAL_MACHINE, kAddinsParent, view);
        CreateKey(HKEY_CURRENT_USER, kAddinsParent);
        for (REGSAM view : {REGSAM(0), REGSAM(KEY_WOW64_64KEY), REGSAM(KEY_WOW64_32KEY)})
        {
            CreateKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Office\\15.0\\Lync\\SessionManager\\Apps", view);
            CreateKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Communicator\\SessionManager\\Apps", view);
        }
        CreateKey(HKEY_CURRENT_USER, L"Software\\Microsoft\\Office\\15.0\\Outlook\\Resiliency\\DisabledItems");
        SetBinary(HKEY_CURRENT_USER, kDisabledItems16, L"2F3A01",
                  DisabledItemData(L"c:\\program files\\other\\otheraddin.dll", L"Other add-in"));
        SetBinary(HKEY_CURRENT_USER, kDisabledItems16, L"5B1C02",
                  DisabledItemData(L"C:\\Program Files\\Orvantel\\Mernow64.dll", L"Orvantel Meetings for Outlook"));
        SetBinary(HKEY_CURRENT_USER, kDisabledItems14, L"6D2E04",
                  WideTextData(L"C:\\Program Files\\Other\\MernowSync.dll"));
        SetBinary(HKEY_CURRENT_USER, kDisabledItems12, L"1A0C03",
                  WideTextData(L"C:\\Program Files\\Orvantel\\Mernow.dll"));
        SetDword(HKEY_CURRENT_USER, kSettingsKey, L"autoUpdate", 1);
        SetDword(HKEY_LOCAL_MACHINE, kSettingsKey, L"syncPresence", 1);
    }

    // Makes this command the user's sip: handler.
    static void SetSipHandler(const std::wstring& command)
    {
        SetText(HKEY_CURRENT_USER, kSipCommandKey, L"", command);
    }

private:
    testing_support::CSavedRegistryTrees m_saved{InstallerActionPlaces()};
};

// The user's data folder of the add-in with a saved meeting-options default, one per user and an
// unrelated file; everything there is put back when the object goes.
class CUserDataFiles
{
public:
    static constexpr const wchar_t* kNames[] = {L"defaultSetting.json", L"defaultSetting_user@example.com.json",
                                                L"userSetting.json", L"alternateHosts.json"};

    CUserDataFiles()
    {
        CMyString folder;
        GetAppDataFolder(folder);
        AppendPath(folder, AppDataProductFolderName);
        m_folder = folder.GetString();
        std::error_code ignored;
        std::filesystem::create_directories(m_folder, ignored);
        for (const wchar_t* name : kNames)
        {
            const std::filesystem::path path = m_folder / name;
            std::ifstream file(path, std::ios::binary);
            if (file)
                m_saved[name] = std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            file.close();
            std::ofstream(path, std::ios::binary | std::ios::trunc) << "{}";
        }
    }
    ~CUserDataFiles()
    {
        std::error_code ignored;
        for (const wchar_t* name : kNames)
        {
            const std::filesystem::path path = m_folder / name;
            std::filesystem::remove(path, ignored);
            auto saved = m_saved.find(name);
            if (saved != m_saved.end())
                std::ofstream(path, std::ios::binary | std::ios::trunc) << saved->second;
        }
    }
    CUserDataFiles(const CUserDataFiles&) = delete;
    CUserDataFiles& operator=(const CUserDataFiles&) = delete;

    // The names of kNames that exist now.
    std::vector<std::wstring> Present() const
    {
        std::vector<std::wstring> present;
        for (const wchar_t* name : kNames)
            if (std::filesystem::exists(m_folder / name))
                present.push_back(name);
        return present;
    }

private:
    std::filesystem::path m_folder;
    std::map<std::wstring, std::string> m_saved;
};

// A scratch install folder with copies of the built deliverables that the tests name.
class CInstallFolder
{
public:
    explicit CInstallFolder(std::initializer_list<const wchar_t*> files)
    {
        for (const wchar_t* file : files)
            m_ready = CopyFileW((ProgramFolder() + L"\\" + file).c_str(), m_folder.Path(file).c_str(), FALSE) &&
                      m_ready;
    }
    bool IsReady() const { return m_ready; }
    // The folder with a trailing backslash, as Windows Installer gives it.
    std::wstring Path() const { return m_folder.Path() + L"\\"; }
    std::wstring File(const wchar_t* name) const { return m_folder.Path(name); }

private:
    testing_support::CScratchFolder m_folder{L"ovinstall"};
    bool m_ready = true;
};

// A session of the test package, opened without running it, as a deferred action sees its install
// folder: "CustomActionData" holds the folder.
class CPackageSession
{
public:
    CPackageSession()
    {
        MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
        MSIHANDLE opened = 0;
        if (MsiOpenPackageW((ProgramFolder() + L"\\OvTestPackage.msi").c_str(), &opened) == ERROR_SUCCESS)
            m_handle.Reset(opened);
    }
    bool IsOpen() const { return m_handle.IsValid(); }
    MSIHANDLE Get() const { return m_handle.Get(); }
    bool SetActionData(const std::wstring& text)
    {
        return MsiSetPropertyW(m_handle.Get(), L"CustomActionData", text.c_str()) == ERROR_SUCCESS;
    }

private:
    CMsiHandle m_handle;
};

// The library registered for the add-in's connector class; "" when there is none.
inline std::wstring RegisteredAddinServer()
{
    wchar_t clsid[64] = {};
    DWORD size = sizeof(clsid);
    const std::wstring progIdClass = std::wstring(kAddinProgId) + L"\\CLSID";
    if (RegGetValueW(HKEY_CLASSES_ROOT, progIdClass.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, clsid, &size) !=
        ERROR_SUCCESS)
        return L"";
    wchar_t path[MAX_PATH] = {};
    size = sizeof(path);
    const std::wstring server = std::wstring(L"CLSID\\") + clsid + L"\\InprocServer32";
    if (RegGetValueW(HKEY_CLASSES_ROOT, server.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, path, &size) !=
        ERROR_SUCCESS)
        return L"";
    return path;
}

// Table lines sorted, one a line, as UTF-8 for readable failures.
inline std::string SortedText(std::vector<std::wstring> lines)
{
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::wstring& line : lines)
        text += CMyString(line.c_str()).ToUtf8() + "\n";
    return text;
}

// The rows of the add-in key in the three places it is written, with this friendly name. The
// machine's own view of a 32-bit process is its 32-bit one, which the table shows under both names.
inline std::vector<std::wstring> AddinKeyRows(const wchar_t* mark, const std::wstring& friendlyName)
{
    std::vector<std::wstring> roots = {L"HKCU\\", L"HKLM(64)\\", L"HKLM\\"};
    if (sizeof(void*) == 4)
        roots.push_back(L"HKLM(32)\\");
    std::vector<std::wstring> rows;
    for (const std::wstring& root : roots)
    {
        const std::wstring key = root + kAddinKey;
        rows.push_back(std::wstring(mark) + L" " + key + L" = (key)");
        rows.push_back(std::wstring(mark) + L" " + key + L" : CommandLineSafe = REG_DWORD 0x0");
        rows.push_back(std::wstring(mark) + L" " + key + L" : Description = REG_SZ OVOutlookPlugin");
        rows.push_back(std::wstring(mark) + L" " + key + L" : FriendlyName = REG_SZ " + friendlyName);
        rows.push_back(std::wstring(mark) + L" " + key + L" : LoadBehavior = REG_DWORD 0x3");
    }
    return rows;
}

// What the Lync registration adds for an install folder (with its trailing backslash) while Lync's
// command is the sip: handler: the application key below both parents in every view, our launcher
// as the handler with Lync's command kept, and Lync's guard values (with their keys).
inline std::vector<std::wstring> LyncInstallRows(const std::wstring& folder, const std::wstring& lyncCommand)
{
    std::vector<std::wstring> rows;
    const std::wstring launcher = folder + L"brevik.exe";
    for (const wchar_t* root : {L"HKLM(32)\\", L"HKLM(64)\\", L"HKLM\\"})
        for (const wchar_t* key : {kLyncApplication15, kLyncApplicationCommunicator})
        {
            const std::wstring row = std::wstring(L"+ ") + root + key;
            rows.push_back(row + L" = (key)");
            rows.push_back(row + L" : SessionType = REG_DWORD 0x0");
            rows.push_back(row + L" : ApplicationInstallPath = REG_SZ " + launcher);
            rows.push_back(row + L" : Path = REG_SZ \"" + launcher +
                           L"\" /Invite \"Host=<%user-id%>\" \"Contacts=%contact-id%\"");
            rows.push_back(row + L" : Name = REG_SZ Orvantel Meetings");
            rows.push_back(row + L" : SmallIcon = REG_SZ " + folder + L"logo.ico");
        }
    const std::wstring sip = std::wstring(L"HKCU\\") + kSipCommandKey;
    rows.push_back(L"~ " + sip + L" : (default) = REG_SZ " + lyncCommand + L" -> REG_SZ \"" + launcher +
                   L"\" \"%1\"");
    rows.push_back(L"+ " + sip + L" : lyncbak = REG_SZ " + lyncCommand);
    for (const wchar_t* version : {L"15.0", L"16.0"})
    {
        const std::wstring key = std::wstring(L"HKCU\\Software\\Microsoft\\Office\\") + version + L"\\Lync";
        rows.push_back(L"+ " + key + L" = (key)");
        rows.push_back(L"+ " + key + L" : DisabledProtocolHandlerRegistrations = REG_DWORD 0x4");
    }
    return rows;
}

// What is left of the Lync registration after its removal: Lync's two option keys, emptied.
inline std::vector<std::wstring> LyncRemovalLeftovers()
{
    std::vector<std::wstring> rows;
    for (const wchar_t* version : {L"15.0", L"16.0"})
        rows.push_back(std::wstring(L"+ HKCU\\Software\\Microsoft\\Office\\") + version + L"\\Lync = (key)");
    return rows;
}

// The rows of the add-in's settings in the table, as removed.
inline std::vector<std::wstring> SettingsRemovedRows(const RegistryTable& before)
{
    std::vector<std::wstring> rows;
    for (const auto& [row, data] : before)
        if (row.find(std::wstring(L"\\") + kSettingsKey) != std::wstring::npos)
            rows.push_back(L"- " + row + L" = " + data);
    return rows;
}

// Our entries of the host's disabled-items lists, as removed.
inline std::vector<std::wstring> OurDisabledItemsRemovedRows(const RegistryTable& before)
{
    std::vector<std::wstring> rows;
    for (const std::wstring& row : {std::wstring(L"HKCU\\") + kDisabledItems16 + L" : 5B1C02",
                                    std::wstring(L"HKCU\\") + kDisabledItems12 + L" : 1A0C03"})
        rows.push_back(L"- " + row + L" = " + before.at(row));
    return rows;
}

} // namespace installer_test
