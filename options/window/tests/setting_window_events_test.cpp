// The meeting options window as the user works in it: each control's change and what the options then
// hold, the rows a box shows or hides, the check that keeps Continue disabled (passwords, join
// domains, 3rd-party audio, tracking fields), a value picked from a tracking field's list that the
// options can hold, the window staying open while Continue is disabled, the join-domains field keeping
// one line, the upgrade link opened only as a web or mail link, and leaving the personal meeting.

#include "options/window/JoinDomains.h"
#include "uitoolkit/controls/NativeEditUI.h"
#include "records/MeetingOptionsCheck.h"
#include "records/ServiceLimits.h"
#include "records/SettingsHelpers.h"
#include "options/window/tests/SettingWindowFixture.h"
#include "testing/RichEditProbe.h"
#include "testing/ToolkitWindowDriver.h"
#include "support/Clipboard.h"
#include "uitoolkit/controls/RichEditUI.h"
#include "uitoolkit/controls/TextHost.h"
#include "uitoolkit/controls/LinkOpener.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace options_testing;
using namespace UiKit;

namespace
{

// One thing the user does: a click on a control, or a click into a text control and typing.
struct Step
{
    // Name of the control the driver looks up in the window.
    const wchar_t* control;
    // Null means the step is only a click.
    const wchar_t* typed = nullptr;
};

// One member of the options JSON and the value a case expects it to hold.
struct Member
{
    const char* name;
    Json::Value value;
};

class SettingWindowEventsTest : public SettingWindowTest
{
protected:
    // The window opened and shown, so that its controls have their places.
    CUiSettingWnd& Show(const WindowSpec& setup = WindowSpec())
    {
        // Open builds a new window from the setup. Cases that loop call Show for each one, so no
        // state carries over between cases.
        Open(setup);
        ::ShowWindow(m_window->GetHWND(), SW_SHOW);
        ::UpdateWindow(m_window->GetHWND());
        return *m_window;
    }

    // Each failed step is reported with the control's name and the remaining steps still run.
    void Do(const std::vector<Step>& steps)
    {
        for (const Step& step : steps)
        {
            const std::string name = CMyString(step.control).ToUtf8();
            if (step.typed)
                EXPECT_TRUE(testing_support::TypeIntoNamed(m_window->GetHWND(), step.control, step.typed)) << name;
            else
                EXPECT_TRUE(testing_support::SendClickNamed(m_window->GetHWND(), step.control)) << name;
        }
    }

    // GetData writes the window's current options as a JSON string, parsed here. After Continue it
    // holds what the window gives back.
    Json::Value Options()
    {
        CMyString data;
        m_window->GetData(data);
        return ParsedJson(data);
    }

    bool ContinueEnabled() { return Enabled(L"btn_continue"); }
};

// Each case opens the window from its own settings JSON, performs its steps, requires Continue to
// be enabled, then compares only the members it lists. The audio cases start from audioOption 2
// and expect 1 for computer audio, 0 for telephone and 3 for 3rd-party audio. Ticking automatic
// recording alone gives local recording; the cloud radio button then switches it to the cloud.
TEST_F(SettingWindowEventsTest, EachChangeReachesTheOptionsOnContinue)
{
    struct Case
    {
        const char* name;
        const char* settings;
        std::vector<Step> steps;
        std::vector<Member> expected;
    };
    const Case cases[] = {
        {"join before host", "{\"enableJBH\":false}", {{L"chk_joinbeforehost"}}, {{"enableJBH", true}}},
        {"host video on changes nothing else", "{\"enableHostVideo\":false,\"enableParticipantsVideo\":true}",
         {{L"radiobtn_hostvideoon"}}, {{"enableHostVideo", true}, {"enableParticipantsVideo", true}}},
        {"host video off turns the participants' video off",
         "{\"enableHostVideo\":true,\"enableParticipantsVideo\":true}", {{L"radiobtn_hostvideooff"}},
         {{"enableHostVideo", false}, {"enableParticipantsVideo", false}}},
        {"participants' video off alone", "{\"enableHostVideo\":true,\"enableParticipantsVideo\":true}",
         {{L"radiobtn_attendeevideooff"}}, {{"enableHostVideo", true}, {"enableParticipantsVideo", false}}},
        {"computer audio", "{\"audioOption\":2}", {{L"radiobtn_audio_voip"}}, {{"audioOption", 1}}},
        {"telephone", "{\"audioOption\":2}", {{L"radiobtn_audio_telephony"}}, {{"audioOption", 0}}},
        {"3rd-party audio with its text", "{\"audioOption\":2}",
         {{L"radiobtn_audio_3rd"}, {L"edit_3rdPartyAudio", L"Dial 555"}},
         {{"audioOption", 3}, {"thirdPartyAudio", "Dial 555"}}},
        {"a password typed", "{}", {{L"chk_password"}, {L"edit_pwd", L"9876"}}, {{"meetingPassword", "9876"}}},
        {"the password turned off is emptied", "{\"meetingPassword\":\"4321\"}", {{L"chk_password"}},
         {{"meetingPassword", ""}}},
        {"mute on entry", "{\"muteOnEntry\":false}", {{L"chk_muteuponentry"}}, {{"muteOnEntry", true}}},
        {"signed-in users of a domain", "{}", {{L"chk_signedinuser"}, {L"edit_siuwsd", L"example.com"}},
         {{"isSignedInUsersMeetingOn", true}, {"restrictJoinDomains", "example.com"}}},
        {"recording in the cloud", "{}", {{L"chk_auto_record"}, {L"radiobtn_cloud_record"}},
         {{"enableAutoRecordingCloud", true}, {"enableAutoRecordingLocal", false}}},
        {"recording on this computer", "{}", {{L"chk_auto_record"}},
         {{"enableAutoRecordingCloud", false}, {"enableAutoRecordingLocal", true}}},
    };
    // The same profile and capabilities hold for every case; only the settings JSON and the steps
    // differ.
    UseProfile(Everything());
    m_capabilities.Set(kAllGates);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Show(WindowSpec{c.settings});
        Do(c.steps);
        // ASSERT ends the whole test at the first case whose steps leave Continue disabled.
        ASSERT_TRUE(ContinueEnabled());
        Do({{L"btn_continue"}});
        const Json::Value options = Options();
        for (const Member& member : c.expected)
            EXPECT_EQ(member.value, options[member.name]) << member.name << " in " << options.toStyledString();
    }
}

