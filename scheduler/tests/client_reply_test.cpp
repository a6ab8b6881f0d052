// The meeting client's replies read once into a record (key field, refusal, "meeting not there", the
// meetings a reply names, a create's new meeting, a fetched meeting's subject and start), and what the
// commit, delete and fetch operations make of a record.
#include "scheduler/ClientReply.h"
#include "scheduler/GlobalInfo.h"
#include "scheduler/RequestTexts.h"
#include "records/Base64.h"
#include "framework/common/VandrelWebServiceModule/meeting.pb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Gives a CMyString's text as a std::wstring, so gtest can compare and print it.
std::wstring Text(const CMyString& text)
{
    return text.GetString();
}

// Converts each key in order, so a reply's key list can be compared with a vector of expected
// texts.
std::vector<std::wstring> Texts(const std::vector<CMyString>& texts)
{
    std::vector<std::wstring> out;
    for (const CMyString& text : texts)
        out.push_back(Text(text));
    return out;
}

// A fetch reply as the client sends it: fourteen fields, then the meeting in base64.
std::wstring FetchReply(long long key, long long originalNumber = 0, const char* subject = "",
                        long long start = -1)
{
    // A zero original number and a negative start leave those proto fields unset, which lets cases
    // check the "no such field" readings.
    com::vandrel::webapp::proto::MeetingProto meeting;
    meeting.set_meeting_key(key);
    if (originalNumber)
        meeting.set_original_meeting_number(originalNumber);
    meeting.set_subject(subject);
    if (start >= 0)
        meeting.set_start_time(start);
    const std::string message = EncodeBase64Text(meeting.SerializeAsString());
    // The key is field 0, and fourteen separators put the base64 message in field 14. For example,
    // FetchReply(222, 111) gives "222" followed by fourteen ';' and the message.
    return std::to_wstring(key) + std::wstring(14, L';') + std::wstring(message.begin(), message.end());
}

TEST(ClientReplyTest, EachReplyIsReadIntoOneRecord)
{
    // Each row is the id the reply arrived under, its text, and what the record must report.
    // Worked rows: " 12 345 " reads as key "12345" because blanks are dropped. "000" is kept as
    // the key field but yields no reply key. Refusals match "error" in any case. Under ids 3 and
    // 0, 3018 means gone but not "not found". A trailing ';' after "Error 3001" leaves only a
    // plain refusal.
    struct Case
    {
        int id;
        std::wstring text;
        const wchar_t* keyField;
        const wchar_t* rest;
        const wchar_t* replyKey;
        bool refusal;
        bool notFound;
        bool gone;
        std::vector<std::wstring> meetings; // the meetings it names
        const wchar_t* created;
    };
    // clang-format off
    const Case cases[] = {
        {1, L"81000000001;Invitation;more", L"81000000001", L"Invitation;more", L"81000000001", false, false, false,
         {}, L"81000000001"},
        {1, L" 12 345 ;Invitation", L"12345", L"Invitation", L"12345", false, false, false, {}, L"12345"},
        {1, L"0;Error 3068", L"0", L"Error 3068", L"", true, false, false, {}, L""},
        {1, L";Error 2", L"", L"Error 2", L"", false, false, false, {}, L""},
        {1, L"000;x", L"000", L"x", L"", false, false, false, {}, L""},
        {1, L"81x;", L"81x", L"", L"", false, false, false, {}, L""},
        {2, L"81000000777;invitation", L"81000000777", L"invitation", L"81000000777", false, false, false,
         {L"81000000777"}, L""},
        {2, L"0;Error 3001", L"0", L"Error 3001", L"", true, true, true, {}, L""},
        {3, L"812", L"812", L"", L"812", false, false, false, {L"812"}, L""},
        {3, L"0;ERROR 3018", L"0", L"ERROR 3018", L"", true, false, true, {}, L""},
        {3, L"0;error 3001", L"0", L"error 3001", L"", true, true, true, {}, L""},
        {3, L"0;Error 3001;", L"0", L"Error 3001;", L"", true, false, false, {}, L""},
        {0, L"0;Error 3018", L"0", L"Error 3018", L"", true, false, true, {}, L""},
        {4, FetchReply(222, 111), L"222", std::wstring(13, L';').c_str(), L"222", false, false, false,
         {L"222", L"111"}, L""},
        {4, L"333;;;;;;;;;;;;;;not base64", L"333", L";;;;;;;;;;;;;not base64", L"333", false, false, false, {},
         L""},
        {4, L"0;Error 3001", L"0", L"Error 3001", L"", true, true, true, {}, L""},
        {6, L"{\"proto\":\"\"}", L"{\"proto\":\"\"}", L"", L"", false, false, false, {}, L""},
        {1, L"", L"", L"", L"", false, false, false, {}, L""},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        // Many rows share one loop, so each failure is labelled with its id and text.
        SCOPED_TRACE(std::to_wstring(c.id) + L" " + c.text);
        // Read parses the text once, and every getter below answers from that one record.
        const CClientReply reply = CClientReply::Read(c.id, c.text.c_str());
        EXPECT_EQ(c.id, reply.GetId());
        EXPECT_EQ(c.text, Text(reply.GetText()));
        EXPECT_EQ(c.keyField, Text(reply.GetKeyField()));
        // The rest field is compared only for ids other than 4. Fetch bodies are checked through
        // GetMeetingMessage in the next test.
        if (c.id != 4)
        {
            EXPECT_EQ(c.rest, Text(reply.GetRest()));
        }
        EXPECT_EQ(c.replyKey, Text(reply.GetReplyKey()));
        EXPECT_EQ(c.refusal, reply.IsRefusal());
        EXPECT_EQ(c.notFound, reply.IsMeetingNotFound());
        EXPECT_EQ(c.gone, reply.IsMeetingGone());
        // A refusal names no meeting. A fetch reply names both its key and the original number
        // held in its meeting, e.g. 222 and 111.
        EXPECT_EQ(c.meetings, Texts(reply.GetMeetingKeys()));
        // NamesAnyMeeting must agree with the key list being non-empty in every row.
        EXPECT_EQ(!c.meetings.empty(), reply.NamesAnyMeeting());
        EXPECT_EQ(c.created, Text(reply.GetCreatedKey()));
    }
    // A null text is accepted and reads as an empty text.
    EXPECT_TRUE(CClientReply::Read(3, nullptr).GetText().IsEmpty());
}

