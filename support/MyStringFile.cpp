// Reading and writing a CMyString as a whole file.
#include "support/MyString.h"
#include "support/MyStringPrivate.h"

#include "support/FileRead.h"
#include "support/FileReplace.h"
#include "support/SeenFile.h"
#include "support/TextConversion.h"

#include <string>
#include <vector>

using namespace mystring_detail;

namespace
{

// The file's bytes: UTF-16LE after the mark FF FE (up to a zero unit), UTF-8 after EF BB BF or when
// they are valid UTF-8, else ANSI text (up to a zero byte).
wchar_t* DecodeFileText(const BYTE* head, size_t bytes)
{
    if (bytes == 0)
        return AllocText(1);
    if (bytes >= 2 && head[0] == 0xFF && head[1] == 0xFE)
    {
        const wchar_t* units = reinterpret_cast<const wchar_t*>(head + 2);
        return DuplicateRange(units, static_cast<int>(wcsnlen(units, (bytes - 2) / sizeof(wchar_t))));
    }
    const size_t skipped = bytes >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF ? 3 : 0;
    const char* bytesText = reinterpret_cast<const char*>(head) + skipped;
    const int length = static_cast<int>(strnlen(bytesText, bytes - skipped));
    if (length == 0)
        return AllocText(1);
    // Without a mark the text is UTF-8 when it is valid as such (plain ASCII included); only bytes
    // that are no UTF-8 are read in the ANSI code page, as older files were written.
    std::wstring text;
    if (!WidenText(CP_UTF8, bytesText, length, text, MB_ERR_INVALID_CHARS) &&
        !WidenText(CP_ACP, bytesText, length, text))
        return AllocText(1);
    return DuplicateRange(text.c_str(), static_cast<int>(text.size()));
}

// The bytes of a file of text: the mark FF FE and the text as UTF-16LE; false without memory.
bool EncodeFileText(const CMyString& text, std::vector<BYTE>& content)
{
    static const BYTE kByteOrderMark[2] = {0xFF, 0xFE};
    const size_t textBytes = static_cast<size_t>(text.GetLength()) * sizeof(wchar_t);
    try
    {
        content.reserve(sizeof(kByteOrderMark) + textBytes);
    }
    catch (...)
    {
        return false;
    }
    content.assign(kByteOrderMark, kByteOrderMark + sizeof(kByteOrderMark));
    if (textBytes > 0)
    {
        const BYTE* units = reinterpret_cast<const BYTE*>(text.GetString());
        content.insert(content.end(), units, units + textBytes);
    }
    return true;
}

} // namespace

BOOL CMyString::WriteToFile(const wchar_t* path) const
{
    std::vector<BYTE> content;
    // Written beside the file and moved over it: a failed write leaves the old file whole.
    return EncodeFileText(*this, content) && ReplaceFileContent(path, content.data(), content.size()) ? TRUE : FALSE;
}

FileReadResult ReadSeenFileText(const wchar_t* path, DWORD maxBytes, CMyString& text, CFileFingerprint& read)
{
    text.Empty();
    const DWORD bound = maxBytes < CMyString::kMaxFileBytes ? maxBytes : CMyString::kMaxFileBytes;
    std::vector<BYTE> bytes;
    const FileReadResult result = ReadFileBytes(path, bound, bytes);
    read = CFileFingerprint::OfRead(result, bytes, bound);
    if (result != FileReadResult::Read)
        return result;
    wchar_t* decoded = DecodeFileText(bytes.data(), bytes.size());
    if (decoded)
        text = decoded;
    const bool taken = decoded && (decoded[0] == L'\0' || !text.IsEmpty());
    delete[] decoded;
    if (taken)
        return result;
    read = CFileFingerprint();
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FileReadResult::Unreadable;
}

SeenFileChange WriteSeenFileText(const wchar_t* path, const CMyString& text, const CFileFingerprint& seen,
                                 CFileFingerprint& written)
{
    std::vector<BYTE> content;
    if (!EncodeFileText(text, content))
        return SeenFileChange::Failed;
    const SeenFileChange change = ReplaceSeenFileContent(path, content.data(), content.size(), seen);
    if (change == SeenFileChange::Done)
        written = CFileFingerprint::OfBytes(content.data(), content.size());
    return change;
}

FileReadResult CMyString::ReadFileText(const wchar_t* path, DWORD maxBytes)
{
    size_t bytes = 0;
    return TakeFile(path, maxBytes, true, bytes);
}

BOOL CMyString::ReadFromFile(const wchar_t* path, DWORD maxBytes)
{
    size_t bytes = 0;
    return TakeFile(path, maxBytes, false, bytes) == FileReadResult::Read && bytes > 0 ? TRUE : FALSE;
}

FileReadResult CMyString::TakeFile(const wchar_t* path, DWORD maxBytes, bool takeEmpty, size_t& bytesRead)
{
    std::vector<BYTE> bytes;
    // The caller's bound, and what one text can hold.
    FileReadResult result = ReadFileBytes(path, maxBytes < kMaxFileBytes ? maxBytes : kMaxFileBytes, bytes);
    bytesRead = bytes.size();
    if (result == FileReadResult::Read && (takeEmpty || !bytes.empty()))
    {
        wchar_t* text = DecodeFileText(bytes.data(), bytes.size());
        if (text)
        {
            Adopt(text);
            return result;
        }
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        result = FileReadResult::Unreadable;
    }
    // Without memory for the text the string is left empty.
    if (result == FileReadResult::Unreadable && GetLastError() == ERROR_NOT_ENOUGH_MEMORY)
        Empty();
    return result;
}
