// The time helpers: unix time of DATEs and SYSTEMTIMEs at and around the epoch, file-time arithmetic,
// and local-to-UTC conversion by explicit zones: northern and southern daylight rules, week 5 of a
// month that has only four such weekdays, absolute transition dates, a zone without daylight time,
// and the strict transition instants.
#include <gtest/gtest.h>

#include <string>

#include "addin/core/TimeHelpers.h"
#include "testing/DateBuilders.h"

namespace
{

using testing_support::MakeDate;

// A transition rule: week `week` (5: the last) of `month`, on `weekday`, at `hour`:00.
SYSTEMTIME Rule(WORD month, WORD weekday, WORD week, WORD hour, WORD year = 0)
{
    SYSTEMTIME rule = {};
    rule.wYear = year;
    rule.wMonth = month;
    rule.wDayOfWeek = weekday;
    rule.wDay = week;
    rule.wHour = hour;
    return rule;
}

TIME_ZONE_INFORMATION Zone(LONG bias, SYSTEMTIME standard, SYSTEMTIME daylight, LONG daylightBias = -60)
{
    TIME_ZONE_INFORMATION zone = {};
    zone.Bias = bias;
    zone.StandardDate = standard;
    zone.StandardBias = 0;
    zone.DaylightDate = daylight;
    zone.DaylightBias = daylightBias;
    return zone;
}

// US Eastern: daylight from the second Sunday of March 2:00 to the first Sunday of November 2:00.
const TIME_ZONE_INFORMATION kEastern = Zone(300, Rule(11, 0, 1, 2), Rule(3, 0, 2, 2));
// Central Europe: the last Sunday of March 2:00 to the last Sunday of October 3:00.
const TIME_ZONE_INFORMATION kCentralEurope = Zone(-60, Rule(10, 0, 5, 3), Rule(3, 0, 5, 2));
// Sydney: daylight from the first Sunday of October 2:00 to the first Sunday of April 3:00.
const TIME_ZONE_INFORMATION kSydney = Zone(-600, Rule(4, 0, 1, 3), Rule(10, 0, 1, 2));
// India: no daylight time; a standard bias that is never added.
TIME_ZONE_INFORMATION NoDaylight()
{
    TIME_ZONE_INFORMATION zone = Zone(-330, SYSTEMTIME(), SYSTEMTIME());
    zone.StandardBias = 99;
    return zone;
}
// Transitions given as absolute dates of 2021.
const TIME_ZONE_INFORMATION kAbsolute = Zone(300, Rule(11, 0, 7, 2, 2021), Rule(3, 0, 14, 2, 2021));

int64_t UnixOf(DATE date)
{
    int64_t seconds = 12345;
    DateToUnixTime(&date, &seconds);
    return seconds;
}

TEST(TimeHelpers, UnixTimeAroundTheEpoch)
{
    EXPECT_EQ(0, UnixOf(MakeDate(1970, 1, 1)));
    EXPECT_EQ(-1, UnixOf(MakeDate(1969, 12, 31, 23, 59, 59)));
    EXPECT_EQ(1700000000, UnixOf(MakeDate(2023, 11, 14, 22, 13, 20)));
    EXPECT_EQ(86400, DateDiffSeconds(MakeDate(2024, 3, 1), MakeDate(2024, 2, 29)));

    SYSTEMTIME withMilliseconds = {2024, 1, 1, 1, 0, 0, 0, 999};
    int64_t seconds = 0;
    SystemTimeToUnixTime(&withMilliseconds, &seconds);
    EXPECT_EQ(1704067200, seconds) << "whole seconds, the fraction cut";

    for (int64_t value : {int64_t(0), int64_t(-1), int64_t(951782400), int64_t(4102444799)})
    {
        DATE date = 0;
        UnixTimeToDate(&value, &date);
        EXPECT_EQ(value, UnixOf(date));
        SYSTEMTIME time = {};
        UnixTimeToSystemTime(&value, &time);
        int64_t back = 0;
        SystemTimeToUnixTime(&time, &back);
        EXPECT_EQ(value, back);
    }
}

TEST(TimeHelpers, FileTimesTextsAndMissingArguments)
{
    const FILETIME file = {0x89ABCDEFu, 0x01234567u};
    uint64_t ticks = 0;
    EXPECT_EQ(0x89ABCDEFu, FileTimeToInt64(&file, &ticks));
    EXPECT_EQ(0x0123456789ABCDEFull, ticks);
    FILETIME back = {};
    Int64ToFileTime(&ticks, &back);
    EXPECT_EQ(file.dwLowDateTime, back.dwLowDateTime);
    EXPECT_EQ(file.dwHighDateTime, back.dwHighDateTime);
    EXPECT_EQ(ticks + 864000000000ull, FileTimeAddDays(file.dwLowDateTime, file.dwHighDateTime, 1));
    EXPECT_EQ(ticks - 2 * 864000000000ull, FileTimeAddDays(file.dwLowDateTime, file.dwHighDateTime, -2));

    const FILETIME epoch = {static_cast<DWORD>(kUnixEpochTicks & 0xFFFFFFFF),
                            static_cast<DWORD>(kUnixEpochTicks >> 32)};
    DATE date = 0;
    FileTimeToDate(&epoch, &date);
    EXPECT_EQ(MakeDate(1970, 1, 1), date);

    for (const auto& c : {std::make_pair(int64_t(-5), L"-5"), std::make_pair(int64_t(0), L"0"),
                          std::make_pair(int64_t(9007199254740993), L"9007199254740993")})
    {
        CMyString text;
        Int64ToString(c.first, text);
        EXPECT_STREQ(c.second, text.GetString());
    }

    // Null pointers change nothing and crash nothing.
    int64_t untouched = 7;
    DateToUnixTime(nullptr, &untouched);
    SystemTimeToUnixTime(nullptr, &untouched);
    UnixTimeToDate(&untouched, nullptr);
    EXPECT_EQ(7, untouched);
    EXPECT_EQ(nullptr, LocalDateToUtc(nullptr, &kEastern));
    EXPECT_FALSE(IsInDaylightTime(nullptr, &kEastern));
    DATE july = MakeDate(2024, 7, 1);
    EXPECT_FALSE(IsInDaylightTime(&july, nullptr));
}

struct ZoneCase
{
    const char* name;
    const TIME_ZONE_INFORMATION* zone;
    DATE local;
    bool daylight;
    double offsetHours; // UTC - local
};

TEST(TimeHelpers, LocalTimesByZoneRulesAcrossHemispheresAndTransitions)
{
    const TIME_ZONE_INFORMATION india = NoDaylight();
    const ZoneCase cases[] = {
        {"eastern july", &kEastern, MakeDate(2024, 7, 15, 12), true, 4},
        {"eastern january", &kEastern, MakeDate(2024, 1, 15, 12), false, 5},
        // 10 March 2024 is the second Sunday of March; the instant itself is not daylight time.
        {"eastern before spring", &kEastern, MakeDate(2024, 3, 10, 1, 59, 59), false, 5},
        {"eastern spring instant", &kEastern, MakeDate(2024, 3, 10, 2), false, 5},
        {"eastern after spring", &kEastern, MakeDate(2024, 3, 10, 2, 0, 1), true, 4},
        // 3 November 2024 is the first Sunday of November.
        {"eastern before autumn", &kEastern, MakeDate(2024, 11, 3, 1, 59, 59), true, 4},
        {"eastern autumn instant", &kEastern, MakeDate(2024, 11, 3, 2), false, 5},
        // March 2021 has four Sundays: week 5 is the fourth, the 28th.
        {"europe week 5 of four", &kCentralEurope, MakeDate(2021, 3, 28, 2, 0, 1), true, -2},
        {"europe the week before", &kCentralEurope, MakeDate(2021, 3, 21, 12), false, -1},
        // October 2021 has five Sundays: the 31st.
        {"europe autumn", &kCentralEurope, MakeDate(2021, 10, 31, 2, 59, 59), true, -2},
        {"europe after autumn", &kCentralEurope, MakeDate(2021, 10, 31, 3, 0, 1), false, -1},
        {"sydney january", &kSydney, MakeDate(2024, 1, 15, 12), true, -11},
        {"sydney july", &kSydney, MakeDate(2024, 7, 15, 12), false, -10},
        // 7 April 2024 and 6 October 2024 are the first Sundays.
        {"sydney before april", &kSydney, MakeDate(2024, 4, 7, 2, 59, 59), true, -11},
        {"sydney after april", &kSydney, MakeDate(2024, 4, 7, 3, 0, 1), false, -10},
        {"sydney october", &kSydney, MakeDate(2024, 10, 6, 2, 0, 1), true, -11},
        {"india", &india, MakeDate(2024, 7, 15, 12), false, -5.5},
        {"absolute summer", &kAbsolute, MakeDate(2021, 7, 1), true, 4},
        {"absolute winter", &kAbsolute, MakeDate(2021, 12, 1), false, 5},
        {"absolute instant", &kAbsolute, MakeDate(2021, 3, 14, 2), false, 5},
    };
    for (const ZoneCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.daylight, IsInDaylightTime(&c.local, c.zone));
        DATE date = c.local;
        EXPECT_EQ(&date, LocalDateToUtc(&date, c.zone));
        EXPECT_EQ(static_cast<int64_t>(c.offsetHours * 3600), UnixOf(date) - UnixOf(c.local));
    }
}

