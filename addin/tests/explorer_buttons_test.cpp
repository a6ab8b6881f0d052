// The explorer's buttons in the simulated host, with the product's own explorer objects: which are
// shown (personal audio conferences by their number, screen sharing by the meeting client's
// installation, the update check by the user, the log folder never) and what a click does: a new
// meeting window by the host's key combination or as a new item in the calendar's selected slot
// (French user interfaces and a taken hot key), the kind of meeting the new window is to get, instant
// meetings through the stand-in meeting client with their errors in a message box, the update check
// through the recording launcher and the data folder through the shell.
#include "addin/tests/AddinTestSupport.h"
#include "addin/tests/GlobalStateTestSupport.h"

#include <memory>

#include "addin/AddinObjects.h"
#include "addin/OutlookConnector.h"
#include "addin/appointment/ApptEventsMan.h"
#include "addin/core/AddinState.h"
#include "addin/core/ExplorerSystemCalls.h"
#include "addin/core/KivoExp.h"
#include "support/MeetingClient.h"
#include "support/ProcessUser.h"
#include "testing/MessageBoxRecorder.h"
#include "testing/host/AddinHost.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"
#include "testing/meeting_client/harness/ClientProcess.h"

namespace
{
using namespace addin_tests;
using namespace simhost;
using meeting_client_testing::CClientInstallFixture;
using meeting_client_testing::CloseAllClients;
using meeting_client_testing::CMeetingClientProcess;
using testing_support::CLauncherRecorder;
using testing_support::CMessageBoxRecorder;

// What the explorer buttons asked of the system.
struct SystemCalls
{
    // The value the recorded hot-key registration returns; false makes the key combination look
    // taken.
    bool hotKeyFree = true;
    // Each call is recorded in order as text, so a test can compare the whole sequence.
    std::vector<std::wstring> calls;
};
// Reset in SetUp, and again in tests once the add-in has started, so that only the calls a press
// makes are compared.
SystemCalls g_system;

// Formats value with at least two uppercase hexadecimal digits, so 6 gives "06" and 0x9D gives
// "9D".
std::wstring Hex(unsigned value)
{
    wchar_t text[16] = {};
    swprintf(text, 16, L"%02X", value);
    return text;
}

BOOL WINAPI RecordRegisterHotKey(HWND, int id, UINT modifiers, UINT key)
{
    g_system.calls.push_back(L"register " + std::to_wstring(id) + L" " + Hex(modifiers) + L" " + Hex(key));
    // The registration is recorded either way; the answer decides whether the hot key counts as
    // free.
    return g_system.hotKeyFree;
}
BOOL WINAPI RecordUnregisterHotKey(HWND, int id)
{
    g_system.calls.push_back(L"unregister " + std::to_wstring(id));
    return TRUE;
}
void WINAPI RecordKeyEvent(BYTE key, BYTE scanCode, DWORD flags, ULONG_PTR)
{
    // A key is recorded as up when KEYEVENTF_KEYUP is set, and as down otherwise.
    g_system.calls.push_back(L"key " + Hex(key) + L" " + Hex(scanCode) +
                             ((flags & KEYEVENTF_KEYUP) ? L" up" : L" down"));
}
HINSTANCE WINAPI RecordShellExecute(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR, LPCWSTR, INT show)
{
    g_system.calls.push_back(L"shell " + std::wstring(verb) + L" " + file + L" " + std::to_wstring(show));
    // 42 is above 32, which callers of ShellExecute take as success.
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
}

// The full keyboard path: the hot key is registered and immediately unregistered to probe that it
// is free. Then three keys are pressed down and released in reverse order.
const std::vector<std::wstring> kKeyboardPath = {L"register 100 06 51", L"unregister 100", L"key 11 9D down",
                                                 L"key A0 9E down",     L"key 51 9F down", L"key 51 9F up",
                                                 L"key A0 9E up",       L"key 11 9D up"};

// The entry object in this process, started in a host of its own.
class CRunningAddin
{
public:
    // started is true only when the connector was created, attached and started. The calendar view
    // gets a selected slot regardless, and a new meeting item takes its times from that slot.
    explicit CRunningAddin(long uiLanguage = 0x0409) : host(Options(uiLanguage)), addin(host)
    {
        CComObject<COutlookConnector>* connector = nullptr;
        if (SUCCEEDED(CComObject<COutlookConnector>::CreateInstance(&connector)) &&
            SUCCEEDED(addin.Attach(connector->GetUnknown(), L"in process")))
            started = SUCCEEDED(addin.Start());
        host.Calendar()->View()->SetSelectedSlot(kSlotStart, kSlotEnd);
    }
    ~CRunningAddin() { addin.Stop(); }

