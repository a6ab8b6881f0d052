// The scheduler proxy against an in-memory appointment and a recording scheduler object: what it
// reads when attached, the texts it sends, when a save or pre-command commits and how, what a
// commit writes back, and that a cancelled, failed or unreadable commit, a failed delete or a
// missing scheduler object leave the appointment as it was. The location follows the per-user
// switch forceIncludeUrlInLocation, so the tests run one at a time.
#include "addin/tests/AddinTestSupport.h"
#include "addin/tests/GlobalStateTestSupport.h"
#include "addin/tests/SchedulerProxyTestSupport.h"

#include "addin/appointment/KivoSchedulerProxy.h"
#include "addin/core/AddinState.h"
#include "testing/MessageBoxRecorder.h"

#include <algorithm>

namespace
{
using namespace addin_tests;

// The key and link carried by the recording scheduler's answer (MeetingText). GiveMeeting stores
// the same key, so the appointment already holds that meeting.
constexpr wchar_t kKey[] = L"81000000001";
constexpr wchar_t kLink[] = L"https://orvantel.example/j/81000000001";
// The indented appointment info that a new meeting sends unchanged. Once a meeting is known, the
// proxy resends it compact, with keys sorted and owner and invitees added.
constexpr wchar_t kStyledAppt[] = L"{\n   \"duration\" : \"30\",\n   \"recurrenceState\" : "
                                  L"\"notRecurring\",\n   \"subject\" : \"Review\"\n}\n";

class SchedulerProxyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Deleting the switch starts each test with the URL-in-location rule off. The answer text
        // is reset because one test replaces it.
        m_force.Delete();
        g_schedulerRecord.meetingText = MeetingText();
    }

    // A proxy attached to the appointment as it stands now.
    void Attach()
    {
        // CComPtr's address-of operator expects an empty pointer, which is why the loops release
        // m_owner before each Attach.
        ASSERT_EQ(S_OK, CreateKivoSchedulerProxy(&m_owner, &m_scheduler, &m_info));
        // The cast reaches proxy-only queries such as HasMeetingKey and GetPendingCommand.
        m_proxy = static_cast<CKivoSchedulerProxy*>(m_scheduler);
        m_proxy->Attach(m_service);
    }
    // An appointment that already has the meeting of the recording scheduler's answer.
    void GiveMeeting()
    {
        m_service->stored[L"ovMeetingKey"] = kKey;
        // The "old" id names the previous invitation that segment checks, copies and removals
        // refer to.
        m_service->stored[L"ovInfo"] = L"{\"id\":\"old\"}\n";
    }
    std::vector<std::wstring> Commits() const { return g_schedulerRecord.Commits(); }

    // Saves the per-user value and puts it back afterwards; tests change it through SetDword,
    // which is why they must run one at a time.
    CSavedRegistryValue m_force{HKEY_CURRENT_USER, L"forceIncludeUrlInLocation"};
    CAddinState m_info;
    // With this seam in place, Attach makes a recording scheduler object, as the made count shows;
    // a seam built with false makes none.
    CSchedulerObjectSeam m_seam;
    testing_support::CMessageBoxRecorder m_boxes;
    // Replaced by a fresh service for each case of the table-driven tests.
    CComPtr<CComObject<CFakeAppointmentService>> m_service = CFakeAppointmentService::Make();
    CComPtr<IUnknown> m_owner;
    // Not owned: valid only while m_owner holds the object.
    IOnlineMeetingScheduler* m_scheduler = nullptr;
    CKivoSchedulerProxy* m_proxy = nullptr;
};

