// The word-processor document of the simulated host, late-bound as the add-in drives it: edits move
// bookmarks, ranges and the selection as a word processor does, the bookmark collection, the window
// and its selection, file import, copying to the clipboard and the formatting objects.
#include <gtest/gtest.h>

#include "support/Clipboard.h"
#include "testing/ClipboardHolder.h"
#include "testing/Scratch.h"
#include "testing/host/SimHost.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace
{
using namespace simhost;

// Each test gets a new appointment whose inspector document is driven through IDispatch, as the
// add-in drives it, while m_document sets text and reads state directly.
class WordDocumentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        m_item = m_host.CreateAppointment();
        // The document exists before the item is displayed; only its Windows collection waits for
        // Display.
        m_document = m_item->GetInspector()->Document();
        ASSERT_NE(nullptr, m_document);
        m_dispatch = m_document->GetDispatch();
    }

    // EXPECT records a failed call without stopping, and a result that is not an object gives
    // null.
    CComPtr<IDispatch> Range(long start, long end)
    {
        CComVariant range;
        EXPECT_EQ(S_OK, DispCallMethod(m_dispatch, L"Range", {CComVariant(start), CComVariant(end)}, &range));
        return V_VT(&range) == VT_DISPATCH ? V_DISPATCH(&range) : nullptr;
    }

    // -1 marks a failed read or a value that will not convert, so Span shows "-1--1" for a dead
    // object.
    static long Long(IDispatch* object, LPCWSTR name)
    {
        CComVariant value;
        if (FAILED(DispGetProperty(object, name, &value)) || FAILED(value.ChangeType(VT_I4)))
            return -1;
        return V_I4(&value);
    }

    static std::wstring Text(IDispatch* object, LPCWSTR path)
    {
        CComVariant value;
        // DispGetPath follows dotted paths such as "Range.Text"; converting to a string lets
        // counts compare as text, like "2".
        if (FAILED(DispGetPath(object, path, &value)) || FAILED(value.ChangeType(VT_BSTR)))
            return L"(failed)";
        // "(failed)" keeps failures apart from empty text, and a null string reads as empty.
        return V_BSTR(&value) ? V_BSTR(&value) : L"";
    }

    // Item(index) of a collection, or null when it fails.
    static CComPtr<IDispatch> Item(IDispatch* collection, const CComVariant& index)
    {
        CComVariant item;
        // A call that succeeds without returning an object also gives null.
        if (FAILED(DispGetIndexedProperty(collection, L"Item", index, &item)) || V_VT(&item) != VT_DISPATCH)
            return nullptr;
        return V_DISPATCH(&item);
    }

    CComPtr<IDispatch> Window()
    {
        CComPtr<IDispatch> windows;
        EXPECT_EQ(S_OK, DispGetDispatch(m_dispatch, L"Windows", &windows));
        // Windows is 1-based; before Display it is empty and this gives null.
        return Item(windows, CComVariant(1));
    }

    std::wstring Span(IDispatch* object)
    {
        return std::to_wstring(Long(object, L"Start")) + L"-" + std::to_wstring(Long(object, L"End"));
    }

    CComInitialize m_com;
    CSimHost m_host;
    CSimAppointment* m_item = nullptr;
    CSimDocument* m_document = nullptr;
    CComPtr<IDispatch> m_dispatch;
};

