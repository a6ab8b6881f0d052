// The clipboard as Unicode text.
#include "support/Clipboard.h"

#include "platform/Handles.h"

#include <cstring>

namespace
{
constexpr int kOpenAttempts = 5;
constexpr DWORD kOpenRetryMs = 20;

// The clipboard opened for the owner window for the object's lifetime.
class CClipboardSession
{
public:
    explicit CClipboardSession(HWND owner)
    {
        for (int attempt = 0; attempt < kOpenAttempts && !m_open; ++attempt)
        {
            if (attempt > 0)
                ::Sleep(kOpenRetryMs);
            m_open = ::OpenClipboard(owner) != FALSE;
        }
    }
    CClipboardSession(const CClipboardSession&) = delete;
    CClipboardSession& operator=(const CClipboardSession&) = delete;
    ~CClipboardSession()
    {
        if (m_open)
            ::CloseClipboard();
    }
    bool IsOpen() const { return m_open; }

private:
    bool m_open = false;
};

// Emptying the clipboard makes the opening window its owner; without a window the data could
// not be set, so a message-only window stands in for the call.
CWindowHandle CreateOwnerWindow()
{
    return CWindowHandle(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                           ::GetModuleHandleW(nullptr), nullptr));
}

} // namespace

bool CClipboardText::Write(const wchar_t* text, size_t length)
{
    if (!text && length > 0)
        return false;
    CGlobalMemory memory(::GlobalAlloc(GMEM_MOVEABLE, (length + 1) * sizeof(wchar_t)));
    if (!memory)
        return false;
    {
        CGlobalLock lock(memory.Get());
        auto* data = static_cast<wchar_t*>(lock.Data());
        if (!data)
            return false;
        if (length > 0)
            std::memcpy(data, text, length * sizeof(wchar_t));
        data[length] = L'\0';
    }
    CWindowHandle owner = CreateOwnerWindow();
    if (!owner)
        return false;
    CClipboardSession session(owner.Get());
    if (!session.IsOpen() || !::EmptyClipboard())
        return false;
    if (!::SetClipboardData(CF_UNICODETEXT, memory.Get()))
        return false;
    // The clipboard owns the block now.
    memory.Release();
    return true;
}

bool CClipboardText::Read(std::wstring& text)
{
    CClipboardSession session(nullptr);
    if (!session.IsOpen())
        return false;
    HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
    if (!data)
        return false;
    CGlobalLock lock(data);
    const auto* chars = static_cast<const wchar_t*>(lock.Data());
    if (!chars)
        return false;
    const size_t capacity = ::GlobalSize(data) / sizeof(wchar_t);
    size_t length = 0;
    while (length < capacity && chars[length] != L'\0')
        ++length;
    text.assign(chars, length);
    return true;
}
