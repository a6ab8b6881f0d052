// The texts sent to the meeting client: the meeting-key check, the request texts, both commit text
// versions, what a request asks, and the error text of a refused commit.
#include "scheduler/GlobalInfo.h"
#include "scheduler/IPCRequest.h"
#include "scheduler/JsonTranslator.h"
#include "scheduler/RequestTexts.h"
#include "support/ProcessUser.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Copies the text into a std::wstring so gtest can compare it with wide literals and print it when
// a check fails.
std::wstring Text(const CMyString& text)
{
    return text.GetString();
}

TEST(MeetingKeyTest, OnlyDigitsSurviveTheCheck)
{
    // One key as handed in, whether the check accepts it, and the cleaned key it must leave in the
    // out value.
    struct Case
    {
        const wchar_t* key;
        bool accepted;
        const wchar_t* cleaned;
    };
    // Spaces are dropped before the check, so " 812 345 67 " becomes "81234567"; anything else
    // that is no ASCII digit refuses the whole key. The limit is the value and not the length:
    // 9223372036854775807, the largest signed 64-bit number, passes even with two leading zeros,
    // while one more is refused.
    const Case cases[] = {
        {L"81234567890", true, L"81234567890"},
        {L" 812 345 67 ", true, L"81234567"},
        {L"", false, L""},
        {L"   ", false, L""},
        {L"812;3", false, L""}, // would split the request text
        {L"812;;1;;;", false, L""},
        {L"4;812", false, L""},
        {L"812\t345", false, L""}, // only the space character is a blank
        {L"-812", false, L""},
        {L"81a2", false, L""},
        {L"\u0663\u0664", false, L""}, // digits of another script
        // Meeting numbers are 64-bit: a longer number names no meeting.
        {L"9223372036854775807", true, L"9223372036854775807"},
        {L"009223372036854775807", true, L"009223372036854775807"},
        {L"9223372036854775808", false, L""},
        {L"999999999999999999999", false, L""},
    };
    for (const Case& c : cases)
    {
        // The out value starts non-empty so each case proves the check overwrites it, and empties
        // it on refusal rather than leaving the old text.
        CMyString cleaned(L"previous");
        EXPECT_EQ(c.accepted, CheckMeetingKey(c.key, cleaned)) << c.key;
        EXPECT_EQ(c.cleaned, Text(cleaned)) << c.key;
    }
    // The refusal text is looked up separately and must exist, or a refused key would reach the
    // user with nothing to read.
    EXPECT_FALSE(GetInvalidMeetingKeyText().IsEmpty());
}

TEST(RequestTextTest, RequestsCarryTheCleanedKeyAndRefuseOthers)
{
    CMyString text;
    // A delete is "3;" plus the cleaned key with no trailing separator; a fetch is "4;" plus the
    // key and a closing ";".
    ASSERT_TRUE(BuildDeleteRequest(L" 812 345 ", text));
    EXPECT_EQ(L"3;812345", Text(text));
    ASSERT_TRUE(BuildFetchRequest(L"81234567890", text));
    EXPECT_EQ(L"4;81234567890;", Text(text));
    // The profile and list requests take no key and always read as their number followed by two
    // separators.
    EXPECT_EQ(L"6;;", Text(BuildProfileRequest()));
    EXPECT_EQ(L"9;;", Text(BuildPacListRequest()));

    // An empty key and keys holding ";" are refused by both builders.
    for (const wchar_t* bad : {L"", L"1;2", L"812;3;x"})
    {
        // Reset before each build so that the empty result shows the builder cleared the text on
        // refusal.
        text = L"previous";
        EXPECT_FALSE(BuildDeleteRequest(bad, text)) << bad;
        EXPECT_TRUE(text.IsEmpty()) << bad;
        text = L"previous";
        EXPECT_FALSE(BuildFetchRequest(bad, text)) << bad;
        EXPECT_TRUE(text.IsEmpty()) << bad;
    }
}

