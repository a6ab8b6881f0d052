// The registered add-in library in the simulated host: created by ProgID, started, serving its
// ribbons; initialised once, whichever start-up call comes first; ribbon callbacks before that
// fail cleanly; callbacks reach the explorer's or the appointment's product object by the
// control's context; a disconnection at the host's shutdown leaves the host without connections, one
// while it runs leaves everything in place, and a connection after either sinks nothing twice.
#include "addin/tests/AddinTestSupport.h"

#include "addin/core/RibbonControls.h"
#include "testing/OstrelLibrary.h"
#include "testing/ModalDriver.h"
#include "testing/host/AddinHost.h"

namespace
{
using namespace addin_tests;
using namespace simhost;

const std::vector<size_t> kConnected = {1, 1, 1, 1};
const std::vector<size_t> kNoConnection = {0, 0, 0, 0};

class AddinLoadTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_registration = new CMachineRegistration(); }
    static void TearDownTestSuite()
    {
        delete s_registration;
        s_registration = nullptr;
    }

    void SetUp() override
    {
        // A profile another test left behind changes what the scheduling component asks.
        ::DeleteFileW(m_settings.Path().c_str());
        ASSERT_TRUE(s_registration->Succeeded());
        ASSERT_EQ(S_OK, m_addin.LoadByProgId(L"OVOutlookPlugin.OutlookConnector"));
    }
    void TearDown() override { m_addin.Stop(); }

    // A visibility question about a control in a window, as the ribbon of that window asks it.
    HRESULT AskVisible(CSimObject* window, const wchar_t* controlId, bool& visible)
    {
        CComPtr<IRibbonControl> control = CSimRibbonControl::Make(controlId, window->GetDispatch(), L"");
        CComVariant answer;
        const HRESULT hr = m_addin.InvokeForAnswer(
            L"OnGetVisible", {CComVariant(static_cast<IDispatch*>(control))}, VT_BOOL, answer);
        visible = V_VT(&answer) == VT_BOOL && V_BOOL(&answer) != VARIANT_FALSE;
        return hr;
    }

    CSimAppointment* ShowAppointment(long meetingStatus)
    {
        CSimAppointment* item = m_host.CreateAppointment();
        item->Write(L"MeetingStatus", CComVariant(meetingStatus));
        item->Display();
        return item;
    }

    static CMachineRegistration* s_registration;
    ostrel_testing::CUserSettingFileGuard m_settings;
    CComInitialize m_com;
    CSimHost m_host;
    CSimAddinHost m_addin{m_host};
};

CMachineRegistration* AddinLoadTest::s_registration = nullptr;

TEST_F(AddinLoadTest, StartsAndServesTheRibbonOfEachWindow)
{
    ASSERT_EQ(S_OK, m_addin.Start());
    const CRibbonXml* explorer = m_addin.RibbonXml(kExplorerRibbonId);
    ASSERT_NE(nullptr, explorer);
    EXPECT_EQ(L"OnRibbonLoaded", explorer->onLoad);
    ASSERT_NE(nullptr, explorer->Find(L"ovExplr_ScheduleMeeting"));
    EXPECT_NE(nullptr, m_addin.Ribbon(kExplorerRibbonId)) << "the ribbon's load callback ran";

    CSimAppointment* item = ShowAppointment(0);
    const CRibbonXml* appointment = m_addin.RibbonXml(kAppointmentRibbonId);
    ASSERT_NE(nullptr, appointment);
    EXPECT_NE(nullptr, appointment->Find(L"ovAppnt_Add"));

    bool visible = false;
    EXPECT_EQ(S_OK, m_addin.GetVisible(m_host.ActiveExplorer(), L"ovExplr_ScheduleMeeting", visible));
    EXPECT_TRUE(visible);
    EXPECT_EQ(S_OK, m_addin.GetVisible(m_host.ActiveExplorer(), L"ovExplr_OpenLogFolder", visible));
    EXPECT_FALSE(visible);
    EXPECT_EQ(S_OK, m_addin.GetVisible(item->ShownInspector(), L"ovAppnt_Add", visible));
    EXPECT_TRUE(visible);
    EXPECT_EQ(S_OK, m_addin.GetVisible(item->ShownInspector(), L"ovAppnt_Cancel", visible));
    EXPECT_FALSE(visible);
    {
        // No meeting client runs here: the scheduling component says so, and the box is closed.
        testing_support::CModalDriver driver;
        EXPECT_EQ(S_OK, m_addin.PressButton(item->ShownInspector(), L"ovAppnt_Add"));
        ASSERT_EQ(1u, driver.Seen().size());
        EXPECT_NE(std::wstring::npos, driver.Seen()[0].AllText().find(L"not installed"));
    }

    std::wstring xml;
    EXPECT_EQ(S_OK, m_addin.GetCustomUI(L"Microsoft.Outlook.Mail.Read", xml));
    EXPECT_TRUE(xml.empty());
}