// Text "0123456789" with a bookmark, a range and the selection over 3-7; then one edit.
TEST_F(WordDocumentTest, EditsMoveBookmarksRangesAndTheSelection)
{
    struct Case
    {
        const wchar_t* what;
        long start;
        long end;
        const wchar_t* text;
        const wchar_t* expected;
    };
    // The watched span is 3-7. An insertion exactly at 3 or at 7 lands outside it: 3 shifts it, 7
    // leaves it. Deleting 2-5 removes "234", so the start moves to 2 and the end to 7-3=4.
    // Deleting 5-9 clips the end to 5. Replacing 4-6 with "abcd" adds 2, giving 3-9.
    const Case cases[] = {
        {L"insertion before shifts", 1, 1, L"ab", L"5-9"},
        {L"insertion at the start shifts", 3, 3, L"ab", L"5-9"},
        {L"insertion inside extends", 5, 5, L"ab", L"3-9"},
        {L"insertion at the end stays outside", 7, 7, L"ab", L"3-7"},
        {L"insertion after changes nothing", 9, 9, L"ab", L"3-7"},
        {L"deletion before shifts back", 0, 2, L"", L"1-5"},
        {L"deletion across the start shrinks", 2, 5, L"", L"2-4"},
        {L"deletion inside shrinks", 4, 6, L"", L"3-5"},
        {L"deletion across the end shrinks", 5, 9, L"", L"3-5"},
        {L"deletion of all collapses", 0, 10, L"", L"0-0"},
        {L"replacement inside keeps it covered", 4, 6, L"abcd", L"3-9"},
    };
    for (const Case& c : cases)
    {
        // Text and bookmarks are reset each round so the name "mark" is free and every case starts
        // from the same 3-7 span.
        m_document->SetText(L"0123456789");
        for (CSimBookmark* old : m_document->Bookmarks())
            m_document->DeleteBookmark(old);
        CSimBookmark* bookmark = m_document->AddBookmark(L"mark", 3, 7);
        CComPtr<IDispatch> range = Range(3, 7);
        m_document->Select(3, 7);
        CComPtr<IDispatch> editor = Range(c.start, c.end);
        // After the put, the editing range covers exactly what it wrote: 4-6 with "abcd" becomes
        // 4-8, and a deletion collapses to its start.
        ASSERT_EQ(S_OK, DispPutProperty(editor, L"Text", CComVariant(c.text))) << c.what;
        EXPECT_EQ(c.expected, std::to_wstring(bookmark->Start()) + L"-" + std::to_wstring(bookmark->End()))
            << c.what;
        EXPECT_EQ(c.expected, Span(range)) << c.what;
        EXPECT_EQ(c.expected, std::to_wstring(m_document->Selection().start) + L"-" +
                                  std::to_wstring(m_document->Selection().end))
            << c.what;
        EXPECT_EQ(std::to_wstring(c.start) + L"-" + std::to_wstring(c.start + wcslen(c.text)), Span(editor))
            << c.what << ": the editing range covers what it wrote";
    }
}

TEST_F(WordDocumentTest, TheItemsBodyIsTheTextAndAPutOfItIsAnEdit)
{
    m_document->SetText(L"Dear all, see below. Thanks");
    CSimBookmark* bookmark = m_document->AddBookmark(L"below", 10, 20);
    EXPECT_EQ(L"Dear all, see below. Thanks", m_item->ReadText(L"Body"));
    // Body is compared with the old text and only "Dear" to "Hi" is edited, so the bookmark at 10
    // shifts by -2 to 8 instead of being swept by a whole replacement.
    ASSERT_EQ(S_OK, m_item->Write(L"Body", CComVariant(L"Hi all, see below. Thanks")));
    EXPECT_EQ(8, bookmark->Start()) << "only the changed part counts as edited";
    // The appended " a lot" lies after the bookmark's end, so its text is unchanged.
    ASSERT_EQ(S_OK, m_item->Write(L"Body", CComVariant(L"Hi all, see below. Thanks a lot")));
    EXPECT_EQ(L"see below.", Text(bookmark->GetDispatch(), L"Range.Text"));

    CComPtr<IDispatch> range = Range(0, 2);
    // The three inserted characters join the front of the range, so 0-2 grows to 0-5.
    ASSERT_EQ(S_OK, DispCallMethod(range, L"InsertBefore", {CComVariant(L">> ")}));
    EXPECT_EQ(L">> Hi all, see below. Thanks a lot", m_item->ReadText(L"Body"));
    EXPECT_EQ(L"0-5", Span(range));
    CComVariant deleted;
    // Delete returns the number of characters removed, 5, and leaves the range collapsed at 0.
    ASSERT_EQ(S_OK, DispCallMethod(range, L"Delete", {}, &deleted));
    EXPECT_EQ(5, V_I4(&deleted));
    EXPECT_EQ(L" all, see below. Thanks a lot", m_item->ReadText(L"Body"));
    EXPECT_EQ(L"0-0", Span(range));
    ASSERT_EQ(S_OK, DispCallMethod(range, L"SetRange", {CComVariant(1), CComVariant(4)}));
    // 0 is the collapse-to-end direction, so 1-4 becomes 4-4.
    ASSERT_EQ(S_OK, DispCallMethod(range, L"Collapse", {CComVariant(0)}));
    EXPECT_EQ(L"4-4", Span(range));
    ASSERT_EQ(S_OK, DispCallMethod(range, L"InsertAfter", {CComVariant(L"!")}));
    // Content.Text reads the whole document, so the "!" sits right after "all".
    EXPECT_EQ(L" all!, see below. Thanks a lot", Text(m_dispatch, L"Content.Text"));
}

