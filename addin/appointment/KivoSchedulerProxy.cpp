// The scheduler proxy: one appointment's meeting between the appointment and the scheduling
// component.
#include "addin/appointment/KivoSchedulerProxy.h"

#include <json/value.h>

#include "addin/appointment/SchedulerTexts.h"
#include "addin/core/AddinState.h"
#include "addin/core/SchedulerObjects.h"
#include "records/JsonText.h"
#include "records/MeetingInfo.h"
#include "support/Log.h"
#include "support/LogRedaction.h"
#include "support/MessageBoxSeam.h"

namespace
{
// Resource identifiers of texts shown to the user; 136 is not a text but the warning code passed
// to the component's WarningAsNeeded.
constexpr UINT kCaptionText = 101;
constexpr UINT kRequestNotCompletedText = 109;
constexpr long kSegmentChangedWarning = 136;
constexpr UINT kPreviousInvitationKeptText = 155;
constexpr UINT kInvitationNotWrittenText = 156;
constexpr UINT kInvitationNotRemovedText = 157;

// What the user is told when the resource library has no text of its own for it.
const wchar_t* FallbackText(UINT id)
{
    // Used by TellUser when there is no add-in state or the resource string is empty; an
    // identifier without a fallback gives an empty text.
    switch (id)
    {
    case kPreviousInvitationKeptText:
        return L"The previous meeting invitation could not be found in the appointment. The new invitation "
               L"was added; please remove the previous one by hand.";
    case kInvitationNotWrittenText:
        return L"The meeting was saved, but its invitation could not be written into the appointment yet. "
               L"It will be written when you save the appointment again.";
    case kInvitationNotRemovedText:
        return L"The meeting was cancelled, but its invitation could not be removed from the appointment. "
               L"Please remove it by hand.";
    default:
        return L"";
    }
}

// Names under which values are stored on the appointment; changing a spelling would leave values
// already stored unread.
constexpr wchar_t kMeetingKeyName[] = L"ovMeetingKey";
constexpr wchar_t kSegmentIdName[] = L"ovInfo";
constexpr wchar_t kJoinLinkName[] = L"ovMeeingLink";
// Compared with the pending command exactly, case included.
constexpr wchar_t kToMeetingCommand[] = L"toKivoMeeting";
constexpr wchar_t kUpdateMeetingCommand[] = L"updateKivoMeeting";

// The parent of the component's modal windows, widened as the component takes it in both builds.
__int64 ParentWindow()
{
    // Null when no window of the calling thread is active.
    return static_cast<__int64>(reinterpret_cast<INT_PTR>(::GetActiveWindow()));
}

CMyString TextOf(const CComBSTR& text)
{
    return CMyString(text.m_str ? text.m_str : L"");
}

// The signed-in user's profile; a new record's answers without the add-in state.
const CUserProfile& SignedInProfile(const CAddinStateRef& state)
{
    // A function-local static, so the returned reference stays valid when there is no add-in
    // state.
    static const CUserProfile kNone;
    CAddinState* info = state.Get();
    return info ? info->GetUserProfile() : kNone;
}

bool IsForceIncludeUrlInLocation(const CAddinStateRef& state)
{
    const CAddinState* info = state.Get();
    return info && info->IsForceIncludeUrlInLocation();
}

bool AllNamesIn(const CMyString& location, const std::vector<CMyString>& names)
{
    for (const CMyString& name : names)
    {
        // Case-sensitive search; an empty list of names gives true.
        if (location.Find(name.GetString()) < 0)
            return false;
    }
    return true;
}
} // namespace

HRESULT CKivoSchedulerProxy::Attach(IAppointmentService* service)
{
    CAutoFunTrace trace(L"CKivoSchedulerProxy::Attach");
    return AtlGuardedCall([&] {
        // The service is taken even when the scheduler object cannot be made, so
        // ReadAppointmentState still reads the appointment and HasMeetingKey can answer.
        m_service = service;
        // Released first, so a failed creation leaves no scheduler from an earlier Attach.
        m_scheduler.Release();
        const HRESULT hr = CreateSchedulerObject(CLSID_KivoScheduler, &m_scheduler);
        if (FAILED(hr))
            LOG_ERROR << L"no scheduler object of the scheduling component: " << hr;
        ReadAppointmentState();
        return hr;
    });
}

void CKivoSchedulerProxy::Detach()
{
    CAutoFunTrace trace(L"CKivoSchedulerProxy::Detach");
    m_scheduler.Release();
    m_service.Release();
}

