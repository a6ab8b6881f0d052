// The meeting options window's display: which sections and controls are visible and enabled for each
// capability gate and profile, the texts from the resource library's strings, the tracking-field rows
// built from the profile's fields, the schedule-for row, the audio group's arrangement, the heights the
// window fits itself to, and Continue and Cancel.

#include "options/window/SettingWindow.h"
#include "options/window/UiLanguage.h"
#include "options/window/tests/ModalTestSupport.h"
#include "options/window/tests/OptionsTestSupport.h"
#include "options/window/tests/SettingWindowFixture.h"
#include "records/ServiceLimits.h"
#include "support/ProcessUser.h"
#include "testing/UiTestWindow.h"
#include "uitoolkit/controls/NativeEditUI.h"
#include "uitoolkit/controls/RichEditUI.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace options_testing;
using namespace UiKit;

namespace
{

// Each case sets the profile and the capability flags before Open, so the window it opens reflects
// both. The cases show which controls follow the client's gates and which follow the account. With
// flags 0, the signed-in-user, PMI and third-party audio controls still show, because they follow
// the profile. With kAllGates but an empty profile, mute on entry still shows while those
// account-driven controls are hidden.
TEST_F(SettingWindowTest, EachGateShowsItsSection)
{
    // Fields per case: name labels failures, flags are the capability bits, everything picks
    // Everything() over a default ProfileSetup, and shown and hidden list control names to check.
    struct Case
    {
        const char* name;
        int flags;
        bool everything;
        std::vector<const wchar_t*> shown;
        std::vector<const wchar_t*> hidden;
    };
    const Case cases[] = {
        {"all gates", kAllGates, true,
         {L"chk_muteuponentry", L"panel_alternatehost", L"panel_country_selector", L"chk_auto_record",
          L"chk_signedinuser", L"chk_schedulewithpmi",
          L"radiobtn_audio_both", L"radiobtn_audio_3rd", L"chk_url_in_location"},
         {L"panel_auto_record", L"layout_durationWarning", L"panel_schedulefor"}},
        {"client offers nothing", 0, true,
         {L"chk_signedinuser", L"chk_schedulewithpmi", L"radiobtn_audio_3rd"},
         {L"chk_muteuponentry", L"panel_alternatehost", L"panel_country_selector", L"chk_auto_record",
          L"radiobtn_local_record"}},
        {"account offers nothing", kAllGates, false,
         {L"chk_muteuponentry", L"chk_joinbeforehost", L"chk_password"},
         {L"panel_alternatehost", L"panel_country_selector", L"chk_auto_record", L"chk_signedinuser",
          L"chk_schedulewithpmi", L"radiobtn_audio_3rd"}},
    };
    for (const Case& c : cases)
    {
        // All cases share the same assertions inside the loop, so the trace names the case a
        // failure belongs to.
        SCOPED_TRACE(c.name);
        UseProfile(c.everything ? Everything() : ProfileSetup());
        m_capabilities.Set(c.flags);
        Open();
        for (const wchar_t* name : c.shown)
            EXPECT_TRUE(Shown(name)) << testing::PrintToString(std::wstring(name));
        for (const wchar_t* name : c.hidden)
            EXPECT_FALSE(Shown(name)) << testing::PrintToString(std::wstring(name));
    }
}

// The same window is opened under three profiles, and the recording and signed-in texts change
// with which recording kinds and bits the profile grants.
TEST_F(SettingWindowTest, TextsComeFromTheStrings)
{
    UseProfile(Everything());
    m_capabilities.Set(kAllGates);
    Open();
    EXPECT_EQ(L"Record the meeting automatically", Text(L"chk_auto_record"));
    EXPECT_EQ(L"On this computer", Text(L"radiobtn_local_record"));
    EXPECT_EQ(L"In the cloud", Text(L"radiobtn_cloud_record"));
    EXPECT_EQ(L"Only signed-in users of these domains can join", Text(L"chk_signedinuser")) << "the later text wins";
    EXPECT_EQ(L"Alternative hosts:", Text(L"lb_alternatehost"));
    EXPECT_EQ(L"{f 1}{a}Edit{/a}{/f}", Text(L"link_country_select"));
    EXPECT_EQ(L"Meetings with three or more participants end after 40 minutes.", Text(L"lb_durationWarning"));
    EXPECT_EQ(L"Use Personal Meeting ID 987-654-321", Text(L"chk_schedulewithpmi"));

    ProfileSetup cloudOnly;
    // Only the cloud bit is granted, so there is a single recording kind: the checkbox text names
    // the cloud and the cloud radio button is hidden.
    cloudOnly.wordA = Bit(bits::kCloudRecordingAllowed) | Bit(bits::kRequireSignedInUsers);
    UseProfile(cloudOnly);
    Open();
    EXPECT_EQ(L"Record the meeting automatically in the cloud", Text(L"chk_auto_record"));
    EXPECT_FALSE(Shown(L"radiobtn_cloud_record"));
    // Without the domains part of the profile, the signed-in text is the short form.
    EXPECT_EQ(L"Only signed-in users can join", Text(L"chk_signedinuser"));

    ProfileSetup localOnly;
    localOnly.wordA = Bit(bits::kLocalRecordingAllowed);
    UseProfile(localOnly);
    // Local recording is the only kind, and the meeting's JSON turns it on, so the text names this
    // computer and the box comes checked.
    Open(WindowSpec{"{\"enableAutoRecordingLocal\":true}"});
    EXPECT_EQ(L"Record the meeting automatically on this computer", Text(L"chk_auto_record"));
    EXPECT_TRUE(Selected(L"chk_auto_record"));
}

// Each text field takes no more than a meeting's options may hold (the limits table), set before its
// text goes in; the profile's texts at those limits show whole, and what the window holds is taken
// again. The password edit keeps its layout's ten characters. A screen reader names the people
// picker's edit after its label.
TEST_F(SettingWindowTest, TextFieldsAreLimitedAndThePeoplePickerIsNamed)
{
    // The limits are cast to size_t so they compare directly with std::string sizes; the profile's
    // texts are then built exactly at those limits.
    const size_t audioLimit = static_cast<size_t>(service_limits::kThirdPartyAudio);
    const size_t domainsLimit = static_cast<size_t>(service_limits::kJoinDomains);
    ProfileSetup profile = Everything();
    profile.config["thirdPartyAudio"] = std::string(audioLimit, 'd');
    profile.config["use3rdPartyAsDefaultAudio"] = true;
    // The signed-in default bit is added so the signed-in option starts on and the domains edit is
    // filled from joinDomains.
    profile.wordA |= Bit(bits::kSignedInUsersDefault);
    profile.joinDomains = std::string(domainsLimit, 'e');
    UseProfile(profile);
    m_capabilities.Set(kAllGates);
    Open();
    // A dynamic_cast yields null if a control is missing or of another type, and the assertion
    // after it stops before any dereference.
    auto* thirdParty = dynamic_cast<CRichEditUI*>(Find(L"edit_3rdPartyAudio"));
    auto* domains = dynamic_cast<CRichEditUI*>(Find(L"edit_siuwsd"));
    auto* password = dynamic_cast<CNativeEditUI*>(Find(L"edit_pwd"));
    ASSERT_TRUE(thirdParty && domains && password);
    EXPECT_EQ(service_limits::kThirdPartyAudio, thirdParty->GetLimitText());
    EXPECT_EQ(service_limits::kJoinDomains, domains->GetLimitText());
    EXPECT_EQ(10u, password->GetMaxChar());
    EXPECT_TRUE(Selected(L"radiobtn_audio_3rd"));
    EXPECT_EQ(audioLimit, Text(L"edit_3rdPartyAudio").size());
    EXPECT_EQ(domainsLimit, Text(L"edit_siuwsd").size());
    // GetData writes the window's options as JSON; the full-length texts come back under
    // thirdPartyAudio and restrictJoinDomains.
    CMyString data;
    m_window->GetData(data);
    const Json::Value options = ParsedJson(data);
    EXPECT_EQ(audioLimit, options["thirdPartyAudio"].asString().size());
    EXPECT_EQ(domainsLimit, options["restrictJoinDomains"].asString().size());
    EXPECT_EQ(S_OK, CUiSettingWnd(CMyString("")).SetData(data)) << "what the window holds is taken again";

    // The accessibility prefix name is the label text with a trailing space appended.
    CBuddySelectBoxUI* picker = m_window->GetPeoplePicker();
    ASSERT_TRUE(picker && picker->GetEdit());
    CAccProxyObject* proxy = picker->GetEdit()->GetAccProxyObject();
    ASSERT_NE(nullptr, proxy);
    EXPECT_EQ(L"Alternative hosts: ", std::wstring(proxy->GetPrefixName().GetData()));
}

// Each option in the JSON maps to a control. audioOption 3 selects the third-party radio button,
// and enableParticipantsVideo false selects the attendee-video-off button.
TEST_F(SettingWindowTest, OptionValuesAreShown)
{
    UseProfile(Everything());
    m_capabilities.Set(kAllGates);
    Open(WindowSpec{"{\"enableHostVideo\":true,\"enableParticipantsVideo\":false,\"audioOption\":3,"
                    "\"enableJBH\":true,\"muteOnEntry\":true,\"usePMI\":true,\"meetingPassword\":\"123\","
                    "\"isSignedInUsersMeetingOn\":true,\"enableAutoRecordingCloud\":true}"});
    EXPECT_TRUE(Selected(L"radiobtn_hostvideoon"));
    EXPECT_FALSE(Selected(L"radiobtn_hostvideooff"));
    EXPECT_TRUE(Selected(L"radiobtn_attendeevideooff"));
    EXPECT_TRUE(Selected(L"radiobtn_audio_3rd"));
    EXPECT_FALSE(Selected(L"radiobtn_audio_both"));
    EXPECT_TRUE(Selected(L"chk_joinbeforehost"));
    EXPECT_TRUE(Selected(L"chk_muteuponentry"));
    EXPECT_TRUE(Selected(L"chk_schedulewithpmi"));
    EXPECT_TRUE(Selected(L"chk_password"));
    EXPECT_TRUE(Selected(L"chk_signedinuser"));
    EXPECT_TRUE(Selected(L"chk_auto_record"));
    EXPECT_TRUE(Selected(L"radiobtn_cloud_record"));
    EXPECT_TRUE(Shown(L"panel_auto_record")) << "both kinds offered and the box checked";
    EXPECT_FALSE(Shown(L"panel_country_selector")) << "3rd-party audio has no dial-in numbers";
}

// With kPasswordForJbhPmi in wordB, turning on both join before host and the PMI forces the
// password box on and locks it. With the PMI off, the box is enabled and stays unchecked, since
// the meeting has no password.
TEST_F(SettingWindowTest, ThePasswordIsRequiredForJoinBeforeHostOnThePersonalMeeting)
{
    ProfileSetup profile = Everything();
    profile.wordB = Bit(bits::kPasswordForJbhPmi);
    UseProfile(profile);
    Open(WindowSpec{"{\"enableJBH\":true,\"usePMI\":true}"});
    EXPECT_TRUE(Selected(L"chk_password"));
    EXPECT_FALSE(Enabled(L"chk_password"));

    Open(WindowSpec{"{\"enableJBH\":true,\"usePMI\":false}"});
    EXPECT_FALSE(Selected(L"chk_password"));
    EXPECT_TRUE(Enabled(L"chk_password"));
}

// One or two countries are listed by name; from three on, the first is named with a count of the
// rest ("United States and 2 more"). An empty list leaves the digest blank.
TEST_F(SettingWindowTest, TheCountryDigestNamesTheSelectedCountries)
{
    UseProfile(Everything());
    m_capabilities.Set(kCapabilityDialinCountries);
    struct Case
    {
        const char* countries;
        const wchar_t* digest;
    };
    const Case cases[] = {
        {"[\"DE\"]", L"Germany"},
        {"[\"DE\",\"FR\"]", L"Germany, France"},
        {"[\"US\",\"DE\",\"FR\"]", L"United States and 2 more"},
        {"[]", L""},
    };
    for (const Case& c : cases)
    {
        // audioOption 2 is used so the country panel is shown; the selected countries are spliced
        // into the JSON for each case.
        const std::string settings =
            std::string("{\"audioOption\":2,\"availableDialinCountry\":{\"selectedCountries\":") + c.countries + "}}";
        Open(WindowSpec{settings.c_str()});
        EXPECT_TRUE(Shown(L"panel_country_selector"));
        EXPECT_EQ(c.digest, Text(L"country_digest")) << c.countries;
    }
    // audioOption 1 is the computer-only case, which hides the panel.
    Open(WindowSpec{"{\"audioOption\":1}"});
    EXPECT_FALSE(Shown(L"panel_country_selector")) << "computer audio only";
}

// The default ProfileSetup counts as duration-limited, which the unlimited case below switches
// off. The case pair brackets the threshold: a 40-minute appointment shows no strip, a 41-minute
// one shows it along with its do-not-show checkbox.
TEST_F(SettingWindowTest, TheDurationStripShowsFrom41MinutesForLimitedAccounts)
{
    ProfileSetup limited;
    Json::Value upgrade;
    upgrade["isShowUpgradeLink"] = 0;
    upgrade["contactName"] = "Dana {b}Admin";
    upgrade["contactEmail"] = "dana@example.com";
    limited.config["upgradeInfo"] = upgrade;
    UseProfile(limited);
    struct Case
    {
        const char* appointment;
        bool shown;
    };
    for (const Case& c : {Case{"{\"duration\":\"40\"}", false}, Case{"{\"duration\":\"41\"}", true}})
    {
        WindowSpec setup;
        setup.appointment = c.appointment;
        Open(setup);
        EXPECT_EQ(c.shown, Shown(L"layout_durationWarning")) << c.appointment;
        EXPECT_EQ(c.shown, Shown(L"chk_warningNotShow")) << c.appointment;
    }
    // Braces in the contact name come out wrapped as <{> and <}>, so they are shown as text rather
    // than taken as markup.
    EXPECT_EQ(L"Your account limits meetings to 40 minutes. To schedule longer meetings, contact "
              L"{a mailto:dana@example.com}Dana <{>b<}>Admin{/a}",
              Text(L"lb_needUpgrade"));

    // With this switch at 0, even a 90-minute meeting hides the strip. It is set back to 1 before
    // the unlimited case, so that case's hiding comes from durationLimited alone.
    m_environment.SetSwitch(L"warning_151", 0);
    WindowSpec setup;
    setup.appointment = "{\"duration\":\"90\"}";
    Open(setup);
    EXPECT_FALSE(Shown(L"layout_durationWarning")) << "the user turned the warning off";

    ProfileSetup unlimited;
    unlimited.durationLimited = false;
    UseProfile(unlimited);
    m_environment.SetSwitch(L"warning_151", 1);
    Open(setup);
    EXPECT_FALSE(Shown(L"layout_durationWarning"));
}

// The account's limit and whom to ask are longer than one line of the strip: they wrap, and the
// contact's link is painted inside the text's place.
TEST_F(SettingWindowTest, TheLimitAndTheContactWrapInsideTheStrip)
{
    // This case checks layout, so it needs a long enough appointment to show the strip and a
    // contact that makes the text wrap.
    ProfileSetup limited;
    Json::Value upgrade;
    upgrade["isShowUpgradeLink"] = 0;
    upgrade["contactName"] = "Dana Admin";
    upgrade["contactEmail"] = "dana@example.com";
    limited.config["upgradeInfo"] = upgrade;
    UseProfile(limited);
    WindowSpec setup;
    setup.appointment = "{\"duration\":\"60\"}";
    Open(setup);
    ::ShowWindow(m_window->GetHWND(), SW_SHOW);
    ::InvalidateRect(m_window->GetHWND(), nullptr, FALSE);
    ::UpdateWindow(m_window->GetHWND());
    // The window is shown and painted synchronously first, so the label's link rectangles are
    // computed before they are read.
    auto* text = dynamic_cast<CTextUI*>(Find(L"lb_needUpgrade"));
    ASSERT_TRUE(text && text->IsVisible());
    ASSERT_EQ(1, text->GetLinkItemCount()) << "the contact's link is painted";
    const RECT place = text->GetPos();
    const RECT link = *text->GetLinkRect(0);
    EXPECT_GT(link.right, link.left);
    EXPECT_LE(link.right, place.right) << "not cut at the right edge";
    EXPECT_LE(link.bottom, place.bottom) << "its line lies inside the text's place";
    // A link top more than 4 units below the text's top means it did not land on the first line.
    EXPECT_GT(link.top, place.top + 4) << "on the second line";
}

// A contact without a name is named by the address; without either, the limit stands alone rather
// than a sentence that ends in "contact".
TEST_F(SettingWindowTest, AContactWithoutANameOrAddressLeavesNoDanglingSentence)
{
    // Two cases: an address without a name, where the address is used as the link text, and
    // neither, where only the limit sentence remains.
    struct Case
    {
        const char* name;
        const char* email;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"", "dana@example.com",
         L"Your account limits meetings to 40 minutes. To schedule longer meetings, contact "
         L"{a mailto:dana@example.com}dana@example.com{/a}"},
        {"", "", L"Your account limits meetings to 40 minutes."},
    };
    for (const Case& c : cases)
    {
        ProfileSetup limited;
        Json::Value upgrade;
        upgrade["isShowUpgradeLink"] = 0;
        upgrade["contactName"] = c.name;
        upgrade["contactEmail"] = c.email;
        limited.config["upgradeInfo"] = upgrade;
        UseProfile(limited);
        WindowSpec setup;
        setup.appointment = "{\"duration\":\"60\"}";
        Open(setup);
        EXPECT_EQ(c.text, Text(L"lb_needUpgrade")) << c.email;
    }
}

