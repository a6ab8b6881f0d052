/*
 * RemoveUserFolderFiles holds the folder through OpenFolder, lists it with FindFiles, keeps only
 * names whose long form matches the pattern, and passes each one to RemoveRegularFile, which
 * deletes it through its own handle. Both openers ask an IOpenedObjectFacts for the attributes and
 * final path of what they opened, so tests can supply those answers. SystemObjectFacts returns one
 * shared instance that asks the system. The folder handle stays open for the whole loop, because
 * the rules depend on the folder not moving while its files are deleted.
 */
#include "installer/UserFolderFiles.h"

#include "platform/Handles.h"
#include "support/Log.h"
#include "support/Paths.h"

#include <shlwapi.h>

#include <vector>

namespace
{

// Others may read and write while the object is held, never delete or rename it.
constexpr DWORD HeldShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

class CSystemObjectFacts : public IOpenedObjectFacts
{
public:
    bool Read(HANDLE opened, OpenedObjectFacts& facts) const override
    {
        FILE_ATTRIBUTE_TAG_INFO tag = {};
        if (!::GetFileInformationByHandleEx(opened, FileAttributeTagInfo, &tag, sizeof(tag)))
            return false;
        facts.attributes = tag.FileAttributes;
        std::wstring path(MAX_PATH, L'\0');
        // GetFinalPathNameByHandleW returns the length without the terminator when the path fits,
        // and otherwise the size it needs with the terminator. A 300-character path first returns
        // 301 against a 260-character buffer, the buffer grows to 302, then 300 comes back and is
        // kept.
        for (;;)
        {
            const DWORD length = ::GetFinalPathNameByHandleW(
                opened, &path[0], static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
            if (length == 0)
                return false;
            if (length < path.size())
            {
                path.resize(length);
                break;
            }
            path.resize(length + 1);
        }
        facts.finalPath = path;
        return true;
    }
};

// The UNC prefix is tested first because it begins with the long prefix. "\\?\C:\dir\" becomes
// "C:\dir", while a root such as "C:\" keeps its backslash because of the length guard.
std::wstring PlainPath(std::wstring path)
{
    static const std::wstring kUncPrefix = L"\\\\?\\UNC\\";
    static const std::wstring kLongPrefix = L"\\\\?\\";
    if (path.compare(0, kUncPrefix.size(), kUncPrefix) == 0)
        path = L"\\\\" + path.substr(kUncPrefix.size());
    else if (path.compare(0, kLongPrefix.size(), kLongPrefix) == 0)
        path = path.substr(kLongPrefix.size());
    while (path.size() > 3 && path.back() == L'\\')
        path.pop_back();
    return path;
}

bool IsLinkFree(DWORD attributes)
{
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// The folder, held; none when it is missing, or breaks a rule (broken is then set).
CKernelHandle OpenFolder(const CMyString& folder, const IOpenedObjectFacts& facts, bool& broken)
{
    broken = false;
    // Backup semantics are needed to open a directory at all, and opening the reparse point itself
    // means a link is examined rather than followed.
    CKernelHandle held(::CreateFileW(folder.GetString(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                     HeldShare, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!held)
        return held;
    OpenedObjectFacts found;
    // The final path of a folder reached through a junction above it differs from the path asked
    // for, so this comparison catches links higher up too.
    if (!facts.Read(held.Get(), found) || !(found.attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !IsLinkFree(found.attributes) || !IsSamePath(found.finalPath, folder.GetString()))
    {
        LOG_WARNING << L"the user's folder is a link, lies behind one or cannot be examined: nothing deleted";
        broken = true;
        // Resetting gives the caller an empty handle, the same as for a missing folder; broken
        // tells the two cases apart.
        held.Reset();
    }
    return held;
}

bool RemoveRegularFile(const CMyString& path, const IOpenedObjectFacts& facts)
{
    // Without backup semantics a directory does not open; without following, a link opens as itself.
    CKernelHandle file(::CreateFileW(path.GetString(), DELETE | FILE_READ_ATTRIBUTES, HeldShare, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file)
        return false;
    OpenedObjectFacts found;
    if (!facts.Read(file.Get(), found) || (found.attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !IsLinkFree(found.attributes))
    {
        LOG_WARNING << L"a matching entry of the user's folder is no regular file: kept";
        return false;
    }
    // The delete is set on the handle that passed the checks, so it applies to that very object,
    // and it takes effect when the handle closes as this function returns.
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return ::SetFileInformationByHandle(file.Get(), FileDispositionInfo, &disposition, sizeof(disposition)) !=
           FALSE;
}

} // namespace

const IOpenedObjectFacts& SystemObjectFacts()
{
    static const CSystemObjectFacts facts;
    return facts;
}

bool IsSamePath(const std::wstring& a, const std::wstring& b)
{
    return ::CompareStringOrdinal(PlainPath(a).c_str(), -1, PlainPath(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

int RemoveUserFolderFiles(const CMyString& folder, const wchar_t* pattern, const IOpenedObjectFacts& facts)
{
    CAutoFunTrace trace(L"RemoveUserFolderFiles");
    bool broken = false;
    // held is not read after this, but it must stay open until the loop ends.
    const CKernelHandle held = OpenFolder(folder, facts, broken);
    if (!held)
        return broken ? -1 : 0;
    std::vector<CMyString> names;
    FindFiles(folder.GetString(), names, pattern);
    int removed = 0;
    for (const CMyString& name : names)
    {
        // The search also matches short names: the long name itself must match.
        if (!::PathMatchSpecW(name.GetString(), pattern))
            continue;
        CMyString path(folder);
        AppendPath(path, name.GetString());
        // Only files whose delete was accepted are counted; an entry that is kept or has vanished
        // is not.
        if (RemoveRegularFile(path, facts))
            ++removed;
    }
    return removed;
}