TEST_F(SettingWindowEventsTest, BoxesShowTheirRowsAndTheWindowFollows)
{
    UseProfile(Everything());
    m_capabilities.Set(kAllGates);
    Show(WindowSpec{"{\"audioOption\":2}"});
    // Height of the meeting-options group before any box is ticked. Each row a box shows adds 30
    // to it.
    const int meetingGroup = Find(L"group_meetingOption")->GetFixedHeight();
    RECT before = {};
    ::GetWindowRect(m_window->GetHWND(), &before);

    EXPECT_FALSE(Shown(L"edit_siuwsd"));
    // Ticking shows the domains edit, enabled and focused, and adds one 30-pixel row. Ticking
    // automatic recording then adds a second.
    Do({{L"chk_signedinuser"}});
    EXPECT_TRUE(Shown(L"edit_siuwsd"));
    EXPECT_TRUE(Enabled(L"edit_siuwsd"));
    EXPECT_TRUE(Find(L"edit_siuwsd")->IsFocused()) << "it takes the focus to be typed into";
    EXPECT_EQ(meetingGroup + 30, Find(L"group_meetingOption")->GetFixedHeight());
    Do({{L"chk_auto_record"}});
    EXPECT_TRUE(Shown(L"panel_auto_record")) << "both kinds offered";
    EXPECT_EQ(meetingGroup + 60, Find(L"group_meetingOption")->GetFixedHeight());
    RECT after = {};
    ::GetWindowRect(m_window->GetHWND(), &after);
    EXPECT_GT(after.bottom - after.top, before.bottom - before.top) << "the window grows with its rows";
    // Unticking both boxes hides their rows and brings the group back to its first height.
    Do({{L"chk_signedinuser"}, {L"chk_auto_record"}});
    EXPECT_FALSE(Shown(L"edit_siuwsd"));
    EXPECT_FALSE(Shown(L"panel_auto_record"));
    EXPECT_EQ(meetingGroup, Find(L"group_meetingOption")->GetFixedHeight());

    // Present from the start, because the window opened with audioOption 2.
    EXPECT_TRUE(Shown(L"panel_country_selector")) << "telephone and computer audio";
    // Computer audio hides both the country selector and the 3rd-party text. 3rd-party audio shows
    // its edit. Telephone brings the selector back and hides the edit again.
    Do({{L"radiobtn_audio_voip"}});
    EXPECT_FALSE(Shown(L"panel_country_selector"));
    EXPECT_FALSE(Shown(L"edit_3rdPartyAudio"));
    Do({{L"radiobtn_audio_3rd"}});
    EXPECT_TRUE(Shown(L"edit_3rdPartyAudio"));
    EXPECT_TRUE(Enabled(L"edit_3rdPartyAudio"));
    Do({{L"radiobtn_audio_telephony"}});
    EXPECT_TRUE(Shown(L"panel_country_selector"));
    EXPECT_FALSE(Shown(L"edit_3rdPartyAudio"));

    // Without join-domain restriction the box asks for no domains.
    ProfileSetup signedInOnly;
    // Only the signed-in-users bit is set in the profile's first word, so the box is offered
    // without a join-domain restriction.
    signedInOnly.wordA = Bit(bits::kRequireSignedInUsers);
    UseProfile(signedInOnly);
    Show();
    Do({{L"chk_signedinuser"}});
    EXPECT_FALSE(Shown(L"edit_siuwsd"));
    EXPECT_TRUE(ContinueEnabled());
}

