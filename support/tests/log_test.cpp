/*
 * Checks the logging layer through a sink and a tick source that the fixture swaps in: every entry
 * is captured into g_entries instead of being written out, and the millisecond part of each stamp
 * is driven by g_ticks. Each captured entry is parsed into its time stamp and the rest, so the
 * tests compare only the level name, the indenting tabs and the message. Level filtering, function
 * tracing, the guarded COM call, the HRESULT return helpers and length-only redaction are all
 * checked through the same capture. TearDown restores the sink, tick source and level that SetUp
 * found, so one test's settings do not reach the next.
 */
#include "support/Log.h"
#include "support/LogRedaction.h"
#include "support/Result.h"

#include "platform/atl/HResultGuard.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Every entry the sink has received, in order. SetUp clears it, and so do tests that check several
// steps one after another.
std::vector<std::wstring> g_entries;
// The value FakeTicks reports. Tests set it before each stamp to choose how many milliseconds have
// passed.
DWORD g_ticks = 0;

void CaptureEntry(const std::wstring& entry)
{
    g_entries.push_back(entry);
}

DWORD FakeTicks()
{
    return g_ticks;
}

// An entry cut into its time of day, millisecond field and the rest after the following space.
struct ParsedEntry
{
    bool wellFormed = false;
    std::wstring time;
    std::wstring milliseconds;
    std::wstring rest;
};

bool IsDigits(const std::wstring& text)
{
    if (text.empty())
        return false;
    for (wchar_t c : text)
    {
        if (!std::iswdigit(c))
            return false;
    }
    return true;
}

// When the fixed punctuation is out of place, this returns wellFormed false with empty fields.
// Otherwise it splits at fixed offsets: "- 09:15:02.007 INFO: x" gives time 09:15:02, milliseconds
// 007 and rest "INFO: x". Only after the split are the two-digit fields and the millisecond field
// checked for digits.
ParsedEntry Parse(const std::wstring& entry)
{
    ParsedEntry parsed;
    // "- " HH ':' mm ':' ss '.' ddd ' '
    if (entry.size() < 15 || entry.compare(0, 2, L"- ") != 0 || entry[4] != L':' || entry[7] != L':' ||
        entry[10] != L'.' || entry[14] != L' ')
        return parsed;
    parsed.time = entry.substr(2, 8);
    parsed.milliseconds = entry.substr(11, 3);
    parsed.rest = entry.substr(15);
    parsed.wellFormed = IsDigits(parsed.time.substr(0, 2)) && IsDigits(parsed.time.substr(3, 2)) &&
                        IsDigits(parsed.time.substr(6, 2)) && IsDigits(parsed.milliseconds);
    return parsed;
}

class LogTest : public testing::Test
{
protected:
    // Installs the capturing sink and the fake ticks, keeping what was there before for TearDown.
    // The level is saved too, because several tests lower it.
    void SetUp() override
    {
        g_entries.clear();
        g_ticks = 5000;
        m_previousSink = SetLogSink(&CaptureEntry);
        m_previousTicks = SetLogTickSource(&FakeTicks);
        m_previousLevel = CONSOLELog::Level();
    }

    // Undoes SetUp in the reverse order.
    void TearDown() override
    {
        CONSOLELog::Level() = m_previousLevel;
        SetLogTickSource(m_previousTicks);
        SetLogSink(m_previousSink);
    }

    // The part of the only captured entry after its time stamp.
    std::wstring OnlyEntryRest()
    {
        // On a count mismatch this reports the failure and returns empty, so it never indexes an
        // entry that does not exist.
        EXPECT_EQ(1u, g_entries.size());
        if (g_entries.size() != 1)
            return std::wstring();
        ParsedEntry parsed = Parse(g_entries[0]);
        EXPECT_TRUE(parsed.wellFormed) << g_entries[0];
        return parsed.rest;
    }

private:
    LogSink m_previousSink = nullptr;
    LogTickSource m_previousTicks = nullptr;
    int m_previousLevel = LogDebug4;
};

TEST_F(LogTest, EachLevelWritesItsNameTabsAndMessage)
{
    struct Case
    {
        LogLevel level;
        const wchar_t* expectedRest;
    };
    const Case cases[] = {
        {LogError, L"ERROR: msg 42 narrow\n"},         {LogWarning, L"WARNING: msg 42 narrow\n"},
        {LogInfo, L"INFO: msg 42 narrow\n"},           {LogDebug, L"DEBUG: msg 42 narrow\n"},
        {LogDebug1, L"DEBUG1: \tmsg 42 narrow\n"},     {LogDebug2, L"DEBUG2: \t\tmsg 42 narrow\n"},
        {LogDebug3, L"DEBUG3: \t\t\tmsg 42 narrow\n"}, {LogDebug4, L"DEBUG4: \t\t\t\tmsg 42 narrow\n"},
    };
    // Entries are cleared for each case so that OnlyEntryRest sees only this case's entry. Each
    // finer debug level adds one more tab after its name.
    for (const Case& c : cases)
    {
        g_entries.clear();
        LOG_AT(c.level) << L"msg " << 42 << " narrow";
        EXPECT_EQ(c.expectedRest, OnlyEntryRest()) << "level " << c.level;
    }
}

