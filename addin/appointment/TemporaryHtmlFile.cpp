// The temporary HTML file of a formatted invitation.
#include "addin/appointment/TemporaryHtmlFile.h"

#include "platform/Handles.h"
#include "support/Log.h"
#include "support/Paths.h"

#include <string>

namespace
{
// Random names are five hexadecimal digits: a few attempts find a free one.
constexpr int kNameAttempts = 16;
} // namespace

CTemporaryHtmlFile::~CTemporaryHtmlFile()
{
    Delete();
}

bool CTemporaryHtmlFile::Create(const CMyString& folder, const std::function<CMyString()>& makeName,
                                const CMyString& html)
{
    // Calling Create a second time first deletes the file of the first call, so the object only
    // ever owns one file.
    Delete();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt)
    {
        CMyString path = folder;
        CMyString name = makeName();
        name += L".html";
        AppendPath(path, name);
        // CREATE_NEW fails on a name that is taken instead of overwriting it, and share mode 0
        // keeps other openers out while the file is written.
        CKernelHandle file(
            ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file)
        {
            const DWORD error = ::GetLastError();
            // Only a taken name leads to another attempt; any other error ends Create at once.
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                continue;
            LOG_ERROR << L"cannot create " << path.GetString() << L", error " << error;
            return false;
        }
        // The path is recorded before writing, so that Delete can remove the file when the write
        // fails.
        m_path = path;
        if (Write(file.Get(), html))
            return true;
        LOG_ERROR << L"cannot write " << path.GetString() << L", error " << ::GetLastError();
        // The handle is closed first: the file was opened with share mode 0, so deleting it while
        // it is still open would fail.
        file.Reset();
        Delete();
        return false;
    }
    LOG_ERROR << L"no free name for a temporary file in " << folder.GetString();
    return false;
}

bool CTemporaryHtmlFile::Write(HANDLE file, const CMyString& html)
{
    // U+FEFF as a 16-bit wchar_t, written little-endian, gives the bytes FF FE in front of the
    // HTML.
    std::wstring content(1, L'\xFEFF');
    content += html.GetString();
    const DWORD size = static_cast<DWORD>(content.size() * sizeof(wchar_t));
    DWORD written = 0;
    // A short write counts as a failure, as does a failed call.
    return ::WriteFile(file, content.data(), size, &written, nullptr) && written == size;
}

void CTemporaryHtmlFile::Delete()
{
    if (m_path.IsEmpty())
        return;
    if (!::DeleteFileW(m_path))
        LOG_WARNING << L"cannot delete " << m_path.GetString() << L", error " << ::GetLastError();
    m_path.Empty();
}
