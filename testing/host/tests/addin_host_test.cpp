// Loading an add-in and driving it as the host does: the add-in interface in the host's order,
// turning it off and on as the add-in list does, ribbons loaded with their first window, ribbon callbacks
// with control objects whose context is the window, and the failures of loading.
#include <gtest/gtest.h>

#include "FakeAddin.h"
#include "testing/TestComServer.h"

namespace
{
using namespace simhost;
using namespace simhost_tests;
using Calls = std::vector<std::wstring>;

// These identifiers are what the host passes to GetCustomUI and what m_host.Ribbon looks a loaded
// ribbon up by.
const wchar_t kAppointmentRibbon[] = L"Microsoft.Outlook.Appointment";
const wchar_t kExplorerRibbon[] = L"Microsoft.Outlook.Explorer";

class AddinHostTest : public testing::Test
{
protected:
    // COM must be up before the fake is made. Make fills m_addin with the concrete object, which
    // the tests read for its recorded calls, and returns the IUnknown kept in m_object. That
    // reference keeps the fake alive after the host lets go of it, so the same object can be
    // turned on again.
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        m_object = CFakeAddin::Make(&m_addin);
        ASSERT_EQ(S_OK, m_host.Attach(m_object, L"Fake.Addin"));
    }

    // Clearing after Start leaves out the connection and explorer-ribbon calls, so each test's
    // expectations list only the calls its own steps cause.
    void Start()
    {
        ASSERT_EQ(S_OK, m_host.Start());
        m_addin->calls.clear();
    }

    // The item comes back through the reference so callers keep it. Display is only EXPECTed, so a
    // failure is reported and the shown inspector is still returned.
    CSimInspector* ShowAppointment(CSimAppointment*& item)
    {
        item = m_sim.CreateAppointment();
        EXPECT_EQ(S_OK, item->Display());
        return item->ShownInspector();
    }

    CComInitialize m_com;
    CSimHost m_sim;
    // Members are built in declaration order: COM first, then m_sim before the host that takes it
    // by reference. They are destroyed in reverse, so the add-in reference goes before the host
    // and COM goes last.
    CSimAddinHost m_host{m_sim};
    // Not owning: it points at the object whose reference m_object holds.
    CComObject<CFakeAddin>* m_addin = nullptr;
    CComPtr<IUnknown> m_object;
};

TEST_F(AddinHostTest, StartAndStopDriveTheAddinInterfaceInTheHostsOrder)
{
    ASSERT_EQ(S_OK, m_host.Start());
    // The explorer ribbon is asked for and loaded during Start, before OnStartupComplete.
    // OnConnection records mode 1 here, where TurnOn records 0.
    EXPECT_EQ((Calls{L"OnConnection 1", L"GetCustomUI Microsoft.Outlook.Explorer", L"OnRibbonLoaded",
                     L"OnStartupComplete"}),
              m_addin->calls);
    EXPECT_EQ(L"16.0.0.0", m_addin->hostVersion) << "the object model is usable from the add-in";
    EXPECT_TRUE(m_addin->customGiven);
    ASSERT_NE(nullptr, m_addin->addInInstance.p);
    CComVariant progId;
    // The add-in instance handed to OnConnection answers ProgId by name with the ProgId given to
    // Attach.
    ASSERT_EQ(S_OK, DispGetProperty(m_addin->addInInstance, L"ProgId", &progId));
    EXPECT_TRUE(progId == CComVariant(L"Fake.Addin"));
    ASSERT_EQ(1u, m_addin->ribbons.size());
    // The IRibbonUI passed to the onLoad callback is the same COM object the host keeps for that
    // ribbon.
    EXPECT_TRUE(
        CComPtr<IRibbonUI>(m_addin->ribbons[0]).IsEqualObject(m_host.Ribbon(kExplorerRibbon)->GetDispatch()));
    EXPECT_EQ(S_OK, m_host.AddInsUpdate());

    m_addin->calls.clear();
    // Stop shuts down first and disconnects with 0, then drops the add-in. A second Stop has
    // nothing left and returns S_FALSE.
    ASSERT_EQ(S_OK, m_host.Stop());
    EXPECT_EQ((Calls{L"OnBeginShutdown", L"OnDisconnection 0"}), m_addin->calls);
    EXPECT_EQ(nullptr, m_host.Addin());
    EXPECT_EQ(S_FALSE, m_host.Stop());
}

