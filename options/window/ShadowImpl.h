#pragma once

// The mixin that gives a popup window its drop shadow: the popup's HandleMessage hands every message
// to ProcessShadowMessage first, which creates the shadow with the popup, moves, shows and hides it
// with the popup and destroys it with the popup. It never handles a message itself.
//
//     class CSearchResultsWnd : public CQUIWindowBaseImpl, public CShadowImpl<CSearchResultsWnd>
//     {
//         LRESULT HandleMessage(UINT m, WPARAM w, LPARAM l) override
//         {
//             LRESULT result = 0;
//             ProcessShadowMessage(GetHWND(), m, w, l, result);
//             ...
//         }
//     };

#include "options/window/ShadowFrame.h"

#include <memory>

template <class T> class CShadowImpl
{
public:
    CShadowImpl() = default;
    CShadowImpl(const CShadowImpl&) = delete;
    CShadowImpl& operator=(const CShadowImpl&) = delete;
    virtual ~CShadowImpl() = default;

    // Always false: the owner goes on with its own handling.
    virtual bool ProcessShadowMessage(HWND owner, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result)
    {
        (void)result;
        switch (uMsg)
        {
        case WM_CREATE:
            CreateShadow(owner);
            break;
        case WM_DESTROY:
            if (m_shadow)
            {
                m_shadow->SetOwner(nullptr);
                if (m_shadow->IsWindow())
                    m_shadow->DestroyWindow();
            }
            break;
        case WM_WINDOWPOSCHANGED:
            if (m_shadow && m_shadow->IsWindow())
                m_shadow->FollowOwner(reinterpret_cast<const WINDOWPOS*>(lParam)->flags);
            break;
        case WM_SHOWWINDOW:
            if (m_shadow && m_shadow->IsWindow())
                m_shadow->ShowWindow(wParam ? SW_SHOWNOACTIVATE : SW_HIDE);
            break;
        default:
            break;
        }
        return false;
    }

    // The picture of the shadow, its corners (source pixels) and margins (device pixels).
    virtual void GetShadowPicture(LPCWSTR& name, RECT& corners, RECT& margins)
    {
        name = L"chat_UserWnd_bk.png";
        corners = RECT{11, 14, 12, 14};
        margins = corners;
    }

    CShadowFrame* GetShadowFrame() const { return m_shadow.get(); }

private:
    void CreateShadow(HWND owner)
    {
        if (m_shadow)
            return;
        m_shadow = std::make_unique<CShadowFrame>();
        LPCWSTR name = nullptr;
        RECT corners = {};
        RECT margins = {};
        GetShadowPicture(name, corners, margins);
        m_shadow->SetPicture(name, corners, margins);
        m_shadow->SetOwner(owner);
        m_shadow->Create(owner, RECT{0, 0, 0, 0}, L"KivoPTUIShadow", kShadowStyle, kShadowExStyle);
    }

    std::unique_ptr<CShadowFrame> m_shadow;
};
