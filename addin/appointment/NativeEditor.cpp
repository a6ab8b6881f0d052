// The plain-body editor.
#include "addin/appointment/NativeEditor.h"

#include "addin/appointment/SegmentText.h"
#include "platform/host/HostObjectModel.h"
#include "scheduler/records/JsonText.h"
#include "support/Clipboard.h"
#include "support/Log.h"

#include <cstdlib>
#include <vector>

namespace
{
using Place = CNativeEditor::Place;

bool IsBlankChar(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

std::vector<long> Occurrences(const std::wstring& text, const std::wstring& part)
{
    std::vector<long> found;
    if (part.empty())
        return found;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1))
        found.push_back(static_cast<long>(at));
    return found;
}

// The first and the last line of a text that starts and ends with a non-blank, each without the
// spaces and tabs around it; false for a single line.
bool FirstAndLastLine(const std::wstring& core, std::wstring& head, std::wstring& tail)
{
    const size_t firstBreak = core.find_first_of(L"\r\n");
    if (firstBreak == std::wstring::npos)
        return false;
    const size_t lastBreak = core.find_last_of(L"\r\n");
    auto trimmed = [](const std::wstring& line) {
        const size_t first = line.find_first_not_of(L" \t");
        const size_t last = line.find_last_not_of(L" \t");
        return first == std::wstring::npos ? std::wstring() : line.substr(first, last - first + 1);
    };
    head = trimmed(core.substr(0, firstBreak));
    tail = trimmed(core.substr(lastBreak + 1));
    return !head.empty() && !tail.empty();
}

const Place* Nearest(const std::vector<Place>& candidates, long hint)
{
    if (candidates.empty())
        return nullptr;
    if (hint < 0)
        return &candidates.back();
    const Place* best = &candidates.front();
    for (const Place& candidate : candidates)
        if (std::labs(candidate.start - hint) <= std::labs(best->start - hint))
            best = &candidate;
    return best;
}
} // namespace

CNativeEditor::CNativeEditor(IDispatch* item)
{
    CAutoFunTrace trace(L"CNativeEditor::CNativeEditor");
    if (item)
        item->QueryInterface(hostmodel::IID_AppointmentItem, reinterpret_cast<void**>(&m_spItem));
    m_attachments.Init(item, 0, 0);
}

CNativeEditor::~CNativeEditor()
{
    CAutoFunTrace trace(L"CNativeEditor::~CNativeEditor");
}

bool CNativeEditor::FindStoredText(const std::wstring& body, const std::wstring& stored, long hint,
                                   Place& place)
{
    size_t coreStart = 0;
    while (coreStart < stored.size() && IsBlankChar(stored[coreStart]))
        ++coreStart;
    if (coreStart == stored.size())
        return false;
    size_t coreEnd = stored.size();
    while (IsBlankChar(stored[coreEnd - 1]))
        --coreEnd;
    const std::wstring core = stored.substr(coreStart, coreEnd - coreStart);
    const std::wstring before = stored.substr(0, coreStart);
    const std::wstring after = stored.substr(coreEnd);

    std::vector<Place> candidates;
    for (long at : Occurrences(body, stored))
        candidates.push_back(Place{at, at + static_cast<long>(stored.size())});
    // Without its exact text: its blanks around it go with it only where they still stand.
    auto addWidened = [&](long start, long end) {
        Place candidate{start, end};
        segtext::WidenOverEdges(body, candidate.start, candidate.end, before, after);
        candidates.push_back(candidate);
    };
    if (candidates.empty())
    {
        for (long at : Occurrences(body, core))
            addWidened(at, at + static_cast<long>(core.size()));
    }
    std::wstring head;
    std::wstring tail;
    if (candidates.empty() && FirstAndLastLine(core, head, tail))
    {
        for (long at : Occurrences(body, head))
        {
            const size_t tailAt = body.find(tail, static_cast<size_t>(at) + head.size());
            if (tailAt != std::wstring::npos)
                addWidened(at, static_cast<long>(tailAt + tail.size()));
        }
    }
    const Place* chosen = Nearest(candidates, hint);
    if (!chosen)
        return false;
    place = *chosen;
    return true;
}

bool CNativeEditor::ReadBody(std::wstring& body) const
{
    return segtext::ReadTextProperty(m_spItem, L"Body", body);
}

void CNativeEditor::WriteBody(const std::wstring& body)
{
    segtext::WriteTextProperty(m_spItem, L"Body", body);
}

CMyString CNativeEditor::GetSegmentText(const CMyString& segment)
{
    Json::Value parsed;
    segtext::ParseObject(segment, parsed);
    return segtext::MemberText(parsed, "txt");
}

