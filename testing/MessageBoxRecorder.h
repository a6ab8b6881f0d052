#pragma once

// Answers every message box shown through ShowMessageBox while it lives, and records them.
//
//     CMessageBoxRecorder boxes(IDOK);
//     boxes.QueueAnswer(IDNO);
//     ... code under test ...
//     ASSERT_EQ(1u, boxes.Calls().size());
//     EXPECT_EQ(L"Cannot reach the meeting client.", boxes.Calls()[0].text);

#include <windows.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "support/MessageBoxSeam.h"

namespace testing_support
{

struct CMessageBoxCall
{
    HWND owner;
    std::wstring text;
    std::wstring caption;
    UINT type;
};

// One recorder at a time; it answers calls from any thread.
class CMessageBoxRecorder
{
public:
    explicit CMessageBoxRecorder(int defaultAnswer = IDOK);
    ~CMessageBoxRecorder();
    CMessageBoxRecorder(const CMessageBoxRecorder&) = delete;
    CMessageBoxRecorder& operator=(const CMessageBoxRecorder&) = delete;

    // Answers are used in order; once they run out every box gets the default answer.
    void QueueAnswer(int answer);
    std::vector<CMessageBoxCall> Calls() const;

private:
    static int Hook(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
    int Record(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

    int m_defaultAnswer;
    MessageBoxHook m_previousHook;
    mutable std::mutex m_lock;
    std::deque<int> m_answers;
    std::vector<CMessageBoxCall> m_calls;
};

} // namespace testing_support
