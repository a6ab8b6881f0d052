/*
 * Builds and tests file-system paths: folders beside the running module, the roaming
 * application-data folder, folders under or beside the Windows folder, and checks and listings of
 * folders. The shell is asked for the application-data folder until it gives an answer; that text
 * is then cached behind a mutex and copied out on each call. Joins go through AppendPath, so every
 * folder helper shares its one-backslash rule. GetAppDataProductPath works in a caller's buffer of
 * PathCapacity characters, while the other getters fill a CMyString.
 */
#include "support/Paths.h"

#include "platform/Handles.h"
#include "support/DebugText.h"
#include "support/Log.h"
#include "support/ProcessUser.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <cwchar>
#include <mutex>
#include <string>

namespace
{

// Buffers of the shell's path functions, in characters.
constexpr DWORD PathCapacity = MAX_PATH;

// The folder's path as the shell keeps it. Asking for the folder's item list and then for that
// list's path gives the same text through a walk of the shell's namespace, several times as long.
bool ResolveShellAppDataFolder(wchar_t* out)
{
    // Only S_OK counts, so S_FALSE, which the shell gives for a known folder that does not exist,
    // is a failure as well.
    return SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, out) == S_OK;
}

// The user's roaming application-data folder (PathCapacity characters in out). The shell is asked
// once per process; a failed answer is asked again next time.
bool ShellAppDataFolder(wchar_t* out)
{
    static std::mutex guard;
    static std::wstring resolved;
    std::lock_guard<std::mutex> lock(guard);
    // An empty cache means no answer yet. An empty folder text is refused below, so a filled cache
    // is never asked again and a failure is retried on the next call.
    if (resolved.empty())
    {
        wchar_t folder[PathCapacity] = {};
        if (!ResolveShellAppDataFolder(folder) || folder[0] == L'\0')
            return false;
        resolved = folder;
    }
    wcsncpy(out, resolved.c_str(), PathCapacity - 1);
    out[PathCapacity - 1] = L'\0';
    return true;
}

void CreateFolderIfMissing(const wchar_t* folder)
{
    // Only the last element is made, because CreateDirectoryW creates no parents, and a file of
    // that name also counts as present.
    if (!PathFileExistsW(folder))
        CreateDirectoryW(folder, nullptr);
}

bool WindowsFolder(CMyString& out)
{
    wchar_t folder[PathCapacity] = {};
    if (GetWindowsDirectoryW(folder, PathCapacity) == 0)
        return false;
    out = folder;
    return true;
}

bool WindowsSubFolder(const wchar_t* name, CMyString& out)
{
    if (!WindowsFolder(out))
        return false;
    AppendPath(out, name);
    return true;
}

} // namespace

HMODULE GetThisModuleHandle()
{
    HMODULE module = nullptr;
    // The address of this very function picks the module that holds the code, and
    // UNCHANGED_REFCOUNT means nothing has to be freed. On failure the result stays null.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&GetThisModuleHandle), &module);
    return module;
}

void GetModuleRelativePath(HMODULE module, const wchar_t* name, CMyString& out)
{
    CAutoFunTrace trace(L"GetModuleRelativePath");
    if (!name)
        return;
    wchar_t path[PathCapacity] = {};
    GetModuleFileNameW(module, path, PathCapacity);
    // A path cut off at the capacity may come back without a terminator. Example: "C:\App\x.dll"
    // with "data.ini" gives "C:\App\data.ini".
    path[PathCapacity - 1] = L'\0';
    PathRemoveFileSpecW(path);
    PathAppendW(path, name);
    out = path;
}

void AppendPath(CMyString& path, const wchar_t* name)
{
    if (!name)
        return;
    // Example: "C:\dir\" and "/\sub" give "C:\dir\sub", since "/" is trimmed before "\"; "\/sub"
    // keeps its "/".
    CMyString tail(name);
    tail.TrimLeft(L'/');
    tail.TrimLeft(L'\\');
    path.TrimRight(L'/');
    path.TrimRight(L'\\');
    path += L'\\';
    path += tail;
}

void RemoveFileSpec(CMyString& path)
{
    wchar_t* buffer = path.GetBuffer(path.GetLength());
    if (!buffer)
        return;
    // PathRemoveFileSpecW only shortens the text in place, so a buffer of the current length is
    // enough: "C:\dir\a.txt" becomes "C:\dir", and "C:\" stays as it is.
    PathRemoveFileSpecW(buffer);
    path.ReleaseBuffer();
}

CMyString GetFileExtension(const wchar_t* path, bool withDot)
{
    if (!path)
        return CMyString();
    const wchar_t* extension = PathFindExtensionW(path);
    // PathFindExtensionW points at the terminator when the last element has no dot, hence the
    // test. Example: "C:\a.b\report.TXT" gives ".TXT" or "TXT".
    if (!extension || *extension != L'.')
        return CMyString();
    return CMyString(withDot ? extension : extension + 1);
}

