// The word-processor body editor.
#include "addin/appointment/WordEditor.h"

#include "addin/appointment/SegmentText.h"
#include "addin/appointment/TemporaryHtmlFile.h"
#include "platform/host/HostObjectModel.h"
#include "scheduler/records/JsonText.h"
#include "support/Log.h"
#include "support/Paths.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <cwctype>

namespace
{
// A segment holding no more than this many characters is taken for gone.
constexpr size_t kMinimumSegmentLength = 20;
// Random bookmark names are five hexadecimal digits: a few attempts find a free one.
constexpr int kNameAttempts = 16;
const std::wstring kLineBreak = L"\r\n";

std::wstring Wide(const CMyString& text)
{
    return text.GetString();
}

bool IsLineBreak(wchar_t c)
{
    return c == L'\r' || c == L'\n';
}

long TextLength(const std::wstring& text)
{
    return static_cast<long>(text.size());
}
} // namespace

CWordEditor::CWordEditor(IDispatch* inspector, const BodyEditorSettings& settings) : m_settings(settings)
{
    if (GetWordDocument(inspector, m_spWord))
        LOG_INFO << L"Get the Word Editor";
}

CWordEditor::~CWordEditor() = default;

bool CWordEditor::HasWordDocument(IDispatch* inspector)
{
    CComPtr<IDispatch> document;
    return GetWordDocument(inspector, document);
}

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

int CWordEditor::GetHeadOffset(const std::wstring& text)
{
    int offset = 0;
    for (size_t i = 0; i + 1 < text.size() && !std::iswprint(text[i]); ++i)
        ++offset;
    return offset;
}

int CWordEditor::GetTailOffset(const std::wstring& text)
{
    int offset = 0;
    for (size_t i = text.size(); i > 1 && !std::iswprint(text[i - 1]); --i)
        ++offset;
    return offset;
}

// ---------------------------------------------------------------------------------------------------
// Writing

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
    if (!segtext::ParseObject(segment, m_custMailSeg))
        return 0;
    const Kind wanted = segtext::MemberText(m_custMailSeg, "html").IsEmpty() ? Kind::PlainText : Kind::Html;
    if (wanted == Kind::PlainText && segtext::IsBlank(Wide(segtext::MemberText(m_custMailSeg, "txt"))))
        return GenerateID(L"", Kind::PlainText, std::wstring(), std::wstring());

    CWordRange at = GetSelectionRange();
    if (!at.IsValid())
        at = Content();
    const long position = at.End();
    const long length = Content().End();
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
    const long start = position + TextLength(lead);
    long written = 0;
    Kind kind = wanted;
    if (!WriteContent(start, start, wanted, written, kind))
    {
        DeleteText(position, start);
        return 0;
    }
    const long end = start + written;
    if (!InsertText(end, trail))
        trail.clear();
    const CMyString name = NewBookmarkName();
    if (!MarkSegment(name, start, end, kind))
    {
        LOG_ERROR << L"Add Bookmark fail";
        DeleteText(position, end + TextLength(trail));
        return 0;
    }
    return GenerateID(name, kind, lead, trail);
}

bool CWordEditor::InsertText(long at, const std::wstring& text)
{
    if (text.empty())
        return true;
    CWordRange range = Content();
    return range.SetRange(at, at) && range.InsertAfter(text);
}

void CWordEditor::DeleteText(long start, long end)
{
    if (end <= start)
        return;
    CWordRange range = Content();
    if (!range.SetRange(start, end) || !range.SetText(std::wstring()))
        LOG_ERROR << L"cannot take back the text written at " << start;
}

bool CWordEditor::WriteContent(long start, long end, Kind wanted, long& length, Kind& written)
{
    if (wanted == Kind::Html && ImportHtml(start, end, length))
    {
        written = Kind::Html;
        return true;
    }
    const std::wstring text = Wide(segtext::MemberText(m_custMailSeg, "txt"));
    if (segtext::IsBlank(text))
        return false;
    CWordRange range = Content();
    const long before = range.End();
    if (!range.SetRange(start, end) || !range.SetText(text))
        return false;
    length = end - start + Content().End() - before;
    written = Kind::PlainText;
    return length > 0;
}

