/*
 * Draws and places a popup's shadow window. GetShadowRect grows the owner's window rectangle by
 * the margins. FollowOwner moves the shadow there and repaints only when its size differs from the
 * current one. UpdateShadow renders DrawShadow's frame into a 32-bit DIB and hands it to
 * UpdateLayeredWindow. SetPicture has to come before Create, because OnCreate paints at once and
 * DrawShadow draws nothing without a picture.
 */
#include "options/window/ShadowFrame.h"

#include "pictures/PictureCache.h"
#include "platform/atl/GdiHandles.h"
#include "options/window/OptionsContext.h"

namespace
{

// A 32-bit bottom-up DIB section of width x height, as UpdateLayeredWindow takes it.
HBITMAP CreateShadowBitmap(HDC dc, int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Four bytes per pixel with no row padding needed, so a 100 x 50 shadow takes 100 * 4 * 50 =
    // 20000 bytes; the positive height makes the section bottom-up.
    info.bmiHeader.biSizeImage = static_cast<DWORD>(width * 32 / 8 * height);
    void* bits = nullptr;
    return ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

bool IsEmpty(const RECT& rect)
{
    // Zero or negative width or height counts as empty, so a zero rectangle from GetShadowRect or
    // an owner of no size is never painted.
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

} // namespace

CShadowFrame::~CShadowFrame()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

void CShadowFrame::SetPicture(LPCWSTR name, const RECT& corners, const RECT& margins)
{
    // Only the first call loads a picture; a later call changes the margins but keeps the picture
    // it already has.
    if (!m_picture)
        m_picture =
            CQXPictureCache::Instance().GetPicture(OptionsContext().ResourceModule(), name, 1, corners.left,
                                                   corners.top, corners.right, corners.bottom);
    m_margins = margins;
}

RECT CShadowFrame::GetShadowRect() const
{
    RECT rect = {0, 0, 0, 0};
    // Without a live owner window the result is the all-zero rectangle, which IsEmpty reports as
    // empty.
    if (!m_owner || !::IsWindow(m_owner))
        return rect;
    ::GetWindowRect(m_owner, &rect);
    rect.left -= m_margins.left;
    rect.top -= m_margins.top;
    rect.right += m_margins.right;
    rect.bottom += m_margins.bottom;
    return rect;
}

void CShadowFrame::FollowOwner(UINT flags)
{
    if (!m_hWnd || !::IsWindow(m_hWnd) || !m_owner || !::IsWindow(m_owner))
        return;
    // A change of the owner's size shows as a change of the shadow's size. So does the first show of
    // a shadow created empty, which comes with SWP_NOSIZE and must paint all the same.
    (void)flags;
    const RECT target = GetShadowRect();
    RECT current = {};
    GetWindowRect(&current);
    // Measured before the move, because after SetWindowPos the current size would always match the
    // target and the shadow would not repaint.
    const bool repaint = target.right - target.left != current.right - current.left ||
                         target.bottom - target.top != current.bottom - current.top;
    // An empty target leaves the shadow where it is, unpainted, until the owner has a size.
    if (IsEmpty(target))
        return;
    ::SetWindowPos(m_hWnd, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
                   SWP_NOACTIVATE | SWP_NOZORDER);
    if (repaint)
        UpdateShadow();
}

void CShadowFrame::UpdateShadow()
{
    if (!m_hWnd || !::IsWindow(m_hWnd))
        return;
    RECT window = {};
    GetWindowRect(&window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // A shadow created with a zero rectangle has no size here, so nothing is drawn until
    // FollowOwner first sizes it.
    if (width <= 0 || height <= 0)
        return;
    CClientDC windowDC(m_hWnd);
    CCompatibleDC memoryDC(windowDC);
    CBitmapHandle bitmap(CreateShadowBitmap(windowDC, width, height));
    if (!memoryDC.IsValid() || !bitmap)
        return;
    // Declared after the bitmap, so this scope ends first and the bitmap is no longer selected
    // when its handle is released.
    CSelectObjectScope selected(memoryDC, bitmap.Get());
    DrawShadow(memoryDC);
    POINT source = {0, 0};
    POINT position = {window.left, window.top};
    SIZE size = {width, height};
    // Constant alpha 255 with AC_SRC_ALPHA leaves each pixel's own alpha from the picture to
    // decide the transparency.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(m_hWnd, windowDC, &position, &size, memoryDC, &source, 0, &blend, ULW_ALPHA);
    ++m_paintCount;
}

void CShadowFrame::DrawShadow(HDC dc)
{
    if (!m_picture)
        return;
    RECT outer = GetShadowRect();
    RECT inner = {};
    if (m_owner)
        ::GetWindowRect(m_owner, &inner);
    if (IsEmpty(inner))
        return;
    // Both rectangles are shifted so the shadow's top-left is 0,0 in the bitmap. For example, an
    // owner at (100,200)-(300,400) with margins of 3 gives outer (97,197)-(303,403), which becomes
    // (0,0)-(206,206), and inner (3,3)-(203,203).
    const int dx = -outer.left;
    const int dy = -outer.top;
    ::OffsetRect(&outer, dx, dy);
    ::OffsetRect(&inner, dx, dy);
    m_picture->DrawFrameAround(0, dc, outer, inner, true, true);
}

LRESULT CShadowFrame::OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    UpdateShadow();
    // Left unhandled so the window's default creation goes on after the first paint attempt.
    bHandled = FALSE;
    return 0;
}
