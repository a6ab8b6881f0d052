// Named values kept on appointment items: the MAPI property's name, a round trip through the item's
// message (streams, long values in chunks), an empty value deleting and saving at once, the
// fallback to and removal of the host's user property of the plain name, and the service's stored
// values of an item and of an occurrence's series.
#include "addin/tests/AppointmentServiceTestSupport.h"

#include "addin/appointment/ApptHelper.h"

namespace
{
using namespace appointment_tests;
using namespace simhost;

// Each helper builds a fresh CApptHelper over the item's dispatch, so nothing is kept between
// calls.
class ApptPropertiesTest : public CServiceFixture
{
protected:
    HRESULT Set(CSimItem* item, const wchar_t* name, const wchar_t* value)
    {
        // A null value becomes a null BSTR while L"" becomes an allocated empty one, so the
        // empty-value test reaches the helper with both forms.
        return CApptHelper(item->GetDispatch()).Set(CComBSTR(name), value ? CComBSTR(value) : CComBSTR());
    }
    // What Get gives; "(null)" when it left the out argument untouched.
    std::wstring Get(CSimItem* item, const wchar_t* name, HRESULT expected = S_OK)
    {
        CComBSTR value;
        // The HRESULT is checked here and not returned, so a case that expects a failure passes it
        // as the third argument and still gets the text back.
        EXPECT_EQ(expected, CApptHelper(item->GetDispatch()).Get(CComBSTR(name), &value));
        return Text(value);
    }
    // The text of the item's PS_PUBLIC_STRINGS property of that name; "(none)" without one.
    static std::wstring Stored(CSimItem* item, const wchar_t* propertyName)
    {
        // Reads the message directly instead of through CApptHelper, so a test can tell what
        // reached MAPI apart from what Get reports after its fallbacks.
        const SimMapiValue* value = item->MapiMessage()->NamedText(propertyName);
        return value ? value->text : L"(none)";
    }
};

TEST_F(ApptPropertiesTest, PropertyNamesGetThePrefixOnce)
{
    // The prefix mapi_ is added unless the name already starts with it in any case and has
    // something after it: MAPI_Key and mapi_x stay, mapi_ alone becomes mapi_mapi_, and mapi and
    // Mapi-Key get the prefix because neither starts with mapi_.
    const struct
    {
        const wchar_t* name;
        const wchar_t* property;
    } cases[] = {{L"ovMeetingKey", L"mapi_ovMeetingKey"},
                 {L"ovMeeingLink", L"mapi_ovMeeingLink"},
                 {L"MAPI_Key", L"MAPI_Key"},
                 {L"mapi_x", L"mapi_x"},
                 {L"mapi_", L"mapi_mapi_"},
                 {L"mapi", L"mapi_mapi"},
                 {L"Mapi-Key", L"mapi_Mapi-Key"}};
    CSimAppointment* item = NewAppointment();
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.property, std::wstring(CApptHelper::PropertyNameOf(c.name).GetString())) << c.name;
        ASSERT_EQ(S_OK, Set(item, c.name, L"value"));
        EXPECT_EQ(L"value", Stored(item, c.property)) << c.name;
        EXPECT_EQ(L"value", Get(item, c.name)) << c.name;
    }
}

TEST_F(ApptPropertiesTest, AValueRoundTripsThroughTheMessageWithoutSavingIt)
{
    CSimAppointment* item = NewAppointment();
    CSimMapiMessage* message = item->MapiMessage();
    ASSERT_EQ(S_OK, Set(item, L"ovMeetingKey", L"123 456 789 \u043A\u043B\u044E\u0447"));
    EXPECT_EQ(L"123 456 789 \u043A\u043B\u044E\u0447", Stored(item, L"mapi_ovMeetingKey"));
    // The property's ID is asked for once with creation allowed and the stream is committed once,
    // with no SaveChanges on the message.
    EXPECT_EQ(1u, message->CountCalls(L"GetIDsFromNames mapi_ovMeetingKey create"));
    EXPECT_EQ(1u, message->CountCalls(L"Commit"));
    EXPECT_EQ(0u, message->CountCalls(L"SaveChanges")) << "the host saves it with the item";
    EXPECT_EQ(L"123 456 789 \u043A\u043B\u044E\u0447", Get(item, L"ovMeetingKey"));

    // Writing a shorter value after a longer one shows the stream is cut to the new length instead
    // of keeping the old tail.
    ASSERT_EQ(S_OK, Set(item, L"ovMeetingKey", L"9"));
    EXPECT_EQ(L"9", Get(item, L"ovMeetingKey")) << "a shorter value replaces the longer one whole";
    // Both a name never written and an empty name succeed and leave the out argument null.
    EXPECT_EQ(L"(null)", Get(item, L"ovInfo")) << "never written: nothing";
    EXPECT_EQ(L"(null)", Get(item, L"")) << "no name: nothing";
}

