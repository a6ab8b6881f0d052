/*
 * Keeps a replaceable clock source in an atomic pointer; TickClockNow calls it when set and
 * otherwise GetTickCount64.
 */
#include "support/TickClock.h"

#include <atomic>

namespace
{
std::atomic<TickClockSource> g_source{nullptr};
} // namespace

ULONGLONG TickClockNow()
{
    TickClockSource source = g_source.load();
    return source ? source() : GetTickCount64();
}

TickClockSource SetTickClockSource(TickClockSource source)
{
    return g_source.exchange(source);
}
