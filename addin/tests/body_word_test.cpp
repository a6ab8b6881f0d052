// The invitation segment in the word processor's document: inserting it at the insertion point,
// bookmarking it, importing HTML through a temporary file, updating and removing it among the
// user's text and bookmarks, a segment that is lost, the clipboard copies and the choice of editor.
#include "BodyTestSupport.h"

#include "addin/appointment/Md5.h"

#include <filesystem>
#include <fstream>

namespace
{
using namespace body_tests;
using simhost::CSimBookmark;

// The update starts from kOld and changes to kNew. Each holds a break of its own, so the tests
// check how breaks are handled inside the segment text as well as around it.
const std::wstring kOld = L"Join the meeting: https://meet.example/j/111\r\nMeeting ID: 111 222 333";
const std::wstring kNew = L"Join the meeting: https://meet.example/j/999\r\nMeeting ID: 999 888 777";
const wchar_t kHtml[] = L"<p>Join &amp; meet</p><p>https://meet.example/j/111 now</p>";
// kHtmlText is what the simulated import of kHtml leaves in the body. The entity is decoded to a
// single ampersand, and the two paragraphs run together with no break between them.
const std::wstring kHtmlText = L"Join & meethttps://meet.example/j/111 now";

// Returns the hex MD5 of the UTF-8 bytes of text. The identifier's txtMd5 and htmlMd5 members are
// compared in this form after they are converted to UTF-8 as well.
std::string Md5Of(const std::wstring& text)
{
    Morvik::MD5 digest;
    digest.Update(CMyString(text.c_str()).ToUtf8());
    return digest.HexDigest();
}

// Lists the names of the entries directly inside folder, which is how the tests prove that a
// temporary HTML file is gone. std::filesystem::directory_iterator throws if the folder does not
// exist.
std::vector<std::wstring> FilesIn(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().wstring());
    return names;
}

// Adds to CBodyFixture the steps most cases share: creating an item with a segment already in
// place, reading the text under a bookmark, and searching the simulated host's journal.
class WordBodyTest : public CBodyFixture
{
protected:
    // A new item with this body, the insertion point at `at` and the segment written there.
    CMyString Insert(const std::wstring& body, long at, const CMyString& segment)
    {
        NewItem(body);
        Document()->Select(at, at);
        CMyString id;
        // Every caller depends on this insert succeeding, so a failure is reported here instead of
        // showing up later as a wrong body.
        EXPECT_EQ(1, MakeBody().UpdateSegment(segment, id));
        m_host->TakeJournal();
        return id;
    }

    // Returns "(none)" when no bookmark has the name, so a missing bookmark fails the comparison
    // with a readable value. Otherwise it returns the body text from Start up to End.
    std::wstring BookmarkText(const std::wstring& name)
    {
        CSimBookmark* bookmark = Document()->Bookmark(name);
        if (!bookmark)
            return L"(none)";
        return BodyText().substr(static_cast<size_t>(bookmark->Start()),
                                 static_cast<size_t>(bookmark->End() - bookmark->Start()));
    }

    // True only when some journal entry equals line exactly; a prefix does not match.
    bool JournalHas(const std::wstring& line)
    {
        const auto& journal = m_host->Journal();
        return std::find(journal.begin(), journal.end(), line) != journal.end();
    }
};