// Each case starts from a window where Continue is enabled. The cases show which texts the check
// accepts. A blank password passes, but a 3rd-party audio text of blanks does not, while " x "
// does. No domains at all pass, but a trailing ";" makes an empty piece and fails. Unticking the
// box removes a bad domain from the check.
TEST_F(SettingWindowEventsTest, InvalidInputKeepsContinueDisabledAndTheWindowOpen)
{
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        bool usable;
    };
    const Case cases[] = {
        {"password on, none typed", {{L"chk_password"}}, false},
        {"password of a blank", {{L"chk_password"}, {L"edit_pwd", L" "}}, true},
        {"3rd-party audio without a text", {{L"radiobtn_audio_3rd"}}, false},
        {"3rd-party audio of blanks", {{L"radiobtn_audio_3rd"}, {L"edit_3rdPartyAudio", L"   "}}, false},
        {"3rd-party audio with a text", {{L"radiobtn_audio_3rd"}, {L"edit_3rdPartyAudio", L" x "}}, true},
        {"domains, none typed", {{L"chk_signedinuser"}}, true},
        {"a domain and an empty piece", {{L"chk_signedinuser"}, {L"edit_siuwsd", L"example.com;"}}, false},
        {"two domains", {{L"chk_signedinuser"}, {L"edit_siuwsd", L"example.com; example.org"}}, true},
        {"not a domain", {{L"chk_signedinuser"}, {L"edit_siuwsd", L"localhost"}}, false},
        {"a bad domain, then the box off", {{L"chk_signedinuser"}, {L"edit_siuwsd", L"x"}, {L"chk_signedinuser"}},
         true},
    };
    UseProfile(Everything());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Show(WindowSpec{"{\"audioOption\":2}"});
        EXPECT_TRUE(ContinueEnabled());
        Do(c.steps);
        EXPECT_EQ(c.usable, ContinueEnabled());
        if (c.usable)
            continue;
        // For unusable cases Continue is clicked anyway and the queue is drained, so that any
        // close the click posted would have happened.
        Do({{L"btn_continue"}});
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&msg);
        EXPECT_TRUE(::IsWindow(m_window->GetHWND())) << "a disabled Continue closes nothing";
        DWORD show = 0;
        // showSetting under kPluginKey is absent, so the click stored nothing.
        EXPECT_FALSE(RegGetDWORD(HKEY_CURRENT_USER, kPluginKey, L"showSetting", &show)) << "nothing stored";
    }
}

// The edits keep typed, pasted and set text whole; text that reaches the password's native edit past
// them (another program setting it, as a password keeper does) and holds half a character keeps
// Continue off with the field marked, rather than being sent with a replacement character.
TEST_F(SettingWindowEventsTest, TextHoldingHalfACharacterKeepsContinueDisabled)
{
    UseProfile(Everything());
    Show(WindowSpec{"{\"audioOption\":2}"});
    Do({{L"chk_password"}, {L"edit_pwd", L"abc"}});
    ASSERT_TRUE(ContinueEnabled());
    // FindNamed returns the toolkit control; its native edit exists only because the typing step
    // clicked into the field.
    auto* edit = dynamic_cast<UiKit::CNativeEditUI*>(testing_support::FindNamed(m_window->GetHWND(), L"edit_pwd"));
    ASSERT_NE(nullptr, edit);
    const HWND native = edit->GetEditWnd();
    ASSERT_TRUE(native && ::IsWindow(native)) << "the click into the password opened its native edit";

    // The text ends in the first half of a surrogate pair with no second half, set straight into
    // the native edit and past the toolkit's own handling of typed and pasted text.
    const wchar_t halfAPair[] = {L'a', L'b', L'c', 0xD83D, 0};
    ::SendMessageW(native, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(halfAPair));
    EXPECT_FALSE(ContinueEnabled());
    // The Continue note names the reason.
    EXPECT_NE(std::wstring::npos, Text(kContinueNoteName).find(L"part of a character"));

    // With its second half the character is whole again and Continue comes back, so the check
    // reacts to each new text.
    const wchar_t wholePair[] = {L'a', L'b', L'c', 0xD83D, 0xDE00, 0};
    ::SendMessageW(native, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wholePair));
    EXPECT_TRUE(ContinueEnabled());
}

// Domains of the example's departments separated by ";", exactly `length` characters long.
std::string DomainListOf(size_t length)
{
    // Example for length 40: "dept0.example.com" (17) fits, ";dept1.example.com" makes 35, and
    // ";dept2.example.com" would reach 53, so the loop stops. The five missing characters go in as
    // zeros after the last "dept", giving "dept000001.example.com". The length must be at least
    // 17, the size of the first domain.
    std::string list;
    for (size_t i = 0;; ++i)
    {
        const std::string next = (list.empty() ? "" : ";") + ("dept" + std::to_string(i)) + ".example.com";
        if (list.size() + next.size() > length)
            break;
        list += next;
    }
    // The last department's name takes up what is left.
    list.insert(list.rfind("dept") + 4, length - list.size(), '0');
    return list;
}

