#pragma once

// The one rule for private text in the log: a subject, body, location, room name, address, password,
// or a JSON text that holds any of them, is written as its length only.
//
//     LOG_INFO << L"appointment changed from " << RedactedForLog(previous) << L" to " << RedactedForLog(now);
//     // "appointment changed from [41 characters] to [45 characters]"

#include "support/MyString.h"

#include <string>

inline std::wstring RedactedForLog(int length)
{
    return L"[" + std::to_wstring(length) + L" characters]";
}

inline std::wstring RedactedForLog(const CMyString& text)
{
    return RedactedForLog(text.GetLength());
}

inline std::wstring RedactedForLog(const std::wstring& text)
{
    return RedactedForLog(static_cast<int>(text.size()));
}
