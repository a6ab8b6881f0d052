#pragma once

// The meeting options window: the options of one meeting (CMeetingOptionsData) shown in the layout of
// the resource library, with the schedule-for combo box and the tracking-field rows it makes itself,
// sized to what the user's profile and the meeting client offer.
//
//     CUiSettingWnd window(ownerJson);
//     window.SetData(options);
//     window.SetMeetingKey(key);
//     if (window.IsShowSetting() && window.ShowModal(parent) == 1)
//         window.GetData(options);
//
// Each change the user makes is answered at once (SettingWindowEvents.cpp): rows shown or hidden, the
// rules that tie options together, and the check that enables Continue (SettingWindowValidation.cpp).
// Continue takes the choices back from the controls, stores the switches and, when the user asks for
// it, saves the options as the user's defaults (the password sealed); Cancel stores nothing.

#include "options/window/BuddySelectBoxUI.h"
#include "options/window/BuddySelectHandler.h"
#include "options/window/CountrySinks.h"
#include "options/window/MeetingOptionsData.h"
#include "options/window/SelectCountries.h"
#include "options/window/TrackingFieldRow.h"
#include "options/window/TypedHosts.h"
#include "options/window/WindowNote.h"
#include "platform/atl/GdiHandles.h"
#include "uitoolkit/controls/ButtonUI.h"
#include "uitoolkit/controls/LabelUI.h"
#include "uitoolkit/controls/OptionUI.h"
#include "uitoolkit/controls/TextUI.h"
#include "uitoolkit/controls/WinObjectUI.h"
#include "uitoolkit/core/ContainerUI.h"
#include "uitoolkit/core/DialogBuilder.h"
#include "uitoolkit/core/GridLayouts.h"
#include "uitoolkit/core/PaintManagerUI.h"
#include "uitoolkit/core/WindowWnd.h"

#include <map>
#include <memory>
#include <vector>

// The layout of the window in the resource library.
constexpr unsigned kSettingWindowLayoutId = 101;
// The window's title, also the caption of the message boxes it shows.
constexpr unsigned kSettingWindowTitleStringId = 101;
// The control id of the schedule-for combo box.
constexpr int kScheduleForComboId = 50000;
// The names of the notes the window makes itself: why Continue is off, the people picker full, the
// meeting's tracking fields Continue leaves out.
constexpr wchar_t kContinueNoteName[] = L"note_continue";
constexpr wchar_t kHostsFullNoteName[] = L"note_hosts_full";
constexpr wchar_t kLeftOutNoteName[] = L"note_left_out";

// The bottom of the schedule-for combo box whose list shows every boss, where the box has no integral
// height (the add-in in the 2010 host).
LONG ScheduleForDropBottom(LONG top, int bosses);

