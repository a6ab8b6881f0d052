// The host's events: each fires at the moment the host does the thing, with its DISPID and
// arguments, to sinks advised as the add-in advises them; a Cancel written back by a sink stops
// the save, send, close, deletion or folder switch.
#include <gtest/gtest.h>

#include <set>

#include "testing/host/SimHost.h"

namespace
{
using namespace simhost;

// Records "<event> <argument summary>" for every event of one interface; may answer Cancel.
class CRecorder
{
public:
    // Holds the log by reference, so recorders advised on different sources append to one vector
    // in the order the host fires; the prefix tells their entries apart. The vector must outlive
    // the recorder.
    CRecorder(const IID& events, std::vector<std::wstring>& log, std::wstring prefix)
        : m_sink(events), m_log(log), m_prefix(std::move(prefix))
    {
    }

    // Binds one DISPID to a handler that appends a summary. A by-ref VT_BOOL argument adds "
    // cancel", a dispatch adds " object" or " nothing", and a BSTR adds its text; other types add
    // nothing. The name pointer is captured, so it must outlive the sink; the tests pass literals.
    void Record(DISPID id, const wchar_t* name)
    {
        m_sink.Bind(id, [this, id, name](CDispEventArgs& args) {
            std::wstring entry = m_prefix + name;
            // Arguments are summarised in index order, so BeforeDelete with the item and its
            // Cancel flag gives "item BeforeDelete object cancel".
            for (UINT i = 0; i < args.Count(); ++i)
            {
                const VARIANT* value = args.Get(i);
                // The whole vartype is compared, so only a by-ref boolean counts as a Cancel flag;
                // a plain VT_BOOL adds nothing.
                if (V_VT(value) == (VT_BOOL | VT_BYREF))
                    entry += L" cancel";
                else if (V_VT(value) == VT_DISPATCH)
                    entry += V_DISPATCH(value) ? L" object" : L" nothing";
                else if (V_VT(value) == VT_BSTR)
                    entry += std::wstring(L" ") + V_BSTR(value);
            }
            m_log.push_back(entry);
            // Taken from argument 0 on every event, so even events with no object there overwrite
            // it; the folder-switch test expects it null after FolderSwitch and ViewSwitch.
            lastObject = args.GetDispatch(0);
            // Only ids placed in `cancel` answer. VARIANT_TRUE goes into the last argument, where
            // each event cancelled in these tests carries its by-ref Cancel flag; the host then
            // returns E_ABORT.
            if (cancel.count(id))
                args.SetBool(args.Count() - 1, VARIANT_TRUE);
            return S_OK;
        });
    }
    // Connects the sink to the source for the interface given at construction; each test asserts
    // S_OK before relying on the log.
    HRESULT Advise(IUnknown* source) { return m_sink.Advise(source); }

    // Tests replace or clear this set between calls. An id never bound with Record is never
    // answered, which is how DISPID_UNKNOWN stands for "cancel nothing".
    std::set<DISPID> cancel;
    CComPtr<IDispatch> lastObject;

private:
    CDispEventSink m_sink;
    std::vector<std::wstring>& m_log;
    std::wstring m_prefix;
};

class HostEventsTest : public testing::Test
{
protected:
    // COM must be up first. The item sink, the Inspectors collection and the Items of Calendar and
    // Deleted Items are advised here. The inspector sink only gets its binding, since no window
    // exists until Show.
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        m_item = m_host.CreateAppointment();
        m_itemEvents.Record(dispid::Open, L"Open");
        m_itemEvents.Record(dispid::Write, L"Write");
        m_itemEvents.Record(dispid::ItemClose, L"Close");
        m_itemEvents.Record(dispid::Send, L"Send");
        m_itemEvents.Record(dispid::PropertyChange, L"PropertyChange");
        m_itemEvents.Record(dispid::BeforeDelete, L"BeforeDelete");
        ASSERT_EQ(S_OK, m_itemEvents.Advise(m_item->GetDispatch()));
        // The inspector sink is advised when the window is announced, as the add-in does.
        m_inspectors.Record(dispid::NewInspector, L"NewInspector");
        m_inspectorEvents.Record(dispid::InspectorClose, L"InspectorClose");
        ASSERT_EQ(S_OK, m_inspectors.Advise(m_host.Inspectors()->GetDispatch()));
        m_calendarItems.Record(dispid::ItemAdd, L"ItemAdd");
        // Both recorders listen to the same events interface on different folders' Items; their
        // prefixes tell a calendar arrival from a deleted one.
        m_deletedItems.Record(dispid::ItemAdd, L"ItemAdd");
        ASSERT_EQ(S_OK, m_calendarItems.Advise(m_host.Calendar()->Items()->GetDispatch()));
        ASSERT_EQ(S_OK, m_deletedItems.Advise(m_host.DeletedItems()->Items()->GetDispatch()));
    }

