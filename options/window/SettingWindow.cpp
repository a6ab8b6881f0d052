/*
 * Builds and runs the meeting options window. OnCreate loads the layout, binds its controls by
 * name and then sets up each part in turn: duration warning, country link, people picker, rich
 * edits and their limits, notes, recording captions, the schedule-for combo box and the tracking
 * rows. UpdateDataToUI fills in the values last. WM_DESTROY empties the combo's items, closes the
 * country picker and releases the people-picker handler before the paint manager sees the message.
 * Edits remember what they were shown, so an edit left unchanged gives back its whole value.
 */
#include "options/window/SettingWindow.h"

#include "options/window/ControlValues.h"
#include "options/window/GrowingLists.h"
#include "options/window/MarkupText.h"
#include "options/window/OptionsContext.h"
#include "options/window/ToolkitResources.h"
#include "options/window/UiFontFace.h"
#include "options/window/WarningDialog.h"
#include "records/ServiceLimits.h"
#include "records/SettingsHelpers.h"
#include "support/Log.h"
#include "support/ProcessUser.h"
#include "uitoolkit/controls/NativeEditUI.h"
#include "uitoolkit/controls/RichEditUI.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/WindowLayout.h"

#include <cwchar>

using namespace UiKit;

namespace
{

constexpr UINT kSignedInUsersStringId = 123;
constexpr UINT kJoinDomainsStringId = 124;
constexpr UINT kDomainsPromptStringId = 125;
constexpr UINT kAutoRecordStringId = 126;
constexpr UINT kLocalRecordStringId = 129;
constexpr UINT kCloudRecordStringId = 130;
constexpr UINT kPeoplePromptStringId = 139;
constexpr UINT kAlternateHostsStringId = 140;
constexpr UINT kCountryLinkStringId = 141;
constexpr UINT kDurationWarningStringId = 151;
constexpr DWORD kWindowStyle = 0x96C80000;
constexpr DWORD kWindowExStyle = WS_EX_WINDOWEDGE;
constexpr int kMinutesBeforeWarning = 41;
constexpr int kOutlookVersionKind2010 = 3;
constexpr DWORD kScheduleForComboStyle = 0x50210A43;
constexpr DWORD kScheduleForComboNoIntegralStyle = 0x50210E43;
constexpr int kScheduleForItemHeight = 15;
constexpr int kScheduleForFieldHeight = 20;

// Tolerates a control the layout does not have; any bound control may be null.
void SetVisible(CControlUI* control, bool visible)
{
    if (control)
        control->SetVisible(visible);
}

// The field takes at most `limit` characters (fewer when its layout says so).
void LimitField(CControlUI* field, int limit)
{
    // Only lowers a limit. A layout limit already below `limit` stays, and a missing one (rich
    // edit at or below zero, native edit at zero) takes `limit`. With limit 100, a layout limit of
    // 256 becomes 100 and one of 50 stays 50.
    if (auto* rich = dynamic_cast<CRichEditUI*>(field))
    {
        if (rich->GetLimitText() <= 0 || rich->GetLimitText() > limit)
            rich->SetLimitText(limit);
    }
    else if (auto* edit = dynamic_cast<CNativeEditUI*>(field))
    {
        if (edit->GetMaxChar() == 0 || edit->GetMaxChar() > static_cast<UINT>(limit))
            edit->SetMaxChar(static_cast<UINT>(limit));
    }
}

CMyString Escaped(UINT stringId)
{
    // The string is escaped so that its characters show literally inside the markup it is put
    // into.
    return EscapeMarkupText(OptionsString(stringId));
}

// The caption of the personal-meeting box followed by the number, grouped with "-".
CMyString PersonalMeetingText(const CMyString& caption, const CMyString& number)
{
    // Nothing goes between caption and number, so any separator must be part of the caption.
    CMyString text = caption;
    text += FormatMeetingNumber(number, CMyString(L"-"));
    return text;
}

// The users to schedule for as the combo box's items, each with its index as item data.
void FillScheduleForCombo(HWND combo, const std::vector<BossInfo>& bosses)
{
    // Sums the lengths of all names, so the fill helper is told both the item count and the text
    // size before any insert.
    size_t chars = 0;
    for (const BossInfo& boss : bosses)
        chars += static_cast<size_t>(boss.displayName.GetLength());
    CComboFill fill(combo, bosses.size(), chars);
    // Each item's data is its index in `bosses`; ChosenScheduleForItem reads it back to find the
    // boss of the selection.
    for (size_t i = 0; i < bosses.size(); ++i)
    {
        ::SendMessageW(combo, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(bosses[i].displayName.GetString()));
        ::SendMessageW(combo, CB_SETITEMDATA, i, static_cast<LPARAM>(i));
        ::SendMessageW(combo, CB_SETITEMHEIGHT, i, kScheduleForItemHeight);
    }
}

} // namespace

