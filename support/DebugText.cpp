/*
 * Passes diagnostic texts to the test sink when one is set, else to the debugger; formatted texts
 * go out only when formatting succeeds.
 */
#include "support/DebugText.h"

#include "support/MyString.h"

#include <atomic>
#include <cstdarg>

namespace
{

std::atomic<DebugTextSink> g_sink{nullptr};

} // namespace

void DebugText(const wchar_t* text)
{
    if (!text)
        return;
    if (DebugTextSink sink = g_sink.load())
        sink(text);
    else
        OutputDebugStringW(text);
}

void DebugTextFormat(const wchar_t* format, ...)
{
    CMyString text;
    va_list args;
    va_start(args, format);
    BOOL formatted = text.FormatV(format, args);
    va_end(args);
    if (formatted)
        DebugText(text.GetString());
}

DebugTextSink SetDebugTextSink(DebugTextSink sink)
{
    // The atomic exchange returns the replaced sink, so a test can put it back.
    return g_sink.exchange(sink);
}
