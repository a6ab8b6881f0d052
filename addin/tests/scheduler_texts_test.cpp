// The scheduler proxy's texts: the location with join link and rooms, the room names, whether an
// appointment changed, the meeting-length limit, and the exact JSON sent to the scheduling
// component (meeting key, appointment with owner and invitees, invitation segment).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addin/appointment/SchedulerTexts.h"
#include "addin/tests/SchedulerProxyTestSupport.h"
#include "records/MeetingInfo.h"

namespace
{
using namespace addin_tests;

std::vector<CMyString> Names(std::initializer_list<const wchar_t*> names)
{
    return std::vector<CMyString>(names.begin(), names.end());
}

std::vector<std::wstring> Strings(const std::vector<CMyString>& texts)
{
    return std::vector<std::wstring>(texts.begin(), texts.end());
}

// One row of the first table. The room names are passed both as the current and as the previous
// rooms, so the rows test removing the old link and rooms that are unchanged.
struct LocationCase
{
    const wchar_t* location;
    // Empty when no link was written before; then nothing is cut from the location, as the first
    // five rows show.
    const wchar_t* oldLink;
    const wchar_t* newLink;
    std::vector<CMyString> names;
    const wchar_t* expected;
};

// Each row fixes the layout: the user's own words, one blank, the rooms joined by ';', one blank,
// then the link. So "Office" with R1, R2 and link L gives "Office R1;R2 L". With no rooms the two
// blanks stay ("Office  L"). With no words of the user's, their blank goes too ("R1 L", or just
// "L"). Blanks around the user's words and around the new link are trimmed first, so "  Office \t"
// with " L " gives "Office  L".
TEST(SchedulerTexts, BuildLocationPutsRoomsAndTheLinkAfterWhatTheUserWrote)
{
    // Traced row: in "Office OLDER OLD" only the whole word OLD is the old link. After cutting it,
    // "Office OLDER" gets a blank, the empty room list and a blank, then "NEW", giving "Office
    // OLDER  NEW".
    const LocationCase cases[] = {
        {L"Office", L"", L"L", Names({L"R1", L"R2"}), L"Office R1;R2 L"},
        {L"Office", L"", L"L", Names({}), L"Office  L"},
        {L"", L"", L"L", Names({}), L"L"},
        {L"", L"", L"L", Names({L"R1"}), L"R1 L"},
        {L"  Office \t", L"", L" L ", Names({}), L"Office  L"},
        // the old link goes, the user's words after it stay; the rooms written before are not doubled
        {L"Office R1;R2 OLD trailing", L"OLD", L"NEW", Names({L"R1", L"R2"}), L"Office trailing R1;R2 NEW"},
        // only the rooms go, each once, not the user's words between them nor a copy of them
        {L"R1 my words R2 OLD; R1 my words R2", L"OLD", L"NEW", Names({L"R1", L"R2"}),
         L"my words ; R1 my words R2 R1;R2 NEW"},
        // a room's name inside a word of the user's is not the room
        {L"R1x Office R1 OLD", L"OLD", L"NEW", Names({L"R1"}), L"R1x Office R1 NEW"},
        {L"Office OLDER OLD", L"OLD", L"NEW", Names({}), L"Office OLDER  NEW"},
        {L"Office  OLD", L"OLD", L"NEW", Names({}), L"Office  NEW"},
        // no new link: the old one and what followed it go, nothing is added
        {L"Office R1 OLD", L"OLD", L"", Names({L"R1"}), L"Office "},
        {L"OLD", L"OLD", L"", Names({}), L""},
        {L"Office", L"OLD", L"", Names({}), L"Office"},
        {L"", L"", L"", Names({L"R1"}), L""},
    };
    // A failing row prints its location and both links as UTF-8, so the row can be found among the
    // others.
    for (const LocationCase& c : cases)
    {
        EXPECT_EQ(std::wstring(c.expected),
                  BuildLocation(c.location, c.oldLink, c.newLink, c.names, c.names).GetString())
            << "location [" << std::string(CMyString(c.location).ToUtf8()) << "] old ["
            << CMyString(c.oldLink).ToUtf8() << "] new [" << CMyString(c.newLink).ToUtf8() << "]";
    }
}

// The previous names are the rooms written last time. Only that block of rooms is taken out before
// the current rooms are written. For example, "Office R1;R2 OLD" with previous R1, R2 and current
// R1 loses "R1;R2" and OLD, and is rebuilt as "Office R1 NEW". Without a new link the rooms are
// left standing, and only the old link and the blank before it go.
TEST(SchedulerTexts, RoomsWrittenBeforeGoWhenTheRoomsChange)
{
    const struct
    {
        const wchar_t* location;
        std::vector<CMyString> names;
        std::vector<CMyString> previous;
        const wchar_t* newLink;
        const wchar_t* expected;
    } cases[] = {
        // a room given up leaves no fragment behind
        {L"Office R1;R2 OLD", Names({L"R1"}), Names({L"R1", L"R2"}), L"NEW", L"Office R1 NEW"},
        {L"Office R1;R2 OLD", Names({}), Names({L"R1", L"R2"}), L"NEW", L"Office  NEW"},
        // a room added
        {L"Office R1 OLD", Names({L"R1", L"R2"}), Names({L"R1"}), L"NEW", L"Office R1;R2 NEW"},
        // no new link: the rooms stay where they were
        {L"Office R1;R2 OLD", Names({}), Names({L"R1", L"R2"}), L"", L"Office R1;R2"},
    };
    // Every row here has "OLD" as the link written before.
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(c.expected),
                  BuildLocation(c.location, L"OLD", c.newLink, c.names, c.previous).GetString())
            << CMyString(c.location).ToUtf8();
}

