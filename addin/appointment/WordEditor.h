#pragma once

// The body editor that works on the word processor's document behind an appointment's inspector.
// A segment is inserted at the insertion point (plain text, or HTML imported from a temporary file),
// set off from the user's text by line breaks, and marked with a bookmark of a random name; its
// identifier holds the bookmark name and the MD5 digest of what was written:
//
//   {"bookmark": "q1A2B3", "category": "html" | "plainText", "html" | "txt": the text written,
//    "htmlMd5" | "txtMd5": its digest, "lead": line breaks written before it, "pattern": [],
//    "trail": line breaks written after it, "type": "bookmark"}
//
// A plain-text bookmark starts one character after the segment's first printable character and ends
// after its last one; the segment runs from that first printable character, with the non-printable
// characters of its own text around it. An HTML bookmark covers exactly what was imported. A segment
// counts as present only when its range holds more than 20 characters. Removing a segment removes
// exactly what was written with it and nothing of the user's text around it.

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
    // own text around it, and that with the line breaks written around it.
    struct Place
    {
        long coreStart = 0;
        long coreEnd = 0;
        long start = 0;
        long end = 0;
        long outerStart = 0;
        long outerEnd = 0;
    };

    CWordRange Content() const;
    CWordRange GetSelectionRange() const;

    int Initialize(const CMyString& segment);
    bool InsertText(long at, const std::wstring& text);
    void DeleteText(long start, long end);
    // Writes the segment in place of [start, end): the HTML when wanted and it can be imported,
    // its plain text otherwise. Gives the length written and what was written.
    bool WriteContent(long start, long end, Kind wanted, long& length, Kind& written);
    bool ImportHtml(long start, long& end, long& length);
    bool MarkSegment(const CMyString& name, long start, long end, Kind kind);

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
    int GenerateID(const CMyString& name, Kind kind, const std::wstring& lead, const std::wstring& trail);
    bool IsHtmlId() const;
    bool IdentifySeg(Place& place, CWordRange& segmentRange);
    bool IsSegIdentifiable();
    bool IsSegmentChanged(const Json::Value& segment) const;
    void ResetRangeFont(long start, long end);

    CComPtr<IDispatch> m_spWord;
    Json::Value m_custMailSeg;
    Json::Value m_segId;
    BodyEditorSettings m_settings;
};