// Imports the HTML in place of [start, end); on failure `end` is where the range now ends, so that
// the plain text replaces whatever the attempt left.
bool CWordEditor::ImportHtml(long start, long& end, long& length)
{
    CTemporaryHtmlFile file;
    if (!file.Create(
            DataFolder(), [this] { return GetRandomString(); }, segtext::MemberText(m_custMailSeg, "html")))
    {
        LOG_WARNING << L"no temporary file for the HTML, insert the plain text";
        return false;
    }
    const long before = Content().End();
    CWordRange range = Content();
    const HRESULT hr = range.SetRange(start, end) ? range.InsertFile(file.Path()) : E_FAIL;
    const long grown = Content().End() - before;
    length = end - start + grown;
    if (SUCCEEDED(hr) && length > 0)
        return true;
    LOG_WARNING << L"cannot import the HTML (0x" << std::hex << static_cast<unsigned long>(hr) << std::dec
                << L"), insert the plain text";
    end += grown;
    return false;
}

// Bookmarks the segment written at [start, end) and resets the formatting of plain text.
bool CWordEditor::MarkSegment(const CMyString& name, long start, long end, Kind kind)
{
    if (kind == Kind::Html)
        return AddBookmark(name, start, end);
    CWordRange range = Content();
    std::wstring text;
    if (!range.SetRange(start, end) || !range.Text(text))
        return false;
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
    if (!segtext::ParseObject(segment, m_custMailSeg))
        return 0;
    if (!IsSegmentChanged(m_custMailSeg) && IsSegIdentifiable())
    {
        LOG_INFO << L"the segment is unchanged";
        return 0;
    }
    Place place;
    CWordRange segmentRange;
    if (!IdentifySeg(place, segmentRange))
    {
        LOG_ERROR << L"IdentifySeg == FALSE";
        return 0;
    }
    const CMyString name = GetBookmarkName();
    RemoveBookmark(name);
    const Kind wanted = segtext::MemberText(m_custMailSeg, "html").IsEmpty() ? Kind::PlainText : Kind::Html;
    if (wanted == Kind::PlainText && segtext::IsBlank(Wide(segtext::MemberText(m_custMailSeg, "txt"))))
    {
        // Nothing to write in its place: the segment goes as a removed one does.
        DeleteText(place.outerStart, place.outerEnd);
        return GenerateID(L"", Kind::PlainText, std::wstring(), std::wstring());
    }
    long written = 0;
    Kind kind = wanted;
    if (!WriteContent(place.start, place.end, wanted, written, kind) ||
        !MarkSegment(name, place.start, place.start + written, kind))
    {
        LOG_ERROR << L"AddBookmark == FALSE";
        return 0;
    }
    return GenerateID(name, kind, Wide(segtext::MemberText(m_segId, "lead")),
                      Wide(segtext::MemberText(m_segId, "trail")));
}

