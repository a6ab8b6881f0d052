// CMyString: construction, assignment, editing, searching and trimming. Formatting, files and 8-bit
// text are in MyStringFormat.cpp, MyStringFile.cpp and MyStringConvert.cpp.
#include "support/MyString.h"
#include "support/MyStringPrivate.h"

#define STRSAFE_NO_DEPRECATE
#include <strsafe.h>

#include <climits>
#include <cwchar>
#include <vector>

using namespace mystring_detail;

namespace
{

// A null buffer counts as the empty string: it equals a null or "" text and is smaller than any
// other text. A null text is smaller than any non-empty buffer.
int CompareStrings(const wchar_t* buffer, const wchar_t* text, bool ignoreCase)
{
    if (!buffer)
        return (text && *text) ? -1 : 0;
    if (!text)
        return *buffer ? 1 : 0;
    return CompareUnits(buffer, text, ignoreCase);
}

} // namespace

CMyString::CMyString(const char* ansi)
{
    CopyFromAnsi(ansi);
}

CMyString::CMyString(const wchar_t* text)
{
    CopyFrom(text);
}

CMyString::CMyString(const CMyString& other)
{
    CopyFrom(other.m_pBuffer);
}

// Takes the buffer and the hold flag. The source is left without a buffer, which is the empty
// string, so its destructor frees nothing.
CMyString::CMyString(CMyString&& other) noexcept
    : m_bBufferHeld(other.m_bBufferHeld), m_pBuffer(other.m_pBuffer)
{
    other.m_bBufferHeld = 0;
    other.m_pBuffer = nullptr;
}

CMyString::~CMyString()
{
    delete[] m_pBuffer;
}

CMyString& CMyString::operator=(const char* ansi)
{
    // Empty also ends a hold, and a null or empty input leaves the string with no buffer.
    Empty();
    if (ansi && *ansi)
        CopyFromAnsi(ansi);
    return *this;
}

CMyString& CMyString::operator=(const wchar_t* text)
{
    if (text && text == m_pBuffer)
        return *this;
    // The copy is taken before Empty frees the old buffer, so a text pointing inside this string's
    // own buffer still copies correctly. If the copy fails, the string ends empty.
    wchar_t* copy = text ? DuplicateRange(text, SafeStrLenW(text)) : nullptr;
    Empty();
    m_pBuffer = copy;
    return *this;
}

CMyString& CMyString::operator=(const CMyString& other)
{
    if (this == &other)
        return *this;
    // An empty source empties this string and ends any hold, instead of copying a zero-length
    // buffer.
    if (other.IsEmpty())
        Empty();
    else
        CopyFrom(other.m_pBuffer);
    return *this;
}

CMyString& CMyString::operator=(CMyString&& other) noexcept
{
    if (this != &other)
    {
        // The old buffer is freed before the other's is taken, and the other is left with nothing
        // to free.
        delete[] m_pBuffer;
        m_bBufferHeld = other.m_bBufferHeld;
        m_pBuffer = other.m_pBuffer;
        other.m_bBufferHeld = 0;
        other.m_pBuffer = nullptr;
    }
    return *this;
}

void CMyString::CopyFrom(const wchar_t* text)
{
    if (text && text == m_pBuffer)
        return;
    // A null text drops the buffer through Adopt, which, unlike Empty, leaves m_bBufferHeld as it
    // was.
    if (!text)
    {
        Adopt(nullptr);
        return;
    }
    AssignRange(text, SafeStrLenW(text));
}

CMyString& CMyString::operator+=(const CMyString& text)
{
    Append(text.m_pBuffer);
    return *this;
}

CMyString& CMyString::operator+=(const wchar_t* text)
{
    Append(text);
    return *this;
}

CMyString& CMyString::operator+=(wchar_t c)
{
    // Appending L'\0' adds nothing, since the two-unit text then has length 0.
    const wchar_t text[2] = {c, 0};
    Append(text);
    return *this;
}

