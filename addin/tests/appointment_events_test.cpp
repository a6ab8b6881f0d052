// Appointment windows in the simulated host with the entry object in this process, the product's own
// appointment objects and a recording online-meeting scheduler: every appointment is attached once
// with its item sink; a new meeting window runs its pre-command once, after the message pump; saves
// and sends commit the meeting (or delete a cancelled one) and are cancelled when that fails;
// deletions delete the meeting by the item's recipients; closed items are detached after a folder
// switch unless an explorer has them selected, and never while an event of theirs is handled; a
// closed window's item is let go a second after it closes, with every reference on it and its parts.
// A window open when a connection attaches it counts as open as well, and an entry object the host
// lets go of takes only its own ribbons along: named cases, and the rule over generated sequences of
// host events (HostEventSequences.h). The generated test runs 200 seeds from a fixed one; run more by
// hand with OV_PROPERTY_SEEDS=<count>, or one with OV_PROPERTY_SEED=<seed> (as a failure prints it):
//     OV_PROPERTY_SEEDS=1000 scripts/test.sh -R addin_appointment_events_test
#include "addin/tests/AddinTestSupport.h"
#include "addin/tests/AppointmentTestSupport.h"
#include "addin/tests/GlobalStateTestSupport.h"
#include "addin/tests/HostEventSequences.h"

#include "addin/AddinObjects.h"
#include "addin/OutlookConnector.h"
#include "addin/appointment/ApptEventsMan.h"
#include "addin/core/AddinState.h"
#include "addin/core/RibbonControls.h"
#include "testing/MessageBoxRecorder.h"
#include "testing/MessagePump.h"
#include "testing/host/AddinHost.h"

#include <algorithm>

namespace
{
using namespace addin_tests;
using namespace simhost;
using testing_support::CMessageBoxRecorder;
using testing_support::PumpUntil;

constexpr int64_t kNow = 1900000000;

class AppointmentEventsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsReady());
        g_proxyRecord.config =
            UserConfigText(ProfileJson("u"), ConferencesText({{"Call", "", {"Chile"}, 12}}));
        m_addinState.Init(m_folder.Module());
        CComObject<COutlookConnector>* connector = nullptr;
        ASSERT_EQ(S_OK, CComObject<COutlookConnector>::CreateInstance(&connector));
        m_connector = connector;
        ASSERT_EQ(S_OK, m_addin.Attach(m_connector->GetUnknown(), L"in process"));
        ASSERT_EQ(S_OK, m_addin.Start());
        m_manager = TheAppointmentManager();
        ASSERT_NE(nullptr, m_manager);
        ASSERT_EQ(0u, m_manager->GetAttachedCount());
    }
    void TearDown() override { m_addin.Stop(); }

    CSimAppointment* NewAppointment(const wchar_t* subject, long meetingStatus = olMeeting)
    {
        CSimAppointment* item = m_host.CreateAppointment();
        item->Write(L"Subject", CComVariant(subject));
        item->Write(L"MeetingStatus", CComVariant(meetingStatus));
        return item;
    }
    CSimAppointment* Show(const wchar_t* subject, long meetingStatus = olMeeting)
    {
        CSimAppointment* item = NewAppointment(subject, meetingStatus);
        EXPECT_EQ(S_OK, item->Display());
        return item;
    }
    static size_t ItemConnections(CSimItem* item)
    {
        return item->FindEvents(DIID_ItemEvents_10)->GetConnectionCount();
    }
    static size_t WindowConnections(CSimInspector* window)
    {
        return window->FindEvents(DIID_InspectorEvents)->GetConnectionCount();
    }
    static ULONG References(CSimItem* item)
    {
        item->GetDispatch()->AddRef();
        return item->GetDispatch()->Release();
    }
    bool Attached(CSimItem* item) const { return m_manager->IsAttached(item->GetDispatch()); }
    bool Detached(const wchar_t* subject) const
    {
        CRecordingScheduler* scheduler = SchedulerOf(subject);
        return scheduler && !scheduler->calls.empty() && scheduler->calls.back() == L"Detach";
    }
    // Switches the explorer to the other of two folders, selects these items there and waits for
    // the detaching the switch posted.
    bool SwitchFolderAndWait(const std::vector<CSimItem*>& selection)
    {
        m_inInbox = !m_inInbox;
        EXPECT_EQ(S_OK, m_host.ActiveExplorer()->SwitchFolder(m_inInbox ? m_host.Folder(olFolderInbox)
                                                                        : m_host.Calendar()));
        EXPECT_TRUE(m_manager->IsDetachPosted());
        EXPECT_EQ(S_OK, m_host.ActiveExplorer()->Select(selection));
        return PumpUntil([&] { return !m_manager->IsDetachPosted(); });
    }

    CAddinFolder m_folder;
    SavedSettings m_settings;
    CFixedClock m_clock{kNow};
    CProxySeam m_proxySeam;
    CSchedulerSeam m_schedulerSeam;
    CComInitialize m_com;
    CAddinState m_addinState;
    CMessageBoxRecorder m_boxes;
    CSimHost m_host;
    CSimAddinHost m_addin{m_host};
    CComPtr<CComObject<COutlookConnector>> m_connector;
    CApptEventsMan* m_manager = nullptr;
    bool m_inInbox = false;
};