HRESULT CKivoSchedulerProxy::OnAttach(int)
{
    CAutoFunTrace trace(L"CKivoSchedulerProxy::OnAttach");
    // The index is ignored: there is one meeting to attach.
    return UpdateSettingAndCommit(SHOW_SETTING_AS_NEEDED, true);
}

HRESULT CKivoSchedulerProxy::OnDetach()
{
    CAutoFunTrace trace(L"CKivoSchedulerProxy::OnDetach");
    // Without a stored key there is nothing to cancel, and the result is S_OK.
    return HasMeetingKey() ? DeleteMeeting() : S_OK;
}

HRESULT CKivoSchedulerProxy::OnChangeSetting()
{
    CAutoFunTrace trace(L"CKivoSchedulerProxy::OnChangeSetting");
    return UpdateSettingAndCommit(SHOW_SETTING_ANYWAY, true);
}

HRESULT CKivoSchedulerProxy::OnCommit()
{
    CAutoFunTrace trace(L"CKivoSchedulerProxy::OnCommit");
    return AtlGuardedCall([&] {
        // A pending toKivoMeeting commits whether or not a key exists; a pending updateKivoMeeting
        // waits for a key and otherwise stays pending for a later save.
        if (m_pendingCommand == kToMeetingCommand)
        {
            m_pendingCommand.Empty();
            return UpdateSettingAndCommit(SHOW_SETTING_AS_NEEDED, true);
        }
        if (m_pendingCommand == kUpdateMeetingCommand && HasMeetingKey())
        {
            m_pendingCommand.Empty();
            return UpdateSettingAndCommit(NOT_SHOW_SETTING, false);
        }
        if (!HasMeetingKey())
            return S_OK;
        // A key without a stored segment identifier, as KeepUnreadMeeting leaves it, commits again
        // without asking the user, so the invitation gets written.
        if (GetStoredSegmentId().IsEmpty())
        {
            LOG_INFO << L"the meeting's invitation is not written yet";
            return UpdateSettingAndCommit(NOT_SHOW_SETTING, false);
        }
        // Otherwise a save commits only when the appointment changed (or, with links forced into
        // the location, its rooms), or ExceedsMinutesLimit holds.
        if (AnythingChanged() || ExceedMinutesLimit())
            return UpdateSettingAndCommit(NOT_SHOW_SETTING, true);
        return S_OK;
    });
}

HRESULT CKivoSchedulerProxy::ExecutePreCommand(const CMyString& command)
{
    CAutoFunTrace trace(L"CKivoSchedulerProxy::ExecutePreCommand");
    // Other commands give S_OK and leave the pending command as it was.
    if (command != kToMeetingCommand && command != kUpdateMeetingCommand)
        return S_OK;
    m_pendingCommand = command;
    return OnCommit();
}

bool CKivoSchedulerProxy::ParentHasMeetingKey()
{
    // Only occurrences and exceptions, as Attach read them, look at the series master.
    if (!m_occurrence || !m_service)
        return false;
    CComBSTR key;
    return SUCCEEDED(m_service->GetParentStoreData(CComBSTR(kMeetingKeyName), &key)) && !key.IsEmpty();
}

bool CKivoSchedulerProxy::IsSeriesMeetingOccurrence()
{
    // An occurrence with its own key does not count, so it gets its own meeting buttons.
    return m_occurrence && !HasMeetingKey() && ParentHasMeetingKey();
}

STDMETHODIMP CKivoSchedulerProxy::Notify(SINK_TYPE, BSTR)
{
    // Notifications from the component are not handled, whatever the sink type.
    return E_NOTIMPL;
}