TEST_F(ApptPropertiesTest, LongValuesAreReadInChunks)
{
    // Read sizes are in bytes of UTF-16 text, up to 1022 a call: 600 characters are 1200 bytes,
    // read as 1022 then 178; 511 characters fill exactly one chunk, so only a further Read 0 shows
    // the end; 510 characters give 1020 bytes, a short read that ends it; 1533 characters take
    // three full chunks and a Read 0.
    const struct
    {
        size_t characters;
        std::vector<std::wstring> reads;
    } cases[] = {{600, {L"Read 1022", L"Read 178"}},
                 {511, {L"Read 1022", L"Read 0"}},
                 {510, {L"Read 1020"}},
                 {1533, {L"Read 1022", L"Read 1022", L"Read 1022", L"Read 0"}},
                 {0, {L"Read 0"}}};
    for (const auto& c : cases)
    {
        CSimAppointment* item = NewAppointment();
        std::wstring value;
        for (size_t i = 0; i < c.characters; ++i)
            value.push_back(static_cast<wchar_t>(L'a' + i % 26));
        ASSERT_EQ(S_OK, Set(item, L"ovInfo", value.c_str()));
        // Writing an empty value deletes the property, so the zero case stores an empty one
        // directly to have something to read.
        if (c.characters == 0)
            item->MapiMessage()->SetNamedText(L"mapi_ovInfo", L""); // an empty value as another writer left it
        item->MapiMessage()->Calls().clear();
        EXPECT_EQ(value, Get(item, L"ovInfo")) << c.characters;
        std::vector<std::wstring> reads;
        for (const std::wstring& call : item->MapiMessage()->Calls())
            if (call.rfind(L"Read ", 0) == 0)
                reads.push_back(call);
        EXPECT_EQ(c.reads, reads) << c.characters;
    }
}

TEST_F(ApptPropertiesTest, AnEmptyValueDeletesThePropertyAndSavesTheMessage)
{
    for (const wchar_t* empty : {L"", static_cast<const wchar_t*>(nullptr)})
    {
        CSimAppointment* item = NewAppointment();
        // The user property is set before the first write so the test can show that write, not the
        // later deletion, removed it.
        item->UserProperties()->Set(L"ovMeetingKey", CComVariant(L"old"));
        ASSERT_EQ(S_OK, Set(item, L"ovMeetingKey", L"123"));
        item->MapiMessage()->Calls().clear();
        EXPECT_EQ(S_OK, Set(item, L"ovMeetingKey", empty));
        EXPECT_EQ(L"(none)", Stored(item, L"mapi_ovMeetingKey"));
        EXPECT_EQ(1u, item->MapiMessage()->CountCalls(L"DeleteProps"));
        // Unlike a write, a deletion saves the message itself, keeping it open for reading and
        // writing.
        EXPECT_EQ(1u, item->MapiMessage()->CountCalls(L"SaveChanges " + std::to_wstring(KEEP_OPEN_READWRITE)));
        EXPECT_EQ(L"(null)", Get(item, L"ovMeetingKey")) << "the old user property went with the first write";
        EXPECT_EQ(nullptr, item->UserProperties()->Find(L"ovMeetingKey"));
    }
}

TEST_F(ApptPropertiesTest, UserPropertiesOfOlderItemsAreReadUntilAValueIsWritten)
{
    CSimAppointment* item = NewAppointment();
    item->UserProperties()->Set(L"ovMeetingKey", CComVariant(L"from an older version"));
    item->UserProperties()->Set(L"ovInfo", CComVariant(42.0));
    item->UserProperties()->Set(L"qSrc", CComVariant(L"x"));

    // With no MAPI value under the prefixed name, Get falls back to the host's user property of
    // the plain name, and takes it only when it holds text.
    EXPECT_EQ(L"from an older version", Get(item, L"ovMeetingKey"));
    EXPECT_EQ(L"(null)", Get(item, L"ovInfo")) << "a number is no text";
    CComBSTR direct;
    // GetNameValue_OOM reads the user property under the name as given, with no prefix added.
    EXPECT_EQ(S_OK, CApptHelper(item->GetDispatch()).GetNameValue_OOM(L"qSrc", &direct));
    EXPECT_EQ(L"x", Text(direct));

    // A successful MAPI write removes the user property of that same name only; qSrc stays.
    ASSERT_EQ(S_OK, Set(item, L"ovMeetingKey", L"new"));
    EXPECT_EQ(nullptr, item->UserProperties()->Find(L"ovMeetingKey")) << "written the MAPI way: the old one goes";
    EXPECT_NE(nullptr, item->UserProperties()->Find(L"qSrc")) << "others stay";
    EXPECT_EQ(L"new", Get(item, L"ovMeetingKey"));
}

