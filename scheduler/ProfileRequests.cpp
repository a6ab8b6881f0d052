/*
 * Sends the profile and conference-list requests through the meeting-client link after the shared
 * checks in ClientMayBeAsked, and drives the silent refresh. Action sends the profile request, and
 * an accepted profile reply triggers the list request. m_pacRequested records whether a list reply
 * is pending, so that a failed send clears only a requested list. Replies and failures arrive
 * through KivoFeedback, and Withdraw detaches the object from the link.
 */
#include "scheduler/ProfileRequests.h"

#include "scheduler/ClientCapabilities.h"
#include "scheduler/GlobalInfo.h"
#include "scheduler/KivoService.h"
#include "scheduler/RequestTexts.h"
#include "support/Log.h"
#include "support/MeetingClient.h"
#include "support/MessageBoxSeam.h"

bool g_pacReplySeen = false;

namespace
{

constexpr UINT kCaptionTextId = 101;
constexpr UINT kNotInstalledTextId = 105;
// The GetClientState values these tries react to: not installed stops everything, and no profile
// makes a profile request unnecessary; any other state lets the requests go out.
constexpr int kClientStateNotInstalled = 0;
constexpr int kClientStateNoProfile = 1;

void SetFailure(CMyString* failure, const CMyString& text)
{
    if (failure)
        *failure = text;
}

// The install probe and the install state: false when nothing may be sent (failure, when given, says
// why); else the state.
bool ClientMayBeAsked(CGlobalInfo& state, bool withMessages, int& clientState, CMyString* failure)
{
    // The probe runs only while g_KivoService is set. Any probe result other than PluginResultOk
    // is reported as the unknown-version error, and clientState then stays as the caller set it.
    if (g_KivoService && PluginProbeInstall() != PluginResultOk)
    {
        if (withMessages)
            CKivoService::PopupError(PluginResultUnknownVersion);
        SetFailure(failure, CKivoService::GetErrorText(PluginResultUnknownVersion));
        return false;
    }
    clientState = state.GetClientState();
    if (clientState == kClientStateNotInstalled)
    {
        // The message box is parented to the active window; the failure text is set whether or not
        // the box is shown.
        if (withMessages)
            ShowMessageBox(GetActiveWindow(), state.LoadString(kNotInstalledTextId).GetString(),
                           state.LoadString(kCaptionTextId).GetString(), MB_OK);
        SetFailure(failure, state.LoadString(kNotInstalledTextId));
        return false;
    }
    return true;
}

} // namespace

ProfileRequestOutcome TryProfileRequest(CGlobalInfo& state, IKivoServiceCallback* callback,
                                        const CMyString& payload, bool withMessages, CMyString* failure)
{
    CAutoFunTrace trace(L"TryProfileRequest");
    int clientState = kClientStateNotInstalled;
    if (!ClientMayBeAsked(state, withMessages, clientState, failure))
        return ProfileRequestFailed;
    // The no-profile state returns without sending and without a failure text.
    if (clientState == kClientStateNoProfile)
        return ProfileRequestNotNeeded;
    // An empty payload sends the standard request from BuildProfileRequest. A failed send gets the
    // generic failure text but no message box, even with messages on, leaving the telling to the
    // caller.
    const CMyString request = payload.IsEmpty() ? BuildProfileRequest() : payload;
    if (!CKivoService::SendThroughLink(REQUEST_PROFILE, request.GetString(), callback))
    {
        SetFailure(failure, CKivoService::GetErrorText(PluginResultFailed));
        return ProfileRequestFailed;
    }
    return ProfileRequestSent;
}

bool TryPacListRequest(CGlobalInfo& state, IKivoServiceCallback* callback, bool withMessages)
{
    CAutoFunTrace trace(L"TryPacListRequest");
    int clientState = kClientStateNotInstalled;
    if (!ClientMayBeAsked(state, withMessages, clientState, nullptr))
        return false;
    // The capability is checked after the client state, so a client in the no-profile state may
    // still be asked for the list; no refusal here gives a failure text.
    if (!HasClientCapability(kCapabilityPacList))
        return false;
    return CKivoService::SendThroughLink(REQUEST_PAC_LIST, BuildPacListRequest().GetString(), callback);
}

CSilentUpdateUserProfile::~CSilentUpdateUserProfile()
{
    Withdraw();
}

void CSilentUpdateUserProfile::Withdraw()
{
    // Removing this object from the link keeps replies from reaching it after the destructor,
    // which calls this. Clearing m_pacRequested means a later failure notice clears nothing.
    CKivoService::RemoveFromLink(this);
    m_pacRequested = false;
}

void CSilentUpdateUserProfile::Action()
{
    CAutoFunTrace trace(L"CSilentUpdateUserProfile::Action");
    bool running = false;
    // Nothing is sent unless the running check itself succeeds and reports the client running. The
    // outcome of the try is ignored, and no messages are shown.
    if (PluginIsClientRunning(&running) != PluginResultOk || !running)
        return;
    TryProfileRequest(m_state, this, m_payload, false);
}

void CSilentUpdateUserProfile::KivoFeedback(int id, const wchar_t* text)
{
    CAutoFunTrace trace(L"CSilentUpdateUserProfile::KivoFeedback");
    switch (id)
    {
    case OperationFetchProfile:
        // A profile text that SetProfile refuses ends the chain, so no conference list is asked
        // for.
        if (!m_state.SetProfile(CMyString(text)))
            break;
        m_pacRequested = TryPacListRequest(m_state, this, false);
        // When the list request is not sent, the held list is cleared, so a list belonging to an
        // earlier profile is not kept.
        if (!m_pacRequested)
            m_state.SetPacList(CMyString());
        break;
    case OperationFetchPacList:
        // The pending flag drops before the reply is stored as it came.
        m_pacRequested = false;
        m_state.SetPacList(CMyString(text));
        break;
    case kFailedSendId:
        // A conference list that could not be asked for is no longer the user's.
        if (m_pacRequested)
            m_state.SetPacList(CMyString());
        m_pacRequested = false;
        break;
    default:
        break;
    }
}