class CUiSettingWnd : public UiKit::CWindowWnd,
                      public UiKit::INotifyUI,
                      public UiKit::IDialogBuilderCallback,
                      public ICountrySelectionDoneSink,
                      public CMeetingOptionsData
{
public:
    explicit CUiSettingWnd(const CMyString& organizer);
    ~CUiSettingWnd() override;

    // 1 by Continue, 2 by Cancel, otherwise the code of the close (0 from the system close command).
    int ShowModal(HWND parent);
    // ShowModal's window, centred, without the modal loop.
    HWND CreateOptionsWindow(HWND parent);

    LPCWSTR GetWndClassName() const override { return L"UIMainFrame"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    virtual LRESULT OnCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    void Notify(UiKit::TNotifyUI& msg) override;
    UiKit::CControlUI* CreateControl(LPCWSTR pstrClass) override;
    void OnBuildComplete(UiKit::CControlUI*, UiKit::STRINGorID) override {}

    // Shows the option values in the controls.
    void UpdateDataToUI();
    // Takes the user's choices back from the controls.
    void UpdateDataFromUI();
    // Enables Continue exactly when what the controls hold can be used.
    void Validate();
    // The country picker's choice: the selected countries and whether toll-free numbers are included.
    void OnCountrySelectionDone(const std::vector<CMyString>& selectedCodes, bool includeTollFree) override;

    UiKit::CPaintManagerUI& GetPaintManager() { return m_pm; }
    HWND GetScheduleForCombo() const { return m_scheduleForCombo.Get(); }
    const std::vector<std::unique_ptr<CTrackingFieldRow>>& GetTrackingRows() const { return m_trackingRows; }
    HFONT GetWindowFont() const { return m_font.Get(); }
    CBuddySelectBoxUI* GetPeoplePicker() const { return m_ui.peoplePicker; }
    CSelectCountries* GetCountryPicker() const { return m_countryPicker.get(); }

    // The layout operations the window runs again after a change.
    void ShowRecordingOptions();
    void ShowCountryDigest(bool show);
    void FitMeetingGroupHeight();
    void ArrangeAudioGroup();
    void FitWindowHeight();

private:
    struct Controls
    {
        UiKit::CControlUI* videoGroup = nullptr;
        UiKit::COptionUI* hostVideoOn = nullptr;
        UiKit::COptionUI* hostVideoOff = nullptr;
        UiKit::COptionUI* attendeeVideoOn = nullptr;
        UiKit::COptionUI* attendeeVideoOff = nullptr;
        UiKit::CControlUI* audioGroup = nullptr;
        UiKit::COptionUI* audioTelephony = nullptr;
        UiKit::COptionUI* audioVoip = nullptr;
        UiKit::COptionUI* audioBoth = nullptr;
        UiKit::COptionUI* audioThirdParty = nullptr;
        UiKit::CControlUI* thirdPartyEdit = nullptr;
        UiKit::CTileLayoutUI* audioLayout = nullptr;
        UiKit::CControlUI* meetingGroup = nullptr;
        UiKit::COptionUI* password = nullptr;
        UiKit::CControlUI* passwordEdit = nullptr;
        UiKit::COptionUI* joinBeforeHost = nullptr;
        UiKit::COptionUI* muteOnEntry = nullptr;
        UiKit::COptionUI* personalMeeting = nullptr;
        UiKit::COptionUI* signedInUsers = nullptr;
        UiKit::CControlUI* joinDomainsEdit = nullptr;
        UiKit::CControlUI* recordingPanel = nullptr;
        UiKit::COptionUI* autoRecord = nullptr;
        UiKit::COptionUI* localRecord = nullptr;
        UiKit::COptionUI* cloudRecord = nullptr;
        UiKit::CContainerUI* trackingPanel = nullptr;
        UiKit::CButtonUI* continueButton = nullptr;
        UiKit::CButtonUI* cancelButton = nullptr;
        UiKit::COptionUI* saveAndHide = nullptr;
        UiKit::CControlUI* alternateHostPanel = nullptr;
        UiKit::CLabelUI* alternateHostLabel = nullptr;
        UiKit::COptionUI* urlInLocation = nullptr;
        UiKit::CControlUI* countrySelector = nullptr;
        UiKit::CTextUI* countryDigest = nullptr;
        UiKit::CTextUI* countryLink = nullptr;
        UiKit::CControlUI* durationWarningLayout = nullptr;
        UiKit::CLabelUI* durationWarning = nullptr;
        UiKit::CTextUI* needUpgrade = nullptr;
        UiKit::COptionUI* warningNotShow = nullptr;
        UiKit::CControlUI* scheduleForPanel = nullptr;
        UiKit::COptionUI* scheduleFor = nullptr;
        UiKit::CLabelUI* scheduleForName = nullptr;
        UiKit::CWinObjectUI* scheduleForHost = nullptr;
        UiKit::CContainerUI* rootPanel = nullptr;
        CBuddySelectBoxUI* peoplePicker = nullptr;
        UiKit::CRichEditUI* peopleEdit = nullptr;
    };

    // The notes the window makes itself (WindowNote.h), each in the place it speaks of.
    struct Notes
    {
        // Why Continue is off, above the buttons.
        UiKit::CTextUI* continueOff = nullptr;
        // The alternative hosts a meeting takes at most, below the people picker once it is full.
        UiKit::CTextUI* hostsFull = nullptr;
        // The meeting's tracking fields Continue leaves out, after the tracking rows.
        UiKit::CTextUI* leftOut = nullptr;
    };

    // The first reason Continue is off and the field it speaks of (null: none in particular).
    struct Blocker
    {
        CMyString reason;
        UiKit::CControlUI* field = nullptr;
    };

    // The texts the edits were given, as they hold them. An edit whose layout takes fewer characters
    // than the option's value holds less; the value is kept whole unless the user changes the edit.
    struct ShownTexts
    {
        CMyString thirdPartyAudio;
        CMyString password;
        CMyString joinDomains;
        int audioOption = -1;
    };

    // Marks the window's own changes of its controls while it lives.
    class CShowingValues
    {
    public:
        explicit CShowingValues(bool& flag) : m_flag(flag), m_previous(flag) { flag = true; }
        ~CShowingValues() { m_flag = m_previous; }
        CShowingValues(const CShowingValues&) = delete;
        CShowingValues& operator=(const CShowingValues&) = delete;

    private:
        bool& m_flag;
        bool m_previous;
    };

    void OnCreate();
    void BindControls();
    void ShowDurationWarning();
    // The rich edits report their changes; the domains' edit keeps one line and prompts for its text.
    void SetUpRichEdits();
    // Each text field takes no more than a meeting's options may hold.
    void LimitTextFields();
    // Puts the value into the edit and notes what the edit holds of it.
    static void ShowText(UiKit::CControlUI* edit, const CMyString& value, CMyString& shown);
    // The edit's text, or the value it was given when the user left it as shown.
    static CMyString EditedText(const UiKit::CControlUI* edit, const CMyString& shown, const CMyString& value);
    void ShowSignedInUsers();
    void BuildScheduleForRow();
    void ShowScheduleForRow();
    void BuildTrackingRows();
    void RemoveTrackingRows();
    void UpdatePersonalMeetingCaption();
    void ShowAudioOptions();
    void ApplyPasswordRule();
    void FreeScheduleForItems();
    // The boss of the schedule-for combo box's selected item; null without one.
    const BossInfo* ChosenScheduleForItem() const;
    void ReadRecordingChoice();

    // The user's changes.
    void OnSelectChanged(UiKit::CControlUI* sender);
    void OnTextChanged(UiKit::CControlUI* sender);
    void OnLink(UiKit::CControlUI* sender);
    void OnPasswordBox();
    void OnHostVideoOff();
    void OnAudioChange();
    void OnPersonalMeetingBox();
    void OnSignedInBox();
    void OnRecordingBox();
    void OnCancel();
    // Whether the controls Validate checks are there.
    bool HasCheckedControls() const;
    // The checks of Validate, in order: each gives why Continue is off, or nothing.
    Blocker FindBlocker() const;
    Blocker HalfCharacterBlocker() const;
    Blocker PasswordBlocker() const;
    Blocker JoinDomainsBlocker() const;
    Blocker ThirdPartyAudioBlocker() const;
    Blocker AlternateHostsBlocker() const;
    Blocker TrackingRowsBlocker() const;
    // Shows the blocker's reason and marks its field.
    void ShowBlocker(const Blocker& blocker);
    void MakeNotes();
    // Person elements the product will not send are marked with the reason; the note below the picker
    // says when it is full.
    void MarkAlternateHosts();
    // The people picker's panel takes the height of the picker's rows and its note; the group and the
    // window follow when that changed.
    void FitAlternateHostPanel();
    bool IsPeoplePickerFull() const;
    void SetUpPeoplePicker();
    // The complete pieces of the picker's text that are e-mail addresses become person elements;
    // lastPieceComplete: the piece after the last ";" counts too.
    void TakeTypedAlternateHosts(bool lastPieceComplete);
    // The picker's text read as TakeTypedAlternateHosts takes it (TypedHosts.h).
    std::vector<CTypedHost> ReadTypedAlternateHosts(bool lastPieceComplete) const;
    // False when the element could not be added (the picker is full).
    bool AddPersonElement(const CMyString& email);
    void ShowAlternateHosts();
    void ReadAlternateHosts();
    void OpenCountryPicker();
    bool IsCountryPickerShown() const;
    void CloseCountryPicker();
    // Continue: the show switch, the duration warning's switch, the user scheduled for, the choices
    // and, when asked for, the options saved as the user's defaults; then the window closes with 1.
    void OnContinue();
    void SaveAsDefaults();

    UiKit::CPaintManagerUI m_pm;
    // After the paint manager: goes first.
    std::unique_ptr<CBuddySelectHandler> m_buddyHandler;
    std::unique_ptr<CSelectCountries> m_countryPicker;
    Controls m_ui;
    CFontHandle m_font;
    CWindowHandle m_scheduleForCombo;
    // The bosses as the combo box lists them, each item's data its place here. The list of bosses is
    // filled again (and sorted anew) when the user leaves the personal meeting; the items stay.
    std::vector<BossInfo> m_scheduleForItems;
    std::vector<std::unique_ptr<CTrackingFieldRow>> m_trackingRows;
    bool m_trackingSpacerAdded = false;
    bool m_meetingExists = false;
    // While the window itself puts values into its controls, their notifications are not the user's.
    bool m_showingValues = false;
    ShownTexts m_shown;
    Notes m_notes;
    // The border colours the layout gave the fields a blocker marks.
    std::map<UiKit::CControlUI*, DWORD> m_fieldBorders;
    UiKit::CControlUI* m_markedField = nullptr;
    CMyString m_personalMeetingCaption;
    int m_audioGroupHeight = 140;
    int m_thirdPartyEditHeight = 85;
};
