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
// A key that may enter a request text: after CleanMeetingKey it is non-empty and ASCII digits only.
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
    DeleteReplyFailed = 2,     // errorText holds the client's text (may be empty)
};
// How a delivery to a delete request ends.
DeleteReplyResult EvaluateDeleteReply(int id, const CMyString& text, CMyString& errorText);

// The whole reply says that the meeting does not exist ("0;Error 3001", any case).
bool IsMeetingNotFoundReply(const CMyString& reply);
// Field 14 of a fetch reply; empty when the reply has fewer than 15 fields.
CMyString GetFetchReplyMeeting(const CMyString& reply);
