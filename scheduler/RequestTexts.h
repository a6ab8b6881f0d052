#pragma once

// The ";"-separated texts the component sends the meeting client for scheduling: the request payloads,
// the check of a meeting key before it enters one, what a request asks, and the texts the user reads
// when a request fails.
//
//     CMyString request;
//     if (!BuildFetchRequest(meetingKey, request))
//         error = GetInvalidMeetingKeyText();   // nothing is sent
//
// Fields are counted from 0 and split with CMyString::Split (empty fields kept, leading blanks of each
// field dropped).

#include "support/MyString.h"

#include <json/value.h>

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
// Texts for the user. (Replies are read by CClientReply, ClientReply.h.)

// The text shown for a failed commit, from the rest of its reply.
CMyString GetCommitErrorText(const CMyString& rest);

// The text for a reply that does not fit its request.
CMyString GetUnusableReplyText();
// Why a request to the meeting client failed: what the operation said, else the text for a wait that
// ended before the answer (the user cancelled), else the one for a reply that did not fit.
CMyString GetFailedRequestText(const CMyString& said, bool cancelled);
// The texts for a profile, and for a fetched meeting, that the client sent and no check can take; each
// names the cause (what was wrong, never a value) and what the user can do.
CMyString GetRefusedProfileText(const CMyString& cause);
CMyString GetRefusedMeetingText(const CMyString& cause);

// ---------------------------------------------------------------------------------------------------
// What a request asks, as the link matches replies to it.

// The meeting a request is about: the key of a fetch, delete or update text; empty for the others.
CMyString GetRequestMeetingKey(int kind, const CMyString& payload);
// The appointment a commit text (create or update) sends: its "subject" and "startTime" as texts, each
// empty when the text does not carry it (a field list, or a member that is missing or not a string).
void GetCommitAppointment(const CMyString& payload, CMyString& subject, CMyString& startTime);
// The options that tell one meeting from another with the same subject and start, as "name=value" lines
// in one fixed order: of what a commit text sends (its "setting"), and of a meeting's meeting-info JSON
// (CMeetingInfo). An option the text or the meeting does not carry has no line.
CMyString GetCommitOptions(const CMyString& payload);
CMyString GetMeetingOptionLines(const Json::Value& meetingInfo);
// The meeting holds every option that was sent (what was not sent cannot differ).
bool HoldsSentOptions(const CMyString& sentLines, const CMyString& heldLines);