TEST(RequestTextTest, ExpectedReplyIds)
{
    struct Case
    {
        int kind;
        const wchar_t* payload;
        int id;
    };
    // For a schedule request the reply id is the number before the first ";" of the payload, and 0
    // when that is no number or the payload is empty. A profile request expects 6 whatever its
    // payload says, and kind 7 expects nothing (0).
    const Case cases[] = {
        {REQUEST_SCHEDULE, L"4;812;", 4},
        {REQUEST_SCHEDULE, L"3;812", 3},
        {REQUEST_SCHEDULE, L"1;;;;{}", 1},
        {REQUEST_SCHEDULE, L"abc;812;", 0},
        {REQUEST_SCHEDULE, L"", 0},
        {REQUEST_PROFILE, L"6;;", 6},
        {REQUEST_PROFILE, L"anything", 6},
        {REQUEST_PAC_LIST, L"9;;", 9},
        {7, L"4;812;", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.id, ExpectedReplyId(c.kind, c.payload)) << c.kind << L" " << c.payload;
}

TEST(RequestTextTest, LogDescriptionsNeverHoldThePayload)
{
    // A version-two commit holding both a subject and a password, to check which parts reach the
    // log.
    const CMyString commit = CJsonTranslator::TranslateV2(L"812345", LR"({"subject":"Board"})",
                                                          LR"({"meetingPassword":"Pw-9f2Secret"})");
    // The log line must leave out the password and the subject but name the meeting key and the
    // payload's length.
    const std::wstring described = Text(DescribeRequestForLog(REQUEST_SCHEDULE, commit));
    EXPECT_EQ(std::wstring::npos, described.find(L"Pw-9f2Secret")) << described;
    EXPECT_EQ(std::wstring::npos, described.find(L"Board")) << described;
    EXPECT_NE(std::wstring::npos, described.find(L"812345")) << described;
    // The length is looked for as the decimal form of the commit text's character count.
    EXPECT_NE(std::wstring::npos, described.find(std::to_wstring(commit.GetLength()))) << described;

    // The version-one field list hides the password the same way.
    const CMyString v1 =
        CJsonTranslator::TranslateV1(L"812345", L"{}", LR"({"meetingPassword":"Pw-9f2Secret"})");
    const std::wstring describedV1 = Text(DescribeRequestForLog(REQUEST_SCHEDULE, v1));
    EXPECT_EQ(std::wstring::npos, describedV1.find(L"Pw-9f2Secret")) << describedV1;
    EXPECT_NE(std::wstring::npos, describedV1.find(L"812345")) << describedV1;

    // A delete payload is short and holds only its key, which the description keeps.
    EXPECT_NE(std::wstring::npos, Text(DescribeRequestForLog(REQUEST_SCHEDULE, L"3;4711")).find(L"4711"));
}

// ---------------------------------------------------------------------------------------------------
// Commit texts.

const wchar_t kAppointment[] =
    LR"({"subject":"Quarterly review","startTime":"1767261600","duration":"45","recurrence":false,)"
    LR"("recurrenceState":"","timezone":"Europe/Berlin"})";

// Holds showSettingNextTime, which is not sent, so the expected text below shows keys being left
// behind.
const wchar_t kSettings[] =
    LR"({"audioOption":2,"enableJBH":true,"enableHostVideo":false,"meetingPassword":"pw1",)"
    LR"("alternateHosts":[{"email":"ann@example.com"}],"showSettingNextTime":true,"usePMI":false})";

// The appointment as it is sent: the same members, sorted by name.
const wchar_t kSentAppointment[] =
    LR"("apptInfo":{"duration":"45","recurrence":false,"recurrenceState":"","startTime":"1767261600",)"
    LR"("subject":"Quarterly review","timezone":"Europe/Berlin"})";

// The settings as sent: sorted by name, showSettingNextTime dropped and kvSrc added.
const wchar_t kSentSettings[] =
    LR"("setting":{"alternateHosts":[{"email":"ann@example.com"}],"audioOption":2,"enableHostVideo":false,)"
    LR"("enableJBH":true,"kvSrc":"msOutlook","meetingPassword":"pw1","usePMI":false})";

TEST(CommitTextTest, VersionTwoCreatesAndUpdates)
{
    // A create is op 1 followed by a run of empty fields, then one object with apptInfo and
    // setting, ending in a newline.
    const std::wstring created = Text(CJsonTranslator::TranslateV2(L"", kAppointment, kSettings));
    EXPECT_EQ(std::wstring(L"1;;;;;;;;;;;;;{") + kSentAppointment + L"," + kSentSettings + L"}\n", created);

    // An update is op 2 and puts the cleaned key as meetingKey between apptInfo and setting,
    // keeping the sorted order.
    const std::wstring updated = Text(CJsonTranslator::TranslateV2(L" 812 345 ", kAppointment, kSettings));
    EXPECT_EQ(std::wstring(L"2;;;;;;;;;;;;;{") + kSentAppointment + LR"(,"meetingKey":"812345",)" +
                  kSentSettings + L"}\n",
              updated);
}

TEST(CommitTextTest, VersionTwoFillsTheSettingsItSends)
{
    // Without a password the member is still sent, empty; unlisted keys stay behind.
    EXPECT_EQ(LR"(1;;;;;;;;;;;;;{"apptInfo":null,"setting":{"kvSrc":"msOutlook","meetingPassword":""}})"
              L"\n",
              Text(CJsonTranslator::TranslateV2(L"", L"not json", LR"({"showSettingNextTime":true})")));
    // Input that does not parse as JSON is sent as null, a JSON array is sent unchanged, and
    // settings that are not an object still produce kvSrc and an empty meetingPassword.
    EXPECT_EQ(LR"(1;;;;;;;;;;;;;{"apptInfo":[1],"setting":{"kvSrc":"msOutlook","meetingPassword":""}})"
              L"\n",
              Text(CJsonTranslator::TranslateV2(L"", L"[1]", L"[2]")));

    // Every listed key is copied unchanged.
    const wchar_t* listed[] = {L"audioOption",
                               L"enableHostVideo",
                               L"enableJBH",
                               L"enableParticipantsVideo",
                               L"meetingPassword",
                               L"thirdPartyAudio",
                               L"usePMI",
                               L"enable3rdPartyAudio",
                               L"enableTelephony",
                               L"enableVoIP",
                               L"originalMeetingNumber",
                               L"scheduleFor",
                               L"isSignedInUsersMeetingOn",
                               L"restrictJoinDomains",
                               L"trackingFields",
                               L"enableAutoRecordingMtgLevelFirst",
                               L"enableAutoRecordingLocal",
                               L"enableAutoRecordingCloud",
                               L"alternateHosts",
                               L"muteOnEntry",
                               L"availableDialinCountry"};
    // Each listed key gets a nested value, which must appear in the text exactly as given;
    // originalMeetingNumber needs usePMI true beside it, since a new meeting otherwise drops it.
    for (const wchar_t* key : listed)
    {
        // A new meeting carries another meeting's number only on the personal meeting (below).
        const std::wstring personal =
            std::wstring(key) == L"originalMeetingNumber" ? L",\"usePMI\":true" : L"";
        // For audioOption this builds {"audioOption":{"v":[1,"x"]}}.
        const std::wstring settings = L"{\"" + std::wstring(key) + L"\":{\"v\":[1,\"x\"]}" + personal + L"}";
        const std::wstring text = Text(CJsonTranslator::TranslateV2(L"", L"{}", settings.c_str()));
        EXPECT_NE(std::wstring::npos, text.find(L"\"" + std::wstring(key) + L"\":{\"v\":[1,\"x\"]}")) << text;
    }

    // The Notes host names itself; non-ASCII text survives.
    SetProductType(ProductNotes);
    // The product type is set back before any check runs, so a failing expectation cannot leave
    // the other product type in place for later tests.
    const std::wstring notes = Text(CJsonTranslator::TranslateV2(L"", LR"({"subject":"Caf\u00e9"})", L"{}"));
    SetProductType(ProductOutlook);
    EXPECT_NE(std::wstring::npos, notes.find(L"\"kvSrc\":\"ibmNotes\"")) << notes;
    EXPECT_NE(std::wstring::npos, notes.find(L"\"subject\":\"Caf\u00e9\"")) << notes;
}

// Options taken from another meeting (left over after the personal meeting was left, or from an older
// saved defaults file) must not make a new meeting change that meeting.
TEST(CommitTextTest, ANewMeetingCarriesAnotherMeetingsNumberOnlyOnThePersonalMeeting)
{
    struct Case
    {
        const wchar_t* key;
        const wchar_t* settings;
        bool sent;
    };
    // A new meeting (empty key) keeps originalMeetingNumber only with usePMI true; when usePMI is
    // false or absent it is dropped. An update keeps it even with usePMI false.
    const Case cases[] = {
        {L"", LR"({"originalMeetingNumber":"4155550100","usePMI":false})", false},
        {L"", LR"({"originalMeetingNumber":"4155550100"})", false},
        {L"", LR"({"originalMeetingNumber":"4155550100","usePMI":true})", true},
        {L"4155550100", LR"({"originalMeetingNumber":"4155550100","usePMI":false})", true},
    };
    for (const Case& c : cases)
    {
        const std::wstring text = Text(CJsonTranslator::TranslateV2(c.key, kAppointment, c.settings));
        EXPECT_EQ(c.sent, text.find(L"\"originalMeetingNumber\":\"4155550100\"") != std::wstring::npos)
            << text;
    }
}

TEST(CommitTextTest, VersionOneIsAPlainFieldList)
{
    const wchar_t appointment[] = LR"({"subject":"Plan","startTime":"1767261600","duration":"45",)"
                                  LR"("recurrence":true,"timezone":"Europe/Berlin"})";
    const wchar_t settings[] = LR"({"meetingPassword":"pw","enableJBH":true,"enableHostVideo":false,)"
                               LR"("enableParticipantsVideo":true,"audioOption":1})";
    // Traced: op 1, empty key, recurrence 1, start, duration, timezone, password, then enableJBH
    // 1, enableHostVideo 0, enableParticipantsVideo 1, two fields from audioOption 1 ("1;0"), and
    // the subject with a closing ";".
    EXPECT_EQ(L"1;;1;1767261600;45;Europe/Berlin;pw;1;0;1;1;0;Plan;",
              Text(CJsonTranslator::TranslateV1(L"", appointment, settings)));

    struct Case
    {
        const wchar_t* appointment;
        const wchar_t* settings;
        const wchar_t* expected;
    };
    // With key "99" the op is 2 and the key fills the second field. audioOption 2 gives "1;1"; 0
    // or absent gives "0;1". A missing or non-string subject drops the subject field, while an
    // empty subject string still adds an empty field. Non-string passwords and text that is no
    // JSON count as absent.
    const Case cases[] = {
        {L"{}", LR"({"audioOption":2})", L"2;99;0;;;;;0;0;0;1;1;"},
        {LR"({"subject":7})", LR"({"audioOption":0,"meetingPassword":5})", L"2;99;0;;;;;0;0;0;0;1;"},
        {LR"({"subject":""})", L"{}", L"2;99;0;;;;;0;0;0;0;1;;"},
        {L"no json", L"no json", L"2;99;0;;;;;0;0;0;0;1;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Text(CJsonTranslator::TranslateV1(L"99", c.appointment, c.settings)))
            << c.appointment << L" " << c.settings;
}

TEST(CommitTextTest, AKeyThatIsNoNumberBuildsNothing)
{
    // A key that fails the meeting-key check yields empty text from both versions, and Translate
    // returns false and clears its out value.
    for (const wchar_t* bad : {L"1;2", L"abc", L"   "})
    {
        EXPECT_TRUE(CJsonTranslator::TranslateV2(bad, kAppointment, kSettings).IsEmpty()) << bad;
        EXPECT_TRUE(CJsonTranslator::TranslateV1(bad, kAppointment, kSettings).IsEmpty()) << bad;
        CMyString text(L"previous");
        EXPECT_FALSE(CJsonTranslator::Translate(bad, kAppointment, kSettings, text)) << bad;
        EXPECT_TRUE(text.IsEmpty()) << bad;
    }
}

// What the link matches replies by: the meeting of a fetch, delete or update, and the subject and
// start a create or update sends.
TEST(RequestTextTest, WhatARequestAsksAbout)
{
    const CMyString created = CJsonTranslator::TranslateV2(L"", kAppointment, kSettings);
    const CMyString updated = CJsonTranslator::TranslateV2(L"812345", kAppointment, kSettings);
    struct Case
    {
        int kind;
        CMyString payload;
        const wchar_t* meeting;
        const wchar_t* subject;
        const wchar_t* start;
    };
    // A create names no meeting but gives its subject and start, and an update adds its key.
    // Members that are no strings give nothing. A version-one text gives its key only, since
    // subject and start are read from the JSON form. A delete key is cleaned of spaces, a bad
    // fetch key yields nothing, and a profile request names no meeting even with a fetch-like
    // payload.
    const Case cases[] = {
        {REQUEST_SCHEDULE, created, L"", L"Quarterly review", L"1767261600"},
        {REQUEST_SCHEDULE, updated, L"812345", L"Quarterly review", L"1767261600"},
        {REQUEST_SCHEDULE, CJsonTranslator::TranslateV2(L"", LR"({"subject":7,"startTime":1767261600})", L"{}"),
         L"", L"", L""}, // members that are no strings
        {REQUEST_SCHEDULE, CJsonTranslator::TranslateV1(L"812345", kAppointment, kSettings), L"812345", L"", L""},
        {REQUEST_SCHEDULE, L"1;;;;;;;;;;;;;;not json", L"", L"", L""},
        {REQUEST_SCHEDULE, L"3;812 345", L"812345", L"", L""},
        {REQUEST_SCHEDULE, L"4;812345;", L"812345", L"", L""},
        {REQUEST_SCHEDULE, L"4;81a;", L"", L"", L""},
        {REQUEST_PROFILE, L"4;812345;", L"", L"", L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(Text(c.payload)));
        EXPECT_EQ(c.meeting, Text(GetRequestMeetingKey(c.kind, c.payload)));
        // Both start non-empty so the call must clear them when the payload holds no appointment.
        CMyString subject(L"previous");
        CMyString start(L"previous");
        GetCommitAppointment(c.payload, subject, start);
        EXPECT_EQ(c.subject, Text(subject));
        EXPECT_EQ(c.start, Text(start));
    }
}

// ---------------------------------------------------------------------------------------------------
// Replies.

TEST(ReplyTest, CommitErrorTexts)
{
    const std::wstring signIn = Text(GetResourceString(119));
    const std::wstring cannotScheduleFor = Text(GetResourceString(137));
    // Non-empty resources are required; were both empty, the cases expecting them would pass
    // against any empty result.
    ASSERT_FALSE(signIn.empty());
    ASSERT_FALSE(cannotScheduleFor.empty());
    struct Case
    {
        const wchar_t* rest;
        std::wstring text;
    };
    // The word "Error" matches in any case for 3068 and 5003, and 2 and "failed: ... 100006000
    // ..." also map to the sign-in text. For 1113, 1114 and 1115 with a ";" list, each comma item
    // keeps the part before "#" (or the whole item when it has none) and the parts are joined with
    // spaces, so an empty middle item leaves two spaces. Without a list, with lowercase "error"
    // before a list, or with text after the number, the text comes back unchanged.
    const Case cases[] = {
        {L"Error 3068", cannotScheduleFor},
        {L"ERROR 3068", cannotScheduleFor},
        {L"Error 5003", signIn},
        {L"eRRoR 5003", signIn},
        {L"Error 2", signIn},
        {L"failed: 100006000 token", signIn},
        {L"Error 1114;Ann Lee#ann@example.com,Bo Yu#bo@example.com",
         L"These alternative hosts cannot be added: Ann Lee Bo Yu"},
        {L"Error 1113;nobody@example.com", L"These alternative hosts cannot be added: nobody@example.com"},
        {L"Error 1115;Ann#a@example.com,,Bo#b@example.com,",
         L"These alternative hosts cannot be added: Ann  Bo"},
        {L"Error 1114", L"Error 1114"},                                     // no list
        {L"error 1114;Ann#a@example.com", L"error 1114;Ann#a@example.com"}, // contained texts keep their case
        {L"Error 3068 again", L"Error 3068 again"},
        {L"The meeting is locked.", L"The meeting is locked."},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, Text(GetCommitErrorText(c.rest))) << c.rest;
}

} // namespace
