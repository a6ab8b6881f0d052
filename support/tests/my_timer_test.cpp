#include "support/MyTimer.h"
#include "testing/MessagePump.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

using testing_support::PumpUntil;

BOOL CALLBACK CollectTimerWindow(HWND hWnd, LPARAM param)
{
    wchar_t className[64] = {};
    GetClassNameW(hWnd, className, 64);
    if (wcscmp(className, L"MyTimerModule") == 0)
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(hWnd);
    return TRUE;
}

// The thread's hidden timer windows.
std::vector<HWND> TimerWindows()
{
    std::vector<HWND> found;
    EnumThreadWindows(GetCurrentThreadId(), &CollectTimerWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Counts its ticks; a test may give it something to do on a tick.
template <int Kind> class CTicker : public CMyTimer<CTicker<Kind>>
{
public:
    CTicker() : CMyTimer<CTicker<Kind>>(this) {}

    LRESULT OnTimer(UINT message, WPARAM wParam, LPARAM, BOOL&) override
    {
        EXPECT_EQ(static_cast<UINT>(WM_TIMER), message);
        ++ticks;
        lastId = wParam;
        ++s_allTicks;
        if (onTick)
            onTick();
        return 0;
    }

    int ticks = 0;
    WPARAM lastId = 0;
    std::function<void()> onTick;
    static inline int s_allTicks = 0;
};

using CWorker = CTicker<1>; // the class under watch
using CClock = CTicker<2>;  // another class, ticking as a yardstick

// Pumps until the clock ticked n more times: enough time for any 10 ms timer to have fired.
bool PumpClockTicks(CClock& clock, int n)
{
    const int target = clock.ticks + n;
    return PumpUntil([&] { return clock.ticks >= target; });
}

// Waits, without dispatching, until a timer of the thread has elapsed.
bool WaitForElapsedTimer()
{
    for (int i = 0; i < 1000; ++i)
    {
        MSG msg;
        if (PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE))
            return true;
        Sleep(5);
    }
    return false;
}

class MyTimerTest : public testing::Test
{
protected:
    void SetUp() override { CWorker::s_allTicks = 0; }
};

TEST_F(MyTimerTest, WindowAppearsOnFirstSetTimerAndGoesWithTheObject)
{
    ASSERT_TRUE(TimerWindows().empty());
    {
        CWorker worker;
        worker.KillTimer(1);
        EXPECT_TRUE(TimerWindows().empty());

        ASSERT_TRUE(worker.SetTimer(3, 10));
        std::vector<HWND> windows = TimerWindows();
        ASSERT_EQ(1u, windows.size());
        wchar_t title[32] = {};
        GetWindowTextW(windows[0], title, 32);
        EXPECT_STREQ(L"MyTimerMsgWnd", title);
        EXPECT_FALSE(IsWindowVisible(windows[0]));
        EXPECT_EQ(static_cast<LONG>(WS_CAPTION), GetWindowLongW(windows[0], GWL_STYLE) & WS_CAPTION);

        ASSERT_TRUE(PumpUntil([&] { return worker.ticks >= 3; }));
        EXPECT_EQ(3u, worker.lastId);

        worker.SetTimer(4, 10); // the same window serves every timer of the object
        EXPECT_EQ(1u, TimerWindows().size());
        worker.KillTimer(3);
        worker.KillTimer(4);
    }
    EXPECT_TRUE(TimerWindows().empty());
}

TEST_F(MyTimerTest, KilledTimerStopsTicking)
{
    CWorker worker;
    CClock clock;
    ASSERT_TRUE(clock.SetTimer(1, 10));
    ASSERT_TRUE(worker.SetTimer(1, 10));
    ASSERT_TRUE(PumpUntil([&] { return worker.ticks >= 1; }));
    worker.KillTimer(1);

    const int ticksAtKill = worker.ticks;
    ASSERT_TRUE(PumpClockTicks(clock, 10));
    EXPECT_EQ(ticksAtKill, worker.ticks);
}

TEST_F(MyTimerTest, HandlerRunningBlocksTicksOfItsClassOnly)
{
    CWorker first;
    CWorker second;
    CClock clock;
    int secondTicksWhileBlocked = -1;
    int firstNestedTicks = -1;
    bool nestedLoopDone = false;
    first.onTick = [&] {
        if (first.ticks != 1)
            return;
        // A handler that waits in a message loop, as one showing a modal window does.
        const int secondBefore = second.ticks;
        nestedLoopDone = PumpClockTicks(clock, 10);
        secondTicksWhileBlocked = second.ticks - secondBefore;
        firstNestedTicks = first.ticks - 1;
    };
    ASSERT_TRUE(clock.SetTimer(1, 10));
    ASSERT_TRUE(second.SetTimer(2, 10));
    ASSERT_TRUE(first.SetTimer(1, 10));

    ASSERT_TRUE(PumpUntil([&] { return first.ticks >= 1 && secondTicksWhileBlocked >= 0; }));
    EXPECT_TRUE(nestedLoopDone); // the clock, another class, kept ticking
    EXPECT_EQ(0, secondTicksWhileBlocked);
    EXPECT_EQ(0, firstNestedTicks);

    const int firstAfter = first.ticks;
    const int secondAfter = second.ticks;
    EXPECT_TRUE(PumpUntil([&] { return first.ticks > firstAfter && second.ticks > secondAfter; }));
}

TEST_F(MyTimerTest, DestroyedObjectNeverSeesItsElapsedTick)
{
    CClock clock;
    {
        CWorker worker;
        ASSERT_TRUE(worker.SetTimer(1, 10));
        ASSERT_TRUE(WaitForElapsedTimer());
    }
    ASSERT_TRUE(clock.SetTimer(1, 10));
    ASSERT_TRUE(PumpClockTicks(clock, 5));
    EXPECT_EQ(0, CWorker::s_allTicks);
}

TEST_F(MyTimerTest, PendingQuitSurvivesDestruction)
{
    {
        CWorker worker;
        ASSERT_TRUE(worker.SetTimer(1, 10));
        ASSERT_TRUE(WaitForElapsedTimer());
        PostQuitMessage(42);
    }
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(42u, msg.wParam);
    EXPECT_EQ(0, CWorker::s_allTicks);
}

TEST_F(MyTimerTest, HandlerMayDeleteItsOwner)
{
    auto* worker = new CWorker;
    bool deleted = false;
    worker->onTick = [&deleted, worker] {
        // The lambda goes with the worker: keep what is needed afterwards on the stack.
        bool* flag = &deleted;
        delete worker;
        *flag = true;
    };
    ASSERT_TRUE(worker->SetTimer(1, 10));
    ASSERT_TRUE(PumpUntil([&] { return deleted; }));
    EXPECT_TRUE(TimerWindows().empty());

    // The class is not left blocked.
    CWorker next;
    ASSERT_TRUE(next.SetTimer(1, 10));
    EXPECT_TRUE(PumpUntil([&] { return next.ticks >= 1; }));
}

} // namespace