void CMyString::Append(const wchar_t* text)
{
    const int addedLength = SafeStrLenW(text);
    if (addedLength == 0)
        return;
    // Without a buffer the text is copied as is; a failed copy leaves the string empty, as it was.
    if (!m_pBuffer)
    {
        AssignRange(text, addedLength);
        return;
    }
    const int length = GetLength();
    // Keeps length + added + 1 within int: for a length of 10 the added text may be at most
    // INT_MAX - 11 units. A longer text leaves the string unchanged, as a failed allocation does.
    if (addedLength > INT_MAX - 1 - length)
        return;
    wchar_t* joined = AllocText(static_cast<size_t>(length) + addedLength + 1);
    if (!joined)
        return;
    wmemcpy(joined, m_pBuffer, length);
    wmemcpy(joined + length, text, addedLength);
    Adopt(joined);
}

void CMyString::Empty()
{
    Adopt(nullptr);
    m_bBufferHeld = 0;
}

// Measured from the terminator on every call, so a loop that calls it repeatedly scans the whole
// text each time.
int CMyString::GetLength() const
{
    return m_pBuffer ? SafeStrLenW(m_pBuffer) : 0;
}

bool CMyString::IsEmpty() const
{
    return !m_pBuffer || m_pBuffer[0] == 0;
}

const wchar_t* CMyString::GetString() const
{
    // m_pBuffer is mutable so that a const string can get its one-unit buffer. If that allocation
    // fails, the static "" is returned instead.
    if (!m_pBuffer)
        m_pBuffer = AllocText(1);
    return m_pBuffer ? m_pBuffer : L"";
}

wchar_t CMyString::GetAt(int index) const
{
    if (index < 0 || index >= GetLength())
        return 0;
    return m_pBuffer[index];
}

void CMyString::SetAt(int index, wchar_t c)
{
    if (index >= 0 && index < GetLength())
        m_pBuffer[index] = c;
}

BSTR CMyString::AllocSysString() const
{
    // The BSTR length comes from the terminator, so units after an embedded zero are not copied.
    return m_pBuffer ? SysAllocStringLen(m_pBuffer, static_cast<UINT>(GetLength())) : nullptr;
}

int CMyString::Compare(const wchar_t* text) const
{
    return CompareStrings(m_pBuffer, text, false);
}

int CMyString::CompareNoCase(const wchar_t* text) const
{
    return CompareStrings(m_pBuffer, text, true);
}

CMyString CMyString::Mid(int first, int count) const
{
    CMyString result;
    const int length = GetLength();
    // A start past the end gives an empty result with no buffer. A start exactly at the end gives
    // an empty result that has a buffer.
    if (!m_pBuffer || first > length)
        return result;
    // A negative start moves to 0 without shortening count, so Mid(-2, 3) of "hello" is "hel". A
    // negative or too large count runs to the end, so Mid(1, 10) is "ello".
    if (first < 0)
        first = 0;
    if (count < 0 || count > length - first)
        count = length - first;
    result.AssignRange(m_pBuffer + first, count);
    return result;
}

CMyString CMyString::Left(int count) const
{
    return Mid(0, count);
}

CMyString CMyString::Right(int count) const
{
    if (count < 0)
        return CMyString();
    // A count above the length makes the start negative, which Mid clamps: Right(7) of "hello"
    // starts at -2, which becomes 0 with a count of 5, and gives "hello".
    return Mid(GetLength() - count, count);
}

void CMyString::MakeUpper()
{
    // Converted in place by the C runtime, so the result follows its current locale.
    if (m_pBuffer)
        _wcsupr(m_pBuffer);
}

void CMyString::MakeLower()
{
    if (m_pBuffer)
        _wcslwr(m_pBuffer);
}

void CMyString::MakeReverse()
{
    if (m_pBuffer)
        _wcsrev(m_pBuffer);
}

int CMyString::Find(wchar_t c, int start) const
{
    // A zero unit would make an empty search text, which wcsstr matches at once, so it is refused.
    if (c == 0)
        return -1;
    const wchar_t text[2] = {c, 0};
    return Find(text, start);
}

