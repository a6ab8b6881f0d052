// Version checks of the update folder.
#include "launcher/CheckVersion.h"

#include "launcher/LauncherJson.h"
#include "support/FileVersion.h"
#include "support/Log.h"
#include "support/Paths.h"
#include "support/LyncApplication.h"
#include "support/Registry.h"

#include <json/value.h>
#include <shlobj.h>

#include <cwctype>
#include <vector>

namespace
{
// The offer file is looked up directly inside the update folder by ReadVersionFile and deleted
// there by Cleanup.
constexpr wchar_t kVersionFile[] = L"version.json";
// Registry path, below a classes root, of the connector class's in-process server; its default
// value names the library whose version counts as installed.
constexpr wchar_t kConnectorServerKey[] = L"CLSID\\{46626C8C-21D9-403C-B483-59105F72579A}\\InprocServer32";
// Upper bound in characters for the installer name, checked by IsPlainInstallerName before
// anything else.
constexpr int kMaxInstallerName = 200;
// "version.json" holds two short texts; a larger file is no offer.
constexpr DWORD kMaxVersionFileBytes = 64 * 1024;
// IsWellFormedVersion stops as soon as a running part exceeds it, so "5.70000.1" fails at its
// fifth digit.
constexpr int kMaxVersionPart = 65535; // each part is a 16-bit number in a version resource

// False for folders as well as for missing paths, so a directory with the installer's or the
// version file's name is never taken for it.
bool IsExistingFile(const CMyString& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.GetString());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

CMyString InstalledVersionOf(const CMyString& path)
{
    WORD major = 0, minor = 0, build = 0, revision = 0;
    CCheckVersion::GetFileVersion(path.GetString(), major, minor, build, revision);
    CMyString version;
    version.Format(L"%d.%d.%d", major, minor, build);
    return version;
}

// Only tells whether the key opens; the opened handle goes straight to the holder and nothing is
// read from it.
bool KeyOpensForReading(HKEY root, const wchar_t* path)
{
    CRegKeyHandle key;
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(root, path, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    key.Reset(opened);
    return true;
}

// "Setup.MSI" with ".msi" compares its last four characters case-blind and matches; a text shorter
// than the suffix is false before Right is called.
bool EndsWithNoCase(const CMyString& text, const wchar_t* suffix)
{
    const int length = static_cast<int>(wcslen(suffix));
    return text.GetLength() >= length && text.Right(length).CompareNoCase(suffix) == 0;
}
} // namespace

bool CCheckVersion::GetFileVersion(const wchar_t* path, WORD& major, WORD& minor, WORD& build, WORD& revision)
{
    major = minor = build = revision = 0;
    return GetFileProductVersion(path, major, minor, build, revision);
}

void CCheckVersion::ParseVersion(const wchar_t* text, int& major, int& minor, int& build)
{
    major = minor = build = 0;
    std::vector<CMyString> parts;
    // A null text is parsed as empty, giving 0.0.0.
    CMyString(text ? text : L"").Split(L".", parts);
    int* const targets[] = {&major, &minor, &build};
    for (size_t i = 0; i < parts.size() && i < 3; ++i)
        *targets[i] = _wtoi(parts[i].GetString());
}

bool CCheckVersion::IsWellFormedVersion(const wchar_t* text)
{
    if (!text || !*text)
        return false;
    // parts counts dots plus one, digits the length of the current part and value its number. A
    // dot with no digits before it fails, and so does a fifth part: "5..2" and "1.2.3.4.5" are
    // rejected.
    int parts = 1;
    int digits = 0;
    int value = 0;
    for (const wchar_t* p = text; *p; ++p)
    {
        if (*p == L'.')
        {
            if (digits == 0 || ++parts > 4)
                return false;
            digits = 0;
            value = 0;
        }
        else if (*p >= L'0' && *p <= L'9')
        {
            value = value * 10 + (*p - L'0');
            // Six digits fail even with a small value, so "000001" is rejected, and the five-digit
            // limit keeps value far from overflow.
            if (++digits > 5 || value > kMaxVersionPart)
                return false;
        }
        else
        {
            return false;
        }
    }
    // A trailing dot leaves digits at 0, so "5.2." is rejected.
    return digits > 0;
}

int CCheckVersion::CompareVersion(const wchar_t* a, const wchar_t* b)
{
    // Both texts go through ParseVersion, so each part compares as a number, a fourth part never
    // counts, and a null or empty text counts as 0.0.0.
    int left[3];
    int right[3];
    ParseVersion(a, left[0], left[1], left[2]);
    ParseVersion(b, right[0], right[1], right[2]);
    for (int i = 0; i < 3; ++i)
    {
        // The first differing part decides: "5.2.1" against "5.10.0" stops at minor, where 2 < 10
        // gives -1.
        if (left[i] != right[i])
            return left[i] > right[i] ? 1 : -1;
    }
    return 0;
}

bool CCheckVersion::IsPlainInstallerName(const CMyString& name)
{
    if (name.IsEmpty() || name.GetLength() > kMaxInstallerName || !EndsWithNoCase(name, L".msi"))
        return false;
    if (name.GetAt(0) == L'.' || name.GetAt(0) == L' ')
        return false;
    for (int i = 0; i < name.GetLength(); ++i)
    {
        const wchar_t c = name.GetAt(i);
        // Control characters, DEL and the characters Windows forbids in file names, the path
        // separators and drive colon among them, keep the name inside the update folder.
        if (c < 0x20 || c == 0x7F || wcschr(L"\\/:*?\"<>|", c))
            return false;
    }
    return !IsReservedDeviceName(name);
}

bool CCheckVersion::IsReservedDeviceName(const CMyString& name)
{
    // Windows takes the part before the first dot, without trailing blanks, as the device.
    std::wstring stem(name.GetString());
    stem = stem.substr(0, stem.find(L'.'));
    // Trailing blanks go; for a stem of blanks only, find_last_not_of gives npos and npos + 1
    // wraps to 0, emptying it.
    stem.erase(stem.find_last_not_of(L' ') + 1);
    for (wchar_t& c : stem)
        c = static_cast<wchar_t>(std::towupper(c));
    // After towupper the match is case-blind, so "con.msi" gives the stem "CON" and is reserved.
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"})
    {
        if (stem == device)
            return true;
    }
    // COM and LPT with one digit, the superscript ones included.
    return stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0) &&
           wcschr(L"0123456789\u00B9\u00B2\u00B3", stem[3]) != nullptr;
}

