#pragma once

// Window timers for classes that own no window.
//
//     class CRequestPump : public CMyTimer<CRequestPump>
//     {
//     public:
//         CRequestPump() : CMyTimer<CRequestPump>(this) {}
//         LRESULT OnTimer(UINT message, WPARAM id, LPARAM lParam, BOOL& handled) override;
//     };
//
// The hidden window is made on the first SetTimer and belongs to that thread; its timers fire there.
// While a handler of some class T runs, every WM_TIMER of every object of T is dropped, so a handler
// that waits in a message loop is not re-entered and loses those ticks.

#include "platform/atl/Window.h"

template <class TTimer> class CMyTimerWnd;

template <class T> class CMyTimer
{
public:
    explicit CMyTimer(T* owner) : m_owner(owner) {}
    CMyTimer(const CMyTimer&) = delete;
    CMyTimer& operator=(const CMyTimer&) = delete;
    virtual ~CMyTimer();

    // Called on the window's thread for each delivered tick; wParam is the timer id. The result
    // and handled flag are not used.
    virtual LRESULT OnTimer(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) = 0;

    // Starts or restarts timer id; false when the window cannot be made (a later call tries again).
    BOOL SetTimer(UINT id, UINT milliseconds);
    void KillTimer(UINT id);
    // Posts one tick of timer id now, handled like any tick once the thread's loop reaches it (and
    // dropped like any tick while a handler of T runs); false when the window cannot be made.
    BOOL PostTick(UINT id);

private:
    void RemovePendingTicks();

    T* m_owner;
    CMyTimerWnd<CMyTimer<T>> m_wnd;
};

// The hidden window of CMyTimer<T>; TTimer is CMyTimer<T>.
template <class TTimer> class CMyTimerWnd : public CWindowImpl<CMyTimerWnd<TTimer>, CWindow, CNullTraits>
{
    using Base = CWindowImpl<CMyTimerWnd<TTimer>, CWindow, CNullTraits>;

public:
    DECLARE_WND_CLASS_EX(L"MyTimerModule", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    HWND Create(TTimer* owner)
    {
        m_owner = owner;
        RECT empty = {};
        return Base::Create(nullptr, empty, L"MyTimerMsgWnd", WS_CAPTION, 0, CMenuOrIdArg(), nullptr);
    }

    BEGIN_MSG_MAP(CMyTimerWnd)
    MESSAGE_HANDLER(WM_TIMER, OnTimerMessage)
    END_MSG_MAP()

private:
    LRESULT OnTimerMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& /*bHandled*/)
    {
        if (s_handlerRunning || !m_owner)
            return 0;
        CHandlerRunning running;
        BOOL ownerHandled = TRUE;
        // The owner may delete itself, and this window with it: touch no member afterwards.
        m_owner->OnTimer(message, wParam, lParam, ownerHandled);
        return 0;
    }

    class CHandlerRunning
    {
    public:
        CHandlerRunning() { s_handlerRunning = 1; }
        ~CHandlerRunning() { s_handlerRunning = 0; }
    };

    // Shared by all objects of one T.
    static inline int s_handlerRunning = 0;

    TTimer* m_owner = nullptr;
};

// ---------------------------------------------------------------------------------------------------

template <class T> CMyTimer<T>::~CMyTimer()
{
    if (!m_wnd.m_hWnd)
        return;
    RemovePendingTicks();
    m_wnd.DestroyWindow();
}

template <class T> BOOL CMyTimer<T>::SetTimer(UINT id, UINT milliseconds)
{
    if (!m_wnd.m_hWnd)
        m_wnd.Create(m_owner);
    if (!m_wnd.m_hWnd)
        return FALSE;
    return ::SetTimer(m_wnd.m_hWnd, id, milliseconds, nullptr) != 0;
}

template <class T> BOOL CMyTimer<T>::PostTick(UINT id)
{
    if (!m_wnd.m_hWnd)
        m_wnd.Create(m_owner);
    if (!m_wnd.m_hWnd)
        return FALSE;
    return ::PostMessageW(m_wnd.m_hWnd, WM_TIMER, id, 0);
}

template <class T> void CMyTimer<T>::KillTimer(UINT id)
{
    if (m_wnd.m_hWnd)
        ::KillTimer(m_wnd.m_hWnd, id);
}

template <class T> void CMyTimer<T>::RemovePendingTicks()
{
    MSG msg;
    while (PeekMessageW(&msg, m_wnd.m_hWnd, WM_TIMER, WM_TIMER, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            // Taken by the peek; the thread's loop must still see it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
    }
}