int GetAppDataProductPath(const wchar_t* name, wchar_t* out)
{
    CAutoFunTrace trace(L"GetAppDataProductPath");
    if (!name || !out)
        return 0;
    if (!ShellAppDataFolder(out))
        return 0;
    CreateFolderIfMissing(out);
    const int productType = GetProductType();
    if (productType == ProductOutlook || productType == ProductNotes)
    {
        if (!PathAppendW(out, AppDataProductFolderName))
            return 0;
        CreateFolderIfMissing(out);
    }
    else
    {
        DebugText(L"Unknown product type");
    }
    // The length is taken before name is joined, so a caller can split the folder from the name:
    // "C:\Data\Sub" (11 characters) with "log.txt" returns 11.
    const int folderLength = SafeStrLenW(out);
    // A name that does not fit would leave the bare folder, which no caller asked for.
    if (!PathAppendW(out, name))
        return 0;
    return folderLength;
}

bool GetAppDataFolder(CMyString& out)
{
    CAutoFunTrace trace(L"GetAppDataFolder");
    wchar_t folder[PathCapacity] = {};
    if (!ShellAppDataFolder(folder))
        return false;
    out = folder;
    return true;
}

bool GetUserAppDataFolder(HANDLE user, CMyString& out)
{
    CAutoFunTrace trace(L"GetUserAppDataFolder");
    if (!user)
        return GetAppDataFolder(out);
    wchar_t folder[PathCapacity] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_APPDATA, user, SHGFP_TYPE_CURRENT, folder) != S_OK || folder[0] == L'\0')
        return false;
    out = folder;
    return true;
}

bool GetDownloadedProgramFilesFolder(CMyString& out)
{
    CAutoFunTrace trace(L"GetDownloadedProgramFilesFolder");
    return WindowsSubFolder(L"Downloaded Program Files", out);
}

bool GetWindowsTempFolder(CMyString& out)
{
    CAutoFunTrace trace(L"GetWindowsTempFolder");
    return WindowsSubFolder(L"Temp", out);
}

bool GetProgramDataFolder(CMyString& out)
{
    CAutoFunTrace trace(L"GetProgramDataFolder");
    if (!IsVistaOrLater())
        return false;
    if (!WindowsFolder(out))
        return false;
    // "C:\Windows" becomes "C:\" and then, with the backslash trimmed by AppendPath,
    // "C:\ProgramData".
    RemoveFileSpec(out);
    AppendPath(out, L"ProgramData");
    return true;
}

bool IsExistingFolder(const wchar_t* path)
{
    CAutoFunTrace trace(L"IsExistingFolder");
    const int length = SafeStrLenW(path);
    if (length == 0 || length >= static_cast<int>(PathCapacity))
        return false;
    CMyString folder(path);
    // FindFirstFileW does not match a path ending in a backslash, so the backslash is cut. The
    // directory attribute then tells a folder from a file of that name.
    if (folder.GetAt(length - 1) == L'\\')
        folder = folder.Left(length - 1);
    WIN32_FIND_DATAW data = {};
    CFindHandle search(FindFirstFileW(folder.GetString(), &data));
    return search && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsFolderWritable(const wchar_t* folder)
{
    CAutoFunTrace trace(L"IsFolderWritable");
    const int length = SafeStrLenW(folder);
    if (length == 0)
        return false;
    CMyString path(folder);
    if (path.GetAt(length - 1) != L'\\')
        path += L'\\';
    path += L"_TestTempFileXYZ.tmp";
    // CREATE_ALWAYS replaces a leftover file of that name, and DELETE_ON_CLOSE removes the file
    // when its handle is closed.
    CKernelHandle file(CreateFileW(path.GetString(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                   FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_HIDDEN, nullptr));
    return file.IsValid();
}

void FindFiles(const wchar_t* folder, std::vector<CMyString>& out, const wchar_t* pattern)
{
    CAutoFunTrace trace(L"FindFiles");
    if (!folder || !PathFileExistsW(folder))
        return;
    CMyString search(folder);
    AppendPath(search, pattern ? pattern : L"*");
    WIN32_FIND_DATAW data = {};
    CFindHandle find(FindFirstFileW(search.GetString(), &data));
    if (!find)
        return;
    do
    {
        const bool isDot = wcscmp(data.cFileName, L".") == 0 || wcscmp(data.cFileName, L"..") == 0;
        if (!(isDot && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)))
            out.emplace_back(data.cFileName);
    } while (FindNextFileW(find.Get(), &data));
}