using testing_support::LineCount;

// Horizontal position of a character in the text host's client coordinates. Comparing it with the
// client rectangle tells whether that character is scrolled into view.
LONG LeftOf(CRichEditUI* edit, long character)
{
    return testing_support::PositionOf(edit, character).x;
}

// The join-domains field keeps one line whatever its layout says: the longest list of domains a
// meeting may hold stays on it, whole; End brings the end of the list into view; and the list goes
// back as it came. A held list with a line break shows on the line and goes back unchanged while the
// user leaves the field; domains pasted with line breaks all arrive, on the line.
TEST_F(SettingWindowEventsTest, TheJoinDomainsFieldKeepsItsDomainsOnOneLine)
{
    UseProfile(Everything());
    auto settingsWithDomains = [](const std::string& domains) {
        Json::Value settings(Json::objectValue);
        settings["isSignedInUsersMeetingOn"] = true;
        settings["restrictJoinDomains"] = domains;
        return WriteCompactJson(settings);
    };
    // Exactly as long as service_limits::kJoinDomains, the most a meeting may hold.
    const std::string longest = DomainListOf(static_cast<size_t>(service_limits::kJoinDomains));
    const std::string longestSettings = settingsWithDomains(longest);
    Show(WindowSpec{longestSettings.c_str()});
    auto* field = dynamic_cast<CRichEditUI*>(Find(L"edit_siuwsd"));
    ASSERT_TRUE(field && field->IsVisible());
    // The longest list must stay on one line and show in full.
    EXPECT_EQ(1, LineCount(field));
    EXPECT_EQ(longest, CMyString(Text(L"edit_siuwsd").c_str()).ToUtf8());

    ASSERT_TRUE(testing_support::SendClickNamed(m_window->GetHWND(), L"edit_siuwsd"));
    ASSERT_TRUE(field->IsFocused());
    ::SendMessageW(m_window->GetHWND(), WM_KEYDOWN, VK_END, 1);
    ::SendMessageW(m_window->GetHWND(), WM_KEYUP, VK_END, 0xC0000001);
    const RECT client = field->GetTextHost()->QueryClientRect();
    // Index of the list's last character, one less than its length.
    const long last = static_cast<long>(longest.size()) - 1;
    EXPECT_GE(LeftOf(field, last), client.left) << "the end is in view";
    EXPECT_LT(LeftOf(field, last), client.right);
    EXPECT_LT(LeftOf(field, 0), client.left) << "the start scrolled out on the left";
    EXPECT_EQ(1, LineCount(field));
    Do({{L"btn_continue"}});
    EXPECT_EQ(longest, Options()["restrictJoinDomains"].asString());

    const std::string broken = "a.example.com;\r\nb.example.com";
    const std::string brokenSettings = settingsWithDomains(broken);
    Show(WindowSpec{brokenSettings.c_str()});
    field = dynamic_cast<CRichEditUI*>(Find(L"edit_siuwsd"));
    ASSERT_NE(nullptr, field);
    // The line break after ";" shows as a space so that the field keeps one line.
    EXPECT_EQ(L"a.example.com; b.example.com", Text(L"edit_siuwsd"));
    EXPECT_EQ(1, LineCount(field));
    Do({{L"btn_continue"}});
    // The field was never edited, so Continue returns the held value with its CRLF rather than the
    // text shown.
    EXPECT_EQ(broken, Options()["restrictJoinDomains"].asString()) << "left as it was, the value goes back";

    Show(WindowSpec{brokenSettings.c_str()});
    field = dynamic_cast<CRichEditUI*>(Find(L"edit_siuwsd"));
    ASSERT_NE(nullptr, field);
    // Pasted over the whole text, the CRLF after ";" and the lone CR between d and e each become a
    // space. That leaves "d.example.com e.example.com" as a single piece with a space in it, which
    // fails the domain check.
    ASSERT_TRUE(CClipboardText::Write(L"c.example.com;\r\nd.example.com\re.example.com"));
    ASSERT_TRUE(testing_support::SendClickNamed(m_window->GetHWND(), L"edit_siuwsd"));
    field->SetSelAll();
    LRESULT result = 0;
    field->TxSendMessage(WM_PASTE, 0, 0, &result);
    EXPECT_EQ(L"c.example.com; d.example.com e.example.com", Text(L"edit_siuwsd"));
    EXPECT_EQ(1, LineCount(field));
    EXPECT_FALSE(ContinueEnabled()) << "two domains a break kept apart are no one domain";
    // "c.example.com; " is 15 characters and "d.example.com" 13 more, so position 28 is the space
    // before "e". Replacing it with ";" makes three valid domains.
    field->SetSel(28, 29);
    field->ReplaceSel(L";", true);
    ASSERT_TRUE(ContinueEnabled());
    Do({{L"btn_continue"}});
    EXPECT_EQ("c.example.com; d.example.com;e.example.com", Options()["restrictJoinDomains"].asString());
}