    // Shows the item, advises the window's sink, then empties the log so NewInspector and Open are
    // not part of later expectations.
    void Show()
    {
        ASSERT_EQ(S_OK, m_item->Display());
        ASSERT_EQ(S_OK, m_inspectorEvents.Advise(m_item->ShownInspector()->GetDispatch()));
        m_log.clear();
    }

    // Declared first, so COM is initialised before the host is built and uninitialised after it is
    // destroyed; members are destroyed in reverse order.
    CComInitialize m_com;
    CSimHost m_host;
    CSimAppointment* m_item = nullptr;
    // Declared before the recorders, which bind a reference to it during construction, as members
    // are built in declaration order.
    std::vector<std::wstring> m_log;
    CRecorder m_itemEvents{DIID_ItemEvents_10, m_log, L"item "};
    CRecorder m_inspectors{DIID_InspectorsEvents, m_log, L"inspectors "};
    CRecorder m_inspectorEvents{DIID_InspectorEvents, m_log, L"inspector "};
    CRecorder m_calendarItems{DIID_ItemsEvents, m_log, L"calendar "};
    CRecorder m_deletedItems{DIID_ItemsEvents, m_log, L"deleted "};
};

using Log = std::vector<std::wstring>;

TEST_F(HostEventsTest, DisplayAnnouncesTheWindowThenOpensTheItem)
{
    // Displayed directly, without Show, so the announcement and Open are still logged;
    // NewInspector comes first and carries the new window.
    ASSERT_EQ(S_OK, m_item->Display());
    EXPECT_EQ((Log{L"inspectors NewInspector object", L"item Open cancel"}), m_log);
    EXPECT_TRUE(m_inspectors.lastObject.IsEqualObject(m_item->ShownInspector()->GetDispatch()));
    EXPECT_EQ(L"1", m_host.Inspectors()->ReadText(L"Count"));

    m_log.clear();
    // Calling Display again through the dispatch fires nothing.
    ASSERT_EQ(S_OK, DispCallMethod(m_item->GetDispatch(), L"Display"));
    EXPECT_TRUE(m_log.empty()) << "a shown item is only activated";

    // A cancelled Open closes the window again.
    CSimAppointment* other = m_host.CreateAppointment();
    // A local recorder sharing m_log; it is not advised on m_item, so only the second
    // appointment's Open is heard.
    CRecorder otherEvents(DIID_ItemEvents_10, m_log, L"other ");
    otherEvents.Record(dispid::Open, L"Open");
    otherEvents.cancel.insert(dispid::Open);
    ASSERT_EQ(S_OK, otherEvents.Advise(other->GetDispatch()));
    // The sink's Cancel makes Display return E_ABORT; the window is taken down, and the count
    // stays at 1, the first item's window.
    EXPECT_EQ(E_ABORT, DispCallMethod(other->GetDispatch(), L"Display"));
    EXPECT_EQ(nullptr, other->ShownInspector());
    EXPECT_EQ(L"1", m_host.Inspectors()->ReadText(L"Count"));
}

TEST_F(HostEventsTest, SaveFiresWriteAndACancelStopsIt)
{
    // With Write cancelled, Save returns E_ABORT and leaves the item unsaved, without an EntryID,
    // and the calendar empty.
    m_itemEvents.cancel.insert(dispid::Write);
    EXPECT_EQ(E_ABORT, DispCallMethod(m_item->GetDispatch(), L"Save"));
    EXPECT_EQ((Log{L"item Write cancel"}), m_log);
    EXPECT_FALSE(m_item->IsSaved());
    EXPECT_EQ(L"", m_item->ReadText(L"EntryID"));
    EXPECT_EQ(0u, m_host.Calendar()->Items()->Size());

    m_log.clear();
    m_itemEvents.cancel.clear();
    // Write is still logged with "cancel", which only shows the flag argument is present. Then the
    // calendar's Items reports the arrival and an EntryID appears.
    ASSERT_EQ(S_OK, DispCallMethod(m_item->GetDispatch(), L"Save"));
    EXPECT_EQ((Log{L"item Write cancel", L"calendar ItemAdd object"}), m_log) << "a first save adds the item";
    EXPECT_TRUE(m_item->IsSaved());
    EXPECT_FALSE(m_item->ReadText(L"EntryID").empty());

    // A change marks the item unsaved and names the property; a second save adds nothing.
    m_log.clear();
    // A property put logs PropertyChange with the member name as a BSTR, hence "Location" in the
    // entry.
    ASSERT_EQ(S_OK, DispPutProperty(m_item->GetDispatch(), L"Location", CComVariant(L"Room 2")));
    EXPECT_FALSE(m_item->ReadBool(L"Saved"));
    ASSERT_EQ(S_OK, m_item->Save());
    // The second save logs Write only; there is no calendar ItemAdd, because the item is already
    // there.
    EXPECT_EQ((Log{L"item PropertyChange Location", L"item Write cancel"}), m_log);
}

