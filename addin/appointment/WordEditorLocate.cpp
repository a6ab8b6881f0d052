// The segment identifier of the word-processor body editor, and finding the segment again.
#include "addin/appointment/WordEditor.h"
#include "addin/appointment/WordEditorText.h"

#include "addin/appointment/SegmentLocator.h"
#include "addin/appointment/SegmentText.h"
#include "platform/host/HostObjectModel.h"
#include "records/JsonText.h"
#include "support/Log.h"

#include <algorithm>
#include <cwctype>

using namespace word_editor_text;

// Keeps the segment identifier in m_segId and uses it to find the segment in the document's text.
// ParseID (through Init) loads an identifier, and GenerateID builds one after a write from the
// segment JSON in m_custMailSeg. Both replace m_segId whole by swap, so a failed parse leaves the
// old identifier in place. IdentifySeg reads the whole text and fills a Place, first from the
// bookmark and, if that fails, by LocateSegment's text search. IsInviteChanged combines a digest
// comparison of the new segment with that search.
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

// at and length give what was written, and lead and trail the line breaks around it. m_custMailSeg
// must hold the segment that was written. A plain-text segment without a txt member stores null
// for txt.
int CWordEditor::GenerateID(const CMyString& name, Kind kind, const std::wstring& lead,
                            const std::wstring& trail, long at, long length)
{
    CAutoFunTrace trace(L"CWordEditor::GenerateID");
    Json::Value id(Json::objectValue);
    id["type"] = "bookmark";
    id["editor"] = "word";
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
    // What the document shows of it, read once more when a read fails; its plain text otherwise.
    std::wstring shown;
    const auto read = [&] {
        CWordRange range = Content();
        return range.SetRange(at, at + length) && range.Text(shown);
    };
    // With a length of 0 or less, shown stays empty. The txt fallback is used only when both reads
    // fail.
    if (length > 0 && !read() && !read())
        shown = Wide(segtext::MemberText(m_custMailSeg, "txt"));
    id["shown"] = segtext::JsonString(shown.c_str());
    PutMarkersAndPlace(id, SegmentMarkers(m_custMailSeg), at);
    id["bookmark"] = segtext::JsonString(name);
    id["lead"] = segtext::JsonString(lead.c_str());
    id["trail"] = segtext::JsonString(trail.c_str());
    m_segId.swap(id);
    return 1;
}

// A null identifier, as before any Init or write, still gives 1; only a value of another type
// gives 0.
int CWordEditor::GetID(CMyString& segmentId)
{
    CAutoFunTrace trace(L"CWordEditor::GetID");
    if (!m_segId.isObject() && !m_segId.isNull())
        return 0;
    segmentId = WriteCompactJsonText(m_segId);
    return 1;
}

// Decided by the htmlMd5 member alone, not by category.
bool CWordEditor::IsHtmlId() const
{
    return segtext::HasMember(m_segId, "htmlMd5");
}

// Identifiers without a bookmark count as written when their stored text is not blank.
bool CWordEditor::IsSegmentWritten()
{
    return m_segId.isObject() &&
           (!GetBookmarkName().IsEmpty() || !segtext::IsBlank(StoredSegmentOf(m_segId).text));
}

bool CWordEditor::IdentifySeg(Place& place)
{
    CAutoFunTrace trace(L"CWordEditor::IdentifySeg");
    std::wstring text;
    // A failed read is tried once more: a segment is not lost because its text could not be read.
    if (!m_spWord || (!Content().Text(text) && !Content().Text(text)))
    {
        LOG_ERROR << L"spRange == NULL";
        return false;
    }
    return FindByBookmark(text, place) || FindByText(text, place);
}