TEST_F(SettingWindowEventsTest, RequiredTrackingFieldsKeepContinueDisabledUntilAnswered)
{
    ProfileSetup profile;
    // Each field has a key, a label, offered values separated by "^^^" and a required flag. The
    // required "Cost centre" offers Sales and Marketing; the optional "Project" offers A.
    profile.trackingFields = {{"cost", "Cost centre", "Sales^^^Marketing", true}, {"project", "Project", "A", false}};
    UseProfile(profile);
    Show();
    EXPECT_FALSE(ContinueEnabled()) << "a required field without a value, from the start";
    const auto& rows = m_window->GetTrackingRows();
    ASSERT_EQ(2u, rows.size());
    // SetWindowTextW does not send the notification that typing would, so CBN_EDITCHANGE is sent
    // by hand to make the window check again.
    const HWND cost = rows[0]->GetCombo();
    ::SetWindowTextW(cost, L"Ops");
    ::SendMessageW(m_window->GetHWND(), WM_COMMAND, MAKEWPARAM(kTrackingFieldComboId, CBN_EDITCHANGE),
                   reinterpret_cast<LPARAM>(cost));
    EXPECT_TRUE(ContinueEnabled());
    ::SetWindowTextW(cost, L"  ");
    ::SendMessageW(m_window->GetHWND(), WM_COMMAND, MAKEWPARAM(kTrackingFieldComboId, CBN_EDITCHANGE),
                   reinterpret_cast<LPARAM>(cost));
    EXPECT_FALSE(ContinueEnabled());
    ::SendMessageW(cost, CB_SETCURSEL, 1, 0);
    ::SendMessageW(m_window->GetHWND(), WM_COMMAND, MAKEWPARAM(kTrackingFieldComboId, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(cost));
    EXPECT_TRUE(ContinueEnabled());
    Do({{L"btn_continue"}});
    const Json::Value fields = Options()["trackingFields"];
    ASSERT_EQ(2u, fields.size());
    // fields[0] is the cost field, the first in the profile.
    EXPECT_EQ("Marketing", fields[0]["mtValue"].asString());

    profile.trackingFields = {{"project", "Project", "A", false}};
    UseProfile(profile);
    Show();
    EXPECT_TRUE(ContinueEnabled()) << "an optional field may stay empty";
}

// Continue checks again before the window closes: a value that changed without a word to the window
// (another program setting a box's text) keeps the window open with the reason, and nothing is stored.
TEST_F(SettingWindowEventsTest, ContinueChecksAgainBeforeTheWindowCloses)
{
    ProfileSetup profile;
    profile.trackingFields = {{"cost", "Cost centre", "", true}};
    UseProfile(profile);
    Show();
    ASSERT_EQ(1u, m_window->GetTrackingRows().size());
    const HWND cost = m_window->GetTrackingRows()[0]->GetCombo();
    ::SetWindowTextW(cost, L"Ops");
    ::SendMessageW(m_window->GetHWND(), WM_COMMAND, MAKEWPARAM(kTrackingFieldComboId, CBN_EDITCHANGE),
                   reinterpret_cast<LPARAM>(cost));
    ASSERT_TRUE(ContinueEnabled());

    ::SetWindowTextW(cost, L"");
    Do({{L"btn_continue"}});
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&msg);
    EXPECT_TRUE(::IsWindowVisible(m_window->GetHWND())) << "the window stays open";
    EXPECT_FALSE(ContinueEnabled());
    // The note names the field by its label.
    EXPECT_NE(std::wstring::npos, Text(kContinueNoteName).find(L"Cost centre")) << Text(kContinueNoteName);
    DWORD show = 0;
    EXPECT_FALSE(RegGetDWORD(HKEY_CURRENT_USER, kPluginKey, L"showSetting", &show)) << "nothing stored";
}

