/*
 * Installs a static hook through the message-box seam that reaches the live recorder through a
 * process-wide atomic pointer, records each call under the lock and hands back the next queued
 * answer or the default. The destructor puts back the hook it replaced before clearing the
 * pointer.
 */
#include "testing/MessageBoxRecorder.h"

#include <atomic>

namespace testing_support
{

namespace
{
std::atomic<CMessageBoxRecorder*> g_recorder{nullptr};
} // namespace

CMessageBoxRecorder::CMessageBoxRecorder(int defaultAnswer)
    : m_defaultAnswer(defaultAnswer), m_previousHook(SetMessageBoxHook(&CMessageBoxRecorder::Hook))
{
    g_recorder.store(this);
}

CMessageBoxRecorder::~CMessageBoxRecorder()
{
    SetMessageBoxHook(m_previousHook);
    g_recorder.store(nullptr);
}

void CMessageBoxRecorder::QueueAnswer(int answer)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_answers.push_back(answer);
}

std::vector<CMessageBoxCall> CMessageBoxRecorder::Calls() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_calls;
}

int CMessageBoxRecorder::Hook(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type)
{
    CMessageBoxRecorder* recorder = g_recorder.load();
    // With no recorder registered, the box is answered IDCANCEL.
    return recorder ? recorder->Record(owner, text, caption, type) : IDCANCEL;
}

int CMessageBoxRecorder::Record(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // A null text or caption is recorded as an empty string.
    m_calls.push_back({owner, text ? text : L"", caption ? caption : L"", type});
    if (m_answers.empty())
        return m_defaultAnswer;
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

} // namespace testing_support
