#pragma once

// The file of saved meeting options ("defaultSetting.json" and its per-user forms) that stands in for
// the options window when the user asked not to see it. It holds only the options a new meeting takes
// as defaults, never a meeting's own members (key, number, invitation, link, user scheduled for). The
// meeting password in it is sealed for the current Windows user (DPAPI) as "protectedMeetingPassword";
// a password that older versions wrote in the clear as "meetingPassword" is still read, and such a
// file, or one with a meeting's own members, is written back sealed and without them when read (unless
// another program wrote it in the meantime).
//
//     WriteDefaultSettingsFile(path, optionsJson);      // the password sealed
//     CMyString options = ReadDefaultSettingsFile(path); // the password in the clear again

#include "support/MyString.h"

#include <string>

// The saved defaults as meeting-options JSON with "meetingPassword" in the clear; a sealed password
// that cannot be opened (another user's file) gives none. Empty for a missing or empty file; a text
// that does not parse is returned as it stands.
CMyString ReadDefaultSettingsFile(const CMyString& path);

// Writes the defaults among the options (UTF-16LE with a byte order mark) with the password sealed;
// false when the text is no JSON object, the password cannot be sealed or the file cannot be written
// (nothing is then written in the clear). The file is read first and written over only as it was
// read (support/SeenFile.h): one that cannot be read now is left as it is, one that holds no JSON
// object is set aside first.
bool WriteDefaultSettingsFile(const CMyString& path, const CMyString& settingsJson);

// The text sealed for the current user, as base64; false when it cannot be sealed.
bool SealForCurrentUser(const std::string& plain, std::string& sealedBase64);
// The text of a sealed base64 text; false when it cannot be opened.
bool OpenSealedText(const std::string& sealedBase64, std::string& plain);