HRESULT CKivoSchedulerProxy::UpdateSettingAndCommit(SETTING_DIALOG_SHOW_TYPE showType, bool checkSegment)
{
    CAutoFunTrace trace(L"CKivoSchedulerProxy::UpdateSettingAndCommit");
    return AtlGuardedCall([&] {
        if (!m_scheduler || !m_service)
        {
            LOG_ERROR << L"no scheduler object, nothing is committed";
            return E_FAIL;
        }
        // Taken before the commit, because whether a key existed decides below between keeping an
        // unread new meeting and checking the old invitation.
        const bool hadKey = HasMeetingKey();
        // The component gets the current meeting and appointment before it commits; the result is
        // not checked.
        SendMeetingInfo();
        // The commit runs modal windows: the appointment may be detached meanwhile, releasing the
        // proxy's members. Both objects stay alive until the call returns.
        CComPtr<IUnknown> self(GetUnknown());
        CComPtr<IKivoScheduler> scheduler(m_scheduler);
        HRESULT hr = scheduler->Commit(ParentWindow(), showType);
        // Detach releases both members; a successful commit that finds the proxy detached is
        // reported as E_ABORT, so nothing is written through a released service.
        if (!m_scheduler || !m_service)
            return FAILED(hr) ? hr : E_ABORT;
        // E_ABORT returns without showing the component's error text.
        if (hr == E_ABORT)
            return E_ABORT;
        if (FAILED(hr))
        {
            // The component's own error text is shown only when it has one.
            ShowActionError();
            return hr;
        }
        CMeetingInfo meeting;
        hr = ReadCommittedMeeting(meeting);
        // Reading back runs modal windows as well.
        if (!m_scheduler || !m_service)
            return FAILED(hr) ? hr : E_ABORT;
        // S_FALSE with a key already stored falls through to the error below, so a stored meeting
        // is not overwritten.
        if (hr == S_FALSE && !hadKey)
            return KeepUnreadMeeting(meeting);
        if (hr != S_OK)
        {
            // The component may have committed the meeting: the user must not be left thinking
            // nothing happened.
            ShowActionError(kRequestNotCompletedText);
            // S_FALSE becomes E_FAIL, so callers testing SUCCEEDED see the failure.
            return FAILED(hr) ? hr : E_FAIL;
        }
        return WriteMeetingBack(meeting, checkSegment, hadKey);
    });
}

HRESULT CKivoSchedulerProxy::DeleteMeeting()
{
    CAutoFunTrace trace(L"CKivoSchedulerProxy::DeleteMeeting");
    return AtlGuardedCall([&] {
        if (!HasMeetingKey())
            return S_OK;
        if (!m_scheduler || !m_service)
        {
            LOG_ERROR << L"no scheduler object, the meeting is not deleted";
            return E_FAIL;
        }
        SendMeetingInfo();
        CComPtr<IUnknown> self(GetUnknown());
        CComPtr<IKivoScheduler> scheduler(m_scheduler);
        // Delete runs modal windows as well; the local copies keep the proxy and the scheduler
        // alive, and only the service is checked afterwards.
        const HRESULT hr = scheduler->Delete(ParentWindow());
        if (!m_service)
            return FAILED(hr) ? hr : E_ABORT;
        // S_FALSE counts as not deleted, and nothing is removed from the appointment.
        if (hr != S_OK)
            return FAILED(hr) ? hr : E_FAIL;
        CComBSTR droppedId;
        const CMyString segmentId = GetStoredSegmentId();
        // A null segment with the old identifier asks the service to remove the invitation; the
        // user is told only when that failed and there was an identifier to remove.
        if (m_service->CommitCustMailSeg(nullptr, CComBSTR(segmentId), &droppedId) != S_OK && !segmentId.IsEmpty())
            TellUser(kInvitationNotRemovedText);
        // The key, the identifier and the join link are cleared even when the invitation stayed,
        // so the appointment no longer has a meeting.
        m_meetingKey.Empty();
        StoreData(kMeetingKeyName, CMyString());
        StoreData(kSegmentIdName, CMyString());
        const CMeetingInfo noMeeting;
        // With an empty meeting and no rooms, UpdateLocation rebuilds the location from the old
        // link and an empty new one, then stores an empty join link and no rooms.
        UpdateLocation(noMeeting, CMyString());
        return S_OK;
    });
}

bool CKivoSchedulerProxy::AnythingChanged()
{
    CAutoFunTrace trace(L"CKivoSchedulerProxy::AnythingChanged");
    if (IsApptInfoChanged(m_lastApptInfo, GetApptInfo()))
        return true;
    // Room changes count only when links are forced into the location, and rooms compare ignoring
    // case.
    if (!IsForceIncludeUrlInLocation(m_addinState))
        return false;
    const CMyString rooms = GetMeetingRooms();
    if (rooms.CompareNoCase(m_lastRooms) == 0)
        return false;
    LOG_INFO << L"rooms changed from " << RedactedForLog(m_lastRooms) << L" to " << RedactedForLog(rooms);
    return true;
}

bool CKivoSchedulerProxy::IsApptInfoChanged(const CMyString& previous, const CMyString& current) const
{
    const bool changed =
        IsApptInfoTextChanged(previous, current, SignedInProfile(m_addinState).CompareWholeApptInfo());
    if (changed)
        LOG_INFO << L"appointment changed from " << RedactedForLog(previous) << L" to "
                 << RedactedForLog(current);
    return changed;
}