TEST_F(WordBodyTest, InsertsAtTheInsertionPointOnLinesOfItsOwn)
{
    // The segment text brings two breaks in front and one behind, so the test can tell them apart
    // from the breaks the body adds.
    const std::wstring text = L"\r\n\r\n" + kOld + L"\r\n";
    NewItem(L"Dear all,\r\nSee you.");
    // Offset 11 is just after "Dear all," (9 characters) and its two-character break, which is
    // where "See you." begins.
    Document()->Select(11, 11);
    CMyString id;
    ASSERT_EQ(1, MakeBody().UpdateSegment(Segment(text.c_str()), id));
    // One lead break and one trail break are added around the text: "Dear all,\r\n", then "\r\n",
    // the text, "\r\n", and "See you.". The lead and trail members checked below record them.
    EXPECT_EQ(L"Dear all,\r\n\r\n" + text + L"\r\nSee you.", BodyText());

    // The bookmark takes the first name in the fixture's name sequence.
    EXPECT_EQ(L"q00001", Member(id, "bookmark"));
    EXPECT_EQ(L"bookmark", Member(id, "type"));
    EXPECT_EQ(L"plainText", Member(id, "category"));
    EXPECT_EQ(text, Member(id, "txt"));
    EXPECT_EQ(Md5Of(text), CMyString(Member(id, "txtMd5").c_str()).ToUtf8());
    EXPECT_EQ(L"\r\n", Member(id, "lead"));
    EXPECT_EQ(L"\r\n", Member(id, "trail"));
    EXPECT_TRUE(ParseId(id)["pattern"].isArray());
    EXPECT_EQ(kOld.substr(1), BookmarkText(L"q00001"))
        << "from after the first printable character to after the last, skipping the breaks";
    // 17 = 11 for "Dear all,\r\n" + 2 for the lead break + 4 for the text's own two breaks, which
    // is the offset where kOld begins. The reset range ends at 17 + kOld.size().
    const long coreStart = 17;
    EXPECT_TRUE(JournalHas(L"RemoveNumbers " + std::to_wstring(coreStart) + L"-" +
                           std::to_wstring(coreStart + kOld.size())))
        << "the formatting reset covers the segment only";

    // Removal takes the text together with its lead and trail breaks, and it empties the
    // identifier.
    ASSERT_EQ(1, MakeBody().RemoveSegment(id));
    EXPECT_EQ(L"Dear all,\r\nSee you.", BodyText()) << "exactly what was written goes";
    EXPECT_TRUE(id.IsEmpty());
    EXPECT_TRUE(Document()->Bookmarks().empty());
}

TEST_F(WordBodyTest, LineBreaksOnlyWhereTextIsAround)
{
    struct Case
    {
        const wchar_t* what;
        std::wstring body;
        long at;
        std::wstring expected;
    };
    // A break is added only on a side where body text sits. An empty document gets none, an insert
    // at the start gets only a trail break, and an insert at the end gets only a lead break.
    // Removal must then give back the body exactly.
    const Case cases[] = {
        {L"empty document", L"", 0, kOld},
        {L"at the start", L"Hello", 0, kOld + L"\r\nHello"},
        {L"at the end", L"Hello", 5, L"Hello\r\n" + kOld},
    };
    for (const Case& c : cases)
    {
        CMyString id = Insert(c.body, c.at, Segment(kOld.c_str()));
        EXPECT_EQ(c.expected, BodyText()) << c.what;
        ASSERT_EQ(1, MakeBody().RemoveSegment(id)) << c.what;
        EXPECT_EQ(c.body, BodyText()) << c.what;
    }
}

TEST_F(WordBodyTest, HtmlIsImportedThroughATemporaryFileThatIsThenGone)
{
    // Offset 9 is the end of "Dear all,". Unlike the plain insert at the end, the imported text is
    // followed by a break, and that break lies outside the bookmark, which holds exactly
    // kHtmlText.
    CMyString id = Insert(L"Dear all,", 9, Segment(kOld.c_str(), kHtml));
    EXPECT_EQ(L"Dear all,\r\n" + kHtmlText + L"\r\n", BodyText());
    EXPECT_EQ(L"q00002", Member(id, "bookmark")) << "the first name went to the file";
    EXPECT_EQ(kHtmlText, BookmarkText(L"q00002")) << "exactly what was imported";
    EXPECT_EQ(L"html", Member(id, "category"));
    EXPECT_EQ(kHtml, Member(id, "html"));
    EXPECT_EQ(Md5Of(kHtml), CMyString(Member(id, "htmlMd5").c_str()).ToUtf8());
    // The temporary file that took q00001 is deleted after the import, leaving the data folder
    // empty.
    EXPECT_TRUE(FilesIn(m_folder.Path()).empty());

    const std::wstring html = L"<div>Join &lt;now&gt; at https://meet.example/j/999</div>";
    // The update imports through a new temporary file that takes the next name, q00003, while the
    // segment keeps bookmark q00002.
    ASSERT_EQ(1, MakeBody().UpdateSegment(Segment(kNew.c_str(), html.c_str()), id));
    EXPECT_TRUE(JournalHas(L"InsertFile " + m_folder.Path(L"q00003.html")));
    // The entities are decoded in the imported text, and the breaks before and after it stay where
    // they were.
    EXPECT_EQ(L"Dear all,\r\nJoin <now> at https://meet.example/j/999\r\n", BodyText());
    EXPECT_EQ(L"q00002", Member(id, "bookmark")) << "an update keeps the bookmark";
    EXPECT_TRUE(FilesIn(m_folder.Path()).empty());

    ASSERT_EQ(1, MakeBody().RemoveSegment(id));
    EXPECT_EQ(L"Dear all,", BodyText());
}