TEST_F(LogTest, NamedSitesMatchTheirLevels)
{
    LOG_ERROR << L"e";
    LOG_WARNING << L"w";
    LOG_INFO << L"i";
    LOG_DEBUG << L"d";
    LOG_DEBUG1 << L"d1";
    LOG_DEBUG2 << L"d2";
    LOG_DEBUG3 << L"d3";
    LOG_DEBUG4 << L"d4";
    const wchar_t* expected[] = {L"ERROR: e\n",         L"WARNING: w\n",        L"INFO: i\n",
                                 L"DEBUG: d\n",         L"DEBUG1: \td1\n",      L"DEBUG2: \t\td2\n",
                                 L"DEBUG3: \t\t\td3\n", L"DEBUG4: \t\t\t\td4\n"};
    ASSERT_EQ(8u, g_entries.size());
    for (size_t i = 0; i < g_entries.size(); ++i)
        EXPECT_EQ(expected[i], Parse(g_entries[i]).rest);
}

TEST_F(LogTest, SitesFinerThanTheReportingLevelWriteAndEvaluateNothing)
{
    EXPECT_EQ(LogDebug4, CONSOLELog::Level()); // every site is active by default

    // With the threshold at INFO, the lambda's counter shows that the streamed operands of a
    // filtered site are never evaluated at all, not merely discarded.
    CONSOLELog::Level() = LogInfo;
    int evaluated = 0;
    auto count = [&evaluated]() { return ++evaluated; };
    LOG_DEBUG << count();
    LOG_DEBUG4 << count();
    EXPECT_TRUE(g_entries.empty());
    EXPECT_EQ(0, evaluated);

    LOG_INFO << count();
    EXPECT_EQ(L"INFO: 1\n", OnlyEntryRest());
}

// If the macro expanded to a bare if, it would take over the else branch, leaving took true and
// nothing logged.
TEST_F(LogTest, SiteIsOneStatementInsideIfElse)
{
    bool took = false;
    if (g_entries.empty())
        LOG_ERROR << L"then";
    else
        took = true;
    EXPECT_FALSE(took);
    EXPECT_EQ(L"ERROR: then\n", OnlyEntryRest());
}

TEST_F(LogTest, TraceLogsEntryAndExitAroundTheBody)
{
    {
        CAutoFunTrace trace(L"CAppointmentService::Init");
        LOG_DEBUG << L"inside";
    }
    {
        CAutoFunTrace trace("CNarrow::Call");
    }
    {
        // A null narrow name still logs an entry and exit pair, with nothing after the arrows.
        CAutoFunTrace trace(static_cast<const char*>(nullptr));
    }
    const wchar_t* expected[] = {L"INFO: -->CAppointmentService::Init\n",
                                 L"DEBUG: inside\n",
                                 L"INFO: <--CAppointmentService::Init\n",
                                 L"INFO: -->CNarrow::Call\n",
                                 L"INFO: <--CNarrow::Call\n",
                                 L"INFO: -->\n",
                                 L"INFO: <--\n"};
    ASSERT_EQ(7u, g_entries.size());
    for (size_t i = 0; i < g_entries.size(); ++i)
        EXPECT_EQ(expected[i], Parse(g_entries[i]).rest);
}

TEST_F(LogTest, TraceIsSilentAtWarningLevel)
{
    // Trace entries are logged at INFO, so a WARNING threshold drops both of them.
    CONSOLELog::Level() = LogWarning;
    {
        CAutoFunTrace trace(L"CQuiet::Method");
    }
    EXPECT_TRUE(g_entries.empty());
}

TEST_F(LogTest, MillisecondsCountFromTheFirstStamp)
{
    struct Case
    {
        DWORD first;
        DWORD later;
        const wchar_t* expected;
    };
    // Each expected field is the unsigned 32-bit difference later minus first, modulo 1000. For
    // example, 0x100 minus 0xFFFFFF00 wraps to 512; 0x80000007 is 2147483655, giving 655; 0x10u +
    // 0xFFFFFFF0u wraps to 0, so the difference is 4294967280, giving 280.
    const Case cases[] = {
        {5000, 5000 + 1234, L"234"},
        {5000, 5000 + 7, L"007"},
        {5000, 5000 + 3000, L"000"},
        {0xFFFFFF00u, 0x100u, L"512"},        // tick counter wrapped between the stamps
        {0, 0x80000007u, L"655"},             // more than 2^31 ms since the first stamp
        {0x10u, 0x10u + 0xFFFFFFF0u, L"280"}, // 4294967280 ms later
    };
    for (const Case& c : cases)
    {
        // Installing the source again makes the next stamp the new first one, which shows .000.
        SetLogTickSource(&FakeTicks); // restart the count
        g_ticks = c.first;
        std::wstring first = NowTime();
        g_ticks = c.later;
        std::wstring later = NowTime();
        ASSERT_GE(first.size(), 12u);
        ASSERT_GE(later.size(), 12u);
        EXPECT_EQ(L".000", first.substr(first.size() - 4)) << first;
        EXPECT_EQ(std::wstring(L".") + c.expected, later.substr(later.size() - 4)) << later;
    }
}