TEST_F(AppointmentEventsTest, AnAppointmentIsAttachedOnceWithItsSink)
{
    CSimAppointment* item = Show(L"Review");
    EXPECT_TRUE(Attached(item));
    EXPECT_EQ(1u, m_manager->GetAttachedCount());
    EXPECT_EQ(1u, m_manager->GetSinkCount());
    EXPECT_EQ(1u, ItemConnections(item));
    EXPECT_EQ(1u, WindowConnections(item->ShownInspector()));
    ASSERT_EQ(1u, g_schedulers.size());
    EXPECT_EQ(L"Review", g_schedulers[0]->subject);

    // Shown again, announced again, closed and opened again: still one attachment and one sink.
    ASSERT_EQ(S_OK, item->Display());
    m_host.Inspectors()->FireNewInspector(item->ShownInspector());
    CSimInspector* first = item->ShownInspector();
    ASSERT_EQ(S_OK, item->Close(olDiscard));
    EXPECT_EQ(0u, WindowConnections(first)) << "the window's events are dropped when it closes";
    EXPECT_TRUE(Attached(item)) << "closing the window alone detaches nothing";
    ASSERT_EQ(S_OK, item->Display());
    EXPECT_EQ(1u, m_manager->GetAttachedCount());
    EXPECT_EQ(1u, m_manager->GetSinkCount());
    EXPECT_EQ(1u, ItemConnections(item));
    EXPECT_EQ(1u, WindowConnections(item->ShownInspector()));
    EXPECT_EQ(1u, g_schedulers.size());
}

