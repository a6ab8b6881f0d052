#pragma once

// The log stream every deliverable writes its diagnostics through, and the scoped function trace.
//
//     LOG_ERROR << L"cannot open " << path << L", error " << GetLastError();
//     CAutoFunTrace trace(L"CAppointmentService::Init");
//
// An entry reads "- HH:mm:ss.mmm LEVEL: <tabs><message>\n"; finished entries go to the output policy,
// which drops them (a test may watch them through SetLogSink).

#include <windows.h>

#include <sstream>
#include <string>

enum LogLevel : int
{
    LogError = 0,
    LogWarning = 1,
    LogInfo = 2,
    LogDebug = 3,
    LogDebug1 = 4,
    LogDebug2 = 5,
    LogDebug3 = 6,
    LogDebug4 = 7,
};

// One log entry: Begin writes its head, the caller streams the message, the destructor finishes the
// line and hands it to OutputPolicy::Output.
template <typename OutputPolicy> class WLog
{
public:
    WLog() = default;
    WLog(const WLog&) = delete;
    WLog& operator=(const WLog&) = delete;
    virtual ~WLog();

    std::wostringstream& Begin(LogLevel level);

    // The reporting level: sites finer than this write nothing. Starts at the finest level.
    static int& Level();
    static const wchar_t* LevelName(LogLevel level);

protected:
    std::wostringstream m_stream;
};

// The output policy of every deliverable: the finished entry is dropped.
class Output2CONSOLE
{
public:
    static void Output(const std::wstring& entry);
};

class CONSOLELog : public WLog<Output2CONSOLE>
{
public:
    ~CONSOLELog() override = default;
};

// The time stamp of an entry: the local time as "HH:mm:ss" and, after a point, three digits counting
// the milliseconds since the first stamp of the process (modulo 1000).
std::wstring NowTime();

// Logs "-->name" at INFO on construction and "<--name" on destruction. The name is kept by
// pointer, so it must outlive the trace (the names are literals); an ANSI name is widened only
// for an entry someone hears, so a trace nobody hears costs two tests.
class CAutoFunTrace
{
public:
    explicit CAutoFunTrace(const wchar_t* name);
    explicit CAutoFunTrace(const char* name); // ANSI text of the calling thread; null gives ""
    CAutoFunTrace(const CAutoFunTrace&) = delete;
    CAutoFunTrace& operator=(const CAutoFunTrace&) = delete;
    virtual ~CAutoFunTrace();

private:
    void LogEntry(const wchar_t* arrow) const;

    const wchar_t* m_wideName = nullptr;
    const char* m_ansiName = nullptr;
};

// Seams for tests; both are null in production. A sink receives every finished entry; a tick source
// replaces GetTickCount for the millisecond field, and setting one (or null) restarts that count at
// the next stamp. Both return the previous value.
using LogSink = void (*)(const std::wstring& entry);
using LogTickSource = DWORD (*)();
LogSink SetLogSink(LogSink sink);
LogTickSource SetLogTickSource(LogTickSource source);

// Whether a finished entry reaches anyone: the output drops every entry while no sink is set, so
// an entry nobody receives is not built at all.
bool IsLogHeard();

// Log sites. The message expressions are evaluated only when the site's level is not above the
// reporting level and the entry is heard; the entry is finished at the end of the statement.
#define LOG_AT(level)                                                                                        \
    for (bool ovLogSiteActive_ = static_cast<int>(level) <= CONSOLELog::Level() && IsLogHeard();             \
         ovLogSiteActive_; ovLogSiteActive_ = false)                                                         \
    CONSOLELog().Begin(level)

#define LOG_ERROR LOG_AT(LogError)
#define LOG_WARNING LOG_AT(LogWarning)
#define LOG_INFO LOG_AT(LogInfo)
#define LOG_DEBUG LOG_AT(LogDebug)
#define LOG_DEBUG1 LOG_AT(LogDebug1)
#define LOG_DEBUG2 LOG_AT(LogDebug2)
#define LOG_DEBUG3 LOG_AT(LogDebug3)
#define LOG_DEBUG4 LOG_AT(LogDebug4)

// ---------------------------------------------------------------------------------------------------

template <typename OutputPolicy> WLog<OutputPolicy>::~WLog()
{
    m_stream << std::endl;
    OutputPolicy::Output(m_stream.str());
}

template <typename OutputPolicy> std::wostringstream& WLog<OutputPolicy>::Begin(LogLevel level)
{
    m_stream << L"- " << NowTime() << L" " << LevelName(level) << L": ";
    if (level > LogDebug)
        m_stream << std::wstring(static_cast<size_t>(level - LogDebug), L'\t');
    return m_stream;
}

template <typename OutputPolicy> int& WLog<OutputPolicy>::Level()
{
    static int level = LogDebug4;
    return level;
}

template <typename OutputPolicy> const wchar_t* WLog<OutputPolicy>::LevelName(LogLevel level)
{
    static const wchar_t* const names[] = {L"ERROR",  L"WARNING", L"INFO",   L"DEBUG",
                                           L"DEBUG1", L"DEBUG2",  L"DEBUG3", L"DEBUG4"};
    if (level < LogError || level > LogDebug4)
        return L"";
    return names[level];
}

extern template class WLog<Output2CONSOLE>;
