/*
 * Converts markup attribute text into booleans, colours, rectangles and sizes. Rectangles and
 * sizes are read through ParseNumberList, which zero-fills its output first, so a null or short
 * text still leaves every field defined.
 */
#include "uitoolkit/core/AttributeValues.h"

#include <cwchar>
#include <cstdlib>

namespace UiKit
{

bool ParseBool(LPCWSTR value)
{
    return value && wcscmp(value, L"true") == 0;
}

DWORD ParseColor(LPCWSTR value)
{
    if (!value)
        return 0;
    while (*value == L' ')
        ++value;
    if (*value == L'#')
        ++value;
    return static_cast<DWORD>(wcstoul(value, nullptr, 16));
}

// Example with count 4: "1,,3" gives {1,0,3,0} and returns 3. wcstol reads nothing at the second
// comma, so that empty field counts as a read 0, and the one-character skip then moves past it.
int ParseNumberList(LPCWSTR value, long* numbers, int count)
{
    for (int i = 0; i < count; ++i)
        numbers[i] = 0;
    if (!value)
        return 0;
    int read = 0;
    const wchar_t* p = value;
    while (read < count && *p)
    {
        wchar_t* end = nullptr;
        numbers[read++] = wcstol(p, &end, 10);
        // The loop stops once a number runs up to the terminator, so the skip below only ever
        // steps over a real character.
        if (!end || *end == L'\0')
            break;
        p = end + 1; // exactly one separator character
    }
    return read;
}

RECT ParseRect(LPCWSTR value)
{
    long numbers[4];
    ParseNumberList(value, numbers, 4);
    // Missing trailing numbers stay 0. For example, "10,20,30" gives {10,20,30,0}.
    return RECT{numbers[0], numbers[1], numbers[2], numbers[3]};
}

SIZE ParseSize(LPCWSTR value)
{
    long numbers[2];
    ParseNumberList(value, numbers, 2);
    return SIZE{numbers[0], numbers[1]};
}

} // namespace UiKit
