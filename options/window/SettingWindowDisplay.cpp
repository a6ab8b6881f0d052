// How the meeting options window shows its option values, and how its groups and the window itself
// take the height of what is visible.

#include "options/window/SettingWindow.h"

#include "options/window/GrowingLists.h"
#include "options/window/UiLanguage.h"
#include "options/window/OptionsContext.h"
#include "support/Log.h"
#include "uitoolkit/core/HighDpi.h"

#include <set>

using namespace UiKit;
using options_window::FitGrowingList;
using options_window::OuterHeight;

namespace
{

// Fills the meeting options window from the values it holds and sizes each part to what ends up
// visible. UpdateDataToUI sets every control from the member values, then decides which optional
// rows show, then fits heights from the inside out. The audio group comes first, then the meeting
// group from its visible rows and panels, then the window from the root panel's children. The fit
// steps read visibility, so they must run after every SetVisible that changes a row. The string
// ids and row heights below are fixed values that the layout code adds up.
constexpr UINT kAutoRecordStringId = 126;
constexpr UINT kCloudOnlyStringId = 127;
constexpr UINT kLocalOnlyStringId = 128;
constexpr UINT kOneCountryStringId = 148;
constexpr UINT kTwoCountriesStringId = 149;
constexpr UINT kMoreCountriesStringId = 150;

constexpr int kMeetingGroupBase = 60;
constexpr int kMeetingRowHeight = 30;
constexpr int kScheduleForRowHeight = 56;
constexpr int kTrackingRowHeight = 46;
constexpr int kAudioGroupBase = 56;
constexpr int kThirdPartyEditRowHeight = 84;
constexpr int kCountryRowHeight = 30;
constexpr int kAudioOptionRowHeight = 30;
constexpr int kAudioItemWidth = 120;
constexpr int kBothOptionPadding = 100;
constexpr int kBothOptionPaddingLongWords = 130;

// A missing control counts as hidden, so a height sum can pass null rows without checking them.
bool IsShown(const CControlUI* control)
{
    return control && control->IsVisible();
}

void Select(COptionUI* option, bool selected)
{
    if (option)
        option->Selected(selected);
}

void SetVisible(CControlUI* control, bool visible)
{
    if (control)
        control->SetVisible(visible);
}

// Languages whose words for the audio options are longer.
bool HasLongAudioWords(LANGID language)
{
    // Only the primary language is compared, so every regional form of these three languages gets
    // the wider padding.
    const WORD primary = PRIMARYLANGID(language);
    return primary == LANG_SPANISH || primary == LANG_FRENCH || primary == LANG_PORTUGUESE;
}

} // namespace

void CUiSettingWnd::UpdateDataToUI()
{
    CAutoFunTrace trace(L"CUiSettingWnd::UpdateDataToUI");
    // The guard is built on m_showingValues, the flag that makes Notify drop notifications. The
    // Selected and SetText calls below therefore do not run the change handlers while values are
    // being shown.
    CShowingValues showing(m_showingValues);
    Select(m_ui.hostVideoOn, m_hostVideo);
    Select(m_ui.hostVideoOff, !m_hostVideo);
    Select(m_ui.attendeeVideoOn, m_participantsVideo);
    Select(m_ui.attendeeVideoOff, !m_participantsVideo);

    ShowAudioOptions();

    if (m_ui.password)
        m_ui.password->Selected(m_passwordOn);
    if (m_ui.passwordEdit)
    {
        // ShowText takes the field that records what was last shown for this value, as the other
        // text fields below do.
        ShowText(m_ui.passwordEdit, m_password, m_shown.password);
        m_ui.passwordEdit->SetEnabled(m_passwordOn);
    }
    Select(m_ui.joinBeforeHost, m_joinBeforeHost);
    if (m_ui.muteOnEntry)
    {
        m_ui.muteOnEntry->SetVisible(IsMuteOnEntryOffered());
        m_ui.muteOnEntry->Selected(m_muteOnEntry);
    }
    Select(m_ui.signedInUsers, m_signedInUsersOnly);
    if (m_ui.joinDomainsEdit)
        ShowText(m_ui.joinDomainsEdit, m_joinDomains, m_shown.joinDomains);
    if (m_ui.personalMeeting)
    {
        // The personal meeting row appears only when a personal meeting number is known. It stays
        // unchecked without one, even if m_usePmi is set.
        const bool offered = !m_personalMeetingNumber.IsEmpty();
        m_ui.personalMeeting->SetVisible(offered);
        m_ui.personalMeeting->Selected(offered && m_usePmi);
    }

    ShowAlternateHosts();
    ShowWindowNote(m_notes.leftOut, LeftOutNotice());
    ShowRecordingOptions();
    ApplyPasswordRule();
    if (IsDialinCountriesOffered())
        ShowCountryDigest(m_audioOption == kAudioTelephony || m_audioOption == kAudioBoth);
    // The audio group takes the height of the options shown, as it does after every audio change.
    ArrangeAudioGroup();
    FitMeetingGroupHeight();
    FitWindowHeight();
    // The rule runs again just before Validate, so the password box is settled when validation
    // reads it.
    ApplyPasswordRule();
    Validate();
}