TEST_F(SchedulerProxyTest, AttachReadsTheStoredMeetingAndWhetherTheAppointmentBelongsToASeries)
{
    Attach();
    // made counts the scheduler objects created, and alive counts those still held.
    EXPECT_EQ(1, g_schedulerRecord.made);
    EXPECT_FALSE(m_proxy->HasMeetingKey());
    EXPECT_FALSE(m_proxy->IsOccurrence());
    m_proxy->Detach();
    EXPECT_EQ(0, g_schedulerRecord.alive) << "Detach lets the scheduler object go";

    GiveMeeting();
    // This occurrence has a key stored on itself, so it is an occurrence but not an occurrence of
    // a series meeting.
    m_service->apptInfo = LR"({"recurrenceState":"occurrence"})";
    m_proxy->Attach(m_service);
    EXPECT_TRUE(m_proxy->HasMeetingKey());
    EXPECT_TRUE(m_proxy->IsOccurrence());
    EXPECT_FALSE(m_proxy->IsSeriesMeetingOccurrence()) << "the occurrence has a meeting of its own";

    // The key now sits only on the parent, which makes both "occurrence" and "exception"
    // occurrences of a series meeting.
    m_service->stored.clear();
    m_service->occurrence = true;
    m_service->parentStored[L"ovMeetingKey"] = kKey;
    for (const wchar_t* state : {L"occurrence", L"exception"})
    {
        m_service->apptInfo = std::wstring(LR"({"recurrenceState":")") + state + L"\"}";
        m_proxy->Attach(m_service);
        EXPECT_TRUE(m_proxy->IsSeriesMeetingOccurrence()) << std::wstring(state);
    }
    // A master, info without recurrenceState, and unreadable text all count as neither kind of
    // occurrence.
    for (const wchar_t* appt : {LR"({"recurrenceState":"master"})", LR"({"subject":"x"})", L"not json"})
    {
        m_service->apptInfo = appt;
        m_proxy->Attach(m_service);
        EXPECT_FALSE(m_proxy->IsOccurrence()) << std::wstring(appt);
        EXPECT_FALSE(m_proxy->IsSeriesMeetingOccurrence()) << std::wstring(appt);
    }
    m_proxy->Detach();
}

TEST_F(SchedulerProxyTest, ANewMeetingSendsNullAndTheAppointmentAsItIsAndIsWrittenBack)
{
    // A subject of only spaces counts as none, so the commit writes Subject=Review from the
    // appointment info.
    m_service->subject = L"  ";
    m_service->owner = L"[{\"smtp\":\"olive@example.com\"}]\n";
    m_service->invitees = L"[{\"displayName\":\"Ann\",\"email\":\"ann@example.com\"}]";
    Attach();
    EXPECT_EQ(S_OK, m_scheduler->OnAttach(0));

    // Meeting info is set before the commit and read back after it.
    EXPECT_EQ((std::vector<std::wstring>{L"SetMeetingInfo", L"Commit 3", L"GetMeetingInfo"}),
              g_schedulerRecord.calls);
    // Without a key, the meeting info sent is JSON null and the appointment goes as read, without
    // owner or invitees.
    EXPECT_EQ(std::vector<std::wstring>{L"null\n"}, g_schedulerRecord.kivoInfos);
    EXPECT_EQ(std::vector<std::wstring>{kStyledAppt}, g_schedulerRecord.apptInfos)
        << "no owner and no invitees without a meeting";
    EXPECT_TRUE(m_service->checks.empty()) << "no segment check for a new meeting";
    // Writes come in this order: key, subject, invitation segment, then the new segment id. The
    // old id after " old " is empty here because no ovInfo was stored.
    EXPECT_EQ(
        (std::vector<std::wstring>{
            L"StoreData ovMeetingKey=81000000001", L"Subject=Review",
            L"Segment {\"html\":\"<p>Join</p>\",\"markers\":[\"https://orvantel.example/j/81000000001\",\"81000000001\"],"
            L"\"txt\":\"Join the meeting:\\r\\nhttps://orvantel.example/j/"
            L"81000000001\\r\\n\"}\n old ",
            L"StoreData ovInfo={\"id\":\"seg1\"}\n"}),
        m_service->writes)
        << "the location stays untouched while nothing put a link there";
    EXPECT_TRUE(m_proxy->HasMeetingKey());

    // The next commit knows the meeting: key, owner and invitees go along.
    m_service->writes.clear();
    // With the key now held, the appointment is sent compact with owner and invitees. The old
    // invitation is checked by the id seg1 stored by the first commit, and seg2 replaces it.
    EXPECT_EQ(S_OK, m_scheduler->OnChangeSetting());
    EXPECT_EQ(L"{\"meetingKey\":\"81000000001\"}\n", g_schedulerRecord.kivoInfos.back());
    EXPECT_EQ(L"{\"duration\":\"30\",\"invitees\":[{\"displayName\":\"Ann\",\"email\":\"ann@example.com\"}],"
              L"\"owner\":[{\"smtp\":\"olive@example.com\"}],\"recurrenceState\":\"notRecurring\","
              L"\"subject\":\"Review\"}\n",
              g_schedulerRecord.apptInfos.back());
    EXPECT_EQ(L"Commit 1", Commits().back());
    EXPECT_EQ((std::vector<std::wstring>{L"CanIdentifySegment {\"id\":\"seg1\"}\n",
                                         L"IsInviteChanged {\"id\":\"seg1\"}\n"}),
              m_service->checks);
    EXPECT_EQ(L"StoreData ovInfo={\"id\":\"seg2\"}\n", m_service->writes.back());
    EXPECT_TRUE(m_boxes.Calls().empty());
}

