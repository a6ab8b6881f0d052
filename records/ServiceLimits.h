#pragma once

// The one table of limits on what crosses the link with the meeting client: the profile check and the
// one check of a meeting's options (a meeting fetched, and the options about to be sent) take their
// limits from here, so that what one step admits every later step takes. Texts are counted in UTF-16
// characters, lists in entries.
//
//     if (hosts.size() > service_limits::kAlternateHosts)
//         ...   // refused where it enters, with the old data kept
//
// Where the user chooses, the options window stops at these limits and says so. Where it shows less
// than a limit (an edit whose layout takes fewer characters), it keeps what it does not show and sends
// it back unchanged.

#include <cstddef>

namespace service_limits
{

// --- Texts ---------------------------------------------------------------------------------------

// A meeting's password: typed ones are some ten characters, but the service may hold longer ones set
// elsewhere; a few times that leaves room.
constexpr int kPassword = 64;
// The 3rd-party audio text: dial-in instructions of a few lines.
constexpr int kThirdPartyAudio = 4096;
// The join domains: some fifty domains of common length (an account restricts joins to its own few).
constexpr int kJoinDomains = 1024;
// An e-mail address (alternative host, user scheduled for, contact), or a user's list of them: the
// longest address mail can carry.
constexpr int kEmail = 254;
// A person's display name.
constexpr int kDisplayName = 256;
// A link shown to the user (the upgrade link): longer ones fail in browsers.
constexpr int kLink = 2048;
// A meeting number's digits, leading zeros included (its value fits 64 bits).
constexpr int kMeetingNumber = 32;
// A tracking field's id and label: short names the account gives them.
constexpr int kTrackingId = 256;
constexpr int kTrackingLabel = 256;
// A tracking field's value for a meeting: typed (the row's box takes 50 characters) or one offered.
constexpr int kTrackingValue = 1024;
// A tracking field's offered values, joined by "^^^": a drop-down list of some hundred short entries.
// No longer than a value, so that whichever the user picks, the meeting's options can hold it.
constexpr int kTrackingOffered = 1024;
static_assert(kTrackingOffered <= kTrackingValue, "an offered value is a tracking field's value");
// A dial-in country's code (two or three letters, a region suffix at most) and the choice's hash.
constexpr int kCountryCode = 16;
constexpr int kCountryHash = 256;

// --- Lists ---------------------------------------------------------------------------------------

// Alternative hosts of a meeting: a team or a department at most; each is an element of the people
// picker (some 0.1 ms to build, lay out and paint), so all of them add a few ten milliseconds.
constexpr size_t kAlternateHosts = 300;
// Tracking fields an account defines: a handful, and fifty leaves ten times that. Each is a row of
// the window with its own native combo box (a window with an edit and a list), some 4 ms to make,
// fill, lay out, paint and destroy: the rows are what the window's time grows with
// (bench/options_window_bench.cpp).
constexpr size_t kTrackingFields = 50;
// Tracking fields of one meeting, fetched or sent alike: the account's own and those the meeting had
// that the account no longer defines, which travel on as they came. Twice the account's, so that a
// meeting keeps every field through a change of the account's fields (the new ones and all the old
// ones fit). Fields the meeting had beyond this room are left out only where the user sees it: the
// options window names them before Continue, and a commit without the window is not made.
constexpr size_t kMeetingTrackingFields = 2 * kTrackingFields;
// Dial-in countries: there are some 250 countries and regions.
constexpr size_t kDialinCountries = 300;
// Users the signed-in user schedules for: an assistant's managers; each is an item of a combo box.
constexpr size_t kBosses = 1000;

// --- Whole texts ---------------------------------------------------------------------------------

// A profile reply: a few kilobytes; a thousand users to schedule for and fifty tracking fields of
// common length fit many times.
constexpr int kProfileText = 1024 * 1024;
// What the service says of a meeting besides its options, as meeting-info JSON: its subject, times,
// join link and invitation texts, and members nobody here reads. A few ten thousand characters.
constexpr int kMeetingText = 1024 * 1024;

// The longest JSON of a text of `chars` characters: every one escaped ("\u001f"), and its quotes.
constexpr int JsonTextLength(int chars)
{
    return 6 * chars + 2;
}

// The longest JSON of a list of `count` values, each at most `value` characters long.
constexpr int JsonListLength(size_t count, int value)
{
    return 2 + static_cast<int>(count) * (value + 1);
}

// The longest member of an object, its name at most kOptionNameLength characters: name, colon, value
// and comma.
constexpr int kOptionNameLength = 40;
constexpr int JsonMemberLength(int value)
{
    return JsonTextLength(kOptionNameLength) + 1 + value + 1;
}

// The longest tracking field: its four texts and its flag.
constexpr int kTrackingFieldLength =
    2 + JsonMemberLength(JsonTextLength(kTrackingId)) + JsonMemberLength(JsonTextLength(kTrackingValue)) +
    JsonMemberLength(JsonTextLength(kTrackingLabel)) + JsonMemberLength(JsonTextLength(kTrackingOffered)) +
    JsonMemberLength(5);

// The longest dial-in country choice: its hash, its flag, and both lists of codes.
constexpr int kDialinCountryLength = 2 + JsonMemberLength(JsonTextLength(kCountryHash)) + JsonMemberLength(5) +
                                     2 * JsonMemberLength(JsonListLength(kDialinCountries, JsonTextLength(kCountryCode)));

// The most a meeting's options can be: every member that is an option (records/MeetingOptionsCheck,
// at most twenty flags and numbers) at its limit. The options window writes only these members.
constexpr int kOptionMembersText =
    2 + 20 * JsonMemberLength(5) + JsonMemberLength(JsonTextLength(kThirdPartyAudio)) +
    JsonMemberLength(JsonTextLength(kPassword)) + JsonMemberLength(JsonTextLength(kEmail)) +
    JsonMemberLength(JsonTextLength(kJoinDomains)) + JsonMemberLength(JsonTextLength(kMeetingNumber)) +
    JsonMemberLength(JsonListLength(kAlternateHosts, JsonTextLength(kEmail))) +
    JsonMemberLength(JsonListLength(kMeetingTrackingFields, kTrackingFieldLength)) +
    JsonMemberLength(kDialinCountryLength);

// A meeting's options as a whole, wherever they cross: what the service says besides them and the
// options themselves. A meeting's options the window writes back hold the first unchanged and the
// second within its limits, so they pass again whatever the window changed.
constexpr int kOptionsText = kMeetingText + kOptionMembersText;

} // namespace service_limits
