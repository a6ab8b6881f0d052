// Texts of the scheduler proxy.
#include "addin/appointment/SchedulerTexts.h"

#include <algorithm>
#include <string>

#include <json/value.h>

#include "scheduler/records/JsonText.h"
#include "scheduler/records/MeetingInfo.h"

namespace
{
constexpr int kMinutesLimit = 40;

// The parsed value of a text; null for an empty text or one that is no JSON.
Json::Value ParsedOrNull(const CMyString& text)
{
    Json::Value value;
    if (text.IsEmpty() || !ParseJson(text, value))
        return Json::Value();
    return value;
}

bool IsArrayOrNull(const Json::Value& value)
{
    return value.isArray() || value.isNull();
}

// Leading white space, an optional sign, then decimal digits; 0 without digits. Saturates far
// beyond any duration.
long long LeadingDecimal(const CMyString& text)
{
    const wchar_t* p = text.GetString();
    while (*p == L' ' || (*p >= L'\t' && *p <= L'\r'))
        ++p;
    bool negative = false;
    if (*p == L'+' || *p == L'-')
        negative = *p++ == L'-';
    long long value = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p)
    {
        if (value < 1000000000000LL)
            value = value * 10 + (*p - L'0');
    }
    return negative ? -value : value;
}

// Cuts every occurrence of the span that the names' first occurrences cover.
void RemoveRoomSpan(CMyString& base, const std::vector<CMyString>& names)
{
    int start = -1;
    int end = -1;
    for (const CMyString& name : names)
    {
        const int at = name.IsEmpty() ? -1 : base.Find(name.GetString());
        if (at < 0)
            continue;
        if (start < 0 || at < start)
            start = at;
        end = (std::max)(end, at + name.GetLength());
    }
    if (start >= 0 && end > start)
    {
        const CMyString span = base.Mid(start, end - start);
        base.Replace(span.GetString(), L"");
    }
}

CMyString RoomsAndLink(const std::vector<CMyString>& names, const CMyString& newLink)
{
    CMyString tail;
    for (const CMyString& name : names)
    {
        tail += name;
        tail += L';';
    }
    tail.TrimRight(L' ');
    tail.TrimRight(L';');
    CMyString link(newLink);
    link.TrimSpaces();
    tail += L' ';
    tail += link;
    return tail;
}
} // namespace

CMyString BuildKivoInfoText(const CMyString& meetingKey)
{
    Json::Value root;
    if (!meetingKey.IsEmpty())
        root["meetingKey"] = meetingKey.ToUtf8();
    return WriteCompactJsonText(root);
}

CMyString BuildApptInfoText(const CMyString& apptInfo, const CMyString& owner, const CMyString& invitees)
{
    Json::Value root;
    if (!ParseJson(apptInfo, root) || !root.isObject())
        return apptInfo;
    const Json::Value ownerValue = ParsedOrNull(owner);
    if (IsArrayOrNull(ownerValue))
        root["owner"] = ownerValue;
    Json::Value inviteesValue;
    if (!invitees.IsEmpty() && ParseJson(invitees, inviteesValue) && IsArrayOrNull(inviteesValue))
        root["invitees"] = inviteesValue;
    return WriteCompactJsonText(root);
}

CMyString BuildSegmentText(const CMeetingInfo& meeting)
{
    Json::Value root(Json::objectValue);
    root["txt"] = meeting.GetInvitation().ToUtf8();
    if (!meeting.GetInvitationHtml().IsEmpty())
        root["html"] = meeting.GetInvitationHtml().ToUtf8();
    return WriteCompactJsonText(root);
}

void ParseRoomNames(const CMyString& rooms, std::vector<CMyString>& names)
{
    const Json::Value root = ParsedOrNull(rooms);
    if (!root.isArray())
        return;
    for (const Json::Value& room : root)
    {
        CMyString name;
        if (const Json::Value* member = FindMember(room, "displayName"); member && ReadString(*member, name))
            names.push_back(name);
    }
}

CMyString BuildLocation(const CMyString& location, const CMyString& oldLink, const CMyString& newLink,
                        const std::vector<CMyString>& names, const std::vector<CMyString>& previousNames)
{
    CMyString base(location);
    base.TrimLeft();
    base.TrimRight();
    if (!base.IsEmpty())
    {
        const int at = oldLink.IsEmpty() ? -1 : base.Find(oldLink.GetString());
        if (at >= 0)
            base = base.Left(at);
        base.TrimRight();
        std::vector<CMyString> written(names);
        if (!newLink.IsEmpty())
            written.insert(written.end(), previousNames.begin(), previousNames.end());
        RemoveRoomSpan(base, written);
    }
    if (newLink.IsEmpty())
        return base;
    CMyString result(base);
    result.TrimRight(L' ');
    result += L' ';
    result += RoomsAndLink(names, newLink);
    result.TrimLeft();
    result.TrimRight();
    return result;
}

bool IsApptInfoTextChanged(const CMyString& previous, const CMyString& current, bool compareWhole)
{
    if (previous.IsEmpty() || current.IsEmpty())
        return true;
    if (compareWhole)
        return previous != current;
    Json::Value before;
    Json::Value after;
    if (!ParseJson(previous, before) || !ParseJson(current, after))
        return true;
    for (const char* name : {"startTime", "duration", "recurrence", "recurrenceState", "timezone", "subject"})
    {
        const Json::Value* was = FindMember(before, name);
        const Json::Value* is = FindMember(after, name);
        if (!was || !is)
            continue;
        const bool differs = std::string(name) == "recurrence" ? ReadBool(*was) != ReadBool(*is)
                                                               : ReadText(*was) != ReadText(*is);
        if (differs)
            return true;
    }
    return false;
}

bool ExceedsMinutesLimit(const CMyString& apptInfo)
{
    Json::Value root;
    if (apptInfo.IsEmpty() || !ParseJson(apptInfo, root))
        return false;
    CMyString duration;
    const Json::Value* member = FindMember(root, "duration");
    return member && ReadString(*member, duration) && LeadingDecimal(duration) > kMinutesLimit;
}