int CNativeEditor::ParseID(const CMyString& segmentId, CMyString& text, long& hint)
{
    CAutoFunTrace trace(L"CNativeEditor::ParseID");
    Json::Value parsed;
    hint = -1;
    if (!segtext::ParseObject(segmentId, parsed))
        return 0;
    text = segtext::MemberText(parsed, "txt");
    int at = -1;
    if (const Json::Value* member = FindMember(parsed, "at"))
        ReadInt(*member, at);
    hint = at;
    return 1;
}

int CNativeEditor::GenerateID(const CMyString& text, long at)
{
    CAutoFunTrace trace(L"CNativeEditor::GenerateID");
    Json::Value id(Json::objectValue);
    id["txt"] = segtext::JsonString(text);
    if (at >= 0)
        id["at"] = static_cast<Json::Int>(at);
    m_segId = WriteCompactJsonText(id);
    return 1;
}

int CNativeEditor::GetContent(std::wstring& body) const
{
    CAutoFunTrace trace(L"CNativeEditor::GetContent");
    return ReadBody(body) ? 1 : 0;
}

bool CNativeEditor::IdentifySeg(const CMyString& segmentId, Place& place, std::wstring& body) const
{
    CAutoFunTrace trace(L"CNativeEditor::IdentifySeg");
    CMyString stored;
    long hint = -1;
    if (!m_spItem || !ParseID(segmentId, stored, hint) || !ReadBody(body))
        return false;
    return FindStoredText(body, stored.GetString(), hint, place);
}

bool CNativeEditor::IsSegmentWritten()
{
    CMyString stored;
    long hint = -1;
    return ParseID(m_segId, stored, hint) && !segtext::IsBlank(stored.GetString());
}

int CNativeEditor::Append(const CMyString& segment)
{
    CAutoFunTrace trace(L"CNativeEditor::Append");
    if (!m_spItem)
        return 0;
    const CMyString text = GetSegmentText(segment);
    if (segtext::IsBlank(text.GetString()))
        return GenerateID(text, -1);
    std::wstring body;
    if (!GetContent(body))
        return 0;
    int start = static_cast<int>(body.size());
    body += text.GetString();
    int end = static_cast<int>(body.size());
    WriteBody(body);
    m_attachments.UpdateMineField(start, end);
    return GenerateID(text, static_cast<long>(body.size()) - text.GetLength());
}

int CNativeEditor::Init(const CMyString& segmentId)
{
    CAutoFunTrace trace(L"CNativeEditor::Init");
    if (!m_spItem)
        return 0;
    m_segId = segmentId;
    return 1;
}

int CNativeEditor::Update(const CMyString& segment)
{
    CAutoFunTrace trace(L"CNativeEditor::Update");
    if (!m_spItem)
        return 0;
    if (!IsSegmentWritten())
        return Append(segment);
    const CMyString text = GetSegmentText(segment);
    Place place;
    std::wstring body;
    if (!IdentifySeg(m_segId, place, body))
        return ReplaceLostSegment(segment);
    const std::wstring old =
        body.substr(static_cast<size_t>(place.start), static_cast<size_t>(place.end - place.start));
    if (segtext::IsSameText(old.c_str(), text))
        return 1;
    // A segment without text takes the old one out of the body.
    body.replace(static_cast<size_t>(place.start), old.size(),
                 segtext::IsBlank(text.GetString()) ? L"" : text.GetString());
    WriteBody(body);
    return GenerateID(text, place.start);
}

int CNativeEditor::Remove()
{
    CAutoFunTrace trace(L"CNativeEditor::Remove");
    Place place;
    std::wstring body;
    if (!IsSegmentWritten() || !IdentifySeg(m_segId, place, body))
        return 0;
    body.erase(static_cast<size_t>(place.start), static_cast<size_t>(place.end - place.start));
    WriteBody(body);
    return 1;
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
    if (m_spItem)
        WriteBody(std::wstring());
}

int CNativeEditor::IsInviteChanged(const CMyString& segment)
{
    CAutoFunTrace trace(L"CNativeEditor::IsInviteChanged");
    Place place;
    std::wstring body;
    if (!IdentifySeg(m_segId, place, body))
        return 1;
    const std::wstring old =
        body.substr(static_cast<size_t>(place.start), static_cast<size_t>(place.end - place.start));
    return segtext::IsSameText(old.c_str(), GetSegmentText(segment)) ? 0 : 1;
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
    Place place;
    std::wstring body;
    if (!IdentifySeg(segmentId, place, body))
        return CopyAllContentToClipboard();
    return CClipboardText::Write(
               body.substr(static_cast<size_t>(place.start), static_cast<size_t>(place.end - place.start)))
               ? 1
               : 0;
}