    bool Visible(const wchar_t* controlId)
    {
        bool visible = false;
        EXPECT_EQ(S_OK, addin.GetVisible(host.ActiveExplorer(), controlId, visible)) << controlId;
        return visible;
    }
    HRESULT Press(const wchar_t* controlId) { return addin.PressButton(host.ActiveExplorer(), controlId); }
    // The appointment a new meeting window shows; null when none opened.
    CSimAppointment* OpenedAppointment() const
    {
        CSimInspector* window = host.ActiveInspector();
        // dynamic_cast gives null when the active window holds something other than an
        // appointment.
        return window ? dynamic_cast<CSimAppointment*>(window->Item()) : nullptr;
    }

    static constexpr DATE kNow = 47000.4;                   // 4 September 2028, 09:36
    static constexpr DATE kSlotStart = 47003.0 + 14.0 / 24; // three days later, 14:00
    // kSlotEnd is 15.5 hours into the same day, so the slot runs 90 minutes.
    static constexpr DATE kSlotEnd = 47003.0 + 15.5 / 24;
    CSimHost host;
    CSimAddinHost addin;
    bool started = false;

private:
    static SimHostOptions Options(long uiLanguage)
    {
        // The host's user-interface language comes from the caller, and its clock is fixed at kNow
        // for every instance.
        SimHostOptions options;
        options.uiLanguage = uiLanguage;
        options.now = kNow;
        return options;
    }
};

class ButtonsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_system = SystemCalls();
        ExplorerSystemCalls calls;
        calls.registerHotKey = &RecordRegisterHotKey;
        calls.unregisterHotKey = &RecordUnregisterHotKey;
        calls.keyEvent = &RecordKeyEvent;
        calls.shellExecute = &RecordShellExecute;
        // The recorders replace the explorer's system calls for the whole test, and TearDown
        // restores the previous set.
        m_previousCalls = SetExplorerSystemCalls(calls);
        ASSERT_TRUE(m_folder.IsReady());
        m_addinState.Init(m_folder.Module());
    }
    void TearDown() override
    {
        SetExplorerSystemCalls(m_previousCalls);
        // Closes any meeting client processes the test started, so none carry over to the next
        // test.
        CloseAllClients();
    }

    static void SetConferences(const std::vector<std::string>& names)
    {
        // Writes the proxy's user configuration with one personal audio conference per name. The
        // visibility checks pick up the change without a restart.
        g_proxyRecord.config = UserConfigText(ProfileJson("u"), PacText(names));
    }
    // What the new meeting window is to become: the pre-command its appointment posted when it
    // opened or, when no window took the request (the host opens it later for its keys), the
    // request itself, which is then dropped.
    static std::wstring TakeMeetingRequest()
    {
        CApptEventsMan* appointments = TheAppointmentManager();
        const AUTO_SCHEDULE_MEETING_TYPE type = appointments->GetAutoScheduleType();
        // Resetting the type to AUTO_SCHEDULE_NONE clears the request, so the next press is read
        // on its own.
        appointments->SetAutoScheduleType(AUTO_SCHEDULE_NONE);
        switch (type)
        {
        case AUTO_SCHEDULE_PAC_1:
            return L"request SchedulePAC1";
        case AUTO_SCHEDULE_PAC_2:
            return L"request SchedulePAC2";
        case AUTO_SCHEDULE_ONLINE_MEETING:
            return L"request toKivoMeeting";
        default:
            // With no conference or meeting type set, the result is the pending command string
            // that the opened window posted.
            return appointments->GetPendingCommand().GetString();
        }
    }

    ExplorerSystemCalls m_previousCalls;
    CAddinFolder m_folder;
    CLauncherRecorder& m_launcher = m_folder.Launcher();
    SavedSettings m_settings;
    CProxySeam m_proxySeam;
    CComInitialize m_com;
    CAddinState m_addinState;
};

