// Conversions between the time forms the add-in meets: the automation DATE of the host's object
// model (days since 30 December 1899, local wall-clock time for appointment times), SYSTEMTIME and
// FILETIME, and unix time (signed seconds since 1 January 1970 UTC), which the meeting service and
// the meeting client exchange as decimal text.
//
//     DATE start = ...;                       // local wall-clock time of the appointment
//     LocalDateToUtc(&start, nullptr);        // the computer's zone
//     int64_t seconds = 0;
//     DateToUnixTime(&start, &seconds);
//     CMyString text;
//     Int64ToString(seconds, text);
//
// Conversions between structures do nothing when an input or output pointer is null, and leave the
// output as it was when the system's conversion fails.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>

#include "support/MyString.h"

// FILETIME ticks (100 ns) between 1 January 1601 and 1 January 1970.
inline constexpr int64_t kUnixEpochTicks = 116444736000000000LL;
inline constexpr int64_t kTicksPerSecond = 10000000LL;
inline constexpr int64_t kTicksPerDay = 864000000000LL;

// Adds the zone's bias (and its daylight bias while `date` lies in the zone's daylight period) to
// the local DATE in place. Without a zone the computer's current zone is used. Returns `date`.
DATE* LocalDateToUtc(DATE* date, const TIME_ZONE_INFORMATION* zone);
// Whether the local DATE lies strictly inside the zone's daylight period of that year (transition
// instants themselves do not). False without a zone or for a zone without daylight saving time.
bool IsInDaylightTime(const DATE* date, const TIME_ZONE_INFORMATION* zone);

// The DATE, read as UTC and taken in whole seconds, as unix time.
void DateToUnixTime(const DATE* date, int64_t* out);
void SystemTimeToUnixTime(const SYSTEMTIME* time, int64_t* out);
// The ticks as one 64-bit value; returns the low half.
DWORD FileTimeToInt64(const FILETIME* in, uint64_t* out);
void Int64ToFileTime(const uint64_t* in, FILETIME* out);
// Decimal text of the signed value.
void Int64ToString(int64_t value, CMyString& out);
// The current UTC time in unix seconds.
void NowUnixTime(int64_t* out);
// DateToUnixTime(a) - DateToUnixTime(b).
int64_t DateDiffSeconds(DATE a, DATE b);
// The file time of the two halves moved by whole days.
uint64_t FileTimeAddDays(DWORD low, DWORD high, int32_t days);
void FileTimeToDate(const FILETIME* in, DATE* out);
void UnixTimeToSystemTime(const int64_t* seconds, SYSTEMTIME* out);
void UnixTimeToDate(const int64_t* seconds, DATE* out);

// The current UTC time as the add-in's clock tells it (GetSystemTime unless a test set a clock).
void GetUtcNow(SYSTEMTIME* now);
// Seam for tests: the clock behind GetUtcNow and NowUnixTime; null restores the system's. Returns
// the previous one.
using UtcClock = void (*)(SYSTEMTIME* now);
UtcClock SetUtcClock(UtcClock clock);