TEST_F(WordBodyTest, TheTemporaryFileNeverOverwritesAndFallsBackToText)
{
    {
        // A file already holding the first name must be neither overwritten nor deleted by the
        // import.
        std::ofstream existing(std::filesystem::path(m_folder.Path(L"q00001.html")), std::ios::binary);
        existing << "keep me";
    }
    NewItem(L"");
    CMyString id;
    ASSERT_EQ(1, MakeBody().UpdateSegment(Segment(kOld.c_str(), kHtml), id));
    EXPECT_TRUE(JournalHas(L"InsertFile " + m_folder.Path(L"q00002.html"))) << "a name taken is passed over";
    EXPECT_EQ(kHtmlText + L"\r\n", BodyText());
    // Only the file that was already there remains: the temporary q00002.html is gone, and the
    // content check below shows q00001.html was not touched.
    EXPECT_EQ(std::vector<std::wstring>{L"q00001.html"}, FilesIn(m_folder.Path()));
    std::ifstream kept(std::filesystem::path(m_folder.Path(L"q00001.html")));
    std::string content;
    std::getline(kept, content);
    EXPECT_EQ("keep me", content);

    // No file can be made: the plain text goes in instead.
    m_settings.dataFolder = m_folder.Path(L"missing\\deeper").c_str();
    id = Insert(L"Hi", 2, Segment(kOld.c_str(), kHtml));
    EXPECT_EQ(L"Hi\r\n" + kOld + L"\r\n", BodyText());
    EXPECT_EQ(L"plainText", Member(id, "category"));
    ASSERT_EQ(1, MakeBody().RemoveSegment(id));
    EXPECT_EQ(L"Hi", BodyText());
}

TEST_F(WordBodyTest, ANewBookmarkNeverTakesAnExistingName)
{
    NewItem(L"Mine here. ");
    // The user's Q00001 differs from the first generated name only in letter case, yet the segment
    // gets q00002. So a name that matches an existing bookmark without regard to case counts as
    // taken.
    Document()->AddBookmark(L"Q00001", 0, 4);
    Document()->Select(11, 11);
    CMyString id;
    ASSERT_EQ(1, MakeBody().UpdateSegment(Segment(kOld.c_str()), id));
    EXPECT_EQ(L"q00002", Member(id, "bookmark"));
    EXPECT_EQ(L"Mine", BookmarkText(L"Q00001"));
    ASSERT_EQ(1, MakeBody().RemoveSegment(id));
    EXPECT_EQ(L"Mine here. ", BodyText());
    EXPECT_EQ(L"Mine", BookmarkText(L"Q00001")) << "the user's bookmark stays";
}

TEST_F(WordBodyTest, UpdateCases)
{
    struct Case
    {
        const wchar_t* what;
        CMyString segment;
        int result;
        std::wstring expected; // empty: unchanged
    };
    // Each case starts from "Dear all,\r\n" + kOld + "\r\nBye". Text that differs only in letter
    // case still rewrites the body, so the comparison is case-sensitive. Input that is not JSON
    // gives kSegmentFailed and touches neither the body nor the identifier.
    const Case cases[] = {
        {L"same text: nothing written", Segment(kOld.c_str()), 0, L""},
        {L"new text", Segment(kNew.c_str()), 1, L"Dear all,\r\n" + kNew + L"\r\nBye"},
        {L"letter case differs",
         Segment(L"JOIN the meeting: https://meet.example/j/111\r\nMeeting ID: 111 222 333"), 1,
         L"Dear all,\r\nJOIN the meeting: https://meet.example/j/111\r\nMeeting ID: 111 222 333\r\nBye"},
        {L"now with HTML", Segment(kOld.c_str(), kHtml), 1, L"Dear all,\r\n" + kHtmlText + L"\r\nBye"},
        {L"not a segment", L"not json", kSegmentFailed, L""},
    };
    for (const Case& c : cases)
    {
        CMyString id = Insert(L"Dear all,Bye", 9, Segment(kOld.c_str()));
        // A bookmark of the user's own on "Dear" must survive every case untouched.
        Document()->AddBookmark(L"mine", 0, 4);
        const std::wstring body = BodyText();
        const CMyString oldId = id;
        EXPECT_EQ(c.result, MakeBody().UpdateSegment(c.segment, id)) << c.what;
        // An empty expected string stands for the body as it was before the update; in that case
        // BodyWritten must report that nothing was written.
        EXPECT_EQ(c.expected.empty() ? body : c.expected, BodyText()) << c.what;
        EXPECT_EQ(!c.expected.empty(), BodyWritten()) << c.what;
        // The identifier is replaced only when the update returns 1.
        EXPECT_EQ(c.result == 1, oldId != id) << c.what;
        EXPECT_EQ(L"q00001", Member(id, "bookmark")) << c.what;
        EXPECT_EQ(L"Dear", BookmarkText(L"mine")) << c.what;
        ASSERT_EQ(1, MakeBody().RemoveSegment(id)) << c.what;
        EXPECT_EQ(L"Dear all,Bye", BodyText()) << c.what;
        // Resetting the name sequence lets the next round's segment get q00001 again, which the
        // bookmark check above relies on.
        m_names = CNameSequence();
    }
}

