// The appointment service over the simulated host's items: the appointment JSON for each recurrence
// state and on both sides of a daylight-saving change (the test runs in a zone with daylight saving
// time), the rooms (sorted, each once, or null), the invitees (no rooms, no unsendable recipients,
// Exchange addresses through the address book, last recipient first), which items are the same,
// the unsaved mark and the product object's life.
#include "addin/tests/AppointmentServiceTestSupport.h"

#include "addin/core/ProductObjects.h"
#include "testing/DateBuilders.h"

namespace
{
using namespace appointment_tests;
using namespace simhost;

using testing_support::MakeDate;

class ApptServiceTest : public CServiceFixture
{
protected:
    // Names the zone the host reports for items; the expected UTC start times further assume the
    // process runs one hour ahead of UTC in winter and two in summer.
    static SimHostOptions ZonedOptions()
    {
        SimHostOptions options = Options();
        options.timeZoneId = L"W. Europe Standard Time";
        return options;
    }
    ApptServiceTest() : CServiceFixture(ZonedOptions()) {}

    // Each of these three helpers checks S_OK from the service and returns whatever it wrote, a
    // null BSTR if it wrote nothing.
    CComBSTR Info(CSimItem* item)
    {
        CComBSTR info;
        EXPECT_EQ(S_OK, ServiceOf(item)->GetApptInfo(&info));
        return info;
    }
    CComBSTR Rooms(CSimItem* item)
    {
        CComBSTR rooms;
        EXPECT_EQ(S_OK, ServiceOf(item)->GetMeetingRooms(&rooms));
        return rooms;
    }
    CComBSTR Invitees(CSimItem* item)
    {
        CComBSTR invitees;
        EXPECT_EQ(S_OK, ServiceOf(item)->GetInvitees(&invitees));
        return invitees;
    }
};

TEST_F(ApptServiceTest, AppointmentJsonOfASingleAppointment)
{
    CSimAppointment* item = NewAppointment(L"Review \u00FCber");
    item->SetTimes(MakeDate(2024, 1, 15, 10), 45);
    EXPECT_EQ(L"{\n"
              L"   \"duration\" : \"45\",\n"
              L"   \"recurrence\" : false,\n"
              L"   \"recurrenceState\" : \"notRecurring\",\n"
              L"   \"startTime\" : \"1705309200\",\n"
              L"   \"subject\" : \"Review \\u00fcber\",\n"
              L"   \"timezone\" : \"W. Europe Standard Time\"\n"
              L"}\n",
              Text(Info(item)));
    // Parsing the escape back gives the letter as its UTF-8 bytes in the std::string.
    EXPECT_EQ("Review \xC3\xBC" "ber", Parsed(Info(item))["subject"].asString());
    // A null out pointer is accepted and the call still succeeds.
    EXPECT_EQ(S_OK, ServiceOf(item)->GetApptInfo(nullptr));
}

TEST_F(ApptServiceTest, AppointmentJsonForEachRecurrenceState)
{
    CSimAppointment* master = NewAppointment(L"Weekly");
    master->SetTimes(MakeDate(2024, 1, 15, 10), 30);
    ASSERT_EQ(S_OK, DispCallMethod(master->GetDispatch(), L"GetRecurrencePattern"));
    CSimAppointment* occurrence = m_host->AddOccurrence(master, MakeDate(2024, 1, 22, 10));
    CSimAppointment* exception = m_host->AddOccurrence(master, MakeDate(2024, 1, 29, 11));
    exception->SetValue(L"RecurrenceState", CComVariant(static_cast<long>(olApptException)));
    CSimAppointment* unknown = NewAppointment(L"Odd");
    // 7 is no recurrence state the service names, so the recurrenceState member is left out and
    // recurrence is false.
    unknown->SetValue(L"RecurrenceState", CComVariant(7L));

    // Only the master reports recurrence as true; occurrences and exceptions report false and name
    // their own state.
    const struct
    {
        CSimAppointment* item;
        bool recurrence;
        const char* state; // null: no member
    } cases[] = {{NewAppointment(L"Once"), false, "notRecurring"},
                 {master, true, "master"},
                 {occurrence, false, "occurrence"},
                 {exception, false, "exception"},
                 {unknown, false, nullptr}};
    for (const auto& c : cases)
    {
        const Json::Value info = Parsed(Info(c.item));
        EXPECT_EQ(c.recurrence, info["recurrence"].asBool()) << c.item->Label();
        if (c.state)
            EXPECT_EQ(c.state, info["recurrenceState"].asString()) << c.item->Label();
        else
            EXPECT_FALSE(info.isMember("recurrenceState")) << c.item->Label();
        EXPECT_TRUE(info["duration"].isString());
    }
    // The exception was moved to 11:00 on 29 January, which is 10:00 UTC, so 1706522400 is its own
    // start rather than the 10:00 slot of the series, 1706518800.
    EXPECT_EQ("1706522400", Parsed(Info(exception))["startTime"].asString()) << "its own start";
}

TEST_F(ApptServiceTest, StartTimesOnBothSidesOfADaylightSavingChange)
{
    TIME_ZONE_INFORMATION zone = {};
    ::GetTimeZoneInformation(&zone);
    // The summer and change-night expectations hold only where the local zone observes daylight
    // saving time; without it the test stops here.
    ASSERT_NE(0, zone.DaylightDate.wMonth) << "the test needs a zone with daylight saving time (TZ)";
    // Summer 10:00 at UTC+2 is 08:00 UTC, 1721030400. On the night of the change, 01:30 and 03:30
    // local are two hours apart but only 3600 seconds apart in UTC, 1711845000 and 1711848600,
    // since the clock jumped an hour in between.
    const struct
    {
        DATE local;
        const char* utc;
    } cases[] = {{MakeDate(2024, 1, 15, 10), "1705309200"},      // winter: UTC+1
                 {MakeDate(2024, 7, 15, 10), "1721030400"},      // summer: UTC+2
                 {MakeDate(2024, 3, 31, 1, 30), "1711845000"},   // the night of the change, before it
                 {MakeDate(2024, 3, 31, 3, 30), "1711848600"}};  // and after it
    for (const auto& c : cases)
    {
        CSimAppointment* item = NewAppointment();
        item->SetTimes(c.local, 60);
        EXPECT_EQ(c.utc, Parsed(Info(item))["startTime"].asString());
    }
}

TEST_F(ApptServiceTest, AnAppointmentWithoutStartZoneGivesAnEmptyZone)
{
    CSimAppointment* item = NewAppointment();
    // With no start zone the timezone member is still written, as an empty string and not left out
    // or set to null.
    item->SetStartTimeZone(L"");
    const Json::Value info = Parsed(Info(item));
    ASSERT_TRUE(info["timezone"].isString());
    EXPECT_EQ("", info["timezone"].asString());
}

TEST_F(ApptServiceTest, RoomsAreSortedEachOnceOrNull)
{
    CSimAppointment* none = NewAppointment();
    none->AddRecipient(L"Ann Lee", L"ann@example.com");
    // With no resource recipients the rooms JSON is the literal null, not an empty array.
    EXPECT_EQ(L"null\n", Text(Rooms(none)));

    CSimAppointment* item = NewAppointment();
    // Room B appears twice and Room C is unsendable; the JSON lists B once, drops C and sorts by
    // name.
    item->AddRecipient(L"Room B", L"/o=Sim/cn=roomb", olResource, L"EX");
    item->AddRecipient(L"Ann Lee", L"ann@example.com");
    item->AddRecipient(L"Room A", L"/o=Sim/cn=rooma", olResource, L"EX");
    item->AddRecipient(L"Room B", L"/o=Sim/cn=roomb", olResource, L"EX");
    item->AddRecipient(L"Room C", L"/o=Sim/cn=roomc", olResource, L"EX")->SetValue(L"Sendable", CComVariant(false));
    EXPECT_EQ(L"[\n"
              L"   {\n"
              L"      \"displayName\" : \"Room A\"\n"
              L"   },\n"
              L"   {\n"
              L"      \"displayName\" : \"Room B\"\n"
              L"   }\n"
              L"]\n",
              Text(Rooms(item)));

    // GetResourceNames replaces what the vector held and walks the recipients from last to first,
    // keeping duplicates and skipping unsendable Room C: B, A, B.
    std::vector<CMyString> names = {L"left over"};
    EXPECT_EQ(S_OK, ServiceOf(item)->GetResourceNames(names));
    EXPECT_EQ((std::vector<CMyString>{L"Room B", L"Room A", L"Room B"}), names) << "last recipient first";
}

TEST_F(ApptServiceTest, InviteesAreSendablePeopleWithAnAddressLastRecipientFirst)
{
    const std::wstring dee = L"/o=Sim/ou=Exchange Administrative Group/cn=Recipients/cn=dee";
    // Dee's Exchange address is in the simulated address book with an SMTP proxy, so she is listed
    // under her SMTP address; Gone's address has no entry and Gone is dropped.
    Mapi()->AddressBook().entries.push_back({L"Dee Fox", dee, L"dee@example.com", {L"SMTP:dee@example.com"}});
    CSimAppointment* item = NewAppointment();
    item->AddRecipient(L"Ann Lee", L"ann@example.com");
    item->AddRecipient(L"Room 1", L"/o=Sim/cn=room1", olResource, L"EX");
    item->AddRecipient(L"Bob Ray", L"bob@example.com")->SetValue(L"Sendable", CComVariant(false));
    item->AddRecipient(L"Cid Roe", L"cid@example.com", olOptional);
    item->AddRecipient(L"Dee Fox", dee, olRequired, L"EX");
    item->AddRecipient(L"Gone", L"/o=Sim/cn=gone", olRequired, L"EX");
    // Room 1 is a resource and Bob is unsendable, so only Dee, Cid and Ann remain, in reverse
    // recipient order; an optional attendee counts the same as a required one.
    EXPECT_EQ(L"[\n"
              L"   {\n"
              L"      \"displayName\" : \"Dee Fox\",\n"
              L"      \"email\" : \"dee@example.com\"\n"
              L"   },\n"
              L"   {\n"
              L"      \"displayName\" : \"Cid Roe\",\n"
              L"      \"email\" : \"cid@example.com\"\n"
              L"   },\n"
              L"   {\n"
              L"      \"displayName\" : \"Ann Lee\",\n"
              L"      \"email\" : \"ann@example.com\"\n"
              L"   }\n"
              L"]\n",
              Text(Invitees(item)));

    CSimAppointment* roomsOnly = NewAppointment();
    roomsOnly->AddRecipient(L"Room 1", L"/o=Sim/cn=room1", olResource, L"EX");
    roomsOnly->AddRecipient(L"Gone", L"/o=Sim/cn=gone", olRequired, L"EX");
    EXPECT_EQ(L"(null)", Text(Invitees(roomsOnly))) << "nobody qualifies: untouched";
    EXPECT_EQ(S_OK, ServiceOf(item)->GetInvitees(nullptr));
}

TEST_F(ApptServiceTest, TheInvitationSegmentIsWrittenFoundComparedAndRemoved)
{
    const CComBSTR segment(L"{\"html\":\"\",\"txt\":\"Join: https://meet.example/j/1\"}");
    const CComBSTR otherSegment(L"{\"html\":\"\",\"txt\":\"Join: https://meet.example/j/2\"}");
    CSimAppointment* item = NewAppointment();
    item->Write(L"Body", CComVariant(L"Agenda\r\n"));
    CAppointmentService* service = ServiceOf(item);

    CComBSTR id;
    // With no identifier given, CommitCustMailSeg appends the segment's txt text to the body and
    // hands back a new identifier.
    ASSERT_EQ(S_OK, service->CommitCustMailSeg(segment, nullptr, &id));
    ASSERT_NE(L"(null)", Text(id));
    EXPECT_EQ(L"Agenda\r\nJoin: https://meet.example/j/1", item->ReadText(L"Body"));
    VARIANT_BOOL found = VARIANT_FALSE;
    EXPECT_EQ(S_OK, service->CanIdentifySegment(id, &found));
    EXPECT_EQ(VARIANT_TRUE, found);
    VARIANT_BOOL changed = VARIANT_TRUE;
    // IsInviteChanged reports false for the segment just written and true for one whose text
    // differs.
    EXPECT_EQ(S_OK, service->IsInviteChanged(id, segment, &changed));
    EXPECT_EQ(VARIANT_FALSE, changed);
    EXPECT_EQ(S_OK, service->IsInviteChanged(id, otherSegment, &changed));
    EXPECT_EQ(VARIANT_TRUE, changed);
    EXPECT_EQ(E_POINTER, service->CanIdentifySegment(id, nullptr));

    CComBSTR removed;
    // An empty segment with an existing identifier removes that text, restoring the body exactly
    // as it was.
    EXPECT_EQ(S_OK, service->CommitCustMailSeg(CComBSTR(L""), id, &removed));
    EXPECT_EQ(L"(null)", Text(removed)) << "removed: no new identifier";
    EXPECT_EQ(L"Agenda\r\n", item->ReadText(L"Body"));
}

TEST_F(ApptServiceTest, MeetingFieldsOfTheMessage)
{
    CSimAppointment* item = NewAppointment();
    item->AddRecipient(L"Ann Lee", L"ann@example.com");
    item->AddRecipient(L"Room A", L"/o=Sim/cn=rooma", olResource, L"EX");
    item->AddRecipient(L"Room B", L"/o=Sim/cn=roomb", olResource, L"EX");
    std::vector<CMyString> names;
    // The Bcc names are the resource recipients in recipient order, unlike GetResourceNames, which
    // starts from the last.
    EXPECT_EQ(S_OK, ServiceOf(item)->GetBccRecipientNames(names));
    EXPECT_EQ((std::vector<CMyString>{L"Room A", L"Room B"}), names);

    CMyString id(L"left over");
    // With no global object ID property the call fails and empties the string it was given.
    EXPECT_TRUE(FAILED(CAppointmentService::GetCleanGlobalObjectId(item->GetDispatch(), id))) << "none yet";
    EXPECT_EQ(L"", std::wstring(id.GetString()));
    // The ID is stored as binary in the meeting property set; the result is its bytes as
    // upper-case hex, two digits each: 04 00 AB 0F gives 0400AB0F.
    item->MapiMessage()->SetNamedValue(hostmapi::kPsetidMeeting, hostmapi::kLidGlobalObjectId, L"",
                                       MapiBinary(PT_BINARY, {0x04, 0x00, 0xAB, 0x0F}));
    EXPECT_EQ(S_OK, CAppointmentService::GetCleanGlobalObjectId(item->GetDispatch(), id));
    EXPECT_EQ(L"0400AB0F", std::wstring(id.GetString()));
}

TEST_F(ApptServiceTest, WhichItemsAreTheSame)
{
    CSimAppointment* unsaved = NewAppointment(L"one");
    CSimAppointment* otherUnsaved = NewAppointment(L"two");
    CSimAppointment* saved = NewAppointment(L"three");
    ASSERT_EQ(S_OK, saved->Save());
    CSimAppointment* otherSaved = NewAppointment(L"four");
    ASSERT_EQ(S_OK, otherSaved->Save());
    CSimAppointment* master = NewAppointment(L"series");
    ASSERT_EQ(S_OK, DispCallMethod(master->GetDispatch(), L"GetRecurrencePattern"));
    ASSERT_EQ(S_OK, master->Save());
    CSimAppointment* first = m_host->AddOccurrence(master, master->Start() + 7);
    CSimAppointment* second = m_host->AddOccurrence(master, master->Start() + 14);
    CSimMailItem* mail = m_host->CreateMail();

    // Occurrences share the series' ID, so IsSameId holds between them and with the master while
    // IsSameItem tells them apart; the two unsaved items here share no ID, nor do an appointment
    // and a mail.
    const struct
    {
        const char* what;
        CSimItem* a;
        CSimItem* b;
        bool sameId;
        bool sameItem;
    } cases[] = {{"an unsaved item and itself", unsaved, unsaved, true, true},
                 {"two unsaved items in their windows", unsaved, otherUnsaved, false, false},
                 {"a saved item and itself", saved, saved, true, true},
                 {"two saved items", saved, otherSaved, false, false},
                 {"two occurrences of a series", first, second, true, false},
                 {"an occurrence and itself", first, first, true, true},
                 {"a series and its occurrence", master, first, true, false},
                 {"an appointment and a mail", saved, mail, false, false}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.sameId, CAppointmentService::IsSameId(c.a->GetDispatch(), c.b->GetDispatch()) != FALSE)
            << c.what;
        EXPECT_EQ(c.sameItem, CAppointmentService::IsSameItem(c.a->GetDispatch(), c.b->GetDispatch()) != FALSE)
            << c.what;
    }
    // The instance form compares the service's own item with the one given.
    EXPECT_TRUE(ServiceOf(first)->IsSameItem(first->GetDispatch()));
    EXPECT_FALSE(ServiceOf(first)->IsSameItem(second->GetDispatch()));
}

