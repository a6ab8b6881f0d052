// The meeting options window on the scheduling road, against the stand-in meeting client: what the user
// does in the window (a boss chosen, the personal meeting taken and left, its fetch under the wait
// dialog succeeding or failing, the duration warning and the join link's switches, alternative hosts)
// and what the commit then carries and what is stored.
#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "options/window/BuddySelectBoxUI.h"
#include "options/window/SettingWindow.h"
#include "scheduler/KivoScheduler.h"
#include "scheduler/KivoUserProfile.h"
#include "records/MeetingInfo.h"
#include "records/SettingsHelpers.h"
#include "scheduler/tests/SchedulerTestSupport.h"
#include "testing/GdiplusSession.h"
#include "testing/ToolkitWindowScript.h"
#include "testing/meeting_client/common/ClientText.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{

namespace pb = com::vandrel::webapp::proto;
using namespace meeting_client_testing;
using namespace scheduler_testing;
using testing_support::CModalDriver;
using testing_support::CToolkitWindowScript;
using testing_support::FindNamed;
using testing_support::kOptionsWindowClass;
using testing_support::kWarningDialogClass;
using testing_support::SendClickNamed;

// The user's own personal meeting (the client's "roomMeetingId") and Zed's; Amy's the client does not
// know.
const char kOwnRoom[] = "4155550100";
// Zed's room is the only boss room that Script lists under "meetings". Amy's number appears only
// as her boss "pmi", so fetching her room finds nothing.
const char kZedsRoom[] = "5550001111";
const char kAmysRoom[] = "5550002222";

// The JSON is closed by hand. "profile" stays open after the bosses array, so an extra entry lands
// inside it. For example, Script() ends in "]}}", while Script("\"proto\": \"x\"") ends in "],
// \"proto\": \"x\"}}".
std::string Script(const std::string& profile = std::string())
{
    std::string script =
        R"({"meetings": [{"meetingKey": "4155550100", "apptInfo": {"subject": "My room"},)"
        R"( "setting": {"usePMI": true, "enableJBH": false, "meetingPassword": "room42"}},)"
        R"( {"meetingKey": "5550001111", "apptInfo": {"subject": "Zed's room"},)"
        R"( "setting": {"usePMI": true, "enableJBH": false, "enableHostVideo": false, "meetingPassword": "zed42"}}],)"
        R"( "profile": {"bosses": [{"email": "zed@example.com", "displayName": "Zed", "pmi": "5550001111"},)"
        R"( {"email": "amy@example.com", "displayName": "Amy", "pmi": "5550002222"}])";
    if (!profile.empty())
        script += ", " + profile;
    return script + "}}";
}

std::wstring Appointment(int minutes)
{
    return LR"({"subject":"Planning","startTime":"1767261600","duration":")" + std::to_wstring(minutes) +
           LR"(","recurrence":false,"timezone":"Europe/Berlin","owner":[{"smtp":"me@example.com"}],)"
           LR"("invitees":[{"displayName":"Ann Lee","email":"ann@example.com"}]})";
}

std::wstring Caption(HWND window)
{
    UiKit::CControlUI* box = FindNamed(window, L"chk_schedulewithpmi");
    // A missing control yields the "(missing)" text, so a caption comparison fails with a readable
    // value instead of dereferencing null.
    return box ? box->GetText().GetData() : L"(missing)";
}

std::wstring PersonalMeetingCaption(const char* number)
{
    // This builds the caption the window is expected to show for a personal meeting number, using
    // the same FormatMeetingNumber call with a "-" separator.
    CMyString caption(L"Use Personal Meeting ID ");
    caption += FormatMeetingNumber(CMyString(number), CMyString(L"-"));
    return caption.GetString();
}

bool IsChecked(HWND window, const wchar_t* name)
{
    // The dynamic_cast yields null for a control that is absent or not an option, and both cases
    // count as unchecked.
    auto* option = dynamic_cast<UiKit::COptionUI*>(FindNamed(window, name));
    return option && option->IsSelected();
}

