#pragma once

// The check of a meeting-options text handed in from outside (a meeting the meeting client sent, the
// saved defaults file, the scheduler's held options): one JSON object, nothing after it, valid text,
// and every member the options window or the commit reads of the type and within the range a meeting's
// options can have. Members nobody reads travel on as they are, within the size of the whole text.
//
//     Json::Value options;
//     CMyString reason;
//     if (!ParseMeetingOptions(text, options, reason))
//         LOG_WARNING << L"meeting options refused: " << reason;
//
// The limits are those of the fields that show or hold each value: what the window's edits take, the
// size of an e-mail address, the number of countries there are.

#include "support/MyString.h"

#include <json/value.h>

#include <cstddef>

namespace meeting_option_limits
{
// The whole text, in characters: a meeting with its invitation and every option is a few ten thousand.
constexpr int kDocument = 1024 * 1024;
// The password edit takes ten characters.
constexpr int kPassword = 10;
// The 3rd-party audio text: dial-in instructions in a few lines of the audio group's edit.
constexpr int kThirdPartyAudio = 1024;
// The join domains: some ten domains of the longest form the domain check takes (102 characters).
constexpr int kJoinDomains = 1024;
// An e-mail address (the schedule-for user, an alternative host).
constexpr int kEmail = 254;
constexpr size_t kAlternateHosts = 100;
constexpr size_t kTrackingFields = 100;
constexpr int kTrackingId = 256;
// A tracking field's value: typed (the row's combo box takes 50 characters) or one of its offered values.
constexpr int kTrackingValue = 1024;
// There are some 250 countries; a code has two or three letters.
constexpr size_t kDialinCountries = 300;
constexpr int kCountryCode = 16;
constexpr int kCountryHash = 256;
// A meeting number in decimal (64 bits and a sign).
constexpr int kMeetingNumber = 20;
} // namespace meeting_option_limits

// Parses and checks the text; false, with the reason (names and sizes only, never a value) and the
// output unchanged, when it cannot be a meeting's options.
bool ParseMeetingOptions(const CMyString& text, Json::Value& options, CMyString& reason);

// A text of the user's configuration or profile that a field shows, cut to the field's limit (the cut
// logged with the field's name).
CMyString CutToLimit(const CMyString& text, int limit, const wchar_t* field);