bool CKivoSchedulerProxy::ExceedMinutesLimit()
{
    CAutoFunTrace trace(L"CKivoSchedulerProxy::ExceedMinutesLimit");
    return ExceedsMinutesLimit(GetApptInfo());
}

CMyString CKivoSchedulerProxy::BuildKivoInfo() const
{
    return BuildKivoInfoText(m_meetingKey);
}

CMyString CKivoSchedulerProxy::BuildApptInfo()
{
    // Without a key the component gets the bare appointment text; with one, the owner read at
    // Attach and the current invitees are added.
    const CMyString apptInfo = GetApptInfo();
    if (!HasMeetingKey())
        return apptInfo;
    CComBSTR invitees;
    if (m_service)
        m_service->GetInvitees(&invitees);
    return BuildApptInfoText(apptInfo, m_owner, TextOf(invitees));
}

HRESULT CKivoSchedulerProxy::SendMeetingInfo()
{
    // Both texts are rebuilt from the appointment on every call; each caller checks m_scheduler
    // first.
    return m_scheduler->SetMeetingInfo(CComBSTR(BuildKivoInfo()), CComBSTR(BuildApptInfo()));
}

// The committed meeting. A meeting that cannot be read (a failed fetch, a text without a meeting
// key) is a failure: writing it back would orphan the meeting and strip its invitation. S_FALSE: the
// component knows only the committed meeting's key.
HRESULT CKivoSchedulerProxy::ReadCommittedMeeting(CMeetingInfo& meeting)
{
    CComBSTR text;
    // A failure is passed on as it is.
    const HRESULT hr = m_scheduler->GetMeetingInfo(ParentWindow(), &text);
    if (FAILED(hr))
    {
        LOG_ERROR << L"the committed meeting cannot be read: " << hr;
        return hr;
    }
    meeting.ParseBase64(TextOf(text));
    // A meeting number that comes out empty, whatever the text held, is E_FAIL.
    if (meeting.GetMeetingNumber().IsEmpty())
    {
        LOG_ERROR << L"the committed meeting has no meeting key";
        return E_FAIL;
    }
    // Any success code other than S_FALSE becomes S_OK.
    return hr == S_FALSE ? S_FALSE : S_OK;
}

// A new meeting was committed but cannot be read back: its key is kept on the appointment, so that
// a later save reads it again and writes the invitation, and a cancel deletes it.
HRESULT CKivoSchedulerProxy::KeepUnreadMeeting(const CMeetingInfo& meeting)
{
    LOG_ERROR << L"the new meeting cannot be read back, only its key is kept";
    m_meetingKey = meeting.GetMeetingNumber();
    // Only the key is stored; the segment identifier stays empty, and that is what makes the next
    // OnCommit commit again.
    StoreData(kMeetingKeyName, m_meetingKey);
    TellUser(kInvitationNotWrittenText);
    return S_FALSE;
}

// The key goes onto the appointment first, whatever becomes of the invitation. An invitation that
// cannot be written leaves the stored identifier (and the last committed appointment) as they were,
// so that the next save writes it; the user is told, and the result is S_FALSE.
HRESULT CKivoSchedulerProxy::WriteMeetingBack(const CMeetingInfo& meeting, bool checkSegment, bool hadKey)
{
    // On a first attach the key is stored, an empty subject filled, the location updated, and the
    // invitation written with an empty old identifier.
    m_meetingKey = meeting.GetMeetingNumber();
    StoreData(kMeetingKeyName, m_meetingKey);
    SetSubjectIfEmpty(meeting.GetSubject());
    UpdateLocation(meeting, GetMeetingRooms());
    const CMyString apptInfo = GetApptInfo();
    const CMyString oldSegmentId = GetStoredSegmentId();
    const CMyString segment = BuildSegmentText(meeting);
    // Only an update of an existing meeting that asked for the check looks at the old invitation.
    const long warning = hadKey && checkSegment ? CheckOldSegment(oldSegmentId, segment) : 0;
    CComBSTR newSegmentId;
    const HRESULT written = m_service->CommitCustMailSeg(CComBSTR(segment), CComBSTR(oldSegmentId), &newSegmentId);
    // An empty returned identifier is handled like a failed write.
    if (FAILED(written) || newSegmentId.IsEmpty())
    {
        LOG_ERROR << L"the invitation cannot be written: " << written;
        // The next save commits again and writes it.
        m_lastApptInfo.Empty();
        TellUser(kInvitationNotWrittenText);
        return S_FALSE;
    }
    m_lastApptInfo = apptInfo;
    StoreData(kSegmentIdName, TextOf(newSegmentId));
    // S_FALSE tells the user that the previous invitation was kept beside the new one, in place of
    // the component's warning; otherwise a nonzero warning goes to the component.
    if (written == S_FALSE)
        TellUser(kPreviousInvitationKeptText);
    else if (warning != 0)
        m_scheduler->WarningAsNeeded(warning);
    return S_OK;
}

