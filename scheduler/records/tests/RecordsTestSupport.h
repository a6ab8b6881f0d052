#pragma once

// Builders for record tests and benchmarks: the base64 encoder the meeting client would use and the
// wrapping of generated messages into the texts the records read.

#include <cstdint>
#include <string>

#include <google/protobuf/message_lite.h>

#include "support/MyString.h"

inline std::string Base64Encode(const std::string& bytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3)
    {
        const unsigned value = static_cast<unsigned char>(bytes[i]) << 16 |
                               static_cast<unsigned char>(bytes[i + 1]) << 8 |
                               static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(value >> 18) & 63];
        out += kAlphabet[(value >> 12) & 63];
        out += kAlphabet[(value >> 6) & 63];
        out += kAlphabet[value & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0)
    {
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2)
            value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(value >> 18) & 63];
        out += kAlphabet[(value >> 12) & 63];
        out += rest == 2 ? kAlphabet[(value >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

inline CMyString Base64Text(const std::string& bytes)
{
    return CMyString(Base64Encode(bytes).c_str());
}

inline CMyString Base64Text(const google::protobuf::MessageLite& message)
{
    return Base64Text(message.SerializePartialAsString());
}

// Wide text of a UTF-8 literal, for expected values with non-ASCII characters.
inline CMyString Utf8Text(const std::string& utf8)
{
    CMyString text;
    text.FromUtf8(utf8.c_str());
    return text;
}

// Wide texts compare and print readably in expectations.
inline std::wstring W(const CMyString& text)
{
    return text.GetString();
}

// A 64-bit word with only the bit set; bit 0 is the least significant.
inline int64_t Bit(int bit)
{
    return static_cast<int64_t>(uint64_t{1} << bit);
}