TEST_F(HostEventsTest, SendFiresSendThenWriteAndClosesTheWindow)
{
    Show();
    struct Case
    {
        const wchar_t* what;
        DISPID cancelled;
        HRESULT hr;
        Log log;
    };
    // The cases share one shown item and run in order. The first two fail and leave the window
    // open, so the third still finds one to close.
    const Case cases[] = {
        {L"send cancelled", dispid::Send, E_ABORT, {L"item Send cancel"}},
        {L"write cancelled", dispid::Write, E_ABORT, {L"item Send cancel", L"item Write cancel"}},
        {L"sent",
         DISPID_UNKNOWN,
         S_OK,
         {L"item Send cancel", L"item Write cancel", L"calendar ItemAdd object", L"item Close cancel",
          L"inspector InspectorClose"}},
    };
    for (const Case& c : cases)
    {
        m_log.clear();
        // DISPID_UNKNOWN is bound to nothing, so in the "sent" case no sink cancels.
        m_itemEvents.cancel = {c.cancelled};
        EXPECT_EQ(c.hr, DispCallMethod(m_item->GetDispatch(), L"Send")) << c.what;
        EXPECT_EQ(c.log, m_log) << c.what;
        // The window is still open exactly when Send failed, and Sent is set exactly when it
        // succeeded.
        EXPECT_EQ(FAILED(c.hr), m_item->ShownInspector() != nullptr) << c.what;
        EXPECT_EQ(SUCCEEDED(c.hr), m_item->ReadBool(L"Sent")) << c.what;
    }
    EXPECT_EQ(L"0", m_host.Inspectors()->ReadText(L"Count"));
}

TEST_F(HostEventsTest, CloseAsksTheItemAndSavesWhenTold)
{
    Show();
    // Held so the window can be told to close, and compared after it is gone.
    CComPtr<IDispatch> inspector = m_item->ShownInspector()->GetDispatch();
    m_itemEvents.cancel = {dispid::ItemClose};
    // Closing the window asks the item first; a cancelled ItemClose stops the close before any
    // save is tried.
    EXPECT_EQ(E_ABORT, DispCallMethod(inspector, L"Close", {CComVariant(olDiscard)}));
    EXPECT_EQ((Log{L"item Close cancel"}), m_log);
    ASSERT_NE(nullptr, m_item->ShownInspector());

    // olSave with a refused Write keeps the window open.
    m_log.clear();
    m_itemEvents.cancel = {dispid::Write};
    // With olSave, the item's Write follows Close, and cancelling Write makes the whole Close
    // fail.
    EXPECT_EQ(E_ABORT, DispCallMethod(inspector, L"Close", {CComVariant(olSave)}));
    EXPECT_EQ((Log{L"item Close cancel", L"item Write cancel"}), m_log);
    ASSERT_NE(nullptr, m_item->ShownInspector());

    m_log.clear();
    m_itemEvents.cancel.clear();
    // Closing through the item with olDiscard logs Close, then the window's InspectorClose, and
    // saves nothing.
    EXPECT_EQ(S_OK, DispCallMethod(m_item->GetDispatch(), L"Close", {CComVariant(olDiscard)}));
    EXPECT_EQ((Log{L"item Close cancel", L"inspector InspectorClose"}), m_log);
    EXPECT_EQ(nullptr, m_item->ShownInspector());
    EXPECT_FALSE(m_item->IsSaved());
    CComVariant next;
    // GetInspector on the closed item gives a new window object, not the old one.
    ASSERT_EQ(S_OK, DispCallMethod(m_item->GetDispatch(), L"GetInspector", {}, &next));
    EXPECT_FALSE(CComPtr<IDispatch>(V_DISPATCH(&next)).IsEqualObject(inspector)) << "a closed window is gone";
}

