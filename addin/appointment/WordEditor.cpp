// The word-processor body editor: its document and the writing of segments. Bookmarks are in
// WordEditorBookmarks.cpp, the segment identifier and locating in WordEditorLocate.cpp.
#include "addin/appointment/WordEditor.h"
#include "addin/appointment/WordEditorText.h"

#include "addin/appointment/SegmentLocator.h"
#include "addin/appointment/SegmentText.h"
#include "addin/appointment/TemporaryHtmlFile.h"
#include "platform/host/HostObjectModel.h"
#include "records/JsonText.h"
#include "support/Log.h"
#include "support/Paths.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <cwctype>

namespace
{
// Random bookmark names are five hexadecimal digits: a few attempts find a free one.
constexpr int kNameAttempts = 16;
} // namespace

using namespace word_editor_text;

CWordEditor::CWordEditor(IDispatch* inspector, const BodyEditorSettings& settings) : m_settings(settings)
{
    // When any step fails, m_spWord stays null, and Append, EraseAllContent and the clipboard
    // methods check for that.
    if (GetWordDocument(inspector, m_spWord))
        LOG_INFO << L"Get the Word Editor";
}

CWordEditor::~CWordEditor() = default;

bool CWordEditor::HasWordDocument(IDispatch* inspector)
{
    CComPtr<IDispatch> document;
    return GetWordDocument(inspector, document);
}

// The chain runs from the inspector interface to its "WordEditor" property to the document
// interface; document is released first, so it stays empty whenever false is returned.
bool CWordEditor::GetWordDocument(IDispatch* inspector, CComPtr<IDispatch>& document)
{
    document.Release();
    CComPtr<IDispatch> window;
    if (!inspector ||
        FAILED(inspector->QueryInterface(hostmodel::IID_Inspector, reinterpret_cast<void**>(&window))))
    {
        LOG_INFO << L"spInspector == NULL";
        return false;
    }
    CComPtr<IDispatch> editor;
    if (FAILED(DispGetDispatch(window, L"WordEditor", &editor)) || !editor)
    {
        LOG_INFO << L"spDispWordEditor == NULL";
        return false;
    }
    if (FAILED(editor->QueryInterface(hostmodel::IID_WordDocument, reinterpret_cast<void**>(&document))))
    {
        LOG_INFO << L"spWord == NULL";
        return false;
    }
    return true;
}

CWordRange CWordEditor::Content() const
{
    CComPtr<IDispatch> content;
    if (m_spWord)
        DispGetDispatch(m_spWord, L"Content", &content);
    return CWordRange(content);
}

// Uses the selection of the first window; an invalid range is returned when there is no window,
// and Initialize then falls back to the whole content.
CWordRange CWordEditor::GetSelectionRange() const
{
    CComPtr<IDispatch> windows;
    CComVariant count;
    if (!m_spWord || FAILED(DispGetDispatch(m_spWord, L"Windows", &windows)) || !windows ||
        FAILED(DispGetProperty(windows, L"Count", &count)) || FAILED(count.ChangeType(VT_I4)) ||
        V_I4(&count) == 0)
        return CWordRange();
    CComVariant window;
    if (FAILED(DispGetIndexedProperty(windows, L"Item", CComVariant(1L), &window)) ||
        V_VT(&window) != VT_DISPATCH || !V_DISPATCH(&window))
        return CWordRange();
    CComPtr<IDispatch> selection;
    CComPtr<IDispatch> range;
    if (FAILED(DispGetDispatch(V_DISPATCH(&window), L"Selection", &selection)) || !selection ||
        FAILED(DispGetDispatch(selection, L"Range", &range)))
        return CWordRange();
    return CWordRange(range);
}

// Counts the non-printable characters at the head but always leaves the last character out of the
// count: "\r\rAB" gives 2 and "\r" gives 0; spaces are printable and are not counted.
int CWordEditor::GetHeadOffset(const std::wstring& text)
{
    int offset = 0;
    for (size_t i = 0; i + 1 < text.size() && !std::iswprint(text[i]); ++i)
        ++offset;
    return offset;
}

// Mirrors GetHeadOffset from the end and never counts the first character: "AB\r\r" gives 2 and
// "\r" gives 0.
int CWordEditor::GetTailOffset(const std::wstring& text)
{
    int offset = 0;
    for (size_t i = text.size(); i > 1 && !std::iswprint(text[i - 1]); --i)
        ++offset;
    return offset;
}

