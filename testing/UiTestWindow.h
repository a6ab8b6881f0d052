#pragma once

// A toolkit window for tests: a CWindowWnd bound to a paint manager that records every notification,
// plus helpers that paint a window into a 32-bit DIB and read its pixels.
//
//     CUiTestWindow window;
//     window.CreateHidden(200, 100);
//     window.Attach(root);                  // the manager owns the tree from here on
//     CDibPixels pixels = PrintClient(window, 200, 100);
//     EXPECT_EQ(0x00FF0000u, pixels.At(10, 10));
//
// Header only: it uses the toolkit, which links its own library.

#include "platform/atl/GdiHandles.h"
#include "uitoolkit/core/ControlUI.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/PaintManagerUI.h"
#include "uitoolkit/core/WindowWnd.h"

#include <windows.h>

#include <string>
#include <vector>

namespace testing_support
{

// Sets the toolkit's scale for a test and restores the previous one when it goes.
class CScaleGuard
{
public:
    explicit CScaleGuard(UINT scale) : m_old(UiKit::CHighDpi::GetScale()) { UiKit::CHighDpi::SetScale(scale); }
    CScaleGuard(const CScaleGuard&) = delete;
    CScaleGuard& operator=(const CScaleGuard&) = delete;
    ~CScaleGuard() { UiKit::CHighDpi::SetScale(m_old); }

private:
    UINT m_old;
};

struct CRecordedNotify
{
    std::wstring type;
    UiKit::CControlUI* sender;
    WPARAM wParam;
    LPARAM lParam;
};

class CUiTestWindow : public UiKit::CWindowWnd, public UiKit::INotifyUI
{
public:
    CUiTestWindow() = default;
    ~CUiTestWindow() override
    {
        if (::IsWindow(m_hWnd))
            ::DestroyWindow(m_hWnd);
    }

    // A popup of the given client size in pixels (logical units at the current scale), not shown.
    HWND CreateHidden(int width, int height, DWORD exStyle = 0)
    {
        return Create(nullptr, L"uikit test", WS_POPUP, exStyle, 0, 0, width, height);
    }
    HWND CreateShown(int width, int height, DWORD exStyle = 0)
    {
        HWND hWnd = CreateHidden(width, height, exStyle);
        ::ShowWindow(hWnd, SW_SHOW);
        ::SetForegroundWindow(hWnd);
        ::SetActiveWindow(hWnd);
        return hWnd;
    }
    bool Attach(UiKit::CControlUI* root) { return m_pm.AttachDialog(root); }
    // For a window made with new: the object (its manager and tree with it) is deleted when the window
    // is destroyed, as the toolkit's pop-ups are; `deleted` is set then.
    void DeleteWhenDestroyed(bool* deleted = nullptr)
    {
        m_deleteWhenDestroyed = true;
        m_deleted = deleted;
    }

    UiKit::CPaintManagerUI& Manager() { return m_pm; }
    std::vector<CRecordedNotify>& Notifications() { return m_notifications; }
    std::vector<std::wstring> NotificationTypes() const
    {
        std::vector<std::wstring> types;
        for (const auto& n : m_notifications)
            types.push_back(n.type);
        return types;
    }
    size_t Count(const wchar_t* type) const
    {
        size_t count = 0;
        for (const auto& n : m_notifications)
            count += n.type == type ? 1 : 0;
        return count;
    }

    void Notify(UiKit::TNotifyUI& msg) override
    {
        m_notifications.push_back({msg.sType.GetData(), msg.pSender, msg.wParam, msg.lParam});
    }

    // Lays the tree out and paints the window now (WM_PAINT through the manager).
    void PaintNow()
    {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        ::UpdateWindow(m_hWnd);
    }

protected:
    void OnFinalMessage(HWND) override
    {
        if (!m_deleteWhenDestroyed)
            return;
        if (m_deleted)
            *m_deleted = true;
        delete this;
    }
    LPCWSTR GetWndClassName() const override { return L"UiKitTestWindow"; }
    UINT GetClassStyle() const override { return CS_DBLCLKS; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg == WM_CREATE)
        {
            m_pm.Init(m_hWnd);
            m_pm.AddNotifier(this);
        }
        LRESULT lRes = 0;
        if (m_pm.MessageHandler(uMsg, wParam, lParam, lRes))
            return lRes;
        return UiKit::CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }

private:
    UiKit::CPaintManagerUI m_pm;
    std::vector<CRecordedNotify> m_notifications;
    bool m_deleteWhenDestroyed = false;
    bool* m_deleted = nullptr;
};

// The pixels of a 32-bit top-down DIB, 0x00RRGGBB without alpha (At) or with it (Raw).
class CDibPixels
{
public:
    CDibPixels(int width, int height) : m_width(width), m_height(height)
    {
        m_dc = ::CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        m_bitmap = CreateTopDownDibSection(width, height, &bits);
        m_bits = static_cast<DWORD*>(bits);
        m_old = ::SelectObject(m_dc, m_bitmap);
    }
    CDibPixels(const CDibPixels&) = delete;
    CDibPixels& operator=(const CDibPixels&) = delete;
    ~CDibPixels()
    {
        ::SelectObject(m_dc, m_old);
        ::DeleteObject(m_bitmap);
        ::DeleteDC(m_dc);
    }

    HDC DC() const { return m_dc; }
    void Fill(DWORD value)
    {
        ::GdiFlush();
        for (int i = 0; i < m_width * m_height; ++i)
            m_bits[i] = value;
    }
    DWORD Raw(int x, int y) const
    {
        ::GdiFlush();
        return m_bits[y * m_width + x];
    }
    DWORD At(int x, int y) const { return Raw(x, y) & 0x00FFFFFF; }

private:
    int m_width;
    int m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    DWORD* m_bits = nullptr;
};

// What the window's client area shows now, copied from its device context.
inline void CopyClient(HWND hWnd, CDibPixels& into, int width, int height)
{
    HDC hDC = ::GetDC(hWnd);
    ::BitBlt(into.DC(), 0, 0, width, height, hDC, 0, 0, SRCCOPY);
    ::ReleaseDC(hWnd, hDC);
}

// The window's tree painted into the DIB through WM_PRINTCLIENT.
inline void PrintClient(HWND hWnd, CDibPixels& into)
{
    ::SendMessageW(hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(into.DC()), PRF_CLIENT);
}

} // namespace testing_support
