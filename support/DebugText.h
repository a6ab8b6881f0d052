#pragma once

// Diagnostics that are not log entries: fixed English texts for the debugger.
//
//     DebugText(L"parameter error");
//     DebugTextFormat(L"GetExitCodeProcess FAILED, Error=%d", GetLastError());

#include <windows.h>

void DebugText(const wchar_t* text);
// printf style as CMyString::Format ("%s" takes a wide text).
void DebugTextFormat(const wchar_t* format, ...);

// Seam for tests; null in production. The sink receives every text instead of the debugger and
// returns the previous sink.
using DebugTextSink = void (*)(const wchar_t* text);
DebugTextSink SetDebugTextSink(DebugTextSink sink);
