#pragma once

// The toolkit's millisecond tick count (touch fling, scroll animation). Tests replace the source.

#include <windows.h>

namespace UiKit
{

class CUiClock
{
public:
    typedef DWORD (*TickSource)();
    static DWORD Now();
    // Null restores the system tick count.
    static void SetSource(TickSource source);
};

} // namespace UiKit