// Whichever value the user picks from a field's list, the meeting's options can hold it: the longest
// list the profile may offer, one value long, chosen, passes the options' check again.
TEST_F(SettingWindowEventsTest, TheLongestOfferedValueChosenPassesTheOptionsCheck)
{
    // An offered list with no separator in it is a single value filling the whole kTrackingOffered
    // limit.
    const std::string longest(static_cast<size_t>(service_limits::kTrackingOffered), 'v');
    ProfileSetup profile;
    profile.trackingFields = {{"cost", "Cost centre", longest, true}};
    UseProfile(profile);
    Show();
    const auto& rows = m_window->GetTrackingRows();
    ASSERT_EQ(1u, rows.size()) << "the profile was taken";
    const HWND cost = rows[0]->GetCombo();
    ::SendMessageW(cost, CB_SETCURSEL, 0, 0);
    ::SendMessageW(m_window->GetHWND(), WM_COMMAND, MAKEWPARAM(kTrackingFieldComboId, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(cost));
    Do({{L"btn_continue"}});

    CMyString data;
    m_window->GetData(data);
    Json::Value options;
    CMyString reason;
    // CheckMeetingOptions is run again on the returned data. On failure it fills reason; on
    // success it fills options.
    ASSERT_TRUE(CheckMeetingOptions(data, reason, &options)) << reason.ToUtf8();
    EXPECT_EQ(longest, options["trackingFields"][0]["mtValue"].asString());
}

TEST_F(SettingWindowEventsTest, TypedAlternativeHostsBecomePeople)
{
    UseProfile(Everything());
    m_capabilities.Set(kAllGates);
    Show();
    CBuddySelectBoxUI* picker = m_window->GetPeoplePicker();
    ASSERT_TRUE(picker && picker->GetEdit() && picker->IsVisible());
    const HWND window = m_window->GetHWND();
    // The window is repainted first, so the click lands on the edit at its current place. Each
    // character then arrives as WM_CHAR, as typing would.
    auto type = [&](const wchar_t* text) {
        ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        testing_support::SendClick(window, picker->GetEdit());
        for (const wchar_t* c = text; *c; ++c)
            ::SendMessageW(window, WM_CHAR, *c, 1);
    };
    // Counts the distinct addresses the picker has turned into people.
    auto people = [&] {
        std::set<CMyString> emails;
        picker->CopyEmailsTo(emails);
        return emails.size();
    };

    // A separator after an address turns it into a person and empties the edit.
    type(L"ann@example.com;");
    EXPECT_EQ(1u, people()) << "an address and a separator make a person";
    EXPECT_EQ(L"", std::wstring(picker->GetEdit()->GetText().GetData()));
    type(L"bob@example.com");
    EXPECT_EQ(1u, people()) << "without a separator it stays text";
    EXPECT_TRUE(ContinueEnabled());
    // On Continue, the address still in the edit is taken as a person too, in typing order after
    // ann.
    Do({{L"btn_continue"}});
    EXPECT_EQ(2u, people()) << "Continue takes the last address too";
    const Json::Value hosts = Options()["alternateHosts"];
    ASSERT_EQ(2u, hosts.size());
    EXPECT_EQ("ann@example.com", hosts[0].asString());
    EXPECT_EQ("bob@example.com", hosts[1].asString());

}

// Any piece that is not an address disables Continue. A text of only blanks and a separator holds
// no piece and leaves it enabled.
TEST_F(SettingWindowEventsTest, TypedAlternativeHostsThatAreNoAddressKeepContinueDisabled)
{
    struct Case
    {
        const wchar_t* typed;
        bool usable;
    };
    const Case cases[] = {
        {L"not an address", false},
        {L"ann@example.com; x", false},
        {L"x;", false},
        {L"ann@example.com", true},
        {L" ; ", true},
    };
    UseProfile(Everything());
    m_capabilities.Set(kAllGates);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(CMyString(c.typed).ToUtf8());
        Show();
        CBuddySelectBoxUI* picker = m_window->GetPeoplePicker();
        ASSERT_TRUE(picker && picker->GetEdit());
        const HWND window = m_window->GetHWND();
        ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        testing_support::SendClick(window, picker->GetEdit());
        for (const wchar_t* ch = c.typed; *ch; ++ch)
            ::SendMessageW(window, WM_CHAR, *ch, 1);
        EXPECT_EQ(c.usable, ContinueEnabled());
    }
}

