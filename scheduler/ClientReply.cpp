/*
 * Read parses one meeting-client reply once. It takes the not-found and gone flags from the whole
 * text, splits the key field from the rest at the first semicolon, and does per-operation work
 * chosen by the id. The free evaluators below use only the parsed accessors, so routing and the
 * receiving operation act on the same reading. A default-constructed reply names no meeting.
 */
#include "scheduler/ClientReply.h"

#include "scheduler/KivoServiceCallback.h"
#include "scheduler/RequestTexts.h"
#include "records/MeetingInfo.h"
#include "framework/common/VandrelWebServiceModule/meeting.pb.h"

#include <algorithm>

namespace
{

namespace pb = com::vandrel::webapp::proto;

// An empty text also counts as all zeros, since the loop body never runs.
bool IsAllZero(const CMyString& digits)
{
    for (const wchar_t* c = digits.GetString(); *c; ++c)
    {
        if (*c != L'0')
            return false;
    }
    return true;
}

bool EqualsNoCase(const CMyString& text, const wchar_t* other)
{
    return text.CompareNoCase(other) == 0;
}

CMyString Decimal(long long value)
{
    CMyString text;
    text.Format(L"%lld", value);
    return text;
}

} // namespace

CClientReply CClientReply::Read(int id, const wchar_t* text)
{
    CClientReply reply;
    reply.m_id = id;
    reply.m_text = text ? text : L"";
    // The whole text is compared ignoring case, so "0;error 3001" matches too, but the same text
    // followed by anything more does not.
    reply.m_notFound = EqualsNoCase(reply.m_text, L"0;Error 3001");
    // Not-found implies gone, so a delete treats either text as success.
    reply.m_gone = reply.m_notFound || EqualsNoCase(reply.m_text, L"0;Error 3018");
    reply.ReadKeyField();
    switch (id)
    {
    case OperationCreateMeeting:
        reply.m_createdKey = reply.m_replyKey;
        break;
    case OperationUpdateMeeting:
    case OperationDeleteMeeting:
        if (!reply.m_replyKey.IsEmpty())
            reply.m_meetingKeys.push_back(reply.m_replyKey);
        break;
    case OperationFetchMeeting:
        reply.ReadFetchedMeeting();
        break;
    default:
        break;
    }
    return reply;
}

void CClientReply::ReadKeyField()
{
    const int separator = m_text.Find(L';');
    // Without a separator, the whole text becomes the key field and m_rest stays empty. For
    // example, "12345;x" gives key field 12345 and rest "x".
    m_keyField = CleanMeetingKey(separator < 0 ? m_text : m_text.Left(separator));
    if (separator >= 0)
        m_rest = m_text.Mid(separator + 1);
    CMyString cleaned;
    // An all-zero key, such as a refusal's "0", never becomes the reply key, whatever
    // CheckMeetingKey makes of it.
    if (CheckMeetingKey(m_keyField, cleaned) && !IsAllZero(cleaned))
        m_replyKey = cleaned;
}

void CClientReply::ReadFetchedMeeting()
{
    std::vector<CMyString> fields;
    m_text.Split(L";", fields);
    // The index needs one more field than its value, so meeting field 14 requires at least 15
    // fields.
    if (fields.size() <= static_cast<size_t>(kFetchReplyMeetingField))
        return;
    m_meetingMessage = fields[kFetchReplyMeetingField];
    CMeetingInfo info;
    if (m_meetingMessage.IsEmpty() || !info.ParseBase64(m_meetingMessage) || !info.GetProto())
        return;
    const pb::MeetingProto& meeting = *info.GetProto();
    // This is set as soon as the message parses, before the optional members are read. A meeting
    // without a key or original number therefore counts as returned but names no meeting.
    m_returnedMeeting = true;
    if (meeting.has_meeting_key())
        m_meetingKeys.push_back(Decimal(static_cast<long long>(meeting.meeting_key())));
    // A missing or zero original number adds no key, so only a meeting made from another one is
    // also routed by that number.
    if (meeting.has_original_meeting_number() && meeting.original_meeting_number() > 0)
        m_meetingKeys.push_back(Decimal(static_cast<long long>(meeting.original_meeting_number())));
    m_returnedSubject.FromUtf8(meeting.subject().c_str());
    if (meeting.has_start_time())
        m_returnedStart = Decimal(static_cast<long long>(meeting.start_time()));
    m_returnedOptions = GetMeetingOptionLines(info.GetJson());
}

bool CClientReply::NamesMeeting(const CMyString& key) const
{
    return !key.IsEmpty() &&
           std::find(m_meetingKeys.begin(), m_meetingKeys.end(), key) != m_meetingKeys.end();
}

DeleteReplyResult EvaluateDeleteReply(int id, const CClientReply& reply, const CMyString& meetingKey,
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
    if (reply.IsMeetingGone())
        return DeleteReplySucceeded;
    // This is checked after the gone texts, which also start with a "0" field and would otherwise
    // be taken as refusals.
    if (reply.GetKeyField().IsEmpty() || reply.IsRefusal())
    {
        errorText = reply.GetRest().IsEmpty() ? GetUnusableReplyText() : reply.GetRest();
        return DeleteReplyFailed;
    }
    CMyString asked;
    // The asked key is normalised the same way as the reply key, so the comparison is exact. A
    // malformed meetingKey always fails.
    if (!CheckMeetingKey(meetingKey, asked) || reply.GetReplyKey() != asked)
    {
        errorText = GetUnusableReplyText();
        return DeleteReplyFailed;
    }
    return DeleteReplySucceeded;
}

CommitReplyResult EvaluateCommitReply(const CClientReply& reply, const CMyString& meetingKey, CMyString& key,
                                      CMyString& errorText)
{
    key.Empty();
    errorText.Empty();
    if (reply.IsRefusal())
    {
        errorText = GetCommitErrorText(reply.GetRest());
        return CommitReplyRefused;
    }
    if (reply.GetReplyKey().IsEmpty())
        return CommitReplyUnusable;
    // An empty meetingKey means a create, which accepts any well-formed key.
    if (!meetingKey.IsEmpty())
    {
        CMyString asked;
        if (!CheckMeetingKey(meetingKey, asked) || asked != reply.GetReplyKey())
            return CommitReplyUnusable;
    }
    key = reply.GetReplyKey();
    return CommitReplyAccepted;
}

bool ReadFetchedMeeting(const CClientReply& reply, const CMyString& meetingKey, CMyString& message)
{
    message.Empty();
    CMyString asked;
    if (!CheckMeetingKey(meetingKey, asked) || !reply.NamesMeeting(asked))
        return false;
    message = reply.GetMeetingMessage();
    return true;
}
