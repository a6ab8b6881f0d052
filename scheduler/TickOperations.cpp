/*
 * Runs the meeting operations on the meeting client: commit, delete and fetch. Each Action clears
 * its results, queues one request and waits in the wait dialog. Raw replies arrive through
 * KivoFeedback, are parsed into a CClientReply and routed to KivoReply, which ends the dialog as
 * succeeded, failed or cancelled. An accepted commit queues a second request, the fetch of the
 * committed meeting, and succeeds once that fetch reads back.
 */
#include "scheduler/TickOperations.h"

#include "scheduler/ClientReply.h"
#include "scheduler/IPCRequest.h"
#include "scheduler/JsonTranslator.h"
#include "scheduler/KivoService.h"
#include "scheduler/RequestTexts.h"
#include "records/MeetingInfo.h"
#include "records/MeetingOptionsCheck.h"
#include "support/Log.h"
#include "support/MeetingClient.h"

namespace
{

// Client result code for a meeting that no longer exists; it picks both the popup and the error
// text when a fetch reply reports the meeting missing.
constexpr int kMeetingNotFoundCode = 3001;

// The text shown when the link to the meeting client is missing.
CMyString NoLinkText()
{
    return CKivoService::GetErrorText(PluginResultFailed);
}

// A missing code text is popped up as code 0, and _wtoi likewise yields 0 for text that is not a
// number.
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
    // The earlier refusal is cleared first, so a later call with a usable key lets Action send
    // again; a refused key stores the text that Action then reports without sending.
    m_notSentText.Empty();
    m_meetingKey = meetingKey;
    if (CJsonTranslator::Translate(meetingKey, apptJson, settingsJson, m_payload))
        return true;
    m_notSentText = GetInvalidMeetingKeyText();
    return false;
}

int CTickCommitMeet::Action(HWND parent)
{
    CAutoFunTrace trace(L"CTickCommitMeet::Action");
    // Every result of an earlier run is cleared, so a repeated Action starts clean; m_notSentText
    // is kept because it belongs to the last SetMeetInfo.
    m_commitReply = CClientReply();
    m_committedKey.Empty();
    m_meetingMessage.Empty();
    m_errorText.Empty();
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
    KivoReply(id, CClientReply::Read(id, text));
}

void CTickCommitMeet::KivoReply(int id, const CClientReply& reply)
{
    CAutoFunTrace trace(L"CTickCommitMeet::KivoReply");
    // Create and update replies share one handler, a send failure pops up the client's code and
    // cancels, and any other id ends the operation as failed.
    switch (id)
    {
    case OperationCreateMeeting:
    case OperationUpdateMeeting:
        OnCommitReply(reply);
        break;
    case OperationFetchMeeting:
        OnFetchReply(reply);
        break;
    case kFailedSendId:
        PopupSendFailure(reply.GetText().GetString());
        EndWithResult(kTickCancelled);
        break;
    default:
        EndWithResult(kTickFailed);
        break;
    }
}

void CTickCommitMeet::OnCommitReply(const CClientReply& reply)
{
    // One commit reply per operation: a second one (repeated by the client) changes nothing.
    if (!m_commitReply.GetText().IsEmpty() || !m_committedKey.IsEmpty())
        return;
    m_commitReply = reply;
    CMyString key;
    switch (EvaluateCommitReply(reply, m_meetingKey, key, m_errorText))
    {
    case CommitReplyAccepted:
        break;
    case CommitReplyRefused:
        EndWithResult(kTickFailed);
        return;
    default:
        LOG_ERROR << L"the commit reply carries no fitting key: it is not used";
        EndWithResult(kTickFailed);
        return;
    }
    // The meeting exists on the client from here on, whatever happens to its fetch.
    m_committedKey = key;
    CMyString fetch;
    // Fails when the key cannot enter a fetch request or the link is missing; m_committedKey is
    // kept, so GetMeetingKey still names the meeting already created.
    if (!BuildFetchRequest(m_committedKey, fetch) || !QueueRequest(REQUEST_SCHEDULE, fetch.GetString()))
    {
        m_errorText = NoLinkText();
        EndWithResult(kTickFailed);
    }
}

void CTickCommitMeet::OnFetchReply(const CClientReply& reply)
{
    // A fetch reply that comes before an accepted commit has no key to match, so it is ignored.
    if (m_committedKey.IsEmpty())
        return;
    if (ReadFetchedMeeting(reply, m_committedKey, m_meetingMessage))
    {
        EndWithResult(kTickSucceeded);
        return;
    }
    LOG_ERROR << L"the committed meeting could not be read back";
    m_errorText = GetUnusableReplyText();
    EndWithResult(kTickFailed);
}

