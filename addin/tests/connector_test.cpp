// The entry object and the event dispatcher in this process, with recording product objects in
// place of the product's: which product object a ribbon callback reaches, which new appointment
// windows are attached, the ribbon refresh, and the connections a repeated connection and a
// disconnection leave behind.
#include "addin/tests/AddinTestSupport.h"
#include "addin/tests/RecordingProducts.h"

#include "addin/AddinObjects.h"
#include "addin/OutlookConnector.h"
#include "addin/appointment/ApptEventsMan.h"
#include "addin/core/AddinState.h"
#include "addin/core/EventDispatcher.h"
#include "addin/core/KivoApp.h"
#include "addin/core/ProductObjects.h"
#include "addin/core/RibbonControls.h"
#include "testing/host/AddinHost.h"

namespace
{
using namespace addin_tests;
using namespace simhost;

// Runs the connector in this process with product objects made by CreateRecordingProduct, which
// collects them in g_products. This lets each test see which product object every callback
// reaches.
class ConnectorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The previous factory is kept so that TearDown can put it back.
        m_previousFactory = SetProductObjectFactory(&CreateRecordingProduct);
        CComObject<COutlookConnector>* connector = nullptr;
        ASSERT_EQ(S_OK, CComObject<COutlookConnector>::CreateInstance(&connector));
        m_connector = connector;
        ASSERT_EQ(S_OK, m_addin.Attach(m_connector->GetUnknown(), L"in process"));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: stop the add-in, drop the recorded products, then restore
        // the factory.
        m_addin.Stop();
        g_products.clear();
        SetProductObjectFactory(m_previousFactory);
    }

    // Asks the add-in whether a control is visible, the way the host would. The control carries
    // the window as its context, and the answer must come back as VT_BOOL.
    HRESULT AskVisible(CSimObject* window, const wchar_t* controlId, CComVariant& answer)
    {
        CComPtr<IRibbonControl> control = CSimRibbonControl::Make(controlId, window->GetDispatch(), L"");
        return m_addin.InvokeForAnswer(L"OnGetVisible", {CComVariant(static_cast<IDispatch*>(control))},
                                       VT_BOOL, answer);
    }

    // Creates and displays an appointment, so it gets a window of its own; olMeeting is the
    // default status.
    CSimAppointment* ShowAppointment(const wchar_t* subject, long meetingStatus = olMeeting)
    {
        CSimAppointment* item = m_host.CreateAppointment();
        item->Write(L"Subject", CComVariant(subject));
        item->Write(L"MeetingStatus", CComVariant(meetingStatus));
        item->Display();
        return item;
    }

    ProductObjectFactory m_previousFactory = nullptr;
    // Members are constructed in declaration order and destroyed in reverse. So COM is set up
    // first and torn down last, and m_host is built before m_addin, which is constructed from it.
    CComInitialize m_com;
    CAddinState m_addinState;
    CSimHost m_host;
    CSimAddinHost m_addin{m_host};
    CComPtr<CComObject<COutlookConnector>> m_connector;
};

TEST_F(ConnectorTest, ExplorerCallbacksReachTheProductObjectOfTheirWindow)
{
    ASSERT_EQ(S_OK, m_addin.Start());
    CSimExplorer* first = m_host.ActiveExplorer();
    CSimExplorer* second = m_host.OpenExplorer(m_host.Calendar(), L"Second");
    // There is one recording product for each explorer window.
    const auto explorers = Products(EProductObject::Explorer);
    ASSERT_EQ(2u, explorers.size());
    ASSERT_EQ(2u, TheEventDispatcher()->GetExplorerServiceCount());

    // The press asks for visibility and then clicks, and both reach only the second window's
    // product.
    EXPECT_EQ(S_OK, m_addin.PressButton(second, L"ovExplr_ScheduleMeeting"));
    EXPECT_TRUE(explorers[0]->calls.empty());
    EXPECT_EQ(
        (std::vector<std::wstring>{L"visible ovExplr_ScheduleMeeting", L"click ovExplr_ScheduleMeeting"}),
        explorers[1]->calls);

    CComVariant answer;
    EXPECT_EQ(S_OK, AskVisible(first, L"ovExplr_CheckForUpdate", answer));
    EXPECT_EQ(std::vector<std::wstring>{L"visible ovExplr_CheckForUpdate"}, explorers[0]->calls);

    // Closing the first window drops its service only.
    ASSERT_EQ(S_OK, first->Close());
    // Closing a window unadvises its product once and drops only that window's service from the
    // dispatcher.
    EXPECT_EQ(1, explorers[0]->unadvised);
    EXPECT_EQ(0, explorers[1]->unadvised);
    EXPECT_EQ(1u, TheEventDispatcher()->GetExplorerServiceCount());
    explorers[1]->calls.clear();
    EXPECT_EQ(S_OK, AskVisible(second, L"ovExplr_CheckForUpdate", answer));
    EXPECT_EQ(1u, explorers[1]->calls.size());
}

