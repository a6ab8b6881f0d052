/*
 * Converts a 64-bit integer, through its decimal digits, or a UTF-8 byte string into CMyString
 * text.
 */
#include "scheduler/records/RecordUtil.h"

CMyString DecimalText(int64_t value)
{
    return TextFromUtf8(std::to_string(value));
}

CMyString TextFromUtf8(const std::string& utf8)
{
    CMyString text;
    text.FromUtf8(utf8.c_str());
    return text;
}
