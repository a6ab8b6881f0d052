#pragma once

// Text helpers shared by the body editors: the parts of a segment's JSON, comparisons, digests,
// finding the exact text that surrounded a segment again, and text properties of host objects.

#include <string>

#include <json/value.h>

#include "platform/atl/Atl.h"
#include "support/MyString.h"

namespace segtext
{

// Parses a JSON text that must be an object; false otherwise (out is then null).
bool ParseObject(const CMyString& text, Json::Value& out);
// The string member of an object; empty when absent or not a string.
CMyString MemberText(const Json::Value& object, const char* name);
bool HasMember(const Json::Value& object, const char* name);
// UTF-8 JSON string of a text.
Json::Value JsonString(const CMyString& text);

// Equal after dropping every space, carriage return, line feed and tab; letter case counts.
bool IsSameText(const CMyString& a, const CMyString& b);
// Only spaces, tabs and line breaks (or nothing).
bool IsBlank(const std::wstring& text);
// The MD5 digest of the text's UTF-8 bytes, lower-case hexadecimal.
std::string Md5Hex(const CMyString& text);

// Widens [start, end) of the text over `before` ending at start and `after` beginning at end, each
// only when it stands there exactly.
void WidenOverEdges(const std::wstring& text, long& start, long& end, const std::wstring& before,
                    const std::wstring& after);

// A text property of a host object, read and written late-bound, embedded zeros included.
bool ReadTextProperty(IDispatch* object, const wchar_t* name, std::wstring& text);
bool WriteTextProperty(IDispatch* object, const wchar_t* name, const std::wstring& text);

} // namespace segtext