TEST_F(SchedulerProxyTest, AKnownMeetingWithoutOwnerSendsANullOwner)
{
    GiveMeeting();
    Attach();
    EXPECT_EQ(S_OK, m_scheduler->OnChangeSetting());
    // A known meeting sends an owner field even when the service has no owner, with the value
    // null.
    EXPECT_EQ(
        L"{\"duration\":\"30\",\"owner\":null,\"recurrenceState\":\"notRecurring\",\"subject\":\"Review\"}\n",
        g_schedulerRecord.apptInfos.back());
}

// The four ways a commit can be asked for, each mapped to a scheduler call in the switch below.
enum class Occasion
{
    Save,
    AddButton,
    OptionsButton,
    PreCommand,
};

// segmentCheck tells whether the old invitation was checked, and pendingAfter is the pending
// command expected afterwards, empty for none.
struct CommitCase
{
    const char* name;
    bool hasKey;
    Occasion occasion;
    const wchar_t* command;   // pre-command
    const wchar_t* appt;      // the appointment when attached
    const wchar_t* apptLater; // the appointment when the occasion comes; null: unchanged
    const wchar_t* commit;    // expected commit, null: none
    bool segmentCheck;
    const wchar_t* pendingAfter;
};

TEST_F(SchedulerProxyTest, SavesAndPreCommandsCommitOnlyWhenTheyShould)
{
    // Differs from kStyledAppt only in the subject, so the subject is the only change.
    const wchar_t* later = L"{\n   \"duration\" : \"30\",\n   \"recurrenceState\" : \"notRecurring\",\n   "
                           L"\"subject\" : \"Later\"\n}\n";
    // A save commits only with a key, and then when the info changed or was unreadable before: a
    // duration of 41 commits, while 40 and "long" do not. The add button and toKivoMeeting commit
    // as Commit 3 with or without a key, checking the old invitation only with one.
    // updateKivoMeeting without a key stays pending, and other or upper-case commands do nothing.
    const CommitCase cases[] = {
        {"save without meeting", false, Occasion::Save, nullptr, kStyledAppt, LR"({"duration":"90"})",
         nullptr, false, L""},
        {"save, nothing changed", true, Occasion::Save, nullptr, kStyledAppt, nullptr, nullptr, false, L""},
        {"save, 40 minutes", true, Occasion::Save, nullptr,
         LR"({"duration":"40","recurrenceState":"notRecurring"})", nullptr, nullptr, false, L""},
        {"save, 41 minutes", true, Occasion::Save, nullptr,
         LR"({"duration":"41","recurrenceState":"notRecurring"})", nullptr, L"Commit 2", true, L""},
        {"save, no digits", true, Occasion::Save, nullptr,
         LR"({"duration":"long","recurrenceState":"notRecurring"})", nullptr, nullptr, false, L""},
        {"save, subject changed", true, Occasion::Save, nullptr, kStyledAppt, later, L"Commit 2", true, L""},
        {"save, unreadable before", true, Occasion::Save, nullptr, L"not json", later, L"Commit 2", true,
         L""},
        {"add button", false, Occasion::AddButton, nullptr, kStyledAppt, nullptr, L"Commit 3", false, L""},
        {"add button, meeting", true, Occasion::AddButton, nullptr, kStyledAppt, nullptr, L"Commit 3", true,
         L""},
        {"options button", true, Occasion::OptionsButton, nullptr, kStyledAppt, nullptr, L"Commit 1", true,
         L""},
        {"to meeting", false, Occasion::PreCommand, L"toKivoMeeting", kStyledAppt, nullptr, L"Commit 3",
         false, L""},
        {"to meeting, meeting", true, Occasion::PreCommand, L"toKivoMeeting", kStyledAppt, nullptr,
         L"Commit 3", true, L""},
        {"update", true, Occasion::PreCommand, L"updateKivoMeeting", kStyledAppt, nullptr, L"Commit 2", false,
         L""},
        {"update without meeting", false, Occasion::PreCommand, L"updateKivoMeeting", kStyledAppt, nullptr,
         nullptr, false, L"updateKivoMeeting"},
        {"other command", true, Occasion::PreCommand, L"SchedulePAC1", kStyledAppt, nullptr, nullptr, false,
         L""},
        {"commands are case-sensitive", false, Occasion::PreCommand, L"TOKIVOMEETING", kStyledAppt, nullptr,
         nullptr, false, L""},
    };
    for (const CommitCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The record is global and outlives each case, so its calls are cleared every time.
        g_schedulerRecord.calls.clear();
        m_service = CFakeAppointmentService::Make();
        m_service->apptInfo = c.appt;
        if (c.hasKey)
            GiveMeeting();
        m_owner.Release();
        Attach();
        if (c.apptLater)
            m_service->apptInfo = c.apptLater;
        // Starts as an error so that a case missing from the switch fails the S_OK check.
        HRESULT hr = E_UNEXPECTED;
        switch (c.occasion)
        {
        case Occasion::Save:
            hr = m_scheduler->OnCommit();
            break;
        case Occasion::AddButton:
            hr = m_scheduler->OnAttach(1);
            break;
        case Occasion::OptionsButton:
            hr = m_scheduler->OnChangeSetting();
            break;
        case Occasion::PreCommand:
            hr = m_scheduler->ExecutePreCommand(c.command);
            break;
        }
        EXPECT_EQ(S_OK, hr);
        // A null commit means no commit at all is expected.
        EXPECT_EQ(c.commit ? std::vector<std::wstring>{c.commit} : std::vector<std::wstring>{}, Commits());
        EXPECT_EQ(c.segmentCheck, !m_service->checks.empty());
        EXPECT_EQ(std::wstring(c.pendingAfter), m_proxy->GetPendingCommand().GetString());
        // Detach releases the scheduler object before the next case makes a new one.
        m_proxy->Detach();
    }
}