TEST_F(WordDocumentTest, TheBookmarkCollection)
{
    m_document->SetText(L"alpha beta gamma delta");
    CComPtr<IDispatch> bookmarks;
    ASSERT_EQ(S_OK, DispGetDispatch(m_dispatch, L"Bookmarks", &bookmarks));
    // 11-16 is "gamma" in the text above.
    CComPtr<IDispatch> range = Range(11, 16);
    CComVariant added;
    ASSERT_EQ(S_OK,
              DispCallMethod(bookmarks, L"Add", {CComVariant(L"q0001A"), CComVariant(range.p)}, &added));
    EXPECT_EQ(L"gamma", Text(V_DISPATCH(&added), L"Range.Text"));
    m_document->Select(0, 5);
    // With no range argument, Add marks the current selection 0-5, "alpha".
    ASSERT_EQ(S_OK, DispCallMethod(bookmarks, L"Add", {CComVariant(L"first")}));
    EXPECT_EQ(L"2", Text(bookmarks, L"Count"));
    // Items are ordered by position, not by when they were added.
    EXPECT_EQ(L"first", Text(Item(bookmarks, CComVariant(1)), L"Name")) << "in document order";
    EXPECT_EQ(L"q0001A", Text(Item(bookmarks, CComVariant(2)), L"Name"));
    // Indexes are 1-based, so 0 finds nothing.
    EXPECT_EQ(nullptr, Item(bookmarks, CComVariant(0)));
    EXPECT_EQ(L"11", Text(Item(bookmarks, CComVariant(L"Q0001a")), L"Start"))
        << "names match without regard to case";

    CComVariant exists;
    ASSERT_EQ(S_OK, DispCallMethod(bookmarks, L"Exists", {CComVariant(L"Q0001A")}, &exists));
    EXPECT_EQ(VARIANT_TRUE, V_BOOL(&exists));
    ASSERT_EQ(S_OK, DispCallMethod(bookmarks, L"Exists", {CComVariant(L"other")}, &exists));
    EXPECT_EQ(VARIANT_FALSE, V_BOOL(&exists));
    // Rejected: an empty name, one starting with a digit, one with a space, and one longer than
    // forty characters.
    for (const wchar_t* bad : {L"", L"1abc", L"has space", L"this_name_is_much_longer_than_forty_chars_x"})
        EXPECT_NE(S_OK, DispCallMethod(bookmarks, L"Add", {CComVariant(bad)})) << bad;

    CComPtr<IDispatch> inner;
    // 6-22 contains the gamma bookmark but not "first" at 0-5.
    ASSERT_EQ(S_OK, DispGetDispatch(Range(6, 22), L"Bookmarks", &inner));
    EXPECT_EQ(L"1", Text(inner, L"Count")) << "a range lists the bookmarks inside it";
    // The "!" goes in at 10, before gamma, shifting it from 11-16 to 12-17.
    ASSERT_EQ(S_OK, DispCallMethod(Range(6, 10), L"InsertAfter", {CComVariant(L"!")}));
    EXPECT_EQ(L"12-17", Span(V_DISPATCH(&added)));
    // Moving End to 14 trims the bookmark to 12-14.
    ASSERT_EQ(S_OK, DispPutProperty(V_DISPATCH(&added), L"End", CComVariant(14)));
    EXPECT_EQ(L"ga", Text(V_DISPATCH(&added), L"Range.Text"));

    // Delete removes the bookmark, not its text; the old object then fails every call and lookup
    // by name gives null.
    ASSERT_EQ(S_OK, DispCallMethod(V_DISPATCH(&added), L"Delete"));
    EXPECT_EQ(L"1", Text(bookmarks, L"Count"));
    EXPECT_NE(S_OK, DispCallMethod(V_DISPATCH(&added), L"Delete")) << "a deleted bookmark answers no more";
    EXPECT_EQ(nullptr, m_document->Bookmark(L"q0001A"));
}

