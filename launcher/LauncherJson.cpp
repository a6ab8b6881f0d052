/*
 * Wraps the JSON parser for outside input: a document is accepted only as an object and is swapped
 * into the caller's root only on success, and a string member is read only when its bytes hold no
 * zero.
 */
#include "launcher/LauncherJson.h"

#include "records/JsonText.h"

#include <algorithm>

bool ParseOutsideObject(const CMyString& text, Json::Value& root)
{
    Json::Value parsed;
    if (!ParseJsonDocument(text, parsed) || !parsed.isObject())
        return false;
    root.swap(parsed);
    return true;
}

bool ReadTextMember(const Json::Value& object, const char* name, CMyString& out)
{
    const Json::Value* member = FindMember(object, name);
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!member || !member->isString() || !member->getString(&begin, &end) ||
        std::find(begin, end, '\0') != end)
        return false;
    return ReadString(*member, out);
}