TEST_F(AddinHostTest, AppointmentRibbonLoadsWithItsFirstWindow)
{
    Start();
    CSimAppointment* item = nullptr;
    CSimInspector* inspector = ShowAppointment(item);
    // NewInspector fires before the window's ribbon is asked for and loaded.
    EXPECT_EQ((Calls{L"NewInspector", L"GetCustomUI Microsoft.Outlook.Appointment", L"OnRibbonLoaded"}),
              m_addin->calls);
    ASSERT_EQ(1u, m_addin->newInspectors.size());
    EXPECT_TRUE(m_addin->newInspectors[0].IsEqualObject(inspector->GetDispatch()));

    m_addin->calls.clear();
    CSimAppointment* second = nullptr;
    ShowAppointment(second);
    // The appointment ribbon is already loaded, so a second appointment window only raises
    // NewInspector.
    EXPECT_EQ((Calls{L"NewInspector"}), m_addin->calls) << "one ribbon per identifier";

    m_addin->calls.clear();
    // The mail compose ribbon is asked for its XML but, as the message below says, no onLoad
    // callback follows.
    ASSERT_EQ(S_OK, m_sim.CreateMail()->Display());
    EXPECT_EQ((Calls{L"NewInspector", L"GetCustomUI Microsoft.Outlook.Mail.Compose"}), m_addin->calls)
        << "an empty ribbon has no load callback";

    // The add-in invalidates through the IRibbonUI it was given.
    ASSERT_EQ(2u, m_addin->ribbons.size());
    // ribbons[1] is the appointment's IRibbonUI, because the explorer's was recorded first, at
    // Start.
    CSimRibbonUI* ribbon = m_host.Ribbon(kAppointmentRibbon);
    ASSERT_NE(nullptr, ribbon);
    EXPECT_EQ(S_OK, m_addin->ribbons[1]->Invalidate());
    EXPECT_EQ(S_OK, m_addin->ribbons[1]->InvalidateControl(CComBSTR(L"ovPrefx_Add")));
    EXPECT_EQ(S_OK,
              DispCallMethod(ribbon->GetDispatch(), L"InvalidateControl", {CComVariant(L"ovPrefx_Add")}));
    // The control count is 2 because the typed call and the late-bound call by name reach the same
    // counter. The explorer's counter stays 0, so invalidation is kept per ribbon.
    EXPECT_EQ(1, ribbon->InvalidateCount());
    EXPECT_EQ(2, ribbon->ControlInvalidateCount(L"ovPrefx_Add"));
    EXPECT_EQ(0, m_host.Ribbon(kExplorerRibbon)->InvalidateCount());
}

// The add-in list: turned off while the host runs on, the add-in is disconnected, its ribbons go and the
// host lets go of it; turned on again, an object (a new one, or one kept elsewhere) is connected after
// the host's start, with no start-up completion, and its ribbons load for the windows shown.
TEST_F(AddinHostTest, TurningOffAndOnDrivesTheAddinAsTheAddinListDoes)
{
    Start();
    CSimAppointment* item = nullptr;
    ShowAppointment(item);
    m_addin->calls.clear();
    ASSERT_EQ(S_OK, m_host.TurnOff());
    // Turning off only disconnects, with mode 1 and no OnBeginShutdown. Both ribbons are dropped,
    // and a second TurnOff returns S_FALSE.
    EXPECT_EQ((Calls{L"OnDisconnection 1"}), m_addin->calls);
    EXPECT_EQ(nullptr, m_host.Addin());
    EXPECT_EQ(nullptr, m_host.Ribbon(kExplorerRibbon));
    EXPECT_EQ(nullptr, m_host.Ribbon(kAppointmentRibbon));
    EXPECT_EQ(S_FALSE, m_host.TurnOff());

    // next starts as the original fake. With newObject false it stays so, and the calls are
    // recorded on the object m_object kept alive.
    for (bool newObject : {true, false})
    {
        SCOPED_TRACE(newObject ? "a new object" : "the object kept elsewhere");
        CComObject<CFakeAddin>* next = m_addin;
        CComPtr<IUnknown> object = newObject ? CFakeAddin::Make(&next) : m_object;
        next->calls.clear();
        // A reused object still holds its earlier ribbons, so the new ones are counted from here.
        // The original fake has 2 (explorer, appointment), so its new ribbons sit at 2 and 3; a
        // new object starts at 0.
        const size_t loaded = next->ribbons.size();
        ASSERT_EQ(S_OK, m_host.TurnOn(object, L"Fake.Addin"));
        // Connection uses mode 0 with no OnStartupComplete. Then the explorer ribbon loads,
        // followed by the ribbon of the appointment window already shown.
        EXPECT_EQ((Calls{L"OnConnection 0", L"GetCustomUI Microsoft.Outlook.Explorer", L"OnRibbonLoaded",
                         L"GetCustomUI Microsoft.Outlook.Appointment", L"OnRibbonLoaded"}),
                  next->calls);
        EXPECT_TRUE(object.IsEqualObject(m_host.Addin()));
        ASSERT_EQ(loaded + 2, next->ribbons.size());
        EXPECT_TRUE(CComPtr<IRibbonUI>(next->ribbons[loaded])
                        .IsEqualObject(m_host.Ribbon(kExplorerRibbon)->GetDispatch()));
        EXPECT_TRUE(CComPtr<IRibbonUI>(next->ribbons[loaded + 1])
                        .IsEqualObject(m_host.Ribbon(kAppointmentRibbon)->GetDispatch()));
        // Turning off at the end of each pass means the next TurnOn starts with no add-in
        // connected.
        ASSERT_EQ(S_OK, m_host.TurnOff());
    }
}