// The boss of that name chosen in the schedule-for row.
void ChooseBoss(HWND window, const wchar_t* name)
{
    // A click toggles the box, so it is sent only when the box is off. Otherwise choosing a boss
    // would switch the schedule-for row off.
    if (!IsChecked(window, L"chk_schedulefor"))
    {
        EXPECT_TRUE(SendClickNamed(window, L"chk_schedulefor"));
    }
    const HWND combo = ::GetDlgItem(window, kScheduleForComboId);
    ASSERT_TRUE(::IsWindow(combo));
    // A start index of -1 searches the whole list. A name that is not listed returns a negative
    // index, and the ASSERT_GE then leaves this helper early without touching the selection.
    const LRESULT item =
        ::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    ASSERT_GE(item, 0);
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(kScheduleForComboId, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(combo));
}

class SettingWindowRoadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // GDI+ must be running, and no client process may be left from an earlier run, before a
        // fresh default install is made for this test.
        ASSERT_TRUE(m_gdiplus.Started());
        ASSERT_TRUE(CloseAllClients());
        ASSERT_FALSE(install.InstallDefault().empty());
        // Each of the three registry switches is reset before any window reads them, so one test's
        // stored choices never reach the next.
        for (CSwitchGuard* guard : {&showSetting, &durationWarning, &urlInLocation})
            guard->Set(-1);
        CComObject<CKivoUserProfile>* object = nullptr;
        ASSERT_EQ(S_OK, CComObject<CKivoUserProfile>::CreateInstance(&object));
        profile = object;
        driver.Then(UnlessItCloses());
        // Both window classes are watched so that scripted answers are matched to them. TearDown
        // then checks that every scripted answer found its window.
        windows.Watch(kOptionsWindowClass);
        windows.Watch(kWarningDialogClass);
    }
    void TearDown() override
    {
        // The client is stopped before the leftover processes are closed and the profile object is
        // released. Problems seen by the driver and by the window script are only reported after
        // that.
        client.Stop();
        CloseAllClients();
        profile.Release();
        ReportProblems(driver);
        ReportProblems(windows);
        EXPECT_EQ(0u, windows.PendingAnswers()) << "a scripted answer found no window";
    }

    // A new meeting of that many minutes committed with the options window, which the user works in.
    HRESULT CommitWithWindow(const std::function<void(HWND)>& user, int minutes = 30)
    {
        // The callback is registered before Commit, because Commit opens the options window and
        // the callback is what works in that window. Each call makes a new scheduler and replaces
        // the previous one held in the member.
        windows.Then(kOptionsWindowClass, user);
        CComObject<CKivoScheduler>* object = nullptr;
        EXPECT_EQ(S_OK, CComObject<CKivoScheduler>::CreateInstance(&object));
        scheduler = object;
        CComBSTR kivo(L"{}");
        CComBSTR appointment(Appointment(minutes).c_str());
        EXPECT_EQ(S_OK, scheduler->SetMeetingInfo(kivo, appointment));
        // SHOW_SETTING_ANYWAY makes Commit show the options window. Its result is S_OK after
        // Continue and E_ABORT after Cancel, as the warning test expects.
        return scheduler->Commit(0, SHOW_SETTING_ANYWAY);
    }

    Json::Value LastCommittedSetting() const { return scheduler_testing::LastCommittedSetting(client); }

    std::wstring CommittedMeetingNumber()
    {
        CComBSTR meeting;
        EXPECT_EQ(S_OK, scheduler->GetMeetingInfo(0, &meeting));
        CMeetingInfo record;
        // A null BSTR is parsed as an empty string rather than dereferenced.
        record.ParseBase64(CMyString(meeting.m_str ? meeting.m_str : L""));
        return record.GetMeetingNumber().GetString();
    }

    static DWORD Switch(const wchar_t* name)
    {
        // The value stays 0xFFFF unless RegGetDWORD writes it, so 0xFFFF marks a switch that was
        // never stored.
        DWORD value = 0xFFFF;
        RegGetDWORD(HKEY_CURRENT_USER, kPluginKey, name, &value);
        return value;
    }

    // Members are constructed in declaration order, so the GDI+ session comes first and is
    // destroyed last, after the windows and client helpers.
    testing_support::CGdiplusSession m_gdiplus;
    CDataFolderScope data;
    CSwitchGuard showSetting{L"showSetting"};
    CSwitchGuard durationWarning{L"warning_151"};
    CSwitchGuard urlInLocation{L"forceIncludeUrlInLocation"};
    CClientInstallFixture install;
    CMeetingClientProcess client;
    CComPtr<IKivoUserProfile> profile;
    CComPtr<IKivoScheduler> scheduler;
    COptionsWindowsScope optionsWindows;
    testing_support::CMessageBoxRecorder boxes;
    CModalDriver driver;
    CToolkitWindowScript windows;
};