// ---------------------------------------------------------------------------------------------------
// Writing

long CWordEditor::DocumentEnd() const
{
    // A negative end is read once more before it is returned; callers treat a negative result as
    // failure.
    const long end = Content().End();
    return end >= 0 ? end : Content().End();
}

int CWordEditor::Append(const CMyString& segment)
{
    CAutoFunTrace trace(L"CWordEditor::Append");
    if (!m_spWord)
    {
        LOG_ERROR << L"m_spWord == NULL";
        return 0;
    }
    return Initialize(segment);
}

int CWordEditor::Initialize(const CMyString& segment)
{
    CAutoFunTrace trace(L"CWordEditor::Initialize");
    Json::Value parsed;
    if (!segtext::ParseObject(segment, parsed))
        return 0;
    m_custMailSeg.swap(parsed);
    // HTML is wanted whenever the "html" member is not empty; otherwise only "txt" is written.
    const Kind wanted = segtext::MemberText(m_custMailSeg, "html").IsEmpty() ? Kind::PlainText : Kind::Html;
    // A blank plain-text segment writes nothing to the document and only records an identifier
    // with no bookmark and start -1.
    if (wanted == Kind::PlainText && segtext::IsBlank(Wide(segtext::MemberText(m_custMailSeg, "txt"))))
        return GenerateID(L"", Kind::PlainText, std::wstring(), std::wstring(), -1, 0);

    CWordRange at = GetSelectionRange();
    if (!at.IsValid())
        at = Content();
    // The segment goes in at the end of the selection; for example, a selection [12, 20) puts it
    // at 20.
    const long position = at.End();
    const long length = DocumentEnd();
    if (position < 0 || length < 0)
    {
        LOG_ERROR << L"spRange == NULL";
        return 0;
    }
    // The segment gets lines of its own: a break before it unless it opens the document, and one
    // after it where text follows (always after HTML, which ends its own paragraph).
    const std::wstring lead = position > 0 ? kLineBreak : std::wstring();
    std::wstring trail = wanted == Kind::Html || position < length ? kLineBreak : std::wstring();
    if (!InsertText(position, lead))
        return 0;
    // The segment itself starts after the lead, so the lead never falls inside the bookmark.
    const long start = position + TextLength(lead);
    long written = 0;
    Kind kind = wanted;
    if (!WriteContent(start, wanted, written, kind))
    {
        // Only the lead goes again; when the lead is empty, [position, start) is empty and nothing
        // is deleted.
        DeleteText(position, start);
        return 0;
    }
    const long end = start + written;
    // A trail that could not be inserted is not fatal: it is cleared so the identifier records
    // none.
    if (!InsertText(end, trail))
        trail.clear();
    const CMyString name = NewBookmarkName();
    if (!MarkSegment(name, start, end, kind))
    {
        LOG_ERROR << L"Add Bookmark fail";
        // Lead, segment and trail are taken out together; trail is empty here if its insert
        // failed.
        DeleteText(position, end + TextLength(trail));
        return 0;
    }
    return GenerateID(name, kind, lead, trail, start, written);
}

bool CWordEditor::InsertText(long at, const std::wstring& text)
{
    if (text.empty())
        return true;
    // The document's end is measured before the insert, because a failed InsertAfter may still
    // have put some text in.
    const long before = DocumentEnd();
    CWordRange range = Content();
    if (before >= 0 && range.SetRange(at, at) && range.InsertAfter(text))
        return true;
    // Whatever went in goes again.
    const long grown = DocumentEnd() - before;
    if (before >= 0 && grown > 0)
        DeleteText(at, at + grown);
    return false;
}

bool CWordEditor::DeleteText(long start, long end)
{
    // An empty or reversed range counts as done without touching the document.
    if (end <= start)
        return true;
    CWordRange range = Content();
    if (range.SetRange(start, end) && range.SetText(std::wstring()))
        return true;
    LOG_ERROR << L"cannot delete the text at " << start;
    return false;
}

