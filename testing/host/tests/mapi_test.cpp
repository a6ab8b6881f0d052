// The simulated host's Extended MAPI as a MAPI client walks it: from the namespace's MAPIOBJECT to
// the default store, its Inbox and the calendar named there, the calendar's contents table with a
// row per saved item, restrictions of every supported kind, notifications when items are added,
// saved again, moved or deleted, and the objects a client keeps after the host went away.
#include <gtest/gtest.h>

#include "testing/DateBuilders.h"
#include "testing/host/SimHost.h"

namespace
{
using namespace simhost;
using namespace hostmapi;

using testing_support::MakeDate;

// Converts a local DATE into the UTC FILETIME held by the calendar's start and end columns; the
// null zone argument means the system's current zone. Results are compared with CompareFileTime.
FILETIME UtcFileTime(DATE local)
{
    SYSTEMTIME localTime = {};
    SYSTEMTIME utc = {};
    FILETIME file = {};
    VariantTimeToSystemTime(local, &localTime);
    TzSpecificLocalTimeToSystemTime(nullptr, &localTime, &utc);
    SystemTimeToFileTime(&utc, &file);
    return file;
}

// Counts the notifications it is told, by table event.
class CCountingSink : public CComObjectRootEx<CComSingleThreadModel>, public IMAPIAdviseSink
{
public:
    // Only the advise-sink interface is mapped, under kIidMapiAdviseSink.
    BEGIN_COM_MAP(CCountingSink)
    COM_INTERFACE_ENTRY_IID(kIidMapiAdviseSink, IMAPIAdviseSink)
    END_COM_MAP()

    STDMETHOD_(ULONG, OnNotify)(ULONG count, LPNOTIFICATION notifications) override
    {
        // Every notification is read as a table event, as the sink is only advised for
        // fnevTableModified; events are kept in arrival order.
        for (ULONG i = 0; i < count; ++i)
            events.push_back(notifications[i].info.tab.ulTableEvent);
        return S_OK;
    }
    std::vector<ULONG> events;
};

class MapiTest : public testing::Test
{
protected:
    // Reaches the session as a client does: the namespace's MAPIOBJECT must be a VT_UNKNOWN that
    // answers the session interface. QueryInterface stores a referenced pointer straight into
    // m_session.
    void SetUp() override
    {
        CComVariant object;
        ASSERT_EQ(S_OK, DispGetProperty(m_host.Session()->GetDispatch(), L"MAPIOBJECT", &object));
        ASSERT_EQ(VT_UNKNOWN, V_VT(&object));
        ASSERT_EQ(S_OK,
                  V_UNKNOWN(&object)->QueryInterface(kIidMapiSession, reinterpret_cast<void**>(&m_session)));
    }

    // Returns an empty pointer unless the stores table has exactly one row, so the caller's
    // ASSERT_TRUE fails. Row columns come back in SetColumns order: entry ID, then the
    // default-store flag.
    CComPtr<IMsgStore> OpenStore()
    {
        CComPtr<IMAPITable> stores;
        EXPECT_EQ(S_OK, m_session->GetMsgStoresTable(0, &stores));
        SizedSPropTagArray(2, columns) = {2, {PR_ENTRYID, PR_DEFAULT_STORE}};
        EXPECT_EQ(S_OK, stores->SetColumns(reinterpret_cast<LPSPropTagArray>(&columns), 0));
        SRowSet* queried = nullptr;
        EXPECT_EQ(S_OK, stores->QueryRows(10, 0, &queried));
        // Owns the row set and frees it at scope end; `!rows` covers a failed query.
        CMapiRows rows(queried);
        CComPtr<IMsgStore> store;
        if (!rows || rows.Get()->cRows != 1)
            return store;
        const SPropValue* props = rows.Get()->aRow[0].lpProps;
        EXPECT_EQ(PR_DEFAULT_STORE, props[1].ulPropTag);
        EXPECT_TRUE(props[1].Value.b);
        EXPECT_EQ(S_OK, m_session->OpenMsgStore(0, props[0].Value.bin.cb,
                                                reinterpret_cast<LPENTRYID>(props[0].Value.bin.lpb), nullptr,
                                                0, &store));
        return store;
    }

    // OpenEntry hands back a referenced IUnknown, which Attach takes over without another AddRef;
    // a null or non-folder entry yields an empty pointer.
    CComPtr<IMAPIFolder> OpenFolder(IMsgStore* store, ULONG size, const BYTE* id)
    {
        ULONG type = 0;
        IUnknown* opened = nullptr;
        EXPECT_EQ(S_OK, store->OpenEntry(size, reinterpret_cast<LPENTRYID>(const_cast<BYTE*>(id)),
                                         &kIidMapiFolder, 0, &type, &opened));
        CComPtr<IUnknown> object;
        object.Attach(opened);
        CComPtr<IMAPIFolder> folder;
        if (object)
            object->QueryInterface(kIidMapiFolder, reinterpret_cast<void**>(&folder));
        return folder;
    }