bool CCheckVersion::ReadVersionFile(CMyString& offered, CMyString& installer)
{
    // Both outputs are emptied first, so every false return leaves them empty.
    offered.Empty();
    installer.Empty();
    CMyString path;
    if (!GetUpdateFolder(path))
        return false;
    AppendPath(path, kVersionFile);
    CMyString text;
    // A missing file is the usual no-offer case and is not logged; a file that exists but cannot
    // be read is.
    if (!IsExistingFile(path))
        return false;
    if (!text.ReadFromFile(path.GetString(), kMaxVersionFileBytes))
    {
        LOG_WARNING << L"version.json cannot be read or is larger than " << kMaxVersionFileBytes << L" bytes";
        return false;
    }
    Json::Value root;
    if (!ParseOutsideObject(text, root))
    {
        LOG_WARNING << L"version.json is not one JSON object";
        return false;
    }
    // Members are taken unchecked; callers test the version with IsWellFormedVersion and the name
    // with IsPlainInstallerName.
    ReadTextMember(root, "version", offered);
    ReadTextMember(root, "installer", installer);
    // True for any file holding one object, even with neither member.
    return true;
}

CMyString CCheckVersion::CheckOfferRemovingStale()
{
    CAutoFunTrace trace(L"CCheckVersion::CheckOfferRemovingStale");
    CMyString offered;
    CMyString installer;
    if (!ReadVersionFile(offered, installer))
        return CMyString();
    // A version that is missing or not a version is no offer; the file may be half written.
    if (!IsWellFormedVersion(offered.GetString()))
    {
        LOG_WARNING << L"version.json offers no version";
        return CMyString();
    }
    CMyString installed;
    // Empty when the product is not installed, which CompareVersion reads as 0.0.0, so any
    // well-formed offer above 0.0.0 counts as newer.
    GetInstalledVersion(installed);
    // Below 1 means equal or older: offered "5.2.1" against installed "5.2.1" gives 0, so the
    // offer is stale and Cleanup deletes it.
    if (CompareVersion(offered.GetString(), installed.GetString()) < 1)
    {
        LOG_INFO << L"the offered version " << offered.GetString() << L" is not newer than "
                 << installed.GetString();
        Cleanup();
        return CMyString();
    }
    // A newer offer whose installer is missing or badly named is reported as none, but its files
    // stay in the folder.
    if (GetInstallerPath().IsEmpty())
    {
        LOG_WARNING << L"the offered installer is missing or not a plain .msi name";
        return CMyString();
    }
    return offered;
}

bool CCheckVersion::HasNewerOfferRemovingStale()
{
    return !CheckOfferRemovingStale().IsEmpty();
}

CMyString CCheckVersion::GetInstallerName()
{
    CMyString offered;
    CMyString installer;
    // Reads "version.json" again on each call; a name that fails IsPlainInstallerName gives empty.
    if (!ReadVersionFile(offered, installer) || !IsPlainInstallerName(installer))
        return CMyString();
    return installer;
}

