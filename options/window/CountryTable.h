#pragma once

// The table of dial-in countries of the resource library: a JSON array of one-member objects, the
// country code naming the country, {"US": "United States"}.

#include "support/MyString.h"

#include <map>

// The resource (type "JSON") that holds the table.
constexpr unsigned kCountryTableId = 207;

// Fills both maps from the table's text; entries that are no objects or have no member are skipped,
// members after the first are ignored. A text that does not parse adds nothing.
void ReadCountryTable(const CMyString& tableJson, std::map<CMyString, CMyString>& nameByCode,
                      std::map<CMyString, CMyString>& codeByName);
