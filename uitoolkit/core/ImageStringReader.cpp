/*
 * Walks an image string one key='value' pair at a time, handing back spans into the caller's
 * buffer, so that text must outlive the spans. m_cursor is the only state: ReadPair moves it past
 * each pair and sets it to null when the string ends or a pair is malformed, after which Next
 * keeps returning false.
 */
#include "uitoolkit/core/ImageStringReader.h"

#include <cwchar>

namespace UiKit
{

namespace
{

// NUL is excluded so every skipping loop stops at the terminator.
bool IsSkippable(wchar_t c)
{
    return c > 0 && c <= 32;
}

} // namespace

// other must not be null, since wcslen reads it; a span with null text never equals anything.
bool TTextSpan::Equals(LPCWSTR other) const
{
    const size_t otherLength = wcslen(other);
    return text && static_cast<size_t>(length) == otherLength && wcsncmp(text, other, otherLength) == 0;
}

bool CImageStringReader::Next(TTextSpan& key, TTextSpan& value)
{
    while (m_cursor)
    {
        if (!ReadPair(key, value))
        {
            m_cursor = nullptr;
            return false;
        }
        // Pairs with an empty value are passed over, so "a='' b='x'" yields only b.
        if (value.length > 0)
            return true;
    }
    return false;
}

bool CImageStringReader::ReadPair(TTextSpan& key, TTextSpan& value)
{
    LPCWSTR p = m_cursor;
    while (IsSkippable(*p))
        ++p;
    key.text = p;
    while (*p > 32 && *p != L'=')
        ++p;
    key.length = static_cast<int>(p - key.text);
    if (key.length == 0)
        return false;
    while (IsSkippable(*p))
        ++p;
    // A key not followed by '=' is malformed and ends the whole string, not just this pair.
    if (*p++ != L'=')
        return false;
    while (IsSkippable(*p))
        ++p;
    if (*p++ != L'\'')
        return false;
    value.text = p;
    while (*p && *p != L'\'')
        ++p;
    if (*p != L'\'')
        return false;
    value.length = static_cast<int>(p - value.text);
    ++p;
    // Exactly one blank lets the string go on; anything else (a comma, the end) ends it after this pair.
    m_cursor = *p == L' ' ? p + 1 : nullptr;
    return true;
}

} // namespace UiKit
