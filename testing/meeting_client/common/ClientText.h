#pragma once

// Texts shared by the stand-in meeting client and its test harness.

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

} // namespace meeting_client_testing