int CMyString::Find(const wchar_t* text, int start) const
{
    if (!m_pBuffer || !text)
        return -1;
    if (start < 0)
        start = 0;
    // Past this check an empty text is found at start itself.
    if (start >= GetLength())
        return -1;
    const wchar_t* hit = wcsstr(m_pBuffer + start, text);
    return hit ? static_cast<int>(hit - m_pBuffer) : -1;
}

int CMyString::ReverseFind(wchar_t c) const
{
    // wcsrchr would find the terminator for a zero unit, hence the early -1.
    if (!m_pBuffer || c == 0)
        return -1;
    const wchar_t* hit = wcsrchr(m_pBuffer, c);
    return hit ? static_cast<int>(hit - m_pBuffer) : -1;
}

int CMyString::ReverseFind(const wchar_t* text) const
{
    if (!m_pBuffer || !text)
        return -1;
    const int length = GetLength();
    const int textLength = SafeStrLenW(text);
    if (length == 0 || length < textLength)
        return -1;
    // Tries each position from the last one where the text fits down to 0, so the rightmost match
    // wins: "ab" in "abcab" gives 3.
    for (int i = length - textLength; i >= 0; --i)
    {
        if (wmemcmp(m_pBuffer + i, text, textLength) == 0)
            return i;
    }
    return -1;
}

int CMyString::CountOf(const wchar_t* text) const
{
    if (!text)
        return -1;
    if (!m_pBuffer || !*text)
        return 0;
    int count = 0;
    // Restarting one unit after each hit counts overlapping matches: "aa" occurs twice in "aaa".
    for (const wchar_t* hit = wcsstr(m_pBuffer, text); hit; hit = wcsstr(hit + 1, text))
        ++count;
    return count;
}

wchar_t* CMyString::GetBuffer(int minLength)
{
    // Only one hold at a time: a second call before ReleaseBuffer gets null.
    if (m_bBufferHeld)
        return nullptr;
    const int length = GetLength();
    // The buffer only grows, to minLength + 1 units, and keeps the current text; a buffer that is
    // long enough is handed out as it is. For "abc" and a minLength of 10, 11 units are allocated
    // and "abc" is copied into them.
    if (!m_pBuffer || length < minLength)
    {
        const int wanted = length < minLength ? minLength : length;
        wchar_t* grown = AllocText(static_cast<size_t>(wanted) + 1);
        if (!grown)
            return nullptr;
        if (length > 0)
            wmemcpy(grown, m_pBuffer, length);
        Adopt(grown);
    }
    m_bBufferHeld = 1;
    return m_pBuffer;
}

void CMyString::ReleaseBuffer(int /*newLength*/)
{
    m_bBufferHeld = 0;
}

int CMyString::Delete(int index, int count)
{
    const int length = GetLength();
    // An empty string returns 0 before m_pBuffer, which may be null, is touched.
    if (length == 0)
        return 0;
    if (index < 0 || index > length || count <= 0)
        return length;
    // Deleting up to or past the end just writes a terminator at index and returns index as the
    // new length.
    if (count >= length - index)
    {
        m_pBuffer[index] = 0;
        return index;
    }
    // Moves the tail together with its terminator: Delete(1, 2) on "hello" moves 3 units ("lo" and
    // the zero) to index 1, giving "hlo" and returning 3.
    wmemmove(m_pBuffer + index, m_pBuffer + index + count, static_cast<size_t>(length - index - count) + 1);
    return length - count;
}

