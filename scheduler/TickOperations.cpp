#include "scheduler/TickOperations.h"

#include "scheduler/IPCRequest.h"
#include "scheduler/JsonTranslator.h"
#include "scheduler/KivoService.h"
#include "scheduler/RequestTexts.h"
#include "scheduler/records/MeetingInfo.h"
#include "support/Log.h"
#include "support/MeetingClient.h"

namespace
{

// A fetch reply of this many fields carries the meeting's subject and join link instead of its message.
constexpr size_t kShortFetchReplyFields = 13;
constexpr int kShortReplySubjectField = 11;
constexpr int kShortReplyJoinUrlField = 12;
constexpr int kMeetingNotFoundCode = 3001;

// The text shown when the link to the meeting client is missing.
CMyString NoLinkText()
{
    return CKivoService::GetErrorText(PluginResultFailed);
}

void PopupSendFailure(const wchar_t* code)
{
    CKivoService::PopupError(code ? _wtoi(code) : 0);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Commit

bool CTickCommitMeet::SetMeetInfo(const CMyString& meetingKey, const CMyString& apptJson,
                                  const CMyString& settingsJson)
{
    CAutoFunTrace trace(L"CTickCommitMeet::SetMeetInfo");
    m_notSentText.Empty();
    if (CJsonTranslator::Translate(meetingKey, apptJson, settingsJson, m_payload))
        return true;
    m_notSentText = GetInvalidMeetingKeyText();
    return false;
}

int CTickCommitMeet::Action(HWND parent)
{
    CAutoFunTrace trace(L"CTickCommitMeet::Action");
    if (!m_notSentText.IsEmpty())
        return kTickFailed;
    if (!QueueRequest(REQUEST_SCHEDULE, m_payload.GetString()))
    {
        m_notSentText = NoLinkText();
        return kTickFailed;
    }
    return ShowModal(parent);
}

void CTickCommitMeet::KivoFeedback(int id, const wchar_t* text)
{
    CAutoFunTrace trace(L"CTickCommitMeet::KivoFeedback");
    switch (id)
    {
    case OperationCreateMeeting:
    case OperationUpdateMeeting: {
        m_commitReply = text;
        CMyString fetch;
        // The stored meeting is fetched before the dialog ends.
        if (!BuildFetchRequest(GetMeetingKey(), fetch) || !QueueRequest(REQUEST_SCHEDULE, fetch.GetString()))
            EndWithResult(kTickFailed);
        break;
    }
    case OperationFetchMeeting:
        m_meetingReply = text;
        EndWithResult(kTickSucceeded);
        break;
    case kFailedSendId:
        PopupSendFailure(text);
        EndWithResult(kTickCancelled);
        break;
    default:
        EndWithResult(kTickFailed);
        break;
    }
}

bool CTickCommitMeet::GetCommitResult(CMyString& meetingMessage, CMyString& error) const
{
    if (m_commitReply.IsEmpty())
    {
        if (!m_notSentText.IsEmpty())
            error = m_notSentText;
        return false;
    }
    CMyString key;
    CMyString rest;
    SplitKeyReply(m_commitReply, key, rest);
    if (key == L"0")
        error = GetCommitErrorText(rest);
    if (!m_meetingReply.IsEmpty())
        meetingMessage = GetMeetingPBString();
    return true;
}

CMyString CTickCommitMeet::GetMeetingKey() const
{
    return GetCommitReplyKey(m_commitReply);
}

CMyString CTickCommitMeet::GetMeetingPBString() const
{
    return GetFetchReplyMeeting(m_meetingReply);
}

bool CTickCommitMeet::ParseGetMeetingResult(CMeetingInfo& meeting) const
{
    if (m_commitReply.IsEmpty())
        return false;
    CMyString key;
    CMyString rest;
    SplitKeyReply(m_commitReply, key, rest);
    meeting.SetMeetingNumber(key);
    if (key != L"0")
        meeting.SetInvitation(rest);
    if (m_meetingReply.IsEmpty())
        return true;
    const std::vector<CMyString> fields = SplitReplyFields(m_meetingReply);
    if (fields.size() > static_cast<size_t>(kFetchReplyMeetingField))
    {
        meeting.ParseBase64(fields[kFetchReplyMeetingField]);
    }
    else if (fields.size() >= kShortFetchReplyFields)
    {
        meeting.SetSubject(fields[kShortReplySubjectField]);
        meeting.SetJoinUrl(fields[kShortReplyJoinUrlField]);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Delete

int CTickDeleteMeet::Action(HWND parent)
{
    CAutoFunTrace trace(L"CTickDeleteMeet::Action");
    m_errorText.Empty();
    CMyString request;
    if (!BuildDeleteRequest(m_meetingKey, request))
    {
        m_errorText = GetInvalidMeetingKeyText();
        return kTickFailed;
    }
    if (!QueueRequest(REQUEST_SCHEDULE, request.GetString()))
    {
        m_errorText = NoLinkText();
        return kTickFailed;
    }
    return ShowModal(parent);
}

void CTickDeleteMeet::KivoFeedback(int id, const wchar_t* text)
{
    CAutoFunTrace trace(L"CTickDeleteMeet::KivoFeedback");
    CMyString errorText;
    switch (EvaluateDeleteReply(id, CMyString(text), errorText))
    {
    case DeleteReplySucceeded:
        EndWithResult(kTickSucceeded);
        break;
    case DeleteReplySendFailed:
        PopupSendFailure(text);
        EndWithResult(kTickCancelled);
        break;
    default:
        m_errorText = errorText;
        EndWithResult(kTickFailed);
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Fetch

int CTickGetMeeting::Action(HWND parent)
{
    CAutoFunTrace trace(L"CTickGetMeeting::Action");
    CMyString request;
    if (!BuildFetchRequest(m_meetingKey, request))
    {
        LOG_ERROR << L"no meeting is fetched for an unusable key";
        return kTickFailed;
    }
    if (!QueueRequest(REQUEST_SCHEDULE, request.GetString()))
        return kTickFailed;
    return ShowModal(parent);
}

void CTickGetMeeting::KivoFeedback(int id, const wchar_t* text)
{
    CAutoFunTrace trace(L"CTickGetMeeting::KivoFeedback");
    if (id == kFailedSendId)
    {
        PopupSendFailure(text);
        EndWithResult(kTickCancelled);
        return;
    }
    if (IsMeetingNotFoundReply(CMyString(text)))
    {
        CKivoService::PopupError(kMeetingNotFoundCode);
        EndWithResult(kTickCancelled);
        return;
    }
    m_answered = 1;
    if (id == OperationFetchMeeting)
        m_reply = text;
}

void CTickGetMeeting::OnTick()
{
    if (m_answered)
        EndWithResult(m_reply.IsEmpty() ? kTickFailed : kTickSucceeded);
}

CMyString CTickGetMeeting::GetPBMeetingInfo() const
{
    return GetFetchReplyMeeting(m_reply);
}

CMyString CTickGetMeeting::GetJsonMeetingInfo() const
{
    const CMyString message = GetPBMeetingInfo();
    if (message.IsEmpty())
        return CMyString();
    CMeetingInfo meeting;
    meeting.ParseBase64(message);
    return meeting.ToJson();
}
