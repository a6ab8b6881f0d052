/*
 * Parses the dial-in country table and fills both lookup maps from the first member of each
 * object.
 */
#include "options/window/CountryTable.h"

#include "records/JsonText.h"

void ReadCountryTable(const CMyString& tableJson, std::map<CMyString, CMyString>& nameByCode,
                      std::map<CMyString, CMyString>& codeByName)
{
    Json::Value table;
    if (tableJson.IsEmpty() || !ParseJson(tableJson, table) || !table.isArray())
        return;
    for (const Json::Value& entry : table)
    {
        // Non-objects and empty objects are skipped.
        if (!entry.isObject() || entry.empty())
            continue;
        const auto first = entry.begin();
        CMyString code;
        code.FromUtf8(first.name().c_str());
        const CMyString name = ReadText(*first);
        nameByCode[code] = name;
        // A repeated name keeps in codeByName the code read last; a repeated code keeps its last
        // name.
        codeByName[name] = code;
    }
}
