#include "scheduler/RequestTexts.h"

#include "scheduler/GlobalInfo.h"
#include "scheduler/IPCRequest.h"
#include "records/JsonText.h"
#include "records/MessageParse.h"
#include "records/RecordUtil.h"
#include "framework/common/VandrelWebServiceModule/meeting.pb.h"

#include <algorithm>

namespace
{

namespace pb = com::vandrel::webapp::proto;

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

bool IsAllZero(const CMyString& digits)
{
    for (const wchar_t* c = digits.GetString(); *c; ++c)
    {
        if (*c != L'0')
            return false;
    }
    return true;
}

// The keys of a base64 meeting message: field 12, and field 59 when it is above 0. None when the text
// is not a well-formed meeting.
std::vector<CMyString> MeetingKeysOf(const CMyString& message)
{
    std::vector<CMyString> keys;
    pb::MeetingProto meeting;
    if (message.IsEmpty() || !MergeMessageBase64(meeting, message))
        return keys;
    CMyString key;
    if (meeting.has_meeting_key())
    {
        key.Format(L"%lld", static_cast<long long>(meeting.meeting_key()));
        keys.push_back(key);
    }
    if (meeting.has_original_meeting_number() && meeting.original_meeting_number() > 0)
    {
        key.Format(L"%lld", static_cast<long long>(meeting.original_meeting_number()));
        keys.push_back(key);
    }
    return keys;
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

// The meeting key inside a commit text: field 1 of a plain field list, else "meetingKey" of its JSON.
CMyString CommitTextKey(const std::vector<CMyString>& fields, const CMyString& payload)
{
    if (fields.size() > 1 && !fields[1].IsEmpty())
        return fields[1];
    const int documentStart = payload.Find(L'{');
    Json::Value document;
    if (documentStart < 0 || !ParseJson(payload.Mid(documentStart), document))
        return CMyString();
    const Json::Value* key = FindMember(document, "meetingKey");
    return key ? ReadText(*key) : CMyString();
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

std::vector<CMyString> SplitReplyFields(const CMyString& reply)
{
    std::vector<CMyString> fields;
    reply.Split(L";", fields);
    return fields;
}

void SplitKeyReply(const CMyString& reply, CMyString& key, CMyString& rest)
{
    const int separator = reply.Find(L';');
    if (separator < 0)
    {
        key = CleanMeetingKey(reply);
        rest.Empty();
        return;
    }
    key = CleanMeetingKey(reply.Left(separator));
    rest = reply.Mid(separator + 1);
}

CMyString GetCommitReplyKey(const CMyString& reply)
{
    CMyString key;
    CMyString rest;
    SplitKeyReply(reply, key, rest);
    if (key == L"0")
        key.Empty();
    return key;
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

DeleteReplyResult EvaluateDeleteReply(int id, const CMyString& text, const CMyString& meetingKey,
                                      CMyString& errorText)
{
    errorText.Empty();
    if (id == kFailedSendId)
        return DeleteReplySendFailed;
    if (id != OperationDeleteMeeting)
    {
        errorText = GetUnusableReplyText();
        return DeleteReplyFailed;
    }
    if (IsMeetingGoneReply(text))
        return DeleteReplySucceeded;
    CMyString key;
    CMyString rest;
    SplitKeyReply(text, key, rest);
    if (key.IsEmpty() || key == L"0")
    {
        errorText = rest.IsEmpty() ? GetUnusableReplyText() : rest;
        return DeleteReplyFailed;
    }
    CMyString asked;
    if (!CheckMeetingKey(meetingKey, asked) || key != asked)
    {
        errorText = GetUnusableReplyText();
        return DeleteReplyFailed;
    }
    return DeleteReplySucceeded;
}

CommitReplyResult EvaluateCommitReply(const CMyString& reply, const CMyString& meetingKey, CMyString& key,
                                      CMyString& errorText)
{
    key.Empty();
    errorText.Empty();
    CMyString replyKey;
    CMyString rest;
    SplitKeyReply(reply, replyKey, rest);
    if (replyKey == L"0")
    {
        errorText = GetCommitErrorText(rest);
        return CommitReplyRefused;
    }
    CMyString cleaned;
    if (!CheckMeetingKey(replyKey, cleaned) || IsAllZero(cleaned))
        return CommitReplyUnusable;
    if (!meetingKey.IsEmpty())
    {
        CMyString asked;
        if (!CheckMeetingKey(meetingKey, asked) || asked != cleaned)
            return CommitReplyUnusable;
    }
    key = cleaned;
    return CommitReplyAccepted;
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

bool IsMeetingNotFoundReply(const CMyString& reply)
{
    return EqualsNoCase(reply, L"0;Error 3001");
}

bool IsMeetingGoneReply(const CMyString& reply)
{
    return IsMeetingNotFoundReply(reply) || EqualsNoCase(reply, L"0;Error 3018");
}

CMyString GetFetchReplyMeeting(const CMyString& reply)
{
    const std::vector<CMyString> fields = SplitReplyFields(reply);
    if (fields.size() <= static_cast<size_t>(kFetchReplyMeetingField))
        return CMyString();
    return fields[kFetchReplyMeetingField];
}

bool ReadFetchedMeeting(const CMyString& reply, const CMyString& meetingKey, CMyString& message)
{
    return ReadFetchedMeeting(reply, GetReplyMeetingKeys(OperationFetchMeeting, reply), meetingKey, message);
}

bool ReadFetchedMeeting(const CMyString& reply, const std::vector<CMyString>& replyKeys,
                        const CMyString& meetingKey, CMyString& message)
{
    message.Empty();
    CMyString asked;
    if (!CheckMeetingKey(meetingKey, asked) ||
        std::find(replyKeys.begin(), replyKeys.end(), asked) == replyKeys.end())
        return false;
    message = GetFetchReplyMeeting(reply);
    return true;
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

std::vector<CMyString> GetReplyMeetingKeys(int id, const CMyString& reply)
{
    if (id == OperationFetchMeeting)
        return MeetingKeysOf(GetFetchReplyMeeting(reply));
    std::vector<CMyString> keys;
    if (id != OperationUpdateMeeting && id != OperationDeleteMeeting)
        return keys;
    CMyString key;
    CMyString rest;
    SplitKeyReply(reply, key, rest);
    CMyString cleaned;
    if (CheckMeetingKey(key, cleaned) && !IsAllZero(cleaned))
        keys.push_back(cleaned);
    return keys;
}
