// Time conversions.
#include "addin/core/TimeHelpers.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

namespace
{
UtcClock g_clock = nullptr;

bool ToDate(const SYSTEMTIME& time, DATE& date)
{
    // SystemTimeToVariantTime takes a non-const pointer, so the caller's structure is passed as a
    // copy.
    SYSTEMTIME copy = time;
    return ::SystemTimeToVariantTime(&copy, &date) != FALSE;
}

bool ToSystemTime(DATE date, SYSTEMTIME& time)
{
    // Converts into a local, so `time` keeps its old value when the conversion fails.
    SYSTEMTIME converted = {};
    if (!::VariantTimeToSystemTime(date, &converted))
        return false;
    time = converted;
    return true;
}

// The instant of a transition rule "week n of a month" (n = 5: the last) in `year`, as a DATE of
// the local wall-clock time the rule gives.
DATE TransitionOf(WORD year, const SYSTEMTIME& rule)
{
    SYSTEMTIME first = {};
    first.wYear = year;
    first.wMonth = rule.wMonth;
    first.wDay = 1;
    first.wHour = rule.wHour;
    first.wMinute = rule.wMinute;
    first.wSecond = rule.wSecond;
    DATE firstOfMonth = 0;
    SYSTEMTIME withWeekday = {};
    // The round trip through DATE fills wDayOfWeek, which the built structure lacks; 0 comes back
    // when either conversion fails.
    if (!ToDate(first, firstOfMonth) || !ToSystemTime(firstOfMonth, withWeekday))
        return 0;
    // Days from the 1st to the rule's weekday; for a Sunday rule (0) in a month starting on a
    // Wednesday (3), (0 - 3 + 7) % 7 = 4.
    const DATE firstWeekday = firstOfMonth + (rule.wDayOfWeek - withWeekday.wDayOfWeek + 7) % 7;
    // Week n becomes n - 1 weeks after the first match. Steps back until the date stays in the
    // month: a 5th Sunday with the first Sunday on the 3rd tries the 31st, and in a 30-day month
    // falls back to the 24th.
    int week = std::max(static_cast<int>(rule.wDay) - 1, 0);
    for (; week > 0; --week)
    {
        SYSTEMTIME candidate = {};
        if (ToSystemTime(firstWeekday + 7.0 * week, candidate) && candidate.wMonth == rule.wMonth)
            break;
    }
    return firstWeekday + 7.0 * week;
}
} // namespace

DATE* LocalDateToUtc(DATE* date, const TIME_ZONE_INFORMATION* zone)
{
    if (!date)
        return date;
    TIME_ZONE_INFORMATION current = {};
    if (!zone)
    {
        ::GetTimeZoneInformation(&current);
        zone = &current;
    }
    // Bias is in minutes with UTC = local + bias; a bias of -60 subtracts 60 / 1440 of a day.
    LONG bias = zone->Bias;
    if (IsInDaylightTime(date, zone))
        bias += zone->DaylightBias;
    *date += bias / 1440.0;
    return date;
}

bool IsInDaylightTime(const DATE* date, const TIME_ZONE_INFORMATION* zone)
{
    if (!date || !zone)
        return false;
    SYSTEMTIME local = {};
    if (!ToSystemTime(*date, local))
        return false;
    // A StandardDate month of 0 marks a zone without daylight saving time.
    if (zone->StandardDate.wMonth == 0)
        return false;
    DATE daylightStart = 0;
    DATE standardStart = 0;
    // A nonzero year means the transitions are absolute dates rather than weekday rules.
    if (zone->StandardDate.wYear != 0)
    {
        if (!ToDate(zone->DaylightDate, daylightStart) || !ToDate(zone->StandardDate, standardStart))
            return false;
        return daylightStart < *date && *date < standardStart;
    }
    daylightStart = TransitionOf(local.wYear, zone->DaylightDate);
    standardStart = TransitionOf(local.wYear, zone->StandardDate);
    // Daylight starting earlier in the year than standard time. Otherwise the daylight period
    // spans the year's end, so dates after its start or before standard's start count.
    if (zone->StandardDate.wMonth > zone->DaylightDate.wMonth)
        return daylightStart < *date && *date < standardStart;
    return *date > daylightStart || *date < standardStart;
}