TEST(TimeHelpers, WithoutAZoneTheComputersZoneApplies)
{
    TIME_ZONE_INFORMATION current = {};
    GetTimeZoneInformation(&current);
    for (DATE local : {MakeDate(2024, 1, 15, 12), MakeDate(2024, 7, 15, 12)})
    {
        DATE implicit = local;
        DATE explicitZone = local;
        LocalDateToUtc(&implicit, nullptr);
        LocalDateToUtc(&explicitZone, &current);
        EXPECT_EQ(UnixOf(explicitZone), UnixOf(implicit));
    }
}

SYSTEMTIME g_fixedNow = {2030, 5, 0, 17, 8, 30, 15, 250};
void FixedClock(SYSTEMTIME* now)
{
    *now = g_fixedNow;
}

TEST(TimeHelpers, TheCurrentTimeComesFromTheClock)
{
    const UtcClock previous = SetUtcClock(&FixedClock);
    int64_t now = 0;
    NowUnixTime(&now);
    SetUtcClock(previous);
    EXPECT_EQ(UnixOf(MakeDate(2030, 5, 17, 8, 30, 15)), now);

    int64_t system = 0;
    NowUnixTime(&system);
    EXPECT_GT(system, UnixOf(MakeDate(2020, 1, 1))) << "the system's clock once the seam is reset";
}

} // namespace