TEST_F(LogTest, RealClockStampHasTheFixedShape)
{
    // With a null tick source, entries still carry a well-formed stamp, and NowTime alone is the
    // twelve characters HH:mm:ss.ddd.
    SetLogTickSource(nullptr);
    LOG_INFO << L"x";
    LOG_INFO << L"y";
    ASSERT_EQ(2u, g_entries.size());
    for (const std::wstring& entry : g_entries)
        EXPECT_TRUE(Parse(entry).wellFormed) << entry;
    std::wstring stamp = NowTime();
    EXPECT_EQ(12u, stamp.size()) << stamp;
}

// A call that returns normally passes its result through and logs nothing. Of the three thrown
// kinds, std::runtime_error and a thrown int answer E_FAIL and std::bad_alloc answers
// E_OUTOFMEMORY; each logs one ERROR naming the type and the returned HRESULT.
TEST_F(LogTest, GuardedCallLogsWhatItCaughtAndAnswersAsBefore)
{
    EXPECT_EQ(S_FALSE, AtlGuardedCall([] { return S_FALSE; }));
    EXPECT_TRUE(g_entries.empty());

    EXPECT_EQ(E_FAIL, AtlGuardedCall([]() -> HRESULT { throw std::runtime_error("secret text"); }));
    std::wstring rest = OnlyEntryRest();
    EXPECT_EQ(0u, rest.find(L"ERROR: exception stopped at a COM boundary: ")) << rest;
    EXPECT_NE(std::wstring::npos, rest.find(L"runtime_error")) << rest;
    EXPECT_NE(std::wstring::npos, rest.find(L"answered 0x80004005")) << rest;
    EXPECT_EQ(std::wstring::npos, rest.find(L"secret")) << L"the exception's text stays out of the log";

    g_entries.clear();
    EXPECT_EQ(E_OUTOFMEMORY, AtlGuardedCall([]() -> HRESULT { throw std::bad_alloc(); }));
    EXPECT_NE(std::wstring::npos, OnlyEntryRest().find(L"bad_alloc"));

    g_entries.clear();
    EXPECT_EQ(E_FAIL, AtlGuardedCall([]() -> HRESULT { throw 7; }));
    EXPECT_NE(std::wstring::npos, OnlyEntryRest().find(L": unknown,"));
}

// The macro returns early when first is a failure; reachedEnd shows whether control got past it.
HRESULT ReturnsOnFailure(HRESULT first, bool& reachedEnd)
{
    RETURN_IF_FAILED_LOG(first, L"first step");
    reachedEnd = true;
    return S_OK;
}

HRESULT ReturnsOnNull(const void* pointer)
{
    RETURN_HR_IF_NULL_LOG(E_POINTER, pointer, L"pointer is null");
    return S_OK;
}

TEST_F(LogTest, ResultHelpersReturnAndLogOnlyOnFailure)
{
    bool reachedEnd = false;
    // S_FALSE is a success code, so it neither returns early nor logs.
    EXPECT_EQ(S_OK, ReturnsOnFailure(S_FALSE, reachedEnd));
    EXPECT_TRUE(reachedEnd);
    EXPECT_TRUE(g_entries.empty());

    reachedEnd = false;
    EXPECT_EQ(E_ACCESSDENIED, ReturnsOnFailure(E_ACCESSDENIED, reachedEnd));
    EXPECT_FALSE(reachedEnd);
    EXPECT_EQ(L"ERROR: first step (0x80070005)\n", OnlyEntryRest());

    g_entries.clear();
    int value = 0;
    EXPECT_EQ(S_OK, ReturnsOnNull(&value));
    EXPECT_EQ(E_POINTER, ReturnsOnNull(nullptr));
    EXPECT_EQ(L"ERROR: pointer is null (0x80004003)\n", OnlyEntryRest());

    g_entries.clear();
    // LOG_IF_FAILED passes its HRESULT through and logs only failures, with the code in hex after
    // the message.
    EXPECT_EQ(S_FALSE, LOG_IF_FAILED(S_FALSE, L"quiet"));
    EXPECT_EQ(E_FAIL, LOG_IF_FAILED(E_FAIL, L"loud"));
    EXPECT_EQ(L"ERROR: loud (0x80004005)\n", OnlyEntryRest());
}

// The 23-character subject and the empty string each appear in the entry only as their length.
TEST_F(LogTest, PrivateTextIsLoggedAsItsLengthOnly)
{
    const CMyString subject(L"Salary review with Dana");
    LOG_INFO << L"appointment changed from " << RedactedForLog(subject) << L" to "
             << RedactedForLog(CMyString());
    EXPECT_EQ(L"INFO: appointment changed from [23 characters] to [0 characters]\n", OnlyEntryRest());
    EXPECT_EQ(L"[5 characters]", RedactedForLog(std::wstring(L"rooms")));
}

} // namespace
