// How the meeting options window takes the user's choices back from its controls, and what Continue
// stores before the window closes.

#include "options/window/SettingWindow.h"

#include "options/window/ControlValues.h"
#include "options/window/DefaultSettingsFile.h"
#include "records/ServiceLimits.h"
#include "options/window/OptionsContext.h"
#include "records/SettingsHelpers.h"
#include "records/WarningSwitch.h"
#include "support/Log.h"

#include <set>

using namespace UiKit;
using options_window::IsSelected;
using options_window::TextOf;

void CUiSettingWnd::UpdateDataFromUI()
{
    CAutoFunTrace trace(L"CUiSettingWnd::UpdateDataFromUI");
    if (m_ui.joinBeforeHost)
        m_joinBeforeHost = m_ui.joinBeforeHost->IsSelected();
    if (m_ui.muteOnEntry)
        m_muteOnEntry = m_ui.muteOnEntry->IsSelected();
    if (m_ui.personalMeeting)
        m_usePmi = m_ui.personalMeeting->IsSelected();
    if (m_ui.hostVideoOn)
        m_hostVideo = m_ui.hostVideoOn->IsSelected();
    if (m_ui.attendeeVideoOn)
        m_participantsVideo = m_ui.attendeeVideoOn->IsSelected();

    const COptionUI* audio[] = {m_ui.audioTelephony, m_ui.audioVoip, m_ui.audioBoth, m_ui.audioThirdParty};
    for (int option = kAudioTelephony; option <= kAudioThirdParty; ++option)
    {
        if (!IsSelected(audio[option]))
            continue;
        m_audioOption = option;
        if (option == kAudioThirdParty && m_ui.thirdPartyEdit)
            m_thirdPartyAudio = EditedText(m_ui.thirdPartyEdit, m_shown.thirdPartyAudio, m_thirdPartyAudio);
        break;
    }

    if (m_ui.password)
    {
        m_passwordOn = m_ui.password->IsSelected();
        if (!m_passwordOn)
            m_password.Empty();
        else if (m_ui.passwordEdit)
            m_password = EditedText(m_ui.passwordEdit, m_shown.password, m_password);
    }
    if (m_ui.signedInUsers)
    {
        m_signedInUsersOnly = m_ui.signedInUsers->IsSelected();
        if (m_signedInUsersOnly && m_ui.joinDomainsEdit &&
            OptionsContext().Profile().CanRestrictJoinDomains())
            m_joinDomains = EditedText(m_ui.joinDomainsEdit, m_shown.joinDomains, m_joinDomains);
    }
    ReadRecordingChoice();
    ReadAlternateHosts();

    std::vector<TrackingFieldInfo> fields;
    for (auto& row : m_trackingRows)
    {
        TrackingFieldInfo field;
        row->ReadBack(field);
        fields.push_back(field);
    }
    m_trackingFields = fields;

    if (m_ui.urlInLocation)
        OptionsContext().SetUrlInLocationForced(m_ui.urlInLocation->IsSelected());
}

void CUiSettingWnd::ReadAlternateHosts()
{
    if (!IsAlternateHostsOffered() || !m_ui.peoplePicker)
        return;
    TakeTypedAlternateHosts(true);
    // Hosts the meeting had stay as the service holds them; the window marked any other it will not
    // send, and Continue stays off while one is there.
    TakeChosenAlternateHosts(m_ui.peoplePicker->GetEmails());
    std::vector<BuddyInfo> hosts;
    for (const CMyString& host : ShownAlternateHosts())
        hosts.push_back(BuddyInfo{DisplayNameOf(host), host});
    // Kept by the component until the meeting is committed.
    OptionsContext().SetAlternateHosts(hosts);
}

void CUiSettingWnd::ReadRecordingChoice()
{
    const bool local = IsLocalRecordingOffered();
    const bool cloud = IsCloudRecordingOffered();
    m_localRecording = false;
    m_cloudRecording = false;
    if (!(local || cloud) || !IsSelected(m_ui.autoRecord))
        return;
    if (local && cloud)
    {
        if (m_ui.localRecord && m_ui.cloudRecord)
        {
            m_localRecording = m_ui.localRecord->IsSelected();
            m_cloudRecording = m_ui.cloudRecord->IsSelected();
        }
    }
    else
    {
        m_localRecording = local;
        m_cloudRecording = cloud;
    }
}

void CUiSettingWnd::OnContinue()
{
    CAutoFunTrace trace(L"CUiSettingWnd::OnOK");
    // The countries are being chosen: the window waits for that choice.
    if (IsCountryPickerShown())
        return;
    // What the window shows typed or chosen is sent, or the window stays open and says why: Continue
    // can come while it is off (a click that was on its way as a field changed).
    TakeTypedAlternateHosts(true);
    Validate();
    if (HasCheckedControls() && !FindBlocker().reason.IsEmpty())
    {
        LOG_INFO << L"Continue while a field holds what would not be sent; the window stays open";
        return;
    }
    const bool saveAndHide = IsSelected(m_ui.saveAndHide);
    WriteShowSetting(!saveAndHide, BossEmail());
    if (m_ui.warningNotShow && m_ui.warningNotShow->IsVisible() && m_ui.warningNotShow->IsSelected())
        SetWarningEnabled(kDurationWarning, false);

    if (!m_ui.scheduleFor || !m_ui.scheduleForHost || !m_ui.scheduleFor->IsSelected())
    {
        m_scheduleFor = BossInfo();
    }
    else if (m_scheduleForCombo && m_ui.scheduleForHost->IsVisible())
    {
        if (const BossInfo* boss = ChosenScheduleForItem())
            m_scheduleFor.email = boss->email;
    }
    UpdateDataFromUI();

    if (saveAndHide)
        SaveAsDefaults();
    Close(1);
}

void CUiSettingWnd::SaveAsDefaults()
{
    // The file takes the options a new meeting starts from; the user scheduled for names the file.
    CMyString options;
    GetData(options);
    const CMyString name = GetDefaultSettingFileName(BossEmail());
    const CMyString path = OptionsContext().DataFilePath(name.GetString());
    if (path.IsEmpty() || !WriteDefaultSettingsFile(path, options))
        LOG_ERROR << L"the default meeting options could not be saved";
}
