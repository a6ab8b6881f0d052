// The simulated host's object model read and written late-bound, as the add-in does: every
// member of the inventory, the type tests by interface identifier, collections and their
// methods, times, recurrence, time zones and the editor's document; and the freeing of items
// nobody uses any more.
#include <gtest/gtest.h>

#include <functional>

#include "testing/DateBuilders.h"
#include "testing/host/ScriptRunner.h"

namespace
{
using namespace simhost;

using testing_support::MakeDate;

// Formats through CScriptRunner::FormatValue. In the cases below, objects read "(object)", a null
// dispatch "(nothing)", booleans "true" or "false", and dates like "2024-03-05T09:30".
std::wstring Text(const VARIANT& value)
{
    return CScriptRunner::FormatValue(value);
}

class ObjectModelTest : public testing::Test
{
protected:
    static SimHostOptions Options()
    {
        // The fixed clock of 09:10 makes times predictable: new appointments start at the next
        // half hour, 09:30, end at 10:00 and carry 09:10 as creation time. The UI language is read
        // back through LanguageSettings.
        SimHostOptions options;
        options.now = MakeDate(2024, 3, 5, 9, 10);
        options.uiLanguage = 0x040C;
        return options;
    }

    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        m_app = m_host.Application()->GetDispatch();
    }

    // The text of a dotted property path from `root`, or "failed 0x..." when the read fails.
    static std::wstring Path(IDispatch* root, LPCWSTR path)
    {
        // DispGetPath walks each dotted segment from root. On failure the text is "failed " and
        // the HRESULT written by std::to_wstring as an unsigned decimal number.
        CComVariant value;
        const HRESULT hr = DispGetPath(root, path, &value);
        if (FAILED(hr))
            return L"failed " + std::to_wstring(static_cast<unsigned long>(hr));
        return Text(value);
    }

    CComInitialize m_com;
    // Built from Options() after m_com, as members initialise in declaration order.
    CSimHost m_host{Options()};
    CComPtr<IDispatch> m_app;
};