TEST_F(WordBodyTest, ASegmentWithoutItsBookmarkIsFoundByItsTextAndShortOnesToo)
{
    struct Case
    {
        const wchar_t* what;
        std::wstring text;
        bool loseBookmark;
    };
    // Whether its bookmark is lost or its text is short (20 characters here), a segment must still
    // be identified, found unchanged, updated in place and removed.
    const Case cases[] = {
        {L"bookmark deleted", kOld, true},
        {L"20 characters", L"Short invitation 20!", false},
        {L"20 characters, bookmark deleted", L"Short invitation 20!", true},
    };
    for (const Case& c : cases)
    {
        CMyString id = Insert(L"Dear all,", 9, Segment(c.text.c_str()));
        Document()->AddBookmark(L"mine", 0, 4);
        // Once the segment's own bookmark is deleted, its text is the only way left to find it.
        if (c.loseBookmark)
            Document()->DeleteBookmark(Document()->Bookmark(Member(id, "bookmark")));
        EXPECT_EQ(1, MakeBody().CanIdentifySegment(id)) << c.what;
        EXPECT_EQ(0, MakeBody().IsInviteChanged(id, Segment(c.text.c_str()))) << c.what;
        // The sentinel shows that finding and replacing the segment leave the user's clipboard
        // content as it was.
        CClipboardText::Write(L"sentinel");
        ASSERT_EQ(kSegmentDone, MakeBody().UpdateSegment(Segment(kNew.c_str()), id)) << c.what;
        EXPECT_EQ(L"Dear all,\r\n" + kNew, BodyText()) << c.what;
        EXPECT_EQ(L"sentinel", ClipboardText()) << c.what;
        // The bookmark is set again around the new text, running from its second character to its
        // end, just as it was for kOld.
        EXPECT_EQ(kNew.substr(1), BookmarkText(Member(id, "bookmark"))) << c.what;
        EXPECT_EQ(L"Dear", BookmarkText(L"mine")) << c.what;
        ASSERT_EQ(kSegmentDone, MakeBody().RemoveSegment(id)) << c.what;
        EXPECT_EQ(L"Dear all,", BodyText()) << c.what;
        m_names = CNameSequence();
    }
}

