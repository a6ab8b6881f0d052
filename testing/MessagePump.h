#pragma once

// Message pumping for tests that wait on window messages or timers of the calling thread.

#include <windows.h>

#include <functional>

namespace testing_support
{

// Dispatches the calling thread's messages until done() holds or limitMs passed; the limit only
// keeps a broken test from hanging. Returns done() at the end. A WM_QUIT met on the way is posted
// again and ends the wait.
inline bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 10000)
{
    const ULONGLONG deadline = GetTickCount64() + limitMs;
    while (!done())
    {
        if (GetTickCount64() >= deadline)
            return done();
        MSG msg;
        bool any = false;
        while (!done() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            any = true;
            if (msg.message == WM_QUIT)
            {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return done();
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (!any)
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

} // namespace testing_support
