#pragma once

// The appointment's invitees as the add-in hands them to the options window: a JSON array of
// {"displayName", "email"}.

#include "scheduler/BuddyInfo.h"
#include "support/MyString.h"

#include <vector>

// The entries with both a non-empty name and a non-empty e-mail; none for an empty text, one that
// does not parse or one that is no array.
std::vector<BuddyInfo> ReadInviteeList(const CMyString& inviteesJson);