TEST_F(ApptServiceTest, MakeUnsavedMarksTheItemChangedAndKeepsItsValues)
{
    CSimAppointment* item = NewAppointment();
    item->Write(L"BillingInformation", CComVariant(L"code 7"));
    ASSERT_EQ(S_OK, item->Save());
    ASSERT_TRUE(item->IsSaved());
    // MakeUnsaved clears the saved state without losing written values such as BillingInformation.
    EXPECT_EQ(S_OK, ServiceOf(item)->MakeUnsaved());
    EXPECT_FALSE(item->IsSaved());
    EXPECT_EQ(L"code 7", item->ReadText(L"BillingInformation"));

    CComObject<CAppointmentService>* unbound = nullptr;
    // CreateInstance returns the object with no references; the CComPtr holds one so the object is
    // released when the test ends.
    ASSERT_EQ(S_OK, CComObject<CAppointmentService>::CreateInstance(&unbound));
    CComPtr<CComObject<CAppointmentService>> keep(unbound);
    // A service never bound to an item still succeeds here and reports no rooms as null.
    EXPECT_EQ(S_OK, unbound->MakeUnsaved()) << "nothing to do without an item";
    CComBSTR rooms;
    EXPECT_EQ(S_OK, unbound->GetMeetingRooms(&rooms));
    EXPECT_EQ(L"null\n", Text(rooms));
}

TEST_F(ApptServiceTest, TheProductObjectLivesFromInitToUninit)
{
    CSimAppointment* item = NewAppointment();
    CComObject<CAppointmentService>* service = ServiceOf(item);
    const auto products = addin_tests::Products(EProductObject::Appointment);
    ASSERT_EQ(1u, products.size());
    // Exactly one appointment product object exists once the service is created, and GetCustObj
    // hands out that same object.
    EXPECT_EQ(L"Review", products[0]->Subject()) << "advised with the service";
    CComPtr<ICustAppt> product;
    EXPECT_EQ(E_POINTER, service->GetCustObj(nullptr));
    ASSERT_EQ(S_OK, service->GetCustObj(&product));
    EXPECT_TRUE(product.IsEqualObject(products[0]->GetUnknown()));

    // Uninit unadvises the product object once and drops it, so a later GetCustObj still succeeds
    // but gives null.
    EXPECT_EQ(S_OK, service->Uninit());
    EXPECT_EQ(1, products[0]->unadvised);
    CComPtr<ICustAppt> after;
    EXPECT_EQ(S_OK, service->GetCustObj(&after));
    EXPECT_EQ(nullptr, after.p);
}

} // namespace