// Each boss takes 15 pixels, each boss after the first half a pixel more, the field 20 and the end
// 5; a single boss gets 6 extra. Top 100 with 3 bosses gives 100 + 45 + 20 + 1 + 5 = 171, and with
// 1 boss 100 + 15 + 20 + 0 + 5 + 6 = 146. The cast drops any fraction.
LONG ScheduleForDropBottom(LONG top, int bosses)
{
    double bottom = top + 15.0 * bosses + 20 + 0.5 * (bosses - 1) + 5;
    if (bosses == 1)
        bottom += 6;
    return static_cast<LONG>(bottom);
}

CUiSettingWnd::CUiSettingWnd(const CMyString& organizer) : CMeetingOptionsData(organizer)
{
    // The face name is cut to fit its buffer; the font is created through the high-DPI helper and
    // is used by the schedule-for combo box and the tracking rows.
    LOGFONTW font = {};
    wcsncpy_s(font.lfFaceName, GetUiFontFace(), _TRUNCATE);
    font.lfHeight = 15;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    m_font.Reset(CHighDpi::CreateFontIndirectHdpi(&font));
}

CUiSettingWnd::~CUiSettingWnd()
{
    if (::IsWindow(GetHWND()))
        ::DestroyWindow(GetHWND());
}

HWND CUiSettingWnd::CreateOptionsWindow(HWND parent)
{
    // Runs before Create, which brings WM_CREATE and with it OnCreate's layout build.
    UseComponentToolkitResources();
    const CMyString title = OptionsString(kSettingWindowTitleStringId);
    if (!Create(parent, title.GetString(), kWindowStyle, kWindowExStyle))
        return nullptr;
    CenterWindow();
    return GetHWND();
}

int CUiSettingWnd::ShowModal(HWND parent)
{
    CAutoFunTrace trace(L"CUiSettingWnd::ShowModal");
    if (!CreateOptionsWindow(parent))
        return 0;
    return static_cast<int>(CWindowWnd::ShowModal());
}

LRESULT CUiSettingWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg)
    {
    case WM_CREATE:
        OnCreate();
        break;
    case WM_COMMAND: {
        BOOL handled = FALSE;
        OnCommand(uMsg, wParam, lParam, handled);
        break;
    }
    case WM_DESTROY:
        // The combo's items are emptied and the country picker closed while the controls still
        // exist.
        FreeScheduleForItems();
        CloseCountryPicker();
        // The handler lets go of the picker before the layout goes.
        m_buddyHandler.reset();
        break;
    case WM_LBUTTONDOWN:
        // A click anywhere in the client area closes the people picker's popup.
        if (m_buddyHandler)
            m_buddyHandler->HidePopup();
        break;
    default:
        break;
    }
    LRESULT result = 0;
    // Every message, including the cases handled above, goes on to the paint manager; only what it
    // does not take reaches the base class.
    if (m_pm.MessageHandler(uMsg, wParam, lParam, result))
        return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

CControlUI* CUiSettingWnd::CreateControl(LPCWSTR pstrClass)
{
    // The people picker's own control classes are tried first; any other class name falls to the
    // toolkit's default.
    if (CControlUI* control = CreatePeoplePickerControl(pstrClass))
        return control;
    return CPaintManagerUI::CreateControl(pstrClass);
}

