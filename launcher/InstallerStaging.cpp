#include "launcher/InstallerStaging.h"

#include "platform/LocalMemory.h"
#include "support/Log.h"
#include "support/MyString.h"
#include "support/Paths.h"

#include <objbase.h>
#include <sddl.h>

#include <vector>

namespace
{

std::wstring g_stagingParent;

constexpr DWORD kCopyChunk = 64 * 1024;

// Full access for System and for the owner this process gives its objects (the Administrators group
// for an elevated administrator, else the user), for the folder and what it holds; nothing inherited
// from the parent, so no one else may write there.
bool PrivateFolderDescriptor(CLocalMemory<void>& descriptor)
{
    CKernelHandle token;
    HANDLE opened = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &opened))
        return false;
    token.Reset(opened);
    DWORD size = 0;
    ::GetTokenInformation(token.Get(), TokenOwner, nullptr, 0, &size);
    std::vector<BYTE> owner(size ? size : 1);
    if (!::GetTokenInformation(token.Get(), TokenOwner, owner.data(), size, &size))
        return false;
    wchar_t* ownerText = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_OWNER*>(owner.data())->Owner, &ownerText))
        return false;
    const CLocalMemory<wchar_t> ownerOwner(ownerText);
    const std::wstring sddl = std::wstring(L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;") + ownerText + L")";
    PSECURITY_DESCRIPTOR made = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &made,
                                                                nullptr))
        return false;
    descriptor.Reset(made);
    return true;
}

std::wstring NewFolderName()
{
    GUID id = {};
    if (FAILED(::CoCreateGuid(&id)))
        return std::wstring();
    wchar_t name[64] = {};
    swprintf(name, 64, L"OvUpdate-%08lX%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", id.Data1, id.Data2,
             id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5],
             id.Data4[6], id.Data4[7]);
    return name;
}

std::vector<std::wstring> StagingParents()
{
    if (!g_stagingParent.empty())
        return {g_stagingParent};
    std::vector<std::wstring> parents;
    CMyString system;
    if (GetWindowsTempFolder(system))
        parents.push_back(system.GetString());
    wchar_t user[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, user);
    if (length > 0 && length <= MAX_PATH)
        parents.push_back(user);
    return parents;
}

// A regular file that is no link, of up to kMaxInstallerBytes, held for reading so that no one writes,
// renames or deletes it while it is held; none otherwise.
CKernelHandle OpenRegularFileHeld(const std::wstring& path, LONGLONG& size)
{
    CKernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    LARGE_INTEGER length = {};
    if (!file || !::GetFileInformationByHandleEx(file.Get(), FileAttributeTagInfo, &tag, sizeof(tag)) ||
        (tag.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        !::GetFileSizeEx(file.Get(), &length) || length.QuadPart <= 0 ||
        length.QuadPart > CStagedInstaller::kMaxInstallerBytes)
    {
        LOG_WARNING << L"the installer is no regular file of up to " << CStagedInstaller::kMaxInstallerBytes
                    << L" bytes";
        return CKernelHandle();
    }
    size = length.QuadPart;
    return file;
}

// The folder, a directory that is no link, held so that no one renames or deletes it while it is
// held (reading and adding to it stay possible); none otherwise.
CKernelHandle HoldFolder(const std::wstring& folder)
{
    CKernelHandle held(::CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    if (!held || !::GetFileInformationByHandleEx(held.Get(), FileAttributeTagInfo, &tag, sizeof(tag)) ||
        !(tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return CKernelHandle();
    return held;
}

bool CopyAll(HANDLE from, HANDLE to, LONGLONG size)
{
    std::vector<BYTE> chunk(kCopyChunk);
    while (size > 0)
    {
        const DWORD wanted = static_cast<DWORD>(size < kCopyChunk ? size : kCopyChunk);
        DWORD read = 0;
        DWORD written = 0;
        if (!::ReadFile(from, chunk.data(), wanted, &read, nullptr) || read != wanted ||
            !::WriteFile(to, chunk.data(), read, &written, nullptr) || written != read)
            return false;
        size -= read;
    }
    // Nothing may follow what was measured: a file that grew is not the file that was offered.
    DWORD extra = 0;
    BYTE probe = 0;
    return ::ReadFile(from, &probe, 1, &extra, nullptr) && extra == 0 && ::FlushFileBuffers(to);
}

} // namespace

CStagedInstaller::~CStagedInstaller()
{
    if (!m_keep)
        Discard();
}

void CStagedInstaller::KeepForInstallation()
{
    m_keep = true;
}

void CStagedInstaller::SetStagingParent(const std::wstring& parent)
{
    g_stagingParent = parent;
}

bool CStagedInstaller::MakePrivateFolder()
{
    CLocalMemory<void> descriptor;
    if (!PrivateFolderDescriptor(descriptor))
    {
        LOG_ERROR << L"no private security descriptor for the installer's copy, error " << ::GetLastError();
        return false;
    }
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor.Get(), FALSE};
    for (const std::wstring& parent : StagingParents())
    {
        // A new name each time: a folder someone made beforehand is never used.
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            CMyString folder(parent.c_str());
            AppendPath(folder, NewFolderName().c_str());
            if (::CreateDirectoryW(folder.GetString(), &attributes))
            {
                m_folder = folder.GetString();
                return true;
            }
            if (::GetLastError() != ERROR_ALREADY_EXISTS)
                break;
        }
    }
    LOG_ERROR << L"no private folder for the installer's copy, error " << ::GetLastError();
    return false;
}

bool CStagedInstaller::Stage(const std::wstring& offered)
{
    CAutoFunTrace trace(L"CStagedInstaller::Stage");
    Discard();
    m_keep = false;
    const size_t slash = offered.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? offered : offered.substr(slash + 1);
    LONGLONG size = 0;
    const CKernelHandle source = OpenRegularFileHeld(offered, size);
    if (!source || name.empty() || !MakePrivateFolder())
        return false;
    CMyString path(m_folder.c_str());
    AppendPath(path, name.c_str());
    m_path = path.GetString();
    if (!CopyAndHold(source.Get(), size))
    {
        LOG_ERROR << L"the installer could not be copied to its private folder, error " << ::GetLastError();
        Discard();
        return false;
    }
    return true;
}

bool CStagedInstaller::CopyAndHold(HANDLE source, LONGLONG size)
{
    m_heldFolder = HoldFolder(m_folder);
    if (!m_heldFolder)
        return false;
    {
        CKernelHandle copy(::CreateFileW(m_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!copy || !CopyAll(source, copy.Get(), size))
            return false;
    }
    // Held for reading from now on, so that msiexec may read it too; whatever the file holds from now on
    // is what the check reads and msiexec installs.
    LONGLONG held = 0;
    m_copy = OpenRegularFileHeld(m_path, held);
    return m_copy && held == size;
}

void CStagedInstaller::Discard()
{
    m_copy.Reset();
    m_heldFolder.Reset();
    if (!m_path.empty())
        ::DeleteFileW(m_path.c_str());
    if (!m_folder.empty())
        ::RemoveDirectoryW(m_folder.c_str());
    m_path.clear();
    m_folder.clear();
}
