/*
 * Implements CUiString: the text pointer aims either at the inline buffer or at a block from
 * malloc, and the block is freed only when the pointer has left the inline buffer. Assign and
 * Append write through Reserve, which moves the text between buffer and heap as the needed length
 * crosses the inline limit. A source that points into the string itself is first copied to a
 * temporary, because Reserve may move or free it. Over-long input or lack of memory leaves the
 * string unchanged instead of throwing.
 */
#include "uitoolkit/core/UiTypes.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

namespace UiKit
{

namespace
{

// Chosen so that a length plus its terminator, 0x7FFFFFFE + 1, still fits in an int.
constexpr int kMaxLength = 0x7FFFFFFE;

// The terminator position begin + length also counts as inside.
bool PointsInto(LPCWSTR text, LPCWSTR begin, int length) noexcept
{
    return text >= begin && text <= begin + length;
}

} // namespace

CUiString::CUiString() noexcept : m_pstr(m_szBuffer)
{
    m_szBuffer[0] = L'\0';
}

CUiString::CUiString(wchar_t ch) noexcept : m_pstr(m_szBuffer)
{
    m_szBuffer[0] = ch;
    m_szBuffer[1] = L'\0';
}

CUiString::CUiString(LPCWSTR text, int length) noexcept : m_pstr(m_szBuffer)
{
    m_szBuffer[0] = L'\0';
    Assign(text, length);
}

CUiString::CUiString(const CUiString& src) noexcept : m_pstr(m_szBuffer)
{
    m_szBuffer[0] = L'\0';
    Assign(src.m_pstr);
}

CUiString::~CUiString()
{
    if (m_pstr != m_szBuffer)
        free(m_pstr);
}

int CUiString::GetLength() const noexcept
{
    return static_cast<int>(wcslen(m_pstr));
}

void CUiString::Empty() noexcept
{
    if (m_pstr != m_szBuffer)
        free(m_pstr);
    m_pstr = m_szBuffer;
    m_szBuffer[0] = L'\0';
}

// The inline limit is strict. Example: length 62 stays inline; 63 takes a heap block of (63 + 1) *
// 2 = 128 bytes.
bool CUiString::Reserve(int length, int keep) noexcept
{
    if (length < MAX_LOCAL_STRING_LEN)
    {
        if (m_pstr != m_szBuffer)
        {
            // Only `keep` characters move back; the caller writes the terminator.
            wmemmove(m_szBuffer, m_pstr, static_cast<size_t>(keep));
            free(m_pstr);
            m_pstr = m_szBuffer;
        }
        return true;
    }
    const size_t bytes = (static_cast<size_t>(length) + 1) * sizeof(wchar_t);
    if (m_pstr == m_szBuffer)
    {
        auto* block = static_cast<LPWSTR>(malloc(bytes));
        if (!block)
            return false;
        wmemcpy(block, m_szBuffer, static_cast<size_t>(keep));
        m_pstr = block;
        return true;
    }
    // The block's size is not stored, so the current text length stands in for it: a text at least
    // this long proves the block is big enough.
    if (static_cast<int>(wcslen(m_pstr)) >= length)
        return true;
    auto* block = static_cast<LPWSTR>(realloc(m_pstr, bytes));
    if (!block)
        return false;
    m_pstr = block;
    return true;
}

void CUiString::Assign(LPCWSTR text, int length) noexcept
{
    if (!text)
        text = L"";
    const int current = GetLength();
    // A source inside this string but not at its start is copied first. Example:
    // s.Assign(s.GetData() + 2) goes through the temporary.
    if (text != m_pstr && PointsInto(text, m_pstr, current))
    {
        CUiString copy(text, length);
        Assign(copy.m_pstr);
        return;
    }
    // wcsnlen stops at an earlier terminator, so a length past the text's end reads no further.
    size_t available = length < 0 ? wcslen(text) : wcsnlen(text, static_cast<size_t>(length));
    if (available > static_cast<size_t>(kMaxLength))
        return;
    const int n = static_cast<int>(available);
    // Assigning from the string's own start only shortens it in place. Example: "abcdef" with
    // length 3 gets a terminator at index 3, giving "abc".
    if (text == m_pstr)
    {
        if (n < current)
            m_pstr[n] = L'\0';
        return;
    }
    if (!Reserve(n, 0))
        return;
    wmemcpy(m_pstr, text, static_cast<size_t>(n));
    m_pstr[n] = L'\0';
}

void CUiString::Append(LPCWSTR text) noexcept
{
    if (!text)
        return;
    const int current = GetLength();
    // Self-append also goes through a copy. Example: s += s.GetData() turns "ab" into "abab".
    if (PointsInto(text, m_pstr, current))
    {
        CUiString copy(text);
        Append(copy.m_pstr);
        return;
    }
    const size_t added = wcslen(text);
    // Written as a subtraction so that current + added cannot overflow int.
    if (added > static_cast<size_t>(kMaxLength - current))
        return;
    const int total = current + static_cast<int>(added);
    if (!Reserve(total, current))
        return;
    wmemcpy(m_pstr + current, text, added);
    m_pstr[total] = L'\0';
}

const CUiString& CUiString::operator=(const CUiString& src) noexcept
{
    if (this != &src)
        Assign(src.m_pstr);
    return *this;
}

const CUiString& CUiString::operator=(LPCWSTR text) noexcept
{
    if (text)
        Assign(text);
    else
        Empty();
    return *this;
}

// A null character gives the empty string.
const CUiString& CUiString::operator=(wchar_t ch) noexcept
{
    Empty();
    m_szBuffer[0] = ch;
    m_szBuffer[1] = L'\0';
    return *this;
}

CUiString CUiString::operator+(const CUiString& src) const noexcept
{
    CUiString result(*this);
    result.Append(src.m_pstr);
    return result;
}

CUiString CUiString::operator+(LPCWSTR text) const noexcept
{
    CUiString result(*this);
    result.Append(text);
    return result;
}

const CUiString& CUiString::operator+=(const CUiString& src) noexcept
{
    Append(src.m_pstr);
    return *this;
}

const CUiString& CUiString::operator+=(LPCWSTR text) noexcept
{
    Append(text);
    return *this;
}

const CUiString& CUiString::operator+=(wchar_t ch) noexcept
{
    const wchar_t text[2] = {ch, L'\0'};
    Append(text);
    return *this;
}

int CUiString::Compare(LPCWSTR text) const noexcept
{
    return wcscmp(m_pstr, text ? text : L"");
}

int CUiString::CompareNoCase(LPCWSTR text) const noexcept
{
    return _wcsicmp(m_pstr, text ? text : L"");
}

void CUiString::MakeUpper() noexcept
{
    _wcsupr(m_pstr);
}

void CUiString::MakeLower() noexcept
{
    _wcslwr(m_pstr);
}

// Left(-1) gives empty; Left(100) on "abc" gives "abc".
CUiString CUiString::Left(int length) const noexcept
{
    const int total = GetLength();
    if (length < 0)
        length = 0;
    if (length > total)
        length = total;
    return CUiString(m_pstr, length);
}

// Mid(1, 10) on "abcd" gives "bcd". A start at or past the end gives empty.
CUiString CUiString::Mid(int pos, int length) const noexcept
{
    const int total = GetLength();
    if (pos < 0 || pos >= total)
        return CUiString();
    if (length < 0 || length > total - pos)
        length = total - pos;
    if (length <= 0)
        return CUiString();
    return CUiString(m_pstr + pos, length);
}

// A negative or too-large length means the whole text. Right(2) on "abcd" starts at 4 - 2 = 2,
// giving "cd".
CUiString CUiString::Right(int length) const noexcept
{
    const int total = GetLength();
    if (length < 0 || length > total)
        length = total;
    return CUiString(m_pstr + total - length, length);
}

int CUiString::Find(wchar_t ch, int pos) const noexcept
{
    const int total = GetLength();
    // Position 0 is accepted even on an empty string.
    if (pos != 0 && (pos < 0 || pos >= total))
        return -1;
    const wchar_t* found = wcschr(m_pstr + pos, ch);
    // Searching for the terminator always answers -1, although wcschr would find it.
    if (!found || ch == L'\0')
        return -1;
    return static_cast<int>(found - m_pstr);
}

int CUiString::Find(LPCWSTR text, int pos) const noexcept
{
    const int total = GetLength();
    if (!text || pos < 0 || pos > total)
        return -1;
    // An empty pattern matches at pos, and pos may equal the length.
    if (*text == L'\0')
        return pos;
    const wchar_t* found = wcsstr(m_pstr + pos, text);
    return found ? static_cast<int>(found - m_pstr) : -1;
}

int CUiString::ReverseFind(wchar_t ch) const noexcept
{
    if (ch == L'\0')
        return -1;
    const wchar_t* found = wcsrchr(m_pstr, ch);
    return found ? static_cast<int>(found - m_pstr) : -1;
}

int CUiString::Replace(LPCWSTR from, LPCWSTR to) noexcept
{
    if (!from || !*from)
        return 0;
    if (!to)
        to = L"";
    // One pass over the text: each match is replaced once and the replacement is never searched again.
    const size_t fromLength = wcslen(from);
    const size_t toLength = wcslen(to);
    int count = 0;
    // Counting first lets the result be sized exactly. Matches never overlap, so count *
    // fromLength never exceeds the length.
    for (const wchar_t* p = wcsstr(m_pstr, from); p; p = wcsstr(p + fromLength, from))
        ++count;
    if (count == 0)
        return 0;
    // In 64 bits on every target: count times the replacement's length overflows a 32-bit size_t.
    const unsigned long long grown = static_cast<unsigned long long>(GetLength()) +
                                     static_cast<unsigned long long>(count) * toLength -
                                     static_cast<unsigned long long>(count) * fromLength;
    if (static_cast<unsigned long long>(count) * toLength > static_cast<unsigned long long>(kMaxLength) ||
        grown > static_cast<unsigned long long>(kMaxLength))
        return 0;
    const size_t total = static_cast<size_t>(grown);
    auto* result = static_cast<LPWSTR>(malloc((total + 1) * sizeof(wchar_t)));
    if (!result)
        return 0;
    LPWSTR out = result;
    const wchar_t* in = m_pstr;
    for (const wchar_t* p = wcsstr(in, from); p; p = wcsstr(in, from))
    {
        wmemcpy(out, in, static_cast<size_t>(p - in));
        out += p - in;
        wmemcpy(out, to, toLength);
        out += toLength;
        in = p + fromLength;
    }
    // Copies the tail after the last match together with its terminator.
    wcscpy(out, in);
    Assign(result, static_cast<int>(total));
    free(result);
    return count;
}

int CUiString::FormatInto(wchar_t* buffer, int capacity, LPCWSTR format, va_list args) noexcept
{
    if (!format)
    {
        Empty();
        return 0;
    }
    // The last slot is terminated here because a full or truncated output has no terminator, and
    // truncation returns a negative count. The length is then taken from the buffer. Example: 1500
    // characters through Format keep 1023.
    int written = _vsnwprintf(buffer, static_cast<size_t>(capacity - 1), format, args);
    buffer[capacity - 1] = L'\0';
    if (written < 0 || written > capacity - 1)
        written = static_cast<int>(wcslen(buffer));
    Assign(buffer, written);
    return written;
}

int __cdecl CUiString::Format(LPCWSTR format, ...) noexcept
{
    wchar_t buffer[1024];
    va_list args;
    va_start(args, format);
    const int written = FormatInto(buffer, 1024, format, args);
    va_end(args);
    return written;
}

int __cdecl CUiString::SmallFormat(LPCWSTR format, ...) noexcept
{
    wchar_t buffer[256];
    va_list args;
    va_start(args, format);
    const int written = FormatInto(buffer, 256, format, args);
    va_end(args);
    return written;
}

} // namespace UiKit