void CUiSettingWnd::ShowAlternateHosts()
{
    if (!m_ui.peoplePicker)
        return;
    // Room is kept for the held hosts the picker does not show, which go back as they came.
    m_ui.peoplePicker->SetMaxElements(AlternateHostRoom());
    // AddPersonElement skips addresses already in the picker and stops adding once the picker is
    // full.
    for (const CMyString& email : ShownAlternateHosts())
        AddPersonElement(email);
}

bool CUiSettingWnd::AddPersonElement(const CMyString& email)
{
    if (!m_ui.peoplePicker)
        return false;
    // A person chosen already stays one element: the picker shows each host it sends once.
    std::set<CMyString> chosen;
    m_ui.peoplePicker->CollectEmails(chosen);
    // A duplicate counts as success, so callers do not treat it as a failure to add.
    if (chosen.count(email) != 0)
        return true;
    // A full picker gives false without logging; only a failed creation is logged.
    if (m_ui.peoplePicker->IsFull())
        return false;
    if (m_ui.peoplePicker->AddPersonElement(DisplayNameOf(email), email, this))
        return true;
    LOG_ERROR << L"a person element could not be made";
    return false;
}

void CUiSettingWnd::ShowAudioOptions()
{
    SetVisible(m_ui.audioBoth, m_telephonyAllowed);
    if (m_ui.thirdPartyEdit)
        ShowText(m_ui.thirdPartyEdit, m_thirdPartyAudio, m_shown.thirdPartyAudio);
    // The normalised option is written back and recorded as the shown value, so the radio buttons
    // below always match a single stored option.
    m_audioOption = NormalisedAudioOption(m_audioOption);
    m_shown.audioOption = m_audioOption;
    Select(m_ui.audioTelephony, m_audioOption == kAudioTelephony);
    Select(m_ui.audioVoip, m_audioOption == kAudioVoip);
    Select(m_ui.audioBoth, m_audioOption == kAudioBoth);
    Select(m_ui.audioThirdParty, m_audioOption == kAudioThirdParty);
    SetVisible(m_ui.audioThirdParty, m_thirdPartyAudioAllowed);
    // The third-party text box shows only while that option is both allowed and chosen.
    SetVisible(m_ui.thirdPartyEdit, m_thirdPartyAudioAllowed && m_audioOption == kAudioThirdParty);
}

void CUiSettingWnd::ApplyPasswordRule()
{
    if (!m_ui.password || !m_ui.joinBeforeHost || !m_ui.personalMeeting)
        return;
    // The password is forced only when the profile asks for it and both join-before-host and the
    // personal meeting are checked.
    const bool required = OptionsContext().Profile().RequiresPasswordForJbhPmi() &&
                          m_ui.joinBeforeHost->IsSelected() && m_ui.personalMeeting->IsSelected();
    if (required)
    {
        // The box is checked for the user, who must be able to type the password it asks for.
        m_ui.password->Selected(true);
        if (m_ui.passwordEdit)
            m_ui.passwordEdit->SetEnabled(true);
    }
    // While forced, the box is disabled so it cannot be unchecked. Otherwise it is re-enabled, but
    // its checked state is left as it is.
    m_ui.password->SetEnabled(!required);
}

void CUiSettingWnd::ShowRecordingOptions()
{
    const bool local = IsLocalRecordingOffered();
    const bool cloud = IsCloudRecordingOffered();
    if (m_ui.autoRecord)
    {
        m_ui.autoRecord->SetVisible(local || cloud);
        m_ui.autoRecord->Selected(m_localRecording || m_cloudRecording);
        // Both kinds offered gives kAutoRecordStringId, cloud alone gives kCloudOnlyStringId, and
        // anything else gives kLocalOnlyStringId. With neither offered, the box is hidden anyway.
        const UINT text = local && cloud ? kAutoRecordStringId : (cloud ? kCloudOnlyStringId : kLocalOnlyStringId);
        m_ui.autoRecord->SetText(OptionsString(text).GetString());
    }
    SetVisible(m_ui.localRecord, local && cloud);
    SetVisible(m_ui.cloudRecord, local && cloud);
    // Local is selected whenever cloud recording is off, even if local recording is off too.
    Select(m_ui.localRecord, !m_cloudRecording);
    Select(m_ui.cloudRecord, m_cloudRecording);
    // The local/cloud choice panel appears only when there is a choice to make and auto-record is
    // checked.
    SetVisible(m_ui.recordingPanel, local && cloud && m_ui.autoRecord && m_ui.autoRecord->IsSelected());
}