// The warning the user gets before the invitation in the body is replaced: 136 when the user changed
// it (its old text goes to the clipboard), else 0. One that cannot be found is left in the body, and
// the user is told so after the new one was written.
long CKivoSchedulerProxy::CheckOldSegment(const CMyString& oldSegmentId, const CMyString& segment)
{
    VARIANT_BOOL found = VARIANT_FALSE;
    VARIANT_BOOL changed = VARIANT_FALSE;
    const CComBSTR oldId(oldSegmentId);
    // Both results are ignored; the flags start VARIANT_FALSE, so a call that does not set them
    // gives no warning.
    m_service->CanIdentifySegment(oldId, &found);
    m_service->IsInviteChanged(oldId, CComBSTR(segment), &changed);
    if (found == VARIANT_TRUE && changed == VARIANT_TRUE)
    {
        // The user's edited invitation is put on the clipboard before it is overwritten.
        m_service->CopyKivoSegmentToClipboard(oldId);
        LOG_INFO << L"invite changed, will update kivo information";
        return kSegmentChangedWarning;
    }
    return 0;
}

void CKivoSchedulerProxy::TellUser(UINT textId)
{
    CAddinState* info = m_addinState.Get();
    // Without add-in state, or with an empty resource string, the fallback text is used; the
    // caption may then be empty.
    CMyString text = info ? info->Resources().LoadString(textId) : CMyString();
    if (text.IsEmpty())
        text = FallbackText(textId);
    const CMyString caption = info ? info->Resources().LoadString(kCaptionText) : CMyString();
    ShowMessageBox(::GetActiveWindow(), text, caption, MB_OK);
}

void CKivoSchedulerProxy::ShowActionError(UINT fallbackText)
{
    CComBSTR error;
    m_scheduler->GetActionError(&error);
    CAddinState* info = m_addinState.Get();
    CMyString text = TextOf(error);
    // The component's text comes first and the resource text is used only when it is empty; with
    // neither, nothing is shown.
    if (text.IsEmpty() && fallbackText != 0 && info)
        text = info->Resources().LoadString(fallbackText);
    if (text.IsEmpty())
        return;
    const CMyString caption = info ? info->Resources().LoadString(kCaptionText) : CMyString();
    ShowMessageBox(::GetActiveWindow(), text, caption, MB_OK);
}

void CKivoSchedulerProxy::UpdateLocation(const CMeetingInfo& meeting, const CMyString& rooms)
{
    // Without a service the location is left alone.
    if (!m_service)
        return;
    CComBSTR locationText;
    m_service->get_Location(&locationText);
    CMyString location = TextOf(locationText);
    std::vector<CMyString> names;
    ParseRoomNames(rooms, names);
    const bool force = IsForceIncludeUrlInLocation(m_addinState);
    const CMyString oldLink = GetStoreData(kJoinLinkName);
    const CMyString& newLink = meeting.GetJoinUrl();
    // Without a stored join link the location is left alone unless links are forced into it.
    if (oldLink.IsEmpty() && !force)
        return;
    // A location from which the old link was removed is left as it is, unless links are forced.
    if (!oldLink.IsEmpty() && !newLink.IsEmpty() && !force && location.Find(oldLink.GetString()) < 0)
        return;
    const CMyString personalLink = SignedInProfile(m_addinState).GetPersonalLink();
    // Nothing is done when the new link and every room name are already in the location.
    if (!newLink.IsEmpty() && AllNamesIn(location, names) &&
        IsLinkInLocation(location, meeting, personalLink))
        return;
    // The signed-in user's personal link is first handed to BuildLocation as an old link with no
    // replacement.
    if (!personalLink.IsEmpty() && !location.IsEmpty())
        location = BuildLocation(location, personalLink, CMyString(), {});
    std::vector<CMyString> previousNames;
    // The rooms of the last update are handed to BuildLocation beside the current ones.
    ParseRoomNames(m_lastRooms, previousNames);
    m_service->put_Location(CComBSTR(BuildLocation(location, oldLink, newLink, names, previousNames)));
    // The rooms and the join link are remembered only when the location was rewritten; the early
    // returns keep the earlier values.
    m_lastRooms = rooms;
    StoreData(kJoinLinkName, newLink);
}

