#include "scheduler/KivoScheduler.h"

#include "scheduler/GlobalInfo.h"
#include "scheduler/KivoService.h"
#include "scheduler/MeetingOptionsUi.h"
#include "scheduler/RequestTexts.h"
#include "scheduler/TickOperations.h"
#include "records/Base64.h"
#include "records/JsonText.h"
#include "records/MeetingOptionsCheck.h"
#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "support/Log.h"
#include "support/LogRedaction.h"
#include "support/MeetingClient.h"
#include "support/MessageBoxSeam.h"

namespace
{

constexpr UINT kCaptionTextId = 101;
constexpr UINT kCommitFailedTextId = 102;
// Meetings of users with a duration limit end after this many minutes.
constexpr int kFreeMeetingMinutes = 40;

// The component's own texts: the resource library defines none for these.
constexpr wchar_t kUnsendableOptionsText[] =
    L"The options of this meeting cannot be sent to Orvantel Meetings (%s), so nothing was sent. Please "
    L"open the meeting options, check them and try again.";
constexpr wchar_t kOpenTheOptionsAdvice[] =
    L"Nothing was sent. Please open the meeting options of this appointment to see what changes, and continue "
    L"there to update the meeting.";

// The members of an appointment that matter to its meeting, in the order they are compared.
const char* const kComparedTexts[] = {"startTime", "duration"};
const char* const kComparedTextsAfterRecurrence[] = {"recurrenceState", "timezone", "subject"};

// The options windows; their absence is a fault of the library's set-up, logged where it shows.
IMeetingOptionsUi* OptionsUi()
{
    IMeetingOptionsUi* ui = GetMeetingOptionsUi();
    if (!ui)
        LOG_ERROR << L"the meeting options windows are not in place";
    return ui;
}

HWND ParentWindow(__int64 handle)
{
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(handle));
}

// A member present in both objects differs (as text, or as boolean).
bool MemberDiffers(const Json::Value& previous, const Json::Value& current, const char* name, bool asBool)
{
    const Json::Value* before = FindMember(previous, name);
    const Json::Value* after = FindMember(current, name);
    if (!before || !after)
        return false;
    if (asBool)
        return ReadBool(*before) != ReadBool(*after);
    return ReadText(*before) != ReadText(*after);
}

bool AppointmentsDiffer(const CMyString& previous, const CMyString& current)
{
    if (previous.IsEmpty() || current.IsEmpty())
        return true;
    if (GetGlobalInfo().GetUserProfile()->CompareWholeAppointment())
        return previous != current;
    Json::Value before;
    Json::Value after;
    if (!ParseJson(previous, before) || !ParseJson(current, after))
        return true;
    for (const char* name : kComparedTexts)
    {
        if (MemberDiffers(before, after, name, false))
            return true;
    }
    if (MemberDiffers(before, after, "recurrence", true))
        return true;
    for (const char* name : kComparedTextsAfterRecurrence)
    {
        if (MemberDiffers(before, after, name, false))
            return true;
    }
    return false;
}

// An empty text, or one that parses as JSON (as an object when asked).
bool IsJsonOrEmpty(const CMyString& text, bool object)
{
    Json::Value value;
    if (text.IsEmpty())
        return true;
    return ParseJson(text, value) && (!object || value.isObject());
}

// A base64 meeting message that carries the meeting key and nothing else.
CMyString KeyOnlyMeetingMessage(const CMyString& key)
{
    com::vandrel::webapp::proto::MeetingProto meeting;
    meeting.set_meeting_key(_wcstoi64(key.GetString(), nullptr, 10));
    return CMyString(EncodeBase64Text(meeting.SerializeAsString()).c_str());
}

// Whether the number names a warning: the meeting-duration warning, or one whose text the resource
// library holds (the warning dialog shows that string; string numbers are 16 bits).
bool NamesWarning(int warningId)
{
    if (warningId == kDurationWarningId)
        return true;
    return warningId > 0 && warningId <= 0xFFFF && !GetResourceString(static_cast<UINT>(warningId)).IsEmpty();
}

// The hosts chosen for the committed meeting join the saved suggestions. The meeting is committed
// whatever becomes of them; hosts that could not be saved stay pending for the next commit.
void SaveChosenHosts()
{
    CGlobalInfo& info = GetGlobalInfo();
    if (info.HasPendingAlternateHosts() && !info.SaveAlternateHosts())
        LOG_ERROR << L"the chosen alternative hosts are not saved; they stay pending for the next commit";
}