TEST_F(ObjectModelTest, ReadsAlongTheInventory)
{
    // The item is unsaved and not displayed, so EntryID is empty and Saved false, yet its parent
    // already reads as Calendar.
    CSimAppointment* item = m_host.CreateAppointment();
    item->Write(L"Subject", CComVariant(L"Review"));
    item->Write(L"Body", CComVariant(L"Agenda"));
    CComPtr<IDispatch> appointment = item->GetDispatch();
    struct Case
    {
        IDispatch* root;
        const wchar_t* path;
        const wchar_t* expected;
    };
    // Cases run in array order, so the Inspectors count and ActiveInspector are read before any
    // GetInspector path is walked. The document's Content.Text shows the body written above.
    const Case cases[] = {
        {m_app, L"Version", L"16.0.0.0"},
        {m_app, L"Name", L"Calendar Host"},
        {m_app, L"Application.Session.Type", L"MAPI"},
        {m_app, L"Session.CurrentUser.Name", L"Sim User"},
        {m_app, L"Session.CurrentUser.AddressEntry.Address", L"sim.user@example.com"},
        {m_app, L"Session.CurrentUser.AddressEntry.Type", L"SMTP"},
        {m_app, L"Session.MAPIOBJECT", L"(object)"},
        {m_app, L"Explorers.Count", L"1"},
        {m_app, L"Inspectors.Count", L"0"},
        {m_app, L"ActiveInspector", L"(nothing)"},
        {m_app, L"TimeZones.CurrentTimeZone.ID", L"UTC"},
        {m_app, L"ActiveExplorer.CurrentFolder.Name", L"Calendar"},
        {m_app, L"ActiveExplorer.CurrentFolder.DefaultItemType", L"1"},
        {m_app, L"ActiveExplorer.CurrentFolder.CurrentView.ViewType", L"2"},
        {m_app, L"ActiveExplorer.CurrentView.SelectedStartTime", L"2024-03-05T09:30"},
        {m_app, L"ActiveExplorer.CurrentView.SelectedEndTime", L"2024-03-05T10:00"},
        {m_app, L"ActiveExplorer.Selection.Count", L"0"},
        {m_app, L"ActiveExplorer.Application.Name", L"Calendar Host"},
        {m_app, L"ActiveExplorer.Caption", L"Calendar"},
        {appointment, L"Subject", L"Review"},
        {appointment, L"Body", L"Agenda"},
        {appointment, L"Location", L""},
        {appointment, L"Start", L"2024-03-05T09:30"},
        {appointment, L"End", L"2024-03-05T10:00"},
        {appointment, L"Duration", L"30"},
        {appointment, L"AllDayEvent", L"false"},
        {appointment, L"IsRecurring", L"false"},
        {appointment, L"RecurrenceState", L"0"},
        {appointment, L"MeetingStatus", L"0"},
        {appointment, L"Organizer", L"Sim User"},
        {appointment, L"StartTimeZone.ID", L"UTC"},
        {appointment, L"EndTimeZone.Name", L"UTC"},
        {appointment, L"EntryID", L""},
        {appointment, L"Saved", L"false"},
        {appointment, L"Class", L"26"},
        {appointment, L"MessageClass", L"IPM.Appointment"},
        {appointment, L"CreationTime", L"2024-03-05T09:10"},
        {appointment, L"BillingInformation", L""},
        {appointment, L"Parent.Name", L"Calendar"},
        {appointment, L"Recipients.Count", L"0"},
        {appointment, L"UserProperties.Count", L"0"},
        {appointment, L"Attachments.Count", L"0"},
        {appointment, L"MAPIOBJECT", L"(object)"},
        {appointment, L"Application.Version", L"16.0.0.0"},
        {appointment, L"Session.CurrentUser.Name", L"Sim User"},
        {appointment, L"GetInspector.CurrentItem.Subject", L"Review"},
        {appointment, L"GetInspector.EditorType", L"4"},
        {appointment, L"GetInspector.Height", L"700"},
        {appointment, L"GetInspector.Width", L"900"},
        {appointment, L"GetInspector.WordEditor.Content.Text", L"Agenda"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Path(c.root, c.path)) << c.path;

    CComVariant language;
    CComPtr<IDispatch> settings;
    ASSERT_EQ(S_OK, DispGetDispatch(m_app, L"LanguageSettings", &settings));
    // LanguageID is an indexed property: the UI index gives options.uiLanguage, and index 1
    // another fixed value.
    ASSERT_EQ(S_OK, DispGetIndexedProperty(settings, L"LanguageID", CComVariant(msoLanguageIDUI), &language));
    EXPECT_TRUE(language == CComVariant(0x040C));
    ASSERT_EQ(S_OK, DispGetIndexedProperty(settings, L"LanguageID", CComVariant(1), &language));
    EXPECT_TRUE(language == CComVariant(0x0409));
}

TEST_F(ObjectModelTest, WritesAndTheirLimits)
{
    CComPtr<IDispatch> item = m_host.CreateAppointment()->GetDispatch();
    struct Case
    {
        const wchar_t* name;
        CComVariant value;
        HRESULT hr;
        const wchar_t* readBack;
    };
    // Cases run in order on one item, so each read-back follows the rows before it. Start 14:00
    // then End 15:15 gives 75 minutes, and Duration "45" is converted from text and moves End to
    // 14:45. Duration -1 and an End before the start are refused and keep 45 and 14:45. A text
    // MeetingStatus is a type mismatch. Read-only members answer DISP_E_MEMBERNOTFOUND and keep
    // their value.
    const Case cases[] = {
        {L"Subject", CComVariant(L"Plan"), S_OK, L"Plan"},
        {L"Location", CComVariant(L"Room 1"), S_OK, L"Room 1"},
        {L"Body", CComVariant(L"Text"), S_OK, L"Text"},
        {L"MeetingStatus", CComVariant(1), S_OK, L"1"},
        {L"AllDayEvent", CComVariant(true), S_OK, L"true"},
        {L"BillingInformation", CComVariant(L"x "), S_OK, L"x "},
        {L"Start", DateValue(MakeDate(2024, 3, 6, 14, 0)), S_OK, L"2024-03-06T14:00"},
        {L"End", DateValue(MakeDate(2024, 3, 6, 15, 15)), S_OK, L"2024-03-06T15:15"},
        {L"Duration", CComVariant(L"45"), S_OK, L"45"},
        {L"Duration", CComVariant(-1), E_INVALIDARG, L"45"},
        {L"End", DateValue(MakeDate(2024, 3, 6, 13, 0)), E_INVALIDARG, L"2024-03-06T14:45"},
        {L"MeetingStatus", CComVariant(L"one"), DISP_E_TYPEMISMATCH, L"1"},
        {L"EntryID", CComVariant(L"X"), DISP_E_MEMBERNOTFOUND, L""},
        {L"Organizer", CComVariant(L"X"), DISP_E_MEMBERNOTFOUND, L"Sim User"},
        {L"RecurrenceState", CComVariant(1), DISP_E_MEMBERNOTFOUND, L"0"},
        {L"IsRecurring", CComVariant(true), DISP_E_MEMBERNOTFOUND, L"false"},
        {L"Saved", CComVariant(true), DISP_E_MEMBERNOTFOUND, L"false"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.hr, DispPutProperty(item, c.name, c.value)) << c.name;
        EXPECT_EQ(c.readBack, Path(item, c.name)) << c.name;
    }
    // Start moves the end and keeps the duration.
    ASSERT_EQ(S_OK, DispPutProperty(item, L"Start", DateValue(MakeDate(2024, 3, 7, 8, 0))));
    EXPECT_EQ(L"2024-03-07T08:45", Path(item, L"End"));
    CComVariant startUtc;
    CComVariant endUtc;
    ASSERT_EQ(S_OK, DispGetProperty(item, L"StartUTC", &startUtc));
    ASSERT_EQ(S_OK, DispGetProperty(item, L"EndUTC", &endUtc));
    ASSERT_EQ(VT_DATE, V_VT(&startUtc));
    // DATE counts days, so the difference times 1440 gives minutes, 45 within 0.01.
    EXPECT_NEAR(45.0, (V_DATE(&endUtc) - V_DATE(&startUtc)) * 1440.0, 0.01);
}

TEST_F(ObjectModelTest, ObjectsAnswerTheInterfacesTheAddinTestsFor)
{
    CSimAppointment* appointment = m_host.CreateAppointment();
    // Displayed so a window and its document exist to query.
    appointment->Display();
    CSimInspector* inspector = appointment->ShownInspector();
    ASSERT_NE(nullptr, inspector);
    struct Case
    {
        const wchar_t* what;
        IDispatch* object;
        IID iid;
        bool answers;
    };
    // Held so the range outlives the case table; NewRange(0, 0) is an empty range at the
    // document's start.
    const CComPtr<CSimRange> range = inspector->Document()->NewRange(0, 0);
    // Each object answers its own interface and not another's: a mail item is no appointment, and
    // a view of the Inbox does not answer the calendar view interface.
    const Case cases[] = {
        {L"application", m_host.Application()->GetDispatch(), IID_Application, true},
        {L"application as explorer", m_host.Application()->GetDispatch(), IID_Explorer, false},
        {L"explorer", m_host.ActiveExplorer()->GetDispatch(), IID_Explorer, true},
        {L"explorer as inspector", m_host.ActiveExplorer()->GetDispatch(), IID_Inspector, false},
        {L"inspector", inspector->GetDispatch(), IID_Inspector, true},
        {L"appointment", appointment->GetDispatch(), IID_AppointmentItem, true},
        {L"mail", m_host.CreateMail()->GetDispatch(), IID_AppointmentItem, false},
        {L"folder", m_host.Calendar()->GetDispatch(), IID_MAPIFolder, true},
        {L"calendar view", m_host.Calendar()->View()->GetDispatch(), IID_CalendarView, true},
        {L"inbox view", m_host.Folder(olFolderInbox)->View()->GetDispatch(), IID_CalendarView, false},
        {L"document", inspector->Document()->GetDispatch(), IID_WordDocument, true},
        {L"range", range->GetDispatch(), IID_WordRange, true},
        {L"appointment as connection points", appointment->GetDispatch(), IID_IConnectionPointContainer,
         true},
        {L"appointment as dispatch", appointment->GetDispatch(), IID_IDispatch, true},
    };
    for (const Case& c : cases)
    {
        CComPtr<IUnknown> answer;
        const HRESULT hr = c.object->QueryInterface(c.iid, reinterpret_cast<void**>(&answer));
        EXPECT_EQ(c.answers ? S_OK : E_NOINTERFACE, hr) << c.what;
    }
    CComPtr<IUnknown> typed;
    // The typed interface is the same COM object as the dispatch; IsEqualObject compares identity
    // through IUnknown.
    ASSERT_EQ(S_OK, appointment->GetDispatch()->QueryInterface(IID_AppointmentItem,
                                                               reinterpret_cast<void**>(&typed)));
    EXPECT_TRUE(typed.IsEqualObject(appointment->GetDispatch()));
}

TEST_F(ObjectModelTest, ApplicationAndSessionMethods)
{
    CComVariant made;
    // CreateItem gives an appointment the next-half-hour times, a mail item reads Class 43, and an
    // unknown kind, 7, is refused.
    ASSERT_EQ(S_OK, DispCallMethod(m_app, L"CreateItem", {CComVariant(olAppointmentItem)}, &made));
    ASSERT_EQ(VT_DISPATCH, V_VT(&made));
    EXPECT_EQ(L"2024-03-05T09:30", Path(V_DISPATCH(&made), L"Start")) << "the next half hour";
    EXPECT_EQ(L"2024-03-05T10:00", Path(V_DISPATCH(&made), L"End"));
    ASSERT_EQ(S_OK, DispCallMethod(m_app, L"CreateItem", {CComVariant(olMailItem)}, &made));
    EXPECT_EQ(L"43", Path(V_DISPATCH(&made), L"Class"));
    EXPECT_EQ(E_INVALIDARG, DispCallMethod(m_app, L"CreateItem", {CComVariant(7)}, &made));

    CComVariant session;
    // The namespace name is accepted in lower case and gives the session object; other names are
    // refused.
    ASSERT_EQ(S_OK, DispCallMethod(m_app, L"GetNamespace", {CComVariant(L"mapi")}, &session));
    EXPECT_TRUE(CComPtr<IDispatch>(V_DISPATCH(&session)).IsEqualObject(m_host.Session()->GetDispatch()));
    EXPECT_EQ(E_INVALIDARG, DispCallMethod(m_app, L"GetNamespace", {CComVariant(L"OTHER")}, &session));

    CComVariant folder;
    // Folders are fetched by kind; Deleted Items is empty in a new host, and an unknown kind, 99,
    // is refused.
    ASSERT_EQ(S_OK, DispCallMethod(m_host.Session()->GetDispatch(), L"GetDefaultFolder",
                                   {CComVariant(olFolderDeletedItems)}, &folder));
    EXPECT_EQ(L"Deleted Items", Path(V_DISPATCH(&folder), L"Name"));
    EXPECT_EQ(L"0", Path(V_DISPATCH(&folder), L"Items.Count"));
    EXPECT_EQ(E_INVALIDARG, DispCallMethod(m_host.Session()->GetDispatch(), L"GetDefaultFolder",
                                           {CComVariant(99)}, &folder));

    // ActiveInspector follows the windows shown.
    CSimAppointment* first = m_host.CreateAppointment();
    CSimAppointment* second = m_host.CreateAppointment();
    first->Display();
    second->Display();
    CComVariant active;
    // The last window displayed is active until Activate picks another; both windows count.
    ASSERT_EQ(S_OK, DispCallMethod(m_app, L"ActiveInspector", {}, &active));
    EXPECT_TRUE(
        CComPtr<IDispatch>(V_DISPATCH(&active)).IsEqualObject(second->ShownInspector()->GetDispatch()));
    EXPECT_EQ(S_OK, DispCallMethod(first->ShownInspector()->GetDispatch(), L"Activate"));
    ASSERT_EQ(S_OK, DispCallMethod(m_app, L"ActiveInspector", {}, &active));
    EXPECT_TRUE(
        CComPtr<IDispatch>(V_DISPATCH(&active)).IsEqualObject(first->ShownInspector()->GetDispatch()));
    EXPECT_EQ(L"2", Path(m_app, L"Inspectors.Count"));
}

TEST_F(ObjectModelTest, RecipientsUserPropertiesAndAttachments)
{
    CSimAppointment* item = m_host.CreateAppointment();
    CComPtr<IDispatch> appointment = item->GetDispatch();
    CComPtr<IDispatch> recipients;
    ASSERT_EQ(S_OK, DispGetDispatch(appointment, L"Recipients", &recipients));
    CComVariant added;
    // Recipients from Add and from AddRecipient are counted together and indexed from 1.
    ASSERT_EQ(S_OK, DispCallMethod(recipients, L"Add", {CComVariant(L"bob@example.com")}, &added));
    item->AddRecipient(L"Room 1", L"/o=Org/cn=Recipients/cn=room1", olResource, L"EX");
    EXPECT_EQ(L"2", Path(recipients, L"Count"));

    CComVariant recipient;
    // Bob, added by address, reads type 1, sendable, SMTP, and GetExchangeUser gives nothing.
    ASSERT_EQ(S_OK, DispGetIndexedProperty(recipients, L"Item", CComVariant(1), &recipient));
    IDispatch* bob = V_DISPATCH(&recipient);
    EXPECT_EQ(L"bob@example.com", Path(bob, L"Address"));
    EXPECT_EQ(L"1", Path(bob, L"Type"));
    EXPECT_EQ(L"true", Path(bob, L"Sendable"));
    EXPECT_EQ(L"SMTP", Path(bob, L"AddressEntry.Type"));
    EXPECT_EQ(L"(nothing)", Path(bob, L"AddressEntry.GetExchangeUser"));
    // Item also takes a name, matched regardless of case. The EX entry's GetExchangeUser gives the
    // address passed to AddRecipient.
    ASSERT_EQ(S_OK, DispGetIndexedProperty(recipients, L"Item", CComVariant(L"room 1"), &recipient));
    IDispatch* room = V_DISPATCH(&recipient);
    EXPECT_EQ(L"3", Path(room, L"Type"));
    EXPECT_EQ(L"EX", Path(room, L"AddressEntry.Type"));
    EXPECT_EQ(L"/o=Org/cn=Recipients/cn=room1", Path(room, L"AddressEntry.GetExchangeUser.Address"));
    // Indices outside 1..Count give DISP_E_BADINDEX.
    EXPECT_EQ(DISP_E_BADINDEX, DispGetIndexedProperty(recipients, L"Item", CComVariant(0), &recipient));
    EXPECT_EQ(DISP_E_BADINDEX, DispGetIndexedProperty(recipients, L"Item", CComVariant(3), &recipient));
    EXPECT_EQ(S_OK, DispPutProperty(bob, L"Type", CComVariant(olOptional)));
    // Removing index 2 drops the room, leaving Bob.
    EXPECT_EQ(S_OK, DispCallMethod(recipients, L"Remove", {CComVariant(2)}));
    EXPECT_EQ(L"1", Path(recipients, L"Count"));

    CComPtr<IDispatch> properties;
    ASSERT_EQ(S_OK, DispGetDispatch(appointment, L"UserProperties", &properties));
    CComVariant found;
    // Find on an absent name succeeds and returns nothing.
    ASSERT_EQ(S_OK,
              DispCallMethod(properties, L"Find", {CComVariant(L"ovMeetingKey"), CComVariant(-1)}, &found));
    EXPECT_EQ(L"(nothing)", Text(found));
    CComVariant property;
    ASSERT_EQ(S_OK, DispCallMethod(properties, L"Add",
                                   {CComVariant(L"ovMeetingKey"), CComVariant(olText), CComVariant(false)},
                                   &property));
    EXPECT_EQ(S_OK, DispPutProperty(V_DISPATCH(&property), L"Value", CComVariant(L"123")));
    // Find matches names regardless of case and returns the property with the value set above.
    ASSERT_EQ(S_OK, DispCallMethod(properties, L"Find", {CComVariant(L"OVMEETINGKEY")}, &found));
    EXPECT_EQ(L"123", Path(V_DISPATCH(&found), L"Value"));
    // Adding ovMeetingKey again, with the name alone, is refused.
    EXPECT_EQ(E_INVALIDARG, DispCallMethod(properties, L"Add", {CComVariant(L"ovMeetingKey")}, &property));
    // A value set natively as a double reads back as type 3.
    item->UserProperties()->Set(L"count", CComVariant(3.0));
    EXPECT_EQ(L"3", Path(item->UserProperties()->Find(L"count")->GetDispatch(), L"Type"));
    // Of the two properties added, one remains after removing the first.
    EXPECT_EQ(S_OK, DispCallMethod(properties, L"Remove", {CComVariant(1)}));
    EXPECT_EQ(L"1", Path(properties, L"Count"));

    CComPtr<IDispatch> attachments;
    ASSERT_EQ(S_OK, DispGetDispatch(appointment, L"Attachments", &attachments));
    CComVariant attachment;
    // A VT_ERROR holding DISP_E_PARAMNOTFOUND is the late-bound form of an omitted optional
    // argument, here the second of Add.
    CComVariant missing;
    V_VT(&missing) = VT_ERROR;
    V_ERROR(&missing) = DISP_E_PARAMNOTFOUND;
    ASSERT_EQ(S_OK,
              DispCallMethod(attachments, L"Add",
                             {CComVariant(L"C:\\docs\\plan.txt"), missing, CComVariant(5)}, &attachment));
    // FileName keeps only the last part of the path; Position reads back the 5 given, it can be
    // changed, and the sole attachment has Index 1.
    EXPECT_EQ(L"plan.txt", Path(V_DISPATCH(&attachment), L"FileName"));
    EXPECT_EQ(L"5", Path(V_DISPATCH(&attachment), L"Position"));
    EXPECT_EQ(S_OK, DispPutProperty(V_DISPATCH(&attachment), L"Position", CComVariant(2)));
    EXPECT_EQ(L"1", Path(V_DISPATCH(&attachment), L"Index"));
    EXPECT_EQ(DISP_E_BADINDEX, DispGetIndexedProperty(attachments, L"Item", CComVariant(0), &attachment));
}

TEST_F(ObjectModelTest, RecurrenceOccurrencesAndTimeZones)
{
    CSimAppointment* master = m_host.CreateAppointment();
    master->Write(L"Subject", CComVariant(L"Weekly"));
    // Saved before the pattern is taken, so the master has the EntryID its occurrences share.
    ASSERT_EQ(S_OK, master->Save());
    CComVariant pattern;
    // Asking for the pattern makes the item a recurring master in state 1; the pattern starts at
    // midnight of the start date.
    ASSERT_EQ(S_OK, DispCallMethod(master->GetDispatch(), L"GetRecurrencePattern", {}, &pattern));
    EXPECT_EQ(L"1", Path(master->GetDispatch(), L"RecurrenceState"));
    EXPECT_EQ(L"true", Path(master->GetDispatch(), L"IsRecurring"));
    EXPECT_EQ(L"2024-03-05T00:00", Path(V_DISPATCH(&pattern), L"PatternStartDate"));
    EXPECT_EQ(S_OK, DispPutProperty(V_DISPATCH(&pattern), L"Occurrences", CComVariant(4)));

    // An occurrence a week later is in state 2, its parent is the master, and it shares the
    // master's EntryID and creation time. Its end follows the 30-minute duration, 09:30 to 10:00.
    CSimAppointment* occurrence = m_host.AddOccurrence(master, MakeDate(2024, 3, 12, 9, 30));
    CComPtr<IDispatch> item = occurrence->GetDispatch();
    EXPECT_EQ(L"2", Path(item, L"RecurrenceState"));
    EXPECT_EQ(L"true", Path(item, L"IsRecurring"));
    EXPECT_EQ(L"Weekly", Path(item, L"Parent.Subject")) << "an occurrence's parent is its master";
    EXPECT_EQ(master->ReadText(L"EntryID"), Path(item, L"EntryID"));
    EXPECT_EQ(Path(master->GetDispatch(), L"CreationTime"), Path(item, L"CreationTime"));
    EXPECT_EQ(L"2024-03-12T10:00", Path(item, L"End"));
    // The occurrence reports the master's pattern, with the 4 occurrences set above.
    EXPECT_EQ(L"4", Path(item, L"GetRecurrencePattern.Occurrences")) << "the master's pattern";
    // Clearing the pattern returns the master to state 0.
    EXPECT_EQ(S_OK, DispCallMethod(master->GetDispatch(), L"ClearRecurrencePattern"));
    EXPECT_EQ(L"0", Path(master->GetDispatch(), L"RecurrenceState"));

    // Time zones by their identifier; an object that is none is refused.
    CComPtr<IDispatch> zones;
    ASSERT_EQ(S_OK, DispGetDispatch(m_app, L"TimeZones", &zones));
    CComVariant zone;
    // Zones are looked up by ID; a by-reference put of StartTimeZone changes only the start zone.
    ASSERT_EQ(S_OK, DispGetIndexedProperty(zones, L"Item", CComVariant(L"W. Europe Standard Time"), &zone));
    EXPECT_EQ(S_OK, DispPutPropertyRef(master->GetDispatch(), L"StartTimeZone", zone));
    EXPECT_EQ(L"W. Europe Standard Time", Path(master->GetDispatch(), L"StartTimeZone.ID"));
    EXPECT_EQ(L"UTC", Path(master->GetDispatch(), L"EndTimeZone.ID"));
    // An object that is not a time zone is refused with E_INVALIDARG.
    EXPECT_EQ(E_INVALIDARG, DispPutPropertyRef(master->GetDispatch(), L"StartTimeZone",
                                               CComVariant(m_host.Calendar()->GetDispatch())));

    SimHostOptions noZone = Options();
    // A host with no zone ID gives its items no start zone.
    noZone.timeZoneId.clear();
    CSimHost other(noZone);
    EXPECT_EQ(L"(nothing)", Path(other.CreateAppointment()->GetDispatch(), L"StartTimeZone"));
}

TEST_F(ObjectModelTest, TheEditorsDocumentWorksOnTheBody)
{
    CSimAppointment* item = m_host.CreateAppointment();
    item->Write(L"Body", CComVariant(L"Hello world"));
    CComPtr<IDispatch> document = item->GetInspector()->Document()->GetDispatch();
    CComVariant range;
    // Range(6, 11) of "Hello world" covers "world": the start is included, the end excluded.
    ASSERT_EQ(S_OK, DispCallMethod(document, L"Range", {CComVariant(6), CComVariant(11)}, &range));
    IDispatch* word = V_DISPATCH(&range);
    EXPECT_EQ(L"world", Path(word, L"Text"));
    // Writing the range's text edits the item's body. InsertAfter extends the range to end at 12,
    // the length of "Hello there!".
    ASSERT_EQ(S_OK, DispPutProperty(word, L"Text", CComVariant(L"there")));
    EXPECT_EQ(S_OK, DispCallMethod(word, L"InsertAfter", {CComVariant(L"!")}));
    EXPECT_EQ(L"Hello there!", item->ReadText(L"Body"));
    EXPECT_EQ(L"12", Path(word, L"End"));
    // Out-of-range positions are clamped to 0 and the text length, so the range covers the whole
    // text.
    EXPECT_EQ(S_OK, DispCallMethod(word, L"SetRange", {CComVariant(-5), CComVariant(99)}));
    EXPECT_EQ(L"Hello there!", Path(word, L"Text")) << "positions stay inside the text";
    EXPECT_EQ(L"0", Path(document, L"Bookmarks.Count"));
    EXPECT_EQ(L"0", Path(document, L"Windows.Count"));

    SimHostOptions plain = Options();
    // Without the wordEditor option, the window reports editor type 1 and no WordEditor.
    plain.wordEditor = false;
    CSimHost other(plain);
    CSimAppointment* plainItem = other.CreateAppointment();
    EXPECT_EQ(L"1", Path(plainItem->GetDispatch(), L"GetInspector.EditorType"));
    EXPECT_EQ(L"(nothing)", Path(plainItem->GetDispatch(), L"GetInspector.WordEditor"));
}

// An appointment shown in its window, with a recipient, a user property and a bookmark in its
// document, then closed: every kind of object an item's family has. `family` gets their labels.
CSimAppointment* ClosedFullItem(CSimHost& host, std::vector<std::wstring>* family = nullptr)
{
    CSimAppointment* item = host.CreateAppointment();
    CSimRecipient* recipient = item->AddRecipient(L"Ann", L"ann@example.com");
    CComVariant added;
    // Adds a user property by name alone; the returned object is released with `added`.
    DispCallMethod(item->UserProperties()->GetDispatch(), L"Add", {CComVariant(L"ovKey")}, &added);
    item->Display();
    CSimInspector* window = item->ShownInspector();
    // The document text becomes the body, which later checks read as "Agenda".
    window->Document()->SetText(L"Agenda");
    CSimBookmark* bookmark = window->Document()->AddBookmark(L"ovSegment", 0, 3);
    // Labels are taken before Close, while the window and its document still exist.
    if (family)
        *family = {item->Label(), recipient->Label(), window->Label(), window->Document()->Label(), bookmark->Label()};
    // Closing with olDiscard removes the window and leaves the item unsaved, outside any folder.
    // The returned raw pointer holds no COM reference.
    item->Close(olDiscard);
    return item;
}

TEST_F(ObjectModelTest, CollectFreesTheItemsNobodyUsesWithTheirParts)
{
    // Counts are compared before and after, so objects the host already had do not enter the sum.
    const size_t before = m_host.ObjectCount();
    std::vector<std::wstring> family;
    ClosedFullItem(m_host, &family);
    const size_t made = m_host.ObjectCount() - before;
    ASSERT_GT(made, 8u);
    // Collect returns how many objects it freed, which must be exactly the ones the family added.
    EXPECT_EQ(made, m_host.Collect());
    EXPECT_EQ(before, m_host.ObjectCount());
    for (const std::wstring& label : family)
        EXPECT_FALSE(m_host.HasObject(label)) << label;
    EXPECT_EQ(nullptr, m_host.ActiveInspector());
    // A second Collect finds nothing left to free.
    EXPECT_EQ(0u, m_host.Collect());

    // What stays: each case makes an item that something still uses, which Collect must keep; once
    // the use ends (where it can) the item goes.
    struct Case
    {
        const wchar_t* what;
        // Makes the item in use; gives what ends the use, or null when it stays in use.
        std::function<std::function<void()>(CSimHost&, CSimAppointment*)> use;
    };
    // Each lambda copies its reference into the returned function. That copy keeps the use alive,
    // and `mutable` lets Release or Clear run on it.
    const Case cases[] = {
        {L"a reference on the item",
         [](CSimHost&, CSimAppointment* item) -> std::function<void()> {
             CComPtr<IDispatch> held(item->GetDispatch());
             return [held]() mutable { held.Release(); };
         }},
        {L"a reference on a part (its recipients)",
         [](CSimHost&, CSimAppointment* item) -> std::function<void()> {
             CComPtr<IDispatch> held(item->Recipients()->GetDispatch());
             return [held]() mutable { held.Release(); };
         }},
        {L"a range of its document",
         [](CSimHost&, CSimAppointment* item) -> std::function<void()> {
             CComPtr<IDispatch> held(item->GetInspector()->Document()->NewRange(0, 2)->GetDispatch());
             return [held]() mutable { held.Release(); };
         }},
        {L"its MAPI message",
         [](CSimHost&, CSimAppointment* item) -> std::function<void()> {
             CComVariant message;
             DispGetProperty(item->GetDispatch(), L"MAPIOBJECT", &message);
             return [message]() mutable { message.Clear(); };
         }},
        {L"an explorer's selection",
         [](CSimHost& host, CSimAppointment* item) -> std::function<void()> {
             host.ActiveExplorer()->Select({item});
             // Captures the host by reference; the fixture's host outlives the loop.
             return [&host] { host.ActiveExplorer()->Select({}); };
         }},
        {L"a snapshot of an explorer's selection",
         [](CSimHost& host, CSimAppointment* item) -> std::function<void()> {
             host.ActiveExplorer()->Select({item});
             CComVariant snapshot;
             DispGetProperty(host.ActiveExplorer()->GetDispatch(), L"Selection", &snapshot);
             // The live selection is cleared after the snapshot is taken, so only the held
             // snapshot keeps the item.
             host.ActiveExplorer()->Select({});
             return [snapshot]() mutable { snapshot.Clear(); };
         }},
        {L"its window shown",
         [](CSimHost&, CSimAppointment* item) -> std::function<void()> {
             item->Display();
             return [item] { item->Close(olDiscard); };
         }},
        {L"saved into the calendar",
         [](CSimHost&, CSimAppointment* item) -> std::function<void()> {
             item->Save();
             // A saved item stays in the calendar, so there is no use to end.
             return nullptr;
         }},
        {L"a recurring series",
         [](CSimHost& host, CSimAppointment* item) -> std::function<void()> {
             // An occurrence a week after the start makes the item a series master, which stays.
             host.AddOccurrence(item, item->Start() + 7);
             return nullptr;
         }},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a fresh closed item that Collect would otherwise free.
        CSimAppointment* item = ClosedFullItem(m_host);
        const std::wstring label = item->Label();
        const std::function<void()> end = c.use(m_host, item);
        m_host.Collect();
        EXPECT_TRUE(m_host.HasObject(label)) << c.what;
        // The body still reads "Agenda", so the item's parts were not freed under it.
        EXPECT_EQ(L"Agenda", item->ReadText(L"Body")) << c.what;
        // Cases that return null stay in use and skip the second check.
        if (!end)
            continue;
        end();
        m_host.Collect();
        EXPECT_FALSE(m_host.HasObject(label)) << c.what;
    }
}

TEST_F(ObjectModelTest, ObjectsHeldAfterTheHostEndedAreDisconnected)
{
    CComPtr<IDispatch> item;
    {
        CSimHost shortLived;
        // The host ends at the block's close while `item` still holds a reference.
        item = shortLived.CreateAppointment()->GetDispatch();
        EXPECT_EQ(L"30", Path(item, L"Duration"));
    }
    CComVariant value;
    // A call on the held object then fails with RPC_E_DISCONNECTED.
    EXPECT_EQ(RPC_E_DISCONNECTED, DispGetProperty(item, L"Duration", &value));
}
} // namespace
