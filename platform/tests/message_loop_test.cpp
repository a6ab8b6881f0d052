// The application module's message loops: the loop ends with the quit message's code, filters see
// each message first and may take it, idle handlers run when the queue is empty, and a thread has
// one loop at most.
#include "platform/wtl/AppModule.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// All three are at or above WM_APP, which is what the window procedure counts, so system messages
// never show up in received.
constexpr UINT WM_COUNTED = WM_APP + 1;
constexpr UINT WM_TAKEN = WM_APP + 2;
constexpr UINT WM_FINISH = WM_APP + 3;

// A message-only window that counts what reaches it and quits on WM_FINISH with its wParam.
class CCountingWindow
{
public:
    // A later construction's RegisterClassW fails because the class already exists; the result is
    // ignored and CreateWindowExW uses the existing class. The HWND_MESSAGE parent makes it a
    // message-only window.
    CCountingWindow()
    {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &Procedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"OvMessageLoopTest";
        ::RegisterClassW(&windowClass);
        // GWLP_USERDATA is set only after creation, so messages sent during CreateWindowExW find a
        // null self, which Procedure checks for, and are not counted.
        m_hWnd = ::CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   windowClass.hInstance, nullptr);
        ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~CCountingWindow() { ::DestroyWindow(m_hWnd); }

    HWND m_hWnd;
    std::vector<UINT> received;

private:
    static LRESULT CALLBACK Procedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<CCountingWindow*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        if (self && message >= WM_APP)
            self->received.push_back(message);
        // The quit message carries wParam, which becomes the return value of CMessageLoop::Run.
        if (message == WM_FINISH)
            ::PostQuitMessage(static_cast<int>(wParam));
        // Every message, counted or not, still goes through default processing.
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    }
};

class CTakingFilter : public CMessageFilter
{
public:
    BOOL PreTranslateMessage(MSG* msg) override
    {
        seen.push_back(msg->message);
        // TRUE tells the loop the message is consumed, so WM_TAKEN is never dispatched to the
        // window while this filter is installed.
        return msg->message == WM_TAKEN;
    }
    std::vector<UINT> seen;
};

class CIdleCounter : public CIdleHandler
{
public:
    explicit CIdleCounter(HWND window) : m_window(window) {}
    BOOL OnIdle() override
    {
        // The first idle round ends the loop, so the loop must have gone idle to end.
        if (++rounds == 1)
            ::PostMessageW(m_window, WM_FINISH, 9, 0);
        // TRUE lets the loop go on to later idle handlers; CMessageLoop::OnIdle stops at the first
        // FALSE.
        return TRUE;
    }
    int rounds = 0;

private:
    HWND m_window;
};
} // namespace

TEST(MessageLoopTest, RunsUntilTheQuitMessageAndFiltersComeFirst)
{
    CCountingWindow window;
    CTakingFilter filter;
    CMessageLoop loop;
    ASSERT_TRUE(loop.AddMessageFilter(&filter));
    // AddOnce rejects a pointer that is already in the list.
    EXPECT_FALSE(loop.AddMessageFilter(&filter)) << "once only";
    ::PostMessageW(window.m_hWnd, WM_COUNTED, 0, 0);
    ::PostMessageW(window.m_hWnd, WM_TAKEN, 0, 0);
    ::PostMessageW(window.m_hWnd, WM_FINISH, 42, 0);

    // 42 comes from WM_FINISH's wParam via PostQuitMessage; messages are handled in the order they
    // were posted.
    EXPECT_EQ(42, loop.Run());
    EXPECT_EQ((std::vector<UINT>{WM_COUNTED, WM_TAKEN, WM_FINISH}), filter.seen);
    // The filter saw all three messages but the window got only two, because the filter returned
    // TRUE for WM_TAKEN.
    EXPECT_EQ((std::vector<UINT>{WM_COUNTED, WM_FINISH}), window.received) << "the filter took WM_TAKEN";

    ASSERT_TRUE(loop.RemoveMessageFilter(&filter));
    ::PostMessageW(window.m_hWnd, WM_TAKEN, 0, 0);
    ::PostMessageW(window.m_hWnd, WM_FINISH, 0, 0);
    EXPECT_EQ(0, loop.Run());
    // The first run left two entries in received, so index 2 is the first message of this run:
    // WM_TAKEN, now reaching the window with the filter removed.
    EXPECT_EQ(WM_TAKEN, window.received[2]);
}

TEST(MessageLoopTest, IdleHandlersRunWhenTheQueueIsEmpty)
{
    CCountingWindow window;
    CIdleCounter idle(window.m_hWnd);
    CMessageLoop loop;
    ASSERT_TRUE(loop.AddIdleHandler(&idle));
    // Nothing was posted beforehand, so the queue starts empty, Run calls OnIdle, the handler
    // posts WM_FINISH with 9, and that value ends the loop.
    EXPECT_EQ(9, loop.Run());
    EXPECT_GE(idle.rounds, 1);
    EXPECT_TRUE(loop.RemoveIdleHandler(&idle));
    // The handler was already removed, so the second removal finds nothing.
    EXPECT_FALSE(loop.RemoveIdleHandler(&idle));
}

TEST(MessageLoopTest, TheModuleKeepsOneLoopPerThread)
{
    CAppModule module;
    ASSERT_EQ(S_OK, module.Init(::GetModuleHandleW(nullptr)));
    EXPECT_EQ(::GetModuleHandleW(nullptr), module.GetProgramInstance());
    CMessageLoop first;
    CMessageLoop second;
    ASSERT_TRUE(module.AddMessageLoop(&first));
    // Loops are kept per thread id, and this thread already has one.
    EXPECT_FALSE(module.AddMessageLoop(&second));
    EXPECT_EQ(&first, module.GetMessageLoop());

    // Starting from &second means a null result can only have been written by the other thread.
    CMessageLoop* seenOnOtherThread = &second;
    std::thread([&] {
        // That thread has a different id, so the lookup finds no loop for it.
        seenOnOtherThread = module.GetMessageLoop();
    }).join();
    EXPECT_EQ(nullptr, seenOnOtherThread);

    EXPECT_TRUE(module.RemoveMessageLoop());
    EXPECT_EQ(nullptr, module.GetMessageLoop());
    ASSERT_TRUE(module.AddMessageLoop(&second));
    // Term drops every registered loop, including the one just added.
    module.Term();
    EXPECT_EQ(nullptr, module.GetMessageLoop());
}