TEST_F(WordDocumentTest, TheWindowAndItsSelection)
{
    // A second appointment gets its body before display, and its document replaces the fixture's.
    CSimAppointment* item = m_host.CreateAppointment();
    ASSERT_EQ(S_OK, item->Write(L"Body", CComVariant(L"Hello world")));
    m_document = item->GetInspector()->Document();
    m_dispatch = m_document->GetDispatch();
    EXPECT_EQ(L"0", Text(m_dispatch, L"Windows.Count")) << "no window before the item is shown";
    ASSERT_EQ(S_OK, item->Display());
    EXPECT_EQ(L"1", Text(m_dispatch, L"Windows.Count"));
    EXPECT_EQ(L"0", Text(Window(), L"Selection.Start")) << "the insertion point opens at the start";
    m_document->Select(6, 11);
    EXPECT_EQ(L"world", Text(Window(), L"Selection.Range.Text"));
    // One character inserted at 0 moves the selection from 6-11 to 7-12.
    ASSERT_EQ(S_OK, DispPutProperty(Range(0, 0), L"Text", CComVariant(L">")));
    EXPECT_EQ(L"7", Text(Window(), L"Selection.Start")) << "edits move the selection";
}

TEST_F(WordDocumentTest, FilesAreImportedInPlaceOfTheRange)
{
    testing_support::CScratchFolder folder(L"simdoc");
    const std::wstring html = folder.Path(L"invite.html");
    {
        std::ofstream file(std::filesystem::path(html), std::ios::binary);
        // UTF-16 with a byte order mark, written as raw bytes. The import drops tags and the
        // comment, decodes &amp; and keeps the CRLF between the paragraph and the bold text.
        const std::wstring content =
            L"\xFEFF<html><!-- note --><body><p>Join &amp; talk</p>\r\n<b>now</b></body></html>";
        file.write(reinterpret_cast<const char*>(content.data()), content.size() * sizeof(wchar_t));
    }
    const std::wstring text = folder.Path(L"plain.txt");
    {
        std::ofstream file(std::filesystem::path(text), std::ios::binary);
        // A UTF-8 byte order mark and a two-byte é; a .txt file is taken as plain text, so
        // "<kept>" survives.
        file << "\xef\xbb\xbf"
             << "caf\xc3\xa9 <kept>";
    }
    m_document->SetText(L"[xx]");
    CComPtr<IDispatch> range = Range(1, 3);
    ASSERT_EQ(S_OK, DispCallMethod(range, L"InsertFile", {CComVariant(html.c_str())}));
    EXPECT_EQ(L"[Join & talk\r\nnow]", m_item->ReadText(L"Body"));
    // The 16 imported characters replace "xx", so the range becomes 1-17.
    EXPECT_EQ(L"1-17", Span(range));
    ASSERT_EQ(S_OK, DispCallMethod(Range(0, 0), L"InsertFile", {CComVariant(text.c_str())}));
    EXPECT_EQ(L"caf\u00e9 <kept>[Join & talk\r\nnow]", m_item->ReadText(L"Body"));
    // A missing file fails and leaves the text as it was.
    EXPECT_NE(S_OK,
              DispCallMethod(Range(0, 0), L"InsertFile", {CComVariant(folder.Path(L"none.html").c_str())}));
    const auto& journal = m_host.Journal();
    EXPECT_NE(journal.end(), std::find(journal.begin(), journal.end(), L"InsertFile " + html));
}