// Plain-text example: shown is "\r\nHi" and the bookmark runs 11..12. GetHeadOffset(shown) is 2
// and shown[2] is 'H', so coreStart is 10 when text[10] is 'H', and 11 if the user typed 'J'
// there. A bookmark that holds nothing after being clamped to the text's end fails, and
// IdentifySeg then falls back to the text search.
bool CWordEditor::FindByBookmark(const std::wstring& text, Place& place)
{
    long start = 0;
    long end = 0;
    if (GetBookmarkName().IsEmpty() || !FindBookmark(start, end))
        return false;
    const bool html = IsHtmlId();
    place.coreStart = html ? start : std::max(start - 1, 0L);
    // A plain-text bookmark starts one after the segment's first printable character; when that
    // character is no longer the one written (the user edited the first line), the character before
    // the bookmark is not the segment's.
    const std::wstring shown = Wide(segtext::MemberText(m_segId, "shown"));
    const size_t first = static_cast<size_t>(GetHeadOffset(shown));
    if (!html && first < shown.size() && place.coreStart < start &&
        (static_cast<size_t>(place.coreStart) >= text.size() ||
         text[static_cast<size_t>(place.coreStart)] != shown[first]))
        place.coreStart = start;
    place.coreEnd = std::min(end, TextLength(text));
    if (place.coreEnd <= place.coreStart)
    {
        LOG_ERROR << L"the bookmark holds nothing";
        return false;
    }
    place.start = place.coreStart;
    place.end = place.coreEnd;
    if (!html)
    {
        const std::wstring written = Wide(segtext::MemberText(m_segId, "txt"));
        const size_t head = static_cast<size_t>(GetHeadOffset(written));
        // The tail is cut so it cannot overlap the head. For written "\r\n\r", head is 2 and tail
        // is 2, which is clamped to 3 - 2 = 1.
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
    place.byBookmark = true;
    // With no recorded shown text the segment counts as written; otherwise the core range must
    // match that text.
    place.asWritten = !segtext::HasMember(m_segId, "shown") ||
                      segtext::IsSameText(text.substr(static_cast<size_t>(place.coreStart),
                                                      static_cast<size_t>(place.coreEnd - place.coreStart))
                                              .c_str(),
                                          segtext::MemberText(m_segId, "shown"));
    return true;
}

// All three ranges are set to the span found. Only an Exact or Blanks match is taken as written,
// and only such a match has its outer range widened over the recorded lead and trail.
bool CWordEditor::FindByText(const std::wstring& text, Place& place)
{
    SegmentSpan span;
    if (!LocateSegment(text, StoredSegmentOf(m_segId), span))
        return false;
    place.coreStart = place.start = place.outerStart = span.start;
    place.coreEnd = place.end = place.outerEnd = span.end;
    place.byBookmark = false;
    place.asWritten = span.kind == SegmentSpan::Kind::Exact || span.kind == SegmentSpan::Kind::Blanks;
    if (place.asWritten)
    {
        segtext::WidenOverEdges(text, place.outerStart, place.outerEnd,
                                Wide(segtext::MemberText(m_segId, "lead")),
                                Wide(segtext::MemberText(m_segId, "trail")));
    }
    LOG_INFO << L"the segment is found by its text";
    return true;
}

bool CWordEditor::IsSegmentPresent()
{
    Place place;
    return IdentifySeg(place);
}

// True when the new segment differs from what the identifier records. An HTML segment is checked
// only against htmlMd5, so against a plain-text identifier it counts as changed. Digests are
// compared without letter case. An identifier without txtMd5 is compared by its stored text, also
// without case. A segment with neither html nor txt counts as changed.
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
    return ParseID(segmentId);
}

// Returns 1 for changed. After a successful parse the segment stays in m_custMailSeg, where
// GenerateID reads it. An unchanged segment still gives 1 when it cannot be found or the document
// no longer shows it as written.
int CWordEditor::IsInviteChanged(const CMyString& segment)
{
    CAutoFunTrace trace(L"CWordEditor::IsInviteChanged");
    if (!segtext::ParseObject(segment, m_custMailSeg))
        return 1;
    if (IsSegmentChanged(m_custMailSeg))
        return 1;
    Place place;
    return IdentifySeg(place) && place.asWritten ? 0 : 1;
}