// From these cases: a piece needs at least two labels, and four pass while five fail. A label may
// hold digits, hyphens and underscores but may not start with a hyphen. It may be up to 63
// characters long. The last label may have 10 characters but not 31. Spaces inside or after a
// piece fail, and so does an empty piece between separators.
TEST(JoinDomainsTest, EveryPieceMustBeADomain)
{
    const std::wstring label63(63, L'a');
    const std::wstring label64(64, L'a');
    struct Case
    {
        std::wstring text;
        bool valid;
    };
    const Case cases[] = {
        {L"", true},
        {L"example.com", true},
        {L"example.com; example.org", true},
        {L"example.com;example.org", true},
        {L"example.com;", false},
        {L";example.com", true}, // a leading separator makes no piece
        {L"example.com;;example.org", false},
        {L"dept-1.example.co.uk", true},
        {L"my_dept.example", true},
        {L"example", false},
        {L"-example.com", false},
        {L"example.c0m", true},
        {L"example.com ", false},
        {L"Example.COM", true},
        {label63 + L".com", true},
        {label64 + L".com", false},
        {L"example.toolongtld", true},
        {L"example." + std::wstring(31, L'x'), false},
        {L"example.com.de.fr.it", false},
        {L"exam ple.com", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.valid, AreJoinDomainsValid(CMyString(c.text.c_str()))) << CMyString(c.text.c_str()).ToUtf8();
    // A text far too long for the matcher is no domain, not a crash.
    const std::wstring huge(200000, L'a');
    // A single label of 200000 characters before ".com".
    EXPECT_FALSE(IsJoinDomain(CMyString((huge + L".com").c_str())));
}

// Every link given to the opener, in order; cleared before each case.
std::vector<std::wstring> g_opened;

// Replaces real opening, so nothing is launched; it records the link and reports success.
bool RecordLink(LPCWSTR url)
{
    g_opened.push_back(url);
    return true;
}

TEST_F(SettingWindowEventsTest, TheUpgradeLinkOpensOnlyWebAndMailLinks)
{
    struct Case
    {
        const char* link;
        std::vector<std::wstring> opened;
    };
    const Case cases[] = {
        {"https://orvantel.example/upgrade", {L"https://orvantel.example/upgrade"}},
        {"file:///C:/Windows/notepad.exe", {}},
        {"calc.exe", {}},
    };
    // Installed for the whole test and removed at its end, so later tests open links as usual.
    SetLinkOpener(&RecordLink);
    for (const Case& c : cases)
    {
        ProfileSetup limited;
        Json::Value upgrade;
        upgrade["isShowUpgradeLink"] = 1;
        upgrade["upgradeLink"] = c.link;
        limited.config["upgradeInfo"] = upgrade;
        UseProfile(limited);
        WindowSpec setup;
        // With this limited profile and this appointment, the window shows the upgrade label,
        // which the next line requires before the link is clicked.
        setup.appointment = "{\"duration\":\"60\"}";
        Show(setup);
        ASSERT_TRUE(Shown(L"lb_needUpgrade"));
        g_opened.clear();
        m_window->GetPaintManager().SendNotify(Find(L"lb_needUpgrade"), L"link");
        // Only the https link reaches the opener; the file URL and the bare program name open
        // nothing.
        EXPECT_EQ(c.opened, g_opened) << c.link;
    }
    SetLinkOpener(nullptr);
}

TEST_F(SettingWindowEventsTest, LeavingThePersonalMeetingBringsBackTheUsersDefaults)
{
    ProfileSetup profile = Everything();
    // The user's default has host video on, while the personal-meeting settings below turn it off.
    profile.config["userOption"] = Json::Int64(Bit(bits::kHostVideoDefault));
    UseProfile(profile);
    Show(WindowSpec{"{\"usePMI\":true,\"enableHostVideo\":false,\"meetingPassword\":\"room42\"}"});
    ASSERT_TRUE(Selected(L"chk_schedulewithpmi"));
    EXPECT_FALSE(Selected(L"radiobtn_hostvideoon"));
    Do({{L"chk_schedulewithpmi"}});
    EXPECT_FALSE(Selected(L"chk_schedulewithpmi"));
    // Unticking the personal meeting puts back the user's own defaults, which Continue then
    // returns.
    EXPECT_TRUE(Selected(L"radiobtn_hostvideoon")) << "the user's default again";
    Do({{L"btn_continue"}});
    const Json::Value options = Options();
    EXPECT_FALSE(options["usePMI"].asBool());
    EXPECT_TRUE(options["enableHostVideo"].asBool());
}

// Three bosses; the organizer is Zed, so the combo box lists Zed first and the others by name.
ProfileSetup WithBosses()
{
    ProfileSetup profile = Everything();
    Json::Value bosses(Json::arrayValue);
    // Listed out of name order, so the test can tell sorting from list order.
    const char* const listed[][3] = {{"Zed", "zed@example.com", "5550001111"},
                                     {"Amy", "amy@example.com", "5550002222"},
                                     {"Bob", "bob@example.com", "5550003333"}};
    for (const auto& entry : listed)
    {
        Json::Value boss;
        boss["displayName"] = entry[0];
        boss["email"] = entry[1];
        boss["pmi"] = entry[2];
        bosses.append(boss);
    }
    profile.config["bosses"] = bosses;
    return profile;
}

std::wstring PersonalMeetingCaption(const char* number)
{
    CMyString caption(L"Use Personal Meeting ID ");
    // FormatMeetingNumber splits the number with "-", so the expected caption matches the window's
    // text exactly.
    caption += FormatMeetingNumber(CMyString(number), CMyString(L"-"));
    return caption.GetString();
}

// Leaving the personal meeting fills the list of bosses again, sorted by name; each item of the
// schedule-for combo box still stands for the boss it shows, for the number shown and for Continue.
TEST_F(SettingWindowEventsTest, TheChosenBossStaysChosenWhenThePersonalMeetingIsLeft)
{
    struct Case
    {
        int item;
        const char* email;
        const char* pmi;
    };
    // Item 0 is Zed, the organizer, and the others follow by name: Amy, then Bob. Each item must
    // still give that boss's email and number.
    const Case cases[] = {{0, "zed@example.com", "5550001111"},
                          {1, "amy@example.com", "5550002222"},
                          {2, "bob@example.com", "5550003333"}};
    UseProfile(WithBosses());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.email);
        WindowSpec setup;
        setup.settings = "{\"usePMI\":true}";
        setup.organizer = "[{\"smtp\":\"zed@example.com\"}]";
        Show(setup);
        const HWND combo = m_window->GetScheduleForCombo();
        ASSERT_TRUE(::IsWindow(combo));
        ASSERT_TRUE(Selected(L"chk_schedulefor"));
        ASSERT_TRUE(Selected(L"chk_schedulewithpmi"));
        EXPECT_EQ(PersonalMeetingCaption("5550001111"), Text(L"chk_schedulewithpmi"));

        Do({{L"chk_schedulewithpmi"}});
        EXPECT_FALSE(Selected(L"chk_schedulewithpmi"));
        // Unticking keeps the organizer's number in the caption until another boss is chosen.
        EXPECT_EQ(PersonalMeetingCaption("5550001111"), Text(L"chk_schedulewithpmi"))
            << "still the organizer's";
        ::SendMessageW(combo, CB_SETCURSEL, c.item, 0);
        ::SendMessageW(m_window->GetHWND(), WM_COMMAND, MAKEWPARAM(kScheduleForComboId, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(combo));
        EXPECT_EQ(PersonalMeetingCaption(c.pmi), Text(L"chk_schedulewithpmi"));
        Do({{L"btn_continue"}});
        EXPECT_EQ(c.email, Options()["scheduleFor"].asString());
    }
}

