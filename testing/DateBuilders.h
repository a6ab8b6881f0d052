#pragma once

// Dates as the tests write them: the DATE of a wall-clock time, the form in which the host keeps an
// appointment's start and end.
//
//     item.start = testing_support::MakeDate(2030, 1, 2, 10);   // 2 January 2030, 10:00

#include <windows.h>
#include <oleauto.h>

namespace testing_support
{

// 0 when the fields name no time.
inline DATE MakeDate(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0)
{
    SYSTEMTIME time = {};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    DATE date = 0;
    if (!::SystemTimeToVariantTime(&time, &date))
        return 0;
    return date;
}

} // namespace testing_support
