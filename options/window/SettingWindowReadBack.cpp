// How the meeting options window takes the user's choices back from its controls, and what Continue
// stores before the window closes.

#include "options/window/SettingWindow.h"

#include "options/window/ControlValues.h"
#include "options/window/DefaultSettingsFile.h"
#include "scheduler/GlobalInfo.h"
#include "scheduler/records/JsonText.h"
#include "scheduler/records/SettingsHelpers.h"
#include "scheduler/records/WarningSwitch.h"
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
            m_thirdPartyAudio = TextOf(m_ui.thirdPartyEdit);
        break;
    }

    if (m_ui.password)
    {
        m_passwordOn = m_ui.password->IsSelected();
        if (!m_passwordOn)
            m_password.Empty();
        else if (m_ui.passwordEdit)
            m_password = TextOf(m_ui.passwordEdit);
    }
    if (m_ui.signedInUsers)
    {
        m_signedInUsersOnly = m_ui.signedInUsers->IsSelected();
        if (m_signedInUsersOnly && m_ui.joinDomainsEdit && GetGlobalInfo().GetUserProfile()->CanRestrictJoinDomains())
            m_joinDomains = TextOf(m_ui.joinDomainsEdit);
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
        GetGlobalInfo().SetForceIncludeUrlInLocation(m_ui.urlInLocation->IsSelected());
}

void CUiSettingWnd::ReadAlternateHosts()
{
    if (!IsAlternateHostsOffered() || !m_ui.peoplePicker)
        return;
    TakeTypedAlternateHosts(true);
    std::set<CMyString> emails;
    m_ui.peoplePicker->CopyEmailsTo(emails);
    m_alternateHosts.clear();
    std::vector<BuddyInfo> hosts;
    for (CMyString email : emails)
    {
        email.TrimSpaces();
        if (!email.IsValidEmail())
            continue;
        m_alternateHosts.push_back(email);
        hosts.push_back(BuddyInfo{DisplayNameOf(email), email});
    }
    // Kept by the component until the meeting is committed.
    GetGlobalInfo().SetAlternateHosts(hosts);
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
        const LRESULT item = ::SendMessageW(m_scheduleForCombo.Get(), CB_GETCURSEL, 0, 0);
        const LRESULT index = item >= 0 ? ::SendMessageW(m_scheduleForCombo.Get(), CB_GETITEMDATA, item, 0) : -1;
        if (index >= 0 && static_cast<size_t>(index) < m_bosses.size())
            m_scheduleFor.email = m_bosses[static_cast<size_t>(index)].email;
    }
    UpdateDataFromUI();

    if (saveAndHide)
        SaveAsDefaults();
    Close(1);
}

void CUiSettingWnd::SaveAsDefaults()
{
    CMyString options;
    GetData(options);
    Json::Value parsed;
    if (ParseJson(options, parsed) && parsed.isObject())
    {
        parsed.removeMember("scheduleFor");
        options = WriteCompactJsonText(parsed);
    }
    const CMyString name = GetDefaultSettingFileName(BossEmail());
    const CMyString path = GetGlobalInfo().GetDataFilePath(name.GetString());
    if (path.IsEmpty() || !WriteDefaultSettingsFile(path, options))
        LOG_ERROR << L"the default meeting options could not be saved";
}