CMyString CCheckVersion::GetInstallerPath()
{
    const CMyString name = GetInstallerName();
    CMyString path;
    if (name.IsEmpty() || !GetUpdateFolder(path))
        return CMyString();
    AppendPath(path, name.GetString());
    // Empty when no file of that name exists or the name is a folder.
    return IsExistingFile(path) ? path : CMyString();
}

void CCheckVersion::Cleanup()
{
    CAutoFunTrace trace(L"CCheckVersion::Cleanup");
    CMyString folder;
    if (!GetUpdateFolder(folder))
        return;
    // Looked up before "version.json" is deleted, because GetInstallerPath reads the name from it;
    // the other order would leave the installer behind.
    const CMyString installer = GetInstallerPath();
    if (!installer.IsEmpty())
        ::DeleteFileW(installer.GetString());
    CMyString versionFile = folder;
    AppendPath(versionFile, kVersionFile);
    ::DeleteFileW(versionFile.GetString());
}

bool MakeUpdateFolder(const wchar_t* product, CMyString& folder)
{
    wchar_t appData[MAX_PATH] = {};
    // With TRUE, the application data folder is created when missing.
    if (!::SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, TRUE))
        return false;
    folder = appData;
    // The results of CreateDirectoryW are not checked, since it also fails when the folder exists;
    // IsExistingFolder at the end decides.
    AppendPath(folder, product);
    ::CreateDirectoryW(folder.GetString(), nullptr);
    AppendPath(folder, L"CheckForUpdate");
    ::CreateDirectoryW(folder.GetString(), nullptr);
    return IsExistingFolder(folder.GetString());
}

bool COutlookPluginCheckVersion::GetUpdateFolder(CMyString& folder)
{
    return MakeUpdateFolder(L"Orvantel Outlook Plugin", folder);
}

// The classes of the user win over the machine's, as the merged classes root shows them; taken one
// after the other, so that systems without the merged view find a registration for the user too.
static bool FindConnectorServerKey(HKEY& root, CMyString& path)
{
    // Tries the user's registration under Software\Classes of HKEY_CURRENT_USER first; root and
    // path tell the caller where the key was found.
    path = L"Software\\Classes\\";
    path += kConnectorServerKey;
    root = HKEY_CURRENT_USER;
    if (KeyOpensForReading(root, path.GetString()))
        return true;
    root = HKEY_CLASSES_ROOT;
    path = kConnectorServerKey;
    return KeyOpensForReading(root, path.GetString());
}

bool COutlookPluginCheckVersion::IsInstalled()
{
    HKEY root = nullptr;
    CMyString path;
    return FindConnectorServerKey(root, path);
}

void COutlookPluginCheckVersion::GetInstalledVersion(CMyString& version)
{
    CAutoFunTrace trace(L"COutlookPluginCheckVersion::GetInstalledVersion");
    version.Empty();
    HKEY root = nullptr;
    CMyString path;
    if (!FindConnectorServerKey(root, path))
        return;
    CMyString library;
    // The empty value name reads the key's default value, the path of the registered library.
    RegGetMyString(root, path.GetString(), L"", library);
    version = InstalledVersionOf(library);
}

bool CLyncPluginCheckVersion::GetUpdateFolder(CMyString& folder)
{
    return MakeUpdateFolder(L"Orvantel Lync Plugin", folder);
}

bool CLyncPluginCheckVersion::FindApplicationKey(CMyString& key)
{
    // Parents are tried in the order of kLyncApplicationParents, and the first under which the
    // application key opens wins.
    for (const wchar_t* parent : kLyncApplicationParents)
    {
        key = parent;
        key += kLyncApplicationId;
        if (KeyOpensForReading(HKEY_LOCAL_MACHINE, key.GetString()))
            return true;
    }
    // Emptied so that a failed search leaves no key of the last attempt behind.
    key.Empty();
    return false;
}

bool CLyncPluginCheckVersion::IsInstalled()
{
    CMyString key;
    return FindApplicationKey(key);
}

void CLyncPluginCheckVersion::GetInstalledVersion(CMyString& version)
{
    CAutoFunTrace trace(L"CLyncPluginCheckVersion::GetInstalledVersion");
    version.Empty();
    CMyString key;
    if (!FindApplicationKey(key))
        return;
    CMyString program;
    // The "ApplicationInstallPath" value of the found key names the program whose product version
    // is reported.
    RegGetMyString(HKEY_LOCAL_MACHINE, key.GetString(), L"ApplicationInstallPath", program);
    version = InstalledVersionOf(program);
}