TEST_F(HostEventsTest, DeleteAsksFirstAndMovesTheItemToDeletedItems)
{
    // Saved first so the item is in the calendar, then shown so its window closing is logged on
    // deletion.
    ASSERT_EQ(S_OK, m_item->Save());
    Show();
    m_itemEvents.cancel = {dispid::BeforeDelete};
    EXPECT_EQ(E_ABORT, DispCallMethod(m_item->GetDispatch(), L"Delete"));
    // BeforeDelete carries the item itself and the Cancel flag; cancelling it leaves the item in
    // the calendar.
    EXPECT_EQ((Log{L"item BeforeDelete object cancel"}), m_log);
    EXPECT_TRUE(m_itemEvents.lastObject.IsEqualObject(m_item->GetDispatch())) << "Item is the item itself";
    EXPECT_EQ(m_host.Calendar(), m_item->Folder());

    m_log.clear();
    m_itemEvents.cancel.clear();
    ASSERT_EQ(S_OK, DispCallMethod(m_item->GetDispatch(), L"Delete"));
    // A delete closes the window first; then the item arrives in Deleted Items, leaving the
    // calendar empty.
    EXPECT_EQ(
        (Log{L"item BeforeDelete object cancel", L"inspector InspectorClose", L"deleted ItemAdd object"}),
        m_log);
    EXPECT_TRUE(m_deletedItems.lastObject.IsEqualObject(m_item->GetDispatch()));
    EXPECT_EQ(m_host.DeletedItems(), m_item->Folder());
    EXPECT_EQ(0u, m_host.Calendar()->Items()->Size());
    CComVariant parent;
    ASSERT_EQ(S_OK, DispGetPath(m_item->GetDispatch(), L"Parent.Name", &parent));
    EXPECT_TRUE(parent == CComVariant(L"Deleted Items"));

    // Deleted from Deleted Items it is gone for good.
    m_log.clear();
    // A second Delete, from Deleted Items, still asks first, but no folder receives the item. It
    // is marked deleted, and a later Save fails with E_FAIL.
    ASSERT_EQ(S_OK, m_item->Delete());
    EXPECT_EQ((Log{L"item BeforeDelete object cancel"}), m_log);
    EXPECT_TRUE(m_item->IsDeleted());
    EXPECT_EQ(E_FAIL, DispCallMethod(m_item->GetDispatch(), L"Save"));

    // Moving to Deleted Items counts as an arrival there as well.
    CSimAppointment* moved = m_host.CreateAppointment();
    m_log.clear();
    CComVariant result;
    // The moved item has no sink of its own, so only the Deleted Items arrival is logged.
    ASSERT_EQ(S_OK, DispCallMethod(moved->GetDispatch(), L"Move",
                                   {CComVariant(m_host.DeletedItems()->GetDispatch())}, &result));
    EXPECT_EQ((Log{L"deleted ItemAdd object"}), m_log);
}

