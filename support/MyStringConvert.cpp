// CMyString from and to 8-bit text (ANSI and UTF-8), through the one conversion module.
#include "support/MyString.h"
#include "support/MyStringPrivate.h"

#include "support/TextConversion.h"

#include <string>

using namespace mystring_detail;

namespace
{

// Gives an empty std::string when NarrowText fails, so a failure and an empty text look alike to
// callers.
std::string Narrow(const wchar_t* text, int length, UINT codePage)
{
    std::string result;
    return NarrowText(codePage, text, length, result) ? result : std::string();
}

} // namespace

void CMyString::CopyFromAnsi(const char* ansi)
{
    // The old text is dropped before converting, so a null or unconvertible input leaves the
    // string empty with no buffer.
    Adopt(nullptr);
    std::wstring text;
    if (ansi && WidenText(CP_ACP, ansi, -1, text))
        AssignRange(text.c_str(), static_cast<int>(text.size()));
}

bool CMyString::FromUtf8(const char* utf8)
{
    if (!utf8)
        return false;
    // An empty input empties the string and counts as success. On a conversion or allocation
    // failure the old text stays, because Adopt runs only after the copy succeeds.
    if (!*utf8)
    {
        Empty();
        return true;
    }
    std::wstring text;
    if (!WidenText(CP_UTF8, utf8, -1, text))
        return false;
    wchar_t* copy = DuplicateRange(text.c_str(), static_cast<int>(text.size()));
    if (!copy)
        return false;
    Adopt(copy);
    return true;
}

std::string CMyString::ToUtf8() const
{
    return Narrow(m_pBuffer, GetLength(), CP_UTF8);
}

std::string CMyString::ToAnsi() const
{
    return Narrow(m_pBuffer, GetLength(), CP_ACP);
}