int CMyString::Insert(int index, const wchar_t* text)
{
    const int length = GetLength();
    const int insertedLength = SafeStrLenW(text);
    // An empty text, an overflowing total or a failed allocation below returns the unchanged
    // length.
    if (insertedLength == 0 || insertedLength > INT_MAX - 1 - length)
        return length;
    // The index is clamped to 0..length, so inserting past the end appends: Insert(9, "g") on
    // "ace" gives "aceg".
    if (index < 0)
        index = 0;
    if (index > length)
        index = length;
    wchar_t* joined = AllocText(static_cast<size_t>(length) + insertedLength + 1);
    if (!joined)
        return length;
    if (index > 0)
        wmemcpy(joined, m_pBuffer, index);
    wmemcpy(joined + index, text, insertedLength);
    if (length > index)
        wmemcpy(joined + index + insertedLength, m_pBuffer + index, length - index);
    Adopt(joined);
    return length + insertedLength;
}

int CMyString::Insert(int index, wchar_t c)
{
    const wchar_t text[2] = {c, 0};
    return Insert(index, text);
}

int CMyString::Truncate(int count)
{
    // Returns 0 and changes nothing for a count of 0 or less. Otherwise it returns 1, whether or
    // not the text was cut.
    if (count <= 0)
        return 0;
    if (count < GetLength())
        m_pBuffer[count] = 0;
    return 1;
}

int CMyString::Replace(wchar_t oldChar, wchar_t newChar)
{
    // Changes units in place without allocating and returns how many changed.
    if (!m_pBuffer || oldChar == 0 || oldChar == newChar)
        return 0;
    const int length = GetLength();
    int count = 0;
    for (int i = 0; i < length; ++i)
    {
        if (m_pBuffer[i] == oldChar)
        {
            m_pBuffer[i] = newChar;
            ++count;
        }
    }
    return count;
}

int CMyString::Replace(wchar_t oldChar, const wchar_t* newText)
{
    if (oldChar == 0)
        return 0;
    const wchar_t oldText[2] = {oldChar, 0};
    // A null new text removes each occurrence of oldChar.
    if (!newText)
        newText = L"";
    return ReplaceText(oldText, 1, newText, SafeStrLenW(newText));
}

int CMyString::Replace(const wchar_t* oldText, const wchar_t* newText)
{
    // Identical texts would change nothing, so no pass is made.
    if (!oldText || !newText || wcscmp(oldText, newText) == 0)
        return 0;
    return ReplaceText(oldText, SafeStrLenW(oldText), newText, SafeStrLenW(newText));
}

// Replaces every occurrence from left to right; the search goes on after each replaced occurrence
// in the old text, so an inserted text never makes a new match.
int CMyString::ReplaceText(const wchar_t* oldText, int oldLength, const wchar_t* newText, int newLength)
{
    if (oldLength == 0 || IsEmpty())
        return 0;
    int count = 0;
    // This counting pass steps past each match exactly as the copy loop below does, so both count
    // the same non-overlapping matches.
    for (const wchar_t* hit = wcsstr(m_pBuffer, oldText); hit; hit = wcsstr(hit + oldLength, oldText))
        ++count;
    if (count == 0)
        return 0;

    const int length = GetLength();
    // Computed in 64 bits so that a large count cannot overflow: replacing "," with ", " in
    // "a,b,c" gives 5 + 2 * 1 = 7 units.
    const long long resultLength = length + static_cast<long long>(count) * (newLength - oldLength);
    if (resultLength >= INT_MAX)
        return 0;
    wchar_t* result = AllocText(static_cast<size_t>(resultLength) + 1);
    if (!result)
        return 0;
    wchar_t* out = result;
    const wchar_t* rest = m_pBuffer;
    for (const wchar_t* hit = wcsstr(rest, oldText); hit; hit = wcsstr(rest, oldText))
    {
        wmemcpy(out, rest, hit - rest);
        out += hit - rest;
        wmemcpy(out, newText, newLength);
        out += newLength;
        rest = hit + oldLength;
    }
    // wcscpy carries over the tail after the last match along with the terminator.
    wcscpy(out, rest);
    Adopt(result);
    return count;
}

void CMyString::TrimLeft()
{
    TrimWhiteSpace(true);
}

void CMyString::TrimRight()
{
    TrimWhiteSpace(false);
}