// Options are split at the exact three-caret separator, so the single caret in the third option
// survives. Leading blanks are dropped. The project field takes the meeting's value, while the
// cost field has none and starts empty.
TEST_F(SettingWindowTest, TrackingRowsAreBuiltFromTheProfilesFields)
{
    ProfileSetup profile;
    profile.trackingFields = {{"cost", "Cost centre", "Sales^^^ Marketing^^^R^D", true},
                              {"project", "Project", "Apollo", false}};
    UseProfile(profile);
    Open(WindowSpec{"{\"trackingFields\":[{\"id\":\"project\",\"mtValue\":\"Gemini\"}]}"});
    const auto& rows = m_window->GetTrackingRows();
    ASSERT_EQ(2u, rows.size());

    const HWND cost = rows[0]->GetCombo();
    ASSERT_TRUE(::IsWindow(cost));
    EXPECT_EQ(kTrackingFieldComboId, ::GetDlgCtrlID(cost));
    // Three choices come from splitting the cost field's option string.
    ASSERT_EQ(3, ::SendMessageW(cost, CB_GETCOUNT, 0, 0));
    const wchar_t* offered[] = {L"Sales", L"Marketing", L"R^D"};
    for (int i = 0; i < 3; ++i)
    {
        // The buffer is zeroed and 64 wide, which is enough for the short options read with
        // CB_GETLBTEXT.
        wchar_t item[64] = {};
        ::SendMessageW(cost, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
        EXPECT_STREQ(offered[i], item) << "split at the exact separator, leading blanks dropped";
    }
    EXPECT_EQ(nullptr, rows[0]->GetOptionalHint()) << "a required field has no hint";
    ASSERT_NE(nullptr, rows[1]->GetOptionalHint());
    EXPECT_STREQ(L"(optional)", rows[1]->GetOptionalHint()->GetText().GetData());
    wchar_t shown[64] = {};
    ::GetWindowTextW(rows[1]->GetCombo(), shown, 64);
    EXPECT_STREQ(L"Gemini", shown) << "the meeting's value";

    // A required field is satisfied by a choice or by a typed text that is not blank.
    EXPECT_FALSE(rows[0]->Check());
    ::SetWindowTextW(cost, L"   ");
    // A blank-only typed text still counts as empty.
    EXPECT_FALSE(rows[0]->Check());
    ::SetWindowTextW(cost, L" Ops ");
    // A padded but non-blank text satisfies the field.
    EXPECT_TRUE(rows[0]->Check());
    ::SetWindowTextW(cost, L"");
    ::SendMessageW(cost, CB_SETCURSEL, 1, 0);
    // With the edit text cleared, choosing index 1 satisfies the field, and ReadBack returns that
    // choice's text.
    EXPECT_TRUE(rows[0]->Check());
    EXPECT_TRUE(rows[1]->Check()) << "optional";

    TrackingFieldInfo read;
    rows[0]->ReadBack(read);
    EXPECT_EQ(L"Marketing", W(read.mtValue));
    EXPECT_EQ(L"cost", W(read.id));

    // Removal takes the combo box and the row's controls away.
    auto* panel = dynamic_cast<CContainerUI*>(Find(L"panel_tracking"));
    ASSERT_NE(nullptr, panel);
    // Removing a row lowers the tracking panel's child count by exactly one, so the row's controls
    // sit in one child of the panel.
    const int before = panel->GetCount();
    rows[0]->Remove();
    EXPECT_FALSE(::IsWindow(cost));
    EXPECT_EQ(before - 1, panel->GetCount());
}

TEST_F(SettingWindowTest, TheMeetingGroupTakesTheHeightOfItsVisibleRows)
{
    UseProfile(ProfileSetup());
    Open();
    // Title and password, join before host, the link in the location.
    EXPECT_EQ(60 + 30 + 30, Find(L"group_meetingOption")->GetFixedHeight());

    ProfileSetup profile = Everything();
    profile.trackingFields = {{"cost", "Cost centre", "A", true}};
    UseProfile(profile);
    m_capabilities.Set(kAllGates);
    Open(WindowSpec{"{\"enableAutoRecordingLocal\":true}"});
    // The rows are counted from what is shown rather than fixed, so the expected height follows
    // the profile. With at least 7 rows, the height is at least 60 + 210 + 56 + 46 = 372.
    int rows = 0;
    for (const wchar_t* name : {L"chk_joinbeforehost", L"chk_muteuponentry", L"chk_schedulewithpmi", L"chk_signedinuser",
                                L"edit_siuwsd", L"chk_auto_record", L"panel_auto_record", L"chk_url_in_location"})
        rows += Shown(name) ? 1 : 0;
    EXPECT_GE(rows, 7);
    EXPECT_EQ(60 + 30 * rows + 56 + 46, Find(L"group_meetingOption")->GetFixedHeight()) << "alternative hosts, a tracking row";
}

TEST_F(SettingWindowTest, TheAudioGroupArrangesTheOptionsShown)
{
    // With every audio option offered, the tiles use 2 columns and a 60-unit height, and the group
    // is 56 plus one 30-unit row.
    ProfileSetup four = Everything();
    UseProfile(four);
    Open(WindowSpec{"{\"audioOption\":1}"});
    auto* tiles = dynamic_cast<CTileLayoutUI*>(Find(L"audioLayout"));
    ASSERT_NE(nullptr, tiles);
    EXPECT_EQ(2, tiles->GetColumns());
    EXPECT_EQ(60, tiles->GetFixedHeight());
    EXPECT_EQ(56 + 30, Find(L"group_audioOption")->GetFixedHeight());

    struct Case
    {
        LANGID language;
        int padding;
    };
    // Only the radio button's left padding varies by UI language, 100 or 130; the three-column
    // layout and its 120-unit item width do not.
    for (const Case& c : {Case{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), 100}, Case{0x0C0A, 130},
                          Case{MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH), 130}, Case{MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), 100}})
    {
        // The language is set before Open, since the window is built with it.
        SetUiLanguageForTest(c.language);
        ProfileSetup three;
        three.config["roomMeetingId"] = Json::Int64(1);
        UseProfile(three);
        Open(WindowSpec{"{\"audioOption\":1}"});
        // The tile layout is found again after each Open rather than reusing the pointer from the
        // earlier window.
        tiles = dynamic_cast<CTileLayoutUI*>(Find(L"audioLayout"));
        EXPECT_EQ(3, tiles->GetColumns());
        EXPECT_EQ(30, tiles->GetFixedHeight());
        EXPECT_EQ(120, tiles->GetItemSize().cx);
        EXPECT_EQ(c.padding, Find(L"radiobtn_audio_both")->GetPadding().left) << c.language;
        EXPECT_EQ(56, Find(L"group_audioOption")->GetFixedHeight());
    }
}

