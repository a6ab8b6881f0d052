// How the meeting options window answers the user's changes: each control's notification, the
// native combo boxes' commands, the rows shown or hidden after a change, the personal meeting fetched
// or left, and Cancel.

#include "options/window/SettingWindow.h"

#include "options/window/ControlValues.h"
#include "options/window/OptionsContext.h"
#include "support/Log.h"
#include "support/MessageBoxSeam.h"
#include "uitoolkit/controls/LinkOpener.h"
#include "uitoolkit/controls/RichEditUI.h"

#include <algorithm>

using namespace UiKit;
using options_window::IsSelected;
using options_window::TextOf;

namespace
{

// Handles the options window's input. Notify splits toolkit notifications by type and sender, and
// OnCommand handles the native combo boxes' WM_COMMAND messages. Each handler changes member
// values or control state, then shows or hides the dependent rows, refits the meeting group and
// window heights, and calls Validate last so Continue reflects the result. Nothing runs while
// m_showingValues is set, so values shown by code do not feed back into the handlers. The personal
// meeting box reloads every option, and the country picker is a child window made once and reused.
constexpr WORD kComboSelectionChanged = CBN_SELCHANGE; // 1
constexpr WORD kComboEditChanged = CBN_EDITCHANGE;     // 5

void SetVisible(CControlUI* control, bool visible)
{
    if (control)
        control->SetVisible(visible);
}

} // namespace

void CUiSettingWnd::Notify(TNotifyUI& msg)
{
    // Notifications from controls being filled by code are dropped here.
    if (!msg.pSender || m_showingValues)
        return;
    if (msg.sType == UiNotify::kClick)
    {
        if (msg.pSender == m_ui.continueButton)
            OnContinue();
        else if (msg.pSender == m_ui.cancelButton)
            OnCancel();
    }
    else if (msg.sType == UiNotify::kSelectChanged)
    {
        OnSelectChanged(msg.pSender);
    }
    else if (msg.sType == UiNotify::kTextChanged)
    {
        OnTextChanged(msg.pSender);
    }
    else if (msg.sType == UiNotify::kLink)
    {
        OnLink(msg.pSender);
    }
    else if (msg.sType == UiNotify::kWindowInit)
    {
        // Laid out once: the notes and the people picker's rows have their width now.
        for (CTextUI* note : {m_notes.continueOff, m_notes.hostsFull, m_notes.leftOut})
        {
            // Each visible note is shown again with its own text, so it re-wraps now that the
            // notes have a width.
            if (note && note->IsVisible())
                ShowWindowNote(note, note->GetText().GetData());
        }
        // The picker panel is fitted before the group, and the group before the window, because
        // each height feeds the next.
        FitAlternateHostPanel();
        FitMeetingGroupHeight();
        FitWindowHeight();
    }
    else if (msg.sType == UiNotify::kValueChanged && msg.pSender == m_ui.peoplePicker)
    {
        // A person added or removed: marked when the meeting will not take them, and Continue checked.
        Validate();
    }
}

LRESULT CUiSettingWnd::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    // bHandled stays FALSE, so these messages still reach the default handling after this check.
    bHandled = FALSE;
    const WORD id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    // Both picking from the tracking field combo and typing in it count as a change to validate.
    if (id == kTrackingFieldComboId && (code == kComboSelectionChanged || code == kComboEditChanged))
        Validate();
    else if (id == kScheduleForComboId && code == kComboSelectionChanged)
        UpdatePersonalMeetingCaption();
    return 0;
}

void CUiSettingWnd::OnSelectChanged(CControlUI* sender)
{
    if (sender == m_ui.password)
        OnPasswordBox();
    else if (sender == m_ui.hostVideoOff)
        OnHostVideoOff();
    else if (sender == m_ui.audioTelephony || sender == m_ui.audioBoth || sender == m_ui.audioVoip ||
             sender == m_ui.audioThirdParty)
        OnAudioChange();
    else if (sender == m_ui.personalMeeting)
        OnPersonalMeetingBox();
    else if (sender == m_ui.signedInUsers)
        OnSignedInBox();
    else if (sender == m_ui.autoRecord)
        OnRecordingBox();
    else if (sender == m_ui.joinBeforeHost)
    {
        // The password rule runs first, so Validate sees a box that was just forced on.
        ApplyPasswordRule();
        Validate();
    }
    else if (sender == m_ui.scheduleFor)
    {
        Validate();
        UpdatePersonalMeetingCaption();
    }
}

void CUiSettingWnd::OnTextChanged(CControlUI* sender)
{
    if (sender == m_ui.passwordEdit || sender == m_ui.joinDomainsEdit || sender == m_ui.thirdPartyEdit)
    {
        Validate();
    }
    else if (sender && sender == m_ui.peopleEdit)
    {
        // false means the last piece may still be being typed, so it is not taken as an address
        // yet.
        TakeTypedAlternateHosts(false);
        Validate();
    }
}