bool CWordEditor::WriteContent(long at, Kind wanted, long& length, Kind& written)
{
    long grown = 0;
    if (wanted == Kind::Html)
    {
        if (ImportHtml(at, grown))
        {
            length = grown;
            written = Kind::Html;
            return true;
        }
        // When the leftovers of a failed import cannot be deleted, no plain text is written beside
        // them.
        if (grown > 0 && !DeleteText(at, at + grown))
            return false;
    }
    const std::wstring text = Wide(segtext::MemberText(m_custMailSeg, "txt"));
    // A blank "txt" fails the write, so an HTML segment whose import failed and whose text is
    // blank is not written at all.
    if (segtext::IsBlank(text))
        return false;
    const long before = DocumentEnd();
    CWordRange range = Content();
    const bool set = before >= 0 && range.SetRange(at, at) && range.SetText(text);
    // -1 marks an end that could not be read, so the growth test below fails.
    grown = before >= 0 ? DocumentEnd() - before : -1;
    // The write counts only when the document grew; a SetText that reports success but adds
    // nothing is a failure.
    if (set && grown > 0)
    {
        length = grown;
        written = Kind::PlainText;
        return true;
    }
    if (grown > 0)
        DeleteText(at, at + grown);
    return false;
}

// Imports the HTML at `at`; `grown` is how much the document grew, also when the import failed.
bool CWordEditor::ImportHtml(long at, long& grown)
{
    grown = 0;
    CTemporaryHtmlFile file;
    // The temporary file lives until the function returns, after InsertFile has read it, and is
    // then deleted by its destructor.
    if (!file.Create(
            DataFolder(), [this] { return GetRandomString(); }, segtext::MemberText(m_custMailSeg, "html")))
    {
        LOG_WARNING << L"no temporary file for the HTML, insert the plain text";
        return false;
    }
    const long before = DocumentEnd();
    if (before < 0)
        return false;
    CWordRange range = Content();
    const HRESULT hr = range.SetRange(at, at) ? range.InsertFile(file.Path()) : E_FAIL;
    const long after = DocumentEnd();
    // When the end after the import cannot be read, growth counts as 0, so the caller deletes
    // nothing.
    grown = after >= 0 ? after - before : 0;
    if (SUCCEEDED(hr) && after >= 0 && grown > 0)
        return true;
    LOG_WARNING << L"cannot import the HTML (0x" << std::hex << static_cast<unsigned long>(hr) << std::dec
                << L"), insert the plain text";
    return false;
}

// Bookmarks the segment written at [start, end) and resets the formatting of plain text.
bool CWordEditor::MarkSegment(const CMyString& name, long start, long end, Kind kind)
{
    // HTML is bookmarked over everything it inserted and keeps its own formatting.
    if (kind == Kind::Html)
        return AddBookmark(name, start, end);
    CWordRange range = Content();
    std::wstring text;
    if (!range.SetRange(start, end) || !range.Text(text))
        return false;
    // For example, [100, 120) with text "\rHello…\r" gives a head of 1 and a tail of 1, a core of
    // [101, 119) and a bookmark of [102, 119); min keeps the bookmark from running past coreEnd.
    const long coreStart = start + GetHeadOffset(text);
    const long coreEnd = std::max(end - GetTailOffset(text), coreStart);
    if (!AddBookmark(name, std::min(coreStart + 1, coreEnd), coreEnd))
        return false;
    ResetRangeFont(coreStart, coreEnd);
    return true;
}

int CWordEditor::Update(const CMyString& segment)
{
    CAutoFunTrace trace(L"CWordEditor::Update");
    Json::Value parsed;
    if (!segtext::ParseObject(segment, parsed))
        return kSegmentFailed;
    // A segment never written is added and reported as done; one written but no longer found is
    // added again and reported as added.
    const bool written = IsSegmentWritten();
    Place place;
    if (!written || !IdentifySeg(place))
    {
        if (written)
            LOG_ERROR << L"IdentifySeg == FALSE";
        if (!Initialize(segment))
            return kSegmentFailed;
        return written ? kSegmentAdded : kSegmentDone;
    }
    // An unchanged segment is left alone only where it still stands as written; otherwise it is
    // rewritten even with the same content.
    if (!IsSegmentChanged(parsed) && place.asWritten)
    {
        LOG_INFO << L"the segment is unchanged";
        return kSegmentUnchanged;
    }
    // The new segment becomes current before ReplaceSegment, because WriteContent reads "html" and
    // "txt" from m_custMailSeg.
    m_custMailSeg.swap(parsed);
    return ReplaceSegment(place);
}

