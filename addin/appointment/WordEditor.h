#pragma once

// The body editor that works on the word processor's document behind an appointment's inspector.
// A segment is inserted at the insertion point (plain text, or HTML imported from a temporary file),
// set off from the user's text by line breaks, and marked with a bookmark of a random name; its
// identifier holds the bookmark name and the MD5 digest of what was written:
//
//   {"at": where it was written, "bookmark": "q1A2B3", "category": "html" | "plainText",
//    "editor": "word", "html" | "txt": the text written, "htmlMd5" | "txtMd5": its digest,
//    "lead": line breaks written before it, "markers": the meeting's own texts, "pattern": [],
//    "shown": the segment's text as the document shows it, "trail": line breaks written after it,
//    "type": "bookmark"}
//
// A plain-text bookmark starts one character after the segment's first printable character and ends
// after its last one; the segment runs from that first printable character, with the non-printable
// characters of its own text around it. An HTML bookmark covers exactly what was imported. A segment
// whose bookmark is gone (or was never made: the plain editor's identifiers) is found by its text as
// SegmentLocator.h describes. Removing a segment removes exactly what was written with it and
// nothing of the user's text around it. A write that fails is taken back: the document, its
// bookmarks and the identifier stay as they were.

#include <string>

#include <json/value.h>

#include "addin/appointment/BodySegment.h"
#include "addin/appointment/WordRange.h"
#include "platform/atl/Atl.h"

class CWordEditor : public CBodySegment
{
public:
    CWordEditor(IDispatch* inspector, const BodyEditorSettings& settings);
    ~CWordEditor() override;

    // The inspector edits with the word processor: its WordEditor is a document.
    static bool HasWordDocument(IDispatch* inspector);
    static bool GetWordDocument(IDispatch* inspector, CComPtr<IDispatch>& document);

    int Append(const CMyString& segment) override;
    int Init(const CMyString& segmentId) override;
    int Update(const CMyString& segment) override;
    int Remove() override;
    int GetID(CMyString& segmentId) override;
    void EraseAllContent() override;
    int IsInviteChanged(const CMyString& segment) override;
    int CopyAllContentToClipboard() override;
    int CopyKivoSegmentToClipboard(const CMyString& segmentId) override;
    bool IsSegmentWritten() override;
    bool IsSegmentPresent() override;

    // Leading characters that are not printable, looking at indexes 0 to length - 2 only.
    static int GetHeadOffset(const std::wstring& text);
    // Trailing characters that are not printable, looking at indexes length - 1 down to 1 only.
    static int GetTailOffset(const std::wstring& text);

private:
    enum class Kind
    {
        PlainText,
        Html,
    };
    // Where a located segment stands: its range, the range with the non-printable characters of its
    // own text around it, and that with the line breaks written around it; whether its bookmark
    // marks it, and whether the document shows exactly what was written.
    struct Place
    {
        long coreStart = 0;
        long coreEnd = 0;
        long start = 0;
        long end = 0;
        long outerStart = 0;
        long outerEnd = 0;
        bool byBookmark = false;
        bool asWritten = false;
    };

    CWordRange Content() const;
    CWordRange GetSelectionRange() const;
    // The end of the document's text; a failed read is tried once more. -1 when it cannot be had.
    long DocumentEnd() const;

    int Initialize(const CMyString& segment);
    bool InsertText(long at, const std::wstring& text);
    bool DeleteText(long start, long end);
    // Writes the segment at `at`: the HTML when wanted and it can be imported, its plain text
    // otherwise. Gives the length written and what was written; on failure nothing stays.
    bool WriteContent(long at, Kind wanted, long& length, Kind& written);
    bool ImportHtml(long at, long& grown);
    bool MarkSegment(const CMyString& name, long start, long end, Kind kind);
    int ReplaceSegment(const Place& place);

    CMyString GetRandomString() const;
    CMyString NewBookmarkName();
    CMyString DataFolder() const;

    bool AddBookmark(const CMyString& name, long start, long end);
    bool FindBookmark(long& start, long& end);
    bool RemoveBookmark(const CMyString& name);
    bool RemoveAllBookmarks();
    bool BookmarkExists(const CMyString& name);
    // Calls visit(bookmark, name) for the bookmarks from the last to the first until it returns true.
    template <class Visit> bool WalkBookmarks(Visit visit);
    CMyString GetBookmarkName() const;

    int ParseID(const CMyString& segmentId);
    int GenerateID(const CMyString& name, Kind kind, const std::wstring& lead, const std::wstring& trail,
                   long at, long length);
    bool IsHtmlId() const;
    bool IdentifySeg(Place& place);
    bool FindByBookmark(const std::wstring& text, Place& place);
    bool FindByText(const std::wstring& text, Place& place);
    bool IsSegmentChanged(const Json::Value& segment) const;
    void ResetRangeFont(long start, long end);

    CComPtr<IDispatch> m_spWord;
    Json::Value m_custMailSeg;
    Json::Value m_segId;
    BodyEditorSettings m_settings;
};
