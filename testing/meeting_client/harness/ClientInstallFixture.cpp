#include "testing/meeting_client/harness/ClientInstallFixture.h"

#include "platform/atl/RegKey.h"
#include "support/Log.h"
#include "testing/meeting_client/harness/ClientProcess.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace meeting_client_testing
{

namespace
{

namespace fs = std::filesystem;

// Every read, write and delete in this file uses this subkey under HKEY_CURRENT_USER.
constexpr wchar_t kUninstallEntry[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrvantelMeetings";

bool UninstallEntryExists()
{
    CRegKey key;
    return key.Open(HKEY_CURRENT_USER, kUninstallEntry, KEY_READ) == ERROR_SUCCESS;
}

bool ReadValue(HKEY key, const std::wstring& name, std::wstring& text)
{
    // The buffer is zeroed and one wchar_t is held back from the size, so a value stored without
    // its terminator still ends in a null. With 2048 characters, at most 4094 bytes are read. The
    // value type is not checked, so any type is taken as text.
    wchar_t buffer[2048] = {};
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
        ERROR_SUCCESS)
        return false;
    // Assignment stops at the first null, so only the text up to the terminator is kept.
    text = buffer;
    return true;
}

bool WriteValue(HKEY key, const std::wstring& name, const std::wstring& text)
{
    // The size counts the terminating null: "abc" is written as (3 + 1) * 2 = 8 bytes.
    return RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// Maps a product version to the built module beside the test program: "3.7.40856.0" becomes
// "pastrel_3_7_40856_0.dll" in ProgramFolder().
std::wstring PastrelModule(const std::wstring& version)
{
    std::wstring name = version;
    std::replace(name.begin(), name.end(), L'.', L'_');
    return ProgramFolder() + L"pastrel_" + name + L".dll";
}

// Exact, case-sensitive comparison against the names the test asked to leave out.
bool Omitted(const ClientFolderOptions& options, const std::wstring& name)
{
    return std::find(options.omit.begin(), options.omit.end(), name) != options.omit.end();
}

bool CopyInto(const fs::path& folder, const std::wstring& name, const std::wstring& source)
{
    std::error_code error;
    // overwrite_existing lets a second call on an existing folder refresh the files. Failure is
    // reported through error instead of an exception.
    fs::copy_file(source, folder / name, fs::copy_options::overwrite_existing, error);
    return !error;
}

// Gives a Pastrel.dll that is not a module and therefore has no version resource. It is used when
// pastrelVersion is empty.
bool WriteNonModule(const fs::path& path)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << "not a module";
    return static_cast<bool>(file);
}

} // namespace

std::wstring CClientInstallFixture::ShellFolder(int csidl)
{
    wchar_t path[MAX_PATH + 1] = {};
    // With fCreate TRUE the shell creates the folder if it is missing. An empty result makes
    // AddClientFolder fail at once.
    if (!SHGetSpecialFolderPathW(nullptr, path, csidl, TRUE))
        return std::wstring();
    return path;
}

std::wstring CClientInstallFixture::TempFolder()
{
    wchar_t path[MAX_PATH + 1] = {};
    // The return value is not checked; on failure path stays zeroed and the result is empty.
    GetTempPathW(MAX_PATH, path);
    std::wstring folder(path);
    // GetTempPathW ends its path in a backslash; stripping it lets callers append "\\name" as they
    // do with ShellFolder.
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    return folder;
}

std::wstring CClientInstallFixture::AddClientFolder(const std::wstring& base,
                                                    const ClientFolderOptions& options)
{
    CAutoFunTrace trace("CClientInstallFixture::AddClientFolder");
    if (base.empty())
        return std::wstring();
    fs::path product = fs::path(base) / L"OrvantelMeetings";
    fs::path client = product / options.binName;
    std::error_code error;
    // Product comes before client because create_directory makes only one level. Folders that
    // already exist are skipped and not recorded, so Remove leaves them in place. The recorded
    // order lets Remove delete the client folder before the product folder.
    for (const fs::path& folder : {product, client})
    {
        if (fs::exists(folder, error))
            continue;
        // A folder made earlier in this call stays recorded, so Remove still deletes it after this
        // early return.
        if (!fs::create_directory(folder, error))
            return std::wstring();
        m_madeFolders.push_back(folder.wstring());
    }
    // Lorvane.dll and Dosrel.dll only need to be some real module, so both are copies of the
    // 3.7.40856 pastrel build.
    const std::wstring filler = PastrelModule(kPastrel3_7_40856);
    std::wstring program = options.programAsKivo ? L"Kivo.exe" : L"OrvantelMeetings.exe";
    bool ok = true;
    // The omit list is matched against the name chosen above, so with programAsKivo the test must
    // omit "Kivo.exe". The &= keeps trying the remaining copies after a failure; any failure
    // empties the result, and the files already copied stay until Remove.
    if (!Omitted(options, program))
        ok &= CopyInto(client, program, StandInProgram());
    for (const wchar_t* library : {L"Lorvane.dll", L"Dosrel.dll"})
    {
        if (!Omitted(options, library))
            ok &= CopyInto(client, library, filler);
    }
    if (!Omitted(options, L"Pastrel.dll"))
    {
        ok &= options.pastrelVersion.empty()
                  ? WriteNonModule(client / L"Pastrel.dll")
                  : CopyInto(client, L"Pastrel.dll", PastrelModule(options.pastrelVersion));
    }
    return ok ? client.wstring() : std::wstring();
}

std::wstring CClientInstallFixture::InstallDefault(const std::wstring& pastrelVersion)
{
    CAutoFunTrace trace("CClientInstallFixture::InstallDefault");
    ClientFolderOptions options;
    options.pastrelVersion = pastrelVersion;
    // Uses the default options ("bin", all files present) under the roaming AppData folder.
    // DisplayVersion is always 3.7.40857, whatever pastrel version the caller chose.
    std::wstring folder = AddClientFolder(ShellFolder(CSIDL_APPDATA), options);
    // Short-circuits: the registry is not touched if the folder failed, and DisplayVersion is not
    // written if InstallLocation failed.
    if (folder.empty() || !SetInstallLocation(folder) || !SetDisplayVersion(L"3.7.40857"))
        return std::wstring();
    return folder;
}

bool CClientInstallFixture::SetInstallLocation(const std::wstring& folder)
{
    CAutoFunTrace trace("CClientInstallFixture::SetInstallLocation");
    return SetUninstallValue(L"InstallLocation", folder);
}

bool CClientInstallFixture::SetDisplayVersion(const std::wstring& version)
{
    CAutoFunTrace trace("CClientInstallFixture::SetDisplayVersion");
    return SetUninstallValue(L"DisplayVersion", version);
}

bool CClientInstallFixture::SetUninstallValue(const std::wstring& name, const std::wstring& value)
{
    // Checked before Create, because Create opens an existing key or makes a new one. Only this
    // earlier check tells whether the fixture made the key.
    bool existed = UninstallEntryExists();
    CRegKey key;
    if (key.Create(HKEY_CURRENT_USER, kUninstallEntry, KEY_READ | KEY_WRITE) != ERROR_SUCCESS)
        return false;
    if (!existed)
        m_madeUninstallKey = true;
    // Only the first set of each name saves the old value. So SetInstallLocation("A") followed by
    // SetInstallLocation("B") still restores the value from before "A", not "A".
    bool saved = std::any_of(m_savedValues.begin(), m_savedValues.end(),
                             [&](const SavedValue& entry) { return entry.name == name; });
    if (!saved)
    {
        SavedValue entry;
        entry.name = name;
        // existed is false when the value is absent or cannot be read; Remove then deletes the
        // value instead of restoring it.
        entry.existed = ReadValue(key, name, entry.text);
        m_savedValues.push_back(entry);
    }
    return WriteValue(key, name, value);
}

void CClientInstallFixture::Remove()
{
    CAutoFunTrace trace("CClientInstallFixture::Remove");
    if (m_madeUninstallKey)
    {
        // The whole tree goes, including any values written to the key by others in the meantime.
        RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallEntry);
    }
    else if (!m_savedValues.empty())
    {
        CRegKey key;
        // If the key cannot be opened, the saved values are discarded without being restored.
        if (key.Open(HKEY_CURRENT_USER, kUninstallEntry, KEY_WRITE) == ERROR_SUCCESS)
        {
            for (const SavedValue& entry : m_savedValues)
            {
                if (entry.existed)
                    WriteValue(key, entry.name, entry.text);
                else
                    key.DeleteValue(entry.name.c_str());
            }
        }
    }
    // Resetting makes a second Remove, such as the destructor's after an explicit call, do
    // nothing.
    m_madeUninstallKey = false;
    m_savedValues.clear();
    std::error_code error;
    // Reverse order deletes client folders before their product folder. remove_all also deletes
    // their contents, and errors are ignored.
    for (auto folder = m_madeFolders.rbegin(); folder != m_madeFolders.rend(); ++folder)
        fs::remove_all(*folder, error);
    m_madeFolders.clear();
}

} // namespace meeting_client_testing