void CUiSettingWnd::ShowCountryDigest(bool show)
{
    SetVisible(m_ui.countrySelector, show);
    SetVisible(m_ui.countryDigest, show);
    SetVisible(m_ui.countryLink, show);
    if (!show || !m_ui.countryDigest)
        return;
    const std::vector<CMyString>& selected = m_dialinCountries.selectedCountries;
    auto nameOf = [this](const CMyString& code) {
        auto found = m_countryNameByCode.find(code);
        // A code with no known name is shown as the code itself.
        return found == m_countryNameByCode.end() ? code : found->second;
    };
    CMyString digest;
    // One country gives one name, two give both names, and more give the first name and a count of
    // the rest. For example, four selected gives the first name and 3. With none selected, an
    // empty text is set.
    if (selected.size() == 1)
        digest.Format(OptionsString(kOneCountryStringId).GetString(), nameOf(selected[0]).GetString());
    else if (selected.size() == 2)
        digest.Format(OptionsString(kTwoCountriesStringId).GetString(), nameOf(selected[0]).GetString(),
                      nameOf(selected[1]).GetString());
    else if (selected.size() > 2)
        digest.Format(OptionsString(kMoreCountriesStringId).GetString(), nameOf(selected[0]).GetString(),
                      static_cast<int>(selected.size() - 1));
    m_ui.countryDigest->SetText(digest.GetString());
}

void CUiSettingWnd::FitMeetingGroupHeight()
{
    if (!m_ui.meetingGroup)
        return;
    // Each visible row adds 30 to the base of 60, and a visible schedule-for row adds 56. For
    // example, three visible rows and schedule-for give 60 + 90 + 56 = 206 before the panels and
    // note are added.
    int height = kMeetingGroupBase;
    const CControlUI* rows[] = {m_ui.joinBeforeHost, m_ui.muteOnEntry,    m_ui.personalMeeting, m_ui.signedInUsers,
                                m_ui.joinDomainsEdit, m_ui.autoRecord,    m_ui.recordingPanel,  m_ui.urlInLocation};
    for (const CControlUI* row : rows)
        height += IsShown(row) ? kMeetingRowHeight : 0;
    height += IsShown(m_ui.scheduleFor) ? kScheduleForRowHeight : 0;
    // The people picker's panel as tall as its rows (56 with one row), up to the bound of a growing list,
    // the tracking rows likewise, and the window's own notes.
    height += OuterHeight(m_ui.alternateHostPanel);
    int trackingRows = 0;
    for (const auto& row : m_trackingRows)
        trackingRows += row->IsValueHostVisible() ? kTrackingRowHeight : 0;
    height += FitGrowingList(m_ui.trackingPanel, trackingRows);
    height += OuterHeight(m_notes.leftOut);
    m_ui.meetingGroup->SetFixedHeight(height);
}

void CUiSettingWnd::FitAlternateHostPanel()
{
    auto* panel = dynamic_cast<CContainerUI*>(m_ui.alternateHostPanel);
    if (!panel || !m_ui.peoplePicker)
        return;
    // The picker's holder is fitted first, so its new height is included in the sum below.
    m_ui.peoplePicker->FitHeightHolder();
    int height = 0;
    for (int i = 0; i < panel->GetCount(); ++i)
    {
        const CControlUI* child = panel->GetItemAt(i);
        // Floating children are placed over the layout and do not take up height, so they are left
        // out.
        if (child && !child->IsFloat())
            height += OuterHeight(child);
    }
    // An unchanged height returns early, which skips refitting the group and the window.
    if (height == panel->GetFixedHeight())
        return;
    panel->SetFixedHeight(height);
    // The panel's height feeds the meeting group's height, which feeds the window's, so the order
    // matters.
    FitMeetingGroupHeight();
    FitWindowHeight();
}