// Only an array is read, and only its elements that are objects with a string displayName, kept in
// array order. A top-level object, null, an empty text or text that is not JSON give no names. In
// the last row a number displayName, an object without one and a bare string are all skipped, and
// only the fourth element's name is kept.
TEST(SchedulerTexts, RoomNamesAreTheDisplayNameStringsInOrder)
{
    const struct
    {
        const wchar_t* rooms;
        std::vector<CMyString> expected;
    } cases[] = {
        {L"[\n   {\n      \"displayName\" : \"Room B\"\n   },\n   {\n      \"displayName\" : \"Room A\"\n   "
         L"}\n]\n",
         Names({L"Room B", L"Room A"})},
        {L"null\n", Names({})},
        {L"", Names({})},
        {L"not json", Names({})},
        {LR"({"displayName":"Room A"})", Names({})},
        {LR"([{"displayName":7},{"name":"x"},"Room C",{"displayName":"R\u00e4um"}])", Names({L"R\u00e4um"})},
    };
    for (const auto& c : cases)
    {
        // The list starts empty, so the comparison sees only what the parse produced.
        std::vector<CMyString> names;
        ParseRoomNames(c.rooms, names);
        EXPECT_EQ(Strings(c.expected), Strings(names)) << CMyString(c.rooms).ToUtf8();
    }
}

// With false, only the meeting members are compared: startTime, duration, recurrence,
// recurrenceState, timezone and subject. Members the current text leaves out do not count, as the
// reordered three-member row shows. With true, any difference in the text counts, even blanks or
// order. Values are compared exactly, so "s" differs from "S". An empty or unparsable current text
// is a change either way.
TEST(SchedulerTexts, AnAppointmentChangesByItsMeetingMembersOrByItsWholeTextAsTheProfileAsks)
{
    const wchar_t* base =
        LR"({"duration":"30","recurrence":false,"recurrenceState":"notRecurring","startTime":"100","subject":"S","timezone":"Z","location":"A"})";
    const struct
    {
        const wchar_t* current;
        bool byMembers;
        bool byWholeText;
    } cases[] = {
        {base, false, false},
        // only the location changed: not a meeting member
        {LR"({"duration":"30","recurrence":false,"recurrenceState":"notRecurring","startTime":"100","subject":"S","timezone":"Z","location":"B"})",
         false, true},
        // the same members written differently
        {LR"({ "subject" : "S", "startTime" : "100", "duration" : "30" })", false, true},
        {LR"({"startTime":"160"})", true, true},
        {LR"({"duration":"45"})", true, true},
        {LR"({"recurrence":true})", true, true},
        {LR"({"recurrenceState":"master"})", true, true},
        {LR"({"timezone":"W"})", true, true},
        {LR"({"subject":"s"})", true, true},
        {L"", true, true},
        {L"not json", true, true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.byMembers, IsApptInfoTextChanged(base, c.current, false))
            << CMyString(c.current).ToUtf8();
        EXPECT_EQ(c.byWholeText, IsApptInfoTextChanged(base, c.current, true))
            << CMyString(c.current).ToUtf8();
    }
    // An empty committed text means nothing was sent yet, so even the base text counts as changed.
    EXPECT_TRUE(IsApptInfoTextChanged(L"", base, false)) << "nothing committed yet";
}

