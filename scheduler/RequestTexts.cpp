#include "scheduler/RequestTexts.h"

#include "scheduler/GlobalInfo.h"
#include "scheduler/IPCRequest.h"
#include "records/JsonText.h"
#include "records/RecordUtil.h"

#include <vector>

namespace
{

// Resource strings of the commit error texts.
constexpr UINT kSignInAgainTextId = 119;
constexpr UINT kCannotScheduleForTextId = 137;
constexpr UINT kHostsNotAddedTextId = 138;
// Shown when a meeting key is unusable: no meeting can be found under it.
constexpr UINT kMeetingNotFoundTextId = 110;
// Shown when the meeting client's reply does not fit the request: it could not complete the request.
constexpr UINT kUnusableReplyTextId = 109;
constexpr UINT kInterruptedTextId = 104;
// The texts for a profile or a meeting the client sent beyond what the component takes are the
// component's own: the resource library has none for them, and an identifier it does not define may name
// another text in another release of it. The cause goes between the two halves.
constexpr wchar_t kRefusedProfileText[] = L"Orvantel Meetings sent account settings that cannot be used (";
constexpr wchar_t kRefusedProfileAdvice[] =
    L"). Please restart Orvantel Meetings and try again, or ask your account administrator.";
constexpr wchar_t kRefusedMeetingText[] = L"Orvantel Meetings sent options of this meeting that cannot be used (";
constexpr wchar_t kRefusedMeetingAdvice[] = L"). Please change the meeting in Orvantel Meetings and try again.";

CMyString WithCause(const wchar_t* opening, const CMyString& cause, const wchar_t* advice)
{
    CMyString text(opening);
    text += cause;
    text += advice;
    return text;
}

bool ContainsAny(const CMyString& text, std::initializer_list<const wchar_t*> parts)
{
    for (const wchar_t* part : parts)
    {
        if (text.Find(part) >= 0)
            return true;
    }
    return false;
}

bool EqualsNoCase(const CMyString& text, const wchar_t* other)
{
    return text.CompareNoCase(other) == 0;
}

// The names of "name#address" items joined by blanks after the hosts-not-added text.
CMyString HostsNotAddedText(const CMyString& rest)
{
    CMyString text = GetResourceString(kHostsNotAddedTextId);
    text.TrimRight();
    text += L" ";
    const int separator = rest.Find(L';');
    std::vector<CMyString> items;
    rest.Mid(separator + 1).Split(L",", items);
    for (const CMyString& item : items)
    {
        const int hash = item.Find(L'#');
        text += hash >= 0 ? item.Left(hash) : item;
        text += L" ";
    }
    text.TrimRight(L' ');
    return text;
}

// The JSON document of a commit text: what follows the first "{" (a field list has none).
bool ReadCommitDocument(const CMyString& payload, Json::Value& document)
{
    const int documentStart = payload.Find(L'{');
    return documentStart >= 0 && ParseJson(payload.Mid(documentStart), document);
}

// The meeting key inside a commit text: field 1 of a plain field list, else "meetingKey" of its JSON.
CMyString CommitTextKey(const std::vector<CMyString>& fields, const CMyString& payload)
{
    if (fields.size() > 1 && !fields[1].IsEmpty())
        return fields[1];
    Json::Value document;
    if (!ReadCommitDocument(payload, document))
        return CMyString();
    const Json::Value* key = FindMember(document, "meetingKey");
    return key ? ReadText(*key) : CMyString();
}

// The options a fetched meeting shows again as the commit sent them: its option words, read back into
// the meeting-info JSON under the names the commit's "setting" uses.
constexpr const char* kTellingOptions[] = {
    "isSignedInUsersMeetingOn", "usePMI", "enableHostVideo", "enableParticipantsVideo", "enableJBH",
    "audioOption", "enableAutoRecordingLocal", "enableAutoRecordingCloud", "muteOnEntry",
};

CMyString OptionLine(const char* name, const Json::Value& value)
{
    CMyString number;
    if (value.isBool())
        number = value.asBool() ? L"1" : L"0";
    else if (value.isIntegral())
        number.Format(L"%lld", static_cast<long long>(value.asLargestInt()));
    else
        return CMyString();
    CMyString line;
    line.FromUtf8(name);
    line += L"=";
    line += number;
    line += L"\n";
    return line;
}

CMyString OptionLines(const Json::Value& object)
{
    CMyString lines;
    if (!object.isObject())
        return lines;
    for (const char* name : kTellingOptions)
    {
        if (const Json::Value* member = FindMember(object, name))
            lines += OptionLine(name, *member);
    }
    return lines;
}

// A member of an object that is a string, as text; empty otherwise.
CMyString StringMember(const Json::Value& object, const char* name)
{
    const Json::Value* member = FindMember(object, name);
    return member && member->isString() ? ReadText(*member) : CMyString();
}

} // namespace

CMyString CleanMeetingKey(const CMyString& key)
{
    CMyString cleaned(key);
    cleaned.Replace(L" ", L"");
    return cleaned;
}

bool CheckMeetingKey(const CMyString& key, CMyString& cleaned)
{
    cleaned = CleanMeetingKey(key);
    if (IsMeetingNumberText(cleaned))
        return true;
    cleaned.Empty();
    return false;
}

