#pragma once

// Answers the toolkit windows a test's code shows on this thread, by a script, as CModalDriver
// answers dialogs: the meeting options window and the warning dialog of the scheduling component.
//
//     testing_support::CToolkitWindowScript windows;
//     windows.Then(kOptionsWindowClass, [](HWND window) { ClickNamed(window, L"btn_cancel"); });
//     EXPECT_EQ(E_ABORT, scheduler->Commit(0, SHOW_SETTING_ANYWAY));
//     EXPECT_EQ(1u, windows.ShownOf(kOptionsWindowClass));
//
// A thread timer, which every modal loop dispatches, looks for new visible top-level windows of the
// watched classes. Each takes the next answer for its class; a window without one takes the class's
// fallback (Otherwise) or, without a fallback, is closed with 0 and reported among the problems; a
// window still open five seconds after its answer is closed with 0 and reported too, so that nothing
// hangs. Windows in another module (a library loaded by path) are answered by points
// (ClickFromBottomRight); windows of the test's own toolkit by their controls' names (ClickNamed).
//
// One script at a time per thread, created and destroyed on the thread whose windows it answers.

#include "testing/ToolkitWindowDriver.h"

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace testing_support
{

// The scheduling component's windows: their classes, and the middle of the options window's buttons
// from its client area's bottom-right corner (for windows the test cannot reach by name).
constexpr wchar_t kOptionsWindowClass[] = L"UIMainFrame";
constexpr wchar_t kWarningDialogClass[] = L"UiWarningWithNotShowAgain";
constexpr POINT kOptionsContinuePoint = {72, 27};
constexpr POINT kOptionsCancelPoint = {178, 27};
constexpr POINT kWarningOkPoint = {70, 33};
constexpr POINT kWarningBackPoint = {172, 33};

// The participants' video "Off" of the options window from its client area's top-left corner, below
// the duration strip of a limited account's long meeting.
constexpr POINT kOptionsParticipantsVideoOffBelowStrip = {319, 183};

// Posts a click at a point of the window's client area.
inline void ClickClientAt(HWND window, int x, int y)
{
    const LPARAM at = MAKELPARAM(x, y);
    ::PostMessageW(window, WM_MOUSEMOVE, 0, at);
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(window, WM_LBUTTONUP, 0, at);
}

// Posts a click at a point of the window's client area given from the area's bottom-right corner.
inline void ClickFromBottomRight(HWND window, POINT fromBottomRight)
{
    RECT client = {};
    ::GetClientRect(window, &client);
    ClickClientAt(window, client.right - fromBottomRight.x, client.bottom - fromBottomRight.y);
}

// An answer that clicks the window at that point (from the client area's bottom-right corner).
inline std::function<void(HWND)> ClickingAt(POINT fromBottomRight)
{
    return [fromBottomRight](HWND window) { ClickFromBottomRight(window, fromBottomRight); };
}

class CToolkitWindowScript
{
public:
    using Action = std::function<void(HWND)>;

    CToolkitWindowScript()
    {
        s_current = this;
        m_timer = ::SetTimer(nullptr, 0, 20, &OnTimer);
    }
    ~CToolkitWindowScript()
    {
        ::KillTimer(nullptr, m_timer);
        s_current = nullptr;
    }
    CToolkitWindowScript(const CToolkitWindowScript&) = delete;
    CToolkitWindowScript& operator=(const CToolkitWindowScript&) = delete;

    // The next window of the class takes this answer.
    CToolkitWindowScript& Then(std::wstring className, Action action)
    {
        Watch(className);
        m_answers.push_back(Answer{std::move(className), std::move(action)});
        return *this;
    }
    // Windows of the class without an answer left take this one.
    CToolkitWindowScript& Otherwise(std::wstring className, Action action)
    {
        Watch(className);
        for (Answer& fallback : m_fallbacks)
        {
            if (fallback.className == className)
            {
                fallback.action = std::move(action);
                return *this;
            }
        }
        m_fallbacks.push_back(Answer{std::move(className), std::move(action)});
        return *this;
    }
    // Watches a class without an answer: its windows are closed with 0 and reported.
    CToolkitWindowScript& Watch(const std::wstring& className)
    {
        m_classes.insert(className);
        return *this;
    }

    // The classes of the windows answered so far, in order.
    const std::vector<std::wstring>& Shown() const { return m_shown; }
    size_t ShownOf(const wchar_t* className) const
    {
        size_t count = 0;
        for (const std::wstring& shown : m_shown)
            count += shown == className ? 1 : 0;
        return count;
    }
    const std::vector<std::wstring>& Problems() const { return m_problems; }
    size_t PendingAnswers() const { return m_answers.size(); }
    void Clear()
    {
        m_answers.clear();
        m_shown.clear();
        m_problems.clear();
    }

private:
    struct Answer
    {
        std::wstring className;
        Action action;
    };

    static BOOL CALLBACK Collect(HWND window, LPARAM windows)
    {
        if (::IsWindowVisible(window))
            reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
        return TRUE;
    }

    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        if (s_current && !s_current->m_busy)
            s_current->Poll();
    }

    void Poll()
    {
        std::vector<HWND> windows;
        ::EnumThreadWindows(::GetCurrentThreadId(), &Collect, reinterpret_cast<LPARAM>(&windows));
        for (auto it = m_answered.begin(); it != m_answered.end();)
        {
            if (!::IsWindow(it->first))
            {
                it = m_answered.erase(it);
                continue;
            }
            if (it->second && ::GetTickCount() - it->second > kAnswerLimitMs)
            {
                wchar_t className[64] = {};
                ::GetClassNameW(it->first, className, 64);
                m_problems.push_back(std::wstring(L"a window of class ") + className + L" stayed open after its answer");
                ::PostMessageW(it->first, WM_CLOSE, 0, 0);
                it->second = 0;
            }
            ++it;
        }
        for (HWND window : windows)
        {
            wchar_t className[64] = {};
            ::GetClassNameW(window, className, 64);
            if (!m_classes.count(className) || m_answered.count(window))
                continue;
            m_answered[window] = ::GetTickCount() | 1;
            m_shown.push_back(className);
            Action action = TakeAnswer(className);
            m_busy = true;
            if (action)
                action(window);
            else
            {
                m_problems.push_back(std::wstring(L"no answer for a window of class ") + className);
                ::PostMessageW(window, WM_CLOSE, 0, 0);
            }
            m_busy = false;
        }
    }

    Action TakeAnswer(const std::wstring& className)
    {
        for (auto it = m_answers.begin(); it != m_answers.end(); ++it)
        {
            if (it->className != className)
                continue;
            Action action = std::move(it->action);
            m_answers.erase(it);
            return action;
        }
        for (const Answer& fallback : m_fallbacks)
        {
            if (fallback.className == className)
                return fallback.action;
        }
        return nullptr;
    }

    static inline CToolkitWindowScript* s_current = nullptr;
    UINT_PTR m_timer = 0;
    bool m_busy = false;
    std::set<std::wstring> m_classes;
    std::deque<Answer> m_answers;
    std::vector<Answer> m_fallbacks;
    static constexpr DWORD kAnswerLimitMs = 5000;
    std::map<HWND, DWORD> m_answered; // when each was answered (0: closed by the script already)
    std::vector<std::wstring> m_shown;
    std::vector<std::wstring> m_problems;
};

} // namespace testing_support