TEST_F(AddinLoadTest, InitialisesOnceWhicheverStartupCallComesFirst)
{
    for (bool ribbonFirst : {true, false})
    {
        SCOPED_TRACE(ribbonFirst ? "ribbon first" : "start-up complete first");
        ASSERT_EQ(S_OK, m_addin.Connect());
        EXPECT_EQ(kNoConnection, HostConnections(m_host));
        std::wstring xml;
        if (ribbonFirst)
        {
            ASSERT_EQ(S_OK, m_addin.GetCustomUI(kExplorerRibbonId, xml));
            EXPECT_FALSE(xml.empty());
            EXPECT_EQ(kConnected, HostConnections(m_host));
            ASSERT_EQ(S_OK, m_addin.StartupComplete());
        }
        else
        {
            ASSERT_EQ(S_OK, m_addin.StartupComplete());
            EXPECT_EQ(kConnected, HostConnections(m_host));
            ASSERT_EQ(S_OK, m_addin.GetCustomUI(kExplorerRibbonId, xml));
            EXPECT_FALSE(xml.empty());
        }
        ASSERT_EQ(S_OK, m_addin.StartupComplete());
        EXPECT_EQ(kConnected, HostConnections(m_host));
        ASSERT_EQ(S_OK, m_addin.Disconnect());
    }
}

TEST_F(AddinLoadTest, RibbonCallbacksFailBeforeInitialisation)
{
    CComPtr<IRibbonControl> control =
        CSimRibbonControl::Make(L"ovExplr_ScheduleMeeting", m_host.ActiveExplorer()->GetDispatch(), L"");
    const CComVariant controlArgument(static_cast<IDispatch*>(control));
    for (bool connected : {false, true})
    {
        SCOPED_TRACE(connected ? "connected" : "not connected");
        if (connected)
        {
            ASSERT_EQ(S_OK, m_addin.Connect());
        }
        CComVariant answer;
        EXPECT_EQ(E_FAIL, m_addin.InvokeForAnswer(L"OnGetVisible", {controlArgument}, VT_BOOL, answer));
        EXPECT_EQ(E_FAIL, m_addin.InvokeCallback(L"OnDefaultAction", {controlArgument}));
        EXPECT_EQ(E_FAIL,
                  m_addin.InvokeForAnswer(L"OnLoadImage", {CComVariant(L"1001")}, VT_DISPATCH, answer));
    }
    EXPECT_EQ(S_OK, m_addin.StartupComplete());
    CComVariant answer;
    EXPECT_EQ(S_OK, m_addin.InvokeForAnswer(L"OnGetVisible", {controlArgument}, VT_BOOL, answer));
}

TEST_F(AddinLoadTest, CallbacksReachTheProductObjectOfTheControlsWindow)
{
    ASSERT_EQ(S_OK, m_addin.Start());
    CSimAppointment* item = ShowAppointment(1);
    CSimMailItem* mail = m_host.CreateMail();
    mail->Display();

    // The explorer's product object shows every button it has no rule for; the appointment's
    // shows its options button only once the appointment has a meeting.
    struct Case
    {
        CSimObject* window;
        const wchar_t* controlId;
        bool visible;
    };
    const Case cases[] = {
        {m_host.ActiveExplorer(), L"ovAppnt_Setting", true},
        {item->ShownInspector(), L"ovAppnt_Setting", false},
        {m_host.ActiveExplorer(), L"ovAppnt_Add", true},
        {item->ShownInspector(), L"ovAppnt_Add", true},
        {item->ShownInspector(), L"ovExplr_OpenLogFolder", false},
        {mail->ShownInspector(), L"ovAppnt_Add", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.window->Label() + L" " + c.controlId);
        bool visible = !c.visible;
        EXPECT_EQ(S_OK, AskVisible(c.window, c.controlId, visible));
        EXPECT_EQ(c.visible, visible);
    }
}

