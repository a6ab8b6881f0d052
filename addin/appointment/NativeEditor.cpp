// The plain-body editor.
#include "addin/appointment/NativeEditor.h"

#include "addin/appointment/SegmentText.h"
#include "platform/host/HostObjectModel.h"
#include "records/JsonText.h"
#include "support/Clipboard.h"
#include "support/Log.h"

#include <cstdlib>
#include <vector>

namespace
{
// The characters of the body that the span covers.
std::wstring TextAt(const std::wstring& body, const SegmentSpan& place)
{
    // The span is the half-open range [start, end): for start 5 and end 9 the four characters at
    // 5, 6, 7 and 8 come back.
    return body.substr(static_cast<size_t>(place.start), static_cast<size_t>(place.end - place.start));
}
} // namespace

CNativeEditor::CNativeEditor(IDispatch* item)
{
    CAutoFunTrace trace(L"CNativeEditor::CNativeEditor");
    // When the item is null or lacks the appointment interface, m_spItem stays null, and the
    // methods that check it return their failure value before touching the body.
    if (item)
        item->QueryInterface(hostmodel::IID_AppointmentItem, reinterpret_cast<void**>(&m_spItem));
    m_attachments.Init(item, 0, 0);
}

CNativeEditor::~CNativeEditor()
{
    CAutoFunTrace trace(L"CNativeEditor::~CNativeEditor");
}

bool CNativeEditor::ReadBody(std::wstring& body) const
{
    // Every body change goes through this read and WriteBody. Each call reads the whole "Body"
    // text again, so a span found earlier only holds for the body read with it.
    return segtext::ReadTextProperty(m_spItem, L"Body", body);
}

bool CNativeEditor::WriteBody(const std::wstring& body)
{
    // Only a failed write is logged. Callers turn the false into kSegmentFailed or 0.
    if (segtext::WriteTextProperty(m_spItem, L"Body", body))
        return true;
    LOG_ERROR << L"cannot write the body";
    return false;
}

CMyString CNativeEditor::GetSegmentText(const CMyString& segment)
{
    // The parse result is not checked, so the text comes from the "txt" member of whatever the
    // parse left in `parsed`.
    Json::Value parsed;
    segtext::ParseObject(segment, parsed);
    return segtext::MemberText(parsed, "txt");
}

bool CNativeEditor::ParseID(const CMyString& segmentId, StoredSegment& stored)
{
    CAutoFunTrace trace(L"CNativeEditor::ParseID");
    Json::Value parsed;
    if (!segtext::ParseObject(segmentId, parsed))
        return false;
    stored = StoredSegmentOf(parsed);
    return true;
}

// Copies the segment's markers into the identifier, so the locator can find the text again after
// the user edits the lines around it. The new identifier replaces m_segId, which IsSegmentWritten,
// Update, Remove and IsInviteChanged all read. The result is always 1.
int CNativeEditor::GenerateID(const CMyString& text, const CMyString& segment, long at)
{
    CAutoFunTrace trace(L"CNativeEditor::GenerateID");
    Json::Value parsed;
    segtext::ParseObject(segment, parsed);
    Json::Value id(Json::objectValue);
    id["editor"] = "plain";
    id["txt"] = segtext::JsonString(text);
    PutMarkersAndPlace(id, SegmentMarkers(parsed), at);
    m_segId = WriteCompactJsonText(id);
    return 1;
}

int CNativeEditor::GetContent(std::wstring& body) const
{
    CAutoFunTrace trace(L"CNativeEditor::GetContent");
    return ReadBody(body) ? 1 : 0;
}

bool CNativeEditor::IdentifySeg(const CMyString& segmentId, SegmentSpan& place, std::wstring& body) const
{
    CAutoFunTrace trace(L"CNativeEditor::IdentifySeg");
    StoredSegment stored;
    // A null item, an identifier that does not parse and an unreadable body all fail before any
    // search is made.
    if (!m_spItem || !ParseID(segmentId, stored) || !ReadBody(body))
        return false;
    return LocateSegment(body, stored, place);
}

int CNativeEditor::FindWrittenSegment(std::wstring& body, SegmentSpan& place) const
{
    StoredSegment stored;
    if (!ReadBody(body))
        return kSegmentFailed;
    // An unreadable body reports kSegmentFailed. A bad identifier or text that is no longer in the
    // body reports kSegmentNotFound, so Update can append it again.
    if (!ParseID(m_segId, stored) || !LocateSegment(body, stored, place))
        return kSegmentNotFound;
    return kSegmentDone;
}

bool CNativeEditor::IsSegmentWritten()
{
    Json::Value parsed;
    // Counts as written when the identifier parses and either its stored text is not blank or it
    // has a non-empty "bookmark" member.
    return segtext::ParseObject(m_segId, parsed) &&
           (!segtext::IsBlank(StoredSegmentOf(parsed).text) || !segtext::MemberText(parsed, "bookmark").IsEmpty());
}

