// The explorer windows in the simulated host with the entry object in this process: every window
// open at start is attached; closing the last attached one lets the user-profile proxy go and runs
// the daily update check once; appointments moved to Deleted Items reach their product object once,
// whatever the number of windows; the selection of every window counts; a folder switch schedules
// the detaching of closed appointments.
#include "addin/tests/AddinTestSupport.h"
#include "addin/tests/GlobalStateTestSupport.h"
#include "addin/tests/RecordingProducts.h"

#include "addin/AddinObjects.h"
#include "addin/OutlookConnector.h"
#include "addin/appointment/ApptEventsMan.h"
#include "addin/core/AddinState.h"
#include "addin/core/EventDispatcher.h"
#include "addin/core/ExpEventsMan.h"
#include "testing/MessagePump.h"
#include "testing/host/AddinHost.h"

#include <algorithm>

namespace
{
using namespace addin_tests;
using namespace simhost;
using testing_support::CLauncherRecorder;
using testing_support::PumpUntil;

constexpr int64_t kNow = 1900000000;

class ExplorersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsReady());
        g_proxyRecord.config = UserConfigText(ProfileJson("u"), PacText({"A"}));
        // The folder the add-in starts the launcher from is decided by the first initialisation.
        m_addinState.Init(m_folder.Module());
        CComObject<COutlookConnector>* connector = nullptr;
        ASSERT_EQ(S_OK, CComObject<COutlookConnector>::CreateInstance(&connector));
        m_connector = connector;
        ASSERT_EQ(S_OK, m_addin.Attach(m_connector->GetUnknown(), L"in process"));
    }
    void TearDown() override { m_addin.Stop(); }

    size_t DeletedItemsConnections()
    {
        return m_host.DeletedItems()->Items()->FindEvents(DIID_ItemsEvents)->GetConnectionCount();
    }
    CSimAppointment* SavedAppointment(const wchar_t* subject, long meetingStatus = olMeeting)
    {
        CSimAppointment* item = m_host.CreateAppointment();
        item->Write(L"Subject", CComVariant(subject));
        item->Write(L"MeetingStatus", CComVariant(meetingStatus));
        EXPECT_EQ(S_OK, item->Save());
        return item;
    }
    std::vector<std::wstring> SelectedSubjects()
    {
        std::vector<CComPtr<IDispatch>> items;
        TheExplorerManager()->GetSelectedAppts(items);
        std::vector<std::wstring> subjects;
        for (const auto& item : items)
        {
            CComVariant subject;
            DispGetProperty(item, L"Subject", &subject);
            subjects.push_back(V_VT(&subject) == VT_BSTR ? V_BSTR(&subject) : L"?");
        }
        return subjects;
    }

    CAddinFolder m_folder;
    CLauncherRecorder& m_launcher = m_folder.Launcher();
    SavedSettings m_settings;
    CFixedClock m_clock{kNow};
    CProxySeam m_proxySeam;
    CProductSeam m_productSeam;
    CComInitialize m_com;
    CAddinState m_addinState;
    CSimHost m_host;
    CSimAddinHost m_addin{m_host};
    CComPtr<CComObject<COutlookConnector>> m_connector;
};

TEST_F(ExplorersTest, EveryWindowOpenAtStartIsAttached)
{
    CSimExplorer* first = m_host.ActiveExplorer();
    CSimExplorer* inbox = m_host.OpenExplorer(m_host.Folder(olFolderInbox), L"Inbox window");
    m_host.Activate(first);
    ASSERT_EQ(S_OK, m_addin.Start());

    EXPECT_EQ(2u, TheExplorerManager()->GetAttachedCount());
    EXPECT_EQ(2u, TheEventDispatcher()->GetExplorerServiceCount());
    EXPECT_EQ((std::vector<size_t>{1, 1, 1, 1, 1}), HostConnections(m_host));
    EXPECT_EQ(2u, DeletedItemsConnections());
    EXPECT_EQ(2u, Products(EProductObject::Explorer).size());

    // A click in the window that was not active at start reaches its own product object.
    EXPECT_EQ(S_OK, m_addin.PressButton(inbox, L"ovExplr_ScheduleMeeting"));
    const auto explorers = Products(EProductObject::Explorer);
    EXPECT_TRUE(explorers[0]->calls.empty());
    EXPECT_EQ(2u, explorers[1]->calls.size());

    // The windows are attached once, also when the host announces one again.
    m_host.Explorers()->FireNewExplorer(inbox);
    EXPECT_EQ(2u, TheExplorerManager()->GetAttachedCount());
}

