#pragma once

#include <string>

class CMyString;

// Decodes standard base64 (RFC 4648 alphabet, "=" padding) of `length` characters of text (its string
// length when length is 0) into out, writes a zero byte after the decoded bytes and returns their number.
// out may be null, which only counts; otherwise it must hold the count and the zero byte (length * 3 / 4
// + 1 bytes always suffice).
//
// Blanks, tabs and line breaks are skipped. A final group of two or three characters may come without
// its padding. Anything else that is not base64 (a character outside the alphabet, "=" before the end,
// a lone last character) gives -1 and nothing is written.
int Base64Decode(unsigned char* out, const char* text, int length);

// The bytes of a base64 text as the meeting client sends it (wide text of ASCII characters).
// False, with bytes empty, for an empty text or one that does not decode.
bool DecodeBase64Text(const CMyString& text, std::string& bytes);

// The standard base64 text (RFC 4648 alphabet, "=" padding) of bytes.
std::string EncodeBase64Text(const std::string& bytes);