void CUiSettingWnd::OnCreate()
{
    CAutoFunTrace trace(L"CUiSettingWnd::OnCreate");
    // Marks every notification raised while the controls are set up here as the window's own; the
    // flag returns to its old value when OnCreate ends.
    CShowingValues showing(m_showingValues);
    BuildWindowLayout(m_pm, GetHWND(), {kSettingWindowLayoutId, L"XML"}, this, this);

    // A meeting with a key already exists. This decides whether the schedule-for row can be
    // changed and, when no one is scheduled for, whether it shows.
    m_meetingExists = !m_meetingKey.IsEmpty();
    BindControls();
    // Made after BindControls and before SetUpPeoplePicker, which attaches the picker to it and
    // hands it the people.
    m_buddyHandler = std::make_unique<CBuddySelectHandler>(&m_pm, this);
    if (m_ui.audioGroup)
        m_audioGroupHeight = m_ui.audioGroup->GetFixedHeight();
    if (m_ui.thirdPartyEdit)
        m_thirdPartyEditHeight = m_ui.thirdPartyEdit->GetFixedHeight();

    if (m_ui.durationWarning)
        m_ui.durationWarning->SetText(OptionsString(kDurationWarningStringId).GetString());
    ShowDurationWarning();
    if (m_ui.countryLink)
    {
        CMyString link;
        // The string is escaped so that its own characters cannot be read as markup inside the
        // font and link tags.
        link.Format(L"{f 1}{a}%s{/a}{/f}", Escaped(kCountryLinkStringId).GetString());
        m_ui.countryLink->SetText(link.GetString());
    }
    if (m_ui.urlInLocation)
    {
        m_ui.urlInLocation->SetVisible(GetProductType() != ProductNotes);
        m_ui.urlInLocation->Selected(OptionsContext().IsUrlInLocationForced());
    }
    if (m_ui.alternateHostLabel)
        m_ui.alternateHostLabel->SetText(OptionsString(kAlternateHostsStringId).GetString());
    SetUpPeoplePicker();
    SetUpRichEdits();
    LimitTextFields();
    MakeNotes();
    if (m_ui.autoRecord)
        m_ui.autoRecord->SetText(OptionsString(kAutoRecordStringId).GetString());
    if (m_ui.localRecord)
        m_ui.localRecord->SetText(OptionsString(kLocalRecordStringId).GetString());
    if (m_ui.cloudRecord)
        m_ui.cloudRecord->SetText(OptionsString(kCloudRecordStringId).GetString());

    if (m_ui.personalMeeting)
    {
        // The caption is read before any number is added, so UpdatePersonalMeetingCaption rebuilds
        // the text from it instead of appending to a caption that already holds a number.
        m_personalMeetingCaption = m_ui.personalMeeting->GetText().GetData();
        if (!m_personalMeetingNumber.IsEmpty())
            m_ui.personalMeeting->SetText(
                PersonalMeetingText(m_personalMeetingCaption, m_personalMeetingNumber).GetString());
    }
    if (m_ui.saveAndHide)
        m_ui.saveAndHide->Selected(m_doNotShow);
    ShowSignedInUsers();
    SetVisible(m_ui.alternateHostPanel, IsAlternateHostsOffered());
    if (!IsDialinCountriesOffered())
        ShowCountryDigest(false);
    BuildScheduleForRow();
    BuildTrackingRows();
    UpdatePersonalMeetingCaption();
    UpdateDataToUI();
    if (m_ui.videoGroup)
        m_ui.videoGroup->SetFocus();
}