TEST_F(ExplorersTest, ClosingTheLastWindowTearsDownAndChecksForUpdatesOnce)
{
    CSimExplorer* first = m_host.ActiveExplorer();
    ASSERT_EQ(S_OK, m_addin.Start());
    CSimExplorer* second = m_host.OpenExplorer(m_host.Calendar(), L"Second");
    ASSERT_EQ(1u, g_proxyRecord.Count(L"Create"));
    g_proxyRecord.calls.clear();

    ASSERT_EQ(S_OK, first->Close());
    EXPECT_TRUE(g_proxyRecord.calls.empty()) << "a window is left";
    EXPECT_EQ(-1, m_settings.lastCheck.ReadInt64(-1));
    EXPECT_EQ(1u, DeletedItemsConnections());

    ASSERT_EQ(S_OK, second->Close());
    EXPECT_EQ((std::vector<std::wstring>{L"Uninit", L"Release"}), g_proxyRecord.calls);
    EXPECT_EQ(kNow, m_settings.lastCheck.ReadInt64(-1));
    EXPECT_EQ(0u, DeletedItemsConnections());
    EXPECT_EQ(0u, TheEventDispatcher()->GetExplorerServiceCount());

    // A window opened and closed later finds nothing to tear down, and the check is not due.
    CSimExplorer* later = m_host.OpenExplorer(m_host.Calendar(), L"Later");
    ASSERT_EQ(S_OK, later->Close());
    EXPECT_EQ(1u, g_proxyRecord.Count(L"Uninit"));

    // The user's own check afterwards is the second and last start.
    m_addinState.CheckForUpdate(true);
    ASSERT_TRUE(m_launcher.WaitForStarts(2));
    const auto starts = m_launcher.Starts();
    ASSERT_EQ(2u, starts.size());
    // Each started program notes itself: under load the second may do so first.
    std::vector<std::wstring> arguments = {starts[0].arguments, starts[1].arguments};
    std::sort(arguments.begin(), arguments.end());
    EXPECT_EQ((std::vector<std::wstring>{L"/CheckForUpdate", L"/CheckForUpdate /PromptUpToDate"}), arguments);
}

TEST_F(ExplorersTest, AppointmentsMovedToDeletedItemsReachTheirProductObjectOnce)
{
    ASSERT_EQ(S_OK, m_addin.Start());
    m_host.OpenExplorer(m_host.Calendar(), L"Second");
    CSimAppointment* organised = SavedAppointment(L"Organised");
    CSimAppointment* received = SavedAppointment(L"Received", olMeetingReceived);
    CSimMailItem* mail = m_host.CreateMail();
    ASSERT_EQ(S_OK, mail->Save());
    CApptEventsMan* appointments = TheAppointmentManager();
    ASSERT_FALSE(appointments->IsAttached(organised->GetDispatch()));

    ASSERT_EQ(S_OK, organised->Delete());
    EXPECT_TRUE(appointments->IsAttached(organised->GetDispatch())) << "attached to be told";
    auto products = Products(EProductObject::Appointment);
    ASSERT_EQ(1u, products.size());
    EXPECT_EQ(std::vector<std::wstring>{L"delete"}, products[0]->calls) << "once for two windows";

    ASSERT_EQ(S_OK, received->Delete());
    ASSERT_EQ(S_OK, mail->Delete());
    EXPECT_FALSE(appointments->IsAttached(received->GetDispatch()));
    EXPECT_EQ(1u, Products(EProductObject::Appointment).size());
}

TEST_F(ExplorersTest, TheSelectionOfEveryWindowCountsAndSkipsWhatIsNoOwnAppointment)
{
    ASSERT_EQ(S_OK, m_addin.Start());
    CSimExplorer* first = m_host.ActiveExplorer();
    CSimExplorer* second = m_host.OpenExplorer(m_host.Calendar(), L"Second");
    CSimMailItem* mail = m_host.CreateMail();
    ASSERT_EQ(S_OK, mail->Save());
    ASSERT_EQ(S_OK,
              first->Select({SavedAppointment(L"A"), mail, SavedAppointment(L"Request", olMeetingReceived),
                             SavedAppointment(L"B", olNonMeeting),
                             SavedAppointment(L"Cancellation", olMeetingReceivedAndCanceled)}));
    ASSERT_EQ(S_OK, second->Select({SavedAppointment(L"C")}));
    EXPECT_EQ((std::vector<std::wstring>{L"A", L"B", L"C"}), SelectedSubjects());

    ASSERT_EQ(S_OK, second->Close());
    EXPECT_EQ((std::vector<std::wstring>{L"A", L"B"}), SelectedSubjects());
}

TEST_F(ExplorersTest, AFolderSwitchSchedulesTheDetachingOfClosedAppointments)
{
    ASSERT_EQ(S_OK, m_addin.Start());
    CSimExplorer* explorer = m_host.ActiveExplorer();
    CApptEventsMan* appointments = TheAppointmentManager();
    ASSERT_EQ(S_OK, explorer->SwitchFolder(m_host.DeletedItems()));
    EXPECT_TRUE(appointments->IsDetachPosted());
    ASSERT_TRUE(PumpUntil([&] { return !appointments->IsDetachPosted(); })) << "a second later it runs";

    // A target that is no folder schedules nothing.
    CSimAppointment* item = SavedAppointment(L"Not a folder");
    VARIANT_BOOL cancel = VARIANT_FALSE;
    CComVariant cancelArgument;
    V_VT(&cancelArgument) = VT_BOOL | VT_BYREF;
    V_BOOLREF(&cancelArgument) = &cancel;
    ASSERT_EQ(S_OK, explorer->FireEvent(DIID_ExplorerEvents_10, dispid::BeforeFolderSwitch,
                                        {CComVariant(item->GetDispatch()), cancelArgument}));
    EXPECT_FALSE(appointments->IsDetachPosted());
    EXPECT_EQ(VARIANT_FALSE, cancel);
}
} // namespace
