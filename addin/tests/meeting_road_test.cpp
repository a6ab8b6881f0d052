// The add-in's main road end to end: the add-in library loaded into the simulated host, the
// scheduling component loaded by it from beside it, and the stand-in meeting client. The add button
// of a new appointment's window creates a meeting whose invitation goes into the body, whose join
// link goes into the location and whose key and segment identifier are stored on the item; a moved
// appointment is committed again silently; an invitation the user edited is written anew with its
// old text on the clipboard; the cancel button deletes the meeting; a window left open while the add-in
// is turned off and on again still creates its meeting. A wait the user cancels and an
// error reply leave the appointment as it was; a new meeting that cannot be read back keeps its key.
// Every dialog is answered by the modal driver, and the component's options window and warnings by
// clicks at their buttons: the component's windows are out of reach of any seam here.
#include "addin/tests/AddinTestSupport.h"
#include "addin/tests/GlobalStateTestSupport.h"
#include "addin/tests/MeetingClientTestSupport.h"

#include "MernowLib.h"
#include "testing/OstrelLibrary.h"
#include "support/Clipboard.h"
#include "testing/ModalDriver.h"
#include "testing/host/AddinHost.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"
#include "testing/meeting_client/harness/ClientProcess.h"

#include <algorithm>
#include <memory>

namespace
{
using namespace addin_tests;
using namespace meeting_client_testing;
using namespace simhost;
using testing_support::CModalAnswer;

constexpr wchar_t kKey[] = L"81000000001";
constexpr wchar_t kLink[] = L"https://orvantel.example/j/81000000001";
constexpr wchar_t kLocation[] = L"Room 4";
constexpr wchar_t kAgenda[] = L"Agenda: the figures of the quarter.";
constexpr DATE kStart = 47003.0 + 14.0 / 24; // 7 September 2028, 14:00
constexpr int kWaitLabel = 1002;             // only the component's wait dialog has it

bool IsWaitDialog(HWND dialog)
{
    return ::GetDlgItem(dialog, kWaitLabel) != nullptr;
}

// What the user sees of the appointment and what the add-in stored on it.
struct ApptState
{
    std::wstring subject;
    std::wstring location;
    std::wstring body;
    std::wstring key;
    std::wstring segmentId;
    std::wstring link;

    bool operator==(const ApptState& other) const
    {
        return subject == other.subject && location == other.location && body == other.body &&
               key == other.key && segmentId == other.segmentId && link == other.link;
    }
};

std::ostream& operator<<(std::ostream& out, const ApptState& state)
{
    for (const std::wstring* text :
         {&state.subject, &state.location, &state.body, &state.key, &state.segmentId, &state.link})
        out << "[" << CMyString(text->c_str()).ToUtf8() << "] ";
    return out;
}

// A stored value of the item: the named property the add-in writes, empty when there is none.
std::wstring Stored(CSimItem* item, const wchar_t* name)
{
    const SimMapiValue* value = item->MapiMessage()->NamedText(std::wstring(L"mapi_") + name);
    return value ? value->text : std::wstring();
}

ApptState StateOf(CSimAppointment* item)
{
    return {item->ReadText(L"Subject"),    item->ReadText(L"Location"), item->ReadText(L"Body"),
            Stored(item, L"ovMeetingKey"), Stored(item, L"ovInfo"),     Stored(item, L"ovMeeingLink")};
}

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

std::wstring ClipboardText()
{
    std::wstring text;
    CClipboardText::Read(text);
    return text;
}

class MeetingRoadTest : public CMeetingClientTest
{
protected:
    void TearDown() override
    {
        CloseHost();
        CMeetingClientTest::TearDown();
        EXPECT_LE(m_driver.PendingAnswers(), 1u) << "a scripted answer found no dialog";
    }