TEST_F(ButtonsTest, ButtonsShowByConferencesClientAndUser)
{
    CRunningAddin running;
    ASSERT_TRUE(running.started);
    const struct
    {
        std::vector<std::string> conferences;
        bool one, first, second;
    } cases[] = {
        {{}, false, false, false}, {{"Only"}, true, false, false}, {{"One", "Two"}, false, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.conferences.size());
        SetConferences(c.conferences);
        EXPECT_EQ(c.one, running.Visible(L"ovExplr_SchedulePAC"));
        EXPECT_EQ(c.first, running.Visible(L"ovExplr_SchedulePAC1"));
        EXPECT_EQ(c.second, running.Visible(L"ovExplr_SchedulePAC2"));
    }
    EXPECT_TRUE(running.Visible(L"ovExplr_ScheduleMeeting"));
    EXPECT_TRUE(running.Visible(L"ovExplr_StartInstantMeeting"));
    EXPECT_FALSE(running.Visible(L"ovExplr_OpenLogFolder"));
    // The update check is shown exactly when IsInteractiveUser reports true.
    EXPECT_EQ(IsInteractiveUser(), running.Visible(L"ovExplr_CheckForUpdate"));

    EXPECT_FALSE(running.Visible(L"ovExplr_StartGroupSharing")) << "no meeting client installed";
    // Installing the meeting client makes screen sharing visible on the next check, while the
    // add-in keeps running.
    CClientInstallFixture install;
    ASSERT_FALSE(install.InstallDefault().empty());
    EXPECT_TRUE(running.Visible(L"ovExplr_StartGroupSharing"));
}

TEST_F(ButtonsTest, IdentifiersAreComparedWithoutCaseAndWithoutTheirPrefix)
{
    CComObject<CKivoExp>* created = nullptr;
    ASSERT_EQ(S_OK, CComObject<CKivoExp>::CreateInstance(&created));
    CComPtr<ICustCtrl> product;
    ASSERT_EQ(S_OK, created->QueryInterface(IID_ICustCtrl, reinterpret_cast<void**>(&product)));
    SetConferences({"One", "Two"});
    // The first 8 characters are dropped whatever they are, "ovExplr_" or "xxxxxxxx", and the rest
    // is compared without case. The log folder is always hidden, and an empty or unknown
    // remainder, as "OpenLogFolder" leaves, counts as visible.
    const struct
    {
        const wchar_t* id;
        bool visible;
    } cases[] = {{L"ovExplr_schedulepac2", true},   {L"xxxxxxxxSCHEDULEPAC", false},
                 {L"ovExplr_OPENLOGFOLDER", false}, {L"ovExplr_", true},
                 {L"OpenLogFolder", true},          {L"ovExplr_Unknown", true}};
    for (const auto& c : cases)
    {
        // Starting from the opposite of the expected value shows that the answer was actually
        // written.
        VARIANT_BOOL visible = c.visible ? VARIANT_FALSE : VARIANT_TRUE;
        EXPECT_EQ(S_OK, product->OnGetVisible(CComBSTR(c.id), &visible)) << c.id;
        EXPECT_EQ(c.visible ? VARIANT_TRUE : VARIANT_FALSE, visible) << c.id;
    }
    // A null answer pointer is accepted and returns S_OK.
    EXPECT_EQ(S_OK, product->OnGetVisible(CComBSTR(L"ovExplr_SchedulePAC"), nullptr));

    // Clicks: a short identifier names no button; the log folder opens through the shell.
    EXPECT_EQ(S_OK, product->OnDefaultAction(CComBSTR(L"ovExplr_")));
    EXPECT_EQ(S_OK, product->OnDefaultAction(CComBSTR(L"OpenLogFolder")));
    // Neither short identifier led to any system call.
    EXPECT_TRUE(g_system.calls.empty());
    EXPECT_EQ(S_OK, product->OnDefaultAction(CComBSTR(L"ovExplr_openLogFolder")));
    CMyString folder;
    ASSERT_TRUE(GetAppDataFolder(folder));
    AppendPath(folder, AppDataProductFolderName);
    // The data folder is opened with the open verb and SW_SHOWDEFAULT.
    EXPECT_EQ(std::vector<std::wstring>{L"shell open " + std::wstring(folder.GetString()) + L" " +
                                        std::to_wstring(SW_SHOWDEFAULT)},
              g_system.calls);
    EXPECT_TRUE(IsExistingFolder(folder)) << "made when missing";
}