TEST_F(HostEventsTest, ExplorerWindowsAndFolderSwitches)
{
    Log log;
    CRecorder explorers(DIID_ExplorersEvents, log, L"explorers ");
    explorers.Record(dispid::NewExplorer, L"NewExplorer");
    ASSERT_EQ(S_OK, explorers.Advise(m_host.Explorers()->GetDispatch()));
    CComVariant opened;
    // Opening an explorer on the Inbox announces it with the new explorer as argument; the count
    // goes from one to 2.
    ASSERT_EQ(S_OK, DispCallMethod(m_host.Explorers()->GetDispatch(), L"Add",
                                   {CComVariant(m_host.Folder(olFolderInbox)->GetDispatch())}, &opened));
    EXPECT_EQ((Log{L"explorers NewExplorer object"}), log);
    EXPECT_TRUE(explorers.lastObject.IsEqualObject(V_DISPATCH(&opened)));
    EXPECT_EQ(L"2", m_host.Explorers()->ReadText(L"Count"));

    // The active explorer here has the Inbox as current folder, as the check after the cancelled
    // switch shows.
    CSimExplorer* explorer = m_host.ActiveExplorer();
    CRecorder events(DIID_ExplorerEvents_10, log, L"explorer ");
    events.Record(dispid::BeforeFolderSwitch, L"BeforeFolderSwitch");
    events.Record(dispid::FolderSwitch, L"FolderSwitch");
    events.Record(dispid::ViewSwitch, L"ViewSwitch");
    events.Record(dispid::SelectionChange, L"SelectionChange");
    events.Record(dispid::ExplorerClose, L"Close");
    events.Record(dispid::BeforeItemPaste, L"BeforeItemPaste");
    ASSERT_EQ(S_OK, events.Advise(explorer->GetDispatch()));

    log.clear();
    events.cancel = {dispid::BeforeFolderSwitch};
    // The switch is a by-reference put; BeforeFolderSwitch carries the target folder and the
    // Cancel flag.
    EXPECT_EQ(E_ABORT, DispPutPropertyRef(explorer->GetDispatch(), L"CurrentFolder",
                                          CComVariant(m_host.Calendar()->GetDispatch())));
    EXPECT_EQ((Log{L"explorer BeforeFolderSwitch object cancel"}), log);
    EXPECT_EQ(m_host.Folder(olFolderInbox), explorer->CurrentFolder());

    log.clear();
    events.cancel.clear();
    // An accepted switch is followed by FolderSwitch and ViewSwitch, neither with arguments, which
    // is why lastObject ends null.
    ASSERT_EQ(S_OK, DispPutPropertyRef(explorer->GetDispatch(), L"CurrentFolder",
                                       CComVariant(m_host.Calendar()->GetDispatch())));
    EXPECT_EQ(
        (Log{L"explorer BeforeFolderSwitch object cancel", L"explorer FolderSwitch", L"explorer ViewSwitch"}),
        log);
    EXPECT_TRUE(events.lastObject == nullptr);

    log.clear();
    ASSERT_EQ(S_OK, explorer->Select({m_item}));
    EXPECT_EQ((Log{L"explorer SelectionChange"}), log);
    CComPtr<IDispatch> selection;
    ASSERT_EQ(S_OK, DispGetDispatch(explorer->GetDispatch(), L"Selection", &selection));
    CComVariant first;
    // Selection is indexed from 1, so Item(1) is the item just selected.
    ASSERT_EQ(S_OK, DispGetIndexedProperty(selection, L"Item", CComVariant(1), &first));
    EXPECT_TRUE(CComPtr<IDispatch>(V_DISPATCH(&first)).IsEqualObject(m_item->GetDispatch()));

    // Events no host behaviour raises can be fired by a test.
    log.clear();
    CComVariant clipboard(L"clip");
    // FireEvent passes the given arguments as they are; the string is logged as its text, and with
    // no Cancel flag passed there is no "cancel".
    EXPECT_EQ(S_OK, explorer->FireEvent(DIID_ExplorerEvents_10, dispid::BeforeItemPaste,
                                        {clipboard, CComVariant(m_host.Calendar()->GetDispatch())}));
    EXPECT_EQ((Log{L"explorer BeforeItemPaste clip object"}), log);

    log.clear();
    // Closing the explorer fires its Close, drops the count back to 1 and makes another explorer
    // the active one.
    ASSERT_EQ(S_OK, DispCallMethod(explorer->GetDispatch(), L"Close"));
    EXPECT_EQ((Log{L"explorer Close"}), log);
    EXPECT_EQ(L"1", m_host.Explorers()->ReadText(L"Count"));
    CComVariant active;
    ASSERT_EQ(S_OK, DispCallMethod(m_host.Application()->GetDispatch(), L"ActiveExplorer", {}, &active));
    EXPECT_FALSE(CComPtr<IDispatch>(V_DISPATCH(&active)).IsEqualObject(explorer->GetDispatch()));
}

TEST_F(HostEventsTest, ReminderAndTheJournal)
{
    Log log;
    CRecorder application(DIID_ApplicationEvents_11, log, L"application ");
    application.Record(dispid::Reminder, L"Reminder");
    ASSERT_EQ(S_OK, application.Advise(m_host.Application()->GetDispatch()));
    // The label names the item in the journal; this first TakeJournal empties the entries recorded
    // so far.
    m_item->SetLabel(L"A");
    m_host.TakeJournal();
    // FireReminder raises Reminder with the item as its argument.
    ASSERT_EQ(S_OK, m_host.Application()->FireReminder(m_item));
    EXPECT_EQ((Log{L"application Reminder object"}), log);
    EXPECT_TRUE(application.lastObject.IsEqualObject(m_item->GetDispatch()));

    ASSERT_EQ(S_OK, m_item->Display());
    ASSERT_EQ(S_OK, m_item->Save());
    // The journal records host actions whether or not sinks listen: the reminder, the new window
    // named after the item, Open, Write, the save and the calendar arrival.
    const Log expected = {L"Reminder A", L"NewInspector Inspector 1 (A)",
                          L"Open A",     L"Write A",
                          L"Saved A",    L"ItemAdd Calendar A"};
    EXPECT_EQ(expected, m_host.TakeJournal());
}
} // namespace
