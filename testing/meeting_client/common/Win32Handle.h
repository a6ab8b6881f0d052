/*
 * Owns one kernel handle and closes it when destroyed or replaced; it can be moved but not copied,
 * so each handle has a single owner.
 */
#pragma once

#include <windows.h>

namespace meeting_client_testing
{

// A kernel handle (file, process), closed with its owner; null and INVALID_HANDLE_VALUE hold nothing.
class CWin32Handle
{
public:
    explicit CWin32Handle(HANDLE handle = nullptr) : m_handle(handle) {}
    CWin32Handle(const CWin32Handle&) = delete;
    CWin32Handle& operator=(const CWin32Handle&) = delete;
    CWin32Handle(CWin32Handle&& other) noexcept : m_handle(other.m_handle) { other.m_handle = nullptr; }
    CWin32Handle& operator=(CWin32Handle&& other) noexcept
    {
        if (this != &other)
        {
            // Reset closes this object's handle before taking over the other's; the self-move
            // check stops a kept handle from being closed.
            Reset(other.m_handle);
            other.m_handle = nullptr;
        }
        return *this;
    }
    ~CWin32Handle() { Reset(nullptr); }

    HANDLE Get() const { return m_handle; }
    bool IsValid() const { return m_handle && m_handle != INVALID_HANDLE_VALUE; }
    void Reset(HANDLE handle)
    {
        // Null and INVALID_HANDLE_VALUE are never passed to CloseHandle.
        if (IsValid())
            CloseHandle(m_handle);
        m_handle = handle;
    }

private:
    HANDLE m_handle;
};

} // namespace meeting_client_testing