int CWordEditor::Remove()
{
    CAutoFunTrace trace(IsHtmlId() ? L"CWordEditor::Remove_Html" : L"CWordEditor::Remove_Plaintext");
    Place place;
    CWordRange segmentRange;
    if (!IdentifySeg(place, segmentRange))
    {
        LOG_ERROR << L"IdentifySeg == FALSE";
        return 0;
    }
    RemoveBookmark(GetBookmarkName());
    DeleteText(place.outerStart, place.outerEnd);
    m_custMailSeg = Json::Value();
    return 1;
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
// Bookmarks

template <class Visit> bool CWordEditor::WalkBookmarks(Visit visit)
{
    CWordRange content = Content();
    if (!content.IsValid())
    {
        LOG_ERROR << L"spRange == NULL";
        return false;
    }
    CComPtr<IDispatch> bookmarks = content.Object(L"Bookmarks");
    CComVariant count;
    if (!bookmarks || FAILED(DispGetProperty(bookmarks, L"Count", &count)) || FAILED(count.ChangeType(VT_I4)))
    {
        LOG_ERROR << L"spBookmarks == NULL";
        return false;
    }
    for (LONG index = V_I4(&count); index >= 0; --index)
    {
        CComVariant bookmark;
        CComVariant name;
        if (FAILED(DispGetIndexedProperty(bookmarks, L"Item", CComVariant(index), &bookmark)) ||
            V_VT(&bookmark) != VT_DISPATCH || !V_DISPATCH(&bookmark) ||
            FAILED(DispGetProperty(V_DISPATCH(&bookmark), L"Name", &name)) ||
            FAILED(name.ChangeType(VT_BSTR)))
            continue;
        if (visit(V_DISPATCH(&bookmark), CMyString(V_BSTR(&name))))
            return true;
    }
    return true;
}

bool CWordEditor::AddBookmark(const CMyString& name, long start, long end)
{
    CAutoFunTrace trace(L"CWordEditor::AddBookmark");
    CWordRange range = Content();
    if (!range.IsValid())
    {
        LOG_ERROR << L"spRange == NULL";
        return false;
    }
    CComPtr<IDispatch> bookmarks = range.Object(L"Bookmarks");
    if (!bookmarks)
    {
        LOG_ERROR << L"spBookmarks == NULL";
        return false;
    }
    if (name.IsEmpty())
    {
        LOG_ERROR << L"lpszName == NULL";
        return false;
    }
    CComVariant bookmark;
    if (!range.SetRange(start, end) ||
        FAILED(DispCallMethod(bookmarks, L"Add", {CComVariant(name.GetString()), CComVariant(range.Get())},
                              &bookmark)) ||
        V_VT(&bookmark) != VT_DISPATCH || !V_DISPATCH(&bookmark))
    {
        LOG_ERROR << L"spNewBookmark == NULL";
        return false;
    }
    DispPutProperty(V_DISPATCH(&bookmark), L"Start", CComVariant(start));
    DispPutProperty(V_DISPATCH(&bookmark), L"End", CComVariant(end));
    return true;
}

CMyString CWordEditor::GetBookmarkName() const
{
    return segtext::MemberText(m_segId, "bookmark");
}

bool CWordEditor::FindBookmark(long& start, long& end)
{
    const CMyString sought = GetBookmarkName();
    if (sought.IsEmpty())
    {
        LOG_ERROR << L"bookmark name is empty";
        return false;
    }
    if (!m_spWord)
    {
        LOG_ERROR << L"m_spWord == FALSE";
        return false;
    }
    CComPtr<IDispatch> found;
    WalkBookmarks([&](IDispatch* bookmark, const CMyString& name) {
        LOG_INFO << name.GetString() << L" " << sought.GetString();
        if (name != sought)
            return false;
        LOG_INFO << L"Find the Bookmark";
        found = bookmark;
        return true;
    });
    CComVariant first;
    CComVariant last;
    if (!found || FAILED(DispGetProperty(found, L"Start", &first)) || FAILED(first.ChangeType(VT_I4)) ||
        FAILED(DispGetProperty(found, L"End", &last)) || FAILED(last.ChangeType(VT_I4)))
    {
        LOG_ERROR << L"spBookmark == NULL";
        return false;
    }
    start = V_I4(&first);
    end = V_I4(&last);
    return true;
}

bool CWordEditor::RemoveBookmark(const CMyString& name)
{
    CAutoFunTrace trace(L"CWordEditor::RemoveBookmark");
    if (name.IsEmpty())
        return false;
    bool deleted = false;
    WalkBookmarks([&](IDispatch* bookmark, const CMyString& candidate) {
        LOG_INFO << candidate.GetString() << L" " << name.GetString();
        if (candidate == name)
            deleted = SUCCEEDED(DispCallMethod(bookmark, L"Delete")) || deleted;
        return false;
    });
    return deleted;
}

bool CWordEditor::RemoveAllBookmarks()
{
    CAutoFunTrace trace(L"CWordEditor::RemoveAllBookmarks");
    bool deleted = false;
    WalkBookmarks([&](IDispatch* bookmark, const CMyString&) {
        LOG_INFO << L"Delete Bookmark";
        deleted = SUCCEEDED(DispCallMethod(bookmark, L"Delete")) || deleted;
        return false;
    });
    return deleted;
}

// The word processor does not tell bookmark names apart by letter case.
bool CWordEditor::BookmarkExists(const CMyString& name)
{
    bool exists = false;
    WalkBookmarks([&](IDispatch*, const CMyString& candidate) {
        exists = candidate.CompareNoCase(name) == 0;
        return exists;
    });
    return exists;
}

// ---------------------------------------------------------------------------------------------------
// Identifier and locating

int CWordEditor::ParseID(const CMyString& segmentId)
{
    CAutoFunTrace trace(L"CWordEditor::ParseID");
    LOG_INFO << segmentId.GetString();
    Json::Value parsed;
    if (!ParseJson(segmentId, parsed))
    {
        LOG_ERROR << L"cannot parse segment id";
        return 0;
    }
    m_segId.swap(parsed);
    return 1;
}

int CWordEditor::GenerateID(const CMyString& name, Kind kind, const std::wstring& lead,
                            const std::wstring& trail)
{
    CAutoFunTrace trace(L"CWordEditor::GenerateID");
    Json::Value id(Json::objectValue);
    id["type"] = "bookmark";
    id["pattern"] = Json::Value(Json::arrayValue);
    if (kind == Kind::Html)
    {
        id["category"] = "html";
        id["html"] = m_custMailSeg["html"];
        id["htmlMd5"] = segtext::Md5Hex(segtext::MemberText(m_custMailSeg, "html"));
    }
    else
    {
        id["category"] = "plainText";
        id["txt"] = segtext::HasMember(m_custMailSeg, "txt") ? m_custMailSeg["txt"] : Json::Value();
        id["txtMd5"] = segtext::Md5Hex(segtext::MemberText(m_custMailSeg, "txt"));
    }
    id["bookmark"] = segtext::JsonString(name);
    id["lead"] = segtext::JsonString(lead.c_str());
    id["trail"] = segtext::JsonString(trail.c_str());
    m_segId.swap(id);
    return 1;
}

int CWordEditor::GetID(CMyString& segmentId)
{
    CAutoFunTrace trace(L"CWordEditor::GetID");
    if (!m_segId.isObject() && !m_segId.isNull())
        return 0;
    segmentId = WriteCompactJsonText(m_segId);
    return 1;
}

bool CWordEditor::IsHtmlId() const
{
    return segtext::HasMember(m_segId, "htmlMd5");
}

bool CWordEditor::IsSegmentWritten()
{
    return m_segId.isObject() &&
           (!GetBookmarkName().IsEmpty() || !segtext::IsBlank(Wide(segtext::MemberText(m_segId, "txt"))));
}

bool CWordEditor::IdentifySeg(Place& place, CWordRange& segmentRange)
{
    CAutoFunTrace trace(L"CWordEditor::IdentifySeg");
    long start = 0;
    long end = 0;
    if (!FindBookmark(start, end))
        return false;
    CWordRange document = Content();
    std::wstring text;
    if (!document.Text(text))
    {
        LOG_ERROR << L"spRange == NULL";
        return false;
    }
    const bool html = IsHtmlId();
    place.coreStart = html ? start : std::max(start - 1, 0L);
    place.coreEnd = end;
    segmentRange = Content();
    std::wstring segmentText;
    if (!segmentRange.SetRange(place.coreStart, place.coreEnd) || !segmentRange.Text(segmentText) ||
        segmentText.size() <= kMinimumSegmentLength)
    {
        LOG_ERROR << L"bstrRangeContent.Length() <= 20";
        return false;
    }
    place.start = place.coreStart;
    place.end = place.coreEnd;
    if (!html)
    {
        const std::wstring written = Wide(segtext::MemberText(m_segId, "txt"));
        const size_t head = static_cast<size_t>(GetHeadOffset(written));
        const size_t tail = std::min(static_cast<size_t>(GetTailOffset(written)), written.size() - head);
        segtext::WidenOverEdges(text, place.start, place.end, written.substr(0, head),
                                written.substr(written.size() - tail));
    }
    place.outerStart = place.start;
    place.outerEnd = place.end;
    if (segtext::HasMember(m_segId, "lead") || segtext::HasMember(m_segId, "trail"))
    {
        segtext::WidenOverEdges(text, place.outerStart, place.outerEnd,
                                Wide(segtext::MemberText(m_segId, "lead")),
                                Wide(segtext::MemberText(m_segId, "trail")));
    }
    else if (!html)
    {
        // An identifier from before the line breaks were recorded: the break before the segment.
        if (place.outerStart >= 2 &&
            text.compare(static_cast<size_t>(place.outerStart - 2), 2, kLineBreak) == 0)
            place.outerStart -= 2;
        else if (place.outerStart > 0 && IsLineBreak(text[static_cast<size_t>(place.outerStart - 1)]))
            --place.outerStart;
    }
    return true;
}

bool CWordEditor::IsSegIdentifiable()
{
    Place place;
    CWordRange segmentRange;
    return IdentifySeg(place, segmentRange);
}

bool CWordEditor::IsSegmentChanged(const Json::Value& segment) const
{
    const auto sameDigest = [this](const char* member, const CMyString& text) {
        return segtext::HasMember(m_segId, member) &&
               CMyString(segtext::Md5Hex(text).c_str()).CompareNoCase(segtext::MemberText(m_segId, member)) ==
                   0;
    };
    if (segtext::HasMember(segment, "html"))
        return !sameDigest("htmlMd5", segtext::MemberText(segment, "html"));
    if (!segtext::HasMember(segment, "txt"))
        return true;
    const CMyString text = segtext::MemberText(segment, "txt");
    if (segtext::HasMember(m_segId, "txtMd5"))
        return !sameDigest("txtMd5", text);
    return segtext::MemberText(m_segId, "txt").CompareNoCase(text) != 0;
}

int CWordEditor::Init(const CMyString& segmentId)
{
    CAutoFunTrace trace(L"CWordEditor::Init");
    ParseID(segmentId);
    if (IsSegIdentifiable())
    {
        LOG_INFO << L"IdentifySeg return TRUE";
        return 1;
    }
    LOG_ERROR << L"IdentifySeg return FALSE";
    return 0;
}

int CWordEditor::IsInviteChanged(const CMyString& segment)
{
    CAutoFunTrace trace(L"CWordEditor::IsInviteChanged");
    if (!segtext::ParseObject(segment, m_custMailSeg))
        return 1;
    if (IsSegmentChanged(m_custMailSeg))
        return 1;
    return IsSegIdentifiable() ? 0 : 1;
}

int CWordEditor::CopyAllContentToClipboard()
{
    if (!m_spWord)
        return 0;
    return Content().Copy() ? 1 : 0;
}

int CWordEditor::CopyKivoSegmentToClipboard(const CMyString& segmentId)
{
    CAutoFunTrace trace(L"CWordEditor::CopyKivoSegmentToClipboard");
    ParseID(segmentId);
    Place place;
    CWordRange segmentRange;
    if (!IdentifySeg(place, segmentRange))
        return CopyAllContentToClipboard();
    return segmentRange.Copy() ? 1 : 0;
}
