#pragma once

// The check a profile text passes before it may replace the held one, whether it comes as the meeting
// client's profile reply or from the settings file: the one place that knows the type and range of
// every key the user configuration and the user profile read.
//
//     CMyString problem;
//     if (!CheckProfileText(reply, problem))
//         LOG_ERROR << L"profile refused: " << problem.GetString();   // the held profile stays
//
// Keys the records do not read are not looked at.

#include "support/MyString.h"

// Characters of a whole profile text; the client's profile is a few kilobytes.
constexpr int kMaxProfileTextLength = 1024 * 1024;
// Characters of the third-party audio text.
constexpr int kMaxProfileAudioTextLength = 4096;
// Characters of an address, a name, a dial-in country or the dial-in hash.
constexpr int kMaxProfileNameLength = 256;
// Characters of the upgrade link.
constexpr int kMaxProfileLinkLength = 2048;
// Entries of "bosses" and of each dial-in country list.
constexpr int kMaxProfileListLength = 1000;

// True when the text is one JSON object (the strict parse of ParseJsonDocument, at most
// kMaxProfileTextLength characters) that names at least one key of the profile, and every such key has
// its type and range:
//   "enableThirdPartyAudio", "use3rdPartyAsDefaultAudio", "useRandomPasswordByDefault": booleans;
//   "thirdPartyAudio": a string; "roomMeetingId": a whole number from 0 that fits 64 bits, or a string
//   of such digits (empty for none); "userOption", "supportFeatureOptions": whole numbers of a 64-bit
//   word; "bosses": an array of objects with a non-empty "email" string and, when present, a
//   "displayName" string and a "pmi" meeting number; "availableDialinCountry": an object with a "hash"
//   string, an "includedTollfree" boolean and arrays of strings "selectedCountries" and "allCountries";
//   "upgradeInfo": an object with an int "isShowUpgradeLink" and strings "upgradeLink", "contactEmail",
//   "contactName"; "proto": base64 of a well-formed profile message.
// Texts and lists within the limits above. Otherwise false, and problem names what was wrong.
bool CheckProfileText(const CMyString& text, CMyString& problem);
