// Formatting of CMyString: printf-style, with "%n" refused.
#include "support/MyString.h"
#include "support/MyStringPrivate.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>

using namespace mystring_detail;

namespace
{

// Characters that may stand between "%" and the type of a conversion. Anything the runtime could
// read as a flag, width, precision or size is skipped, so a "%n" is found however it is dressed.
bool IsConversionModifier(wchar_t c)
{
    return c != 0 && wcschr(L"-+0 #*.123456789$hlLIwFNzjtqT", c) != nullptr;
}

// "%n" writes through a pointer argument; formats that carry one are refused.
bool HasCountConversion(const wchar_t* format)
{
    for (const wchar_t* p = format; *p; ++p)
    {
        if (*p != L'%')
            continue;
        ++p;
        while (IsConversionModifier(*p))
            ++p;
        if (*p == L'n')
            return true;
        if (*p == 0)
            break;
    }
    return false;
}

wchar_t* FormatText(const wchar_t* format, va_list args)
{
    if (!format || HasCountConversion(format))
        return nullptr;
    va_list measureArgs;
    va_copy(measureArgs, args);
    const int length = _vscwprintf(format, measureArgs);
    va_end(measureArgs);
    if (length < 0)
        return nullptr;
    wchar_t* text = AllocText(static_cast<size_t>(length) + 1);
    if (!text)
        return nullptr;
    if (_vsnwprintf(text, static_cast<size_t>(length) + 1, format, args) != length)
    {
        delete[] text;
        return nullptr;
    }
    return text;
}

} // namespace

BOOL CMyString::Format(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const BOOL formatted = FormatV(format, args);
    va_end(args);
    return formatted;
}

BOOL CMyString::FormatV(const wchar_t* format, va_list args)
{
    // The caller may still write through the buffer it holds.
    if (m_bBufferHeld)
        return FALSE;
    // Formatted apart from the old text, which may itself be an argument.
    wchar_t* text = FormatText(format, args);
    Adopt(text);
    return text ? TRUE : FALSE;
}
