#pragma once

// The check of a meeting-options text handed in from outside (a meeting the meeting client sent, the
// saved defaults file, the scheduler's held options): one JSON object, nothing after it, valid text,
// and every member the options window or the commit reads of the type and within the limit a meeting's
// options can have (ServiceLimits.h). Members nobody reads travel on as they are, within the size of
// the whole text.
//
//     Json::Value options;
//     CMyString reason;
//     if (!ParseMeetingOptions(text, options, reason))
//         LOG_WARNING << L"meeting options refused: " << reason;
//
// A meeting fetched from the meeting client passes CheckFetchedMeeting where it enters: its options
// then pass ParseMeetingOptions also with everything the window adds to them.

#include "support/MyString.h"

#include <json/value.h>

// Parses and checks the text; false, with the reason (names and sizes only, never a value) and the
// output unchanged, when it cannot be a meeting's options.
bool ParseMeetingOptions(const CMyString& text, Json::Value& options, CMyString& reason);

// The meeting-info JSON of a fetched meeting: at most service_limits::kMeetingText characters, and
// options ParseMeetingOptions takes. False with the reason otherwise.
bool CheckFetchedMeeting(const CMyString& meetingJson, CMyString& reason);
