// The texts exchanged with the meeting client: the meeting-key check, the request texts, both commit
// text versions, and the reading of commit, delete and fetch replies.
#include "scheduler/GlobalInfo.h"
#include "scheduler/IPCRequest.h"
#include "scheduler/JsonTranslator.h"
#include "scheduler/RequestTexts.h"
#include "support/ProcessUser.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::wstring Text(const CMyString& text)
{
    return text.GetString();
}

TEST(MeetingKeyTest, OnlyDigitsSurviveTheCheck)
{
    struct Case
    {
        const wchar_t* key;
        bool accepted;
        const wchar_t* cleaned;
    };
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
        CMyString cleaned(L"previous");
        EXPECT_EQ(c.accepted, CheckMeetingKey(c.key, cleaned)) << c.key;
        EXPECT_EQ(c.cleaned, Text(cleaned)) << c.key;
    }
    EXPECT_FALSE(GetInvalidMeetingKeyText().IsEmpty());
}

TEST(RequestTextTest, RequestsCarryTheCleanedKeyAndRefuseOthers)
{
    CMyString text;
    ASSERT_TRUE(BuildDeleteRequest(L" 812 345 ", text));
    EXPECT_EQ(L"3;812345", Text(text));
    ASSERT_TRUE(BuildFetchRequest(L"81234567890", text));
    EXPECT_EQ(L"4;81234567890;", Text(text));
    EXPECT_EQ(L"6;;", Text(BuildProfileRequest()));
    EXPECT_EQ(L"9;;", Text(BuildPacListRequest()));

    for (const wchar_t* bad : {L"", L"1;2", L"812;3;x"})
    {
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
    const CMyString commit = CJsonTranslator::TranslateV2(L"812345", LR"({"subject":"Board"})",
                                                          LR"({"meetingPassword":"Pw-9f2Secret"})");
    const std::wstring described = Text(DescribeRequestForLog(REQUEST_SCHEDULE, commit));
    EXPECT_EQ(std::wstring::npos, described.find(L"Pw-9f2Secret")) << described;
    EXPECT_EQ(std::wstring::npos, described.find(L"Board")) << described;
    EXPECT_NE(std::wstring::npos, described.find(L"812345")) << described;
    EXPECT_NE(std::wstring::npos, described.find(std::to_wstring(commit.GetLength()))) << described;

    const CMyString v1 =
        CJsonTranslator::TranslateV1(L"812345", L"{}", LR"({"meetingPassword":"Pw-9f2Secret"})");
    const std::wstring describedV1 = Text(DescribeRequestForLog(REQUEST_SCHEDULE, v1));
    EXPECT_EQ(std::wstring::npos, describedV1.find(L"Pw-9f2Secret")) << describedV1;
    EXPECT_NE(std::wstring::npos, describedV1.find(L"812345")) << describedV1;

    EXPECT_NE(std::wstring::npos, Text(DescribeRequestForLog(REQUEST_SCHEDULE, L"3;4711")).find(L"4711"));
}

// ---------------------------------------------------------------------------------------------------
// Commit texts.

const wchar_t kAppointment[] =
    LR"({"subject":"Quarterly review","startTime":"1767261600","duration":"45","recurrence":false,)"
    LR"("recurrenceState":"","timezone":"Europe/Berlin"})";

const wchar_t kSettings[] =
    LR"({"audioOption":2,"enableJBH":true,"enableHostVideo":false,"meetingPassword":"pw1",)"
    LR"("alternateHosts":[{"email":"ann@example.com"}],"showSettingNextTime":true,"usePMI":false})";

const wchar_t kSentAppointment[] =
    LR"("apptInfo":{"duration":"45","recurrence":false,"recurrenceState":"","startTime":"1767261600",)"
    LR"("subject":"Quarterly review","timezone":"Europe/Berlin"})";

const wchar_t kSentSettings[] =
    LR"("setting":{"alternateHosts":[{"email":"ann@example.com"}],"audioOption":2,"enableHostVideo":false,)"
    LR"("enableJBH":true,"kvSrc":"msOutlook","meetingPassword":"pw1","usePMI":false})";

TEST(CommitTextTest, VersionTwoCreatesAndUpdates)
{
    const std::wstring created = Text(CJsonTranslator::TranslateV2(L"", kAppointment, kSettings));
    EXPECT_EQ(std::wstring(L"1;;;;;;;;;;;;;{") + kSentAppointment + L"," + kSentSettings + L"}\n", created);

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
    for (const wchar_t* key : listed)
    {
        // A new meeting carries another meeting's number only on the personal meeting (below).
        const std::wstring personal =
            std::wstring(key) == L"originalMeetingNumber" ? L",\"usePMI\":true" : L"";
        const std::wstring settings = L"{\"" + std::wstring(key) + L"\":{\"v\":[1,\"x\"]}" + personal + L"}";
        const std::wstring text = Text(CJsonTranslator::TranslateV2(L"", L"{}", settings.c_str()));
        EXPECT_NE(std::wstring::npos, text.find(L"\"" + std::wstring(key) + L"\":{\"v\":[1,\"x\"]}")) << text;
    }

    // The Notes host names itself; non-ASCII text survives.
    SetProductType(ProductNotes);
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
    EXPECT_EQ(L"1;;1;1767261600;45;Europe/Berlin;pw;1;0;1;1;0;Plan;",
              Text(CJsonTranslator::TranslateV1(L"", appointment, settings)));

    struct Case
    {
        const wchar_t* appointment;
        const wchar_t* settings;
        const wchar_t* expected;
    };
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
    for (const wchar_t* bad : {L"1;2", L"abc", L"   "})
    {
        EXPECT_TRUE(CJsonTranslator::TranslateV2(bad, kAppointment, kSettings).IsEmpty()) << bad;
        EXPECT_TRUE(CJsonTranslator::TranslateV1(bad, kAppointment, kSettings).IsEmpty()) << bad;
        CMyString text(L"previous");
        EXPECT_FALSE(CJsonTranslator::Translate(bad, kAppointment, kSettings, text)) << bad;
        EXPECT_TRUE(text.IsEmpty()) << bad;
    }
}

// ---------------------------------------------------------------------------------------------------
// Replies.

TEST(ReplyTest, CommitReplyKeys)
{
    struct Case
    {
        const wchar_t* reply;
        const wchar_t* key;
        const wchar_t* rest;
        const wchar_t* commitKey;
    };
    const Case cases[] = {
        {L" 12 345 ;Invitation;more", L"12345", L"Invitation;more", L"12345"},
        {L"0;Error 3068", L"0", L"Error 3068", L""},
        {L";Error 2", L"", L"Error 2", L""},
        {L"812", L"812", L"", L"812"},
        {L"", L"", L"", L""},
    };
    for (const Case& c : cases)
    {
        CMyString key;
        CMyString rest;
        SplitKeyReply(c.reply, key, rest);
        EXPECT_EQ(c.key, Text(key)) << c.reply;
        EXPECT_EQ(c.rest, Text(rest)) << c.reply;
        EXPECT_EQ(c.commitKey, Text(GetCommitReplyKey(c.reply))) << c.reply;
    }
}

TEST(ReplyTest, CommitErrorTexts)
{
    const std::wstring signIn = Text(GetResourceString(119));
    const std::wstring cannotScheduleFor = Text(GetResourceString(137));
    ASSERT_FALSE(signIn.empty());
    ASSERT_FALSE(cannotScheduleFor.empty());
    struct Case
    {
        const wchar_t* rest;
        std::wstring text;
    };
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

TEST(ReplyTest, DeleteReplies)
{
    struct Case
    {
        int id;
        const wchar_t* text;
        DeleteReplyResult result;
        const wchar_t* error;
    };
    const std::wstring unusable = GetResourceString(109).GetString();
    const Case cases[] = {
        {3, L"812345;", DeleteReplySucceeded, L""},
        {3, L" 812 345", DeleteReplySucceeded, L""},
        {3, L"0;Error 3018", DeleteReplySucceeded, L""},
        {3, L"0;ERROR 3018", DeleteReplySucceeded, L""},
        {3, L"0;error 3001", DeleteReplySucceeded, L""},
        {3, L" 0 ;The meeting is in progress.", DeleteReplyFailed, L"The meeting is in progress."},
        {3, L";gone", DeleteReplyFailed, L"gone"},
        {3, L"0;Error 3018 ", DeleteReplyFailed, L"Error 3018 "},
        {753, L"5", DeleteReplySendFailed, L""},
        // Only the success form for the key asked for counts as deleted.
        {3, L"", DeleteReplyFailed, unusable.c_str()},
        {3, L"0", DeleteReplyFailed, unusable.c_str()},
        {3, L"7;", DeleteReplyFailed, unusable.c_str()},
        {3, L"8123456;", DeleteReplyFailed, unusable.c_str()},
        {3, L"812345x;", DeleteReplyFailed, unusable.c_str()},
        {3, L"deleted", DeleteReplyFailed, unusable.c_str()},
        {4, L"812345;", DeleteReplyFailed, unusable.c_str()},
    };
    for (const Case& c : cases)
    {
        CMyString error(L"previous");
        EXPECT_EQ(c.result, EvaluateDeleteReply(c.id, c.text, L"812345", error)) << c.id << L" " << c.text;
        EXPECT_EQ(c.error, Text(error)) << c.id << L" " << c.text;
    }
}

TEST(ReplyTest, CommitRepliesMustFitTheirRequest)
{
    struct Case
    {
        const wchar_t* requestKey;
        const wchar_t* reply;
        CommitReplyResult result;
        const wchar_t* key;
    };
    const Case cases[] = {
        {L"", L"81000000001;invitation", CommitReplyAccepted, L"81000000001"},
        {L"", L" 810 000 ", CommitReplyAccepted, L"810000"},
        {L"", L"0;Error 3068", CommitReplyRefused, L""},
        {L"", L"", CommitReplyUnusable, L""},
        {L"", L"000;x", CommitReplyUnusable, L""},
        {L"", L"81x;", CommitReplyUnusable, L""},
        {L"", L"-5;", CommitReplyUnusable, L""},
        {L"", L"{\"meetingKey\":\"81\"}", CommitReplyUnusable, L""},
        {L"81000000777", L"81000000777;", CommitReplyAccepted, L"81000000777"},
        {L"81000000777", L"7", CommitReplyUnusable, L""},
        {L"81000000777", L"81000000778;", CommitReplyUnusable, L""},
        {L"81000000777", L"0;Error 3001", CommitReplyRefused, L""},
    };
    for (const Case& c : cases)
    {
        CMyString key(L"previous");
        CMyString error(L"previous");
        EXPECT_EQ(c.result, EvaluateCommitReply(c.reply, c.requestKey, key, error)) << c.reply;
        EXPECT_EQ(c.key, Text(key)) << c.reply;
        if (c.result != CommitReplyRefused)
            EXPECT_TRUE(error.IsEmpty()) << c.reply;
    }
}

TEST(ReplyTest, FetchRepliesCarryTheMeetingInFieldFourteen)
{
    const std::wstring fourteenSeparators(14, L';');
    EXPECT_EQ(L"CgRtZWV0", Text(GetFetchReplyMeeting((L"812" + fourteenSeparators + L"CgRtZWV0").c_str())));
    EXPECT_EQ(L"CgRt", Text(GetFetchReplyMeeting((L"812" + fourteenSeparators + L"CgRt;tail").c_str())));
    EXPECT_EQ(L"", Text(GetFetchReplyMeeting((L"812" + fourteenSeparators).c_str())));
    EXPECT_EQ(L"", Text(GetFetchReplyMeeting((L"812" + std::wstring(13, L';') + L"CgRtZWV0").c_str())));
    EXPECT_EQ(L"", Text(GetFetchReplyMeeting(L"0;Error 3001")));

    EXPECT_TRUE(IsMeetingNotFoundReply(L"0;Error 3001"));
    EXPECT_TRUE(IsMeetingNotFoundReply(L"0;error 3001"));
    EXPECT_FALSE(IsMeetingNotFoundReply(L"0;Error 3001;"));
    EXPECT_FALSE(IsMeetingNotFoundReply(L"0;Error 3018"));
}

// With the keys the link read as it matched the reply, the meeting is taken on those keys alone: the
// text's meeting is not decoded again.
TEST(ReplyTest, AFetchedMeetingIsTakenOnTheKeysAlreadyRead)
{
    const CMyString reply((L"812" + std::wstring(14, L';') + L"CgRtZWV0").c_str());
    struct Case
    {
        std::vector<CMyString> replyKeys;
        const wchar_t* asked;
        const wchar_t* message;
    };
    const Case cases[] = {
        {{L"812"}, L"812", L"CgRtZWV0"},
        {{L"900", L"812"}, L"8 12", L"CgRtZWV0"}, // the original number, and a key with a blank
        {{L"900"}, L"812", L""},
        {{}, L"812", L""},
        {{L"812"}, L"81a", L""},
    };
    for (const Case& c : cases)
    {
        CMyString message(L"previous");
        EXPECT_EQ(*c.message != 0, ReadFetchedMeeting(reply, c.replyKeys, c.asked, message)) << c.asked;
        EXPECT_EQ(c.message, Text(message)) << c.asked;
    }
}

} // namespace