CMyString UnsendableOptionsText(const CMyString& cause)
{
    CMyString text;
    text.Format(kUnsendableOptionsText, cause.GetString());
    return text;
}

// A new BSTR of the text (empty, never null, for an empty text).
HRESULT CopyText(const CMyString& text, BSTR* out)
{
    *out = ::SysAllocString(text.GetString());
    return *out ? S_OK : E_OUTOFMEMORY;
}

} // namespace

CKivoScheduler::CKivoScheduler()
{
    CAutoFunTrace trace(L"CKivoScheduler::CKivoScheduler");
}

CKivoScheduler::~CKivoScheduler()
{
    CAutoFunTrace trace(L"CKivoScheduler::~CKivoScheduler");
}

bool CKivoScheduler::SetKivoInfo(const CMyString& text)
{
    Json::Value info;
    if (text.IsEmpty())
        return true;
    if (!ParseJson(text, info))
        return false;
    const Json::Value* key = FindMember(info, "meetingKey");
    if (key && key->isString())
        m_meetingKey = ReadText(*key);
    return true;
}

bool CKivoScheduler::SetApptInfo(const CMyString& text)
{
    Json::Value appointment;
    if (text.IsEmpty())
        return true;
    if (!ParseJson(text, appointment) || !appointment.isObject())
        return false;
    if (const Json::Value* owner = FindMember(appointment, "owner"))
    {
        m_owner = WriteCompactJsonText(*owner);
        appointment.removeMember("owner");
    }
    if (const Json::Value* invitees = FindMember(appointment, "invitees"))
    {
        m_invitees = WriteCompactJsonText(*invitees);
        appointment.removeMember("invitees");
    }
    else
    {
        m_invitees = L"[]";
    }
    m_appointment = WriteCompactJsonText(appointment);
    return true;
}

STDMETHODIMP CKivoScheduler::SetMeetingInfo(BSTR kivoInfo, BSTR apptInfo)
{
    CAutoFunTrace trace(L"CKivoScheduler::SetMeetingInfo");
    CComPtr<IKivoScheduler> self(this);
    return AtlGuardedCall([&] {
        // Both texts are checked before either is taken: a half-taken call would mix two appointments.
        if ((kivoInfo && !IsJsonOrEmpty(CMyString(kivoInfo), false)) ||
            (apptInfo && !IsJsonOrEmpty(CMyString(apptInfo), true)))
        {
            LOG_ERROR << L"meeting information that is no JSON object is refused";
            return E_INVALIDARG;
        }
        if (kivoInfo)
            SetKivoInfo(CMyString(kivoInfo));
        if (apptInfo)
            SetApptInfo(CMyString(apptInfo));
        return S_OK;
    });
}

STDMETHODIMP CKivoScheduler::GetMeetingInfo(__int64 hWndParent, BSTR* lpbstrMeetingInfo)
{
    CAutoFunTrace trace(L"CKivoScheduler::GetMeetingInfo");
    if (!lpbstrMeetingInfo)
        return E_INVALIDARG;
    *lpbstrMeetingInfo = nullptr;
    CComPtr<IKivoScheduler> self(this);
    return AtlGuardedCall([&] {
        if (m_keyOnlyPending)
        {
            // Right after a commit whose meeting could not be read back (the user cancelled that, or
            // the reply did not fit): the meeting by its key alone, without asking again.
            m_keyOnlyPending = false;
            const HRESULT copied = CopyText(KeyOnlyMeetingMessage(m_meetingKey), lpbstrMeetingInfo);
            return FAILED(copied) ? copied : S_FALSE;
        }
        if (m_meetingMessage.IsEmpty() && !m_meetingKey.IsEmpty())
        {
            if (!RequireLink())
                return E_FAIL;
            CClientInstallHold installHold;
            if (!GetSetting(ParentWindow(hWndParent), m_meetingKey))
                return E_FAIL;
        }
        return CopyText(m_meetingMessage, lpbstrMeetingInfo);
    });
}