    // The client with these script rules, the add-in started in a new host, and a new appointment
    // of an hour shown in its window. Saves of an appointment over 40 minutes always reach the
    // component, so a save is committed even when only the body changed.
    CSimAppointment* OpenAppointment(const std::string& rules = std::string(), bool wordEditor = true)
    {
        CloseHost();
        m_client.Stop();
        EXPECT_TRUE(m_client.Start("{\"rules\": [" + rules + "]}"));
        SimHostOptions options;
        options.wordEditor = wordEditor;
        m_host = std::make_unique<CSimHost>(options);
        m_addin = std::make_unique<CSimAddinHost>(*m_host);
        EXPECT_EQ(S_OK, m_addin->LoadFromDll(MernowPath().c_str(), CLSID_OutlookConnector));
        EXPECT_EQ(S_OK, m_addin->Start());
        CSimAppointment* item = m_host->CreateAppointment();
        item->Write(L"Subject", CComVariant(L"Design review"));
        item->Write(L"Location", CComVariant(kLocation));
        item->Write(L"Start", DateValue(kStart));
        item->Write(L"Duration", CComVariant(60L));
        item->Write(L"Body", CComVariant(kAgenda));
        EXPECT_EQ(S_OK, item->Display());
        return item;
    }

    void CloseHost()
    {
        if (m_addin)
            m_addin->Stop();
        m_addin.reset();
        m_host.reset();
    }

    HRESULT Press(CSimAppointment* item, const wchar_t* controlId)
    {
        return m_addin->PressButton(item->ShownInspector(), controlId);
    }

    bool Visible(CSimAppointment* item, const wchar_t* controlId)
    {
        bool visible = false;
        EXPECT_EQ(S_OK, m_addin->GetVisible(item->ShownInspector(), controlId, visible)) << controlId;
        return visible;
    }

    size_t Received(const std::string& operation) const
    {
        size_t count = 0;
        for (const Json::Value& request : m_client.Events("request"))
            count += request["payload"].asString().rfind(operation + ";", 0) == 0 ? 1 : 0;
        return count;
    }

    // Whether the client has sent a reply that starts with text.
    bool ClientReplied(const std::string& text) const
    {
        for (const Json::Value& reply : m_client.Events("reply"))
        {
            if (reply["text"].asString().rfind(text, 0) == 0)
                return true;
        }
        return false;
    }

    // A meeting added to a new appointment, as the first case shows it.
    CSimAppointment* AppointmentWithMeeting(const std::string& rules = std::string())
    {
        CSimAppointment* item = OpenAppointment(rules);
        EXPECT_EQ(S_OK, Press(item, L"ovAppnt_Add"));
        EXPECT_EQ(kKey, Stored(item, L"ovMeetingKey"));
        return item;
    }