    // The calendar is found through the Inbox. The store's receive folder is opened, and its
    // kTagIpmAppointmentEntryId gives the calendar's entry ID. A missing property comes back typed
    // PT_ERROR and returns null.
    CComPtr<IMAPIFolder> OpenCalendar(IMsgStore* store)
    {
        ULONG size = 0;
        LPENTRYID id = nullptr;
        EXPECT_EQ(S_OK, store->GetReceiveFolder(nullptr, MAPI_UNICODE, &size, &id, nullptr));
        CMapiBuffer<ENTRYID> inboxId(id);
        CComPtr<IMAPIFolder> inbox = OpenFolder(store, size, reinterpret_cast<const BYTE*>(inboxId.Get()));
        if (!inbox)
            return nullptr;
        SizedSPropTagArray(1, tags) = {1, {kTagIpmAppointmentEntryId}};
        ULONG count = 0;
        SPropValue* values = nullptr;
        EXPECT_EQ(S_OK,
                  inbox->GetProps(reinterpret_cast<LPSPropTagArray>(&tags), MAPI_UNICODE, &count, &values));
        CMapiBuffer<SPropValue> calendarId(values);
        if (!calendarId || PROP_TYPE(calendarId.Get()->ulPropTag) != PT_BINARY)
            return nullptr;
        return OpenFolder(store, calendarId.Get()->Value.bin.cb, calendarId.Get()->Value.bin.lpb);
    }

    // The subjects of the table's rows from its current position.
    static std::vector<std::wstring> Subjects(IMAPITable* table, ULONG flags = TBL_NOADVANCE)
    {
        // TBL_NOADVANCE, the default, leaves the cursor in place so repeated calls see the same
        // rows; 0 moves it past what was read. At most 100 rows are read.
        SizedSPropTagArray(1, columns) = {1, {PR_SUBJECT_W}};
        EXPECT_EQ(S_OK, table->SetColumns(reinterpret_cast<LPSPropTagArray>(&columns), 0));
        SRowSet* queried = nullptr;
        EXPECT_EQ(S_OK, table->QueryRows(100, flags, &queried));
        CMapiRows rows(queried);
        std::vector<std::wstring> subjects;
        for (ULONG i = 0; rows && i < rows.Get()->cRows; ++i)
            subjects.push_back(rows.Get()->aRow[i].lpProps[0].Value.lpszW);
        return subjects;
    }

    // Busy status defaults to 2; Save puts the item in the calendar, which gives it a row.
    CSimAppointment* Saved(const wchar_t* subject, DATE start, long minutes, long busy = 2)
    {
        CSimAppointment* item = m_host.CreateAppointment();
        item->Write(L"Subject", CComVariant(subject));
        item->SetTimes(start, minutes);
        item->SetValue(L"BusyStatus", CComVariant(busy));
        EXPECT_EQ(S_OK, item->Save());
        return item;
    }