void CUiSettingWnd::BindControls()
{
    m_ui.videoGroup = m_pm.FindControl(L"group_videoOption");
    m_ui.hostVideoOn = FindControlAs<COptionUI>(m_pm, L"radiobtn_hostvideoon");
    m_ui.hostVideoOff = FindControlAs<COptionUI>(m_pm, L"radiobtn_hostvideooff");
    m_ui.attendeeVideoOn = FindControlAs<COptionUI>(m_pm, L"radiobtn_attendeevideoon");
    m_ui.attendeeVideoOff = FindControlAs<COptionUI>(m_pm, L"radiobtn_attendeevideooff");
    m_ui.audioGroup = m_pm.FindControl(L"group_audioOption");
    m_ui.audioTelephony = FindControlAs<COptionUI>(m_pm, L"radiobtn_audio_telephony");
    m_ui.audioVoip = FindControlAs<COptionUI>(m_pm, L"radiobtn_audio_voip");
    m_ui.audioBoth = FindControlAs<COptionUI>(m_pm, L"radiobtn_audio_both");
    m_ui.audioThirdParty = FindControlAs<COptionUI>(m_pm, L"radiobtn_audio_3rd");
    m_ui.thirdPartyEdit = m_pm.FindControl(L"edit_3rdPartyAudio");
    m_ui.audioLayout = FindControlAs<CTileLayoutUI>(m_pm, L"audioLayout");
    m_ui.meetingGroup = m_pm.FindControl(L"group_meetingOption");
    m_ui.password = FindControlAs<COptionUI>(m_pm, L"chk_password");
    m_ui.passwordEdit = m_pm.FindControl(L"edit_pwd");
    m_ui.joinBeforeHost = FindControlAs<COptionUI>(m_pm, L"chk_joinbeforehost");
    m_ui.muteOnEntry = FindControlAs<COptionUI>(m_pm, L"chk_muteuponentry");
    m_ui.personalMeeting = FindControlAs<COptionUI>(m_pm, L"chk_schedulewithpmi");
    m_ui.signedInUsers = FindControlAs<COptionUI>(m_pm, L"chk_signedinuser");
    m_ui.joinDomainsEdit = m_pm.FindControl(L"edit_siuwsd");
    m_ui.recordingPanel = m_pm.FindControl(L"panel_auto_record");
    m_ui.autoRecord = FindControlAs<COptionUI>(m_pm, L"chk_auto_record");
    m_ui.localRecord = FindControlAs<COptionUI>(m_pm, L"radiobtn_local_record");
    m_ui.cloudRecord = FindControlAs<COptionUI>(m_pm, L"radiobtn_cloud_record");
    m_ui.trackingPanel = FindControlAs<CContainerUI>(m_pm, L"panel_tracking");
    m_ui.continueButton = FindControlAs<CButtonUI>(m_pm, L"btn_continue");
    m_ui.cancelButton = FindControlAs<CButtonUI>(m_pm, L"btn_cancel");
    m_ui.saveAndHide = FindControlAs<COptionUI>(m_pm, L"chk_saveandnotshowagain");
    m_ui.alternateHostPanel = m_pm.FindControl(L"panel_alternatehost");
    m_ui.alternateHostLabel = FindControlAs<CLabelUI>(m_pm, L"lb_alternatehost");
    m_ui.urlInLocation = FindControlAs<COptionUI>(m_pm, L"chk_url_in_location");
    m_ui.countrySelector = m_pm.FindControl(L"panel_country_selector");
    m_ui.countryDigest = FindControlAs<CTextUI>(m_pm, L"country_digest");
    m_ui.countryLink = FindControlAs<CTextUI>(m_pm, L"link_country_select");
    m_ui.durationWarningLayout = m_pm.FindControl(L"layout_durationWarning");
    m_ui.durationWarning = FindControlAs<CLabelUI>(m_pm, L"lb_durationWarning");
    m_ui.needUpgrade = FindControlAs<CTextUI>(m_pm, L"lb_needUpgrade");
    m_ui.warningNotShow = FindControlAs<COptionUI>(m_pm, L"chk_warningNotShow");
    m_ui.scheduleForPanel = m_pm.FindControl(L"panel_schedulefor");
    m_ui.scheduleFor = FindControlAs<COptionUI>(m_pm, L"chk_schedulefor");
    m_ui.scheduleForName = FindControlAs<CLabelUI>(m_pm, L"lb_scheduleforname");
    m_ui.scheduleForHost = FindControlAs<CWinObjectUI>(m_pm, L"win_schedulefor");
    m_ui.rootPanel = FindControlAs<CContainerUI>(m_pm, L"rootPanel");
    m_ui.peoplePicker = FindControlAs<CBuddySelectBoxUI>(m_pm, L"selectedbox_alternatehost");
}