TEST_F(ConnectorTest, AppointmentCallbacksReachTheProductObjectOfTheirItem)
{
    ASSERT_EQ(S_OK, m_addin.Start());
    CSimAppointment* review = ShowAppointment(L"Review");
    CSimAppointment* planning = ShowAppointment(L"Planning");
    CSimMailItem* mail = m_host.CreateMail();
    mail->Display();
    const auto appointments = Products(EProductObject::Appointment);
    ASSERT_EQ(2u, appointments.size());
    // The order of the appointment products is not fixed, so they are told apart by subject.
    CComObject<CRecordingProduct>* planningProduct =
        appointments[0]->Subject() == L"Planning" ? appointments[0] : appointments[1];
    CComObject<CRecordingProduct>* reviewProduct =
        appointments[0] == planningProduct ? appointments[1] : appointments[0];
    EXPECT_EQ(L"Review", reviewProduct->Subject());

    EXPECT_EQ(S_OK, m_addin.PressButton(planning->ShownInspector(), L"ovAppnt_Add"));
    EXPECT_EQ((std::vector<std::wstring>{L"visible ovAppnt_Add", L"click ovAppnt_Add"}),
              planningProduct->calls);
    EXPECT_TRUE(reviewProduct->calls.empty());
    for (const auto& explorer : Products(EProductObject::Explorer))
        EXPECT_TRUE(explorer->calls.empty());

    // A mail window and a control without identifier reach nobody and leave the answer alone.
    planningProduct->calls.clear();
    CComVariant answer;
    // A mail window and an empty control identifier reach no product, and the answer ends as
    // false.
    EXPECT_EQ(S_OK, AskVisible(mail->ShownInspector(), L"ovAppnt_Add", answer));
    EXPECT_EQ(S_OK, AskVisible(review->ShownInspector(), L"", answer));
    EXPECT_TRUE(answer == CComVariant(false));
    EXPECT_TRUE(planningProduct->calls.empty());
    EXPECT_TRUE(reviewProduct->calls.empty());
}

TEST_F(ConnectorTest, AttachesAppointmentsByMeetingStatusAndEachItemOnce)
{
    ASSERT_EQ(S_OK, m_addin.Start());
    CApptEventsMan* manager = TheAppointmentManager();
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(0u, manager->GetAttachedCount());

    size_t attached = 0;
    // kAttachCases says for each meeting status whether its window is attached. The running count
    // must grow only for those that are.
    for (const AttachCase& c : kAttachCases)
    {
        SCOPED_TRACE(c.meetingStatus);
        CSimAppointment* item = ShowAppointment(L"Status", c.meetingStatus);
        EXPECT_EQ(c.attached, manager->IsAttached(item->GetDispatch()));
        attached += c.attached ? 1 : 0;
        EXPECT_EQ(attached, manager->GetAttachedCount());
    }

    CSimMailItem* mail = m_host.CreateMail();
    mail->Display();
    EXPECT_EQ(attached, manager->GetAttachedCount());

    // The same window announced again: still one attachment.
    CSimAppointment* item = ShowAppointment(L"Twice");
    // Firing the new-window event again for the same window must not attach the item a second
    // time.
    m_host.Inspectors()->FireNewInspector(item->ShownInspector());
    EXPECT_EQ(attached + 1, manager->GetAttachedCount());
}

TEST_F(ConnectorTest, RefreshInvalidatesEveryLoadedRibbon)
{
    // UpdateUI before Start has nothing loaded to refresh, and it must not disturb the start that
    // follows.
    m_connector->UpdateUI();
    ASSERT_EQ(S_OK, m_addin.Start());
    ShowAppointment(L"Review");
    ASSERT_NE(nullptr, m_addin.Ribbon(kAppointmentRibbonId));
    // The same ribbon announced twice is one ribbon.
    ASSERT_EQ(S_OK, m_addin.InvokeCallback(L"OnRibbonLoaded",
                                           {CComVariant(m_addin.Ribbon(kExplorerRibbonId)->GetDispatch())}));

    const auto appointments = Products(EProductObject::Appointment);
    ASSERT_EQ(1u, appointments.size());
    // The refresh is reached through the appointment product's service. It invalidates each loaded
    // ribbon exactly once, and the explorer ribbon counts once even though it was announced twice.
    CComQIPtr<IRibbonCtrlService> service(appointments[0]->service);
    ASSERT_TRUE(service);
    EXPECT_EQ(S_OK, service->Refresh());
    EXPECT_EQ(1, m_addin.Ribbon(kExplorerRibbonId)->InvalidateCount());
    EXPECT_EQ(1, m_addin.Ribbon(kAppointmentRibbonId)->InvalidateCount());
}

