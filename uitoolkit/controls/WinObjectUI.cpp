/*
 * Keeps a native child window in step with the control that hosts it. SetWinObject attaches the
 * window and stores a back-pointer to the control in a window property; the destructor and any
 * later SetWinObject remove that property again. SetPos moves the window onto the control's
 * rectangle, then ClipToShownPart hides it or cuts it to the part its containers show, recording
 * that in m_bClippedAway and m_bCut. SetVisible reads m_bClippedAway, so a window that is clipped
 * away stays hidden. Text, enabled state and keyboard focus pass straight through to the window,
 * and the calls that touch it first check through LiveWindow that the handle still names a window.
 */
#include "uitoolkit/controls/WinObjectUI.h"

#include "support/Log.h"
#include "uitoolkit/controls/AccControlProxies.h"
#include "platform/atl/GdiHandles.h"
#include "uitoolkit/core/AttributeTable.h"
#include "uitoolkit/core/LayoutMath.h"

#include <cwchar>
#include <vector>

namespace UiKit
{

CWinObjectUI::~CWinObjectUI()
{
    // Only a window that still exists can carry the property, so a handle that was already
    // destroyed is left alone.
    if (HWND hWnd = LiveWindow())
        ::RemovePropW(hWnd, kControlProperty);
}

LPCWSTR CWinObjectUI::GetClass() const
{
    return L"WinObjectUI";
}

CAccProxyObject* CWinObjectUI::GetAccProxyObject()
{
    return m_accProxy.Provide<CAccWinObjectProxy>(this);
}

LPVOID CWinObjectUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kWinObject) == 0)
        return this;
    return CControlUI::GetInterface(pstrName);
}

UINT CWinObjectUI::GetControlFlags() const
{
    return IsKeyboardEnabled() ? UINT(CTRLFLAG_TABSTOP) : 0u;
}

HWND CWinObjectUI::LiveWindow() const
{
    return m_hWinObject && ::IsWindow(m_hWinObject) ? m_hWinObject : nullptr;
}

HWND CWinObjectUI::GetWinObject() const
{
    return m_hWinObject;
}

void CWinObjectUI::SetWinObject(HWND hWnd)
{
    // Passing the same handle again changes nothing, and the property stays where it is.
    if (hWnd == m_hWinObject)
        return;
    CAutoFunTrace trace(L"CWinObjectUI::SetWinObject");
    // The old window loses its back-pointer before the handle is replaced, so it never points at a
    // control that no longer hosts it.
    if (HWND old = LiveWindow())
        ::RemovePropW(old, kControlProperty);
    m_hWinObject = hWnd;
    // Both flags describe the previous window; the next ClipToShownPart recomputes them for the
    // new one.
    m_bClippedAway = false;
    m_bCut = false;
    if (HWND live = LiveWindow())
        ::SetPropW(live, kControlProperty, static_cast<HANDLE>(this));
}

CUiString CWinObjectUI::GetText() const
{
    HWND hWnd = LiveWindow();
    const int length = hWnd ? ::GetWindowTextLengthW(hWnd) : 0;
    // A missing window and an empty title both give a length of 0, and so an empty string.
    if (length <= 0)
        return CUiString();
    // The extra slot holds the terminator; copied can be shorter than length if the text shrinks
    // between the two calls.
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(hWnd, text.data(), length + 1);
    return CUiString(text.data(), copied);
}

void CWinObjectUI::SetText(LPCWSTR pstrText)
{
    if (HWND hWnd = LiveWindow())
        ::SetWindowTextW(hWnd, pstrText ? pstrText : L"");
}

void CWinObjectUI::SetPos(RECT rc, bool bPixels)
{
    // The base class fills m_rcItem first, and MoveWindow and the clipping both read it.
    CControlUI::SetPos(rc, bPixels);
    if (HWND hWnd = LiveWindow())
    {
        ::MoveWindow(hWnd, m_rcItem.left, m_rcItem.top, m_rcItem.right - m_rcItem.left,
                     m_rcItem.bottom - m_rcItem.top, TRUE);
        // Clipping runs after the move because the region is built relative to the window's new
        // top-left corner.
        ClipToShownPart(hWnd);
    }
}

void CWinObjectUI::ClipToShownPart(HWND hWnd)
{
    const RECT shown = LayoutMath::ShownPart(this);
    const bool nothingShown = ::IsRectEmpty(&shown) != FALSE;
    // ShowWindow runs only when the clipped-away state changes. While the control itself is
    // invisible, only the flag is updated, and SetVisible uses it later. SW_SHOWNA shows the
    // window without activating it.
    if (nothingShown != m_bClippedAway)
    {
        m_bClippedAway = nothingShown;
        if (m_bVisible)
            ::ShowWindow(hWnd, nothingShown ? SW_HIDE : SW_SHOWNA);
    }
    if (nothingShown)
        return;
    const bool whole = ::EqualRect(&shown, &m_rcItem) != FALSE;
    // If the whole rectangle shows and no region was set before, there is nothing to undo.
    if (whole && !m_bCut)
        return;
    m_bCut = !whole;
    if (whole)
    {
        ::SetWindowRgn(hWnd, nullptr, TRUE);
        return;
    }
    // In the window's own coordinates.
    CRegionHandle region(::CreateRectRgn(shown.left - m_rcItem.left, shown.top - m_rcItem.top,
                                         shown.right - m_rcItem.left, shown.bottom - m_rcItem.top));
    // After a successful SetWindowRgn the system owns the region, so the holder gives it up; if
    // the call fails, the region stays with the holder.
    if (region && ::SetWindowRgn(hWnd, region.Get(), TRUE))
        region.Release();
}

void CWinObjectUI::SetVisible(bool bVisible)
{
    CControlUI::SetVisible(bVisible);
    if (HWND hWnd = LiveWindow())
        ::ShowWindow(hWnd, bVisible && !m_bClippedAway ? SW_SHOW : SW_HIDE);
}

void CWinObjectUI::SetEnabled(bool bEnable)
{
    CControlUI::SetEnabled(bEnable);
    if (HWND hWnd = LiveWindow())
        ::EnableWindow(hWnd, bEnable ? TRUE : FALSE);
}

void CWinObjectUI::DoEvent(TEventUI& event)
{
    if (event.Type == UIEVT_SETFOCUS)
    {
        m_bFocused = true;
        HWND hWnd = LiveWindow();
        // Skipping SetFocus when the window already has the focus avoids a second round of focus
        // messages.
        if (hWnd && ::GetFocus() != hWnd)
            ::SetFocus(hWnd);
        return;
    }
    if (event.Type == UIEVT_KILLFOCUS)
    {
        m_bFocused = false;
        return;
    }
    CControlUI::DoEvent(event);
}

void CWinObjectUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    using C = CWinObjectUI;
    static const TAttributeRule<C> kRules[] = {
        {L"winobject",
         [](C& c, LPCWSTR v) {
             // The value is read as a decimal handle. Text that is not a number reads as 0, which
             // gives a null handle and detaches the current window.
             c.SetWinObject(reinterpret_cast<HWND>(static_cast<UINT_PTR>(_wcstoui64(v, nullptr, 10))));
         }},
    };
    if (!ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        CControlUI::SetAttribute(pstrName, pstrValue);
}

} // namespace UiKit