STDMETHODIMP CKivoScheduler::Commit(__int64 hWndParent, SETTING_DIALOG_SHOW_TYPE bDlgShowType)
{
    CAutoFunTrace trace(L"CKivoScheduler::Commit");
    CComPtr<IKivoScheduler> self(this);
    return AtlGuardedCall([&] {
        if (m_appointment.IsEmpty())
        {
            // Nothing to schedule yet: SetMeetingInfo has not handed over an appointment.
            LOG_ERROR << L"commit without an appointment refused";
            m_actionError = L"No appointment to schedule: SetMeetingInfo must hand one over before Commit.";
            return E_UNEXPECTED;
        }
        if (bDlgShowType != SHOW_SETTING_ANYWAY && bDlgShowType != NOT_SHOW_SETTING &&
            bDlgShowType != SHOW_SETTING_AS_NEEDED)
        {
            m_actionError.Format(L"The show type %d is none of Commit's.", static_cast<int>(bDlgShowType));
            return E_INVALIDARG;
        }
        if (!RequireLink() || !RequireUsableKey())
            return E_FAIL;
        // One press: its requests and capability questions share one look at the installation.
        CClientInstallHold installHold;
        return UpdateSettingAndCommit(ParentWindow(hWndParent), bDlgShowType);
    });
}

STDMETHODIMP CKivoScheduler::Delete(__int64 hWndParent)
{
    CAutoFunTrace trace(L"CKivoScheduler::Delete");
    CComPtr<IKivoScheduler> self(this);
    return AtlGuardedCall([&] {
        if (!m_meetingKey.IsEmpty() && !RequireLink())
            return E_FAIL;
        CClientInstallHold installHold;
        return DeleteScheduledMeeting(ParentWindow(hWndParent)) ? S_OK : E_FAIL;
    });
}

STDMETHODIMP CKivoScheduler::GetActionError(BSTR* lpbstrError)
{
    CAutoFunTrace trace(L"CKivoScheduler::GetActionError");
    if (!lpbstrError)
        return E_INVALIDARG;
    *lpbstrError = nullptr;
    CComPtr<IKivoScheduler> self(this);
    return AtlGuardedCall([&] { return CopyText(m_actionError, lpbstrError); });
}

STDMETHODIMP CKivoScheduler::WarningAsNeeded(long msgid)
{
    CAutoFunTrace trace(L"CKivoScheduler::WarningAsNeeded");
    CComPtr<IKivoScheduler> self(this);
    return AtlGuardedCall([&] {
        const int warningId = static_cast<int>(msgid);
        if (!NamesWarning(warningId))
        {
            LOG_ERROR << L"warning " << warningId << L" does not exist: nothing is shown";
            return E_INVALIDARG;
        }
        IMeetingOptionsUi* ui = OptionsUi();
        if (!ui || !ui->IsWarningEnabled(warningId))
            return S_OK;
        if (warningId == kDurationWarningId && m_durationWarningShown)
            return S_OK;
        if (ui->CreateWarningDialog(warningId)->ShowModal() == kWarningBack)
            return S_FALSE;
        if (warningId == kDurationWarningId)
            m_durationWarningShown = true;
        return S_OK;
    });
}

// ---------------------------------------------------------------------------------------------------
// The commit road

bool CKivoScheduler::RequireLink()
{
    if (g_KivoService)
        return true;
    LOG_ERROR << L"no link to the meeting client: the component's user-profile object is missing";
    m_actionError = CKivoService::GetErrorText(PluginResultFailed);
    return false;
}

bool CKivoScheduler::RequireUsableKey()
{
    CMyString cleaned;
    if (m_meetingKey.IsEmpty() || CheckMeetingKey(m_meetingKey, cleaned))
        return true;
    m_actionError = GetInvalidMeetingKeyText();
    return false;
}

