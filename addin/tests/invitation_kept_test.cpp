// Cases in which the user's own text in an appointment, or a committed meeting, used to be lost: a
// hand edit of the invitation's first or last line, a switch of body editor, a word-processor update
// failing half-way, a short invitation, a failed body write taken for a written one, a new meeting
// that cannot be read back, and the location's rooms. Each keeps the user's text and the meeting.
#include "BodyTestSupport.h"

#include "addin/tests/AddinTestSupport.h"
#include "addin/tests/GlobalStateTestSupport.h"
#include "addin/tests/SchedulerProxyTestSupport.h"

#include "addin/appointment/KivoSchedulerProxy.h"
#include "addin/appointment/SchedulerTexts.h"
#include "addin/core/AddinState.h"
#include "testing/MessageBoxRecorder.h"

#include <functional>

namespace
{
using namespace body_tests;
using namespace addin_tests;

// The user's own text. Every case checks that the body still starts with it.
const std::wstring kAgenda = L"Agenda: the figures\r\nBring the report.\r\n";
const std::wstring kLink = L"https://meet.example/j/81000000001";
// The texts by which an invitation segment is recognised in a body: the link, and the digits it
// ends with.
const std::vector<std::wstring> kMarkers = {kLink, L"81000000001"};
const std::wstring kOld = L"Join the meeting: " + kLink + L"\r\nPassword: 123\r\nMeeting ID: 810 0000 0001";
// Differs from kOld only in the password line, so a count of the old password shows whether any of
// the old invitation survived.
const std::wstring kNew = L"Join the meeting: " + kLink + L"\r\nPassword: 456\r\nMeeting ID: 810 0000 0001";
// The one message box a case expects when the meeting is saved but its invitation is not written.
const wchar_t kNotWritten[] = L"The meeting was saved, but its invitation could not be written into the "
                              L"appointment yet. It will be written when you save the appointment again.";

// Resumes the search one character past each match, so overlapping matches count: "aa" occurs 2
// times in "aaa".
size_t Count(const std::wstring& text, const std::wstring& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// With html the segment gets a markup form, the text behind an empty bold tag, beside its plain
// text; without it the markup is null and only the plain text is given.
CMyString Invitation(const std::wstring& text, bool html = false)
{
    const std::wstring markup = L"<b></b>" + text;
    return Segment(text.c_str(), html ? markup.c_str() : nullptr, kMarkers);
}

class InvitationKeptTest : public CBodyFixture
{
protected:
    // Each case starts with the registry value deleted. The recorded meeting text is set afresh
    // because one case replaces it.
    void SetUp() override
    {
        CBodyFixture::SetUp();
        m_force.Delete();
        g_schedulerRecord.meetingText = MeetingText();
    }

    // The invitation written by one editor after the agenda; its identifier.
    CMyString Write(const std::wstring& text, bool plain, bool html = false)
    {
        NewItem(kAgenda);
        // The selection is moved to the end of the document so the invitation goes after the
        // agenda.
        Document()->Select(Document()->Length(), Document()->Length());
        CMyString id;
        EXPECT_EQ(kSegmentDone, MakeBody(plain).UpdateSegment(Invitation(text, html), id));
        // Exactly one copy, so each later update starts from a single invitation.
        EXPECT_EQ(1u, Count(BodyText(), text));
        return id;
    }
    void Edit(const std::wstring& from, const std::wstring& to)
    {
        const std::wstring body = BodyText();
        const size_t at = body.find(from);
        ASSERT_NE(std::wstring::npos, at);
        // The offset found in the body text is passed straight to the document as the start and
        // end of the range, so exactly the found text is replaced.
        Document()->Edit(static_cast<long>(at), static_cast<long>(at + from.size()), to);
    }
    // The new invitation replaced the old one, and the agenda stands before it.
    void ExpectReplaced(int result, const CMyString& id)
    {
        const std::wstring body = BodyText();
        EXPECT_EQ(kSegmentDone, result) << CMyString(body.c_str()).ToUtf8();
        // rfind starting at 0 returns 0 only when the agenda is a prefix of the body.
        EXPECT_EQ(0u, body.rfind(kAgenda, 0)) << CMyString(body.c_str()).ToUtf8();
        EXPECT_EQ(1u, Count(body, kNew)) << CMyString(body.c_str()).ToUtf8();
        EXPECT_EQ(0u, Count(body, L"Password: 123")) << CMyString(body.c_str()).ToUtf8();
        EXPECT_FALSE(id.IsEmpty());
    }

    void Attach()
    {
        // Releases the proxy of an earlier case, so the new one attaches to the service now in
        // m_service.
        m_owner.Release();
        ASSERT_EQ(S_OK, CreateKivoSchedulerProxy(&m_owner, &m_scheduler, &m_info));
        m_scheduler->Attach(m_service);
    }
    std::vector<std::wstring> Boxes() const
    {
        std::vector<std::wstring> texts;
        const std::vector<testing_support::CMessageBoxCall> calls = m_boxes.Calls();
        // Starts at m_firstBox, so message boxes shown by earlier cases in the same test are left
        // out.
        for (size_t i = m_firstBox; i < calls.size(); ++i)
            texts.push_back(calls[i].text);
        return texts;
    }

    CSavedRegistryValue m_force{HKEY_CURRENT_USER, L"forceIncludeUrlInLocation"};
    CAddinState m_info;
    CSchedulerObjectSeam m_seam;
    testing_support::CMessageBoxRecorder m_boxes;
    // Set by a case to the number of boxes recorded so far, before it acts.
    size_t m_firstBox = 0;
    // Cases that need empty storage replace this service before calling Attach.
    CComPtr<CComObject<CFakeAppointmentService>> m_service = CFakeAppointmentService::Make();
    CComPtr<IUnknown> m_owner;
    IOnlineMeetingScheduler* m_scheduler = nullptr;
};

TEST_F(InvitationKeptTest, TheUsersTextAndTheMeetingAreKept)
{
    const struct
    {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"plain editor, the first or the last line of the invitation edited",
         [&] {
             // The first edit changes the opening words of the first line, the second extends the
             // end of the last line; each update must still find and replace the edited
             // invitation.
             for (const auto& edit : {std::make_pair(std::wstring(L"Join the meeting:"), std::wstring(L"Join us:")),
                                      std::make_pair(std::wstring(L"0000 0001"), std::wstring(L"0000 0001 (call in)"))})
             {
                 CMyString id = Write(kOld, true);
                 Edit(edit.first, edit.second);
                 ExpectReplaced(MakeBody(true).UpdateSegment(Invitation(kNew), id), id);
             }
         }},
        {"an editor switch between writing and updating, both ways",
         [&] {
             // Written by one editor and updated by the other, in both orders; removing it
             // afterwards with the first editor must leave only the agenda.
             for (bool plainFirst : {true, false})
             {
                 CMyString id = Write(kOld, plainFirst);
                 ExpectReplaced(MakeBody(!plainFirst).UpdateSegment(Invitation(kNew), id), id);
                 EXPECT_EQ(kSegmentDone, MakeBody(plainFirst).RemoveSegment(id));
                 EXPECT_EQ(0u, BodyText().rfind(kAgenda, 0));
                 EXPECT_EQ(0u, Count(BodyText(), L"Join the meeting"));
             }
         }},
        {"a word-processor update failing half-way",
         [&] {
             CMyString id = Write(kOld, false, true);
             const std::wstring body = BodyText();
             const CMyString oldId = id;
             // The import fails, and so does the plain text put in its place.
             m_host->SetCallHook([](simhost::CSimObject& object, const std::wstring& member, WORD flags) {
                 const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
                 return object.Label().rfind(L"Range ", 0) == 0 &&
                                (member == L"InsertFile" || (member == L"Text" && put))
                            ? E_FAIL
                            : S_OK;
             });
             EXPECT_EQ(kSegmentFailed, MakeBody().UpdateSegment(Invitation(kNew, true), id));
             m_host->SetCallHook(nullptr);
             // The failed update leaves the body, the identifier and the bookmark unchanged, so
             // the retry without the hook still finds the old invitation.
             EXPECT_EQ(body, BodyText());
             EXPECT_EQ(oldId, id);
             EXPECT_NE(nullptr, Document()->Bookmark(Member(id, "bookmark")));
             ExpectReplaced(MakeBody().UpdateSegment(Invitation(kNew, true), id), id);
         }},
        {"an invitation of 20 characters or fewer",
         [&] {
             // "Meeting 81000000001" has 8 + 11 = 19 characters, within the 20 of the case's name.
             CMyString id = Write(L"Meeting 81000000001", false);
             ExpectReplaced(MakeBody().UpdateSegment(Invitation(kNew), id), id);
             EXPECT_EQ(0u, Count(BodyText(), L"Meeting 81000000001"));
         }},
        {"a body write that fails is no written invitation",
         [&] {
             m_service = CFakeAppointmentService::Make();
             m_firstBox = m_boxes.Calls().size();
             // A stored key and info make the appointment hold a meeting, and segmentResult makes
             // every body write fail.
             m_service->stored[L"ovMeetingKey"] = L"81000000001";
             m_service->stored[L"ovInfo"] = L"{\"id\":\"old\"}\n";
             m_service->segmentResult = E_FAIL;
             Attach();
             // S_FALSE and the unchanged info show the failed write was not taken for a written
             // invitation.
             EXPECT_EQ(S_FALSE, m_scheduler->OnChangeSetting());
             EXPECT_EQ(L"{\"id\":\"old\"}\n", m_service->Stored(L"ovInfo")) << "nothing new stored";
             EXPECT_EQ(std::vector<std::wstring>{kNotWritten}, Boxes());
             m_service->segmentResult = S_OK;
             EXPECT_EQ(S_OK, m_scheduler->OnCommit()) << "the next save writes it";
             EXPECT_EQ(L"{\"id\":\"seg1\"}\n", m_service->Stored(L"ovInfo"));
             m_scheduler->Detach();
         }},
        {"a new meeting that cannot be read back after its commit",
         [&] {
             m_service = CFakeAppointmentService::Make();
             m_firstBox = m_boxes.Calls().size();
             // The read-back of the meeting fails, and the meeting text carries only the key.
             g_schedulerRecord.meetingInfoResult = S_FALSE;
             com::vandrel::webapp::proto::MeetingProto keyOnly;
             keyOnly.set_meeting_key(81000000001);
             g_schedulerRecord.meetingText = Base64Text(keyOnly).GetString();
             Attach();
             EXPECT_EQ(S_FALSE, m_scheduler->OnAttach(0));
             EXPECT_EQ(L"81000000001", m_service->Stored(L"ovMeetingKey")) << "the meeting is not left behind";
             // The info stays empty because the meeting could not be read back.
             EXPECT_EQ(L"", m_service->Stored(L"ovInfo"));
             EXPECT_EQ(1u, m_service->writes.size()) << "only the key";
             EXPECT_EQ(std::vector<std::wstring>{kNotWritten}, Boxes());
             g_schedulerRecord.meetingInfoResult = S_OK;
             g_schedulerRecord.meetingText = MeetingText();
             EXPECT_EQ(S_OK, m_scheduler->OnCommit()) << "the next save reads it and writes the invitation";
             EXPECT_EQ(L"{\"id\":\"seg1\"}\n", m_service->Stored(L"ovInfo"));
             EXPECT_NE(std::wstring::npos, m_service->writes.back().find(L"ovInfo"));
             EXPECT_EQ(S_OK, m_scheduler->OnDetach()) << "and a cancel deletes it";
             // The last call recorded by the scheduler seam shows the meeting was deleted.
             EXPECT_EQ(L"Delete", g_schedulerRecord.calls.back());
             m_scheduler->Detach();
         }},
        {"the location's rooms go, the user's words between them stay",
         [&] {
             // The rooms R1 and R2 are taken out of where they stood and put back joined by ';',
             // OLD becomes NEW, and "my words" stays in front.
             EXPECT_EQ(L"my words R1;R2 NEW",
                       std::wstring(BuildLocation(L"R1 my words R2 OLD", L"OLD", L"NEW", {L"R1", L"R2"}, {})
                                        .GetString()));
         }},
    };
    // The cases run in order within one test and share the fixture; each changes m_service,
    // m_firstBox or the scheduler record for itself, and SCOPED_TRACE names the case in any
    // failure.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.run();
    }
}

} // namespace