TEST_F(AddinHostTest, CallbacksCarryTheControlAndItsWindow)
{
    Start();
    CSimAppointment* item = nullptr;
    CSimInspector* inspector = ShowAppointment(item);
    m_addin->calls.clear();
    // A press asks getVisible first and only then calls onAction. The fake records the control id
    // and its tag.
    ASSERT_EQ(S_OK, m_host.PressButton(inspector, L"ovPrefx_Add"));
    EXPECT_EQ((Calls{L"OnGetVisible ovPrefx_Add add", L"OnDefaultAction ovPrefx_Add add"}), m_addin->calls);
    ASSERT_FALSE(m_addin->contexts.empty());
    // The control's Context is the window pressed in, and it can be followed by name to the item's
    // properties.
    EXPECT_TRUE(m_addin->contexts.back().IsEqualObject(inspector->GetDispatch()));
    CComVariant current;
    ASSERT_EQ(S_OK, DispGetPath(m_addin->contexts.back(), L"CurrentItem.Subject", &current));

    m_addin->calls.clear();
    CSimExplorer* explorer = m_sim.ActiveExplorer();
    ASSERT_EQ(S_OK, m_host.PressButton(explorer, L"ovPrefx_ScheduleMeeting"));
    EXPECT_EQ((Calls{L"OnGetVisible ovPrefx_ScheduleMeeting schedule",
                     L"OnDefaultAction ovPrefx_ScheduleMeeting schedule"}),
              m_addin->calls);
    EXPECT_TRUE(m_addin->contexts.back().IsEqualObject(explorer->GetDispatch()));

    struct Case
    {
        const wchar_t* what;
        CSimObject* window;
        const wchar_t* control;
        HRESULT press;
        Calls calls;
    };
    // The fake answers false from getVisible for this id.
    m_addin->hidden[L"ovPrefx_Cancel"] = true;
    // A control hidden by the add-in gets only the getVisible call, with an empty tag, and the
    // press is refused. A control hidden in the XML, on another window's ribbon or on no ribbon
    // causes no call at all.
    const Case cases[] = {
        {L"hidden by the add-in",
         inspector,
         L"ovPrefx_Cancel",
         E_ACCESSDENIED,
         {L"OnGetVisible ovPrefx_Cancel "}},
        {L"hidden in the XML", inspector, L"ovPrefx_Never", E_ACCESSDENIED, {}},
        {L"not on this ribbon", explorer, L"ovPrefx_Add", E_INVALIDARG, {}},
        {L"on no ribbon", inspector, L"Unknown", E_INVALIDARG, {}},
    };
    for (const Case& c : cases)
    {
        m_addin->calls.clear();
        EXPECT_EQ(c.press, m_host.PressButton(c.window, c.control)) << c.what;
        EXPECT_EQ(c.calls, m_addin->calls) << c.what;
    }
    bool visible = true;
    // GetVisible returns S_OK and hands back the add-in's answer.
    EXPECT_EQ(S_OK, m_host.GetVisible(inspector, L"ovPrefx_Cancel", visible));
    EXPECT_FALSE(visible);

    // The add-in's failure comes back to the caller.
    m_addin->clickResult = E_ABORT;
    EXPECT_EQ(E_ABORT, m_host.PressButton(inspector, L"ovPrefx_Add"));
}