HRESULT CKivoScheduler::UpdateSettingAndCommit(HWND parent, SETTING_DIALOG_SHOW_TYPE showType)
{
    CAutoFunTrace trace(L"CKivoScheduler::UpdateSettingAndCommit");
    IMeetingOptionsUi* ui = OptionsUi();
    if (!ui)
    {
        m_actionError = GetResourceString(kCommitFailedTextId);
        return E_FAIL;
    }
    if (!UpdateUserProfile(parent))
        return E_FAIL;
    if (ShouldUsePmiSettings())
    {
        const CMyString personalMeeting = GetGlobalInfo().GetUserConfig()->GetPersonalMeetingId();
        // A personal meeting that cannot be used is not replaced by the defaults unasked.
        if (FetchSettings(parent, personalMeeting.IsEmpty() ? CMyString(L"0") : personalMeeting) ==
            SettingsFetch::Refused)
            return E_FAIL;
    }
    if (m_settings.IsEmpty())
    {
        // A cancelled fetch, or one whose failure the wait dialog already showed, is not shown again.
        const SettingsFetch loaded = FetchSettings(parent, m_meetingKey);
        if (loaded != SettingsFetch::Taken)
            return loaded == SettingsFetch::Cancelled ? E_ABORT : E_FAIL;
        m_lastCommittedSettings = m_settings;
    }
    std::unique_ptr<IMeetingOptionsWindow> window = ui->CreateOptionsWindow(m_owner);
    CMyString refusal;
    if (FAILED(window->SetData(m_settings, refusal)))
    {
        // Options that passed where they entered always pass here (ServiceLimits.h): this is a fault.
        LOG_ERROR << L"the meeting's options are refused: " << refusal.GetString();
        m_actionError = GetRefusedMeetingText(refusal);
        return E_FAIL;
    }
    window->SetInvitees(m_invitees);
    window->SetMeetingKey(m_meetingKey);
    window->SetApptInfo(m_appointment);
    // Options that would lose something are shown where the window is wanted at all.
    const CMyString leftOut = window->LeftOutNotice();
    const bool show = showType == SHOW_SETTING_ANYWAY ||
                      (showType == SHOW_SETTING_AS_NEEDED && (window->IsShowSetting() || !leftOut.IsEmpty()));
    switch (show ? window->ShowModal(parent) : kOptionsContinue)
    {
    case kOptionsContinue:
        break;
    // Cancel, and the codes of a window closed otherwise.
    case kOptionsCancel:
    case 7:
    case 0:
        return E_ABORT;
    default:
        m_actionError = GetResourceString(kCommitFailedTextId);
        return E_FAIL;
    }
    // The options window deals with the duration itself when it is shown.
    if (showType == NOT_SHOW_SETTING && NeedDurationWarning() &&
        WarningAsNeeded(kDurationWarningId) == S_FALSE)
        return E_ABORT;
    const CMyString settings = window->GetData();
    CMyString unsendable;
    if (!CheckMeetingOptions(settings, unsendable))
    {
        // What passed where it entered and what the window writes always pass (ServiceLimits.h).
        LOG_ERROR << L"the options to send are refused, nothing is sent: " << unsendable.GetString();
        m_actionError = UnsendableOptionsText(unsendable);
        return E_FAIL;
    }
    const CMyString settingsBefore = m_settings;
    m_settings = settings;
    if (!show && !leftOut.IsEmpty() && (m_meetingKey.IsEmpty() || AnythingChanged()))
    {
        // Sent unseen, the options would lose what the window names: the user sees it there first.
        LOG_WARNING << L"a commit without the options window would leave out a part of the meeting";
        m_settings = settingsBefore;
        m_actionError = leftOut;
        m_actionError += L" ";
        m_actionError += kOpenTheOptionsAdvice;
        return E_FAIL;
    }
    return CommitKivoMeeting(parent);
}

HRESULT CKivoScheduler::CommitKivoMeeting(HWND parent)
{
    CAutoFunTrace trace(L"CKivoScheduler::CommitKivoMeeting");
    if (!m_meetingKey.IsEmpty() && !AnythingChanged())
        return S_OK;
    if (m_settings.IsEmpty() && !GetSetting(parent, m_meetingKey))
        return E_FAIL;
    CTickCommitMeet commit;
    commit.SetMeetInfo(m_meetingKey, m_appointment, m_settings);
    m_actionError.Empty();
    const int result = commit.Action(parent);
    const CMyString committedKey = commit.GetMeetingKey();
    if (!committedKey.IsEmpty())
    {
        // The client holds the meeting from its answer on, whatever came after (a cancel, a failed
        // read-back): the key stays, so a retry updates it and a delete removes it. The commit itself
        // succeeded; a meeting that could not be read back is handed out by its key alone.
        m_meetingKey = committedKey;
        m_lastCommittedAppointment = m_appointment;
        m_lastCommittedSettings = m_settings;
        m_meetingMessage = commit.GetMeetingPBString();
        m_keyOnlyPending = m_meetingMessage.IsEmpty();
        if (m_keyOnlyPending)
            LOG_ERROR << L"the committed meeting could not be read back; only its key is known";
        SaveChosenHosts();
        return S_OK;
    }
    if (result == kTickCancelled)
        return E_ABORT;
    CMyString message;
    CMyString error;
    commit.GetCommitResult(message, error);
    m_actionError = error.IsEmpty() ? GetResourceString(kCommitFailedTextId) : error;
    return E_FAIL;
}