TEST_F(WordBodyTest, ALostSegmentStaysAndTheNewOneIsAdded)
{
    CMyString id = Insert(L"Dear all,", 9, Segment(kOld.c_str()));
    Document()->AddBookmark(L"mine", 0, 4);
    Document()->DeleteBookmark(Document()->Bookmark(Member(id, "bookmark")));
    // The segment's text is overwritten and its bookmark is gone, so nothing in the body matches
    // the identifier any more.
    Document()->SetText(L"Dear all,\r\nJoin (mine)\r\nMeeting ID: mine too");
    const std::wstring body = BodyText();
    EXPECT_EQ(0, MakeBody().CanIdentifySegment(id));
    EXPECT_EQ(1, MakeBody().IsInviteChanged(id, Segment(kOld.c_str())));
    CClipboardText::Write(L"sentinel");
    // The insertion point at the end of the body decides where the new segment goes.
    Document()->Select(static_cast<long>(body.size()), static_cast<long>(body.size()));
    // Because the old segment is lost, the update adds a new one instead of replacing it and
    // reports kSegmentAdded. The user's edited text stays as it is.
    ASSERT_EQ(kSegmentAdded, MakeBody().UpdateSegment(Segment(kNew.c_str()), id));
    EXPECT_EQ(body + L"\r\n" + kNew, BodyText()) << "nothing erased";
    EXPECT_EQ(L"sentinel", ClipboardText());
    EXPECT_EQ(L"Dear", BookmarkText(L"mine"));
    // Removal takes only the added segment and its lead break, which gives back the body from
    // before the update.
    ASSERT_EQ(kSegmentDone, MakeBody().RemoveSegment(id));
    EXPECT_EQ(body, BodyText());
}

TEST_F(WordBodyTest, RemovingASegmentThatCannotBeFoundLeavesTheBody)
{
    CMyString id = Insert(L"Dear all,", 9, Segment(kOld.c_str()));
    Document()->DeleteBookmark(Document()->Bookmark(L"q00001"));
    Document()->SetText(L"Dear all,\r\nsomething else");
    const std::wstring body = BodyText();
    const CMyString oldId = id;
    // Nothing matches, either by bookmark or by text. Removal reports kSegmentNotFound, changes no
    // text and leaves the identifier as it was, whereas a successful removal empties it.
    EXPECT_EQ(kSegmentNotFound, MakeBody().RemoveSegment(id));
    EXPECT_EQ(body, BodyText());
    EXPECT_EQ(oldId, id);

    // The plain editor's identifier is found by its text.
    NewItem(L"Dear all,\r\nJoin the meeting: https://meet.example/j/111\r\nBye");
    // This identifier has only a txt member, and it is found because that text appears in the
    // body.
    CMyString plain = L"{\"txt\":\"Join the meeting: https://meet.example/j/111\"}\n";
    EXPECT_EQ(1, MakeBody().CanIdentifySegment(plain));
    EXPECT_EQ(kSegmentDone, MakeBody().RemoveSegment(plain));
    // Only the text goes. The breaks on both sides stay, leaving an empty line between "Dear all,"
    // and "Bye".
    EXPECT_EQ(L"Dear all,\r\n\r\nBye", BodyText());
}

TEST_F(WordBodyTest, AnIdentifierWithoutRecordedBreaksTakesTheBreakBefore)
{
    NewItem(L"Dear all,\r\n" + kOld);
    // kOld starts at offset 11, after "Dear all,\r\n". The bookmark runs from 12 to 11 +
    // kOld.size(), so it starts one character into the text, as a generated one would.
    Document()->AddBookmark(L"q0AB12", 12, 11 + static_cast<long>(kOld.size()));
    // This identifier is built by hand without lead or trail members.
    Json::Value old(Json::objectValue);
    old["bookmark"] = "q0AB12";
    old["category"] = "plainText";
    old["pattern"] = Json::Value(Json::arrayValue);
    old["txt"] = CMyString(kOld.c_str()).ToUtf8();
    old["txtMd5"] = Md5Of(kOld);
    old["type"] = "bookmark";
    CMyString id = WriteCompactJsonText(old);
    EXPECT_EQ(1, MakeBody().CanIdentifySegment(id));
    EXPECT_EQ(0, MakeBody().IsInviteChanged(id, Segment(kOld.c_str())));
    // With no breaks recorded, removal also takes the break before the segment, leaving "Dear
    // all,".
    ASSERT_EQ(1, MakeBody().RemoveSegment(id));
    EXPECT_EQ(L"Dear all,", BodyText());
}