bool CNativeEditor::IsSegmentPresent()
{
    SegmentSpan place;
    std::wstring body;
    return IdentifySeg(m_segId, place, body);
}

int CNativeEditor::Append(const CMyString& segment)
{
    CAutoFunTrace trace(L"CNativeEditor::Append");
    if (!m_spItem)
        return 0;
    const CMyString text = GetSegmentText(segment);
    // A blank text writes nothing to the body but still records an identifier, with -1 as the
    // place.
    if (segtext::IsBlank(text.GetString()))
        return GenerateID(text, segment, -1);
    std::wstring body;
    if (!GetContent(body))
        return 0;
    // The segment's range is the old body length up to the new one. For a 10-character body and a
    // 5-character text, start is 10, end is 15 and the identifier records 10.
    int start = static_cast<int>(body.size());
    body += text.GetString();
    int end = static_cast<int>(body.size());
    if (!WriteBody(body))
        return 0;
    const long at = start;
    // The attachments are moved only after the body was written.
    m_attachments.MoveAttachmentsToRangeStart(start, end);
    return GenerateID(text, segment, at);
}

int CNativeEditor::Init(const CMyString& segmentId)
{
    CAutoFunTrace trace(L"CNativeEditor::Init");
    if (!m_spItem)
        return 0;
    // The identifier is stored without being parsed or checked against the body.
    m_segId = segmentId;
    return 1;
}

int CNativeEditor::Update(const CMyString& segment)
{
    CAutoFunTrace trace(L"CNativeEditor::Update");
    if (!m_spItem)
        return kSegmentFailed;
    // Five outcomes. With nothing written yet, an append gives kSegmentDone. When the written
    // segment is gone from the body, an append gives kSegmentAdded. Equal text gives
    // kSegmentUnchanged. Otherwise the text is replaced in place.
    if (!IsSegmentWritten())
        return Append(segment) ? kSegmentDone : kSegmentFailed;
    const CMyString text = GetSegmentText(segment);
    SegmentSpan place;
    std::wstring body;
    const int found = FindWrittenSegment(body, place);
    if (found == kSegmentFailed)
        return kSegmentFailed;
    if (found == kSegmentNotFound)
        return Append(segment) ? kSegmentAdded : kSegmentFailed;
    const std::wstring old = TextAt(body, place);
    if (segtext::IsSameText(old.c_str(), text))
        return kSegmentUnchanged;
    // A segment without text takes the old one out of the body.
    body.replace(static_cast<size_t>(place.start), old.size(),
                 segtext::IsBlank(text.GetString()) ? L"" : text.GetString());
    if (!WriteBody(body))
        return kSegmentFailed;
    // The identifier keeps the old start but takes the new text, so the next search looks for what
    // was just written.
    GenerateID(text, segment, place.start);
    return kSegmentDone;
}

int CNativeEditor::Remove()
{
    CAutoFunTrace trace(L"CNativeEditor::Remove");
    if (!m_spItem)
        return kSegmentFailed;
    // Nothing written counts as removed.
    if (!IsSegmentWritten())
        return kSegmentDone;
    SegmentSpan place;
    std::wstring body;
    const int found = FindWrittenSegment(body, place);
    // kSegmentFailed and kSegmentNotFound are passed on unchanged.
    if (found != kSegmentDone)
        return found;
    body.erase(static_cast<size_t>(place.start), static_cast<size_t>(place.end - place.start));
    return WriteBody(body) ? kSegmentDone : kSegmentFailed;
}

int CNativeEditor::GetID(CMyString& segmentId)
{
    CAutoFunTrace trace(L"CNativeEditor::GetID");
    if (m_segId.IsEmpty())
        return 0;
    segmentId = m_segId;
    return 1;
}

void CNativeEditor::EraseAllContent()
{
    CAutoFunTrace trace(L"CNativeEditor::EraseAllContent");
    // Only the body is cleared. m_segId stays, so later searches for the segment report it not
    // found.
    if (m_spItem)
        WriteBody(std::wstring());
}

int CNativeEditor::IsInviteChanged(const CMyString& segment)
{
    CAutoFunTrace trace(L"CNativeEditor::IsInviteChanged");
    SegmentSpan place;
    std::wstring body;
    // A segment that cannot be found counts as changed.
    if (!IdentifySeg(m_segId, place, body))
        return 1;
    return segtext::IsSameText(TextAt(body, place).c_str(), GetSegmentText(segment)) ? 0 : 1;
}

int CNativeEditor::CopyAllContentToClipboard()
{
    std::wstring body;
    if (!ReadBody(body))
        return 0;
    return CClipboardText::Write(body) ? 1 : 0;
}

int CNativeEditor::CopyKivoSegmentToClipboard(const CMyString& segmentId)
{
    SegmentSpan place;
    std::wstring body;
    // When the segment cannot be found, the whole body is copied instead.
    if (!IdentifySeg(segmentId, place, body))
        return CopyAllContentToClipboard();
    return CClipboardText::Write(TextAt(body, place)) ? 1 : 0;
}