// The new segment goes in front of the old one first; only when it is in place and marked does the
// old text go. Any failure takes back what was done.
int CWordEditor::ReplaceSegment(const Place& place)
{
    // The old bookmark name is read before anything changes, because MarkSegment reuses it for the
    // new text.
    const CMyString oldName = place.byBookmark ? GetBookmarkName() : CMyString();
    const Kind wanted = segtext::MemberText(m_custMailSeg, "html").IsEmpty() ? Kind::PlainText : Kind::Html;
    if (wanted == Kind::PlainText && segtext::IsBlank(Wide(segtext::MemberText(m_custMailSeg, "txt"))))
    {
        // Nothing to write in its place: the segment goes as a removed one does.
        if (!DeleteText(place.outerStart, place.outerEnd))
            return kSegmentFailed;
        RemoveBookmark(oldName);
        return GenerateID(L"", Kind::PlainText, std::wstring(), std::wstring(), -1, 0) ? kSegmentDone
                                                                                         : kSegmentFailed;
    }
    long oldMarkStart = 0;
    long oldMarkEnd = 0;
    // The old bookmark's range is kept so that it can be put back if the replacement fails.
    if (place.byBookmark && !FindBookmark(oldMarkStart, oldMarkEnd))
        return kSegmentFailed;
    long written = 0;
    Kind kind = wanted;
    // The new text goes in at place.start, in front of the old text, which shifts right by
    // `written`.
    if (!WriteContent(place.start, wanted, written, kind))
    {
        LOG_ERROR << L"cannot write the segment";
        return kSegmentFailed;
    }
    const CMyString name = place.byBookmark ? oldName : NewBookmarkName();
    const bool marked = MarkSegment(name, place.start, place.start + written, kind);
    // For example, with place [50, 80) and 40 written, the new text is at [50, 90) and the old
    // text, now at [90, 120), is deleted.
    if (!marked || !DeleteText(place.start + written, place.end + written))
    {
        LOG_ERROR << L"AddBookmark == FALSE";
        // Undo: the new text goes, then the old bookmark is set back on its saved range, or a new
        // bookmark is removed.
        DeleteText(place.start, place.start + written);
        if (place.byBookmark)
            AddBookmark(oldName, oldMarkStart, oldMarkEnd);
        else if (marked)
            RemoveBookmark(name);
        return kSegmentFailed;
    }
    // The line breaks written with the old segment stay with the new one where they still stand.
    std::wstring lead = Wide(segtext::MemberText(m_segId, "lead"));
    std::wstring trail = Wide(segtext::MemberText(m_segId, "trail"));
    // A segment found by its text keeps its recorded lead and trail only when the gap between its
    // outer and inner bounds still has their length; for example, a lead of length 1 with no gap
    // is cleared.
    if (!place.byBookmark && place.start - place.outerStart != TextLength(lead))
        lead.clear();
    if (!place.byBookmark && place.outerEnd - place.end != TextLength(trail))
        trail.clear();
    // The segment is already written at this point, so kSegmentDone is returned whatever
    // GenerateID gives.
    GenerateID(name, kind, lead, trail, place.start, written);
    return kSegmentDone;
}

int CWordEditor::Remove()
{
    CAutoFunTrace trace(IsHtmlId() ? L"CWordEditor::Remove_Html" : L"CWordEditor::Remove_Plaintext");
    if (!IsSegmentWritten())
        return kSegmentDone;
    Place place;
    if (!IdentifySeg(place))
    {
        LOG_ERROR << L"IdentifySeg == FALSE";
        return kSegmentNotFound;
    }
    // The outer range goes, so the lead and trail written with the segment go too.
    if (!DeleteText(place.outerStart, place.outerEnd))
        return kSegmentFailed;
    if (place.byBookmark)
        RemoveBookmark(GetBookmarkName());
    m_custMailSeg = Json::Value();
    return kSegmentDone;
}