    std::unique_ptr<CSimHost> m_host;
    std::unique_ptr<CSimAddinHost> m_addin; // goes before its host
};

TEST_F(MeetingRoadTest, AddButtonCreatesTheMeetingAndASavedMoveUpdatesItSilently)
{
    WaitDialogsCloseByThemselves();
    CSimAppointment* item = OpenAppointment();
    EXPECT_FALSE(Visible(item, L"ovAppnt_Cancel"));

    // The user turns the participants' video off in the options window and continues.
    m_windows.Then(testing_support::kOptionsWindowClass, [](HWND window) {
        const POINT off = testing_support::kOptionsParticipantsVideoOffBelowStrip;
        testing_support::ClickClientAt(window, off.x, off.y);
        testing_support::ClickFromBottomRight(window, testing_support::kOptionsContinuePoint);
    });
    ASSERT_EQ(S_OK, Press(item, L"ovAppnt_Add"));
    EXPECT_EQ(1u, m_windows.ShownOf(testing_support::kOptionsWindowClass)) << "the user saw the options";
    EXPECT_FALSE(RequestDocument(m_client, "1")["setting"]["enableParticipantsVideo"].asBool())
        << "the user's choice reached the meeting client";
    const ApptState created = StateOf(item);
    EXPECT_EQ(L"Design review", created.subject);
    EXPECT_EQ(std::wstring(kLocation) + L"  " + kLink, created.location);
    EXPECT_TRUE(Contains(created.body, kAgenda)) << created;
    EXPECT_TRUE(Contains(created.body, L"Topic: Design review")) << created;
    EXPECT_TRUE(Contains(created.body, L"Meeting ID: 81000000001")) << created;
    EXPECT_EQ(kKey, created.key);
    EXPECT_TRUE(Contains(created.segmentId, L"\"bookmark\"")) << created;
    EXPECT_EQ(kLink, created.link);
    EXPECT_EQ("1 4", MeetingOperations(m_client));
    EXPECT_EQ("Design review", RequestDocument(m_client, "1")["apptInfo"]["subject"].asString());
    EXPECT_TRUE(Visible(item, L"ovAppnt_Cancel")) << "the window now offers to cancel the meeting";
    EXPECT_FALSE(Visible(item, L"ovAppnt_Add"));

    // Moved by an hour and saved: the same meeting is updated without a window or a warning.
    const std::string firstStart = RequestDocument(m_client, "1")["apptInfo"]["startTime"].asString();
    ASSERT_EQ(S_OK, item->Write(L"Start", DateValue(kStart + 1.0 / 24)));
    ASSERT_EQ(S_OK, item->Save());
    EXPECT_EQ("1 4 2 4", MeetingOperations(m_client));
    const Json::Value update = RequestDocument(m_client, "2");
    EXPECT_EQ("81000000001", update["meetingKey"].asString());
    EXPECT_EQ(std::to_string(std::stoll(firstStart) + 3600), update["apptInfo"]["startTime"].asString());
    EXPECT_EQ(created, StateOf(item)) << "the same meeting, the same invitation";
    EXPECT_TRUE(m_driver.Seen().empty()) << "no box, no window to answer";
    EXPECT_EQ(1u, m_windows.ShownOf(testing_support::kOptionsWindowClass)) << "a save shows no options";
    EXPECT_EQ(1u, m_windows.ShownOf(testing_support::kWarningDialogClass))
        << "the hour-long meeting of a 40-minute account is warned about once, on the first silent commit";
}

// The user turns the add-in off and on again in the host's add-in list while a new appointment's window
// stays open: the host disconnects the add-in, lets its object go and connects a new one. The window's
// add button then creates the meeting as before, and the window closes cleanly afterwards.
TEST_F(MeetingRoadTest, AWindowOpenWhileTheAddinIsTurnedOffAndOnCreatesItsMeeting)
{
    WaitDialogsCloseByThemselves();
    CSimAppointment* item = OpenAppointment();
    ASSERT_EQ(S_OK, m_addin->Disconnect(ext_dm_UserClosed));
    ASSERT_EQ(S_OK, m_addin->LoadFromDll(MernowPath().c_str(), CLSID_OutlookConnector));
    ASSERT_EQ(S_OK, m_addin->Connect(ext_cm_AfterStartup));

    ASSERT_EQ(S_OK, Press(item, L"ovAppnt_Add"));
    EXPECT_EQ(kKey, Stored(item, L"ovMeetingKey"));
    EXPECT_TRUE(Contains(item->ReadText(L"Body"), L"Meeting ID: 81000000001"));
    EXPECT_EQ("1 4", MeetingOperations(m_client)) << "one meeting created and read back";
    EXPECT_TRUE(Visible(item, L"ovAppnt_Cancel"));
    ASSERT_EQ(S_OK, item->Close(olDiscard));
}

// The invitation the user rewrote in part is replaced, its old text put on the clipboard first. A
// plain body is compared with what was written; a word-processor body keeps its bookmark over the
// edit and is rewritten once the meeting's own invitation changed.
TEST_F(MeetingRoadTest, HandEditedInvitationIsCopiedToTheClipboardAndWrittenAnew)
{
    struct Case
    {
        const char* editor;
        bool wordEditor;
        const wchar_t* newSubject; // null: the subject stays
    };
    const Case cases[] = {{"plain text", false, nullptr}, {"word processor", true, L"Design review 2"}};
    WaitDialogsCloseByThemselves();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.editor);
        CSimAppointment* item = OpenAppointment(std::string(), c.wordEditor);
        ASSERT_EQ(S_OK, Press(item, L"ovAppnt_Add"));
        const ApptState created = StateOf(item);
        ASSERT_TRUE(Contains(created.body, L"Topic: Design review")) << created;

        const std::wstring topic = L"Topic: Design review";
        std::wstring edited = created.body;
        edited.replace(edited.find(topic), topic.size(), L"Topic: Design review, bring the figures");
        ASSERT_EQ(S_OK, item->Write(L"Body", CComVariant(edited.c_str())));
        if (c.newSubject)
        {
            ASSERT_EQ(S_OK, item->Write(L"Subject", CComVariant(c.newSubject)));
        }
        ASSERT_TRUE(CClipboardText::Write(L"sentinel"));
        ASSERT_EQ(S_OK, item->Save());