TEST_F(ButtonsTest, ANewMeetingWindowOpensByTheHostsKeysUnlessFrenchOrTaken)
{
    const struct
    {
        long language;
        bool hotKeyFree;
        bool keyboard;
    } cases[] = {{0x0409, true, true},  {0x0409, false, false}, {0x040C, true, false},
                 {0x100C, true, false}, {0x140C, true, false},  {0x200C, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Hex(c.language) + (c.hotKeyFree ? L" free" : L" taken"));
        CRunningAddin running(c.language);
        ASSERT_TRUE(running.started);
        // Resetting after the start leaves only the press's calls to compare.
        g_system = SystemCalls();
        g_system.hotKeyFree = c.hotKeyFree;
        ASSERT_EQ(S_OK, running.Press(L"ovExplr_ScheduleMeeting"));
        // On the keyboard path no window has taken the request yet, so it is still the request
        // itself. Otherwise the opened window has posted it as its pre-command.
        EXPECT_EQ(c.keyboard ? L"request toKivoMeeting" : L"toKivoMeeting", TakeMeetingRequest());
        CSimAppointment* item = running.OpenedAppointment();
        if (c.keyboard)
        {
            EXPECT_EQ(kKeyboardPath, g_system.calls);
            EXPECT_EQ(nullptr, item) << "the host opens the window for its keys";
            continue;
        }
        // A taken hot key leaves only the failed registration in the record, and the language
        // cases leave nothing.
        EXPECT_EQ(c.hotKeyFree ? 0u : 1u, g_system.calls.size()) << "only the hot key was tried";
        ASSERT_NE(nullptr, item);
        // The new item is a meeting spanning the calendar's selected slot.
        EXPECT_EQ(olMeeting, item->ReadLong(L"MeetingStatus"));
        EXPECT_DOUBLE_EQ(CRunningAddin::kSlotStart, item->ReadDate(L"Start"));
        EXPECT_DOUBLE_EQ(CRunningAddin::kSlotEnd, item->ReadDate(L"End"));
    }
}

