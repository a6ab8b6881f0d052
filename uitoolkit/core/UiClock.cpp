/*
 * Routes every tick-count read through one replaceable function pointer, the system count by
 * default.
 */
#include "uitoolkit/core/UiClock.h"

namespace UiKit
{

namespace
{

DWORD SystemTicks()
{
    return ::GetTickCount();
}

CUiClock::TickSource g_source = SystemTicks;

} // namespace

DWORD CUiClock::Now()
{
    return g_source();
}

void CUiClock::SetSource(TickSource source)
{
    g_source = source ? source : SystemTicks;
}

} // namespace UiKit