void CUiSettingWnd::TakeTypedAlternateHosts(bool lastPieceComplete)
{
    std::vector<CTypedHost> pieces = ReadTypedAlternateHosts(lastPieceComplete);
    for (CTypedHost& piece : pieces)
    {
        // An element that could not be made leaves its address typed, and Continue says why.
        if (piece.fate == TypedHostFate::Taken && !AddPersonElement(piece.address))
            piece.fate = TypedHostFate::NoRoom;
    }
    // An empty list passes this check too, including the one given when the edit is missing, so
    // peopleEdit is only used below when it exists.
    if (std::all_of(pieces.begin(), pieces.end(), [](const CTypedHost& piece) { return StaysTyped(piece.fate); }))
        return;
    // The guard keeps this SetText from re-entering OnTextChanged.
    CShowingValues showing(m_showingValues);
    m_ui.peopleEdit->SetText(TextLeftTyped(pieces).GetString());
}

std::vector<CTypedHost> CUiSettingWnd::ReadTypedAlternateHosts(bool lastPieceComplete) const
{
    // Without the picker, the edit, or the offered feature, no pieces are read.
    if (!m_ui.peoplePicker || !m_ui.peopleEdit || !IsAlternateHostsOffered())
        return {};
    std::set<CMyString> chosen;
    m_ui.peoplePicker->CollectEmails(chosen);
    // A host the meeting holds goes back as it came, address or not.
    const auto isAddress = [this](const CMyString& piece) {
        return piece.IsValidEmail() || IsHeldAlternateHost(piece);
    };
    // The picker's current emails and its remaining room are passed in, so duplicates and overflow
    // are decided per piece.
    return ReadTypedHosts(m_ui.peopleEdit->GetText().GetData(), chosen, m_ui.peoplePicker->GetRoom(),
                          lastPieceComplete, isAddress);
}

void CUiSettingWnd::OnLink(CControlUI* sender)
{
    // The countryLink test checks for null, because sender was already checked before this
    // function ran.
    if (sender && sender == m_ui.countryLink)
    {
        OpenCountryPicker();
    }
    else if (sender == m_ui.needUpgrade && m_ui.needUpgrade)
    {
        // Only web and mail links are opened: the target comes from the user's profile.
        if (const CUiString* target = m_ui.needUpgrade->GetLinkContent(0))
            OpenLink(target->GetData());
    }
}

void CUiSettingWnd::OnPasswordBox()
{
    // The stored flag follows the box. The edit is enabled only while the box is checked.
    m_passwordOn = IsSelected(m_ui.password);
    if (m_ui.passwordEdit)
        m_ui.passwordEdit->SetEnabled(m_passwordOn);
    Validate();
}

void CUiSettingWnd::OnHostVideoOff()
{
    // Turning host video off also turns attendee video off. Turning it back on leaves attendee
    // video as it is.
    if (IsSelected(m_ui.hostVideoOff) && m_ui.attendeeVideoOff)
        m_ui.attendeeVideoOff->Selected(true);
}

void CUiSettingWnd::OnAudioChange()
{
    const bool thirdParty = IsSelected(m_ui.audioThirdParty);
    if (m_ui.thirdPartyEdit)
    {
        // The third-party text box is shown and enabled together, only while that option is
        // selected.
        m_ui.thirdPartyEdit->SetVisible(thirdParty);
        m_ui.thirdPartyEdit->SetEnabled(thirdParty);
    }
    if (IsDialinCountriesOffered())
        ShowCountryDigest(IsSelected(m_ui.audioBoth) || IsSelected(m_ui.audioTelephony));
    // Only the audio group and the window are refitted, because the meeting group's height does
    // not depend on audio.
    ArrangeAudioGroup();
    FitWindowHeight();
    // 3rd-party audio asks for its text.
    Validate();
}

