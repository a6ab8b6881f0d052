#pragma once

// The milliseconds since the system started, as the component's clock tells them: the age of what
// waits (a request's reply, for one) is measured with it, so that tests can let time pass without
// waiting for it.
//
//     const ULONGLONG sentAt = TickClockNow();
//     ...
//     if (TickClockNow() - sentAt > limitMs) ...

#include <windows.h>

// GetTickCount64 unless a test set a source.
ULONGLONG TickClockNow();

// Seam for tests: the source behind TickClockNow; null restores the system's. Returns the previous.
using TickClockSource = ULONGLONG (*)();
TickClockSource SetTickClockSource(TickClockSource source);