TEST(ClientReplyTest, AFetchReplyCarriesTheMeetingInFieldFourteen)
{
    // The message is field 14 up to the next ';'. With only thirteen separators it lands in field
    // 13 and counts as no message, and a refusal carries none.
    const std::wstring fourteenSeparators(14, L';');
    struct Case
    {
        std::wstring text;
        const wchar_t* message;
    };
    const Case cases[] = {
        {L"812" + fourteenSeparators + L"CgRtZWV0", L"CgRtZWV0"},
        {L"812" + fourteenSeparators + L"CgRt;tail", L"CgRt"},
        {L"812" + fourteenSeparators, L""},
        {L"812" + std::wstring(13, L';') + L"CgRtZWV0", L""},
        {L"0;Error 3001", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message, Text(CClientReply::Read(4, c.text.c_str()).GetMeetingMessage())) << c.text;

    // The returned meeting, read once: what a create's new meeting is matched by.
    const CClientReply fetched = CClientReply::Read(4, FetchReply(812, 0, "Design review", 1767261600).c_str());
    // The subject and start come from the decoded proto. The start is given as decimal text.
    EXPECT_TRUE(fetched.HasReturnedMeeting());
    EXPECT_EQ(L"Design review", Text(fetched.GetReturnedSubject()));
    EXPECT_EQ(L"1767261600", Text(fetched.GetReturnedStart()));
    const CClientReply noStart = CClientReply::Read(4, FetchReply(812).c_str());
    EXPECT_TRUE(noStart.HasReturnedMeeting());
    // An unset start gives an empty text, not "0".
    EXPECT_EQ(L"", Text(noStart.GetReturnedStart()));
    // A field 14 that does not decode leaves no returned meeting.
    EXPECT_FALSE(CClientReply::Read(4, (L"812" + fourteenSeparators + L"%%%").c_str()).HasReturnedMeeting());
    // The same text under a create or update id is not read as a returned meeting.
    EXPECT_FALSE(CClientReply::Read(2, FetchReply(812).c_str()).HasReturnedMeeting()) << "only a fetch reply";
}

// The options that tell two meetings of one subject and start apart, read the same way from what a
// commit sends and from the meeting a fetch returns: a meeting holds the options sent when it holds each
// one that was sent.
TEST(ClientReplyTest, AFetchedMeetingsOptionsAreReadAsACommitSendsThem)
{
    // Bit 5 of the extended options is set, and nothing else, so exactly one option of the held
    // list is on.
    com::vandrel::webapp::proto::MeetingProto meeting;
    meeting.set_meeting_key(812);
    meeting.set_extended_options(1 << 5); // mutes people as they join
    const std::string message = EncodeBase64Text(meeting.SerializeAsString());
    const CClientReply fetched = CClientReply::Read(
        4, (L"812" + std::wstring(14, L';') + std::wstring(message.begin(), message.end())).c_str());
    // The held options come back as "name=value" lines, each ending in a newline.
    const CMyString held = fetched.GetReturnedOptions();
    EXPECT_NE(-1, held.Find(L"muteOnEntry=1\n"));

    struct Case
    {
        const wchar_t* setting;
        bool held;
    };
    // HoldsSentOptions is true when every option the commit sent matches the held one. Sending
    // none ("{}") is held. A sent false against a held 1 is not. An option the fetched meeting
    // lacks (cloud auto-recording) fails the match. A non-option key such as subjectLine is
    // ignored.
    const Case cases[] = {
        {L"{}", true},
        {L"{\"muteOnEntry\":true}", true},
        {L"{\"muteOnEntry\":false}", false},
        {L"{\"muteOnEntry\":true,\"enableAutoRecordingCloud\":true}", false},
        {L"{\"muteOnEntry\":true,\"subjectLine\":\"not an option that tells\"}", true},
    };
    for (const Case& c : cases)
    {
        // A create commit text is "1", fourteen separators, then the JSON whose "setting" holds
        // the options.
        const CMyString sent = GetCommitOptions(
            (std::wstring(L"1;;;;;;;;;;;;;;{\"apptInfo\":{\"subject\":\"S\"},\"setting\":") + c.setting + L"}").c_str());
        EXPECT_EQ(c.held, HoldsSentOptions(sent, held)) << c.setting << L" -> " << sent.GetString();
    }
}

TEST(ClientReplyTest, DeleteReplies)
{
    struct Case
    {
        int id;
        const wchar_t* text;
        DeleteReplyResult result;
        const wchar_t* error;
    };
    // Resource string 109 is the error set for any reply that fits no known delete form.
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
    // Deleted means the asked key echoed back, or a 3018/3001 refusal, which means the meeting is
    // already gone. A trailing blank after "Error 3018" makes it a plain failure carrying the text
    // after the key. Id 753 is reported as a send failure. A longer key, or a reply under fetch id
    // 4, is unusable.
    for (const Case& c : cases)
    {
        // The error starts non-empty to show that every outcome overwrites it, leaving it empty on
        // success and on send failure.
        CMyString error(L"previous");
        EXPECT_EQ(c.result, EvaluateDeleteReply(c.id, CClientReply::Read(c.id, c.text), L"812345", error))
            << c.id << L" " << c.text;
        EXPECT_EQ(c.error, Text(error)) << c.id << L" " << c.text;
    }
    // A "meeting gone" reply that arrived under another id is delivered under the delete's.
    CMyString error;
    // The reply arrived under id 0 but is judged under delete id 3, and it still counts as
    // deleted.
    EXPECT_EQ(DeleteReplySucceeded, EvaluateDeleteReply(3, CClientReply::Read(0, L"0;Error 3001"), L"812345", error));
}

TEST(ClientReplyTest, CommitRepliesMustFitTheirRequest)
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
        // Key and error start as "previous" so the loop checks that each outcome overwrites both.
        CMyString key(L"previous");
        CMyString error(L"previous");
        // A row with a request key is an update (id 2); one without is a create (id 1).
        const int id = *c.requestKey ? 2 : 1;
        // A create accepts any positive key with its blanks dropped, e.g. " 810 000 " to "810000",
        // but not "-5", "000" or a JSON text. An update is accepted only when the reply key equals
        // the request key.
        EXPECT_EQ(c.result, EvaluateCommitReply(CClientReply::Read(id, c.reply), c.requestKey, key, error)) << c.reply;
        EXPECT_EQ(c.key, Text(key)) << c.reply;
        // Only a refusal sets an error, and it is GetCommitErrorText of the text after the key.
        // All other outcomes leave the error empty.
        if (c.result != CommitReplyRefused)
        {
            EXPECT_TRUE(error.IsEmpty()) << c.reply;
        }
        else
        {
            EXPECT_EQ(Text(GetCommitErrorText(CClientReply::Read(id, c.reply).GetRest())), Text(error)) << c.reply;
        }
    }
}

