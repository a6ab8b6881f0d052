// Finding a written invitation in a body's text.
#include "addin/appointment/SegmentLocator.h"

#include "addin/appointment/SegmentText.h"
#include "records/JsonText.h"

#include <algorithm>
#include <cstdlib>

namespace
{
bool IsBlankChar(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

bool IsLineBreak(wchar_t c)
{
    return c == L'\r' || c == L'\n';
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

// A text without its blanks, and where each character kept stood.
struct Squeezed
{
    std::wstring text;
    std::vector<long> at;
};

Squeezed Squeeze(const std::wstring& text, size_t from = 0, size_t to = std::wstring::npos)
{
    Squeezed squeezed;
    to = std::min(to, text.size());
    for (size_t i = from; i < to; ++i)
    {
        if (!IsBlankChar(text[i]))
        {
            squeezed.text += text[i];
            squeezed.at.push_back(static_cast<long>(i));
        }
    }
    return squeezed;
}

// A line that is not blank: its characters without blanks and where they stand.
std::vector<Squeezed> Lines(const std::wstring& text)
{
    std::vector<Squeezed> lines;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = start;
        while (end < text.size() && !IsLineBreak(text[end]))
            ++end;
        Squeezed line = Squeeze(text, start, end);
        if (!line.text.empty())
            lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

bool EndsWith(const std::wstring& text, const std::wstring& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool StartsWith(const std::wstring& text, const std::wstring& head)
{
    return text.compare(0, head.size(), head) == 0;
}

struct Candidate
{
    SegmentSpan span;
    int matched = 0;
};

// Better: the kind found earlier in the order of trust, then more of its lines, then nearer where it
// was written (later when that is unknown).
bool IsBetter(const Candidate& a, const Candidate& b, long hint)
{
    if (a.span.kind != b.span.kind)
        return a.span.kind < b.span.kind;
    if (a.matched != b.matched)
        return a.matched > b.matched;
    if (hint < 0)
        return a.span.start > b.span.start;
    return std::labs(a.span.start - hint) < std::labs(b.span.start - hint);
}

bool PickBest(const std::vector<Candidate>& candidates, long hint, SegmentSpan& span)
{
    const Candidate* best = nullptr;
    for (const Candidate& candidate : candidates)
        if (!best || IsBetter(candidate, *best, hint))
            best = &candidate;
    if (!best)
        return false;
    span = best->span;
    return true;
}

// The text without the blanks around it, and those blanks.
struct Edges
{
    std::wstring before;
    std::wstring core;
    std::wstring after;
};

Edges SplitEdges(const std::wstring& stored)
{
    size_t coreStart = 0;
    while (coreStart < stored.size() && IsBlankChar(stored[coreStart]))
        ++coreStart;
    size_t coreEnd = stored.size();
    while (coreEnd > coreStart && IsBlankChar(stored[coreEnd - 1]))
        --coreEnd;
    return Edges{stored.substr(0, coreStart), stored.substr(coreStart, coreEnd - coreStart), stored.substr(coreEnd)};
}

// Steps 1 and 2: the whole text, exactly or with other blanks.
void FindWholeText(const std::wstring& body, const std::wstring& stored, std::vector<Candidate>& found)
{
    const Edges edges = SplitEdges(stored);
    const std::wstring& core = edges.core;
    const std::wstring& before = edges.before;
    const std::wstring& after = edges.after;
    auto add = [&](long start, long end, SegmentSpan::Kind kind) {
        Candidate candidate;
        candidate.span = SegmentSpan{start, end, kind};
        segtext::WidenOverEdges(body, candidate.span.start, candidate.span.end, before, after);
        found.push_back(candidate);
    };
    for (long at : Occurrences(body, stored))
        found.push_back(Candidate{SegmentSpan{at, at + static_cast<long>(stored.size()), SegmentSpan::Kind::Exact}});
    if (!found.empty())
        return;
    for (long at : Occurrences(body, core))
        add(at, at + static_cast<long>(core.size()), SegmentSpan::Kind::Exact);
    if (!found.empty())
        return;
    const Squeezed squeezedBody = Squeeze(body);
    const std::wstring squeezedCore = Squeeze(core).text;
    for (long at : Occurrences(squeezedBody.text, squeezedCore))
    {
        const size_t last = static_cast<size_t>(at) + squeezedCore.size() - 1;
        add(squeezedBody.at[static_cast<size_t>(at)], squeezedBody.at[last] + 1, SegmentSpan::Kind::Blanks);
    }
}

bool HoldsMarker(const std::wstring& line, const std::vector<std::wstring>& markers)
{
    for (const std::wstring& marker : markers)
    {
        const std::wstring squeezed = Squeeze(marker).text;
        if (!squeezed.empty() && line.find(squeezed) != std::wstring::npos)
            return true;
    }
    return false;
}

// Steps 3 and 4: runs of the stored lines. A run starts with a body line that ends with one of the
// stored lines (the user's text may stand before it on that line) and goes on over the following
// stored lines, past one line edited in place of one of them or one of them deleted, and may end
// with a body line that starts with the next stored line.
void FindLineRuns(const std::wstring& body, const StoredSegment& stored, std::vector<Candidate>& found)
{
    const std::vector<Squeezed> own = Lines(stored.text);
    const std::vector<Squeezed> lines = Lines(body);
    const size_t n = own.size();
    const size_t m = lines.size();
    if (n < 2)
        return;
    for (size_t i = 0; i < m; ++i)
    {
        for (size_t a = 0; a < n; ++a)
        {
            if (!EndsWith(lines[i].text, own[a].text))
                continue;
            size_t j = i;
            size_t k = a;
            int matched = 1;
            bool marker = HoldsMarker(own[a].text, stored.markers);
            long end = lines[i].at.back() + 1;
            auto take = [&](size_t line, size_t ownLine) {
                j = line;
                k = ownLine;
                ++matched;
                marker = marker || HoldsMarker(own[k].text, stored.markers);
                end = lines[j].at.back() + 1;
            };
            for (;;)
            {
                if (j + 1 < m && k + 1 < n && lines[j + 1].text == own[k + 1].text)
                    take(j + 1, k + 1);
                else if (j + 2 < m && k + 2 < n && lines[j + 2].text == own[k + 2].text)
                    take(j + 2, k + 2);
                else if (j + 1 < m && k + 2 < n && lines[j + 1].text == own[k + 2].text)
                    take(j + 1, k + 2);
                else
                    break;
            }
            // The user's text may follow the last line on the same line.
            for (size_t step = 1; step <= 2; ++step)
            {
                if (j + step < m && k + step < n && StartsWith(lines[j + step].text, own[k + step].text))
                {
                    take(j + step, k + step);
                    end = lines[j].at[own[k].text.size() - 1] + 1;
                    break;
                }
            }
            const bool whole = a == 0 && k == n - 1;
            if (matched < 2 || (!whole && !marker))
                continue;
            Candidate candidate;
            const size_t startIndex = lines[i].text.size() - own[a].text.size();
            candidate.span = SegmentSpan{lines[i].at[startIndex], end,
                                         whole ? SegmentSpan::Kind::Lines : SegmentSpan::Kind::Markers};
            candidate.matched = matched;
            // From its first to its last line: the blanks written around it go with it where they
            // still stand.
            if (whole)
            {
                const Edges edges = SplitEdges(stored.text);
                segtext::WidenOverEdges(body, candidate.span.start, candidate.span.end, edges.before, edges.after);
            }
            found.push_back(candidate);
        }
    }
}
} // namespace

bool LocateSegment(const std::wstring& body, const StoredSegment& stored, SegmentSpan& span)
{
    if (segtext::IsBlank(stored.text))
        return false;
    std::vector<Candidate> found;
    FindWholeText(body, stored.text, found);
    if (found.empty())
        FindLineRuns(body, stored, found);
    return PickBest(found, stored.hint, span);
}

StoredSegment StoredSegmentOf(const Json::Value& segmentId)
{
    StoredSegment stored;
    stored.text = (segtext::HasMember(segmentId, "shown") ? segtext::MemberText(segmentId, "shown")
                                                          : segtext::MemberText(segmentId, "txt"))
                      .GetString();
    stored.markers = SegmentMarkers(segmentId);
    int at = -1;
    if (const Json::Value* member = FindMember(segmentId, "at"))
        ReadInt(*member, at);
    stored.hint = at;
    return stored;
}

void PutMarkersAndPlace(Json::Value& segmentId, const std::vector<std::wstring>& markers, long at)
{
    Json::Value list(Json::arrayValue);
    for (const std::wstring& marker : markers)
        list.append(segtext::JsonString(marker.c_str()));
    segmentId["markers"] = list;
    if (at >= 0)
        segmentId["at"] = static_cast<Json::Int>(at);
}

std::vector<std::wstring> SegmentMarkers(const Json::Value& segment)
{
    std::vector<std::wstring> markers;
    const Json::Value* list = FindMember(segment, "markers");
    if (!list || !list->isArray())
        return markers;
    for (const Json::Value& item : *list)
    {
        CMyString text;
        if (ReadString(item, text) && !segtext::IsBlank(text.GetString()))
            markers.push_back(text.GetString());
    }
    return markers;
}