TEST_F(SchedulerProxyTest, APendingUpdateWaitsForTheMeeting)
{
    Attach();
    // Without a key, the update is kept pending instead of committed.
    EXPECT_EQ(S_OK, m_scheduler->ExecutePreCommand(L"updateKivoMeeting"));
    EXPECT_TRUE(Commits().empty());
    EXPECT_EQ(S_OK, m_scheduler->OnAttach(0));
    // The save finds the pending update and commits it as Commit 2, although nothing changed, then
    // clears it.
    EXPECT_EQ(S_OK, m_scheduler->OnCommit());
    EXPECT_EQ((std::vector<std::wstring>{L"Commit 3", L"Commit 2"}), Commits());
    EXPECT_TRUE(m_proxy->GetPendingCommand().IsEmpty());
}

TEST_F(SchedulerProxyTest, TheOldInvitationIsCheckedAndTheUserWarnedBeforeItIsReplaced)
{
    // Only an old invitation that is both found and changed gets copied and followed by a warning
    // call; otherwise the last scheduler call is GetMeetingInfo. In every case the new segment
    // names the old id.
    const struct
    {
        bool found;
        bool changed;
        std::vector<std::wstring> extraWrites;
        const wchar_t* warning;
    } cases[] = {
        {true, false, {}, nullptr},
        // one that cannot be found stays in the body: nothing to copy, nothing to warn of before
        {false, false, {}, nullptr},
        {false, true, {}, nullptr},
        {true, true, {L"CopySegment {\"id\":\"old\"}\n"}, L"WarningAsNeeded 136"},
    };
    for (const auto& c : cases)
    {
        g_schedulerRecord.calls.clear();
        m_service = CFakeAppointmentService::Make();
        GiveMeeting();
        m_service->segmentFound = c.found;
        m_service->inviteChanged = c.changed;
        m_owner.Release();
        Attach();
        EXPECT_EQ(S_OK, m_scheduler->OnChangeSetting());
        // Expected writes in order: the key, any copy of the old invitation, the segment naming
        // the old id, then the new id.
        std::vector<std::wstring> writes{L"StoreData ovMeetingKey=81000000001"};
        writes.insert(writes.end(), c.extraWrites.begin(), c.extraWrites.end());
        writes.push_back(
            L"Segment {\"html\":\"<p>Join</p>\",\"markers\":[\"https://orvantel.example/j/81000000001\",\"81000000001\"],"
            L"\"txt\":\"Join the meeting:\\r\\nhttps://orvantel.example/"
            L"j/81000000001\\r\\n\"}\n old {\"id\":\"old\"}\n");
        writes.push_back(L"StoreData ovInfo={\"id\":\"seg1\"}\n");
        EXPECT_EQ(writes, m_service->writes) << c.found << c.changed;
        EXPECT_EQ(c.warning ? c.warning : L"GetMeetingInfo", g_schedulerRecord.calls.back());
        m_proxy->Detach();
    }
}