// A boss chosen, then the personal meeting: Zed's room is fetched under the wait dialog, its options
// are shown with Zed's number, and the commit is Zed's, on his room, with its options.
TEST_F(SettingWindowRoadTest, ABossesPersonalMeetingIsFetchedAndCommittedForThatBoss)
{
    // The window must first show the user's own room. Choosing Zed swaps the caption to his
    // number, and taking the box fetches his room's options.
    ASSERT_TRUE(client.Start(Script()));
    EXPECT_EQ(S_OK, CommitWithWindow([](HWND window) {
                  EXPECT_EQ(PersonalMeetingCaption(kOwnRoom), Caption(window)) << "the user's own at first";
                  ChooseBoss(window, L"Zed");
                  EXPECT_EQ(PersonalMeetingCaption(kZedsRoom), Caption(window));
                  EXPECT_TRUE(SendClickNamed(window, L"chk_schedulewithpmi"));
                  EXPECT_TRUE(IsChecked(window, L"chk_schedulewithpmi"));
                  EXPECT_EQ(PersonalMeetingCaption(kZedsRoom), Caption(window))
                      << "still Zed's after his options";
                  EXPECT_TRUE(IsChecked(window, L"chk_password")) << "the room's password";
                  EXPECT_FALSE(IsChecked(window, L"chk_joinbeforehost"));
                  // Left and taken again: still Zed's room.
                  EXPECT_TRUE(SendClickNamed(window, L"chk_schedulewithpmi"));
                  EXPECT_EQ(PersonalMeetingCaption(kZedsRoom), Caption(window));
                  EXPECT_TRUE(SendClickNamed(window, L"chk_schedulewithpmi"));
                  EXPECT_TRUE(SendClickNamed(window, L"btn_continue"));
              }));
    // The extra operation compared with the failing test carries Zed's number. Payloads 1 and 2
    // both name his room, and "4;5550001111;" is the expected text.
    EXPECT_EQ("6 4 4 1 4", ReceivedOperations(client));
    EXPECT_EQ(std::string("4;") + kZedsRoom + ";", ReceivedPayloads(client)[1]);
    EXPECT_EQ(std::string("4;") + kZedsRoom + ";", ReceivedPayloads(client)[2]);
    const Json::Value setting = LastCommittedSetting();
    EXPECT_EQ("zed@example.com", setting["scheduleFor"].asString());
    EXPECT_TRUE(setting["usePMI"].asBool());
    // The password and JBH come from Zed's room in Script, not from the user's defaults.
    EXPECT_EQ("zed42", setting["meetingPassword"].asString());
    EXPECT_FALSE(setting["enableJBH"].asBool());
    EXPECT_TRUE(boxes.Calls().empty());
}

