#pragma once

// The soft drop shadow of a popup: a layered, click-through window that lies around its owner,
// drawn from a picture of the resource library whose edges fill the margins between the two and
// whose centre, over the owner, stays transparent. CShadowImpl (ShadowImpl.h) keeps it in step with
// the owner.
//
//     CShadowFrame shadow;
//     shadow.SetPicture(L"editdefaultbk_new.png", {3, 3, 3, 3}, {3, 3, 3, 3});
//     shadow.SetOwner(popup);
//     shadow.Create(popup, RECT{}, L"KivoPTUIShadow", kShadowStyle, kShadowExStyle);
//     shadow.FollowOwner(0);

#include "pictures/Picture.h"
#include "platform/atl/Window.h"

constexpr DWORD kShadowStyle = WS_POPUP | WS_DISABLED | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr DWORD kShadowExStyle = WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT;

class CShadowFrame : public CWindowImpl<CShadowFrame, CWindow, CNullTraits>
{
public:
    DECLARE_WND_CLASS_EX(L"KivoShadowFrameClass", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    BEGIN_MSG_MAP(CShadowFrame)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_CLOSE, OnClose)
    END_MSG_MAP()

    CShadowFrame() = default;
    ~CShadowFrame() override;

    // The picture (loaded by the first call only; it stays in the picture cache) with its corners in
    // source pixels, and the margins in device pixels by which the shadow reaches beyond the owner.
    void SetPicture(LPCWSTR name, const RECT& corners, const RECT& margins);
    void SetOwner(HWND owner) { m_owner = owner; }
    HWND GetOwner() const { return m_owner; }
    // Moves the shadow around the owner (flags: those of the owner's move); repaints it when its size
    // changes.
    void FollowOwner(UINT flags);
    // Paints the picture into the layered window.
    void UpdateShadow();
    void DrawShadow(HDC dc);
    // The owner's window rectangle grown by the margins; empty without an owner window.
    RECT GetShadowRect() const;

    // How often the shadow was painted, for tests.
    int PaintCount() const { return m_paintCount; }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled);
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

    IQXUIPicEx* m_picture = nullptr;
    RECT m_margins = {0, 0, 0, 0};
    HWND m_owner = nullptr;
    int m_paintCount = 0;
};