TEST_F(ApptPropertiesTest, AValueThatCannotBeWrittenKeepsTheUserProperty)
{
    CSimAppointment* item = NewAppointment();
    item->UserProperties()->Set(L"ovMeetingKey", CComVariant(L"kept"));
    // With the message disconnected the write fails, and the user property must survive it so Get
    // still falls back to kept.
    item->MapiMessage()->Disconnect(); // the message answers nothing any more
    EXPECT_TRUE(FAILED(Set(item, L"ovMeetingKey", L"new")));
    EXPECT_NE(nullptr, item->UserProperties()->Find(L"ovMeetingKey"));
    EXPECT_EQ(L"kept", Get(item, L"ovMeetingKey"));
}

TEST_F(ApptPropertiesTest, UserPropertiesAreWrittenAsText)
{
    CSimAppointment* item = NewAppointment();
    CApptHelper helper(item->GetDispatch());
    // Writing the same name twice replaces the value instead of adding a second property, and the
    // property is typed olText.
    ASSERT_EQ(S_OK, helper.SetNameValue_OOM(L"qSrc", L"one"));
    ASSERT_EQ(S_OK, helper.SetNameValue_OOM(L"qSrc", L"two"));
    ASSERT_EQ(1u, item->UserProperties()->Size());
    EXPECT_EQ(olText, item->UserProperties()->Find(L"qSrc")->ReadLong(L"Type"));
    CComBSTR value;
    EXPECT_EQ(S_OK, helper.GetNameValue_OOM(L"qSrc", &value));
    EXPECT_EQ(L"two", Text(value));
}

TEST_F(ApptPropertiesTest, TheServiceStoresValuesAndReadsThoseOfAnOccurrencesSeries)
{
    CSimAppointment* master = NewAppointment(L"Weekly");
    // Calling GetRecurrencePattern makes the simulated item a recurring master, so occurrences can
    // be added to it.
    ASSERT_EQ(S_OK, DispCallMethod(master->GetDispatch(), L"GetRecurrencePattern"));
    CSimAppointment* occurrence = m_host->AddOccurrence(master, master->Start() + 7);
    CSimAppointment* exception = m_host->AddOccurrence(master, master->Start() + 14);
    exception->SetValue(L"RecurrenceState", CComVariant(static_cast<long>(olApptException)));

    CAppointmentService* series = ServiceOf(master);
    ASSERT_EQ(S_OK, series->StoreData(CComBSTR(L"ovMeetingKey"), CComBSTR(L"555")));
    CComBSTR stored;
    EXPECT_EQ(S_OK, series->GetStoreData(CComBSTR(L"ovMeetingKey"), &stored));
    EXPECT_EQ(L"555", Text(stored));

    for (CSimAppointment* single : {occurrence, exception})
    {
        CComBSTR parent;
        EXPECT_EQ(S_OK, ServiceOf(single)->GetParentStoreData(CComBSTR(L"ovMeetingKey"), &parent));
        EXPECT_EQ(L"555", Text(parent));
        CComBSTR own;
        EXPECT_EQ(S_OK, ServiceOf(single)->GetStoreData(CComBSTR(L"ovMeetingKey"), &own));
        EXPECT_EQ(L"(null)", Text(own)) << "an occurrence's own message holds nothing";
    }
    CComBSTR none;
    // GetParentStoreData fails with E_FAIL both for a master and for a plain appointment, and
    // leaves the out argument null.
    EXPECT_EQ(E_FAIL, series->GetParentStoreData(CComBSTR(L"ovMeetingKey"), &none)) << "a master has no series";
    EXPECT_EQ(E_FAIL, ServiceOf(NewAppointment())->GetParentStoreData(CComBSTR(L"ovMeetingKey"), &none));
    EXPECT_EQ(L"(null)", Text(none));
}

} // namespace