TEST_F(AddinLoadTest, AttachesNewAppointmentWindowsUnlessTheyShowAReceivedRequest)
{
    ASSERT_EQ(S_OK, m_addin.Start());
    // An attached appointment's product object shows the add button; an item the add-in is not
    // attached to has no product object to answer.
    for (const AttachCase& c : kAttachCases)
    {
        SCOPED_TRACE(c.meetingStatus);
        CSimAppointment* item = ShowAppointment(c.meetingStatus);
        bool visible = !c.attached;
        EXPECT_EQ(S_OK, AskVisible(item->ShownInspector(), L"ovAppnt_Add", visible));
        EXPECT_EQ(c.attached, visible);
    }
}

// Turned off while the host runs on, the add-in keeps every connection and answers as before; at the
// host's shutdown it keeps none. Connected again after either, it sinks each source once and serves
// every open window, the appointment window open across it included.
TEST_F(AddinLoadTest, ReconnectionAfterEitherDisconnectionSinksOnceAndServesTheOpenWindows)
{
    const std::vector<size_t> connected = {1, 1, 1, 1, 1};
    ASSERT_EQ(S_OK, m_addin.Start());
    CSimExplorer* second = m_host.OpenExplorer(m_host.Calendar(), L"Second");
    CSimAppointment* open = ShowAppointment(0);
    EXPECT_EQ(connected, HostConnections(m_host));

    // A repeated connection while connected.
    ASSERT_EQ(S_OK, m_addin.Connect());
    ASSERT_EQ(S_OK, m_addin.StartupComplete());
    EXPECT_EQ(connected, HostConnections(m_host));

    for (ext_DisconnectMode mode : {ext_dm_UserClosed, ext_dm_HostShutdown})
    {
        const bool shutdown = mode == ext_dm_HostShutdown;
        SCOPED_TRACE(shutdown ? "the host shuts down" : "turned off while the host runs");
        ASSERT_EQ(S_OK, m_addin.Disconnect(mode));
        const std::vector<size_t> none = {0, 0, 0, 0, 0};
        EXPECT_EQ(shutdown ? none : connected, HostConnections(m_host));
        bool visible = false;
        EXPECT_EQ(shutdown ? E_FAIL : S_OK, AskVisible(second, L"ovExplr_ScheduleMeeting", visible));

        ASSERT_EQ(S_OK, m_addin.Connect(ext_cm_AfterStartup));
        ASSERT_EQ(S_OK, m_addin.StartupComplete());
        EXPECT_EQ(connected, HostConnections(m_host));
        visible = false;
        EXPECT_EQ(S_OK, AskVisible(second, L"ovExplr_ScheduleMeeting", visible));
        EXPECT_TRUE(visible);
        visible = false;
        EXPECT_EQ(S_OK, AskVisible(open->ShownInspector(), L"ovAppnt_Add", visible));
        EXPECT_TRUE(visible) << "the appointment window open across it has its product object";
    }

    // Later windows are served as they open.
    ASSERT_EQ(S_OK, second->Close());
    EXPECT_EQ((std::vector<size_t>{1, 1, 1, 1}), HostConnections(m_host));
    m_host.OpenExplorer(m_host.Calendar(), L"Third");
    EXPECT_EQ(connected, HostConnections(m_host));
    CSimAppointment* item = ShowAppointment(0);
    bool visible = false;
    EXPECT_EQ(S_OK, AskVisible(item->ShownInspector(), L"ovAppnt_Add", visible));
    EXPECT_TRUE(visible);
}
} // namespace