struct OwnedWindowSearch
{
    // Window whose owned windows are searched.
    HWND owner;
    // First visible owned window found, or null.
    HWND found;
};

BOOL CALLBACK FindOwnedVisibleWindow(HWND hWnd, LPARAM lParam)
{
    auto* search = reinterpret_cast<OwnedWindowSearch*>(lParam);
    // The owner itself is skipped, and only visible windows it owns directly count.
    if (hWnd != search->owner && ::GetWindow(hWnd, GW_OWNER) == search->owner && ::IsWindowVisible(hWnd))
        search->found = hWnd;
    // Returning FALSE stops the enumeration once a window has been found.
    return search->found == nullptr;
}

// The visible window the options window owns, other than itself: the country picker when it is open.
HWND OwnedVisibleWindow(HWND owner)
{
    OwnedWindowSearch search{owner, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindOwnedVisibleWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST_F(SettingWindowEventsTest, ContinueWaitsWhileTheCountryPickerIsOpenAndTakesItsChoice)
{
    UseProfile(Everything());
    m_capabilities.Set(kAllGates);
    Show(WindowSpec{"{\"audioOption\":2}"});
    ASSERT_TRUE(Shown(L"panel_country_selector"));
    const std::wstring digestBefore = Text(L"country_digest");

    m_window->GetPaintManager().SendNotify(Find(L"link_country_select"), L"link");
    const HWND picker = OwnedVisibleWindow(m_window->GetHWND());
    ASSERT_NE(nullptr, picker) << "the link opens the picker";
    // Clicking the link a second time while the picker is open must leave the same single picker.
    m_window->GetPaintManager().SendNotify(Find(L"link_country_select"), L"link");
    EXPECT_EQ(picker, OwnedVisibleWindow(m_window->GetHWND())) << "a second click opens no second picker";

    Do({{L"btn_continue"}});
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&msg);
    EXPECT_TRUE(::IsWindowVisible(m_window->GetHWND())) << "Continue waits for the picker";
    DWORD show = 0;
    EXPECT_FALSE(RegGetDWORD(HKEY_CURRENT_USER, kPluginKey, L"showSetting", &show)) << "nothing stored yet";

    // Called directly, as the picker would on closing, with Germany and France and toll-free
    // numbers included. The picker is hidden by hand afterwards.
    m_window->OnCountrySelectionDone({CMyString(L"DE"), CMyString(L"FR")}, true);
    ::ShowWindow(picker, SW_HIDE);
    EXPECT_NE(digestBefore, Text(L"country_digest")) << "the digest names the new choice";
    Do({{L"btn_continue"}});
    const Json::Value countries = Options()["availableDialinCountry"];
    ASSERT_EQ(2u, countries["selectedCountries"].size()) << countries.toStyledString();
    EXPECT_EQ("DE", countries["selectedCountries"][0].asString());
    EXPECT_EQ("FR", countries["selectedCountries"][1].asString());
    EXPECT_TRUE(countries["includedTollfree"].asBool());
    // showSetting is now written, so this second Continue stored the options.
    EXPECT_TRUE(RegGetDWORD(HKEY_CURRENT_USER, kPluginKey, L"showSetting", &show)) << "Continue went through";
}

} // namespace