// The meeting's join link, or for a personal meeting of the signed-in user that user's personal
// link, is in the location.
bool CKivoSchedulerProxy::IsLinkInLocation(const CMyString& location, const CMeetingInfo& meeting,
                                           const CMyString& personalLink) const
{
    if (location.Find(meeting.GetJoinUrl().GetString()) >= 0)
        return true;
    // A personal meeting hosted by the signed-in user (host id equal ignoring case) also counts
    // when the location holds the personal link instead of the join URL.
    return meeting.IsUsePMI() && !personalLink.IsEmpty() &&
           SignedInProfile(m_addinState).GetUserId().CompareNoCase(meeting.GetHostId()) == 0 &&
           location.Find(personalLink.GetString()) >= 0;
}

void CKivoSchedulerProxy::SetSubjectIfEmpty(const CMyString& subject)
{
    CComBSTR current;
    m_service->get_Subject(&current);
    CMyString trimmed = TextOf(current);
    // A subject of only spaces counts as empty and is replaced by the meeting's subject.
    trimmed.TrimLeft();
    trimmed.TrimRight();
    if (trimmed.IsEmpty())
        m_service->put_Subject(CComBSTR(subject));
}

void CKivoSchedulerProxy::ReadAppointmentState()
{
    // Runs on each Attach and sets everything AnythingChanged and IsSeriesMeetingOccurrence
    // compare against.
    m_meetingKey = GetStoreData(kMeetingKeyName);
    CComBSTR owner;
    // Kept for GetOwner and BuildApptInfo, so the host is asked for the owner once per Attach.
    m_owner = m_service && SUCCEEDED(m_service->get_Owner(&owner)) ? TextOf(owner) : CMyString();
    m_lastRooms = GetMeetingRooms();
    m_occurrence = false;
    m_lastApptInfo.Empty();
    const CMyString apptInfo = GetApptInfo();
    Json::Value root;
    // An appointment text that is empty, cannot be parsed or has no recurrenceState leaves
    // m_occurrence false and m_lastApptInfo empty.
    if (apptInfo.IsEmpty() || !ParseJson(apptInfo, root))
        return;
    const Json::Value* state = FindMember(root, "recurrenceState");
    if (!state)
        return;
    const CMyString stateText = ReadText(*state);
    // Any other value of recurrenceState is not an occurrence.
    m_occurrence = stateText == L"occurrence" || stateText == L"exception";
    m_lastApptInfo = apptInfo;
}

CMyString CKivoSchedulerProxy::GetStoreData(const wchar_t* name)
{
    CComBSTR value;
    // A missing value and a failed read both give an empty text.
    if (!m_service || FAILED(m_service->GetStoreData(CComBSTR(name), &value)))
        return CMyString();
    return TextOf(value);
}

void CKivoSchedulerProxy::StoreData(const wchar_t* name, const CMyString& value)
{
    // Each caller checks m_service before reaching this; the result is not checked.
    m_service->StoreData(CComBSTR(name), CComBSTR(value));
}

CMyString CKivoSchedulerProxy::GetApptInfo()
{
    CComBSTR text;
    if (m_service)
        m_service->GetApptInfo(&text);
    return TextOf(text);
}

CMyString CKivoSchedulerProxy::GetMeetingRooms()
{
    CComBSTR text;
    if (m_service)
        m_service->GetMeetingRooms(&text);
    return TextOf(text);
}

HRESULT CreateKivoSchedulerProxy(IUnknown** owner, IOnlineMeetingScheduler** scheduler,
                                 CAddinStateRef addinState) noexcept
{
    if (!owner || !scheduler)
        return E_POINTER;
    *owner = nullptr;
    *scheduler = nullptr;
    return AtlGuardedCall([&] {
        CComObject<CKivoSchedulerProxy>* made = nullptr;
        // The new object starts with no references; the AddRef below is the one handed to the
        // caller through owner.
        const HRESULT hr = CComObject<CKivoSchedulerProxy>::CreateInstance(&made);
        if (FAILED(hr))
            return hr;
        made->AddRef();
        made->SetAddinState(addinState);
        *owner = made->GetUnknown();
        *scheduler = made;
        return S_OK;
    });
}
