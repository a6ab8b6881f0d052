// The texts the scheduler proxy exchanges with the scheduling component and writes into the
// appointment, as functions of their inputs: the meeting key JSON, the appointment JSON with owner
// and invitees, the invitation segment, the appointment's location with join link and rooms, and
// the decisions whether an appointment changed or runs over the meeting-length limit. All JSON is
// written compactly (members in ascending order, one line feed at the end).
#pragma once

#include <vector>

#include "support/MyString.h"

class CMeetingInfo;

// {"meetingKey": key} for a key, the JSON null "null" without one.
CMyString BuildKivoInfoText(const CMyString& meetingKey);

// The appointment JSON of a meeting that exists: the appointment object with "owner" (the owner
// array; null when the owner text is empty or no JSON) and, when `invitees` is not empty,
// "invitees". A member whose text is no array or null is left out; an appointment text that is
// no JSON object comes back unchanged.
CMyString BuildApptInfoText(const CMyString& apptInfo, const CMyString& owner, const CMyString& invitees);

// The invitation segment {"txt": invitation, "html": HTML (only when there is one), "markers": the
// meeting's join link and number (those it has)}.
CMyString BuildSegmentText(const CMeetingInfo& meeting);

// The "displayName" texts of a rooms JSON array, in order (nothing for a text that is no array).
void ParseRoomNames(const CMyString& rooms, std::vector<CMyString>& names);

// The location with the old join link and the rooms taken out (each once, as a word of its own: the
// user's words around them stay), and then, when there is a new link, the rooms ("R1;R2") and the
// new link appended: "X R1;R2 L", "X  L" without rooms, "L" alone for an empty location. When a new
// link goes in, the rooms written there before (`previousNames`) are taken out with the current
// ones, so a room no longer booked leaves no fragment behind.
CMyString BuildLocation(const CMyString& location, const CMyString& oldLink, const CMyString& newLink,
                        const std::vector<CMyString>& names,
                        const std::vector<CMyString>& previousNames = std::vector<CMyString>());

// Whether the appointment changed between two appointment JSON texts: an empty text counts as a
// change; `compareWhole` compares the texts as they stand, otherwise start time, duration,
// recurrence, recurrence state, time zone and subject are compared where both texts have them (a
// text that is no JSON counts as a change).
bool IsApptInfoTextChanged(const CMyString& previous, const CMyString& current, bool compareWhole);

// Whether the appointment's "duration" (a string of minutes, read like atoi) is above 40.
bool ExceedsMinutesLimit(const CMyString& apptInfo);
