/*
 * Answers modal dialogs of the calling thread from a thread timer. On each tick the innermost
 * state lists the thread's windows and takes the first visible, enabled standard dialog not yet
 * answered. It records that dialog's controls and applies the next scripted answer. Unscripted or
 * wrongly captioned dialogs are cancelled and noted as problems, and answered dialogs still open
 * after the close limit are ended with IDCANCEL. States nest through a thread-local pointer, so a
 * driver made inside a modal loop takes over until it is destroyed.
 */
#include "testing/ModalDriver.h"

#include <deque>
#include <utility>

namespace testing_support
{

namespace
{

// How long an answer waits for its When condition before it is applied anyway, and how long an
// answered dialog may stay open before it is ended.
constexpr ULONGLONG kReadyLimitMs = 5000;
constexpr ULONGLONG kCloseLimitMs = 2000;

std::wstring WindowTextOf(HWND hWnd)
{
    const int length = GetWindowTextLengthW(hWnd);
    // Sized for the terminating null; the text is then cut to what was copied, so a failed copy
    // (0) gives an empty string.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(hWnd, &text[0], length + 1);
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

std::wstring ClassNameOf(HWND hWnd)
{
    wchar_t name[256] = {};
    GetClassNameW(hWnd, name, 256);
    return name;
}

bool IsAnswerableDialog(HWND hWnd)
{
    // #32770 is the system dialog class, used by message boxes and template dialogs alike.
    return ClassNameOf(hWnd) == L"#32770" && IsWindowVisible(hWnd) && IsWindowEnabled(hWnd);
}

BOOL CALLBACK CollectWindow(HWND hWnd, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(hWnd);
    return TRUE;
}

std::wstring Quoted(const std::wstring& text)
{
    return L"'" + text + L"'";
}

} // namespace

// ---------------------------------------------------------------------------------------------------

CModalAnswer CModalAnswer::Press(int id)
{
    CModalAnswer answer;
    answer.m_description = L"press " + std::to_wstring(id);
    answer.m_action = [id](HWND hWnd) {
        // Posted rather than sent, so the dialog's own loop handles the click after the timer
        // returns; lParam carries the button's handle as a real click does.
        PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(hWnd, id)));
    };
    return answer;
}

CModalAnswer CModalAnswer::Close()
{
    CModalAnswer answer;
    answer.m_description = L"close";
    answer.m_action = [](HWND hWnd) { PostMessageW(hWnd, WM_CLOSE, 0, 0); };
    return answer;
}

CModalAnswer CModalAnswer::End(INT_PTR result)
{
    CModalAnswer answer;
    answer.m_description = L"end " + std::to_wstring(result);
    answer.m_action = [result](HWND hWnd) { EndDialog(hWnd, result); };
    return answer;
}

CModalAnswer CModalAnswer::Run(std::function<void(HWND)> action)
{
    CModalAnswer answer;
    answer.m_description = L"run";
    answer.m_action = std::move(action);
    return answer;
}

CModalAnswer& CModalAnswer::WithCaption(std::wstring caption)
{
    m_hasCaption = true;
    m_caption = std::move(caption);
    return *this;
}

CModalAnswer& CModalAnswer::When(std::function<bool(HWND)> ready)
{
    m_ready = std::move(ready);
    return *this;
}

// ---------------------------------------------------------------------------------------------------

bool CSeenDialog::HasControl(int id) const
{
    for (const Control& control : controls)
    {
        if (control.id == id)
            return true;
    }
    return false;
}

std::wstring CSeenDialog::ControlText(int id) const
{
    for (const Control& control : controls)
    {
        if (control.id == id)
            return control.text;
    }
    return std::wstring();
}

std::wstring CSeenDialog::AllText() const
{
    std::wstring all;
    for (const Control& control : controls)
    {
        // Only Static controls count, with the class compared without case, so button and edit
        // texts are left out.
        if (control.text.empty() ||
            CompareStringOrdinal(control.className.c_str(), -1, L"Static", -1, TRUE) != CSTR_EQUAL)
            continue;
        if (!all.empty())
            all += L'\n';
        all += control.text;
    }
    return all;
}

// ---------------------------------------------------------------------------------------------------

class CModalDriver::CState
{
public:
    // Saves the state it replaces and the destructor restores it, so states must be destroyed in
    // the reverse order of their creation.
    explicit CState(UINT pollMs) : m_outer(s_current)
    {
        s_current = this;
        // A thread timer with no window fires only while this thread dispatches messages, as a
        // modal loop does.
        m_timer = SetTimer(nullptr, 0, pollMs, &CState::TimerProc);
    }
    ~CState()
    {
        if (m_timer)
            KillTimer(nullptr, m_timer);
        s_current = m_outer;
    }
    CState(const CState&) = delete;
    CState& operator=(const CState&) = delete;

