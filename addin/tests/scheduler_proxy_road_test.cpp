// The scheduler proxy on the real road: the global state loads the scheduling component beside
// the program and makes its profile object, and a meeting is created, updated and deleted for an
// in-memory appointment through the stand-in meeting client, its invitation, key and join link
// written into the appointment and taken out again.
#include "addin/tests/AddinTestSupport.h"
#include "addin/tests/GlobalStateTestSupport.h"
#include "addin/tests/MeetingClientTestSupport.h"
#include "addin/tests/SchedulerProxyTestSupport.h"

#include "addin/appointment/KivoSchedulerProxy.h"
#include "addin/core/AddinState.h"
#include "testing/ModalDriver.h"
#include "testing/OstrelLibrary.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"
#include "testing/meeting_client/harness/ClientProcess.h"

namespace
{
using namespace addin_tests;
using namespace meeting_client_testing;

// Appointment info in the form the service returns it, with a fixed start, a 30-minute duration
// and a time zone. %s takes the subject, the only field that differs between the create and the
// update.
constexpr wchar_t kAppt[] =
    L"{\n   \"duration\" : \"30\",\n   \"recurrence\" : false,\n   \"recurrenceState\" : "
    L"\"notRecurring\",\n   \"startTime\" : \"1767261600\",\n   \"subject\" : \"%s\",\n   "
    L"\"timezone\" : \"Europe/Berlin\"\n}\n";

// For example, Appt(L"Quarterly review") yields the document with "subject" : "Quarterly review".
std::wstring Appt(const wchar_t* subject)
{
    CMyString text;
    text.Format(kAppt, subject);
    return text.GetString();
}

class SchedulerProxyRoadTest : public CMeetingClientTest
{
protected:
    void SetUp() override
    {
        CMeetingClientTest::SetUp();
        // Runs before any scheduler call, so dialogs the component opens during the test close
        // without user input.
        WaitDialogsCloseByThemselves();
    }
};

TEST_F(SchedulerProxyRoadTest, AMeetingIsCreatedUpdatedAndDeletedThroughTheComponent)
{
    // The meeting client process has to run for the component's requests to be answered, so the
    // test stops if it does not start.
    ASSERT_TRUE(m_client.Start());
    CAddinState info;
    // The version is set before Init, which loads the scheduling component; a null module would
    // leave nothing below able to run.
    info.SetOutlookVersion(L"16.0.1");
    info.Init();
    ASSERT_NE(nullptr, info.GetSchedulerModule());

    CComPtr<CComObject<CFakeAppointmentService>> service = CFakeAppointmentService::Make();
    service->apptInfo = Appt(L"Quarterly review");
    // An empty subject lets the first commit write the subject taken from the appointment info.
    service->subject = L"";
    service->location = L"Office";
    service->owner = L"[{\"smtp\":\"olive@example.com\"}]\n";
    // The room's display name joins the location after "Office", followed by the join link.
    service->rooms = L"[\n   {\n      \"displayName\" : \"Room 1\"\n   }\n]\n";
    CComPtr<IUnknown> owner;
    IOnlineMeetingScheduler* scheduler = nullptr;
    // owner holds the object's reference, and the raw scheduler pointer is usable only while it is
    // held. That is why Detach comes before owner.Release() at the end.
    ASSERT_EQ(S_OK, CreateKivoSchedulerProxy(&owner, &scheduler, &info));
    ASSERT_EQ(S_OK, scheduler->Attach(service));

    // Creates the meeting; the key, the location with room and link, and the stored link all come
    // from the component's answer.
    ASSERT_EQ(S_OK, scheduler->OnAttach(0));
    EXPECT_EQ(L"81000000001", service->Stored(L"ovMeetingKey"));
    EXPECT_EQ(L"Quarterly review", service->subject);
    EXPECT_EQ(L"Office Room 1 https://orvantel.example/j/81000000001", service->location);
    EXPECT_EQ(L"https://orvantel.example/j/81000000001", service->Stored(L"ovMeeingLink"));
    ASSERT_FALSE(service->writes.empty());
    // rfind at position 0 is a prefix test, so this finds the first write starting with "Segment
    // ", which is the invitation.
    const auto segment =
        std::find_if(service->writes.begin(), service->writes.end(),
                     [](const std::wstring& write) { return write.rfind(L"Segment ", 0) == 0; });
    ASSERT_NE(service->writes.end(), segment);
    EXPECT_NE(std::wstring::npos, segment->find(L"Meeting ID: 81000000001"))
        << CMyString(segment->c_str()).ToUtf8();
    EXPECT_NE(std::wstring::npos, segment->find(L"\"html\":\"<p>"));
    EXPECT_FALSE(service->Stored(L"ovInfo").empty());

    // Saved with a new subject: committed again without the options window.
    service->apptInfo = Appt(L"Quarterly review, moved");
    service->writes.clear();
    EXPECT_EQ(S_OK, scheduler->OnCommit());
    EXPECT_EQ(L"81000000001", service->Stored(L"ovMeetingKey"));
    EXPECT_EQ(L"Quarterly review", service->subject) << "a subject the user gave stays";
    // Reads the client's request document labelled "2", the update, which must carry the existing
    // key and the new subject.
    const Json::Value update = RequestDocument(m_client, "2");
    EXPECT_EQ("81000000001", update["meetingKey"].asString());
    EXPECT_EQ("Quarterly review, moved", update["apptInfo"]["subject"].asString());
    // The operation string at the end is compared whole, so any request made by this unchanged
    // commit would show up there.
    EXPECT_EQ(S_OK, scheduler->OnCommit()) << "nothing changed since";

    // Deleting clears the key and the stored info and removes the link from the location, keeping
    // the room.
    EXPECT_EQ(S_OK, scheduler->OnDetach());
    EXPECT_FALSE(scheduler->HasMeetingKey());
    EXPECT_EQ(L"", service->Stored(L"ovMeetingKey"));
    EXPECT_EQ(L"", service->Stored(L"ovInfo"));
    EXPECT_EQ(L"Office Room 1", service->location);

    EXPECT_EQ("1 4 2 4 3", MeetingOperations(m_client));
    EXPECT_FALSE(RequestDocument(m_client, "1")["apptInfo"].isMember("owner"))
        << "a new meeting has no owner yet";
    // Teardown runs in reverse order: detach from the service, release the proxy, then Uninit the
    // state that loaded the component.
    scheduler->Detach();
    owner.Release();
    info.Uninit();
}
} // namespace
