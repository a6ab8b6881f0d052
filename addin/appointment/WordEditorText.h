#pragma once

// Small text helpers of the word-processor body editor's files.

#include "support/MyString.h"

#include <string>

namespace word_editor_text
{

const std::wstring kLineBreak = L"\r\n";

inline std::wstring Wide(const CMyString& text)
{
    return text.GetString();
}

inline bool IsLineBreak(wchar_t c)
{
    return c == L'\r' || c == L'\n';
}

inline long TextLength(const std::wstring& text)
{
    return static_cast<long>(text.size());
}

} // namespace word_editor_text
