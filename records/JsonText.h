#pragma once

#include <cstdint>
#include <string>

#include <json/value.h>

#include "support/MyString.h"

// JSON texts of the records: parsing, lenient typed reading and the compact writer. The readers give
// the results of a JSON library that converts freely between types where jsoncpp would throw; nothing
// here throws.

// Parses UTF-8 JSON (comments allowed, text after the value ignored). False when the text does not parse.
bool ParseJson(const std::string& utf8, Json::Value& root);
bool ParseJson(const CMyString& text, Json::Value& root);

// The most arrays and objects the strict form takes one inside another; the values inside the innermost
// do not count (64 nested arrays are taken, empty or holding a number; 65 are refused). No document we
// exchange comes near it.
constexpr int kMaxJsonDocumentDepth = 64;

// The strict form for documents handed in from outside our code: one JSON value with nothing after it
// but blanks, no comments, valid UTF-8 (a wide text: no unpaired surrogate), at most
// kMaxJsonDocumentDepth arrays and objects nested. False (root unchanged) otherwise.
bool ParseJsonDocument(const std::string& utf8, Json::Value& root);
bool ParseJsonDocument(const CMyString& text, Json::Value& root);

// The compact form: no blanks, members in ascending order of their names, non-ASCII text as UTF-8, one
// line feed at the end. Empty when the value could not be written.
std::string WriteCompactJson(const Json::Value& value);
CMyString WriteCompactJsonText(const Json::Value& value);

// The JSON library's styled form: three blanks of indentation per level, " : " between a name and its
// value, short arrays of plain values on one line, members in ascending order of their names,
// non-ASCII characters as \u escapes, one line feed at the end ("null\n" for null). Empty when the
// value could not be written.
std::string WriteStyledJson(const Json::Value& value);
CMyString WriteStyledJsonText(const Json::Value& value);

// The member of an object, or null when the value is no object or has no such member.
const Json::Value* FindMember(const Json::Value& object, const char* name);

// Booleans as themselves, numbers other than 0, non-empty strings, arrays and objects are true.
bool ReadBool(const Json::Value& value);

// Strings from UTF-8, booleans as "true"/"false", whole numbers in decimal, other numbers in the
// writer's form; null, arrays and objects are empty.
CMyString ReadText(const Json::Value& value);

// Only JSON strings, from UTF-8; false (out unchanged) for any other type.
bool ReadString(const Json::Value& value, CMyString& out);

// Numbers and booleans as a 64-bit word: unsigned values above the signed range and floating-point
// values up to 2^64 keep their bits; fractions are cut. False (out unchanged) for other types and
// floating-point values outside that range.
bool ReadInt64(const Json::Value& value, int64_t& out);

// Only numbers with a whole value in the int range; false (out unchanged) otherwise.
bool ReadInt(const Json::Value& value, int& out);