        const std::wstring copied = ClipboardText();
        EXPECT_TRUE(Contains(copied, L"bring the figures")) << CMyString(copied.c_str()).ToUtf8();
        EXPECT_FALSE(Contains(copied, kAgenda)) << "only the invitation was copied";
        const ApptState rewritten = StateOf(item);
        EXPECT_FALSE(Contains(rewritten.body, L"bring the figures")) << rewritten;
        EXPECT_TRUE(Contains(rewritten.body, L"Meeting ID: 81000000001")) << rewritten;
        EXPECT_TRUE(Contains(rewritten.body, kAgenda)) << rewritten;
        EXPECT_EQ(kKey, rewritten.key);
        EXPECT_EQ(created.location, rewritten.location);
        EXPECT_TRUE(m_driver.Seen().empty()) << "no message box";
        // Each appointment's first save warns about the 40-minute limit, then about the replaced invitation.
        EXPECT_EQ(static_cast<size_t>(2 * (&c - cases + 1)), m_windows.ShownOf(testing_support::kWarningDialogClass))
            << "the component warned that the invitation is replaced";
    }
}

TEST_F(MeetingRoadTest, CancelButtonDeletesTheMeeting)
{
    WaitDialogsCloseByThemselves();
    CSimAppointment* item = AppointmentWithMeeting();

    ASSERT_EQ(S_OK, Press(item, L"ovAppnt_Cancel"));
    EXPECT_EQ("1 4 3", MeetingOperations(m_client));
    EXPECT_EQ(1u, Received("3"));
    const ApptState cancelled = StateOf(item);
    EXPECT_EQ(kAgenda, cancelled.body) << "the invitation is gone";
    EXPECT_EQ(kLocation, cancelled.location);
    EXPECT_EQ(L"", cancelled.key);
    EXPECT_EQ(L"", cancelled.segmentId);
    EXPECT_EQ(L"", cancelled.link);
    EXPECT_TRUE(Visible(item, L"ovAppnt_Add")) << "a meeting can be added again";
    ASSERT_EQ(S_OK, item->Save());
    EXPECT_EQ("1 4 3", MeetingOperations(m_client)) << "no meeting, nothing to commit";
}

TEST_F(MeetingRoadTest, CancelledWaitChangesNothing)
{
    // The client answers neither the first creation nor any update: the user gives up waiting.
    for (const char* operation : {"1", "2"})
        m_driver.Then(CModalAnswer::Press(IDCANCEL).When(
            [this, operation](HWND dialog) { return IsWaitDialog(dialog) && Received(operation) == 1; }));
    WaitDialogsCloseByThemselves();
    CSimAppointment* item = OpenAppointment(R"({"kind": 4, "op": "1", "times": 1, "noReply": true},
                                              {"kind": 4, "op": "2", "noReply": true})");
    const ApptState before = StateOf(item);
    ASSERT_EQ(S_OK, Press(item, L"ovAppnt_Add"));
    EXPECT_EQ(before, StateOf(item));
    EXPECT_EQ(1u, m_driver.Seen().size());
    EXPECT_FALSE(Visible(item, L"ovAppnt_Cancel")) << "still no meeting";

    // Added after all (the client made a second meeting), then moved and saved; the update's
    // wait is cancelled, and so is the save.
    ASSERT_EQ(S_OK, Press(item, L"ovAppnt_Add"));
    ASSERT_EQ(L"81000000002", Stored(item, L"ovMeetingKey"));
    const ApptState added = StateOf(item);
    ASSERT_EQ(S_OK, item->Write(L"Start", DateValue(kStart + 1.0)));
    EXPECT_EQ(E_ABORT, item->Save());
    EXPECT_FALSE(item->IsSaved());
    EXPECT_EQ(added, StateOf(item));
    EXPECT_EQ(2u, m_driver.Seen().size());
    EXPECT_EQ("1 1 4 2", MeetingOperations(m_client));
}