// Blanks, line breaks and tabs, trimmed in this order until nothing more goes.
void CMyString::TrimWhiteSpace(bool atStart)
{
    static const wchar_t* const kWhiteSpace[] = {L" ", L"\r\n", L"\r", L"\n", L"\t"};
    // Each round tries every pattern once, and rounds repeat until the length stops changing,
    // because a later pattern can uncover an earlier one: "\t x" loses "\t" in the first round and
    // " " in the second.
    int length = GetLength();
    for (;;)
    {
        for (const wchar_t* white : kWhiteSpace)
        {
            if (atStart)
                TrimLeftText(white, SafeStrLenW(white));
            else
                TrimRightText(white, SafeStrLenW(white));
        }
        const int trimmedLength = GetLength();
        if (trimmedLength == length)
            return;
        length = trimmedLength;
    }
}

void CMyString::TrimLeft(wchar_t c)
{
    const wchar_t text[2] = {c, 0};
    // A zero unit gives length 0, which trims nothing.
    TrimLeftText(text, c ? 1 : 0);
}

void CMyString::TrimRight(wchar_t c)
{
    const wchar_t text[2] = {c, 0};
    TrimRightText(text, c ? 1 : 0);
}

void CMyString::TrimLeft(const wchar_t* text)
{
    TrimLeftText(text, SafeStrLenW(text));
}

void CMyString::TrimRight(const wchar_t* text)
{
    size_t length = 0;
    if (!text || FAILED(StringCchLengthW(text, 256, &length)))
        return;
    TrimRightText(text, static_cast<int>(length));
}

void CMyString::TrimLeftText(const wchar_t* text, int textLength)
{
    if (textLength == 0 || IsEmpty())
        return;
    int position = 0;
    // wcsncmp stops at the terminator, so the loop ends at the end of the text: "ababx" trimmed of
    // "ab" keeps "x". Delete with a zero count changes nothing.
    while (wcsncmp(m_pBuffer + position, text, textLength) == 0)
        position += textLength;
    Delete(0, position);
}

void CMyString::TrimRightText(const wchar_t* text, int textLength)
{
    if (textLength == 0 || IsEmpty())
        return;
    int length = GetLength();
    // Repeated suffixes are all removed, so "a//" trimmed of "/" becomes "a". The length check
    // keeps the comparison inside the text.
    while (length >= textLength && wmemcmp(m_pBuffer + length - textLength, text, textLength) == 0)
        length -= textLength;
    m_pBuffer[length] = 0;
}

void CMyString::TrimSpaces()
{
    // Only the blank is trimmed here; tabs and line breaks stay.
    TrimLeft(L' ');
    TrimRight(L' ');
}

CMyString CMyString::StripSuffix(const wchar_t* text) const
{
    CMyString copy(*this);
    copy.TrimRightText(text, SafeStrLenW(text));
    return copy;
}

CMyString CMyString::StripSuffix(wchar_t c) const
{
    CMyString copy(*this);
    copy.TrimRight(c);
    return copy;
}

// Every CR LF, lone CR and lone LF becomes CR LF.
void CMyString::NormaliseLineBreaks()
{
    // Every CR LF first becomes CR, then every CR becomes CR LF and then LF, so each break is a
    // single LF before the last step makes it CR LF. For example, "a\r\nb\rc\nd" passes through
    // "a\rb\rc\nd", "a\r\nb\r\nc\nd" and "a\nb\nc\nd".
    Replace(L"\r\n", L"\r");
    Replace(L"\r", L"\r\n");
    Replace(L"\r\n", L"\n");
    Replace(L"\n", L"\r\n");
}

// Skips leading line breaks and gives the text up to the next one; a text with no line break
// after its leading ones comes back unchanged.
void CMyString::GetFirstLine(CMyString& out) const
{
    CMyString line(*this);
    line.NormaliseLineBreaks();
    // Leading breaks are removed one by one: "\r\n\r\nab\ncd" becomes "ab\r\ncd", whose first line
    // is "ab".
    while (line.Find(L"\r\n") == 0)
        line.Delete(0, 2);
    const int lineEnd = line.Find(L"\r\n");
    if (lineEnd < 0)
    {
        out = *this;
        return;
    }
    line.Truncate(lineEnd);
    out = std::move(line);
}

