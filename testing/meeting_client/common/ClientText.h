#pragma once

// Texts and messages shared by the stand-in meeting client and its test harness.

#include <windows.h>

#include <string>

namespace meeting_client_testing
{

// Standard base64 with padding.
std::string Base64Encode(const std::string& bytes);
// The bytes of a padded base64 text; characters outside the alphabet end the decoding.
std::string Base64Decode(const std::string& text);

// Bytes as printable ASCII for the client's log: printable characters stay, a backslash is doubled,
// any other byte is written "\xNN" (lower-case hexadecimal).
std::string EscapeBytes(const std::string& bytes);

// Sent by the harness to the client's host window: release (send now) or drop (never send) the reply a
// "keep" rule kept under number wParam; the answer is 1 when there was one.
constexpr UINT kReleaseKeptReplyMessage = WM_APP + 2;
constexpr UINT kDropKeptReplyMessage = WM_APP + 3;

} // namespace meeting_client_testing