TEST_F(WordBodyTest, CopiesGoToTheClipboard)
{
    CMyString id = Insert(L"Dear all,", 9, Segment(kOld.c_str()));
    // Copying the segment puts exactly its text on the clipboard, without the lead break.
    EXPECT_EQ(S_OK, MakeBody().CopyKivoSegmentToClipboard(id));
    EXPECT_EQ(kOld, ClipboardText());
    EXPECT_EQ(S_OK, MakeBody().CopyAllContentToClipboard());
    EXPECT_EQ(L"Dear all,\r\n" + kOld, ClipboardText());
    // Deleting the bookmark and replacing the text leaves the segment lost.
    Document()->DeleteBookmark(Document()->Bookmark(L"q00001"));
    Document()->SetText(L"Dear all,\r\nnothing of it left");
    CClipboardText::Write(L"sentinel");
    EXPECT_EQ(S_OK, MakeBody().CopyKivoSegmentToClipboard(id));
    EXPECT_EQ(L"Dear all,\r\nnothing of it left", ClipboardText()) << "a lost segment copies the whole document";
    // While the holder exists, copying all content fails with E_FAIL.
    testing_support::CClipboardHolder holder;
    EXPECT_EQ(E_FAIL, MakeBody().CopyAllContentToClipboard());
}

TEST_F(WordBodyTest, TheEditorFollowsTheSettingAndTheItem)
{
    NewItem(L"Dear all,");
    CMyString id;
    // MakeBody(true) forces the plain form. No bookmark is made, and the text is appended directly
    // after the body with no break.
    ASSERT_EQ(1, MakeBody(true).UpdateSegment(Segment(kOld.c_str()), id));
    EXPECT_EQ(L"", Member(id, "bookmark")) << "plain text forced: the plain form";
    EXPECT_EQ(L"Dear all," + kOld, BodyText());
    EXPECT_EQ(0, MakeBody(true).CanIdentifySegment(L"{\"txt\":\"anything\"}")) << "not in the body";
    // Its own identifier is found, because its text is now in the body.
    EXPECT_EQ(1, MakeBody(true).CanIdentifySegment(id));

    // Not shown: no window, so no insertion point; the segment goes to the end.
    m_item = m_host->CreateAppointment();
    m_item->Write(L"Body", CComVariant(L"Hello"));
    id.Empty();
    ASSERT_EQ(1, MakeBody().UpdateSegment(Segment(kOld.c_str()), id));
    EXPECT_EQ(L"Hello\r\n" + kOld, BodyText());

    // Not an appointment: nothing.
    CBody mail(m_host->CreateMail()->GetDispatch(), m_settings);
    id.Empty();
    EXPECT_EQ(kSegmentFailed, mail.UpdateSegment(Segment(kOld.c_str()), id));
    EXPECT_EQ(0, mail.CanIdentifySegment(L"{}"));
    EXPECT_EQ(1, mail.IsInviteChanged(L"{}", Segment(kOld.c_str())));
    EXPECT_EQ(E_FAIL, mail.CopyAllContentToClipboard());
}

TEST_F(WordBodyTest, RandomNamesAreAQAndFiveHexadecimalDigits)
{
    // Without a name maker the names are random. They must still be a q followed by five uppercase
    // hexadecimal digits, and the temporary file made for the HTML must not remain.
    m_settings.makeName = nullptr;
    CMyString id = Insert(L"", 0, Segment(kOld.c_str(), kHtml));
    const std::wstring name = Member(id, "bookmark");
    ASSERT_EQ(6u, name.size());
    EXPECT_EQ(L'q', name[0]);
    EXPECT_EQ(std::wstring::npos, name.find_first_not_of(L"0123456789ABCDEF", 1)) << name;
    EXPECT_TRUE(FilesIn(m_folder.Path()).empty());
}

TEST_F(WordBodyTest, ASegmentWithoutTextWritesNothingAndIsNotLost)
{
    NewItem(L"Dear all,");
    CMyString id;
    // An empty text writes nothing and records no bookmark, yet it returns 1. The next update with
    // text then inserts that text and leaves the clipboard alone.
    ASSERT_EQ(1, MakeBody().UpdateSegment(Segment(L""), id));
    EXPECT_FALSE(BodyWritten());
    EXPECT_EQ(L"", Member(id, "bookmark"));
    CClipboardText::Write(L"sentinel");
    ASSERT_EQ(1, MakeBody().UpdateSegment(Segment(kOld.c_str()), id));
    EXPECT_EQ(L"sentinel", ClipboardText()) << "nothing to copy, nothing erased";
    // The segment lands at the start of the body, with a trail break before "Dear all,".
    EXPECT_EQ(kOld + L"\r\nDear all,", BodyText());

    // Updated to no text, the segment goes as on removal.
    ASSERT_EQ(1, MakeBody().UpdateSegment(Segment(L""), id));
    EXPECT_EQ(L"Dear all,", BodyText());
}

} // namespace
