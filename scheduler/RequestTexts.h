#pragma once

// The ";"-separated texts exchanged with the meeting client for scheduling: the request payloads, the
// check of a meeting key before it enters one, and the reading of commit, delete and fetch replies.
//
//     CMyString request;
//     if (!BuildFetchRequest(meetingKey, request))
//         error = GetInvalidMeetingKeyText();   // nothing is sent
//
// Fields are counted from 0 and split with CMyString::Split (empty fields kept, leading blanks of each
// field dropped).

#include "support/MyString.h"

#include <vector>

// Operation numbers: the first field of a request, and for schedule requests the reply id.
enum SchedulingOperation : int
{
    OperationCreateMeeting = 1,
    OperationUpdateMeeting = 2,
    OperationDeleteMeeting = 3,
    OperationFetchMeeting = 4,
    OperationFetchProfile = 6,
    OperationFetchPacList = 9,
};

// The field of a fetch reply that holds the meeting as base64 MeetingProto.
constexpr int kFetchReplyMeetingField = 14;

// ---------------------------------------------------------------------------------------------------
// Meeting keys.

// A key as the replies carry it: every blank (the space character) removed.
CMyString CleanMeetingKey(const CMyString& key);
// A key that may enter a request text: after CleanMeetingKey it is non-empty, ASCII digits only and
// a number that fits 64 bits.
// cleaned receives that form; false (cleaned emptied) for anything else.
bool CheckMeetingKey(const CMyString& key, CMyString& cleaned);
// The error text of an operation refused because of its key.
CMyString GetInvalidMeetingKeyText();

// ---------------------------------------------------------------------------------------------------
// Requests. Each builder checks the key and is false, leaving text empty, for one CheckMeetingKey
// refuses.

bool BuildDeleteRequest(const CMyString& meetingKey, CMyString& text); // "3;<key>"
bool BuildFetchRequest(const CMyString& meetingKey, CMyString& text);  // "4;<key>;"
CMyString BuildProfileRequest();                                       // "6;;"
CMyString BuildPacListRequest();                                       // "9;;"

// What the log may say about a request: its operation, its length and its meeting key, never the text
// itself (a commit text holds the meeting password).
CMyString DescribeRequestForLog(int kind, const CMyString& payload);

// ---------------------------------------------------------------------------------------------------
// Replies.

// The fields of a reply.
std::vector<CMyString> SplitReplyFields(const CMyString& reply);

// A commit or delete reply: the cleaned key before the first ";" (the whole text when there is none)
// and everything after that ";".
void SplitKeyReply(const CMyString& reply, CMyString& key, CMyString& rest);
// The cleaned key of a commit reply; empty when the reply carries none or "0".
CMyString GetCommitReplyKey(const CMyString& reply);

// The text shown for a failed commit, from the rest of its reply.
CMyString GetCommitErrorText(const CMyString& rest);

enum DeleteReplyResult : int
{
    DeleteReplySucceeded = 0,
    DeleteReplySendFailed = 1, // the id reports a failed send; text holds the result code
    DeleteReplyFailed = 2,     // errorText holds the client's text, or the text for an unusable reply
};
// How a delivery to the delete request of meetingKey ends: success only for the reply that names that
// key, or for the client's word that the meeting is not there (any more).
DeleteReplyResult EvaluateDeleteReply(int id, const CMyString& text, const CMyString& meetingKey,
                                      CMyString& errorText);

enum CommitReplyResult : int
{
    CommitReplyAccepted = 0, // key holds the committed meeting's key
    CommitReplyRefused = 1,  // the client said no ("0;..."); errorText holds its text, possibly empty
    CommitReplyUnusable = 2, // neither: no well-formed key, or another meeting's key for an update
};
// A create reply (meetingKey empty) must carry a well-formed new key, an update reply the updated key.
CommitReplyResult EvaluateCommitReply(const CMyString& reply, const CMyString& meetingKey, CMyString& key,
                                      CMyString& errorText);

// The text for a reply that does not fit its request.
CMyString GetUnusableReplyText();
// Why a request to the meeting client failed: what the operation said, else the text for a wait that
// ended before the answer (the user cancelled), else the one for a reply that did not fit.
CMyString GetFailedRequestText(const CMyString& said, bool cancelled);
// The texts for a profile, and for a fetched meeting, that the client sent and no check can take; each
// names the cause (what was wrong, never a value) and what the user can do.
CMyString GetRefusedProfileText(const CMyString& cause);
CMyString GetRefusedMeetingText(const CMyString& cause);

// The whole reply says that the meeting does not exist ("0;Error 3001", any case).
bool IsMeetingNotFoundReply(const CMyString& reply);
// The whole reply says, for a delete, that the meeting is gone ("0;Error 3001" or "0;Error 3018", any
// case): the delete succeeded. It names no meeting.
bool IsMeetingGoneReply(const CMyString& reply);
// Field 14 of a fetch reply; empty when the reply has fewer than 15 fields.
CMyString GetFetchReplyMeeting(const CMyString& reply);
// The meeting message of a fetch reply for meetingKey: field 14 when it is base64 of a well-formed
// meeting whose key (field 12, or field 59) is meetingKey. False, message empty, for anything else.
bool ReadFetchedMeeting(const CMyString& reply, const CMyString& meetingKey, CMyString& message);
// The same with the keys of the reply's meeting already read (GetReplyMeetingKeys of a fetch reply):
// nothing is decoded again.
bool ReadFetchedMeeting(const CMyString& reply, const std::vector<CMyString>& replyKeys,
                        const CMyString& meetingKey, CMyString& message);

// ---------------------------------------------------------------------------------------------------
// Matching replies to requests.

// The meeting a request is about: the key of a fetch, delete or update text; empty for the others.
CMyString GetRequestMeetingKey(int kind, const CMyString& payload);
// The meeting keys a reply names: the keys of a fetched meeting (fields 12 and 59), or the key of an
// update or delete reply; none when the reply names no meeting.
std::vector<CMyString> GetReplyMeetingKeys(int id, const CMyString& reply);