TEST_F(ConnectorTest, RepeatedConnectionKeepsOneConnectionPerSource)
{
    ASSERT_EQ(S_OK, m_addin.Start());
    // The scheduler module handle must be the same after the repeated connections.
    const HMODULE scheduler = m_addinState.GetSchedulerModule();
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_EQ(S_OK, m_addin.Connect());
        ASSERT_EQ(S_OK, m_addin.StartupComplete());
    }
    // After two rounds, each of the four host event sources must have exactly one connection.
    EXPECT_EQ((std::vector<size_t>{1, 1, 1, 1}), HostConnections(m_host));
    EXPECT_EQ(1u, Products(EProductObject::Explorer).size());
    EXPECT_EQ(scheduler, m_addinState.GetSchedulerModule());
}

// A disconnection while the host runs on leaves the windows attached with their product objects and
// the profile object in place; one because the host shuts down lets all of it go, the scheduling
// component's profile object with the host rather than at process exit. Either way a connection after
// it serves each open window through one product object, whose buttons work.
TEST_F(ConnectorTest, DisconnectionKeepsOrReleasesTheWindowsByItsModeAndAConnectionAfterServesThem)
{
    const struct
    {
        const char* name;
        ext_DisconnectMode mode;
        bool released;
    } cases[] = {
        {"turned off while the host runs", ext_dm_UserClosed, false},
        {"the host shuts down", ext_dm_HostShutdown, true},
    };
    // These vectors give one count for each host event source: one connection each while
    // connected, none once everything is released.
    const std::vector<size_t> connected = {1, 1, 1, 1};
    const std::vector<size_t> none = {0, 0, 0, 0};
    ASSERT_EQ(S_OK, m_addin.Start());
    CSimAppointment* item = ShowAppointment(L"Review");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each round starts connected, with the appointment attached and the profile object
        // present. The second round relies on the first round's reconnection for this.
        ASSERT_EQ(1u, TheAppointmentManager()->GetAttachedCount());
        ASSERT_TRUE(m_addinState.HasUserProfileProxy());

        ASSERT_EQ(S_OK, m_addin.Disconnect(c.mode));
        EXPECT_EQ(!c.released, m_addinState.HasUserProfileProxy());
        EXPECT_EQ(c.released ? none : connected, HostConnections(m_host));
        EXPECT_EQ(c.released ? 0u : 1u, TheAppointmentManager()->GetAttachedCount());
        EXPECT_EQ(c.released ? 0u : 1u, TheEventDispatcher()->GetExplorerServiceCount());
        // g_products holds every product made so far. On release each of them is unadvised exactly
        // once, and while the windows are kept none is.
        for (const auto& product : g_products)
            EXPECT_EQ(c.released ? 1 : 0, product->unadvised);
        EXPECT_EQ(!c.released, m_connector->IsInitialised());

        ASSERT_EQ(S_OK, m_addin.Connect(ext_cm_AfterStartup));
        std::wstring xml;
        ASSERT_EQ(S_OK, m_addin.GetCustomUI(kExplorerRibbonId, xml));
        EXPECT_EQ(connected, HostConnections(m_host));
        EXPECT_EQ(1u, TheEventDispatcher()->GetExplorerServiceCount());
        EXPECT_EQ(1u, TheAppointmentManager()->GetAttachedCount());
        // The live products are those never unadvised. In the first case that is the product that
        // was kept; after the release it is a newly made one. Exactly one must serve the window.
        std::vector<CComObject<CRecordingProduct>*> live;
        for (CComObject<CRecordingProduct>* product : Products(EProductObject::Appointment))
        {
            if (product->unadvised == 0)
                live.push_back(product);
            product->calls.clear();
        }
        ASSERT_EQ(1u, live.size()) << "one product object for the window";
        EXPECT_EQ(L"Review", live[0]->Subject());
        EXPECT_EQ(S_OK, m_addin.PressButton(item->ShownInspector(), L"ovAppnt_Add"));
        EXPECT_EQ((std::vector<std::wstring>{L"visible ovAppnt_Add", L"click ovAppnt_Add"}), live[0]->calls);
    }
}

TEST_F(ConnectorTest, WithoutAnApplicationItStillServesTheRibbon)
{
    // The connection is made with a null application object. No host events get connected, yet the
    // ribbon XML is still served and the connector counts as initialised.
    CComPtr<_IDTExtensibility2> extensibility;
    ASSERT_EQ(S_OK, m_connector->QueryInterface(__uuidof(_IDTExtensibility2),
                                                reinterpret_cast<void**>(&extensibility)));
    ASSERT_EQ(S_OK, extensibility->OnConnection(nullptr, ext_cm_Startup, nullptr, nullptr));
    std::wstring xml;
    ASSERT_EQ(S_OK, m_addin.GetCustomUI(kExplorerRibbonId, xml));
    EXPECT_NE(std::wstring::npos, xml.find(L"ovExplr_ScheduleMeeting"));
    EXPECT_EQ((std::vector<size_t>{0, 0, 0, 0}), HostConnections(m_host));
    EXPECT_TRUE(m_connector->IsInitialised());
}
} // namespace