// Drops trailing line breaks and gives the text after the last remaining one without trailing
// blanks; a text with no line break left comes back unchanged, its trailing break included.
void CMyString::GetLastLine(CMyString& out) const
{
    CMyString line(*this);
    line.NormaliseLineBreaks();
    for (;;)
    {
        const int lastBreak = line.ReverseFind(L"\r\n");
        // A break that ends the text is cut, unless it starts at 0. So "ab\ncd\n\n" normalises to
        // "ab\r\ncd\r\n\r\n", loses both trailing breaks and gives "cd".
        if (lastBreak <= 0 || lastBreak + 2 != line.GetLength())
            break;
        line.Truncate(lastBreak);
    }
    const int lastBreak = line.ReverseFind(L"\r\n");
    if (lastBreak < 0)
    {
        out = *this;
        return;
    }
    line.Delete(0, lastBreak + 2);
    line.TrimRight(L' ');
    out = std::move(line);
}

// A blank is put after each separator so that a field between two separators survives the cut as
// a blank, which the trim of leading blanks then turns into an empty field.
void CMyString::Split(const wchar_t* separators, std::vector<CMyString>& out) const
{
    if (!separators || IsEmpty())
        return;
    CMyString work(*this);
    CMyString spacedSeparators(separators);
    spacedSeparators += L' ';
    // With "," as separators, "a,,b," becomes "a, , b, ", which gives the fields "a", "", "b" and
    // "".
    work.Replace(separators, spacedSeparators.GetString());
    if (work.IsEmpty())
        return;

    const wchar_t* next = work.m_pBuffer;
    for (;;)
    {
        // Skips the separators before the next field; reaching the terminator ends the split.
        next += wcsspn(next, separators);
        if (*next == 0)
            return;
        const int fieldLength = static_cast<int>(wcscspn(next, separators));
        CMyString field;
        field.AssignRange(next, fieldLength);
        field.TrimLeft(L' ');
        // If the vector cannot grow, the fields already appended stay and the rest are dropped.
        try
        {
            out.push_back(std::move(field));
        }
        catch (const std::bad_alloc&)
        {
            return;
        }
        next += fieldLength;
    }
}

bool CMyString::IsValidEmail() const
{
    const int length = GetLength();
    // A length over 4 means the buffer exists before m_pBuffer[0] is read.
    if (length <= 4)
        return false;
    // The first unit is checked on its own because IsEmailChar also lets through "." and "@".
    const wchar_t first = m_pBuffer[0];
    if (!IsAsciiLetterOrDigit(first) && first != L'_')
        return false;
    for (int i = 1; i < length; ++i)
    {
        if (!IsEmailChar(m_pBuffer[i]))
            return false;
    }
    if (m_pBuffer[length - 1] == L'.')
        return false;
    const int at = Find(L'@');
    // Exactly one "@", with a "." somewhere after it.
    if (at < 0 || Find(L'@', at + 1) >= 0 || Find(L'.', at + 1) < 0)
        return false;
    return Find(L"@.") < 0 && Find(L".@") < 0;
}

void CMyString::Adopt(wchar_t* buffer)
{
    // Adopting the current buffer changes nothing, so that buffer is never freed while still in
    // use. Otherwise the old buffer is freed and the new one is owned.
    if (buffer == m_pBuffer)
        return;
    delete[] m_pBuffer;
    m_pBuffer = buffer;
}

// On a failed allocation the string is left empty.
bool CMyString::AssignRange(const wchar_t* text, int count)
{
    // The copy is made before the old buffer is freed, so text may point into this string's own
    // buffer.
    wchar_t* copy = DuplicateRange(text, count);
    Adopt(copy);
    return copy != nullptr;
}
