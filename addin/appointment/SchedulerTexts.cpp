// Texts of the scheduler proxy.
#include "addin/appointment/SchedulerTexts.h"

#include <algorithm>
#include <string>

#include <json/value.h>

#include "records/JsonText.h"
#include "records/MeetingInfo.h"

namespace
{
// Durations in minutes above this value exceed the limit.
constexpr int kMinutesLimit = 40;

// The parsed value of a text; null for an empty text or one that is no JSON.
Json::Value ParsedOrNull(const CMyString& text)
{
    Json::Value value;
    // An empty text and one that does not parse both give null.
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
    // Skips blanks and the characters from tab through carriage return.
    while (*p == L' ' || (*p >= L'\t' && *p <= L'\r'))
        ++p;
    bool negative = false;
    if (*p == L'+' || *p == L'-')
        negative = *p++ == L'-';
    long long value = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p)
    {
        // Digits keep being consumed after the value reaches 10^12, but they no longer change it.
        // So "45 min" gives 45, "-5" gives -5 and "abc" gives 0.
        if (value < 1000000000000LL)
            value = value * 10 + (*p - L'0');
    }
    return negative ? -value : value;
}

bool IsTokenEdge(const std::wstring& text, size_t at)
{
    // The checks are ordered so that text[at] is read only when at is inside the text, and text[at
    // - 1] only when at > 0.
    return at == 0 || at >= text.size() || text[at] == L' ' || text[at] == L';' || text[at] == L'\t' ||
           text[at - 1] == L' ' || text[at - 1] == L';' || text[at - 1] == L'\t';
}

// Takes [at, at + length) out of the text, with one of two blanks that then meet.
void CutOut(std::wstring& text, size_t at, size_t length)
{
    text.erase(at, length);
    // Removing "X" from "a X b" leaves "a  b". The second blank at the cut is then erased, giving
    // "a b".
    if (at > 0 && at < text.size() && text[at - 1] == L' ' && text[at] == L' ')
        text.erase(at, 1);
}

// Takes the first occurrence of the text out that stands as a word of its own; false when there is
// none.
bool RemoveToken(std::wstring& text, const std::wstring& token, bool room)
{
    if (token.empty())
        return false;
    // The search resumes one character after each rejected match, so overlapping occurrences are
    // also tried.
    for (size_t at = text.find(token); at != std::wstring::npos; at = text.find(token, at + 1))
    {
        const size_t end = at + token.size();
        // A match counts only when both its start and its end fall on a separator or an end of the
        // text. "R1" inside "R12" is skipped.
        if (!IsTokenEdge(text, at) || !(end == text.size() || IsTokenEdge(text, end)))
            continue;
        // A room goes with the separator the rooms were written with.
        if (room && end < text.size() && text[end] == L';')
            CutOut(text, at, token.size() + 1);
        else if (room && at > 0 && text[at - 1] == L';')
            CutOut(text, at - 1, token.size() + 1);
        else
            CutOut(text, at, token.size());
        return true;
    }
    return false;
}

CMyString RoomsAndLink(const std::vector<CMyString>& names, const CMyString& newLink)
{
    CMyString tail;
    for (const CMyString& name : names)
    {
        tail += name;
        tail += L';';
    }
    // Trailing blanks and the final ';' are cut, then a blank and the trimmed link follow.
    // {"R1","R2"} with "L" gives "R1;R2 L"; no rooms gives " L".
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
    // Without a key the root stays null and is written as "null".
    if (!meetingKey.IsEmpty())
        root["meetingKey"] = meetingKey.ToUtf8();
    return WriteCompactJsonText(root);
}

CMyString BuildApptInfoText(const CMyString& apptInfo, const CMyString& owner, const CMyString& invitees)
{
    Json::Value root;
    // Text that is not a JSON object comes back unchanged, without owner or invitees.
    if (!ParseJson(apptInfo, root) || !root.isObject())
        return apptInfo;
    const Json::Value ownerValue = ParsedOrNull(owner);
    // An empty or unparsable owner text sets "owner" to null. An owner that parses to anything
    // other than an array or null is left out.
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
    // "txt" is always present, even when the invitation is empty.
    root["txt"] = meeting.GetInvitation().ToUtf8();
    if (!meeting.GetInvitationHtml().IsEmpty())
        root["html"] = meeting.GetInvitationHtml().ToUtf8();
    // The meeting's own texts, by which its invitation is found again when the user edited the
    // lines around them.
    for (const CMyString* marker : {&meeting.GetJoinUrl(), &meeting.GetMeetingNumber()})
    {
        if (!marker->IsEmpty())
            root["markers"].append(marker->ToUtf8());
    }
    return WriteCompactJsonText(root);
}

void ParseRoomNames(const CMyString& rooms, std::vector<CMyString>& names)
{
    const Json::Value root = ParsedOrNull(rooms);
    // Names are appended to the vector, never cleared. A text that is not an array leaves it as it
    // was.
    if (!root.isArray())
        return;
    for (const Json::Value& room : root)
    {
        CMyString name;
        // Rooms without a string "displayName" are skipped.
        if (const Json::Value* member = FindMember(room, "displayName"); member && ReadString(*member, name))
            names.push_back(name);
    }
}

CMyString BuildLocation(const CMyString& location, const CMyString& oldLink, const CMyString& newLink,
                        const std::vector<CMyString>& names, const std::vector<CMyString>& previousNames)
{
    CMyString trimmed(location);
    trimmed.TrimLeft();
    trimmed.TrimRight();
    std::wstring base = trimmed.GetString();
    if (!base.empty())
    {
        // The old link is taken out first, then the blanks it leaves at the end are trimmed.
        if (RemoveToken(base, oldLink.GetString(), false))
        {
            CMyString cut(base.c_str());
            cut.TrimRight();
            base = cut.GetString();
        }
        std::vector<std::wstring> written;
        // Each name goes into the list once, and empty names are skipped, so every room is removed
        // at most once.
        auto add = [&written](const CMyString& name) {
            if (!name.IsEmpty() && std::find(written.begin(), written.end(), name.GetString()) == written.end())
                written.push_back(name.GetString());
        };
        for (const CMyString& name : names)
            add(name);
        // Previous rooms are removed only when a new link is written, since only then are the
        // current rooms written again.
        if (!newLink.IsEmpty())
        {
            for (const CMyString& name : previousNames)
                add(name);
        }
        for (const std::wstring& name : written)
            RemoveToken(base, name, true);
    }
    // Without a new link, the location comes back without the old link and the rooms.
    if (newLink.IsEmpty())
        return CMyString(base.c_str());
    CMyString result(base.c_str());
    // "X" with rooms R1 and R2 and link L gives "X R1;R2 L". Without rooms it gives "X  L". An
    // empty location is trimmed down to "L".
    result.TrimRight(L' ');
    result += L' ';
    result += RoomsAndLink(names, newLink);
    result.TrimLeft();
    result.TrimRight();
    return result;
}

bool IsApptInfoTextChanged(const CMyString& previous, const CMyString& current, bool compareWhole)
{
    // An empty text on either side counts as a change before anything is parsed.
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
        // A field missing from either text is not compared.
        if (!was || !is)
            continue;
        // "recurrence" is compared as a boolean and the other fields as text.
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
    // "duration" must be a string: "45" exceeds the limit, "40" does not. A numeric or missing
    // duration never exceeds it.
    return member && ReadString(*member, duration) && LeadingDecimal(duration) > kMinutesLimit;
}
