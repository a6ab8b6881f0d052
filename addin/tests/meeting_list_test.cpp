// The calendar meeting list against the simulated host's MAPI and the stand-in meeting client: the
// meetings of the next 24 hours (not those that ended, start later, recur or leave the user free),
// one update for a burst of calendar changes, ended meetings dropped at the next update, "null" for
// none, the list sent again to a restarted client, nothing read while the setting is off, and the
// table's notification undone when the list goes.
#include "addin/tests/AddinTestSupport.h"
#include "addin/tests/GlobalStateTestSupport.h"

#include "addin/core/AddinState.h"
#include "addin/core/MeetingList.h"
#include "addin/core/TimeHelpers.h"
#include "support/MeetingClient.h"
#include "testing/MessagePump.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"
#include "testing/meeting_client/harness/ClientProcess.h"

namespace
{
using namespace addin_tests;
using namespace simhost;
using meeting_client_testing::CClientInstallFixture;
using meeting_client_testing::CloseAllClients;
using meeting_client_testing::CMeetingClientProcess;
using testing_support::PumpUntil;

// m_clock returns this time, so every "next 24 hours" window and every ended meeting is measured
// from it.
constexpr int64_t kNow = 1900000000; // 2030-03-17 17:46:40 UTC
constexpr int64_t kHour = 3600;

// The computer's local wall-clock DATE of a unix time, as the host keeps appointment times.
DATE LocalDate(int64_t unixSeconds)
{
    SYSTEMTIME utc = {};
    SYSTEMTIME local = {};
    // The conversion goes unix time, then UTC SYSTEMTIME, then local time in the active time zone
    // (selected by nullptr), then variant DATE.
    UnixTimeToSystemTime(&unixSeconds, &utc);
    EXPECT_TRUE(::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
    DATE date = 0;
    ::SystemTimeToVariantTime(&local, &date);
    return date;
}

// The JSON of one meeting as the client receives it, with both numbers as strings and duration
// first: Entry(1900000000, 60) gives {"duration":"60","startTime":"1900000000"}.
std::string Entry(int64_t start, int minutes)
{
    return "{\"duration\":\"" + std::to_string(minutes) + "\",\"startTime\":\"" + std::to_string(start) +
           "\"}";
}

class MeetingListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_install.InstallDefault().empty());
        ASSERT_TRUE(m_client.Start(R"({"defaults": {"noReply": true}})"));
    }
    void TearDown() override
    {
        // Stops this fixture's client, then closes any client process still left running.
        m_client.Stop();
        CloseAllClients();
    }

    // An appointment that is never saved is absent from the calendar table, which is why "never
    // saved" below is not listed.
    CSimAppointment* Meeting(const wchar_t* subject, int64_t start, long minutes)
    {
        CSimAppointment* item = m_host.CreateAppointment();
        item->Write(L"Subject", CComVariant(subject));
        item->SetTimes(LocalDate(start), minutes);
        return item;
    }
    CSimAppointment* SavedMeeting(const wchar_t* subject, int64_t start, long minutes)
    {
        CSimAppointment* item = Meeting(subject, start, minutes);
        EXPECT_EQ(S_OK, item->Save());
        return item;
    }
    // The meeting lists the client received, oldest first.
    std::vector<std::string> ListsSent() const
    {
        std::vector<std::string> lists;
        for (const Json::Value& request : m_client.Events("request"))
        {
            // Only requests of the meeting-list kind count; the events keep their arrival order,
            // so index 0 is the first list.
            if (request["kind"].asInt() == PluginIPCMeetingList)
                lists.push_back(request["payload"].asString());
        }
        return lists;
    }
    bool WaitForLists(size_t count) const
    {
        // The list reaches the client asynchronously, so messages are pumped until enough lists
        // have arrived; callers ASSERT the result.
        return PumpUntil([&] { return ListsSent().size() >= count; });
    }
    CSimMapiTable* Table() { return m_host.Calendar()->ContentsTable(); }

    // Members are destroyed in reverse order, so the host goes first while COM, the add-in state,
    // the clock and the settings are still alive.
    CClientInstallFixture m_install;
    CMeetingClientProcess m_client;
    SavedSettings m_settings;
    CFixedClock m_clock{kNow};
    CComInitialize m_com;
    CAddinState m_addinState;
    CSimHost m_host;
};