TEST_F(SchedulerProxyTest, ACancelledCommitChangesNothing)
{
    // A cancelled commit returns E_ABORT and shows no box, even though an error text is set.
    g_schedulerRecord.commitResult = E_ABORT;
    g_schedulerRecord.actionError = L"not to be shown";
    Attach();
    EXPECT_EQ(E_ABORT, m_scheduler->ExecutePreCommand(L"toKivoMeeting"));
    EXPECT_TRUE(m_service->writes.empty());
    EXPECT_TRUE(m_boxes.Calls().empty());
    EXPECT_FALSE(m_proxy->HasMeetingKey());
    EXPECT_TRUE(m_proxy->GetPendingCommand().IsEmpty()) << "the command was used up";
}

TEST_F(SchedulerProxyTest, AFailedCommitShowsTheComponentsErrorTextAndChangesNothing)
{
    GiveMeeting();
    // A failure shows the component's error text in an OK box under the product caption; nothing
    // is written and the stored key stays.
    g_schedulerRecord.commitResult = E_FAIL;
    g_schedulerRecord.actionError = L"The meeting could not be scheduled.";
    Attach();
    EXPECT_EQ(E_FAIL, m_scheduler->OnChangeSetting());
    ASSERT_EQ(1u, m_boxes.Calls().size());
    EXPECT_EQ(L"The meeting could not be scheduled.", m_boxes.Calls()[0].text);
    EXPECT_EQ(L"Orvantel Meetings", m_boxes.Calls()[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_OK), m_boxes.Calls()[0].type);
    EXPECT_TRUE(m_service->writes.empty());
    EXPECT_EQ(kKey, m_service->Stored(L"ovMeetingKey"));

    // With no error text, the failure is still returned but no box is shown.
    g_schedulerRecord.actionError.clear();
    EXPECT_EQ(E_FAIL, m_scheduler->OnChangeSetting());
    EXPECT_EQ(1u, m_boxes.Calls().size()) << "no box without an error text";
}