bool CTickCommitMeet::GetCommitResult(CMyString& meetingMessage, CMyString& error) const
{
    // With no commit reply, error is only written when a not-sent text exists; otherwise the
    // caller's value stays as it was.
    if (m_commitReply.GetText().IsEmpty())
    {
        if (!m_notSentText.IsEmpty())
            error = m_notSentText;
        return false;
    }
    if (!m_errorText.IsEmpty())
        error = m_errorText;
    if (!m_meetingMessage.IsEmpty())
        meetingMessage = m_meetingMessage;
    return true;
}

bool CTickCommitMeet::ParseGetMeetingResult(CMeetingInfo& meeting) const
{
    if (m_committedKey.IsEmpty())
        return false;
    meeting.SetMeetingNumber(m_committedKey);
    meeting.SetInvitation(m_commitReply.GetRest());
    if (!m_meetingMessage.IsEmpty())
        meeting.ParseBase64(m_meetingMessage);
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
    KivoReply(id, CClientReply::Read(id, text));
}

void CTickDeleteMeet::KivoReply(int id, const CClientReply& reply)
{
    CAutoFunTrace trace(L"CTickDeleteMeet::KivoReply");
    CMyString errorText;
    // The evaluation decides by id and reply together; errorText reaches m_errorText only on the
    // failure path, so a cancel leaves it empty.
    switch (EvaluateDeleteReply(id, reply, m_meetingKey, errorText))
    {
    case DeleteReplySucceeded:
        EndWithResult(kTickSucceeded);
        break;
    case DeleteReplySendFailed:
        PopupSendFailure(reply.GetText().GetString());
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
    m_meetingMessage.Empty();
    m_meetingJson.Empty();
    m_errorText.Empty();
    m_refused = false;
    m_answered = 0;
    CMyString request;
    if (!BuildFetchRequest(m_meetingKey, request))
    {
        LOG_ERROR << L"no meeting is fetched for an unusable key";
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

void CTickGetMeeting::KivoFeedback(int id, const wchar_t* text)
{
    KivoReply(id, CClientReply::Read(id, text));
}

void CTickGetMeeting::KivoReply(int id, const CClientReply& reply)
{
    CAutoFunTrace trace(L"CTickGetMeeting::KivoReply");
    if (id == kFailedSendId)
    {
        // The code text becomes both the popup and the error text; a text that is no number gives
        // code 0.
        const int code = _wtoi(reply.GetText().GetString());
        PopupSendFailure(reply.GetText().GetString());
        m_errorText = CKivoService::GetErrorText(code);
        EndWithResult(kTickCancelled);
        return;
    }
    // This is checked before m_answered, so a not-found report still cancels the operation after a
    // first reply was taken.
    if (reply.IsMeetingNotFound())
    {
        CKivoService::PopupError(kMeetingNotFoundCode);
        m_errorText = CKivoService::GetErrorText(kMeetingNotFoundCode);
        EndWithResult(kTickCancelled);
        return;
    }
    // Only the first remaining reply is taken; later ones are ignored, and the dialog ends on the
    // next OnTick.
    if (m_answered)
        return;
    m_answered = 1;
    TakeReply(id, reply);
}

void CTickGetMeeting::TakeReply(int id, const CClientReply& reply)
{
    // Only the meeting asked for counts: anything else is a failure and brings nothing.
    CMyString message;
    // For example, a reply with id OperationUpdateMeeting, or a fetch reply for another key,
    // leaves m_meetingMessage empty, so OnTick ends the operation as failed.
    if (id != OperationFetchMeeting || !ReadFetchedMeeting(reply, m_meetingKey, message) || message.IsEmpty())
    {
        LOG_ERROR << L"the fetch reply does not bring the meeting asked for";
        m_errorText = GetUnusableReplyText();
        return;
    }
    CMeetingInfo meeting;
    meeting.ParseBase64(message);
    const CMyString json = meeting.ToJson();
    CMyString cause;
    // A refusal leaves m_meetingMessage empty, so OnTick reports kTickFailed, while WasRefused
    // tells this case apart from an unusable reply.
    if (!CheckMeetingOptions(json, cause))
    {
        LOG_ERROR << L"the fetched meeting cannot be used: " << cause.GetString();
        m_refused = true;
        m_errorText = GetRefusedMeetingText(cause);
        return;
    }
    m_meetingMessage = message;
    m_meetingJson = json;
}

void CTickGetMeeting::OnTick()
{
    // Nothing happens until a reply was taken; the result then depends only on whether a message
    // was stored.
    if (m_answered)
        EndWithResult(m_meetingMessage.IsEmpty() ? kTickFailed : kTickSucceeded);
}