// A fetched meeting is taken only for a key it names: its own, or the number it was made from.
TEST(ClientReplyTest, AFetchedMeetingIsTakenOnlyForAKeyItNames)
{
    struct Case
    {
        std::wstring reply;
        const wchar_t* asked;
        bool taken;
    };
    const Case cases[] = {
        {FetchReply(812), L"812", true},
        {FetchReply(900, 812), L"8 12", true}, // the original number, and a key with a blank
        {FetchReply(900), L"812", false},
        {L"812" + std::wstring(14, L';') + L"CgRtZWV0", L"812", false}, // no meeting of that key inside
        {FetchReply(812), L"81a", false},
        {L"0;Error 3001", L"812", false},
    };
    for (const Case& c : cases)
    {
        // A fetched meeting is taken only when its proto's key or original number equals the asked
        // key. Blanks in the asked key are dropped ("8 12"), and a non-numeric key ("81a") matches
        // nothing.
        const CClientReply reply = CClientReply::Read(4, c.reply.c_str());
        CMyString message(L"previous");
        EXPECT_EQ(c.taken, ReadFetchedMeeting(reply, c.asked, message)) << c.asked;
        // When taken, the message output is the reply's meeting message; otherwise it is cleared.
        EXPECT_EQ(c.taken ? Text(reply.GetMeetingMessage()) : L"", Text(message)) << c.asked;
    }
}

} // namespace