bool CKivoScheduler::DeleteScheduledMeeting(HWND parent)
{
    CAutoFunTrace trace(L"CKivoScheduler::DeleteScheduledMeeting");
    if (m_meetingKey.IsEmpty())
        return true;
    CTickDeleteMeet removal;
    removal.SetMeetingKey(m_meetingKey);
    const int result = removal.Action(parent);
    if (result == kTickFailed)
    {
        const CMyString error = removal.GetErrorText();
        if (!error.IsEmpty())
            ShowMessageBox(parent, error.GetString(), GetResourceString(kCaptionTextId).GetString(), MB_OK);
    }
    // Only a delete the client confirmed forgets the meeting: after a cancel, a failed send or an
    // unusable reply the meeting may still be there, and its key is what finds it again.
    if (result != kTickSucceeded)
    {
        m_actionError = GetFailedRequestText(removal.GetErrorText(), result == kTickCancelled);
        return false;
    }
    m_meetingKey.Empty();
    m_meetingMessage.Empty();
    m_keyOnlyPending = false;
    m_settings.Empty();
    m_lastCommittedAppointment.Empty();
    m_lastCommittedSettings.Empty();
    return true;
}

bool CKivoScheduler::GetSetting(HWND parent, const CMyString& key)
{
    CAutoFunTrace trace(L"CKivoScheduler::GetSetting");
    return FetchSettings(parent, key) == SettingsFetch::Taken;
}

CKivoScheduler::SettingsFetch CKivoScheduler::FetchSettings(HWND parent, const CMyString& key)
{
    if (key.IsEmpty())
    {
        IMeetingOptionsUi* ui = OptionsUi();
        if (!ui)
        {
            m_actionError = GetResourceString(kCommitFailedTextId);
            return SettingsFetch::Failed;
        }
        m_settings = ui->CreateOptionsWindow(m_owner)->GetData();
        return SettingsFetch::Taken;
    }
    CTickGetMeeting fetch;
    fetch.SetMeetingKey(key);
    const int result = fetch.Action(parent);
    if (result == kTickSucceeded)
    {
        m_settings = fetch.GetJsonMeetingInfo();
        m_meetingMessage = fetch.GetPBMeetingInfo();
        return SettingsFetch::Taken;
    }
    // What was held stays; the text says why nothing new was taken.
    m_actionError = GetFailedRequestText(fetch.GetErrorText(), result == kTickCancelled);
    if (fetch.WasRefused())
        return SettingsFetch::Refused;
    return result == kTickCancelled ? SettingsFetch::Cancelled : SettingsFetch::Failed;
}

bool CKivoScheduler::UpdateUserProfile(HWND parent)
{
    CAutoFunTrace trace(L"CKivoScheduler::UpdateUserProfile");
    if (m_profileFetched)
        return true;
    // Nothing is shown on the way: the commit's failure says it once.
    const ProfileFetch fetch = GetGlobalInfo().FetchUserProfile(parent, false);
    // A reply that could not be taken leaves a profile that may not be the client's user's.
    if (fetch.held && !fetch.refused)
    {
        m_profileFetched = true;
        return true;
    }
    m_actionError = fetch.failure.IsEmpty() ? GetUnusableReplyText() : fetch.failure;
    return false;
}

bool CKivoScheduler::ShouldUsePmiSettings()
{
    IMeetingOptionsUi* ui = OptionsUi();
    if (!m_meetingKey.IsEmpty() || !ui)
        return false;
    std::unique_ptr<IMeetingOptionsWindow> window = ui->CreateOptionsWindow(m_owner);
    return !window->IsShowSetting() && window->IsUsePMI();
}

bool CKivoScheduler::NeedDurationWarning() const
{
    if (GetGlobalInfo().GetUserProfile()->HasNoDurationLimit())
        return false;
    Json::Value appointment;
    if (m_appointment.IsEmpty() || !ParseJson(m_appointment, appointment))
        return false;
    const Json::Value* duration = FindMember(appointment, "duration");
    return duration && duration->isString() && atoi(duration->asCString()) > kFreeMeetingMinutes;
}

bool CKivoScheduler::AnythingChanged()
{
    CAutoFunTrace trace(L"CKivoScheduler::AnythingChanged");
    if (IsAppointmentChanged(m_lastCommittedAppointment, m_appointment))
        return true;
    IMeetingOptionsUi* ui = OptionsUi();
    return !ui || ui->IsSettingChanged(m_lastCommittedSettings, m_settings);
}

bool CKivoScheduler::IsAppointmentChanged(const CMyString& previous, const CMyString& current)
{
    const bool changed = AppointmentsDiffer(previous, current);
    if (changed)
        LOG_INFO << L"appointment changed from " << RedactedForLog(previous) << L" to "
                 << RedactedForLog(current);
    return changed;
}