// The root panel's fixed height must equal the sum of its visible, non-floating children's heights
// plus their top and bottom padding. The client area equals that sum converted to pixels with
// CHighDpi::ToPixel.
TEST_F(SettingWindowTest, TheWindowFitsTheHeightOfWhatIsVisible)
{
    UseProfile(ProfileSetup());
    Open();
    auto* root = dynamic_cast<CContainerUI*>(Find(L"rootPanel"));
    ASSERT_NE(nullptr, root);
    int sum = 0;
    for (int i = 0; i < root->GetCount(); ++i)
    {
        CControlUI* child = root->GetItemAt(i);
        if (child->IsVisible() && !child->IsFloat())
            sum += child->GetFixedHeight() + child->GetPadding().top + child->GetPadding().bottom;
    }
    EXPECT_EQ(sum, root->GetFixedHeight());
    RECT client = {};
    ::GetClientRect(m_window->GetHWND(), &client);
    EXPECT_EQ(CHighDpi::ToPixel(sum), client.bottom);

    // Taller than the screen: the window takes the work area's height.
    ProfileSetup tall = Everything();
    // Twenty extra optional tracking rows push the content past the screen, so the window is
    // clamped to the work area's top and bottom.
    for (int i = 0; i < 20; ++i)
        tall.trackingFields.push_back({"f" + std::to_string(i), "Field", "A", false});
    UseProfile(tall);
    m_capabilities.Set(kAllGates);
    Open();
    const RECT area = CHighDpi::GetNearScreenRectHdpi(m_window->GetHWND(), true);
    RECT window = {};
    CHighDpi::GetWindowRectHdpi(m_window->GetHWND(), &window);
    EXPECT_EQ(area.top, window.top);
    EXPECT_EQ(area.bottom, window.bottom);
}