void CUiSettingWnd::MakeNotes()
{
    // Why Continue is off: above the row of buttons, across the window.
    CControlUI* buttonsRow = m_ui.continueButton;
    // Climbs to Continue's ancestor that is a direct child of the root panel, and the note is
    // inserted at that child's index. If Continue is not under the root panel, no note is made.
    while (buttonsRow && buttonsRow->GetParent() && buttonsRow->GetParent() != m_ui.rootPanel)
        buttonsRow = buttonsRow->GetParent();
    if (m_ui.rootPanel && buttonsRow && buttonsRow->GetParent() == m_ui.rootPanel)
        m_notes.continueOff = AddWindowNote(m_ui.rootPanel, m_ui.rootPanel->GetItemIndex(buttonsRow),
                                            kContinueNoteName, RECT{24, 10, 24, 0});
    // The fields a blocker marks keep their own borders while nothing is wrong with them.
    for (CControlUI* field : {m_ui.passwordEdit, m_ui.joinDomainsEdit, m_ui.thirdPartyEdit})
    {
        // Recorded before any blocker has marked a field, so these are the layout's colours.
        if (field)
            m_fieldBorders[field] = field->GetBorderColor();
    }
    // The alternative hosts a meeting takes at most: below the people picker, in its panel.
    if (m_ui.peoplePicker)
        m_notes.hostsFull = AddWindowNote(dynamic_cast<CContainerUI*>(m_ui.alternateHostPanel), -1, kHostsFullNoteName,
                                          RECT{0, 2, 0, 0});
}

void CUiSettingWnd::SetUpPeoplePicker()
{
    if (!m_ui.peoplePicker)
        return;
    // The picker holds at most the service's number of alternative hosts.
    m_ui.peoplePicker->SetMaxElements(service_limits::kAlternateHosts);
    options_window::BoundGrowingList(m_ui.peoplePicker);
    if (m_ui.alternateHostPanel)
        m_ui.peoplePicker->SetAutoHeightHolder(m_pm.FindControl(L"container_selected_box_alternatehost"));
    m_ui.peoplePicker->SetEditPromptText(OptionsString(kPeoplePromptStringId).GetString());
    m_buddyHandler->AttachSelectBox(m_ui.peoplePicker);
    // The invitees, then the alternative hosts chosen before who are not among them.
    std::vector<BuddyInfo> people = m_invitees;
    std::vector<BuddyInfo> saved;
    OptionsContext().LoadAlternateHosts(saved);
    // A saved host is added only when no invitee has the same e-mail, compared without case.
    for (const BuddyInfo& host : saved)
    {
        bool invited = false;
        for (const BuddyInfo& invitee : m_invitees)
            invited = invited || invitee.email.CompareNoCase(host.email.GetString()) == 0;
        if (!invited)
            people.push_back(host);
    }
    m_buddyHandler->SetBuddies(people);
    m_buddyHandler->SetVisibleRows(kBuddyPopupVisibleRows);
    m_ui.peopleEdit = m_ui.peoplePicker->GetEdit();
    if (!m_ui.peopleEdit)
        return;
    // With ENM_CHANGE the edit's text changes arrive as notifications.
    m_ui.peopleEdit->SetEventMask(m_ui.peopleEdit->GetEventMask() | ENM_CHANGE);
    // A screen reader names the edit after the label above it.
    CAccProxyObject* proxy = m_ui.peopleEdit->GetAccProxyObject();
    if (proxy && m_ui.alternateHostLabel)
    {
        CMyString prefix = m_ui.alternateHostLabel->GetText().GetData();
        prefix += L" ";
        // The trailing space keeps the label apart from the edit's own name when the two are read
        // together.
        proxy->SetPrefixName(prefix.GetString());
    }
}