TEST_F(SchedulerProxyTest, AMeetingThatCannotBeReadBackChangesNothing)
{
    GiveMeeting();
    // The location and stored link are set so the test can see that they stay when the read-back
    // fails.
    m_service->location = std::wstring(L"Office ") + kLink;
    m_service->stored[L"ovMeeingLink"] = kLink;
    Attach();
    // A failed read returns its own result, and an S_OK read with empty or undecodable text
    // becomes E_FAIL. The box shows the component's error text when there is one, and the generic
    // text otherwise.
    const std::wstring notCompleted =
        L"Orvantel Meetings could not complete the request. Please try again later.";
    const struct
    {
        HRESULT result;
        std::wstring text;
        std::wstring actionError;
        HRESULT expected;
        std::wstring box; // the user is told in any case
    } cases[] = {
        {E_FAIL, MeetingText(), L"", E_FAIL, notCompleted},
        {E_OUTOFMEMORY, L"", L"Out of memory.", E_OUTOFMEMORY, L"Out of memory."},
        {S_OK, L"", L"", E_FAIL, notCompleted},
        {S_OK, L"!!not base64!!", L"", E_FAIL, notCompleted},
    };
    for (const auto& c : cases)
    {
        g_schedulerRecord.meetingInfoResult = c.result;
        g_schedulerRecord.meetingText = c.text;
        g_schedulerRecord.actionError = c.actionError;
        // Counts the boxes before the call, so each case checks for exactly one new box.
        const size_t shown = m_boxes.Calls().size();
        EXPECT_EQ(c.expected, m_scheduler->OnChangeSetting());
        EXPECT_TRUE(m_service->writes.empty()) << "key, invitation and link stay";
        EXPECT_TRUE(m_proxy->HasMeetingKey());
        const std::vector<testing_support::CMessageBoxCall> boxes = m_boxes.Calls();
        ASSERT_EQ(shown + 1, boxes.size());
        EXPECT_EQ(c.box, boxes.back().text);
        EXPECT_EQ(L"Orvantel Meetings", boxes.back().caption);
    }
}

TEST_F(SchedulerProxyTest, DeletingRemovesKeyInvitationAndLinkOnlyWhenTheComponentDeleted)
{
    GiveMeeting();
    m_service->location = std::wstring(L"Office R1 ") + kLink + L" old text";
    m_service->stored[L"ovMeeingLink"] = kLink;
    m_service->rooms = LR"([{"displayName":"R1"}])";
    Attach();

    // Both a failure and S_FALSE come back as E_FAIL and change nothing.
    g_schedulerRecord.deleteResult = E_FAIL;
    EXPECT_EQ(E_FAIL, m_scheduler->OnDetach());
    EXPECT_TRUE(m_service->writes.empty());
    EXPECT_TRUE(m_proxy->HasMeetingKey());

    g_schedulerRecord.deleteResult = S_FALSE;
    EXPECT_EQ(E_FAIL, m_scheduler->OnDetach()) << "only S_OK confirms the deletion";
    EXPECT_TRUE(m_service->writes.empty());

    // On S_OK, the segment is emptied by the old id and the key and info are cleared. Then the
    // link is cut from the location, keeping the rooms and the other text, and the stored link is
    // cleared, in this order.
    g_schedulerRecord.deleteResult = S_OK;
    EXPECT_EQ(S_OK, m_scheduler->OnDetach());
    EXPECT_EQ(L"{\"meetingKey\":\"81000000001\"}\n", g_schedulerRecord.kivoInfos.back());
    EXPECT_EQ(
        (std::vector<std::wstring>{L"Segment  old {\"id\":\"old\"}\n", L"StoreData ovMeetingKey=",
                                   L"StoreData ovInfo=", L"Location=Office R1 old text",
                                   L"StoreData ovMeeingLink="}),
        m_service->writes);
    EXPECT_FALSE(m_proxy->HasMeetingKey());

    // Without a key, a second delete makes no scheduler call and still returns S_OK.
    g_schedulerRecord.calls.clear();
    EXPECT_EQ(S_OK, m_scheduler->OnDetach());
    EXPECT_TRUE(g_schedulerRecord.calls.empty()) << "nothing to delete";
}

