// Reading and writing a CMyString as a whole file.
#include "support/MyString.h"
#include "support/MyStringPrivate.h"

#include "platform/Handles.h"
#include "support/FileReplace.h"
#include "support/TextConversion.h"

#include <memory>
#include <string>
#include <vector>

using namespace mystring_detail;

namespace
{

// No one else may open the file while it is read or written.
HANDLE OpenUnshared(const wchar_t* path, DWORD access, DWORD disposition)
{
    if (!path)
        return INVALID_HANDLE_VALUE;
    return CreateFileW(path, access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool ReadAll(HANDLE file, void* data, DWORD bytes)
{
    BYTE* next = static_cast<BYTE*>(data);
    while (bytes > 0)
    {
        DWORD read = 0;
        if (!ReadFile(file, next, bytes, &read, nullptr) || read == 0)
            return false;
        next += read;
        bytes -= read;
    }
    return true;
}

// The file's bytes, zero-filled beyond them: UTF-16LE after the mark FF FE, UTF-8 after EF BB BF or
// when they are valid UTF-8, else ANSI text.
wchar_t* DecodeFileText(const wchar_t* raw, DWORD bytes)
{
    const BYTE* head = reinterpret_cast<const BYTE*>(raw);
    if (bytes >= 2 && head[0] == 0xFF && head[1] == 0xFE)
        return DuplicateRange(raw + 1, SafeStrLenW(raw + 1));

    const char* bytesText = reinterpret_cast<const char*>(raw);
    if (bytes >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF)
        bytesText += 3;
    if (!*bytesText)
        return AllocText(1);
    // Without a mark the text is UTF-8 when it is valid as such (plain ASCII included); only bytes
    // that are no UTF-8 are read in the ANSI code page, as older files were written.
    std::wstring text;
    if (!WidenText(CP_UTF8, bytesText, -1, text, MB_ERR_INVALID_CHARS) &&
        !WidenText(CP_ACP, bytesText, -1, text))
        return AllocText(1);
    return DuplicateRange(text.c_str(), static_cast<int>(text.size()));
}

} // namespace

BOOL CMyString::WriteToFile(const wchar_t* path) const
{
    static const BYTE kByteOrderMark[2] = {0xFF, 0xFE};
    const size_t textBytes = static_cast<size_t>(GetLength()) * sizeof(wchar_t);
    std::vector<BYTE> content;
    try
    {
        content.reserve(sizeof(kByteOrderMark) + textBytes);
    }
    catch (...)
    {
        return FALSE;
    }
    content.assign(kByteOrderMark, kByteOrderMark + sizeof(kByteOrderMark));
    if (textBytes > 0)
    {
        const BYTE* text = reinterpret_cast<const BYTE*>(m_pBuffer);
        content.insert(content.end(), text, text + textBytes);
    }
    // Written beside the file and moved over it: a failed write leaves the old file whole.
    return ReplaceFileContent(path, content.data(), content.size()) ? TRUE : FALSE;
}

BOOL CMyString::ReadFromFile(const wchar_t* path, DWORD maxBytes)
{
    CKernelHandle file(OpenUnshared(path, GENERIC_READ, OPEN_EXISTING));
    if (!file.IsValid())
        return FALSE;
    LARGE_INTEGER size = {};
    // Refused before anything is read: the caller's bound, and what one text can hold.
    const LONGLONG bound = static_cast<LONGLONG>(maxBytes < kMaxFileBytes ? maxBytes : kMaxFileBytes);
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0 || size.QuadPart > bound)
        return FALSE;
    const DWORD bytes = static_cast<DWORD>(size.QuadPart);

    // Zero-filled room past the bytes ends the text whichever width it has.
    std::unique_ptr<wchar_t[]> raw(AllocText((static_cast<size_t>(bytes) + 10) / sizeof(wchar_t) + 1));
    if (!raw)
    {
        Empty();
        return FALSE;
    }
    if (!ReadAll(file.Get(), raw.get(), bytes))
        return FALSE;

    wchar_t* text = DecodeFileText(raw.get(), bytes);
    Empty();
    m_pBuffer = text;
    return text ? TRUE : FALSE;
}