TEST_F(AppointmentEventsTest, ANewMeetingWindowRunsItsPreCommandOnceAfterThePump)
{
    const struct
    {
        AUTO_SCHEDULE_MEETING_TYPE type;
        const wchar_t* command;
        const wchar_t* operation;
        const wchar_t* location;
    } cases[] = {
        {AUTO_SCHEDULE_ONLINE_MEETING, L"toKivoMeeting", L"ExecutePreCommand toKivoMeeting", L""},
        {AUTO_SCHEDULE_PAC_1, L"SchedulePAC1", nullptr, L"Chile, 12#"},
        {AUTO_SCHEDULE_PAC_2, L"SchedulePAC2", nullptr, L""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        const size_t boxes = m_boxes.Calls().size();
        m_manager->SetAutoScheduleType(c.type);
        CSimAppointment* item = Show(c.command);
        CRecordingScheduler* scheduler = SchedulerOf(c.command);
        ASSERT_NE(nullptr, scheduler);
        EXPECT_EQ(AUTO_SCHEDULE_NONE, m_manager->GetAutoScheduleType()) << "taken by this window";
        EXPECT_EQ(c.command, std::wstring(m_manager->GetPendingCommand().GetString()));
        EXPECT_TRUE(scheduler->Operations().empty()) << "deferred";

        ASSERT_TRUE(PumpUntil([&] { return m_manager->GetPendingCommand().IsEmpty(); }));
        EXPECT_EQ(c.operation ? std::vector<std::wstring>{c.operation} : std::vector<std::wstring>{},
                  scheduler->Operations());
        EXPECT_EQ(c.location, item->ReadText(L"Location"));
        EXPECT_EQ(c.type == AUTO_SCHEDULE_PAC_2 ? boxes + 1 : boxes, m_boxes.Calls().size())
            << "the user has one conference";
        bool options = false;
        EXPECT_EQ(S_OK, m_addin.GetVisible(item->ShownInspector(), L"ovAppnt_Setting", options));
        EXPECT_EQ(c.type == AUTO_SCHEDULE_ONLINE_MEETING, options) << "the meeting is attached";

        // The next window is an ordinary one.
        CSimAppointment* next = Show((std::wstring(c.command) + L" next").c_str());
        EXPECT_TRUE(m_manager->GetPendingCommand().IsEmpty());
        EXPECT_TRUE(SchedulerOf((std::wstring(c.command) + L" next").c_str())->Operations().empty());
        EXPECT_EQ(L"", next->ReadText(L"Location"));
    }
}

TEST_F(AppointmentEventsTest, OfTwoWindowsOpenedAtOnceOnlyTheSecondRunsItsPreCommand)
{
    m_manager->SetAutoScheduleType(AUTO_SCHEDULE_ONLINE_MEETING);
    Show(L"First");
    m_manager->SetAutoScheduleType(AUTO_SCHEDULE_ONLINE_MEETING);
    Show(L"Second");
    ASSERT_TRUE(PumpUntil([&] { return !SchedulerOf(L"Second")->Operations().empty(); }));
    EXPECT_EQ(std::vector<std::wstring>{L"ExecutePreCommand toKivoMeeting"},
              SchedulerOf(L"Second")->Operations());
    EXPECT_TRUE(SchedulerOf(L"First")->Operations().empty());
}

TEST_F(AppointmentEventsTest, AnItemMarkedByTheProductRefreshesItsMeetingWhenItOpens)
{
    const struct
    {
        const wchar_t* source;
        const wchar_t* key;
        bool refreshes;
    } cases[] = {{L"x", L"123", true}, {L"", L"123", false}, {L"x", L"", false}, {nullptr, L"123", false}};
    int n = 0;
    for (const auto& c : cases)
    {
        const std::wstring subject = L"Marked " + std::to_wstring(++n);
        SCOPED_TRACE(subject);
        CSimAppointment* item = NewAppointment(subject.c_str());
        if (c.source)
            item->UserProperties()->Set(L"qSrc", CComVariant(c.source));
        item->UserProperties()->Set(L"ovMeetingKey", CComVariant(c.key));
        ASSERT_EQ(S_OK, item->Display());
        EXPECT_EQ(c.refreshes ? L"updateKivoMeeting" : L"",
                  std::wstring(m_manager->GetPendingCommand().GetString()));
        ASSERT_TRUE(PumpUntil([&] { return m_manager->GetPendingCommand().IsEmpty(); }));
        EXPECT_EQ(c.refreshes ? std::vector<std::wstring>{L"ExecutePreCommand updateKivoMeeting"}
                              : std::vector<std::wstring>{},
                  SchedulerOf(subject)->Operations());
    }
}

TEST_F(AppointmentEventsTest, SmallWindowsOfNewMeetingsAreEnlarged)
{
    const struct
    {
        long height, width;
        bool command;
        long newHeight, newWidth;
    } cases[] = {{700, 399, true, 600, 800},
                 {499, 900, true, 600, 800},
                 {500, 400, true, 500, 400},
                 {300, 300, false, 300, 300}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.height) + "x" + std::to_string(c.width));
        CSimAppointment* item = NewAppointment(L"Sized");
        CSimInspector* window = item->GetInspector();
        window->Write(L"Height", CComVariant(c.height));
        window->Write(L"Width", CComVariant(c.width));
        if (c.command)
            m_manager->SetAutoScheduleType(AUTO_SCHEDULE_ONLINE_MEETING);
        ASSERT_EQ(S_OK, item->Display());
        EXPECT_EQ(c.newHeight, window->ReadLong(L"Height"));
        EXPECT_EQ(c.newWidth, window->ReadLong(L"Width"));
        ASSERT_TRUE(PumpUntil([&] { return m_manager->GetPendingCommand().IsEmpty(); }));
    }
}