void CUiSettingWnd::OnPersonalMeetingBox()
{
    CAutoFunTrace trace(L"CUiSettingWnd::OnPersonalMeetingBox");
    if (IsSelected(m_ui.personalMeeting))
    {
        CMyString meetingJson;
        CMyString refusal;
        // Checking the box fetches the personal meeting's options from the service. On failure,
        // the other options stay as they were.
        if (!OptionsContext().FetchMeeting(GetHWND(), m_personalMeetingNumber, meetingJson, refusal))
        {
            LOG_INFO << L"the personal meeting could not be fetched; the options stay as they were";
            // The refusal text is shown only when the service gave one; other failures are only
            // logged.
            if (!refusal.IsEmpty())
                ShowMessageBox(GetHWND(), refusal.GetString(), OptionsString(kSettingWindowTitleStringId).GetString(), MB_OK);
            return;
        }
        if (FAILED(SetData(meetingJson)))
        {
            LOG_WARNING << L"the personal meeting's options cannot be used; the options stay as they were";
            return;
        }
        m_usePmi = true;
    }
    else
    {
        // Unchecking reads the current controls into the members first, then lays the config
        // defaults and then the profile defaults over them.
        UpdateDataFromUI();
        ApplyConfigDefaults();
        ApplyProfileDefaults();
        m_usePmi = false;
    }
    // The options just taken name the organizer's own personal meeting; the number shown is that of
    // the user chosen in the schedule-for row.
    UpdatePersonalMeetingCaption();
    // Every control is shown again from the new values, and UpdateDataToUI ends with layout and
    // Validate.
    UpdateDataToUI();
    Validate();
}

void CUiSettingWnd::OnSignedInBox()
{
    const bool checked = IsSelected(m_ui.signedInUsers);
    // When the profile cannot restrict join domains, the domains edit stays hidden, whatever the
    // box says.
    if (OptionsContext().Profile().CanRestrictJoinDomains())
    {
        if (m_ui.joinDomainsEdit)
        {
            m_ui.joinDomainsEdit->SetVisible(checked);
            m_ui.joinDomainsEdit->SetEnabled(checked);
        }
        if (checked && m_ui.joinDomainsEdit)
        {
            // Checking the box moves focus to the domains and selects their text, so typing
            // replaces it.
            m_ui.joinDomainsEdit->SetFocus();
            if (auto* edit = dynamic_cast<CRichEditUI*>(m_ui.joinDomainsEdit))
                edit->SetSelAll();
        }
    }
    else
    {
        SetVisible(m_ui.joinDomainsEdit, false);
    }
    // The domains row changes the meeting group's height, so the group and then the window are
    // refitted.
    FitMeetingGroupHeight();
    FitWindowHeight();
    // The domains are checked only while the box is.
    Validate();
}

void CUiSettingWnd::OnRecordingBox()
{
    const bool both = IsLocalRecordingOffered() && IsCloudRecordingOffered();
    SetVisible(m_ui.localRecord, both);
    SetVisible(m_ui.cloudRecord, both);
    // The choice panel shows only when both recording kinds are offered and auto-record is
    // checked.
    SetVisible(m_ui.recordingPanel, both && IsSelected(m_ui.autoRecord));
    FitMeetingGroupHeight();
    FitWindowHeight();
}

void CUiSettingWnd::OpenCountryPicker()
{
    CAutoFunTrace trace(L"CUiSettingWnd::OpenCountryPicker");
    // A picker already on screen is left as it is and not set up again.
    if (IsCountryPickerShown())
        return;
    // The picker object is made once and kept until CloseCountryPicker.
    if (!m_countryPicker)
        m_countryPicker = std::make_unique<CSelectCountries>(m_countryNameByCode, this);
    if (!m_countryPicker->WndIsWindow())
        m_countryPicker->Create(GetHWND(), OptionsString(kCountryPickerTitleStringId).GetString(),
                                kCountryPickerStyle, kCountryPickerExStyle);
    // If the window could not be created, nothing is shown.
    if (!m_countryPicker->WndIsWindow())
        return;
    // The current selection is loaded each time it opens, so it reflects changes made since the
    // last time.
    m_countryPicker->SetData(m_dialinCountries);
    m_countryPicker->WndCenterOnOwner(GetHWND());
    m_countryPicker->WndShow(SW_SHOW);
}

bool CUiSettingWnd::IsCountryPickerShown() const
{
    return m_countryPicker && m_countryPicker->WndIsWindow() && m_countryPicker->WndIsVisible();
}

void CUiSettingWnd::CloseCountryPicker()
{
    if (m_countryPicker && m_countryPicker->WndIsWindow())
        m_countryPicker->WndDestroy();
    // Releasing the object after destroying its window makes the next open build a new one.
    m_countryPicker.reset();
}

void CUiSettingWnd::OnCountrySelectionDone(const std::vector<CMyString>& selectedCodes, bool includeTollFree)
{
    CAutoFunTrace trace(L"CUiSettingWnd::OnCountrySelectionDone");
    m_dialinCountries.selectedCountries = selectedCodes;
    // Toll-free is stored as 1 or 0.
    m_dialinCountries.includedTollfree = includeTollFree ? 1 : 0;
    // The digest is refreshed and shown for the new selection.
    ShowCountryDigest(true);
}

void CUiSettingWnd::OnCancel()
{
    CAutoFunTrace trace(L"CUiSettingWnd::OnCancel");
    // 2 is the value of IDCANCEL, the usual result for a cancelled dialog.
    Close(2);
}