// A personal meeting the client cannot find: said so, and the options stay as they were (the box
// stays checked); the commit is for the boss chosen.
TEST_F(SettingWindowRoadTest, APersonalMeetingThatCannotBeFetchedLeavesTheOptions)
{
    ASSERT_TRUE(client.Start(Script()));
    EXPECT_EQ(S_OK, CommitWithWindow([](HWND window) {
                  // Amy's number is known only from her boss entry, so the fetch of her room
                  // fails.
                  ChooseBoss(window, L"Amy");
                  EXPECT_EQ(PersonalMeetingCaption(kAmysRoom), Caption(window));
                  EXPECT_TRUE(SendClickNamed(window, L"chk_schedulewithpmi"));
                  EXPECT_TRUE(IsChecked(window, L"chk_schedulewithpmi"));
                  // The box stays checked, but the options are the user's defaults: no password,
                  // and JBH on.
                  EXPECT_FALSE(IsChecked(window, L"chk_password"));
                  EXPECT_TRUE(IsChecked(window, L"chk_joinbeforehost")) << "the user's default";
                  EXPECT_EQ(PersonalMeetingCaption(kAmysRoom), Caption(window));
                  EXPECT_TRUE(SendClickNamed(window, L"btn_continue"));
              }));
    EXPECT_EQ("6 4 1 4", ReceivedOperations(client));
    // Exactly one message box is expected, and it shows resource string 110.
    ASSERT_EQ(1u, boxes.Calls().size());
    EXPECT_EQ(GetResourceString(110).GetString(), boxes.Calls()[0].text);
    const Json::Value setting = LastCommittedSetting();
    EXPECT_EQ("amy@example.com", setting["scheduleFor"].asString());
    EXPECT_EQ("", setting["meetingPassword"].asString());
    EXPECT_TRUE(setting["enableJBH"].asBool());
}

// The personal meeting taken and left again: the user's defaults come back, and the new meeting is a
// new one, not the room whose options were fetched.
TEST_F(SettingWindowRoadTest, LeavingThePersonalMeetingMakesANewMeeting)
{
    ASSERT_TRUE(client.Start(Script()));
    EXPECT_EQ(S_OK, CommitWithWindow([](HWND window) {
                  // Taking the user's own room loads its options, with the password on.
                  EXPECT_TRUE(SendClickNamed(window, L"chk_schedulewithpmi"));
                  EXPECT_TRUE(IsChecked(window, L"chk_password")) << "the room's options";
                  EXPECT_TRUE(SendClickNamed(window, L"chk_schedulewithpmi"));
                  EXPECT_FALSE(IsChecked(window, L"chk_schedulewithpmi"));
                  // Unchecking restores the defaults, and the caption still names the user's own
                  // room.
                  EXPECT_TRUE(IsChecked(window, L"chk_joinbeforehost")) << "the user's default again";
                  EXPECT_EQ(PersonalMeetingCaption(kOwnRoom), Caption(window));
                  EXPECT_TRUE(SendClickNamed(window, L"btn_continue"));
              }));
    EXPECT_EQ("6 4 1 4", ReceivedOperations(client));
    const Json::Value setting = LastCommittedSetting();
    EXPECT_FALSE(setting["usePMI"].asBool());
    // The setting must not point back at the fetched room, so the committed meeting number differs
    // from kOwnRoom.
    EXPECT_FALSE(setting.isMember("originalMeetingNumber")) << setting.toStyledString();
    EXPECT_FALSE(setting.isMember("scheduleFor"));
    EXPECT_TRUE(setting["enableJBH"].asBool());
    EXPECT_NE(L"4155550100", CommittedMeetingNumber());
}