TEST_F(AppointmentEventsTest, SavesAndSendsCommitTheMeetingAndAFailureCancelsThem)
{
    enum Action
    {
        Save,
        Send
    };
    const struct
    {
        const wchar_t* name;
        Action action;
        long meetingStatus;
        bool meeting;
        bool marked;
        HRESULT answer; // of the commit, or of the deletion for a cancelled meeting
        HRESULT result;
        std::vector<std::wstring> operations;
    } cases[] = {
        {L"save", Save, olMeeting, true, false, S_OK, S_OK, {L"OnCommit"}},
        {L"save failing", Save, olMeeting, true, false, E_FAIL, E_ABORT, {L"OnCommit"}},
        {L"save cancelled by the user", Save, olMeeting, true, false, E_ABORT, E_ABORT, {L"OnCommit"}},
        {L"save without meeting", Save, olMeeting, false, false, E_FAIL, S_OK, {}},
        {L"save marked", Save, olMeeting, true, true, E_FAIL, S_OK, {}},
        {L"save cancelled meeting", Save, olMeetingCanceled, true, false, S_OK, S_OK, {L"OnDetach"}},
        {L"save cancelled, failing", Save, olMeetingCanceled, true, false, E_FAIL, E_ABORT, {L"OnDetach"}},
        {L"send", Send, olMeeting, true, false, S_OK, S_OK, {L"OnCommit", L"OnCommit"}},
        {L"send failing", Send, olMeeting, true, false, E_FAIL, E_ABORT, {L"OnCommit"}},
        {L"send marked", Send, olMeeting, true, true, S_OK, S_OK, {L"OnCommit"}},
        {L"send cancelled meeting", Send, olMeetingCanceled, true, false, S_OK, S_OK, {L"OnDetach"}},
        {L"send cancelled, failing", Send, olMeetingCanceled, true, false, E_FAIL, E_ABORT, {L"OnDetach"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_settings.lastCheck.Delete();
        g_schedulerAnswers.hasMeetingKey = c.meeting;
        CSimAppointment* item = NewAppointment(c.name, c.meetingStatus);
        if (c.marked)
        {
            item->UserProperties()->Set(L"qSrc", CComVariant(L"x"));
            item->UserProperties()->Set(L"ovMeetingKey", CComVariant(L"123"));
        }
        ASSERT_EQ(S_OK, item->Display());
        ASSERT_TRUE(PumpUntil([&] { return m_manager->GetPendingCommand().IsEmpty(); }));
        CRecordingScheduler* scheduler = SchedulerOf(c.name);
        scheduler->calls.clear();
        scheduler->answers.onCommit = c.answer;
        scheduler->answers.onDetach = c.answer;

        EXPECT_EQ(c.result, c.action == Save ? item->Save() : item->Send());
        EXPECT_EQ(c.operations, scheduler->Operations());
        EXPECT_EQ(SUCCEEDED(c.result), item->IsSaved());
        if (c.action == Send)
        {
            EXPECT_EQ(SUCCEEDED(c.result) ? kNow : -1, m_settings.lastCheck.ReadInt64(-1))
                << "a sent meeting runs the daily update check";
        }
    }
    // One start for each successful send.
    ASSERT_TRUE(m_folder.Launcher().WaitForStarts(3));
    EXPECT_EQ(3u, m_folder.Launcher().Starts().size());
}

TEST_F(AppointmentEventsTest, ASuccessfulCommitLeavesAnotherAddinsCancelAlone)
{
    g_schedulerAnswers.hasMeetingKey = true;
    CSimAppointment* item = NewAppointment(L"Review");
    CDispEventSink other(DIID_ItemEvents_10);
    other.Bind(dispid::Write, [](CDispEventArgs& args) {
        args.SetBool(0, VARIANT_TRUE);
        return S_OK;
    });
    ASSERT_EQ(S_OK, other.Advise(item->GetUnknown()));
    ASSERT_EQ(S_OK, item->Display());
    EXPECT_EQ(E_ABORT, item->Save());
    EXPECT_EQ(std::vector<std::wstring>{L"OnCommit"}, SchedulerOf(L"Review")->Operations());
    other.Unadvise();
}

TEST_F(AppointmentEventsTest, DeletingDeletesTheMeetingOfAnAppointmentWithoutOtherRecipients)
{
    const std::wstring organizer = m_host.Options().userName;
    const struct
    {
        const wchar_t* name;
        std::vector<std::wstring> recipients;
        bool deletes;
    } cases[] = {
        {L"no recipient", {}, true},
        {L"the organizer only", {organizer}, true},
        {L"someone else only", {L"Ann"}, false},
        {L"the organizer and someone else", {organizer, L"Ann"}, false},
        {L"two others", {L"Ann", L"Bob"}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_schedulerAnswers.hasMeetingKey = true;
        CSimAppointment* item = NewAppointment(c.name);
        for (const std::wstring& name : c.recipients)
            item->AddRecipient(name, name + L"@example.com");
        ASSERT_EQ(S_OK, item->Display());
        CRecordingScheduler* scheduler = SchedulerOf(c.name);
        // A failing deletion shows whether the meeting was touched: it cancels the deletion.
        scheduler->answers.onDetach = E_FAIL;
        VARIANT_BOOL cancel = VARIANT_FALSE;
        CComVariant cancelArgument;
        V_VT(&cancelArgument) = VT_BOOL | VT_BYREF;
        V_BOOLREF(&cancelArgument) = &cancel;
        ASSERT_EQ(S_OK, item->FireEvent(DIID_ItemEvents_10, dispid::BeforeDelete,
                                        {CComVariant(item->GetDispatch()), cancelArgument}));
        EXPECT_EQ(c.deletes ? std::vector<std::wstring>{L"OnDetach"} : std::vector<std::wstring>{},
                  scheduler->Operations());
        EXPECT_EQ(c.deletes ? VARIANT_TRUE : VARIANT_FALSE, cancel);
    }

    // End to end: a failed deletion keeps the item; a successful one lets it go.
    CSimAppointment* item = Show(L"Deleted");
    SchedulerOf(L"Deleted")->answers.onDetach = E_FAIL;
    EXPECT_EQ(E_ABORT, item->Delete());
    EXPECT_NE(m_host.DeletedItems(), item->Folder());
    SchedulerOf(L"Deleted")->answers.onDetach = S_OK;
    EXPECT_EQ(S_OK, item->Delete());
    EXPECT_EQ(m_host.DeletedItems(), item->Folder());
}

TEST_F(AppointmentEventsTest, AFolderSwitchDetachesClosedItemsUnlessSelected)
{
    CSimAppointment* closed = Show(L"Closed");
    CSimAppointment* selected = Show(L"Selected");
    CSimAppointment* open = Show(L"Open");
    for (CSimAppointment* item : {closed, selected, open})
        ASSERT_EQ(S_OK, item->Save());
    ASSERT_EQ(S_OK, closed->Close(olDiscard));
    ASSERT_EQ(S_OK, selected->Close(olDiscard));
    EXPECT_EQ(3u, m_manager->GetAttachedCount()) << "closing windows alone detaches nothing";

    ASSERT_TRUE(SwitchFolderAndWait({selected}));
    EXPECT_FALSE(Attached(closed));
    EXPECT_TRUE(Detached(L"Closed"));
    EXPECT_EQ(0u, ItemConnections(closed));
    EXPECT_TRUE(Attached(selected));
    EXPECT_TRUE(Attached(open));
    EXPECT_EQ(2u, m_manager->GetSinkCount());

    // Attached while selected, through any number of switches; detached once it is not.
    ASSERT_TRUE(SwitchFolderAndWait({selected}));
    EXPECT_TRUE(Attached(selected));
    ASSERT_TRUE(SwitchFolderAndWait({}));
    EXPECT_FALSE(Attached(selected));
    EXPECT_TRUE(Detached(L"Selected"));
    EXPECT_TRUE(Attached(open));
    EXPECT_FALSE(Detached(L"Open"));
    EXPECT_EQ(1u, m_manager->GetSinkCount());

    // Opened again, it is attached anew.
    ASSERT_EQ(S_OK, closed->Display());
    EXPECT_TRUE(Attached(closed));
    EXPECT_EQ(1u, ItemConnections(closed));
}

TEST_F(AppointmentEventsTest, ADetachingDueDuringAModalCommitWaitsForTheEventToEnd)
{
    enum Action
    {
        Save,
        Send
    };
    for (Action action : {Save, Send})
    {
        const wchar_t* subject = action == Save ? L"Saved" : L"Sent";
        SCOPED_TRACE(subject);
        g_schedulerAnswers.hasMeetingKey = true;
        CSimAppointment* item = Show(subject);
        ASSERT_EQ(S_OK, item->Close(olDiscard));
        CRecordingScheduler* scheduler = SchedulerOf(subject);
        // The close timer fires inside the scheduling component's modal window.
        bool ran = false;
        scheduler->answers.during = [&](const std::wstring&) {
            m_manager->DetachClosedAppts();
            ran = true;
        };

        EXPECT_EQ(S_OK, action == Save ? item->Save() : item->Send());
        EXPECT_TRUE(ran);
        EXPECT_EQ(0, std::count(scheduler->calls.begin(), scheduler->calls.end(), L"Detach while busy"));
        EXPECT_TRUE(Attached(item)) << "the item in use stays attached";
        EXPECT_EQ(1u, ItemConnections(item));

        // Afterwards the detaching runs again by itself.
        EXPECT_TRUE(m_manager->IsDetachPosted());
        ASSERT_TRUE(PumpUntil([&] { return !Attached(item); }));
        EXPECT_EQ(L"Detach", scheduler->calls.back());
        EXPECT_EQ(0u, ItemConnections(item));
    }
}

// Stands in for an item: counts its references.
class CCountedItem : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchVtableOnly<IDispatch>
{
public:
    BEGIN_COM_MAP(CCountedItem)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    ULONG References()
    {
        AddRef();
        return Release();
    }
};

TEST(AppointmentEventsManager, AReplacedPreCommandLetsItsItemGo)
{
    CComInitialize com;
    CComObject<CCountedItem>* first = nullptr;
    CComObject<CCountedItem>* second = nullptr;
    ASSERT_EQ(S_OK, CComObject<CCountedItem>::CreateInstance(&first));
    ASSERT_EQ(S_OK, CComObject<CCountedItem>::CreateInstance(&second));
    CComPtr<IDispatch> firstItem(first);
    CComPtr<IDispatch> secondItem(second);
    {
        CApptEventsMan manager;
        manager.PostDispatchPreCommandToAppointment(firstItem, L"toKivoMeeting");
        EXPECT_EQ(2u, first->References());
        manager.PostDispatchPreCommandToAppointment(secondItem, L"SchedulePAC1");
        EXPECT_EQ(1u, first->References()) << "the replaced item is let go";
        EXPECT_EQ(2u, second->References());
        EXPECT_EQ(L"SchedulePAC1", std::wstring(manager.GetPendingCommand().GetString()));

        // An item that is not attached gets nothing; the waiting item is let go once it ran.
        ASSERT_TRUE(PumpUntil([&] { return manager.GetPendingCommand().IsEmpty(); }));
        EXPECT_EQ(1u, second->References());
        EXPECT_EQ(S_OK, manager.DispatchPreCommandToAppointment(firstItem, L"toKivoMeeting"));
        EXPECT_EQ(S_OK, manager.DispatchCommitEventToAppointment(firstItem));
        EXPECT_EQ(S_OK, manager.DispatchDeleteEventToAppointment(nullptr));
    }
    EXPECT_EQ(1u, first->References());
    EXPECT_EQ(1u, second->References());
}
} // namespace

// The sinks a manager makes hold a pointer to it: when it goes, they are unhooked from their items
// first, so no later event of the item reaches a manager that no longer exists.
TEST_F(AppointmentEventsTest, AManagerThatGoesUnhooksTheItemsItAttached)
{
    CSimAppointment* item = NewAppointment(L"Held");
    {
        CApptEventsMan manager;
        manager.OnAttachAppt(item->GetDispatch());
        ASSERT_TRUE(manager.IsAttached(item->GetDispatch()));
        EXPECT_EQ(1u, ItemConnections(item));
    }
    EXPECT_EQ(0u, ItemConnections(item));
    EXPECT_FALSE(Attached(item)) << "the process's manager never saw it";
}

TEST_F(AppointmentEventsTest, AClosedWindowsItemIsLetGoSoonAfterItCloses)
{
    CSimAppointment* closed = NewAppointment(L"Closed");
    const ULONG before = References(closed);
    ASSERT_EQ(S_OK, closed->Display());
    const std::wstring window = closed->ShownInspector()->Label();
    CSimAppointment* open = Show(L"Open");
    ASSERT_EQ(S_OK, closed->Close(olDiscard));
    EXPECT_TRUE(Attached(closed)) << "let go a while later, not at once";
    EXPECT_TRUE(m_manager->IsDetachPosted());

    ASSERT_TRUE(PumpUntil([&] { return !Attached(closed); }));
    EXPECT_TRUE(Detached(L"Closed"));
    EXPECT_EQ(0u, ItemConnections(closed));
    EXPECT_EQ(before, References(closed)) << "every reference the add-in took is given back";
    EXPECT_TRUE(Attached(open));
    EXPECT_EQ(1u, m_manager->GetSinkCount());

    // Nothing of the item is held any more, its window and document included: the host frees them.
    const std::wstring item = closed->Label();
    ASSERT_TRUE(m_host.HasObject(window));
    EXPECT_GT(m_host.Collect(), 2u);
    EXPECT_FALSE(m_host.HasObject(item));
    EXPECT_FALSE(m_host.HasObject(window));
    EXPECT_TRUE(Attached(open));
}

// The user turns the add-in off and on again while an appointment window stays open: the host
// disconnects it and connects it again, the same object or, having let that go, a new one. The window
// keeps its one attachment and its product object, whose add button reaches its scheduler; closed
// later, it is let go once, with every reference the add-in took.
TEST_F(AppointmentEventsTest, AWindowOpenWhileTheAddinIsTurnedOffAndOnWorksAndIsLetGoOnceLater)
{
    for (bool newObject : {false, true})
    {
        SCOPED_TRACE(newObject ? "a new object connected" : "the same object connected again");
        const wchar_t* subject = newObject ? L"Across a new object" : L"Across a reconnection";
        CSimAppointment* item = NewAppointment(subject);
        const ULONG before = References(item);
        ASSERT_EQ(S_OK, item->Display());
        ASSERT_EQ(S_OK, m_addin.Disconnect(ext_dm_UserClosed));
        if (newObject)
        {
            CComObject<COutlookConnector>* connector = nullptr;
            ASSERT_EQ(S_OK, CComObject<COutlookConnector>::CreateInstance(&connector));
            const CComPtr<CComObject<COutlookConnector>> held(connector);
            ASSERT_EQ(S_OK, m_addin.Attach(connector->GetUnknown(), L"in process"));
            m_connector = held; // the old object goes, with its own event sinks
        }
        ASSERT_EQ(S_OK, m_addin.Connect(ext_cm_AfterStartup));
        std::wstring xml;
        ASSERT_EQ(S_OK, m_addin.GetCustomUI(CSimAddinHost::RibbonIdOf(item->ShownInspector()).c_str(), xml));

        ASSERT_EQ(S_OK, m_addin.PressButton(item->ShownInspector(), L"ovAppnt_Add"));
        ASSERT_NE(nullptr, SchedulerOf(subject));
        EXPECT_EQ(std::vector<std::wstring>{L"OnAttach 0"}, SchedulerOf(subject)->Operations());
        EXPECT_EQ(1u, m_manager->GetAttachedCount());
        EXPECT_EQ(1u, m_manager->GetSinkCount());
        EXPECT_EQ(1u, ItemConnections(item));
        EXPECT_EQ(1u, WindowConnections(item->ShownInspector()));
        EXPECT_EQ((std::vector<size_t>{1, 1, 1, 1}), HostConnections(m_host));

        ASSERT_EQ(S_OK, item->Close(olDiscard));
        ASSERT_TRUE(PumpUntil([&] { return !Attached(item); }));
        EXPECT_TRUE(Detached(subject));
        EXPECT_EQ(0u, ItemConnections(item));
        EXPECT_EQ(before, References(item));
        EXPECT_EQ(0u, m_manager->GetSinkCount());
    }
}

// A window that is open when a connection attaches it (opened while the add-in was off, or open across
// the host's shutdown) counts as open, as one attached at its Open event does: the detach pass that a
// folder switch or another window's close brings leaves it attached, its add button reaches its
// scheduler and a save commits the meeting. The older object the host lets go of, before the new one
// connects or after the new one loaded its ribbons, takes only its own ribbons along: the refresh that
// the press brings reaches the ribbons of the new one.
TEST_F(AppointmentEventsTest, AWindowOpenAtAConnectionCountsAsOpenAndWorks)
{
    enum class EOpen
    {
        WhileOff,
        AcrossShutdown,
        AcrossTurningOffAndOn
    };
    enum class EOldObject
    {
        GoesFirst,
        GoesAfterTheNewLoadedItsRibbons,
        ConnectedAgain
    };
    enum class EDetachedBy
    {
        FolderSwitch,
        AnotherWindowCloses
    };
    const struct
    {
        const char* name;
        EOpen open;
        EOldObject old;
        EDetachedBy detachedBy;
    } cases[] = {
        {"opened while off, the old object gone first, a folder switch", EOpen::WhileOff,
         EOldObject::GoesFirst, EDetachedBy::FolderSwitch},
        {"opened while off, the old object gone first, another window closes", EOpen::WhileOff,
         EOldObject::GoesFirst, EDetachedBy::AnotherWindowCloses},
        {"open across the host's shutdown, the old object goes after, a folder switch", EOpen::AcrossShutdown,
         EOldObject::GoesAfterTheNewLoadedItsRibbons, EDetachedBy::FolderSwitch},
        {"open across the host's shutdown, the same object again, another window closes",
         EOpen::AcrossShutdown, EOldObject::ConnectedAgain, EDetachedBy::AnotherWindowCloses},
        {"open while turned off and on, the old object goes after, a folder switch",
         EOpen::AcrossTurningOffAndOn, EOldObject::GoesAfterTheNewLoadedItsRibbons,
         EDetachedBy::FolderSwitch},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::wstring subject = L"At a connection " + std::to_wstring(++n);
        CSimAppointment* item = c.open == EOpen::WhileOff ? nullptr : Show(subject.c_str());
        ASSERT_EQ(S_OK, c.open == EOpen::AcrossShutdown ? m_addin.Stop() : m_addin.TurnOff());
        CComPtr<CComObject<COutlookConnector>> old = m_connector;
        m_connector.Release();
        if (c.old == EOldObject::GoesFirst)
            old.Release();
        if (!item)
            item = Show(subject.c_str());
        m_connector = c.old == EOldObject::ConnectedAgain ? old : MakeConnector();
        ASSERT_EQ(S_OK, m_addin.TurnOn(m_connector->GetUnknown(), L"in process"));
        old.Release();
        ASSERT_TRUE(Attached(item));

        CSimAppointment* other = Show((subject + L", another").c_str());
        if (c.detachedBy == EDetachedBy::FolderSwitch)
        {
            ASSERT_TRUE(SwitchFolderAndWait({}));
        }
        else
        {
            ASSERT_EQ(S_OK, other->Close(olDiscard));
            ASSERT_TRUE(m_manager->IsDetachPosted());
            ASSERT_TRUE(PumpUntil([&] { return !m_manager->IsDetachPosted(); }));
        }
        EXPECT_TRUE(Attached(item));
        EXPECT_EQ(1u, ItemConnections(item));
        EXPECT_EQ(1u, WindowConnections(item->ShownInspector()));

        CSimRibbonUI* const ribbons[] = {m_addin.Ribbon(kExplorerRibbonId),
                                         m_addin.Ribbon(kAppointmentRibbonId)};
        ASSERT_NE(nullptr, ribbons[0]);
        ASSERT_NE(nullptr, ribbons[1]);
        const int refreshed[] = {ribbons[0]->InvalidateCount(), ribbons[1]->InvalidateCount()};
        ASSERT_EQ(S_OK, m_addin.PressButton(item->ShownInspector(), L"ovAppnt_Add"));
        CRecordingScheduler* scheduler = CurrentSchedulerOf(subject);
        ASSERT_NE(nullptr, scheduler);
        EXPECT_EQ(std::vector<std::wstring>{L"OnAttach 0"}, scheduler->Operations());
        EXPECT_EQ(refreshed[0] + 1, ribbons[0]->InvalidateCount()) << "the explorer's ribbon";
        EXPECT_EQ(refreshed[1] + 1, ribbons[1]->InvalidateCount()) << "the appointment window's ribbon";
        EXPECT_EQ(S_OK, item->Save());
        EXPECT_EQ((std::vector<std::wstring>{L"OnAttach 0", L"OnCommit"}), scheduler->Operations());

        for (CSimAppointment* shown : {item, other})
        {
            if (shown->ShownInspector())
            {
                ASSERT_EQ(S_OK, shown->Close(olDiscard));
            }
        }
    }
}

namespace
{
constexpr unsigned kFirstSeed = 50401;
constexpr unsigned kSequencesInCi = 200;
} // namespace

// The rule over generated sequences of host events (windows opened, closed and opened again, the
// add-in turned off, shut down and turned on with a new object or the last one, older objects let go
// of in any order, folder switches, detach passes): afterwards every window open in the host is
// attached with one sink that watches it, its add button and its save work, a closed window's item is
// let go, the press's refresh reaches the ribbons the host holds, and the add-in holds those once and
// none of an entry object that is gone. Seeds from kFirstSeed; OV_PROPERTY_SEEDS=n runs n of
// them, OV_PROPERTY_SEED=s the one seed s. A failure names its seed and the smallest sequence found.
TEST_F(AppointmentEventsTest, AfterAnyHostEventsTheOpenWindowsAndOnlyThoseAreAttachedAndWork)
{
    // Each run brings a host of its own.
    ASSERT_EQ(S_OK, m_addin.Stop());
    m_connector.Release();
    int runs = 0;
    const auto fails = [&](const std::vector<CHostEvent>& events) {
        CHostEventRun run(*m_manager, ++runs);
        const CHostEventPlay played = run.Play(events);
        return played.applicable && !played.failure.empty();
    };
    testing_support::ActionTally all = HostEventTally();
    for (unsigned seed : testing_support::PropertySeeds(kFirstSeed, kSequencesInCi))
    {
        std::vector<CHostEvent> events;
        testing_support::ActionTally tally = all.Empty();
        std::string failure;
        {
            CHostEventRun run(*m_manager, ++runs);
            failure = run.PlayGenerated(seed, events, tally).failure;
        }
        all.Add(tally);
        if (failure.empty())
            continue;
        const std::vector<CHostEvent> smallest = testing_support::ShrinkSteps(events, fails);
        CHostEventRun run(*m_manager, ++runs);
        ADD_FAILURE() << "seed " << seed << " (OV_PROPERTY_SEED=" << seed << "): " << failure << " ("
                      << tally.Describe() << ")\n  smallest case, " << smallest.size()
                      << " events: " << Describe(smallest) << ": " << run.Play(smallest).failure
                      << "\n  generated: " << Describe(events);
    }
    all.Finish("AppointmentEventsTest.AfterAnyHostEventsTheOpenWindowsAndOnlyThoseAreAttachedAndWork");
}