    CComInitialize m_com;
    CSimHost m_host;
    CComPtr<IMAPISession> m_session;
};

TEST_F(MapiTest, FromTheSessionToTheCalendarsRows)
{
    CComPtr<IMsgStore> store = OpenStore();
    ASSERT_TRUE(store);
    CComPtr<IMAPIFolder> calendar = OpenCalendar(store);
    ASSERT_TRUE(calendar);
    // Saved after the calendar was opened, with busy status 1 and 45 minutes; the table still
    // shows its row.
    CSimAppointment* review = Saved(L"Review", MakeDate(2030, 1, 2, 10), 45, 1);

    CComPtr<IMAPITable> table;
    ASSERT_EQ(S_OK, calendar->GetContentsTable(MAPI_UNICODE, &table));
    // Values come back in this column order, which the indices below follow.
    SizedSPropTagArray(7, columns) = {7,
                                      {PR_ENTRYID, kTagCalendarStart, kTagCalendarEnd, kTagCalendarRecurring,
                                       kTagCalendarBusyStatus, kTagCalendarDuration, PR_BODY_W}};
    ASSERT_EQ(S_OK, table->SetColumns(reinterpret_cast<LPSPropTagArray>(&columns), 0));
    SRowSet* queried = nullptr;
    ASSERT_EQ(S_OK, table->QueryRows(10, TBL_NOADVANCE, &queried));
    CMapiRows rows(queried);
    ASSERT_EQ(1u, rows.Get()->cRows);
    const SRow& row = rows.Get()->aRow[0];
    ASSERT_EQ(7u, row.cValues);
    EXPECT_EQ(HexBytes(review->ReadText(L"EntryID")),
              std::vector<BYTE>(row.lpProps[0].Value.bin.lpb,
                                row.lpProps[0].Value.bin.lpb + row.lpProps[0].Value.bin.cb));
    const FILETIME start = UtcFileTime(MakeDate(2030, 1, 2, 10));
    EXPECT_EQ(0, CompareFileTime(&start, &row.lpProps[1].Value.ft));
    // The end is the start plus 45 minutes, 45/1440 of a day.
    const FILETIME end = UtcFileTime(MakeDate(2030, 1, 2, 10) + 45.0 / 1440);
    EXPECT_EQ(0, CompareFileTime(&end, &row.lpProps[2].Value.ft));
    EXPECT_FALSE(row.lpProps[3].Value.b);
    EXPECT_EQ(1, row.lpProps[4].Value.l);
    EXPECT_EQ(45, row.lpProps[5].Value.l);
    // A requested column the row has no value for comes back typed PT_ERROR under the same
    // property ID, holding MAPI_E_NOT_FOUND.
    EXPECT_EQ(PROP_TAG(PT_ERROR, PROP_ID(PR_BODY_W)), row.lpProps[6].ulPropTag) << "a column the row lacks";
    EXPECT_EQ(MAPI_E_NOT_FOUND, row.lpProps[6].Value.err);
}

TEST_F(MapiTest, RestrictionsFilterTheRows)
{
    // Four rows: Early (Jan 1 09:00, busy), Free (11:00, free), Series (13:00, busy, made
    // recurring below) and Late (Jan 3 09:00, busy).
    Saved(L"Early", MakeDate(2030, 1, 1, 9), 30, 2);
    Saved(L"Free", MakeDate(2030, 1, 1, 11), 30, 0);
    CSimAppointment* series = Saved(L"Series", MakeDate(2030, 1, 1, 13), 30, 2);
    // Asking for the recurrence pattern makes Series recurring.
    ASSERT_EQ(S_OK, DispCallMethod(series->GetDispatch(), L"GetRecurrencePattern"));
    Saved(L"Late", MakeDate(2030, 1, 3, 9), 30, 2);
    CSimMapiTable* table = m_host.Calendar()->ContentsTable();

    SPropValue noon = {};
    noon.ulPropTag = kTagCalendarStart;
    noon.Value.ft = UtcFileTime(MakeDate(2030, 1, 1, 12));
    SPropValue recurring = {};
    recurring.ulPropTag = kTagCalendarRecurring;
    recurring.Value.b = TRUE;
    SPropValue free = {};
    free.ulPropTag = kTagCalendarBusyStatus;
    free.Value.l = 0;
    // The restriction keeps a pointer to the value, so the SPropValue locals above must outlive
    // every restriction built from them.
    const auto property = [](ULONG relation, SPropValue* value) {
        SRestriction restriction = {};
        restriction.rt = RES_PROPERTY;
        restriction.res.resProperty = {relation, value->ulPropTag, value};
        return restriction;
    };
    SRestriction beforeNoon = property(RELOP_LE, &noon);
    SRestriction notRecurring = property(RELOP_NE, &recurring);
    SRestriction notFree = property(RELOP_NE, &free);
    // Shared by the AND, which keeps busy single items, and the OR, which keeps an item that is
    // either.
    SRestriction both[] = {notRecurring, notFree};
    SRestriction all = {};
    all.rt = RES_AND;
    all.res.resAnd = {2, both};
    SRestriction either = {};
    either.rt = RES_OR;
    either.res.resOr = {2, both};
    SRestriction negated = {};
    negated.rt = RES_NOT;
    negated.res.resNot = {0, &beforeNoon};
    SRestriction hasBody = {};
    hasBody.rt = RES_EXIST;
    hasBody.res.resExist = {0, PR_BODY_W, 0};

    // Against Jan 1 12:00, "up to noon" keeps Early and Free. "Busy and single" drops Free as free
    // and Series as recurring. "Busy or single" keeps all four, as each is at least one. The
    // negation keeps Series and Late. No item has a body, so RES_EXIST keeps none.
    const struct
    {
        const char* name;
        SRestriction* restriction;
        std::vector<std::wstring> subjects;
    } cases[] = {
        {"none", nullptr, {L"Early", L"Free", L"Series", L"Late"}},
        {"start up to noon", &beforeNoon, {L"Early", L"Free"}},
        {"busy and single", &all, {L"Early", L"Late"}},
        {"busy or single", &either, {L"Early", L"Free", L"Series", L"Late"}},
        {"after noon", &negated, {L"Series", L"Late"}},
        {"with a body", &hasBody, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case replaces the previous restriction; nullptr removes it.
        ASSERT_EQ(S_OK, table->Restrict(c.restriction, TBL_BATCH));
        EXPECT_EQ(c.subjects, Subjects(table));
    }

    // Reading without TBL_NOADVANCE moves on; a new restriction starts from the top.
    ASSERT_EQ(S_OK, table->Restrict(nullptr, 0));
    EXPECT_EQ(4u, Subjects(table, 0).size());
    EXPECT_TRUE(Subjects(table, 0).empty());
    ASSERT_EQ(S_OK, table->Restrict(&beforeNoon, 0));
    EXPECT_EQ(2u, Subjects(table, 0).size());
    SRestriction unsupported = {};
    unsupported.rt = RES_CONTENT;
    // RES_CONTENT is a kind the table refuses, with MAPI_E_TOO_COMPLEX.
    EXPECT_EQ(MAPI_E_TOO_COMPLEX, table->Restrict(&unsupported, 0));
}

TEST_F(MapiTest, SinksHearOfAddedSavedMovedAndDeletedItems)
{
    CComObject<CCountingSink>* sink = nullptr;
    ASSERT_EQ(S_OK, CComObject<CCountingSink>::CreateInstance(&sink));
    // CreateInstance returns the object unreferenced; `held` takes the reference that keeps it
    // alive for the test.
    CComPtr<IMAPIAdviseSink> held(sink);
    CSimMapiTable* table = m_host.Calendar()->ContentsTable();
    ULONG connection = 0;
    ASSERT_EQ(S_OK, table->Advise(fnevTableModified, sink, &connection));
    EXPECT_EQ(1u, table->ConnectionCount());

    CSimAppointment* item = Saved(L"Item", MakeDate(2030, 1, 1, 9), 30);
    item->Write(L"Location", CComVariant(L"Room"));
    // Saving adds a row; a later Write without a save raises nothing.
    EXPECT_EQ((std::vector<ULONG>{TABLE_ROW_ADDED}), sink->events) << "a change counts once saved";
    ASSERT_EQ(S_OK, item->Save());
    ASSERT_EQ(S_OK, item->Move(m_host.Folder(olFolderInbox)));
    ASSERT_EQ(S_OK, item->Move(m_host.Calendar()));
    ASSERT_EQ(S_OK, item->Delete());
    // Save gives MODIFIED, moving to the Inbox removes the row, moving back adds it, and Delete
    // removes it again.
    EXPECT_EQ((std::vector<ULONG>{TABLE_ROW_ADDED, TABLE_ROW_MODIFIED, TABLE_ROW_DELETED, TABLE_ROW_ADDED,
                                  TABLE_ROW_DELETED}),
              sink->events);

    ASSERT_EQ(S_OK, table->Unadvise(connection));
    // Unadvising the same connection again gives MAPI_E_NOT_FOUND.
    EXPECT_EQ(MAPI_E_NOT_FOUND, table->Unadvise(connection));
    EXPECT_EQ(0u, table->ConnectionCount());
    // An event fired after Unadvise does not reach the sink, so the count stays at 5.
    table->FireTableEvent(TABLE_ROW_ADDED);
    EXPECT_EQ(5u, sink->events.size());
}

TEST(MapiAfterTheHost, ObjectsKeptByAClientFailQuietly)
{
    CComInitialize com;
    CComPtr<IMAPISession> session;
    CComPtr<IMAPITable> table;
    {
        CSimHost host;
        CComVariant object;
        ASSERT_EQ(S_OK, DispGetProperty(host.Session()->GetDispatch(), L"MAPIOBJECT", &object));
        ASSERT_EQ(S_OK,
                  V_UNKNOWN(&object)->QueryInterface(kIidMapiSession, reinterpret_cast<void**>(&session)));
        table = host.Calendar()->ContentsTable();
    }
    CComPtr<IMAPITable> stores;
    // Calls then fail with MAPI_E_NETWORK_ERROR, while Unadvise answers S_OK even for a connection
    // number this test never advised.
    EXPECT_EQ(MAPI_E_NETWORK_ERROR, session->GetMsgStoresTable(0, &stores));
    SRowSet* rows = nullptr;
    EXPECT_EQ(MAPI_E_NETWORK_ERROR, table->QueryRows(1, 0, &rows));
    EXPECT_EQ(S_OK, table->Unadvise(1));
}
} // namespace