// Three bosses are added in unsorted order, each with the same PMI, and the user has a PMI of
// their own.
TEST_F(SettingWindowTest, TheScheduleForRowOffersTheBosses)
{
    ProfileSetup profile;
    Json::Value bosses(Json::arrayValue);
    for (const char* name : {"Zoe", "Adam", "Mia"})
    {
        Json::Value boss;
        boss["email"] = std::string(name) + "@example.com";
        boss["displayName"] = name;
        boss["pmi"] = "111222333";
        bosses.append(boss);
    }
    profile.config["bosses"] = bosses;
    profile.config["roomMeetingId"] = Json::Int64(555666777);
    UseProfile(profile);

    Open();
    EXPECT_TRUE(Shown(L"panel_schedulefor"));
    EXPECT_TRUE(Enabled(L"chk_schedulefor"));
    EXPECT_FALSE(Selected(L"chk_schedulefor"));
    const HWND combo = m_window->GetScheduleForCombo();
    ASSERT_TRUE(::IsWindow(combo));
    EXPECT_EQ(kScheduleForComboId, ::GetDlgCtrlID(combo));
    // All three bosses are listed. The list is sorted by display name, so the second one added
    // comes first and is selected at index 0.
    ASSERT_EQ(3, ::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    wchar_t first[32] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
    EXPECT_STREQ(L"Adam", first) << "sorted by name";
    EXPECT_EQ(0, ::SendMessageW(combo, CB_GETCURSEL, 0, 0));
    // The user's own PMI, 555666777, is shown in groups of three as 555-666-777.
    EXPECT_EQ(L"Use Personal Meeting ID 555-666-777", Text(L"chk_schedulewithpmi")) << "the user's own";

    // An existing meeting for a boss: shown, checked, not to be changed; the boss comes first.
    WindowSpec existing;
    // A meeting key plus a scheduleFor address marks an existing meeting for that boss; the row is
    // then checked and both the box and the combo box are locked.
    existing.settings = "{\"scheduleFor\":\"mia@example.com\"}";
    existing.meetingKey = "123456789";
    Open(existing);
    EXPECT_TRUE(Shown(L"panel_schedulefor"));
    EXPECT_TRUE(Selected(L"chk_schedulefor"));
    EXPECT_FALSE(Enabled(L"chk_schedulefor"));
    EXPECT_FALSE(::IsWindowEnabled(m_window->GetScheduleForCombo()));
    ::SendMessageW(m_window->GetScheduleForCombo(), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
    EXPECT_STREQ(L"Mia", first);
    // That boss is moved to the front rather than added again, so the count stays at 3.
    EXPECT_EQ(3, ::SendMessageW(m_window->GetScheduleForCombo(), CB_GETCOUNT, 0, 0)) << "not listed twice";
    // The PMI text now uses the boss's PMI, 111222333, grouped as 111-222-333.
    EXPECT_EQ(L"Use Personal Meeting ID 111-222-333", Text(L"chk_schedulewithpmi")) << "the boss's";

    // An existing meeting for nobody hides the row.
    existing.settings = "{}";
    Open(existing);
    EXPECT_FALSE(Shown(L"panel_schedulefor"));
    EXPECT_FALSE(Shown(L"chk_schedulefor"));

    // No bosses: no combo box.
    UseProfile(ProfileSetup());
    Open();
    // With no bosses, the window creates no combo box and the getter returns null.
    EXPECT_EQ(nullptr, m_window->GetScheduleForCombo());
    EXPECT_FALSE(Shown(L"panel_schedulefor"));
}

TEST(ScheduleForDropTest, TheListShowsEveryBossIn2010)
{
    // The drop-down's bottom for one boss lies 46 below the given top, and for three bosses 71
    // below it.
    EXPECT_EQ(10 + 46, ScheduleForDropBottom(10, 1));
    EXPECT_EQ(10 + 71, ScheduleForDropBottom(10, 3));
}

TEST_F(SettingWindowTest, ContinueAndCancelCloseTheWindowAndTheOptionsReadBack)
{
    UseProfile(ProfileSetup());
    // Both buttons are run through the same loop: Continue makes ShowModal return 1 and Cancel
    // returns 2. Either way, the JSON set before showing reads back unchanged.
    for (const wchar_t* button : {L"btn_continue", L"btn_cancel"})
    {
        CUiSettingWnd window(CMyString(""));
        window.SetData(CMyString("{\"enableJBH\":true,\"topic\":\"kept\"}"));
        // The CWhileModal must exist before ShowModal, because ShowModal blocks until the window
        // closes; its callback gets the handle of the modal "UIMainFrame" window and clicks the
        // button.
        CWhileModal answer(L"UIMainFrame", [&window, button](HWND hWnd) {
            ClickAt(hWnd, window.GetPaintManager().FindControl(button));
        });
        EXPECT_EQ(std::wstring(button) == L"btn_continue" ? 1 : 2, window.ShowModal(nullptr));
        CMyString data;
        window.GetData(data);
        const Json::Value options = ParsedJson(data);
        EXPECT_TRUE(options["enableJBH"].asBool());
        EXPECT_EQ("kept", options["topic"].asString());
    }
}

} // namespace

namespace
{

// The clicks turn join before host on from false, set host video on, tick the save-and-hide box,
// and press Continue. The choices land in the window's data, and the defaults are saved.
TEST_F(SettingWindowTest, ContinueTakesTheChoicesAndSavesTheDefaultsWithTheirPasswordSealed)
{
    UseProfile(ProfileSetup());
    CUiSettingWnd window(CMyString(""));
    window.SetData(CMyString("{\"enableJBH\":false,\"meetingPassword\":\"735911\",\"scheduleFor\":\"x@example.com\"}"));
    CWhileModal answer(L"UIMainFrame", [&window](HWND hWnd) {
        CPaintManagerUI& pm = window.GetPaintManager();
        ClickAt(hWnd, pm.FindControl(L"chk_joinbeforehost"));
        ClickAt(hWnd, pm.FindControl(L"radiobtn_hostvideoon"));
        ClickAt(hWnd, pm.FindControl(L"chk_saveandnotshowagain"));
        ClickAt(hWnd, pm.FindControl(L"btn_continue"));
    });
    ASSERT_EQ(1, window.ShowModal(nullptr));
    CMyString data;
    window.GetData(data);
    const Json::Value options = ParsedJson(data);
    EXPECT_TRUE(options["enableJBH"].asBool());
    EXPECT_TRUE(options["enableHostVideo"].asBool());

    // show starts at 1 so that the check only passes if the read really stored 0 in showSetting.
    DWORD show = 1;
    EXPECT_TRUE(RegGetDWORD(HKEY_CURRENT_USER, kPluginKey, L"showSetting", &show));
    EXPECT_EQ(0u, show);
    CMyString saved;
    // The saved defaults file holds neither the password in plain text nor the scheduleFor key.
    ASSERT_TRUE(saved.ReadFromFile(m_environment.Path(L"defaultSetting.json").c_str()));
    EXPECT_EQ(-1, saved.Find(L"735911")) << W(saved);
    EXPECT_EQ(-1, saved.Find(L"scheduleFor")) << W(saved);

    // The next new meeting starts from the saved defaults, password included.
    CMeetingOptionsData next(CMyString(""));
    CMyString defaults;
    next.GetData(defaults);
    const Json::Value restored = ParsedJson(defaults);
    EXPECT_TRUE(restored["enableJBH"].asBool());
    EXPECT_EQ("735911", restored["meetingPassword"].asString());
}

} // namespace
