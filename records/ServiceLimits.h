#pragma once

// The one table of limits on what the meeting client hands us: the profile check, the check of a
// fetched meeting and the meeting options window's check all take their limits from here, so that what
// one admits every later step takes. Texts are counted in UTF-16 characters, lists in entries.
//
//     if (hosts.size() > service_limits::kAlternateHosts)
//         ...   // refused where it enters, with the old data kept
//
// Where the window shows less than a limit (an edit whose layout takes fewer characters), it keeps
// what it does not show and sends it back unchanged.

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
// Tracking fields an account defines, or a fetched meeting holds: a handful, and fifty leaves ten
// times that. Each is a row of the window with its own native combo box (a window with an edit and a
// list), some 4 ms to make, fill, lay out, paint and destroy: the rows are what the window's time
// grows with (bench/options_window_bench.cpp).
constexpr size_t kTrackingFields = 50;
// Tracking fields of a meeting's options: the account's, and those the meeting had that the account
// no longer defines (kept as they were), each at most kTrackingFields; so the options the window
// writes for any meeting that was let in pass the options' check again.
constexpr size_t kOptionsTrackingFields = 2 * kTrackingFields;
// Dial-in countries: there are some 250 countries and regions.
constexpr size_t kDialinCountries = 300;
// Users the signed-in user schedules for: an assistant's managers; each is an item of a combo box.
constexpr size_t kBosses = 1000;

// --- Whole texts ---------------------------------------------------------------------------------

// A profile reply: a few kilobytes; a thousand users to schedule for and fifty tracking fields of
// common length fit many times.
constexpr int kProfileText = 1024 * 1024;
// A fetched meeting as meeting-info JSON, its invitation texts included: a few ten thousand characters.
constexpr int kMeetingText = 1024 * 1024;

// The longest JSON of a text of `chars` characters: every one escaped ("\u001f"), and its quotes.
constexpr int JsonTextLength(int chars)
{
    return 6 * chars + 2;
}

// The longest members the options window writes into a meeting's options, each at its limit: the
// texts, the hosts, the account's tracking fields with their labels and offered values, the countries,
// and room for the names and flags.
constexpr int kWrittenOptions =
    JsonTextLength(kThirdPartyAudio) + JsonTextLength(kPassword) + JsonTextLength(kEmail) +
    JsonTextLength(kJoinDomains) + static_cast<int>(kAlternateHosts) * (JsonTextLength(kEmail) + 1) +
    static_cast<int>(kTrackingFields) *
        (JsonTextLength(kTrackingId) + JsonTextLength(kTrackingValue) + JsonTextLength(kTrackingLabel) +
         JsonTextLength(kTrackingOffered) + 80) +
    JsonTextLength(kCountryHash) + static_cast<int>(kDialinCountries) * (JsonTextLength(kCountryCode) + 1) +
    4096;

// A meeting's options as the window takes them: a fetched meeting (whose members the window does not
// read travel on) with everything the window writes; so the window's own options always pass again.
constexpr int kOptionsText = kMeetingText + kWrittenOptions;

} // namespace service_limits
