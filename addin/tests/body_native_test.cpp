// The invitation segment in the item's plain Body: inserting, updating and removing it among the
// user's text, a segment the body no longer holds, the clipboard copies and the attachments.
#include "BodyTestSupport.h"


namespace
{
using namespace body_tests;

// kOld and kNew have the same shape, with the join link on the first line and the meeting ID on
// the last, but their numbers differ, so replacing one with the other is always a real change of
// text.
const wchar_t kOld[] = L"Join the meeting: https://meet.example/j/111\r\nMeeting ID: 111 222 333";
const wchar_t kNew[] = L"Join the meeting: https://meet.example/j/999\r\nMeeting ID: 999 888 777";

class NativeBodyTest : public CBodyFixture
{
protected:
    // Passes false to the fixture, as the plain-editor property test does; the word-editor
    // property test keeps the fixture's default.
    NativeBodyTest() : CBodyFixture(false) {}

    // A new item with the body `before`, the segment appended to it and `after` typed after it
    // by the user; the segment's id.
    CMyString Insert(const std::wstring& before, const std::wstring& after, const wchar_t* text = kOld)
    {
        NewItem(before);
        CMyString id;
        // With an empty id, UpdateSegment inserts the segment, returns 1 and fills the id that
        // later calls use to find it.
        EXPECT_EQ(1, MakeBody().UpdateSegment(Segment(text), id));
        // The user's later typing is simulated by rewriting Body directly, so `after` lies past
        // the segment without the segment code knowing about it.
        m_item->Write(L"Body", CComVariant((BodyText() + after).c_str()));
        // Emptying the host's journal here lets later BodyWritten checks see only the writes made
        // by the call under test.
        m_host->TakeJournal();
        return id;
    }
};

TEST_F(NativeBodyTest, AppendPlacesTheTextAfterTheBodyAndNamesIt)
{
    NewItem(L"Dear all,");
    CMyString id;
    ASSERT_EQ(1, MakeBody().AppendSegment(Segment(kOld, L"<p>ignored</p>"), id));
    // The HTML part passed on the line above is dropped, and the text follows the existing body
    // with no separator added.
    EXPECT_EQ(std::wstring(L"Dear all,") + kOld, BodyText()) << "directly after the text, HTML unused";
    EXPECT_EQ(kOld, Member(id, "txt"));
    // The identifier ends in a line break, like the literal identifiers used at the end of
    // RemoveCases.
    EXPECT_EQ(L'\n', id.GetAt(id.GetLength() - 1));
    EXPECT_EQ(L"", Member(id, "bookmark")) << "the plain form";
    m_host->TakeJournal();

    // Empty and whitespace-only texts both count as no text. They return 1 without writing, and so
    // does an argument that is not JSON.
    for (const wchar_t* empty : {L"", L" \r\n\t"})
    {
        CMyString emptyId;
        EXPECT_EQ(1, MakeBody().AppendSegment(Segment(empty), emptyId));
        EXPECT_FALSE(BodyWritten()) << "a segment without text writes nothing";
        EXPECT_EQ(1, MakeBody().AppendSegment(L"not json", emptyId));
        EXPECT_FALSE(BodyWritten());
    }
}

TEST_F(NativeBodyTest, UpdateCases)
{
    struct Case
    {
        const wchar_t* what;
        std::wstring before;  // user text before the segment when it was written
        std::wstring after;   // user text typed after it later
        std::wstring segment; // the new segment text
        int result;
        std::wstring expected; // empty: the body must be unchanged
        bool idChanges;
    };
    // This text differs from kOld only in blanks: leading spaces, a tab for a space, an extra
    // empty line and a trailing space. It must give kSegmentUnchanged and keep the id, while the
    // letter-case case below is written.
    const std::wstring spaced =
        L"  Join the meeting:\thttps://meet.example/j/111\r\n\r\nMeeting ID: 111 222 333 ";
    const Case cases[] = {
        {L"new text replaces the old", L"Dear all,\r\n", L"\r\nBye", kNew, 1,
         std::wstring(L"Dear all,\r\n") + kNew + L"\r\nBye", true},
        {L"only blanks differ: nothing written", L"Dear all,\r\n", L"\r\nBye", spaced, kSegmentUnchanged, L"",
         false},
        {L"letter case differs: written", L"Dear all,\r\n", L"\r\nBye",
         L"JOIN the meeting: https://meet.example/j/111\r\nMeeting ID: 111 222 333", 1,
         L"Dear all,\r\nJOIN the meeting: https://meet.example/j/111\r\nMeeting ID: 111 222 333\r\nBye",
         true},
        {L"the user's copy before it stays", std::wstring(L"Copied: ") + kOld + L"\r\n", L"", kNew, 1,
         std::wstring(L"Copied: ") + kOld + L"\r\n" + kNew, true},
        {L"the user's copy after it stays", L"Hi\r\n", std::wstring(L"\r\nQuoted: ") + kOld, kNew, 1,
         std::wstring(L"Hi\r\n") + kNew + L"\r\nQuoted: " + kOld, true},
        {L"an empty segment takes the old one out", L"Dear all,\r\n", L"\r\nBye", L"", 1,
         L"Dear all,\r\n\r\nBye", true},
    };
    for (const Case& c : cases)
    {
        CMyString id = Insert(c.before, c.after);
        const CMyString oldId = id;
        const std::wstring body = BodyText();
        EXPECT_EQ(c.result, MakeBody().UpdateSegment(Segment(c.segment.c_str()), id)) << c.what;
        EXPECT_EQ(c.expected.empty() ? body : c.expected, BodyText()) << c.what;
        EXPECT_EQ(!c.expected.empty(), BodyWritten()) << c.what;
        // The id changes exactly when the body is written, and the new id then carries the new
        // text.
        EXPECT_EQ(c.idChanges, oldId != id) << c.what;
        if (c.idChanges)
        {
            EXPECT_EQ(c.segment, Member(id, "txt")) << c.what;
        }
    }
}

TEST_F(NativeBodyTest, AnEditedMiddleIsPartOfTheSegment)
{
    const wchar_t text[] =
        L"Join the meeting: https://meet.example/j/111\r\nPassword: abc\r\nMeeting ID: 111 222 333";
    CMyString id = Insert(L"Dear all,\r\n", L"\r\nBye", text);
    // The Password line is replaced by a note of the user's. The first and last lines still match,
    // so the whole span between them is taken as the segment and the note goes with it.
    m_item->Write(L"Body",
                  CComVariant(L"Dear all,\r\nJoin the meeting: https://meet.example/j/111\r\n(my note)\r\n"
                              L"Meeting ID: 111 222 333\r\nBye"));
    EXPECT_EQ(1, MakeBody().IsInviteChanged(id, Segment(text)));
    ASSERT_EQ(1, MakeBody().UpdateSegment(Segment(kNew), id));
    EXPECT_EQ(std::wstring(L"Dear all,\r\n") + kNew + L"\r\nBye", BodyText());
}

TEST_F(NativeBodyTest, ALostSegmentStaysAndTheNewOneIsAdded)
{
    // The first line of the old segment is gone: it cannot be found with confidence.
    const std::wstring edited = L"Dear all,\r\nMeeting ID: 111 222 333\r\nBye";
    CMyString id = Insert(L"Dear all,\r\n", L"\r\nBye");
    m_item->Write(L"Body", CComVariant(edited.c_str()));
    // The first line of the old segment is gone, so it cannot be identified, yet it still reports
    // as changed.
    EXPECT_EQ(0, MakeBody().CanIdentifySegment(id));
    EXPECT_EQ(1, MakeBody().IsInviteChanged(id, Segment(kOld)));
    // A known string on the clipboard shows whether the update copied anything there.
    ASSERT_TRUE(CClipboardText::Write(L"sentinel"));
    // kSegmentAdded means the old text was left in place and the new segment was appended after
    // the whole edited body.
    ASSERT_EQ(kSegmentAdded, MakeBody().UpdateSegment(Segment(kNew), id));
    EXPECT_EQ(edited + kNew, BodyText()) << "nothing of the body is lost";
    EXPECT_EQ(kNew, Member(id, "txt"));
    EXPECT_EQ(L"sentinel", ClipboardText()) << "the clipboard is not the only copy of anything";
    // The id now names the appended segment, so removing it gives back exactly the edited body.
    EXPECT_EQ(kSegmentDone, MakeBody().RemoveSegment(id));
    EXPECT_EQ(edited, BodyText());
}

TEST_F(NativeBodyTest, ASegmentThatNeverHadTextIsNotLost)
{
    NewItem(L"Dear all,");
    CMyString id;
    // Empty text writes nothing but still yields an id, so the next update has no old text to find
    // or erase and simply appends.
    ASSERT_EQ(1, MakeBody().UpdateSegment(Segment(L""), id));
    EXPECT_FALSE(BodyWritten());
    ASSERT_TRUE(CClipboardText::Write(L"sentinel"));
    ASSERT_EQ(1, MakeBody().UpdateSegment(Segment(kNew), id));
    EXPECT_EQ(std::wstring(L"Dear all,") + kNew, BodyText()) << "nothing erased";
    EXPECT_EQ(L"sentinel", ClipboardText()) << "nothing to copy";
}

TEST_F(NativeBodyTest, RemoveCases)
{
    struct Case
    {
        const wchar_t* what;
        std::wstring before;
        std::wstring after;
        // An empty `edited` leaves the body as Insert left it.
        std::wstring edited; // the body as the user left it; empty: as written
        int result;
        std::wstring expected; // empty: unchanged
    };
    const Case cases[] = {
        {L"only the segment goes", L"Dear all,\r\n", L"\r\n\tBye \u4f1a", L"", 1,
         L"Dear all,\r\n\r\n\tBye \u4f1a"},
        {L"a copy of it stays", std::wstring(kOld) + L"|", L"|" + std::wstring(kOld), L"", 1,
         std::wstring(kOld) + L"||" + kOld},
        {L"a segment that cannot be found leaves the body", L"Dear all,\r\n", L"",
         L"Dear all,\r\nsomething else", kSegmentNotFound, L""},
    };
    for (const Case& c : cases)
    {
        CMyString id = Insert(c.before, c.after);
        if (!c.edited.empty())
            m_item->Write(L"Body", CComVariant(c.edited.c_str()));
        const std::wstring body = BodyText();
        m_host->TakeJournal();
        const CMyString oldId = id;
        EXPECT_EQ(c.result, MakeBody().RemoveSegment(id)) << c.what;
        EXPECT_EQ(c.expected.empty() ? body : c.expected, BodyText()) << c.what;
        EXPECT_EQ(!c.expected.empty(), BodyWritten()) << c.what;
        // A successful removal empties the id; any other result leaves it as it was.
        EXPECT_EQ(c.result == 1 ? CMyString() : oldId, id) << c.what;
    }
    // An identifier whose text is empty would match everywhere: it names nothing written, so there
    // is nothing to remove.
    NewItem(L"Keep all of this");
    // These are three identifiers whose txt is empty, missing or only blanks. Each is treated as
    // already removed, while IsInviteChanged still reports it as changed and the body is left
    // alone.
    for (const wchar_t* empty : {L"{\"txt\":\"\"}\n", L"{}", L"{\"txt\":\" \\r\\n\"}"})
    {
        CMyString id = empty;
        EXPECT_EQ(kSegmentDone, MakeBody().RemoveSegment(id)) << empty;
        EXPECT_EQ(1, MakeBody().IsInviteChanged(id, Segment(L"x"))) << empty;
        EXPECT_EQ(L"Keep all of this", BodyText()) << empty;
    }
}

TEST_F(NativeBodyTest, CopiesReallyReachTheClipboard)
{
    CMyString id = Insert(L"Dear all,\r\n", L"\r\nBye");
    EXPECT_EQ(S_OK, MakeBody().CopyAllContentToClipboard());
    EXPECT_EQ(std::wstring(L"Dear all,\r\n") + kOld + L"\r\nBye", ClipboardText());
    EXPECT_EQ(S_OK, MakeBody().CopyKivoSegmentToClipboard(id));
    EXPECT_EQ(kOld, ClipboardText());
    m_item->Write(L"Body", CComVariant(L"nothing of it left"));
    EXPECT_EQ(S_OK, MakeBody().CopyKivoSegmentToClipboard(id));
    // When the segment can no longer be found, copying the segment falls back to copying the whole
    // body.
    EXPECT_EQ(L"nothing of it left", ClipboardText()) << "a lost segment copies the whole body";
    // With the holder in scope, both copy calls are expected to return E_FAIL instead of claiming
    // success.
    testing_support::CClipboardHolder holder;
    EXPECT_EQ(E_FAIL, MakeBody().CopyAllContentToClipboard()) << "failure is reported";
    EXPECT_EQ(E_FAIL, MakeBody().CopyKivoSegmentToClipboard(id));
}

TEST_F(NativeBodyTest, AttachmentsInsideTheNewSegmentMoveToItsStart)
{
    NewItem(L"Hello");
    // The positions are tested against the segment appended after "Hello": 2 lies before it and
    // 500 lies past it, and both are expected to keep their places.
    m_item->Attachments()->Add(L"C:\\a.txt", 2, L"");
    m_item->Attachments()->Add(L"C:\\b.txt", 7, L"");
    m_item->Attachments()->Add(L"C:\\c.txt", 6, L"");
    m_item->Attachments()->Add(L"C:\\d.txt", 500, L"");
    CMyString id;
    ASSERT_EQ(1, MakeBody().AppendSegment(Segment(kOld), id));
    // The expected positions are listed in attachment order, a through d, and are compared index
    // by index.
    const long expected[] = {2, 5, 6, 500};
    for (long i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i],
                  static_cast<simhost::CSimObject*>(m_item->Attachments()->At(i))->ReadLong(L"Position"))
            << "attachment " << i;
}

} // namespace