TEST_F(MeetingListTest, TheClientLearnsTheMeetingsOfTheNextDay)
{
    // It started two hours ago and lasted 60 minutes, so it ended an hour before kNow and is left
    // out.
    SavedMeeting(L"ended an hour ago", kNow - 2 * kHour, 60);
    CSimAppointment* running = SavedMeeting(L"running", kNow - kHour / 2, 60);
    CSimAppointment* tomorrow = SavedMeeting(L"in 23 hours", kNow + 23 * kHour, 30);
    SavedMeeting(L"in 25 hours", kNow + 25 * kHour, 30);
    CSimAppointment* series = Meeting(L"a series", kNow + kHour, 30);
    // Calling GetRecurrencePattern makes the item a series, which the list excludes.
    ASSERT_EQ(S_OK, DispCallMethod(series->GetDispatch(), L"GetRecurrencePattern"));
    ASSERT_EQ(S_OK, series->Save());
    CSimAppointment* free = Meeting(L"free time", kNow + 2 * kHour, 30);
    // BusyStatus 0 leaves the user free, so this meeting is left out.
    free->SetValue(L"BusyStatus", CComVariant(0L));
    ASSERT_EQ(S_OK, free->Save());
    Meeting(L"never saved", kNow + kHour, 30);

    CMeetingList list;
    list.SetApplication(m_host.Application()->GetDispatch());
    ASSERT_TRUE(WaitForLists(1));
    // A running meeting keeps its past start time; entries come in start order inside a JSON array
    // ended by a newline.
    EXPECT_EQ("[" + Entry(kNow - kHour / 2, 60) + "," + Entry(kNow + 23 * kHour, 30) + "]\n", ListsSent()[0]);
    const auto& meetings = list.GetMeetings();
    ASSERT_EQ(2u, meetings.size());
    EXPECT_EQ(running->ReadText(L"EntryID"), meetings[0].entryId.GetString());
    EXPECT_EQ(tomorrow->ReadText(L"EntryID"), meetings[1].entryId.GetString());
    // Reading the calendar leaves exactly one notification connection on its contents table.
    EXPECT_EQ(1u, Table()->ConnectionCount());
}

TEST_F(MeetingListTest, ABurstOfChangesGivesOneUpdate)
{
    SavedMeeting(L"soon", kNow + kHour, 30);
    CMeetingList list;
    list.SetApplication(m_host.Application()->GetDispatch());
    ASSERT_TRUE(WaitForLists(1));
    // Counts the table reads of the first update, so later reads can be counted from here.
    const size_t queries = Table()->CountCalls(L"QueryRows");

    for (int i = 0; i < 10; ++i)
        Table()->FireTableEvent(i % 2 ? TABLE_ROW_MODIFIED : TABLE_ROW_DELETED);
    ASSERT_TRUE(WaitForLists(2));
    // A change after the burst brings the next update, and only it.
    SavedMeeting(L"later", kNow + 2 * kHour, 45);
    ASSERT_TRUE(WaitForLists(3));
    // There are two more reads in all: one for the burst and one for the later save.
    EXPECT_EQ(queries + 2, Table()->CountCalls(L"QueryRows"));
    EXPECT_EQ("[" + Entry(kNow + kHour, 30) + "," + Entry(kNow + 2 * kHour, 45) + "]\n", ListsSent()[2]);

    // Notifications of other kinds and other events change nothing.
    NOTIFICATION other[2] = {};
    other[0].ulEventType = fnevObjectModified;
    other[1].ulEventType = fnevTableModified;
    other[1].info.tab.ulTableEvent = TABLE_RELOAD;
    // Notifications that are not row changes are accepted without an update; a null notification
    // array is refused with E_FAIL.
    EXPECT_EQ(static_cast<ULONG>(S_OK), list.OnNotify(2, other));
    EXPECT_EQ(static_cast<ULONG>(E_FAIL), list.OnNotify(1, nullptr));
}

TEST_F(MeetingListTest, EndedMeetingsAreDroppedAtTheNextUpdateAndNoneIsNull)
{
    CMeetingList list;
    DATE endedStart = 0;
    DATE runningStart = 0;
    const int64_t ended = kNow - 2 * kHour;
    const int64_t running = kNow - 10 * 60;
    UnixTimeToDate(&ended, &endedStart);
    UnixTimeToDate(&running, &runningStart);
    // Set directly, without a host: the ended meeting (60 minutes from two hours ago) is dropped
    // both from what is sent and from GetMeetings.
    list.SetMeetings({{endedStart, 60, CMyString(L"0A")}, {runningStart, 60, CMyString(L"0B")}});
    ASSERT_TRUE(WaitForLists(1));
    EXPECT_EQ("[" + Entry(running, 60) + "]\n", ListsSent()[0]);
    ASSERT_EQ(1u, list.GetMeetings().size());
    EXPECT_STREQ(L"0B", list.GetMeetings()[0].entryId.GetString());

    list.SetMeetings({});
    ASSERT_TRUE(WaitForLists(2));
    // An empty list is sent as "null", not as "[]".
    EXPECT_EQ("null\n", ListsSent()[1]);

    // Merging by entry identifier.
    bool changed = false;
    // Meetings are matched by entry identifier: a new one sets changed.
    list.AddOrUpdateMeeting({runningStart, 60, CMyString(L"0B")}, changed);
    EXPECT_TRUE(changed);
    changed = false;
    // An identical meeting leaves changed as it was; one with a new duration replaces the stored
    // entry in place, so there is still one.
    list.AddOrUpdateMeeting({runningStart, 60, CMyString(L"0B")}, changed);
    EXPECT_FALSE(changed);
    list.AddOrUpdateMeeting({runningStart, 90, CMyString(L"0B")}, changed);
    EXPECT_TRUE(changed);
    ASSERT_EQ(1u, list.GetMeetings().size());
    EXPECT_EQ(90, list.GetMeetings()[0].duration);
}

