/*
 * Backs the log header: finished entries reach an optional sink held atomically, stamps join the
 * local clock with milliseconds counted from the first stamp, traces build nothing unless heard,
 * and the module registers its handler for exceptions caught at COM-boundary guards. The test
 * seams swap sink and tick source through atomic exchanges.
 */
#include "support/Log.h"
#include "support/TextConversion.h"

#include "platform/atl/HResultGuard.h"

#include <atomic>
#include <cstdio>

// Matches the header's extern declaration, so the template's members are compiled here once.
template class WLog<Output2CONSOLE>;

namespace
{

std::atomic<LogSink> g_sink{nullptr};
std::atomic<LogTickSource> g_tickSource{nullptr};

// Tick count of the first stamp; -1 until a stamp took it.
constexpr long long NoFirstTick = -1;
std::atomic<long long> g_firstTick{NoFirstTick};

DWORD CurrentTicks()
{
    LogTickSource source = g_tickSource.load();
    return source ? source() : GetTickCount();
}

DWORD FirstTick(DWORD now)
{
    long long expected = NoFirstTick;
    // The first caller stores now and gets it back; every later caller gets the stored tick
    // through expected.
    if (g_firstTick.compare_exchange_strong(expected, now))
        return now;
    return static_cast<DWORD>(expected);
}

// Every module that logs also reports what its COM-boundary guards catch.
void LogGuardedException(HRESULT answered, const char* caughtType)
{
    LOG_ERROR << L"exception stopped at a COM boundary: " << ToWide(CP_ACP, caughtType) << L", answered 0x"
              << std::hex << static_cast<unsigned long>(answered);
}

const GuardedCallReporter g_replacedGuardReporter = SetGuardedCallReporter(&LogGuardedException);

} // namespace

void Output2CONSOLE::Output(const std::wstring& entry)
{
    if (LogSink sink = g_sink.load())
        sink(entry);
}

std::wstring NowTime()
{
    wchar_t time[200];
    if (GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, L"HH':'mm':'ss", time, 200) == 0)
        return L"Error in NowTime()";
    DWORD now = CurrentTicks();
    // Unsigned, so the field stays three digits once the count passes 2^31 ms.
    DWORD elapsed = now - FirstTick(now);
    wchar_t stamp[220];
    // The MinGW C++ runtime makes swprintf's %s narrow; _snwprintf keeps it wide.
    _snwprintf(stamp, 220, L"%s.%03ld", time, static_cast<long>(elapsed % 1000));
    stamp[219] = L'\0';
    return stamp;
}

CAutoFunTrace::CAutoFunTrace(const wchar_t* name) : m_wideName(name ? name : L"")
{
    LogEntry(L"-->");
}

CAutoFunTrace::CAutoFunTrace(const char* name) : m_ansiName(name ? name : "")
{
    LogEntry(L"-->");
}

CAutoFunTrace::~CAutoFunTrace()
{
    LogEntry(L"<--");
}

bool IsLogHeard()
{
    return g_sink.load() != nullptr;
}

void CAutoFunTrace::LogEntry(const wchar_t* arrow) const
{
    // Checked before an ANSI name is widened: at a reporting level of WARNING or coarser an INFO
    // entry is not written, and with no sink it is dropped.
    if (CONSOLELog::Level() <= LogWarning || !IsLogHeard())
        return;
    if (m_wideName)
        CONSOLELog().Begin(LogInfo) << arrow << m_wideName;
    else
        CONSOLELog().Begin(LogInfo) << arrow << ToWide(CP_THREAD_ACP, m_ansiName);
}

LogSink SetLogSink(LogSink sink)
{
    return g_sink.exchange(sink);
}

LogTickSource SetLogTickSource(LogTickSource source)
{
    LogTickSource previous = g_tickSource.exchange(source);
    // The next stamp then takes its first tick from the new source, so elapsed never mixes two
    // clocks.
    g_firstTick.store(NoFirstTick);
    return previous;
}