CMyString GetInvalidMeetingKeyText()
{
    return GetResourceString(kMeetingNotFoundTextId);
}

bool BuildDeleteRequest(const CMyString& meetingKey, CMyString& text)
{
    text.Empty();
    CMyString key;
    if (!CheckMeetingKey(meetingKey, key))
        return false;
    return text.Format(L"%d;%s", OperationDeleteMeeting, key.GetString()) != FALSE;
}

bool BuildFetchRequest(const CMyString& meetingKey, CMyString& text)
{
    text.Empty();
    CMyString key;
    if (!CheckMeetingKey(meetingKey, key))
        return false;
    return text.Format(L"%d;%s;", OperationFetchMeeting, key.GetString()) != FALSE;
}

CMyString BuildProfileRequest()
{
    CMyString text;
    text.Format(L"%d;;", OperationFetchProfile);
    return text;
}

CMyString BuildPacListRequest()
{
    CMyString text;
    text.Format(L"%d;;", OperationFetchPacList);
    return text;
}

CMyString DescribeRequestForLog(int kind, const CMyString& payload)
{
    std::vector<CMyString> fields;
    payload.Split(L";", fields);
    CMyString operation = fields.empty() ? CMyString() : fields[0];
    CMyString key;
    if (kind == REQUEST_SCHEDULE)
    {
        const int op = _wtoi(operation.GetString());
        if (op == OperationDeleteMeeting || op == OperationFetchMeeting)
            key = fields.size() > 1 ? fields[1] : CMyString();
        else if (op == OperationUpdateMeeting)
            key = CommitTextKey(fields, payload);
    }
    CMyString text;
    text.Format(L"kind %d, operation %s, %d characters, key [%s]", kind, operation.GetString(),
                payload.GetLength(), key.GetString());
    return text;
}

CMyString GetCommitErrorText(const CMyString& rest)
{
    if (rest.Find(L"100006000") >= 0 || EqualsNoCase(rest, L"Error 2") || EqualsNoCase(rest, L"Error 5003"))
        return GetResourceString(kSignInAgainTextId);
    if (EqualsNoCase(rest, L"Error 3068"))
        return GetResourceString(kCannotScheduleForTextId);
    if (!ContainsAny(rest, {L"Error 1113", L"Error 1114", L"Error 1115"}) || rest.Find(L';') < 0)
        return rest;
    return HostsNotAddedText(rest);
}

CMyString GetUnusableReplyText()
{
    return GetResourceString(kUnusableReplyTextId);
}

CMyString GetFailedRequestText(const CMyString& said, bool cancelled)
{
    if (!said.IsEmpty())
        return said;
    return cancelled ? GetResourceString(kInterruptedTextId) : GetUnusableReplyText();
}

CMyString GetRefusedProfileText(const CMyString& cause)
{
    return WithCause(kRefusedProfileText, cause, kRefusedProfileAdvice);
}

CMyString GetRefusedMeetingText(const CMyString& cause)
{
    return WithCause(kRefusedMeetingText, cause, kRefusedMeetingAdvice);
}

CMyString GetRequestMeetingKey(int kind, const CMyString& payload)
{
    if (kind != REQUEST_SCHEDULE)
        return CMyString();
    std::vector<CMyString> fields;
    payload.Split(L";", fields);
    if (fields.empty())
        return CMyString();
    const int op = _wtoi(fields[0].GetString());
    CMyString key;
    if (op == OperationDeleteMeeting || op == OperationFetchMeeting)
        key = fields.size() > 1 ? fields[1] : CMyString();
    else if (op == OperationUpdateMeeting)
        key = CommitTextKey(fields, payload);
    CMyString cleaned;
    return CheckMeetingKey(key, cleaned) ? cleaned : CMyString();
}

void GetCommitAppointment(const CMyString& payload, CMyString& subject, CMyString& startTime)
{
    subject.Empty();
    startTime.Empty();
    Json::Value document;
    if (!ReadCommitDocument(payload, document))
        return;
    const Json::Value* appointment = FindMember(document, "apptInfo");
    if (!appointment)
        return;
    subject = StringMember(*appointment, "subject");
    startTime = StringMember(*appointment, "startTime");
}

CMyString GetCommitOptions(const CMyString& payload)
{
    Json::Value document;
    if (!ReadCommitDocument(payload, document))
        return CMyString();
    const Json::Value* setting = FindMember(document, "setting");
    return setting ? OptionLines(*setting) : CMyString();
}

CMyString GetMeetingOptionLines(const Json::Value& meetingInfo)
{
    return OptionLines(meetingInfo);
}

bool HoldsSentOptions(const CMyString& sentLines, const CMyString& heldLines)
{
    std::vector<CMyString> sent;
    sentLines.Split(L"\n", sent);
    for (const CMyString& line : sent)
    {
        if (line.IsEmpty())
            continue;
        CMyString wanted(L"\n");
        wanted += line;
        wanted += L"\n";
        CMyString held(L"\n");
        held += heldLines;
        if (held.Find(wanted) < 0)
            return false;
    }
    return true;
}
