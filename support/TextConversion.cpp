/*
 * Wraps MultiByteToWideChar and WideCharToMultiByte in two calls: the first, with no buffer,
 * counts the result, and the second fills a local string that replaces out only on success. An
 * allocation failure is caught and answers false. The short forms pass length -1 and turn failure
 * into an empty string.
 */
#include "support/TextConversion.h"

#include <new>

namespace
{

// Length -1 counts the terminator, which the result does not keep.
int WithoutTerminator(int units, int length)
{
    // "ab" with length -1 counts 3 units, the terminator included, and keeps 2; with length 2 it
    // counts and keeps 2.
    return length < 0 ? units - 1 : units;
}

} // namespace

bool WidenText(UINT codePage, const char* bytes, int length, std::wstring& out, DWORD flags)
{
    // Empty input is answered here because the converters report it as 0, which below means
    // failure.
    if (!bytes || length == 0 || (length < 0 && !*bytes))
    {
        out.clear();
        return true;
    }
    const int units = MultiByteToWideChar(codePage, flags, bytes, length, nullptr, 0);
    if (units <= 0)
        return false;
    std::wstring converted;
    try
    {
        converted.resize(static_cast<size_t>(units));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    // The second call must fill exactly the units counted by the first.
    if (MultiByteToWideChar(codePage, flags, bytes, length, &converted[0], units) != units)
        return false;
    converted.resize(static_cast<size_t>(WithoutTerminator(units, length)));
    out.swap(converted);
    return true;
}

bool NarrowText(UINT codePage, const wchar_t* text, int length, std::string& out)
{
    if (!text || length == 0 || (length < 0 && !*text))
    {
        out.clear();
        return true;
    }
    // No flags are passed, so characters the code page lacks are replaced by its default character
    // instead of failing.
    const int bytes = WideCharToMultiByte(codePage, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return false;
    std::string converted;
    try
    {
        converted.resize(static_cast<size_t>(bytes));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    if (WideCharToMultiByte(codePage, 0, text, length, &converted[0], bytes, nullptr, nullptr) != bytes)
        return false;
    converted.resize(static_cast<size_t>(WithoutTerminator(bytes, length)));
    out.swap(converted);
    return true;
}

std::wstring ToWide(UINT codePage, const char* text)
{
    std::wstring out;
    return WidenText(codePage, text, -1, out) ? out : std::wstring();
}

std::string FromWide(UINT codePage, const wchar_t* text)
{
    std::string out;
    return NarrowText(codePage, text, -1, out) ? out : std::string();
}
