#pragma once

#include <cstdint>
#include <string>

#include "support/MyString.h"

// Small conversions shared by the records.

// Bit 0 is the least significant.
inline bool IsBitSet(int64_t word, int bit)
{
    return ((static_cast<uint64_t>(word) >> bit) & 1) != 0;
}

// Decimal text of a 64-bit value.
CMyString DecimalText(int64_t value);

// Wide text of UTF-8 bytes (up to an embedded zero); invalid sequences become replacement characters.
CMyString TextFromUtf8(const std::string& utf8);

// A meeting number as the client's messages hold it: at most service_limits::kMeetingNumber ASCII digits
// (leading zeros allowed) whose value fits a signed 64-bit number.
bool IsMeetingNumberText(const CMyString& digits);