void DateToUnixTime(const DATE* date, int64_t* out)
{
    if (!date || !out)
        return;
    SYSTEMTIME time = {};
    ::VariantTimeToSystemTime(*date, &time);
    SystemTimeToUnixTime(&time, out);
}

void SystemTimeToUnixTime(const SYSTEMTIME* time, int64_t* out)
{
    if (!time || !out)
        return;
    FILETIME file = {};
    if (!::SystemTimeToFileTime(time, &file))
        return;
    // Ticks since 1601 minus the 1970 offset, divided by ticks per second. The division truncates
    // toward zero, so fractions of a second are dropped.
    uint64_t ticks = 0;
    FileTimeToInt64(&file, &ticks);
    *out = (static_cast<int64_t>(ticks) - kUnixEpochTicks) / kTicksPerSecond;
}

DWORD FileTimeToInt64(const FILETIME* in, uint64_t* out)
{
    if (!in || !out)
        return 0;
    *out = (static_cast<uint64_t>(in->dwHighDateTime) << 32) | in->dwLowDateTime;
    return in->dwLowDateTime;
}

void Int64ToFileTime(const uint64_t* in, FILETIME* out)
{
    if (!in || !out)
        return;
    out->dwLowDateTime = static_cast<DWORD>(*in & 0xFFFFFFFFu);
    out->dwHighDateTime = static_cast<DWORD>(*in >> 32);
}

void Int64ToString(int64_t value, CMyString& out)
{
    // For example -5 gives "-5".
    out = std::to_wstring(value).c_str();
}

void NowUnixTime(int64_t* out)
{
    if (!out)
        return;
    SYSTEMTIME now = {};
    GetUtcNow(&now);
    DATE date = 0;
    // Goes through DATE, so the result is in whole seconds.
    if (ToDate(now, date))
        DateToUnixTime(&date, out);
}

int64_t DateDiffSeconds(DATE a, DATE b)
{
    int64_t first = 0;
    int64_t second = 0;
    DateToUnixTime(&a, &first);
    DateToUnixTime(&b, &second);
    return first - second;
}

uint64_t FileTimeAddDays(DWORD low, DWORD high, int32_t days)
{
    const uint64_t ticks = (static_cast<uint64_t>(high) << 32) | low;
    // A negative day count wraps in unsigned arithmetic and so subtracts; -1 takes off
    // 864000000000 ticks.
    return ticks + static_cast<uint64_t>(static_cast<int64_t>(days) * kTicksPerDay);
}

void FileTimeToDate(const FILETIME* in, DATE* out)
{
    if (!in || !out)
        return;
    SYSTEMTIME time = {};
    if (::FileTimeToSystemTime(in, &time))
        ToDate(time, *out);
}

void UnixTimeToSystemTime(const int64_t* seconds, SYSTEMTIME* out)
{
    if (!seconds || !out)
        return;
    // Times before 1601 or beyond the file-time range have no SYSTEMTIME.
    constexpr int64_t kEarliest = -kUnixEpochTicks / kTicksPerSecond;
    // Beyond this, seconds * kTicksPerSecond + kUnixEpochTicks would overflow int64. kEarliest is
    // -11644473600, 1 January 1601.
    constexpr int64_t kLatest = (std::numeric_limits<int64_t>::max() - kUnixEpochTicks) / kTicksPerSecond;
    if (*seconds < kEarliest || *seconds > kLatest)
        return;
    const uint64_t ticks = static_cast<uint64_t>(*seconds * kTicksPerSecond + kUnixEpochTicks);
    FILETIME file = {};
    Int64ToFileTime(&ticks, &file);
    SYSTEMTIME time = {};
    if (::FileTimeToSystemTime(&file, &time))
        *out = time;
}

void UnixTimeToDate(const int64_t* seconds, DATE* out)
{
    if (!seconds || !out)
        return;
    SYSTEMTIME time = {};
    UnixTimeToSystemTime(seconds, &time);
    // A zero year means UnixTimeToSystemTime left the zeroed structure untouched, because the
    // seconds were out of range or the conversion failed.
    if (time.wYear != 0)
        ToDate(time, *out);
}

void GetUtcNow(SYSTEMTIME* now)
{
    if (!now)
        return;
    if (g_clock)
        g_clock(now);
    else
        ::GetSystemTime(now);
}

UtcClock SetUtcClock(UtcClock clock)
{
    return std::exchange(g_clock, clock);
}