TEST_F(SchedulerProxyTest, WithoutTheSchedulerObjectEveryOperationFailsAndNothingChanges)
{
    // Built with false, it keeps Attach from making a scheduler object, while the key is still
    // read from the stored data.
    CSchedulerObjectSeam none(false);
    GiveMeeting();
    Attach();
    EXPECT_TRUE(m_proxy->HasMeetingKey());
    // A changed duration gives a save a reason to commit, so the E_FAIL below comes from the
    // missing object.
    m_service->apptInfo = LR"({"duration":"90"})";
    EXPECT_EQ(E_FAIL, m_scheduler->OnAttach(0));
    EXPECT_EQ(E_FAIL, m_scheduler->OnChangeSetting());
    EXPECT_EQ(E_FAIL, m_scheduler->OnCommit());
    EXPECT_EQ(E_FAIL, m_scheduler->ExecutePreCommand(L"updateKivoMeeting"));
    EXPECT_EQ(E_FAIL, m_scheduler->OnDetach());
    EXPECT_TRUE(m_service->writes.empty());
    EXPECT_TRUE(m_boxes.Calls().empty());
}

TEST_F(SchedulerProxyTest, TheLocationTakesLinkAndRoomsWhenTheSwitchIsOnOrALinkWasPutThere)
{
    // The location becomes "location rooms link", with rooms joined by ";", when the switch is on
    // or the stored link is still in it. It stays as it is when everything is already there or the
    // user removed the earlier link.
    const struct
    {
        const char* name;
        bool force;
        const wchar_t* storedLink;
        const wchar_t* location;
        const wchar_t* expected; // null: untouched
    } cases[] = {
        {"switch off, no link put there", false, nullptr, L"Office", nullptr},
        {"switch on", true, nullptr, L"Office", L"Office R1;R2 https://orvantel.example/j/81000000001"},
        {"switch on, all there", true, kLink, L"Office R1;R2 https://orvantel.example/j/81000000001",
         nullptr},
        {"link put there before", false, L"https://orvantel.example/j/1",
         L"Office https://orvantel.example/j/1", L"Office R1;R2 https://orvantel.example/j/81000000001"},
        {"the user removed the link", false, L"https://orvantel.example/j/1", L"Office", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_force.SetDword(c.force ? 1 : 0);
        m_service = CFakeAppointmentService::Make();
        GiveMeeting();
        m_service->rooms = LR"([{"displayName":"R1"},{"displayName":"R2"}])";
        m_service->location = c.location;
        if (c.storedLink)
            m_service->stored[L"ovMeeingLink"] = c.storedLink;
        m_owner.Release();
        Attach();
        EXPECT_EQ(S_OK, m_scheduler->OnChangeSetting());
        EXPECT_EQ(c.expected ? c.expected : c.location, m_service->location);
        // The new link is stored exactly when the location was rewritten.
        const bool written =
            std::find(m_service->writes.begin(), m_service->writes.end(),
                      std::wstring(L"StoreData ovMeeingLink=") + kLink) != m_service->writes.end();
        EXPECT_EQ(c.expected != nullptr, written);
        m_proxy->Detach();
    }
}

TEST_F(SchedulerProxyTest, RoomsCountAsAChangeOnlyWithTheSwitchOnAndIgnoringCase)
{
    // A change of rooms makes a save commit only with the switch on. A change only of case, such
    // as R1 to r1, does not; an added room or rooms becoming null does.
    const struct
    {
        bool force;
        const wchar_t* roomsLater;
        bool commits;
    } cases[] = {
        {false, LR"([{"displayName":"R2"}])", false},
        {true, LR"([{"displayName":"r1"}])", false},
        {true, LR"([{"displayName":"R1"},{"displayName":"R2"}])", true},
        {true, L"null\n", true},
    };
    for (const auto& c : cases)
    {
        m_force.SetDword(c.force ? 1 : 0);
        g_schedulerRecord.calls.clear();
        m_service = CFakeAppointmentService::Make();
        GiveMeeting();
        m_service->rooms = LR"([{"displayName":"R1"}])";
        m_owner.Release();
        Attach();
        m_service->rooms = c.roomsLater;
        EXPECT_EQ(S_OK, m_scheduler->OnCommit());
        EXPECT_EQ(c.commits, !Commits().empty()) << c.force << " " << CMyString(c.roomsLater).ToUtf8();
        m_proxy->Detach();
    }
}

TEST_F(SchedulerProxyTest, TheProxyIsAComObjectThatRefusesNotifications)
{
    Attach();
    // The owner answers as a sink whose Notify refuses with E_NOTIMPL, and also as
    // IKivoSchedulerProxy.
    CComQIPtr<IKivoSchedulerSink> sink(m_owner);
    ASSERT_TRUE(sink);
    EXPECT_EQ(E_NOTIMPL, sink->Notify(GET_USER_PROFILE_DONE, nullptr));
    CComQIPtr<IKivoSchedulerProxy> proxy(m_owner);
    EXPECT_TRUE(proxy);
    IUnknown* owner = nullptr;
    // A null scheduler output pointer is rejected with E_POINTER.
    EXPECT_EQ(E_POINTER, CreateKivoSchedulerProxy(&owner, nullptr));
}
TEST_F(SchedulerProxyTest, TheUserIsToldOnceWhatBecameOfTheInvitation)
{
    // Shown after the new invitation is written when the segment write reports the old one not
    // found (S_FALSE).
    const std::wstring kept = L"The previous meeting invitation could not be found in the appointment. The new "
                              L"invitation was added; please remove the previous one by hand.";
    // Shown after a delete whose segment removal returned S_FALSE or E_FAIL.
    const std::wstring notRemoved = L"The meeting was cancelled, but its invitation could not be removed from the "
                                    L"appointment. Please remove it by hand.";
    const struct
    {
        const char* what;
        bool remove;
        bool storedId;
        HRESULT segmentResult;
        std::vector<std::wstring> boxes;
    } cases[] = {
        {"written, the previous one not found", false, true, S_FALSE, {kept}},
        {"removed", true, true, S_OK, {}},
        {"not found to remove", true, true, S_FALSE, {notRemoved}},
        {"failed to remove", true, true, E_FAIL, {notRemoved}},
        {"nothing stored to remove", true, false, E_FAIL, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_service = CFakeAppointmentService::Make();
        GiveMeeting();
        // Without a stored ovInfo no removal is attempted, so even E_FAIL shows nothing.
        if (!c.storedId)
            m_service->stored.erase(L"ovInfo");
        m_service->segmentResult = c.segmentResult;
        // Every case answers "not found" and "changed", so the outcome depends only on
        // segmentResult and the stored id.
        m_service->segmentFound = false;
        m_service->inviteChanged = true;
        m_owner.Release();
        Attach();
        const size_t shown = m_boxes.Calls().size();
        EXPECT_EQ(S_OK, c.remove ? m_scheduler->OnDetach() : m_scheduler->OnChangeSetting());
        std::vector<std::wstring> boxes;
        for (size_t i = shown; i < m_boxes.Calls().size(); ++i)
            boxes.push_back(m_boxes.Calls()[i].text);
        EXPECT_EQ(c.boxes, boxes);
        EXPECT_EQ(c.remove ? L"" : L"{\"id\":\"seg1\"}\n", m_service->Stored(L"ovInfo"));
        EXPECT_EQ(c.remove ? L"" : kKey, m_service->Stored(L"ovMeetingKey"));
        // The last scheduler call shows that the proxy made no warning call next to its own box.
        EXPECT_EQ(c.remove ? L"Delete" : L"GetMeetingInfo", g_schedulerRecord.calls.back()) << "no warning of its own";
        m_proxy->Detach();
    }
}

} // namespace
