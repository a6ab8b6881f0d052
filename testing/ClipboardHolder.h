#pragma once

// Holds the system clipboard open from another thread for the object's lifetime, as a program that
// is busy with it does: while it lives, nobody else can write to the clipboard.

#include <windows.h>

#include <atomic>
#include <thread>

namespace testing_support
{

class CClipboardHolder
{
public:
    CClipboardHolder()
    {
        m_thread = std::thread([this] {
            HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          GetModuleHandleW(nullptr), nullptr);
            m_holding = window && OpenClipboard(window);
            m_ready = true;
            while (!m_release)
                Sleep(5);
            if (m_holding)
                CloseClipboard();
            if (window)
                DestroyWindow(window);
        });
        while (!m_ready)
            Sleep(5);
    }
    CClipboardHolder(const CClipboardHolder&) = delete;
    CClipboardHolder& operator=(const CClipboardHolder&) = delete;
    ~CClipboardHolder()
    {
        m_release = true;
        m_thread.join();
    }
    bool IsHolding() const { return m_holding; }

private:
    std::thread m_thread;
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_release{false};
    std::atomic<bool> m_holding{false};
};

} // namespace testing_support