// Only a string "duration" is read. Its leading number is taken after blanks and an optional sign,
// so " 90 min" reads as 90. 40 is at the limit and 41 is over it. A negative, non-numeric, empty,
// numeric-typed or missing duration, or text that is not JSON, does not exceed. A twenty-digit
// value still counts as over.
TEST(SchedulerTexts, OnlyADurationStringAboveFortyMinutesExceedsTheLimit)
{
    const struct
    {
        const wchar_t* apptInfo;
        bool exceeds;
    } cases[] = {
        {LR"({"duration":"40"})", false},
        {LR"({"duration":"41"})", true},
        {LR"({"duration":" 90 min"})", true},
        {LR"({"duration":"+41"})", true},
        {LR"({"duration":"-90"})", false},
        {LR"({"duration":"abc"})", false},
        {LR"({"duration":""})", false},
        {LR"({"duration":90})", false},
        {LR"({"subject":"x"})", false},
        {L"", false},
        {L"not json", false},
        {LR"({"duration":"99999999999999999999"})", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.exceeds, ExceedsMinutesLimit(c.apptInfo)) << CMyString(c.apptInfo).ToUtf8();
}

TEST(SchedulerTexts, TheMeetingKeyTextIsNullWithoutAKey)
{
    // An empty key gives JSON null. Both texts end with the newline the compact writer adds.
    EXPECT_EQ(std::wstring(L"null\n"), BuildKivoInfoText(L"").GetString());
    EXPECT_EQ(std::wstring(L"{\"meetingKey\":\"81000000001\"}\n"),
              BuildKivoInfoText(L"81000000001").GetString());
}

// Owner and invitees are parsed from their own texts and put into the appointment object. The
// result is written compactly with members sorted by name. An owner text that does not parse
// becomes "owner":null. An owner or invitees that parse to a non-array are left out, as the fourth
// row shows. Invitees that do not parse are left out too.
TEST(SchedulerTexts, TheAppointmentOfAMeetingCarriesOwnerAndInvitees)
{
    const wchar_t* appt = L"{\n   \"subject\" : \"Review\",\n   \"duration\" : \"30\"\n}\n";
    const struct
    {
        const wchar_t* owner;
        const wchar_t* invitees;
        const wchar_t* expected;
    } cases[] = {
        {L"[{\"smtp\":\"olive@example.com\"}]\n",
         L"[\n   {\n      \"displayName\" : \"Ann\",\n      \"email\" : \"ann@example.com\"\n   }\n]\n",
         L"{\"duration\":\"30\",\"invitees\":[{\"displayName\":\"Ann\",\"email\":\"ann@example.com\"}],"
         L"\"owner\":[{\"smtp\":\"olive@example.com\"}],\"subject\":\"Review\"}\n"},
        {L"", L"", L"{\"duration\":\"30\",\"owner\":null,\"subject\":\"Review\"}\n"},
        {L"garbage", L"", L"{\"duration\":\"30\",\"owner\":null,\"subject\":\"Review\"}\n"},
        {L"{\"smtp\":\"x\"}", L"{\"a\":1}", L"{\"duration\":\"30\",\"subject\":\"Review\"}\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(c.expected), BuildApptInfoText(appt, c.owner, c.invitees).GetString());
    // An appointment text that is not a JSON object, whether unparsable or an array, comes back
    // unchanged and without a newline.
    EXPECT_EQ(std::wstring(L"not json"), BuildApptInfoText(L"not json", L"[]", L"[]").GetString());
    EXPECT_EQ(std::wstring(L"[1]"), BuildApptInfoText(L"[1]", L"[]", L"[]").GetString());
}

// The segment holds txt from the invitation, the markers, and html only when the meeting has some.
// The UTF-8 invitation appears in txt as the wide character, and its CRLF is escaped.
TEST(SchedulerTexts, TheSegmentCarriesTheInvitationAndItsHtmlWhenThereIsOne)
{
    // Only the invitation is set. The other fields keep their defaults, which the expected text
    // shows as the html, the link and the key.
    MeetingFields fields;
    fields.invitation = "Join: \xC3\xA4\r\n";
    CMeetingInfo meeting;
    ASSERT_TRUE(meeting.ParseBase64(MeetingText(fields).c_str()));
    EXPECT_EQ(std::wstring(L"{\"html\":\"<p>Join</p>\",\"markers\":[\"https://orvantel.example/j/81000000001\","
                           L"\"81000000001\"],\"txt\":\"Join: \u00e4\\r\\n\"}\n"),
              BuildSegmentText(meeting).GetString());

    // Clearing the html removes the html member alone; markers and txt stay.
    fields.html.clear();
    CMeetingInfo plain;
    ASSERT_TRUE(plain.ParseBase64(MeetingText(fields).c_str()));
    EXPECT_EQ(std::wstring(L"{\"markers\":[\"https://orvantel.example/j/81000000001\",\"81000000001\"],"
                           L"\"txt\":\"Join: \u00e4\\r\\n\"}\n"),
              BuildSegmentText(plain).GetString());

    // A meeting that was never parsed gives just an empty txt, with no markers and no html.
    const CMeetingInfo none;
    EXPECT_EQ(std::wstring(L"{\"txt\":\"\"}\n"), BuildSegmentText(none).GetString());
}
} // namespace