TEST_F(MeetingListTest, ARestartedClientGetsTheListAgain)
{
    SavedMeeting(L"soon", kNow + kHour, 30);
    CMeetingList list;
    list.SetApplication(m_host.Application()->GetDispatch());
    ASSERT_TRUE(WaitForLists(1));
    const std::string sent = ListsSent()[0];

    ASSERT_TRUE(m_client.Stop());
    ASSERT_TRUE(m_client.Start(R"({"defaults": {"noReply": true}})"));
    // The events now come from the new client process, so index 0 is a list sent to it again with
    // no calendar change.
    ASSERT_TRUE(WaitForLists(1)) << "within a few seconds of the new window";
    EXPECT_EQ(sent, ListsSent()[0]);
}

TEST_F(MeetingListTest, TheNotificationGoesWithTheListAndNothingIsReadWhenSwitchedOff)
{
    {
        CMeetingList list;
        list.SetApplication(m_host.Application()->GetDispatch());
        list.PostInit();
        EXPECT_EQ(1u, Table()->ConnectionCount());
    }
    // Destroying the list removed its connection, and the event fired afterwards reaches no sink.
    EXPECT_EQ(0u, Table()->ConnectionCount()) << "no sink of a destroyed list stays with the table";
    Table()->FireTableEvent(TABLE_ROW_ADDED);

    // With syncPresence at 0, neither PostInit nor UpdateList connects to the table, reads it or
    // sends a list.
    ASSERT_TRUE(m_settings.syncPresence.SetDword(0));
    CMeetingList off;
    off.SetApplication(m_host.Application()->GetDispatch());
    off.PostInit();
    off.UpdateList();
    EXPECT_EQ(0u, Table()->ConnectionCount());
    EXPECT_EQ(0u, Table()->CountCalls(L"QueryRows"));
    EXPECT_TRUE(ListsSent().empty());
}

TEST(MeetingListSink, TheSinkCountsWithoutOwningTheList)
{
    CMeetingList list;
    IMAPIAdviseSink* sink = &list;
    void* out = reinterpret_cast<void*>(1);
    // A null out pointer is refused; for an unknown interface out is cleared, which the sentinel
    // value 1 shows.
    EXPECT_EQ(E_INVALIDARG, sink->QueryInterface(hostmapi::kIidMapiAdviseSink, nullptr));
    EXPECT_EQ(E_NOINTERFACE, sink->QueryInterface(hostmapi::kIidMapiTable, &out));
    EXPECT_EQ(nullptr, out);
    ASSERT_EQ(S_OK, sink->QueryInterface(hostmapi::kIidMapiAdviseSink, &out));
    EXPECT_EQ(static_cast<void*>(sink), out);
    // The count starts at 1, so AddRef gives 2; Release down to zero does not destroy the list,
    // which lives on the stack.
    EXPECT_EQ(2u, sink->AddRef());
    EXPECT_EQ(1u, sink->Release());
    EXPECT_EQ(0u, sink->Release());
    EXPECT_EQ(0u, sink->Release()) << "never below zero";

    CMyString text(L"kept");
    const BYTE bytes[] = {0x00, 0xAB, 0x7F};
    // Each byte becomes two uppercase hex digits; a null buffer or a length of 2049 leaves the
    // earlier text unchanged.
    CMeetingList::EntryIDtoString(3, bytes, text);
    EXPECT_STREQ(L"00AB7F", text.GetString());
    CMeetingList::EntryIDtoString(3, nullptr, text);
    EXPECT_STREQ(L"00AB7F", text.GetString());
    std::vector<BYTE> tooLong(2049);
    CMeetingList::EntryIDtoString(2049, tooLong.data(), text);
    EXPECT_STREQ(L"00AB7F", text.GetString());
}
} // namespace
