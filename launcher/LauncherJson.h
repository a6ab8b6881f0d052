// JSON the launcher reads from outside its code: the meeting client's replies and "version.json".
// Both are one JSON object with nothing after it, valid UTF-8 and shallow nesting (see
// ParseJsonDocument); anything else is refused, never thrown.
#pragma once

#include "support/MyString.h"

#include <json/value.h>

// The text as one JSON object; false (root unchanged) for anything else.
bool ParseOutsideObject(const CMyString& text, Json::Value& root);

// The member as text when it is a JSON string without an embedded zero; false (out unchanged) when it
// is missing, of another type or holds a zero, which would hide what follows it.
bool ReadTextMember(const Json::Value& object, const char* name, CMyString& out);