    std::deque<CModalAnswer> m_script;
    std::vector<CSeenDialog> m_seen;
    std::vector<std::wstring> m_problems;

private:
    struct CAnswered
    {
        HWND hWnd;
        ULONGLONG answeredAt;
        bool forced;
    };

    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR, DWORD)
    {
        if (s_current)
            s_current->Poll();
    }

    // State is never held across an answer's action: the action may run a nested modal loop in
    // which this poll runs again.
    void Poll()
    {
        const ULONGLONG now = GetTickCount64();
        WatchAnswered(now);
        std::vector<HWND> windows;
        EnumThreadWindows(GetCurrentThreadId(), &CollectWindow, reinterpret_cast<LPARAM>(&windows));
        for (HWND hWnd : windows)
        {
            if (IsAnswerableDialog(hWnd) && !WasAnswered(hWnd))
            {
                Answer(hWnd, now);
                // One dialog per tick; any other waits for a later tick.
                return;
            }
        }
    }

    void WatchAnswered(ULONGLONG now)
    {
        for (auto it = m_answered.begin(); it != m_answered.end();)
        {
            if (!IsWindow(it->hWnd))
            {
                it = m_answered.erase(it);
                continue;
            }
            // A forced entry is reported and ended once, then stays listed until its window is
            // gone, so it is never answered again.
            if (!it->forced && now - it->answeredAt > kCloseLimitMs)
            {
                m_problems.push_back(L"dialog " + Quoted(WindowTextOf(it->hWnd)) +
                                     L" still open after its answer");
                it->forced = true;
                EndDialog(it->hWnd, IDCANCEL);
            }
            ++it;
        }
    }

    bool WasAnswered(HWND hWnd) const
    {
        for (const CAnswered& answered : m_answered)
        {
            if (answered.hWnd == hWnd)
                return true;
        }
        return false;
    }

    void Answer(HWND hWnd, ULONGLONG now)
    {
        const std::wstring caption = WindowTextOf(hWnd);
        if (m_script.empty())
        {
            Cancel(hWnd, now, L"unscripted dialog " + Quoted(caption));
            return;
        }
        if (m_script.front().m_hasCaption && m_script.front().m_caption != caption)
        {
            Cancel(hWnd, now,
                   L"dialog " + Quoted(caption) + L" where " + Quoted(m_script.front().m_caption) +
                       L" was expected");
            return;
        }
        if (m_script.front().m_ready && !m_script.front().m_ready(hWnd))
        {
            // The first tick on which a dialog is not ready starts its wait, and later ticks
            // return until kReadyLimitMs has passed. After that the answer is applied anyway and a
            // problem is noted. For example, with 100 ms polls a dialog that never becomes ready
            // is answered about five seconds after it was first seen.
            if (m_waiting != hWnd)
            {
                m_waiting = hWnd;
                m_waitingSince = now;
                return;
            }
            if (now - m_waitingSince < kReadyLimitMs)
                return;
            m_problems.push_back(L"dialog " + Quoted(caption) + L" answered before it was ready");
        }
        m_waiting = nullptr;

        // The answer is popped and the dialog recorded before the action runs, so a nested poll
        // started by the action sees the next answer and treats this dialog as answered.
        CModalAnswer answer = std::move(m_script.front());
        m_script.pop_front();
        Record(hWnd, answer.m_description);
        m_answered.push_back({hWnd, now, false});
        answer.m_action(hWnd);
    }

    void Cancel(HWND hWnd, ULONGLONG now, std::wstring problem)
    {
        m_problems.push_back(std::move(problem));
        Record(hWnd, L"cancel");
        // Marked forced so WatchAnswered neither reports it nor ends it a second time.
        m_answered.push_back({hWnd, now, true});
        EndDialog(hWnd, IDCANCEL);
    }

    void Record(HWND hWnd, const std::wstring& answer)
    {
        CSeenDialog seen;
        seen.hWnd = hWnd;
        seen.caption = WindowTextOf(hWnd);
        seen.answer = answer;
        // Only direct children, in Z order, with each control's id, class and text as they are
        // when the answer is given.
        for (HWND child = GetWindow(hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            seen.controls.push_back({GetDlgCtrlID(child), ClassNameOf(child), WindowTextOf(child)});
        m_seen.push_back(std::move(seen));
    }

    static thread_local CState* s_current;

    CState* m_outer;
    UINT_PTR m_timer = 0;
    std::vector<CAnswered> m_answered;
    HWND m_waiting = nullptr;
    ULONGLONG m_waitingSince = 0;
};

// One pointer per thread, so drivers on different threads keep separate scripts.
thread_local CModalDriver::CState* CModalDriver::CState::s_current = nullptr;

// ---------------------------------------------------------------------------------------------------

CModalDriver::CModalDriver(UINT pollMs) : m_state(std::make_unique<CState>(pollMs)) {}

CModalDriver::~CModalDriver() = default;

// Answers are used in order, one per dialog; PendingAnswers counts those never used.
CModalDriver& CModalDriver::Then(CModalAnswer answer)
{
    m_state->m_script.push_back(std::move(answer));
    return *this;
}

const std::vector<CSeenDialog>& CModalDriver::Seen() const
{
    return m_state->m_seen;
}

const std::vector<std::wstring>& CModalDriver::Problems() const
{
    return m_state->m_problems;
}

size_t CModalDriver::PendingAnswers() const
{
    return m_state->m_script.size();
}

} // namespace testing_support
