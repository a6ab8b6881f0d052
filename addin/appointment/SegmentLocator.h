#pragma once

// Finds an invitation written earlier in a body's text, leniently and safely, for both body
// editors. What was written is known by its text (as the body showed it), the meeting's own unique
// texts (its join link and meeting number) and where it was written. In order:
//
//   1. its exact text (with the blanks around it where they still stand);
//   2. its text with blanks, tabs and line breaks differing;
//   3. its lines: a run of the body's lines from its first line to its last line, where the lines
//      between are its own lines or stand one for one in place of them (the user edited them);
//   4. a run of at least two of its own lines that holds one of the meeting's unique texts (the
//      user edited its first or last lines, which stay in the body).
//
// Every span found starts and ends with text the system wrote; the user's text around it is never
// part of it. Of several spans of the same kind, the one with the most of its lines wins, then the
// one nearest where it was written (the last one when that is unknown).

#include <string>
#include <vector>

#include <json/value.h>

struct StoredSegment
{
    // The segment's text as the body showed it when it was written.
    std::wstring text;
    // The meeting's own texts (join link, meeting number); may be empty.
    std::vector<std::wstring> markers;
    // Where it was written; -1 when unknown.
    long hint = -1;
};

struct SegmentSpan
{
    enum class Kind
    {
        Exact,
        Blanks,
        Lines,
        Markers,
    };
    long start = 0;
    long end = 0;
    Kind kind = Kind::Exact;
};

// False when the text holds nothing that can be taken for the segment with confidence (and for a
// segment of nothing but blanks).
bool LocateSegment(const std::wstring& body, const StoredSegment& stored, SegmentSpan& span);

// Identifier members both editors write and read: "shown" (the text as the body showed it; "txt"
// stands in for it in identifiers without it), "markers" and "at".
StoredSegment StoredSegmentOf(const Json::Value& segmentId);
void PutMarkersAndPlace(Json::Value& segmentId, const std::vector<std::wstring>& markers, long at);
// The meeting's own texts a segment (CustMailSeg) carries in its "markers".
std::vector<std::wstring> SegmentMarkers(const Json::Value& segment);
