#pragma once

// Builders for record tests and benchmarks: the meeting client's own base64 encoder and the
// wrapping of generated messages into the texts the records read.

#include <cstdint>
#include <string>

#include <google/protobuf/message_lite.h>

#include "support/MyString.h"
#include "testing/meeting_client/common/ClientText.h"

using meeting_client_testing::Base64Encode;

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
