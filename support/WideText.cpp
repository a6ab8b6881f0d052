// The null-safe functions on wide texts declared with CMyString.
#include "support/MyString.h"
#include "support/MyStringPrivate.h"

#define STRSAFE_NO_DEPRECATE
#include <strsafe.h>

#include <cwchar>

using namespace mystring_detail;

bool IsEmailChar(wchar_t c)
{
    // The c != 0 test matters because wcschr finds the terminator of the set, which would count
    // NUL as an email character.
    return IsAsciiLetterOrDigit(c) || (c != 0 && wcschr(L"'+-./@_", c) != nullptr);
}

int SafeStrLenW(const wchar_t* text)
{
    size_t length = 0;
    // Null text, or text with no terminator within STRSAFE_MAX_CCH, both count as length 0.
    if (!text || FAILED(StringCchLengthW(text, STRSAFE_MAX_CCH, &length)))
        return 0;
    return static_cast<int>(length);
}

int SafeStrLenA(const char* text)
{
    size_t length = 0;
    if (!text || FAILED(StringCchLengthA(text, STRSAFE_MAX_CCH, &length)))
        return 0;
    return static_cast<int>(length);
}

int WStrCmp(const wchar_t* a, const wchar_t* b)
{
    // Null on either side gives -1, even when both are null, so null never compares equal.
    if (!a || !b)
        return -1;
    return CompareUnits(a, b, false);
}

int WStrCmpNoCase(const wchar_t* a, const wchar_t* b)
{
    if (!a || !b)
        return -1;
    return CompareUnits(a, b, true);
}

int WStrNCmp(const wchar_t* a, const wchar_t* b, int count)
{
    if (!a || !b)
        return -1;
    // A count of zero or less compares nothing and counts as equal.
    if (count <= 0)
        return 0;
    const int result = wcsncmp(a, b, static_cast<size_t>(count));
    // The result is reduced to -1, 0 or 1.
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

const wchar_t* WStrChr(const wchar_t* text, wchar_t c)
{
    // Searching for 0 gives null here instead of the terminator's address that wcschr would
    // return.
    return (text && c) ? wcschr(text, c) : nullptr;
}

const wchar_t* WStrRChr(const wchar_t* text, wchar_t c)
{
    return (text && c) ? wcsrchr(text, c) : nullptr;
}

const wchar_t* WStrStr(const wchar_t* text, const wchar_t* part)
{
    return (text && part) ? wcsstr(text, part) : nullptr;
}
