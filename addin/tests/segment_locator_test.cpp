// Finding a written invitation in a body's text, case by case: exactly, with other blanks, by its
// lines with some of them edited, by the meeting's own texts, and never with the user's text inside
// the span.
#include <gtest/gtest.h>

#include "addin/appointment/SegmentLocator.h"
#include "support/MyString.h"

namespace
{
// The invitation as it was stored for the second test: four CRLF-separated lines. The link is on
// the first line, and the ID is written with blanks on the last.
const std::wstring kInvitation =
    L"Join: https://m.example/j/81000000001\r\nPassword: 9\r\nDial: +1 555 0100\r\nMeeting ID: 810 0000 0001";
// The meeting's own texts, the link and the key, passed to the second test's rows that may accept
// an edited invitation.
const std::vector<std::wstring> kMarkers = {L"https://m.example/j/81000000001", L"81000000001"};

// Span offsets are [start, end) in the body. In the first row the 16 stored characters begin after
// "ab\r\n" at 4 and end at 20. Exact is a verbatim match, where stored leading and trailing blanks
// may be missing ("abSEG!" gives 2 to 5). Blanks means only whitespace differs. Lines means the
// first and last stored lines bound the span and the middle is edited or gone. In "a HEAD
// x\r\nmid\r\nTAIL b TAIL" the span ends at the first TAIL, at 19.
TEST(SegmentLocatorTest, FindsTheWrittenTextNearestWhereItWasWritten)
{
    struct Case
    {
        const wchar_t* what;
        std::wstring body;
        std::wstring stored;
        // Where the text was written before, or -1. Among two exact matches, hint 1 picks the one
        // at 0; without a hint the last, at 6, wins.
        long hint;
        long start; // -1: not found
        // One past the last character of the span; not checked when start is -1.
        long end;
        SegmentSpan::Kind kind;
    };
    using Kind = SegmentSpan::Kind;
    const Case cases[] = {
        {L"exact", L"ab\r\nSEG one\r\nSEG two\r\ncd", L"SEG one\r\nSEG two", -1, 4, 20, Kind::Exact},
        {L"exact, twice, no hint: the last", L"X1 Y1 X1 Y1", L"X1 Y1", -1, 6, 11, Kind::Exact},
        {L"exact, twice, hint: the nearest", L"X1 Y1 X1 Y1", L"X1 Y1", 1, 0, 5, Kind::Exact},
        {L"blanks around it where they stand", L"ab\r\n\tSEG\r\n", L"\r\n\tSEG\r\n", -1, 2, 10, Kind::Exact},
        {L"exact: the user's break before it stays", L"ab\r\n\r\nSEG\r\n", L"\r\nSEG\r\n", -1, 4, 11, Kind::Exact},
        {L"blanks around it gone", L"abSEG!", L"\r\nSEG\r\n", -1, 2, 5, Kind::Exact},
        {L"other blanks inside", L"xx SEG  one\n\n\tSEG two yy", L"SEG one\r\nSEG two", -1, 3, 21, Kind::Blanks},
        {L"first to last line, the middle edited", L"a HEAD x\r\nmid\r\nTAIL b TAIL", L"HEAD x\r\nold\r\nTAIL",
         -1, 2, 19, Kind::Lines},
        {L"first to last line, with its own break after it", L"u\r\nHEAD\r\nmid\r\nTAIL\r\nv",
         L"HEAD\r\nold\r\nTAIL\r\n", -1, 3, 20, Kind::Lines},
        {L"a middle line deleted", L"u\r\nHEAD\r\nTAIL\r\nv", L"HEAD\r\nold\r\nTAIL", -1, 3, 13, Kind::Lines},
        {L"last line before the first", L"TAIL HEAD", L"HEAD\r\nTAIL", -1, -1, 0, Kind::Exact},
        {L"two lines added in the middle", L"HEAD\r\nmine\r\nmore\r\nTAIL", L"HEAD\r\nold\r\nTAIL", -1, -1, 0,
         Kind::Exact},
        {L"nothing but blanks", L"a \r\n b", L" \r\n ", -1, -1, 0, Kind::Exact},
        {L"empty", L"abc", L"", -1, -1, 0, Kind::Exact},
    };
    for (const Case& c : cases)
    {
        SegmentSpan span;
        // Each row passes no markers, so only the stored text and the hint decide.
        const bool found = LocateSegment(c.body, StoredSegment{c.stored, {}, c.hint}, span);
        EXPECT_EQ(c.start >= 0, found) << CMyString(c.what).ToUtf8();
        if (found && c.start >= 0)
        {
            EXPECT_EQ(c.start, span.start) << CMyString(c.what).ToUtf8();
            EXPECT_EQ(c.end, span.end) << CMyString(c.what).ToUtf8();
            EXPECT_EQ(static_cast<int>(c.kind), static_cast<int>(span.kind)) << CMyString(c.what).ToUtf8();
        }
    }
}

// The body is the user's text before, the invitation as edited, and the user's text after. A run
// of unedited lines is accepted only when markers are given, as row four shows. The span must not
// reach into the user's text, even when that text holds a copy of the first line. When the first
// and last lines are both edited, the middle lines alone are not found.
TEST(SegmentLocatorTest, EditedEndLinesStayAndTheMeetingsOwnLinesAreFound)
{
    struct Case
    {
        const wchar_t* what;
        std::wstring before;
        std::wstring invitation; // as the user left it
        std::wstring after;
        std::vector<std::wstring> markers;
        std::wstring found; // the text of the span; empty: not found
    };
    const Case cases[] = {
        {L"first line edited", L"Agenda\r\n",
         L"Join here: https://m.example/j/81000000001!\r\nPassword: 9\r\nDial: +1 555 0100\r\nMeeting ID: 810 0000 0001",
         L"\r\nBye", kMarkers, L"Password: 9\r\nDial: +1 555 0100\r\nMeeting ID: 810 0000 0001"},
        {L"first and last lines edited", L"Agenda\r\n",
         L"Join (mine)\r\nPassword: 9\r\nDial: +1 555 0100\r\nMeeting ID: mine", L"", kMarkers, L""},
        {L"last line edited, the link holds it", L"",
         L"Join: https://m.example/j/81000000001\r\nPassword: 9\r\nDial: +1 555 0100\r\nMeeting ID: (call me)",
         L"\r\nBye", kMarkers, L"Join: https://m.example/j/81000000001\r\nPassword: 9\r\nDial: +1 555 0100"},
        {L"without the meeting's own texts a partial run is not enough", L"Agenda\r\n",
         L"Join here!\r\nPassword: 9\r\nDial: +1 555 0100\r\nMeeting ID: 810 0000 0001", L"", {}, L""},
        {L"the user's copy of the first line stays",
         L"Join: https://m.example/j/81000000001\r\n",
         L"Join (edited)\r\nPassword: 9\r\nDial: +1 555 0100\r\nMeeting ID: 810 0000 0001", L"", kMarkers,
         L"Password: 9\r\nDial: +1 555 0100\r\nMeeting ID: 810 0000 0001"},
        {L"a single line of it in the user's text is not it", L"Password: 9\r\nMeeting ID: 810 0000 0001 x\r\n",
         L"all rewritten", L"", kMarkers, L""},
    };
    for (const Case& c : cases)
    {
        const std::wstring body = c.before + c.invitation + c.after;
        SegmentSpan span;
        const bool found = LocateSegment(body, StoredSegment{kInvitation, c.markers, -1}, span);
        EXPECT_EQ(!c.found.empty(), found) << CMyString(c.what).ToUtf8();
        if (!found || c.found.empty())
            continue;
        // Compares the span's text, not just its offsets, with the expected lines.
        EXPECT_EQ(c.found, body.substr(static_cast<size_t>(span.start), static_cast<size_t>(span.end - span.start)))
            << CMyString(c.what).ToUtf8();
        // The span must start no earlier than the invitation and end no later than its end.
        // Neither side of the user's text may be taken.
        EXPECT_GE(span.start, static_cast<long>(c.before.size())) << CMyString(c.what).ToUtf8();
        EXPECT_LE(span.end, static_cast<long>(c.before.size() + c.invitation.size())) << CMyString(c.what).ToUtf8();
    }
}

} // namespace