TEST_F(MeetingRoadTest, ErrorReplyIsShownAndChangesNothing)
{
    m_driver.Then(CModalAnswer::Press(IDOK).When([](HWND dialog) { return !IsWaitDialog(dialog); }));
    WaitDialogsCloseByThemselves();
    CSimAppointment* item =
        OpenAppointment(R"({"kind": 4, "op": "1", "reply": {"id": 1, "text": "0;Error 4711"}})");
    const ApptState before = StateOf(item);
    ASSERT_EQ(S_OK, Press(item, L"ovAppnt_Add"));
    ASSERT_EQ(1u, m_driver.Seen().size());
    EXPECT_EQ(L"Error 4711", m_driver.Seen()[0].AllText());
    EXPECT_EQ(L"Orvantel Meetings", m_driver.Seen()[0].caption);
    EXPECT_EQ(before, StateOf(item));
    EXPECT_EQ("1", MeetingOperations(m_client));
}

// The client creates the meeting but its fetch fails: the meeting exists, so its key is kept on the
// appointment and the user is told that its invitation is not written yet, without the fetch being
// asked twice; the next save reads the meeting and writes the invitation, and the cancel button
// deletes the meeting.
TEST_F(MeetingRoadTest, NewMeetingThatCannotBeReadBackKeepsItsKeyAndTheNextSaveWritesIt)
{
    const std::wstring notWritten = L"The meeting was saved, but its invitation could not be written into the "
                                    L"appointment yet. It will be written when you save the appointment again.";
    // The last reply brings another meeting than the one created: it is no reply to the fetch, and the
    // user stops waiting once it came.
    const char* const replies[] = {"0;Error 4711", "0;Error 3001",
                                   "81000000777;1;2;3;4;5;6;7;8;9;10;11;12;13;YIna59+tAg=="};
    for (size_t i = 0; i < std::size(replies); ++i)
    {
        if (i + 1 == std::size(replies))
            m_driver.Then(CModalAnswer::Press(IDCANCEL).When([this](HWND dialog) {
                return IsWaitDialog(dialog) && ClientReplied("81000000777;");
            }));
        m_driver.Then(CModalAnswer::Press(IDOK).When([](HWND dialog) { return !IsWaitDialog(dialog); }));
    }
    WaitDialogsCloseByThemselves();
    size_t seen = 0;
    for (const char* reply : replies)
    {
        SCOPED_TRACE(reply);
        CSimAppointment* item = OpenAppointment(
            std::string(R"({"kind": 4, "op": "4", "times": 1, "reply": {"id": 4, "text": ")") + reply + "\"}}");
        const ApptState before = StateOf(item);
        ASSERT_EQ(S_OK, Press(item, L"ovAppnt_Add"));
        EXPECT_EQ("1 4", MeetingOperations(m_client)) << "created, then asked for once";
        ApptState kept = before;
        kept.key = kKey;
        EXPECT_EQ(kept, StateOf(item)) << "only the key of the client's first new meeting is written";
        ASSERT_LT(seen, m_driver.Seen().size());
        EXPECT_EQ(notWritten, m_driver.Seen().back().AllText());
        seen = m_driver.Seen().size();
        EXPECT_TRUE(Visible(item, L"ovAppnt_Cancel")) << "the meeting exists and can be cancelled";

        // Saved: the meeting is read again and its invitation written.
        ASSERT_EQ(S_OK, item->Save());
        const ApptState written = StateOf(item);
        EXPECT_EQ(kKey, written.key);
        EXPECT_TRUE(Contains(written.body, kAgenda)) << written;
        EXPECT_TRUE(Contains(written.body, L"Meeting ID: 81000000001")) << written;
        EXPECT_FALSE(written.segmentId.empty()) << written;
        EXPECT_EQ(std::wstring(kLocation) + L"  " + kLink, written.location);
        EXPECT_EQ(seen, m_driver.Seen().size()) << "nothing more to tell";

        ASSERT_EQ(S_OK, Press(item, L"ovAppnt_Cancel"));
        EXPECT_EQ(before, StateOf(item)) << "the meeting and its invitation are gone again";
        const std::string operations = MeetingOperations(m_client);
        EXPECT_EQ('3', operations.back()) << operations;
        EXPECT_EQ(1, std::count(operations.begin(), operations.end(), '1')) << "one meeting: " << operations;
    }
}
} // namespace