// A limited account's long meeting: the strip's do-not-warn box and the join-link box are stored by
// Continue, and by nothing else.
TEST_F(SettingWindowRoadTest, TheWarningAndLinkSwitchesAreStoredOnContinue)
{
    ASSERT_TRUE(client.Start(Script()));
    // The factory returns a window callback that ticks both boxes and then closes with the given
    // button. The same clicks can then be compared under Cancel and under Continue.
    const auto user = [](const wchar_t* close) {
        return [close](HWND window) {
            UiKit::CControlUI* box = FindNamed(window, L"chk_warningNotShow");
            // A 45-minute meeting shows the do-not-warn strip in the window itself.
            ASSERT_TRUE(box && box->IsVisible()) << "the strip of a 45-minute meeting";
            EXPECT_TRUE(IsChecked(window, L"chk_url_in_location")) << "on until switched off";
            EXPECT_TRUE(SendClickNamed(window, L"chk_warningNotShow"));
            EXPECT_TRUE(SendClickNamed(window, L"chk_url_in_location"));
            EXPECT_TRUE(SendClickNamed(window, close));
        };
    };
    // Cancel aborts the commit, and both switches keep the 0xFFFF sentinel, meaning nothing was
    // written.
    EXPECT_EQ(E_ABORT, CommitWithWindow(user(L"btn_cancel"), 45));
    EXPECT_EQ(0xFFFFu, Switch(L"warning_151")) << "Cancel stores nothing";
    EXPECT_EQ(0xFFFFu, Switch(L"forceIncludeUrlInLocation"));

    // Continue writes both unchecked boxes as 0. No separate warning dialog of the watched class
    // may appear, because the strip in the window took its place.
    EXPECT_EQ(S_OK, CommitWithWindow(user(L"btn_continue"), 45));
    EXPECT_EQ(0u, Switch(L"warning_151"));
    EXPECT_EQ(0u, Switch(L"forceIncludeUrlInLocation"));
    EXPECT_EQ(0u, windows.ShownOf(kWarningDialogClass)) << "the window dealt with the duration";
}

// Alternative hosts chosen as people and typed: the commit carries them and, once it succeeded, they
// are kept for the next meeting's suggestions with their names.
TEST_F(SettingWindowRoadTest, AlternativeHostsAreCommittedAndKept)
{
    // Alternative hosts need an account without a duration limit.
    pb::UserProfile unlimited;
    // A profile with duration limit 0 is serialized, Base64-encoded and placed under "proto" in
    // the client's profile. The capability scope turns on alternative hosts for the window.
    unlimited.set_user_id("ovuser-0002");
    unlimited.set_duration_limit(0);
    ASSERT_TRUE(client.Start(Script(R"("proto": ")" + Base64Encode(unlimited.SerializeAsString()) + "\"")));
    CCapabilitiesScope capabilities(kCapabilityAlternateHosts);
    EXPECT_EQ(S_OK, CommitWithWindow([](HWND window) {
                  auto* picker =
                      dynamic_cast<CBuddySelectBoxUI*>(FindNamed(window, L"selectedbox_alternatehost"));
                  ASSERT_TRUE(picker && picker->GetEdit() && picker->IsVisible());
                  // The click focuses the picker's edit control, and each character is then sent
                  // to the window as WM_CHAR with a repeat count of 1.
                  testing_support::SendClick(window, picker->GetEdit());
                  for (const wchar_t c : std::wstring(L"ann@example.com;bob@example.com"))
                      ::SendMessageW(window, WM_CHAR, c, 1);
                  // Only the address before the ";" becomes a chosen person. The second address
                  // stays typed text, but the commit still carries both, in order.
                  std::set<CMyString> people;
                  picker->CopyEmailsTo(people);
                  EXPECT_EQ(1u, people.size()) << "the address before the separator is a person";
                  EXPECT_TRUE(SendClickNamed(window, L"btn_continue"));
              }));
    const Json::Value hosts = LastCommittedSetting()["alternateHosts"];
    ASSERT_EQ(2u, hosts.size()) << hosts.toStyledString();
    EXPECT_EQ("ann@example.com", hosts[0].asString());
    EXPECT_EQ("bob@example.com", hosts[1].asString());
    CMyString saved;
    // The suggestions file is read only after a successful commit. Ann is stored with the
    // invitee's name, and Bob, having no name, is stored with his address as display name.
    ASSERT_TRUE(saved.ReadFromFile(data.Path(L"alternateHosts.json").c_str()));
    EXPECT_EQ(L"[{\"displayName\":\"Ann Lee\",\"email\":\"ann@example.com\"},"
              L"{\"displayName\":\"bob@example.com\",\"email\":\"bob@example.com\"}]\n",
              Text(saved));
}

} // namespace
