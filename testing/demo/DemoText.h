#pragma once

// Printing helpers of the demo programs.

#include "support/MeetingClient.h"

#include <cstdio>
#include <string>

namespace demo_text
{

inline std::string Utf8(const std::wstring& text)
{
    std::string out;
    WideToUtf8(text.c_str(), out);
    return out;
}

// One line of at most limit characters, with the full length when it was cut.
inline std::string Shortened(const std::string& text, size_t limit = 160)
{
    std::string oneLine;
    for (char c : text)
        oneLine += (c == '\r' || c == '\n') ? ' ' : c;
    return oneLine.size() <= limit
               ? oneLine
               : oneLine.substr(0, limit) + "... (" + std::to_string(text.size()) + " bytes)";
}

inline void Heading(const std::string& title)
{
    printf("\n== %s ==\n", title.c_str());
}

} // namespace demo_text