void CUiSettingWnd::SetUpRichEdits()
{
    if (auto* thirdParty = dynamic_cast<CRichEditUI*>(m_ui.thirdPartyEdit))
        thirdParty->SetEventMask(thirdParty->GetEventMask() | ENM_CHANGE);
    if (auto* domains = dynamic_cast<CRichEditUI*>(m_ui.joinDomainsEdit))
    {
        // One line whatever the layout says (the layout is not ours): a long list of domains scrolls
        // sideways rather than wrapping into a line the field has no height for.
        domains->SetMultiLine(false);
        domains->SetAutoHScroll(true);
        domains->SetPromptText(OptionsString(kDomainsPromptStringId).GetString());
        domains->SetEventMask(domains->GetEventMask() | ENM_CHANGE);
    }
}

void CUiSettingWnd::LimitTextFields()
{
    // Before any text goes in: the text services lay out a long line glyph by glyph, and what the
    // fields hold must pass as a meeting's options again.
    LimitField(m_ui.thirdPartyEdit, service_limits::kThirdPartyAudio);
    LimitField(m_ui.joinDomainsEdit, service_limits::kJoinDomains);
    LimitField(m_ui.passwordEdit, service_limits::kPassword);
}

void CUiSettingWnd::ShowText(CControlUI* edit, const CMyString& value, CMyString& shown)
{
    // `shown` is read back from the edit, so it holds only what the length limit let in: a
    // 120-character value in a 100-character field leaves 100 characters in `shown`.
    edit->SetText(value.GetString());
    shown = edit->GetText().GetData();
}

CMyString CUiSettingWnd::EditedText(const CControlUI* edit, const CMyString& shown, const CMyString& value)
{
    return options_window::EditedValue(CMyString(edit->GetText().GetData()), shown, value);
}

void CUiSettingWnd::ShowDurationWarning()
{
    // Shown only when the profile has a duration limit, the meeting lasts 41 minutes or more and
    // the warning switch is on. At 40 minutes nothing shows; at 41 the warning does.
    const bool show = !OptionsContext().Profile().HasNoDurationLimit() &&
                      m_apptDuration >= kMinutesBeforeWarning && m_durationWarning;
    // Without all three controls nothing is changed, not even the upgrade text.
    if (!m_ui.durationWarningLayout || !m_ui.needUpgrade || !m_ui.warningNotShow)
    {
        LOG_INFO << L"pDurationWarnLayout or m_linkNeedUpgrade or m_chkWarningNotShow is NULL";
        return;
    }
    m_ui.durationWarningLayout->SetVisible(show);
    m_ui.needUpgrade->SetVisible(show);
    m_ui.warningNotShow->SetVisible(show);
    m_upgradeInfo = OptionsContext().Config().GetUpgradeInfo();
    m_ui.needUpgrade->SetText(AccountLimitMarkup(m_upgradeInfo).GetString());
    // A contact's name as long as the service gives it takes more lines than the layout has room for:
    // the text and its strip grow with it.
    const int grown = FitTextHeight(m_ui.needUpgrade, m_ui.needUpgrade->GetFixedHeight());
    m_ui.durationWarningLayout->SetFixedHeight(m_ui.durationWarningLayout->GetFixedHeight() + grown);
}

void CUiSettingWnd::ShowSignedInUsers()
{
    if (!m_ui.signedInUsers)
        return;
    const CUserProfile& profile = OptionsContext().Profile();
    // When both are offered, the join-domains caption wins because it is set second; the box shows
    // when either is offered.
    if (profile.CanRequireSignedInUsers())
        m_ui.signedInUsers->SetText(OptionsString(kSignedInUsersStringId).GetString());
    if (profile.CanRestrictJoinDomains())
        m_ui.signedInUsers->SetText(OptionsString(kJoinDomainsStringId).GetString());
    m_ui.signedInUsers->SetVisible(profile.CanRequireSignedInUsers() || profile.CanRestrictJoinDomains());
    m_ui.signedInUsers->Selected(m_signedInUsersOnly);
    // The domains edit shows only when the box is checked and domain restriction is offered.
    SetVisible(m_ui.joinDomainsEdit, m_signedInUsersOnly && profile.CanRestrictJoinDomains());
}