TEST_F(ButtonsTest, ConferenceButtonsTellTheNewWindowWhichConference)
{
    CRunningAddin running;
    ASSERT_TRUE(running.started);
    // With the hot key taken, each press opens its window at once, so its request can be read
    // right after.
    g_system.hotKeyFree = false;
    SetConferences({"Only"});
    ASSERT_EQ(S_OK, running.Press(L"ovExplr_SchedulePAC"));
    EXPECT_EQ(L"SchedulePAC1", TakeMeetingRequest());
    SetConferences({"One", "Two"});
    ASSERT_EQ(S_OK, running.Press(L"ovExplr_SchedulePAC1"));
    EXPECT_EQ(L"SchedulePAC1", TakeMeetingRequest());
    ASSERT_EQ(S_OK, running.Press(L"ovExplr_SchedulePAC2"));
    EXPECT_EQ(L"SchedulePAC2", TakeMeetingRequest());
    // Three presses opened three windows.
    EXPECT_EQ(3u, running.host.Inspectors()->Size());

    // Outside a calendar view the new item keeps the host's own times.
    ASSERT_EQ(S_OK, running.host.ActiveExplorer()->SwitchFolder(running.host.Folder(olFolderInbox)));
    ASSERT_EQ(S_OK, running.Press(L"ovExplr_ScheduleMeeting"));
    CSimAppointment* item = running.OpenedAppointment();
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(L"toKivoMeeting", TakeMeetingRequest());
    // The fraction 0.4 of a day in kNow is 9.6 hours, which is 09:36. The next half hour is 10:00,
    // or 10/24 of the day.
    EXPECT_DOUBLE_EQ(47000.0 + 10.0 / 24, item->ReadDate(L"Start")) << "the next half hour";
}

TEST_F(ButtonsTest, InstantMeetingsGoToTheMeetingClientAndItsErrorsToAMessageBox)
{
    CClientInstallFixture install;
    ASSERT_FALSE(install.InstallDefault().empty());
    CMeetingClientProcess client;
    ASSERT_TRUE(client.Start(R"({"defaults": {"noReply": true}})"));
    CRunningAddin running;
    ASSERT_TRUE(running.started);
    CMessageBoxRecorder boxes;

    ASSERT_EQ(S_OK, running.Press(L"ovExplr_StartInstantMeeting"));
    ASSERT_EQ(S_OK, running.Press(L"ovExplr_StartGroupSharing"));
    // Both presses reach the client as requests, one group video launch and one group share
    // launch, and no message box appears.
    ASSERT_TRUE(client.WaitForEvents("request", 2));
    const auto requests = client.Events("request");
    ASSERT_EQ(2u, requests.size());
    EXPECT_NE(std::string::npos, requests[0]["raw"].asString().find("--launchtype=groupVideo"));
    EXPECT_NE(std::string::npos, requests[1]["raw"].asString().find("--launchtype=groupShare"));
    EXPECT_TRUE(boxes.Calls().empty());

    // With the client stopped and uninstalled, the next press fails and shows exactly one message
    // box.
    client.Stop();
    install.Remove();
    ASSERT_EQ(S_OK, running.Press(L"ovExplr_StartInstantMeeting"));
    const auto calls = boxes.Calls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(std::wstring(m_addinState.Resources().LoadString(105).GetString()), calls[0].text)
        << "the client is not installed";
    EXPECT_EQ(std::wstring(m_addinState.Resources().LoadString(101).GetString()), calls[0].caption);
}

TEST_F(ButtonsTest, TheUpdateButtonStartsTheLauncherWithAReportWhenUpToDate)
{
    CRunningAddin running;
    ASSERT_TRUE(running.started);
    // Whether the button is offered depends on the user, so the test is skipped where it is
    // hidden.
    if (running.Visible(L"ovExplr_CheckForUpdate"))
        ASSERT_EQ(S_OK, running.Press(L"ovExplr_CheckForUpdate"));
    else
        GTEST_SKIP() << "the update check is offered to users who can elevate only";
    // The recorder waits until the launcher has been started once.
    ASSERT_TRUE(m_launcher.WaitForStarts(1));
    EXPECT_EQ(L"/CheckForUpdate /PromptUpToDate", m_launcher.Starts()[0].arguments);
    // The press stores a last-check time, so the setting no longer reads as the default -1.
    EXPECT_NE(-1, m_settings.lastCheck.ReadInt64(-1));
}
} // namespace