void CUiSettingWnd::ArrangeAudioGroup()
{
    if (!m_ui.audioGroup || !m_ui.audioLayout)
        return;
    int visible = 0;
    for (const CControlUI* option : {static_cast<CControlUI*>(m_ui.audioTelephony), static_cast<CControlUI*>(m_ui.audioThirdParty),
                                     static_cast<CControlUI*>(m_ui.audioBoth), static_cast<CControlUI*>(m_ui.audioVoip)})
        visible += IsShown(option) ? 1 : 0;
    // Up to three options fit one row of three columns that is 30 tall. All four take two columns
    // of two rows, 60 tall.
    if (visible < 4)
    {
        m_ui.audioLayout->SetColumns(3);
        m_ui.audioLayout->SetFixedHeight(kAudioOptionRowHeight);
        if (visible > 0)
        {
            // The telephony option keeps its own width; the other three size to their text.
            for (COptionUI* option : {m_ui.audioVoip, m_ui.audioBoth, m_ui.audioThirdParty})
            {
                if (option)
                    option->SetAutoWidth(true);
            }
            m_ui.audioLayout->SetItemSize(SIZE{kAudioItemWidth, kAudioOptionRowHeight});
            if (m_ui.audioBoth)
                m_ui.audioBoth->SetPadding(
                    RECT{HasLongAudioWords(GetUiLanguage()) ? kBothOptionPaddingLongWords : kBothOptionPadding, 0, 0, 0});
        }
    }
    else
    {
        m_ui.audioLayout->SetColumns(2);
        m_ui.audioLayout->SetFixedHeight(2 * kAudioOptionRowHeight);
    }
    // For example, four options with the country selector shown give 56 + 30 + 30 = 116. Three
    // options with nothing else shown give 56.
    int height = kAudioGroupBase;
    height += IsShown(m_ui.thirdPartyEdit) ? kThirdPartyEditRowHeight : 0;
    height += IsShown(m_ui.countrySelector) ? kCountryRowHeight : 0;
    height += visible == 4 ? kAudioOptionRowHeight : 0;
    m_ui.audioGroup->SetFixedHeight(height);
}

void CUiSettingWnd::FitWindowHeight()
{
    // Sizing needs a live native window; before creation or after destruction nothing changes, not
    // even the root panel.
    if (!m_ui.rootPanel || !::IsWindow(GetHWND()))
        return;
    int sum = 0;
    for (int i = 0; i < m_ui.rootPanel->GetCount(); ++i)
    {
        const CControlUI* child = m_ui.rootPanel->GetItemAt(i);
        if (child && !child->IsFloat())
            sum += OuterHeight(child);
    }
    // The root panel is set to the total height of its non-floating children, which is the client
    // height the window will get.
    m_ui.rootPanel->SetFixedHeight(sum);

    const RECT area = CHighDpi::GetNearScreenRectHdpi(GetHWND(), true);
    RECT window = {};
    CHighDpi::GetWindowRectHdpi(GetHWND(), &window);
    RECT placed = window;
    // With nothing to show, the window keeps its size unless it is taller than the screen area, in
    // which case it is clipped to the area.
    if (sum < 1)
    {
        if (window.bottom - window.top > area.bottom - area.top)
        {
            placed.top = area.top;
            placed.bottom = area.bottom;
        }
    }
    else
    {
        // A client rectangle of height sum is grown by the frame for this style. A menu is counted
        // only for a top-level window that has one.
        RECT client = {0, 0, 0, sum};
        const DWORD style = static_cast<DWORD>(::GetWindowLongW(GetHWND(), GWL_STYLE));
        const DWORD exStyle = static_cast<DWORD>(::GetWindowLongW(GetHWND(), GWL_EXSTYLE));
        const BOOL menu = !(style & WS_CHILD) && ::GetMenu(GetHWND()) != nullptr;
        CHighDpi::AdjustWindowRectExHdpi(&client, style, menu, exStyle);
        const int height = client.bottom - client.top;
        // A window taller than the area fills the area from top to bottom, so it moves up to the
        // area's top. Otherwise it keeps its top and only its bottom moves.
        if (height > area.bottom - area.top)
        {
            placed.top = area.top;
            placed.bottom = area.bottom;
        }
        else
        {
            placed.bottom = placed.top + height;
        }
    }
    // Left and right are unchanged, and the z-order is left alone for both the window and its
    // owner.
    CHighDpi::SetWindowPosHdpi(GetHWND(), nullptr, placed.left, placed.top, placed.right - placed.left,
                               placed.bottom - placed.top, SWP_NOZORDER | SWP_NOOWNERZORDER);
}