void CUiSettingWnd::BuildScheduleForRow()
{
    // Without bosses or one of these controls nothing is built, and ShowScheduleForRow just hides
    // the row.
    if (m_hasBosses && m_ui.scheduleForPanel && m_ui.scheduleForName && m_ui.scheduleForHost)
    {
        RECT rect = m_ui.scheduleForHost->GetPos();
        const int bosses = static_cast<int>(m_bosses.size());
        DWORD style = kScheduleForComboStyle;
        // Only for the 2010 host kind: the box loses integral height, and its rect is stretched by
        // ScheduleForDropBottom so the drop list fits every boss.
        if (GetProductType() == ProductOutlook && GetOutlookVersionKind() == kOutlookVersionKind2010)
        {
            style = kScheduleForComboNoIntegralStyle;
            rect.bottom = ScheduleForDropBottom(rect.top, bosses);
        }
        CreateScaledComboBox(m_scheduleForCombo, GetHWND(), rect, L"CCB_ScheduleFor", style, 0, kScheduleForComboId);
        if (m_scheduleForCombo)
        {
            ::SendMessageW(m_scheduleForCombo.Get(), WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), TRUE);
            m_ui.scheduleForHost->SetWinObject(m_scheduleForCombo.Get());
        }
        // For an organizer who is a boss, or for an existing meeting, the user scheduled for goes
        // first. The matching boss is taken out, its name and personal ID are copied, and the
        // entry goes to the front. If no boss matches, the entry goes to the front as it is.
        if ((m_organizerIsBoss || m_meetingExists) && !m_scheduleFor.email.IsEmpty())
        {
            for (auto it = m_bosses.begin(); it != m_bosses.end(); ++it)
            {
                if (it->email.CompareNoCase(m_scheduleFor.email.GetString()) == 0)
                {
                    m_scheduleFor.displayName = it->displayName;
                    m_scheduleFor.pmi = it->pmi;
                    m_bosses.erase(it);
                    break;
                }
            }
            m_bosses.insert(m_bosses.begin(), m_scheduleFor);
        }
        if (m_scheduleForCombo)
        {
            const HWND combo = m_scheduleForCombo.Get();
            // The combo box lists a copy, so later changes to m_bosses do not move the items'
            // indices.
            m_scheduleForItems = m_bosses;
            FillScheduleForCombo(combo, m_scheduleForItems);
            ::SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), kScheduleForFieldHeight);
            ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
        }
    }
    ShowScheduleForRow();
}

void CUiSettingWnd::ShowScheduleForRow()
{
    // Editable only for a new meeting. An existing meeting shows the row only when someone was
    // scheduled for, and then the row is locked.
    const bool editable = m_hasBosses && !m_meetingExists;
    if (m_scheduleForCombo)
        ::EnableWindow(m_scheduleForCombo.Get(), editable);
    const bool visible = m_hasBosses && !(m_meetingExists && m_scheduleFor.email.IsEmpty());
    SetVisible(m_ui.scheduleForPanel, visible);
    SetVisible(m_ui.scheduleFor, visible);
    SetVisible(m_ui.scheduleForName, visible);
    SetVisible(m_ui.scheduleForHost, visible);
    if (m_ui.scheduleFor)
    {
        m_ui.scheduleFor->SetEnabled(editable);
        m_ui.scheduleFor->Selected(m_hasBosses && !m_scheduleFor.email.IsEmpty());
    }
}

void CUiSettingWnd::FreeScheduleForItems()
{
    // The combo's items are cleared before the vector they index into.
    if (m_scheduleForCombo)
        ::SendMessageW(m_scheduleForCombo.Get(), CB_RESETCONTENT, 0, 0);
    m_scheduleForItems.clear();
}