TEST_F(AddinHostTest, AnswersComeAsReturnValueOrOutArgument)
{
    Start();
    CSimAppointment* item = nullptr;
    CSimInspector* inspector = ShowAppointment(item);
    for (bool byReference : {false, true})
    {
        // This switches the fake between answering getVisible as its return value and through an
        // out argument; the host must read both.
        m_addin->RegisterGetVisible(byReference);
        bool visible = false;
        EXPECT_EQ(S_OK, m_host.GetVisible(inspector, L"ovPrefx_Add", visible)) << byReference;
        EXPECT_TRUE(visible) << byReference;
        m_addin->hidden[L"ovPrefx_Add"] = true;
        EXPECT_EQ(S_OK, m_host.GetVisible(inspector, L"ovPrefx_Add", visible)) << byReference;
        EXPECT_FALSE(visible) << byReference;
        // Clearing lets the next pass start with the control visible again.
        m_addin->hidden.clear();
    }

    m_addin->calls.clear();
    CComPtr<IDispatch> picture;
    // The ribbon's loadImage callback receives the image id from the XML. The fake answers with
    // itself, so the picture is the add-in object.
    ASSERT_EQ(S_OK, m_host.LoadImage(kExplorerRibbon, L"201", picture));
    EXPECT_TRUE(picture.IsEqualObject(m_object));
    EXPECT_EQ((Calls{L"OnLoadImage 201"}), m_addin->calls);

    // The control object answers by name as well.
    CComPtr<IRibbonControl> control = CSimRibbonControl::Make(L"id1", inspector->GetDispatch(), L"t");
    CComVariant value;
    ASSERT_EQ(S_OK, DispGetProperty(control, L"Id", &value));
    EXPECT_TRUE(value == CComVariant(L"id1"));
    ASSERT_EQ(S_OK, DispGetProperty(control, L"Tag", &value));
    EXPECT_TRUE(value == CComVariant(L"t"));
    // Property names are followed through Context to the appointment shown.
    ASSERT_EQ(S_OK, DispGetPath(control, L"Context.CurrentItem.Class", &value));
    EXPECT_TRUE(value == CComVariant(26));
}

TEST_F(AddinHostTest, RibbonXmlIsReadForItsCallbacks)
{
    // Parsing is static and needs no host. kExplorerXml has a group and a button.
    const CRibbonXml xml = CRibbonXml::Parse(kExplorerXml);
    EXPECT_EQ(L"OnRibbonLoaded", xml.onLoad);
    EXPECT_EQ(L"OnLoadImage", xml.loadImage);
    // The group counts as a control and comes first.
    ASSERT_EQ(2u, xml.controls.size());
    EXPECT_EQ(L"ovPrefx_Group", xml.controls[0].id);
    const RibbonControlInfo* button = xml.Find(L"ovPrefx_ScheduleMeeting");
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(L"button", button->element);
    EXPECT_EQ(L"schedule", button->tag);
    EXPECT_EQ(L"OnDefaultAction", button->onAction);
    EXPECT_EQ(L"OnGetVisible", button->getVisible);
    EXPECT_EQ(L"201", button->image);
    // Find matches ids exactly, so a different case finds nothing.
    EXPECT_EQ(nullptr, xml.Find(L"ovprefx_schedulemeeting")) << "identifiers are case-sensitive";

    // The namespace prefix is ignored, both quote kinds are read, and entities are decoded in
    // attribute values.
    const CRibbonXml entities = CRibbonXml::Parse(L"<x:customUI xmlns:x='urn:a' onLoad=\"Load\"><x:button "
                                                  L"id='a&amp;b' tag='&lt;&quot;&gt;'/></x:customUI>");
    EXPECT_EQ(L"Load", entities.onLoad);
    ASSERT_EQ(1u, entities.controls.size());
    EXPECT_EQ(L"a&b", entities.controls[0].id);
    EXPECT_EQ(L"<\">", entities.controls[0].tag);
    // Empty text yields no controls. An attribute cut off before its closing quote is dropped.
    EXPECT_TRUE(CRibbonXml::Parse(L"").controls.empty());
    EXPECT_TRUE(CRibbonXml::Parse(L"<customUI onLoad='x").onLoad.empty())
        << "an unfinished attribute is dropped";
}

TEST_F(AddinHostTest, LoadingFailures)
{
    // A host of its own is used, so nothing is attached yet.
    CSimHost sim;
    CSimAddinHost host(sim);
    // Start with no object loaded fails with E_UNEXPECTED.
    EXPECT_EQ(E_UNEXPECTED, host.Start()) << "nothing loaded";
    EXPECT_TRUE(FAILED(host.LoadByProgId(L"No.Such.AddIn")));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND),
              host.LoadFromDll(L"no_such_addin.dll", CLSID_TestCalc));
    EXPECT_EQ(E_POINTER, host.Attach(nullptr));

    // A COM object that is no add-in loads, but cannot be connected.
    ASSERT_EQ(S_OK, host.LoadFromDll(TestComPath().c_str(), CLSID_TestCalc));
    ASSERT_NE(nullptr, host.Addin());
    EXPECT_EQ(E_NOINTERFACE, host.Start());
    std::wstring xml;
    EXPECT_EQ(E_NOINTERFACE, host.GetCustomUI(kExplorerRibbon, xml));
    EXPECT_EQ(DISP_E_UNKNOWNNAME, host.InvokeCallback(L"OnRibbonLoaded", {CComVariant(1)}));

    // Loading again replaces the object (the module stays until its object is gone).
    CComPtr<IUnknown> first(host.Addin());
    ASSERT_EQ(S_OK, host.LoadFromDll(TestComPath().c_str(), CLSID_TestSource));
    EXPECT_FALSE(CComPtr<IUnknown>(host.Addin()).IsEqualObject(first));
}
} // namespace
