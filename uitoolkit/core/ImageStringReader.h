#pragma once

// The pair syntax of image strings: key='value' pairs separated by one blank,
//     file='btn.png' source='0,0,20,20' corner='4,4,4,4'
// Characters 1 to 32 are skipped before a key and around '='; the key runs up to a character of code
// 0 to 32 or '='; the value is everything between two single quotes (no escaping). After a closing
// quote only exactly one blank lets reading go on; anything else ends the string. Pairs with an empty
// value are skipped. An unterminated value ends the string without its pair.

#include <windows.h>

namespace UiKit
{

struct TTextSpan
{
    LPCWSTR text = nullptr;
    int length = 0;

    bool Equals(LPCWSTR other) const; // exact, case-sensitive
};

class CImageStringReader
{
public:
    explicit CImageStringReader(LPCWSTR text) : m_cursor(text) {}

    // The next pair with a non-empty value; false at the end of the string.
    bool Next(TTextSpan& key, TTextSpan& value);

private:
    bool ReadPair(TTextSpan& key, TTextSpan& value);

    LPCWSTR m_cursor;
};

} // namespace UiKit
