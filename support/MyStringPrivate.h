#pragma once

// Buffer helpers shared by the files of CMyString and the text functions of MyString.h only.

#include <windows.h>

#include <climits>
#include <cwchar>
#include <new>

namespace mystring_detail
{

// Lengths are ints, so a buffer never holds more than INT_MAX code units with its terminator.
inline wchar_t* AllocText(size_t units)
{
    if (units == 0 || units > static_cast<size_t>(INT_MAX))
        return nullptr;
    return new (std::nothrow) wchar_t[units]();
}

inline wchar_t* DuplicateRange(const wchar_t* text, int count)
{
    wchar_t* copy = AllocText(static_cast<size_t>(count) + 1);
    if (copy && count > 0)
        wmemcpy(copy, text, count);
    return copy;
}

inline bool IsAsciiLetterOrDigit(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

// The C locale's lowering: only A to Z change.
inline wchar_t LowerAscii(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

inline int CompareUnits(const wchar_t* a, const wchar_t* b, bool ignoreCase)
{
    for (;; ++a, ++b)
    {
        const wchar_t x = ignoreCase ? LowerAscii(*a) : *a;
        const wchar_t y = ignoreCase ? LowerAscii(*b) : *b;
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

} // namespace mystring_detail
