#pragma once

// The check a profile text passes before it may replace the held one, whether it comes as the meeting
// client's profile reply or from the settings file: the one place that knows the type of every key the
// user configuration and the user profile read. Its limits are those of ServiceLimits.h, so that every
// profile it admits the meeting options window takes whole.
//
//     CMyString problem;
//     if (!CheckProfileText(reply, problem))
//         LOG_ERROR << L"profile refused: " << problem.GetString();   // the held profile stays
//
// Keys the records do not read are not looked at.

#include "support/MyString.h"

// True when the text is one JSON object (the strict parse of ParseJsonDocument, at most
// service_limits::kProfileText characters) that names at least one key of the profile, and every such
// key has its type and limit:
//   "enableThirdPartyAudio", "use3rdPartyAsDefaultAudio", "useRandomPasswordByDefault": booleans;
//   "thirdPartyAudio": a string; "roomMeetingId": a whole number from 0 that fits 64 bits, or a string
//   of such digits (empty for none); "userOption", "supportFeatureOptions": whole numbers of a 64-bit
//   word; "bosses": a list of objects with a non-empty "email" string and, when present, a
//   "displayName" string and a "pmi" meeting number; "availableDialinCountry": an object with a "hash"
//   string, an "includedTollfree" boolean and lists of strings "selectedCountries" and "allCountries";
//   "upgradeInfo": an object with an int "isShowUpgradeLink" and strings "upgradeLink", "contactEmail",
//   "contactName"; "proto": base64 of a well-formed profile message whose tracking fields and default
//   join domains are within their limits.
// Otherwise false, and problem names what was wrong (the key, and the size against its limit).
bool CheckProfileText(const CMyString& text, CMyString& problem);
