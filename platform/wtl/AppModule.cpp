// Application module and message loop.
#include "platform/wtl/AppModule.h"

#include <algorithm>

namespace
{
// Rejects null and duplicates with FALSE, so each pointer is stored at most once.
template <class T> BOOL AddOnce(std::vector<T*>& list, T* item)
{
    if (!item || std::find(list.begin(), list.end(), item) != list.end())
        return FALSE;
    list.push_back(item);
    return TRUE;
}

// Removes the one matching entry, or returns FALSE when it is absent; null is never found since
// AddOnce never stores it.
template <class T> BOOL RemoveItem(std::vector<T*>& list, T* item)
{
    auto found = std::find(list.begin(), list.end(), item);
    if (found == list.end())
        return FALSE;
    list.erase(found);
    return TRUE;
}
} // namespace

BOOL CMessageLoop::AddMessageFilter(CMessageFilter* filter)
{
    return AddOnce(m_filters, filter);
}

BOOL CMessageLoop::RemoveMessageFilter(CMessageFilter* filter)
{
    return RemoveItem(m_filters, filter);
}

BOOL CMessageLoop::AddIdleHandler(CIdleHandler* handler)
{
    return AddOnce(m_idleHandlers, handler);
}

BOOL CMessageLoop::RemoveIdleHandler(CIdleHandler* handler)
{
    return RemoveItem(m_idleHandlers, handler);
}

BOOL CMessageLoop::PreTranslateMessage(MSG* msg)
{
    // A filter may remove itself while it runs: walk a copy, newest first.
    const std::vector<CMessageFilter*> filters = m_filters;
    // The filter added last runs first, and the first that returns TRUE ends the walk with the
    // message consumed.
    for (auto filter = filters.rbegin(); filter != filters.rend(); ++filter)
    {
        if ((*filter)->PreTranslateMessage(msg))
            return TRUE;
    }
    return FALSE;
}

void CMessageLoop::OnIdle()
{
    // Walks a copy, so handlers added or removed during the walk do not disturb it; oldest first,
    // and a handler returning FALSE stops the rest.
    const std::vector<CIdleHandler*> handlers = m_idleHandlers;
    for (CIdleHandler* handler : handlers)
    {
        if (!handler->OnIdle())
            break;
    }
}

int CMessageLoop::Run()
{
    MSG msg = {};
    for (;;)
    {
        // PM_NOREMOVE only peeks, so idle work runs once each time the queue is found empty and
        // handlers exist; GetMessageW then blocks until a message arrives.
        if (!m_idleHandlers.empty() && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
            OnIdle();
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1)
            continue; // an invalid window filter; none is given, so this does not repeat
        // GetMessageW returns 0 for WM_QUIT, which ends the loop.
        if (!got)
            break;
        if (!PreTranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    // msg still holds WM_QUIT, whose wParam is the code given to PostQuitMessage, e.g. 42 in the
    // tests.
    return static_cast<int>(msg.wParam);
}

HRESULT CAppModule::Init(HINSTANCE instance) noexcept
{
    m_instance = instance;
    return S_OK;
}

void CAppModule::Term() noexcept
{
    // Only the loop table is cleared; the stored instance stays.
    m_loops.clear();
}

BOOL CAppModule::AddMessageLoop(CMessageLoop* loop)
{
    if (!loop)
        return FALSE;
    // emplace never overwrites, so a thread that already has a loop gets FALSE and keeps its first
    // loop.
    return m_loops.emplace(::GetCurrentThreadId(), loop).second ? TRUE : FALSE;
}

BOOL CAppModule::RemoveMessageLoop()
{
    // erase returns the number of entries removed, 0 or 1, so FALSE means this thread had no loop.
    return m_loops.erase(::GetCurrentThreadId()) ? TRUE : FALSE;
}

CMessageLoop* CAppModule::GetMessageLoop(DWORD threadId) const
{
    // Loops are keyed by thread id; an unknown thread gives null.
    auto found = m_loops.find(threadId);
    return found == m_loops.end() ? nullptr : found->second;
}
