/*
 * Fetches the user profile from the meeting client and then, when needed, the conference list,
 * while the tick dialog waits. Action keeps copies of the held profile and list texts and resets
 * the state of each run. KivoFeedback routes each reply by its id. m_pacRequested marks the second
 * step, so a send failure after the profile was taken still ends in success with the list cleared.
 */
#include "scheduler/TickGetUserProfile.h"

#include "scheduler/GlobalInfo.h"
#include "scheduler/KivoService.h"
#include "scheduler/ProfileRequests.h"
#include "scheduler/RequestTexts.h"
#include "support/Log.h"

int CTickGetUserProfile::Action(HWND parent)
{
    CAutoFunTrace trace(L"CTickGetUserProfile::Action");
    m_heldProfile = m_state.GetProfileText();
    m_heldPac = m_state.GetPacText();
    m_pacRequested = false;
    m_failure.Empty();
    m_refused = false;
    // When the request is sent, the dialog waits for the reply; when none is needed, the operation
    // succeeds without showing a dialog; any other outcome fails, with m_failure possibly filled
    // in.
    switch (TryProfileRequest(m_state, this, m_payload, m_withMessages, &m_failure))
    {
    case ProfileRequestSent:
        return ShowModal(parent);
    case ProfileRequestNotNeeded:
        return kTickSucceeded;
    default:
        return kTickFailed;
    }
}

void CTickGetUserProfile::KivoFeedback(int id, const wchar_t* text)
{
    CAutoFunTrace trace(L"CTickGetUserProfile::KivoFeedback");
    switch (id)
    {
    case OperationFetchProfile:
        OnProfileReply(text);
        break;
    case OperationFetchPacList:
        // The flag records, for the whole process, that a list reply has been seen; OnProfileReply
        // reads it when deciding whether to ask for the list again.
        g_pacReplySeen = true;
        m_state.SetPacList(CMyString(text));
        EndWithResult(kTickSucceeded);
        break;
    case kFailedSendId:
        OnSendFailed(text);
        break;
    default:
        break;
    }
}

void CTickGetUserProfile::OnProfileReply(const wchar_t* text)
{
    const CMyString profile(text);
    CMyString problem;
    if (!m_state.SetProfile(profile, &problem))
    {
        // The held profile (and the file it is saved to) stays as it was.
        m_refused = true;
        m_failure = GetRefusedProfileText(problem);
        EndWithResult(kTickFailed);
        return;
    }
    // The same user as before, whose conference list this process has already seen: nothing to ask.
    if (profile == m_heldProfile && !m_heldPac.IsEmpty() && g_pacReplySeen)
    {
        EndWithResult(kTickSucceeded);
        return;
    }
    // Once the list request is queued, the dialog stays up for its reply.
    m_pacRequested = TryPacListRequest(m_state, this, true);
    if (m_pacRequested)
        return;
    // No list request could be sent, so the held list is emptied while the profile still counts as
    // a success.
    m_state.SetPacList(CMyString());
    EndWithResult(kTickSucceeded);
}

void CTickGetUserProfile::OnSendFailed(const wchar_t* code)
{
    if (m_pacRequested)
    {
        // The list could not be asked for: the profile stands, the old list goes.
        m_pacRequested = false;
        m_state.SetPacList(CMyString());
        EndWithResult(kTickSucceeded);
        return;
    }
    // A null code reads as 0.
    const int result = code ? _wtoi(code) : 0;
    if (m_withMessages)
        CKivoService::PopupError(result);
    m_failure = CKivoService::GetErrorText(result);
    EndWithResult(kTickFailed);
}
