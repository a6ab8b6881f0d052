/*
 * Converts numbers and UTF-8 bytes to wide text, and checks meeting-number digits against the
 * digit limit and the signed 64-bit range without parsing them.
 */
#include "records/RecordUtil.h"

#include "records/ServiceLimits.h"

#include <cwchar>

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

bool IsMeetingNumberText(const CMyString& digits)
{
    // Read through the buffer: the string's own accessors measure it at every call.
    const wchar_t* text = digits.GetString();
    if (!*text)
        return false;
    int count = 0;
    for (const wchar_t* c = text; *c; ++c)
    {
        if (*c < L'0' || *c > L'9' || ++count > service_limits::kMeetingNumber)
            return false;
    }
    // Zeros are dropped but the last digit kept, so equal lengths compare as values:
    // "009223372036854775808" leaves 19 digits above the largest and fails.
    while (text[0] == L'0' && text[1])
        ++text;
    static const wchar_t kLargest[] = L"9223372036854775807";
    const size_t length = wcslen(text);
    const size_t largest = wcslen(kLargest);
    return length < largest || (length == largest && wcscmp(text, kLargest) <= 0);
}