TEST_F(WordDocumentTest, CopyPutsTheRangesTextOnTheClipboard)
{
    m_document->SetText(L"Hello \u4f1a\u8bae\r\nworld");
    // Offsets count UTF-16 units, so 6-10 covers the two ideographs plus CR LF.
    ASSERT_EQ(S_OK, DispCallMethod(Range(6, 10), L"Copy"));
    std::wstring copied;
    ASSERT_TRUE(CClipboardText::Read(copied));
    EXPECT_EQ(L"\u4f1a\u8bae\r\n", copied);
    // An empty range has nothing to copy and fails.
    EXPECT_NE(S_OK, DispCallMethod(Range(3, 3), L"Copy")) << "nothing to copy";
    testing_support::CClipboardHolder holder;
    // While the holder keeps the clipboard, Copy cannot open it and fails.
    EXPECT_NE(S_OK, DispCallMethod(Range(0, 5), L"Copy")) << "a clipboard held elsewhere fails the copy";
}

TEST_F(WordDocumentTest, CharactersAndFormattingObjects)
{
    m_document->SetText(L"abc def");
    CComPtr<IDispatch> characters;
    ASSERT_EQ(S_OK, DispGetDispatch(m_dispatch, L"Characters", &characters));
    // Count includes the space; Item is 1-based, so 3 is "c" and Last is "f".
    EXPECT_EQ(L"7", Text(characters, L"Count"));
    EXPECT_EQ(L"c", Text(Item(characters, CComVariant(3)), L"Text"));
    EXPECT_EQ(L"f", Text(characters, L"Last.Text"));
    CComPtr<IDispatch> range = Range(4, 7);
    ASSERT_EQ(S_OK, DispGetDispatch(range, L"Characters", &characters));
    // A range's characters keep document offsets, so the second one of 4-7 starts at 5.
    EXPECT_EQ(L"5", Text(Item(characters, CComVariant(2)), L"Start"));
    CComPtr<IDispatch> font;
    ASSERT_EQ(S_OK, DispGetDispatch(range, L"Font", &font));
    ASSERT_EQ(S_OK, DispPutProperty(font, L"Bold", CComVariant(1)));
    EXPECT_EQ(L"1", Text(range, L"Font.Bold"));
    // The highlight put is only checked for success, not read back.
    ASSERT_EQ(S_OK, DispPutProperty(range, L"HighlightColorIndex", CComVariant(7)));
    CComPtr<IDispatch> paragraphs;
    ASSERT_EQ(S_OK, DispGetDispatch(range, L"Paragraphs", &paragraphs));
    ASSERT_EQ(S_OK, DispPutProperty(paragraphs, L"Alignment", CComVariant(1)));
    EXPECT_EQ(L"1", Text(range, L"Paragraphs.Alignment"));
    CComPtr<IDispatch> list;
    ASSERT_EQ(S_OK, DispGetDispatch(range, L"ListFormat", &list));
    ASSERT_EQ(S_OK, DispCallMethod(list, L"RemoveNumbers"));
    // RemoveNumbers changes no text; it is written to the journal with the range's span.
    EXPECT_EQ(L"RemoveNumbers 4-7", m_host.Journal().back());
}

} // namespace