const BossInfo* CUiSettingWnd::ChosenScheduleForItem() const
{
    if (!m_scheduleForCombo)
        return nullptr;
    // CB_GETCURSEL gives a negative CB_ERR when nothing is selected, and the item data is checked
    // against the vector's size before it is used as an index.
    const LRESULT item = ::SendMessageW(m_scheduleForCombo.Get(), CB_GETCURSEL, 0, 0);
    if (item < 0)
        return nullptr;
    const LRESULT index = ::SendMessageW(m_scheduleForCombo.Get(), CB_GETITEMDATA, item, 0);
    if (index < 0 || static_cast<size_t>(index) >= m_scheduleForItems.size())
        return nullptr;
    return &m_scheduleForItems[static_cast<size_t>(index)];
}

void CUiSettingWnd::BuildTrackingRows()
{
    // Earlier rows are removed first, so a second run does not double them; each row gets its
    // index in m_trackingFields.
    RemoveTrackingRows();
    for (size_t i = 0; i < m_trackingFields.size(); ++i)
    {
        auto row = std::make_unique<CTrackingFieldRow>();
        row->Build(GetHWND(), m_font.Get(), m_ui.trackingPanel, m_trackingFields[i], static_cast<int>(i));
        m_trackingRows.push_back(std::move(row));
    }
    // The rows scroll within their panel past the bound of a growing list; what Continue leaves out of
    // the meeting's tracking fields is said after the panel, where it is read without scrolling it.
    options_window::BoundGrowingList(m_ui.trackingPanel);
    // The note is made only once. It goes right after the panel in its parent container, or into
    // the panel itself when the parent is not a container.
    if (!m_notes.leftOut && m_ui.trackingPanel)
    {
        auto* group = dynamic_cast<CContainerUI*>(m_ui.trackingPanel->GetParent());
        m_notes.leftOut = group ? AddWindowNote(group, group->GetItemIndex(m_ui.trackingPanel) + 1, kLeftOutNoteName,
                                                RECT{15, 4, 0, 4})
                                : AddWindowNote(m_ui.trackingPanel, -1, kLeftOutNoteName, RECT{15, 4, 0, 4});
    }
    // One empty control is added to the panel once, however many times the rows are rebuilt.
    if (!m_trackingSpacerAdded && m_ui.trackingPanel)
    {
        m_ui.trackingPanel->Add(new CControlUI);
        m_trackingSpacerAdded = true;
    }
}

void CUiSettingWnd::RemoveTrackingRows()
{
    for (auto& row : m_trackingRows)
        row->Remove();
    m_trackingRows.clear();
}

void CUiSettingWnd::UpdatePersonalMeetingCaption()
{
    CMyString chosen;
    CMyString candidate;
    // With schedule-for checked, the chosen boss's e-mail is looked up; otherwise the user's own
    // personal meeting ID is the candidate.
    if (m_ui.scheduleFor && m_ui.scheduleFor->IsSelected() && m_scheduleForCombo)
    {
        if (const BossInfo* boss = ChosenScheduleForItem())
            chosen = boss->email;
    }
    else
    {
        candidate = OptionsContext().Config().GetPersonalMeetingId();
    }
    // The boss is found by e-mail in m_bosses, not by combo index, because the list and the items
    // can differ in order. With no boss chosen nothing matches, and the candidate stays empty.
    if (m_hasBosses)
    {
        for (const BossInfo& boss : m_bosses)
        {
            if (!chosen.IsEmpty() && boss.email.CompareNoCase(chosen.GetString()) == 0)
            {
                candidate = boss.pmi;
                break;
            }
        }
    }
    // An empty candidate or caption leaves the box's text as it was. Otherwise the number is kept
    // and the text rebuilt from the caption.
    if (!candidate.IsEmpty() && !m_personalMeetingCaption.IsEmpty() && m_ui.personalMeeting)
    {
        m_personalMeetingNumber = candidate;
        m_ui.personalMeeting->SetText(PersonalMeetingText(m_personalMeetingCaption, candidate).GetString());
    }
}