void CWordEditor::EraseAllContent()
{
    CAutoFunTrace trace(L"CWordEditor::EraseAllContent");
    if (!m_spWord)
    {
        LOG_ERROR << L"m_spWord == NULL";
        return;
    }
    CWordRange content = Content();
    if (!content.IsValid())
    {
        LOG_ERROR << L"spRange == NULL";
        return;
    }
    // The text is cleared before the bookmarks, and a failed SetText is not reported.
    content.SetText(std::wstring());
    RemoveAllBookmarks();
}

void CWordEditor::ResetRangeFont(long start, long end)
{
    CAutoFunTrace trace(L"CWordEditor::ResetRangeFont");
    CWordRange range = Content();
    if (!range.SetRange(start, end))
    {
        LOG_ERROR << L"spRange == NULL";
        return;
    }
    // Highlight, the listed font properties and alignment are set to 0, and the size to 11 as a
    // four-byte float (VT_R4).
    DispPutProperty(range.Get(), L"HighlightColorIndex", CComVariant(0L));
    if (CComPtr<IDispatch> font = range.Object(L"Font"))
    {
        for (const wchar_t* name :
             {L"Bold", L"Italic", L"ColorIndex", L"Underline", L"DoubleStrikeThrough", L"StrikeThrough"})
            DispPutProperty(font, name, CComVariant(0L));
        CComVariant size;
        V_VT(&size) = VT_R4;
        V_R4(&size) = 11.0f;
        DispPutProperty(font, L"Size", size);
    }
    if (CComPtr<IDispatch> paragraphs = range.Object(L"Paragraphs"))
        DispPutProperty(paragraphs, L"Alignment", CComVariant(0L));
    // Only the segment's own paragraphs: the user's list before it keeps its numbers.
    if (CComPtr<IDispatch> listFormat = range.Object(L"ListFormat"))
        DispCallMethod(listFormat, L"RemoveNumbers", {MissingArgument()});
}

CMyString CWordEditor::DataFolder() const
{
    // A folder in the settings wins; otherwise the app-data product path is cut to the length the
    // call returns.
    if (!m_settings.dataFolder.IsEmpty())
        return m_settings.dataFolder;
    wchar_t path[MAX_PATH] = {};
    const int folderLength = GetAppDataProductPath(L"", path);
    return CMyString(path).Left(folderLength);
}

CMyString CWordEditor::GetRandomString() const
{
    CAutoFunTrace trace(L"CWordEditor::GetRandomString");
    CMyString name;
    GUID guid = {};
    // Names come from the settings' makeName when there is one, otherwise from "q" plus the last
    // five hex digits of a new GUID (a GUID ending "…A1B2C3" gives "q1B2C3"), and otherwise from
    // "q" plus a decimal random number.
    if (m_settings.makeName)
    {
        name = m_settings.makeName();
    }
    else if (SUCCEEDED(::CoCreateGuid(&guid)))
    {
        CMyString text;
        text.Format(L"%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", guid.Data1, guid.Data2, guid.Data3,
                    guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                    guid.Data4[6], guid.Data4[7]);
        name = L"q";
        name += text.Right(5);
    }
    else
    {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        name.Format(L"q%d", std::rand());
    }
    LOG_INFO << name.GetString();
    return name;
}

CMyString CWordEditor::NewBookmarkName()
{
    // After 16 names that are all taken, an empty name is returned.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt)
    {
        const CMyString name = GetRandomString();
        if (!BookmarkExists(name))
            return name;
    }
    LOG_ERROR << L"no free bookmark name";
    return CMyString();
}

// ---------------------------------------------------------------------------------------------------
// Clipboard

int CWordEditor::CopyAllContentToClipboard()
{
    if (!m_spWord)
        return 0;
    // 1 when the whole content was copied and 0 otherwise, including when there is no document.
    return Content().Copy() ? 1 : 0;
}

int CWordEditor::CopyKivoSegmentToClipboard(const CMyString& segmentId)
{
    CAutoFunTrace trace(L"CWordEditor::CopyKivoSegmentToClipboard");
    // ParseID loads the given identifier for IdentifySeg; when the segment cannot be found, the
    // whole content is copied instead.
    ParseID(segmentId);
    Place place;
    if (!IdentifySeg(place))
        return CopyAllContentToClipboard();
    CWordRange range = Content();
    // Only the core range is copied, without the lead and trail written around it.
    return range.SetRange(place.coreStart, place.coreEnd) && range.Copy() ? 1 : 0;
}
