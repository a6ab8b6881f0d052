// Text, URL, folder and runtime helpers of the meeting-client access library.
#include "support/Log.h"
#include "support/MeetingClientPrivate.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <vector>

using namespace meeting_client;

namespace
{

// SplitUrl refuses URLs of this many bytes or more, so the longest accepted URL has 1023 bytes.
constexpr size_t kMaxUrlLength = 1024;
constexpr size_t kMaxQueryKeyLength = 30;

// -1 marks a character that is not a hex digit; UrlDecode then copies the '%' unchanged.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Whether name can be made (or exists) in folder; a folder made for the test is removed again.
bool CanUseSubFolder(const std::string& folder, const char* name)
{
    const std::wstring path = WidePath(folder + name);
    // A folder made here proves the name usable and is removed at once, so the test leaves nothing
    // behind. If the folder already exists it also counts as usable; any other error means it does
    // not.
    if (CreateDirectoryW(path.c_str(), nullptr))
        return RemoveDirectoryW(path.c_str()) != FALSE;
    return GetLastError() == ERROR_ALREADY_EXISTS;
}

// The first trusted slot folder (made when missing) in which one of names can be used.
bool FindUsableSlotFolder(const char* const* names, int count, std::string& folder, std::string& name)
{
    // A null list or a count of zero or less falls back to this single name.
    static const char* const kDefaultNames[] = {"kivoinstall000"};
    if (!names || count <= 0)
    {
        names = kDefaultNames;
        count = 1;
    }
    CKivoProductPathHelper& paths = CPluginImpHelper::Instance().ProductPaths();
    // Slots are tried in the order TrustedSlots gives, and names in list order within each slot.
    // The first slot and name that pass win. Slots whose folder is not built are skipped.
    for (int slot : CKivoProductPathHelper::TrustedSlots())
    {
        std::string slotFolder;
        if (paths.GetProductFolder(slotFolder, slot, true) != CKivoProductPathHelper::FolderBuilt)
            continue;
        for (int i = 0; i < count; ++i)
        {
            if (names[i] && CanUseSubFolder(slotFolder, names[i]))
            {
                folder = slotFolder;
                name = names[i];
                return true;
            }
        }
    }
    return false;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    // Case-insensitive and limited to the prefix's length. For example, "C:\Prog\x" starts with
    // "c:\prog".
    return text.size() >= prefix.size() && _strnicmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

bool RemoveFolderTree(const wchar_t* path, const char* debugText)
{
    // A null or empty path is refused before anything is logged or deleted.
    if (!path || !*path)
        return false;
    DebugText(debugText);
    DebugText(FromWide(CP_ACP, path).c_str());
    std::wstring from(path);
    from.push_back(L'\0'); // the operation takes a list ended by an empty name
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    // No progress, confirmation or error dialogs, so the removal runs without any window.
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    int result = SHFileOperationW(&operation);
    bool stillThere = GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
    // Success needs three things: none of the operation aborted, the path is gone afterwards, and
    // the result is one of the listed codes. A listed code with the folder still present gives
    // false.
    return !operation.fAnyOperationsAborted && !stillThere && (result == 0 || result == 2 || result == 1026);
}

} // namespace

// Appends to out without clearing it. Adjacent separators give empty pieces, and an empty text
// gives one empty piece. For example, "a,,b" with "," gives "a", "", "b".
void SplitString(const std::string& text, const std::string& separators, std::vector<std::string>& out)
{
    size_t start = 0;
    for (;;)
    {
        size_t next = text.find_first_of(separators, start);
        if (next == std::string::npos)
        {
            out.push_back(text.substr(start));
            return;
        }
        out.push_back(text.substr(start, next - start));
        start = next + 1;
    }
}

bool SplitUrl(const char* url, std::string* scheme, std::string* host, std::string* path, std::string* query)
{
    if (!url || strlen(url) >= kMaxUrlLength)
        return false;
    std::string text(url);
    size_t separator = text.find("://");
    if (separator == std::string::npos)
        return false;
    if (scheme)
        *scheme = text.substr(0, separator);
    std::string rest = text.substr(separator + 3);
    size_t question = rest.find('?');
    if (query)
        *query = question == std::string::npos ? std::string() : rest.substr(question + 1);
    // The query is cut off first so that a '/' inside it cannot end up in the host or path.
    if (question != std::string::npos)
        rest.erase(question);
    size_t slash = rest.find('/');
    if (host)
        *host = rest.substr(0, slash);
    if (path)
        *path = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    return true;
}

bool GetUrlQueryValue(const char* key, const char* query, std::string& out)
{
    if (!key || !query || strlen(key) > kMaxQueryKeyLength)
        return false;
    std::string text(query);
    std::string needle = std::string(key) + "=";
    // A key counts only as a whole query member: "id" is not found in "uid=7".
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    {
        if (at != 0 && text[at - 1] != '&')
            continue;
        size_t start = at + needle.size();
        // The value runs to the next '&' or the end of the query and is decoded. The first
        // matching member wins, and an empty value still gives true.
        size_t end = text.find('&', start);
        out =
            UrlDecode(text.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str());
        return true;
    }
    return false;
}

// Only %XX escapes are decoded: '+' stays as it is, and a '%' without two hex digits is copied
// unchanged. For example, "a%20b%zz" gives "a b%zz".
std::string UrlDecode(const char* text)
{
    std::string out;
    if (!text)
        return out;
    for (const char* p = text; *p; ++p)
    {
        if (*p == '%' && HexValue(p[1]) >= 0 && HexValue(p[2]) >= 0)
        {
            out += static_cast<char>(HexValue(p[1]) * 16 + HexValue(p[2]));
            // Moves onto the second hex digit; the loop's ++p then steps past it.
            p += 2;
        }
        else
        {
            out += *p;
        }
    }
    return out;
}

std::wstring AnsiToWide(const char* text)
{
    return ToWide(CP_ACP, text);
}

std::string WideToAnsi(const wchar_t* text)
{
    return FromWide(CP_ACP, text);
}

// Goes through UTF-16 because the system converts only between a code page and UTF-16.
std::string Utf8ToAnsi(const char* text)
{
    return FromWide(CP_ACP, ToWide(CP_UTF8, text).c_str());
}

// Builds AppData\<product>\KivoDownload and makes each level when missing. Creation errors are
// ignored, so true only means the AppData folder was found.
bool GetDownloadFolder(std::string& out)
{
    char appData[MAX_PATH + 1] = {};
    if (!SHGetSpecialFolderPathA(nullptr, appData, CSIDL_APPDATA, TRUE))
        return false;
    std::string folder = std::string(appData) + "\\" + kProductFolderName;
    CreateDirectoryA(folder.c_str(), nullptr);
    folder += "\\KivoDownload";
    CreateDirectoryA(folder.c_str(), nullptr);
    out = folder;
    return true;
}

// Unlike FindWritableFolder, a null list or a count of zero or less is refused rather than
// replaced by the default name. The result is the slot folder and the chosen name joined as text.
bool FindWritableProductFolder(const char* const* names, int count, std::string& out)
{
    if (!names || count <= 0)
        return false;
    std::string folder, name;
    if (!FindUsableSlotFolder(names, count, folder, name))
        return false;
    out = folder + name;
    return true;
}

// Only the slot folder is returned; the chosen name is dropped.
bool FindWritableFolder(std::string& out, const char* const* names, int count)
{
    std::string folder, name;
    if (!FindUsableSlotFolder(names, count, folder, name))
        return false;
    out = folder;
    return true;
}

bool IsUnderProgramFilesX86(const char* path)
{
    if (!path)
        return false;
    char folder[MAX_PATH + 1] = {};
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILESX86, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return false;
    std::string prefix(folder);
    // Trailing backslashes are trimmed so the prefix matches whichever form the system returns. An
    // empty folder path never matches.
    while (!prefix.empty() && prefix.back() == '\\')
        prefix.pop_back();
    return !prefix.empty() && StartsWithNoCase(path, prefix);
}

// True when any of these uninstall entries exists under HKEY_LOCAL_MACHINE. Only the key's
// presence is checked and no value is read.
bool IsVCRuntimeInstalled()
{
    static const char* const kRuntimeKeys[] = {
        "{FF66E9F6-83E7-3A3E-AF14-8DE9A809A6A4}", "{9A25302D-30C0-39D9-BD6F-21E6EC160475}",
        "{1F1C2DFC-2D24-3E06-BCB8-725134ADF989}", "{9BE518E6-ECC6-35A9-88E4-87755C07200F}"};
    for (const char* id : kRuntimeKeys)
    {
        CRegKeyHandle key;
        std::string path = std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + id;
        if (OpenRegKey(HKEY_LOCAL_MACHINE, path.c_str(), KEY_QUERY_VALUE, key))
            return true;
    }
    return false;
}

bool HasVC90RuntimeAssembly()
{
    char windows[MAX_PATH + 1] = {};
    UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    // A zero length means the call failed, and MAX_PATH or more means the path did not fit; both
    // give false.
    if (length == 0 || length >= MAX_PATH)
        return false;
    std::string pattern = std::string(windows) + "\\winsxs\\x86_microsoft.vc90.crt_*";
    WIN32_FIND_DATAA found;
    CFindHandle search(FindFirstFileA(pattern.c_str(), &found));
    // True when at least one entry in the side-by-side store matches the pattern.
    return search.IsValid();
}

bool CKivoProductPathHelper::RecursiveRemoveDirA(const wchar_t* path)
{
    return RemoveFolderTree(path, "[CKivoProductPathHelper::RecursiveRemoveDirA] Path is: ");
}

// Converts the path from the ANSI code page and then removes it the same way as the wide version.
bool ProductPathHelper::RecursiveRemoveDirA(const char* path)
{
    return RemoveFolderTree(AnsiToWide(path).c_str(), "[ProductPathHelper::RecursiveRemoveDirA] Path is: ");
}
