#pragma once

// The one check of a meeting's options wherever they cross into or out of the component: a meeting the
// meeting client sent (its meeting-info JSON), the options the window hands back before anything is
// sent, the saved defaults file and the scheduler's held options. One function with one set of limits
// (ServiceLimits.h): what is sent passes the check a fetch of it meets, and options that passed come
// back from the window passing again.
//
//     Json::Value options;
//     CMyString reason;
//     if (!CheckMeetingOptions(text, reason, &options))
//         LOG_WARNING << L"meeting options refused: " << reason;
//
// What is checked: one JSON object, nothing after it, valid text; every member that is an option (the
// window or the commit reads it) of its type and within its limit, an object-valued one holding only
// its own members; the members that are not options (what the service says besides them, and members
// nobody reads) at most service_limits::kMeetingText characters together as compact JSON; and the whole
// text at most service_limits::kOptionsText. Members nobody reads travel on as they are.

#include "support/MyString.h"

#include <json/value.h>

// Parses and checks the text; false, with the reason (names and sizes only, never a value) and parsed
// unchanged, when it cannot be a meeting's options. parsed may be null.
bool CheckMeetingOptions(const CMyString& text, CMyString& reason, Json::Value* parsed = nullptr);
