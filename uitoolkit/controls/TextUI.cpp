/*
 * A label that knows its links only through painting. PaintText resets the link count and has the
 * HTML renderer fill up to kMaxLinks rectangles and contents. Hit-testing, hover, focus frames,
 * notifications and the tab-stop flag all read that record. Before the first paint, or after
 * painting empty text, there are no links, so nothing reacts.
 */
#include "uitoolkit/controls/TextUI.h"

#include "uitoolkit/controls/AccControlProxies.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/RenderEngine.h"

#include <algorithm>
#include <cwchar>

namespace UiKit
{

CTextUI::CTextUI()
{
    m_uTextStyle = DT_WORDBREAK;
    // The padding is given in unscaled units and turned into pixels for the current DPI.
    m_rcTextPadding = CHighDpi::ToPixel(RECT{2, 0, 2, 0});
}

LPCWSTR CTextUI::GetClass() const
{
    return L"TextUI";
}

CAccProxyObject* CTextUI::GetAccProxyObject()
{
    return m_accProxy.Provide<CAccLinkProxy>(this);
}

LPVOID CTextUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kText) == 0)
        return this;
    return CLabelUI::GetInterface(pstrName);
}

UINT CTextUI::GetControlFlags() const
{
    UINT flags = CLabelUI::GetControlFlags();
    // These flags follow the link count of the last paint, so a control gains its tab stop only
    // once it has painted a link.
    if (IsEnabled() && m_nLinks > 0)
        flags |= CTRLFLAG_TABSTOP | CTRLFLAG_SETCURSOR;
    return flags;
}

int CTextUI::GetLinkItemCount() const
{
    return m_nLinks;
}

const CUiString* CTextUI::GetLinkContent(int index) const
{
    if (index < 0 || index >= m_nLinks)
        return nullptr;
    return &m_sLinks[index];
}

const RECT* CTextUI::GetLinkRect(int index) const
{
    if (index < 0 || index >= m_nLinks)
        return nullptr;
    return &m_rcLinks[index];
}

int CTextUI::LinkAt(POINT pt) const
{
    for (int i = 0; i < m_nLinks; ++i)
        if (::PtInRect(&m_rcLinks[i], pt))
            return i;
    return -1;
}

// True when the event ended here.
bool CTextUI::HandleLinkEvent(TEventUI& event)
{
    const bool enabled = IsEnabled();
    switch (event.Type)
    {
    case UIEVT_SETCURSOR:
        if (LinkAt(event.ptMouse) < 0)
            return false;
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return true;
    case UIEVT_KEYDOWN:
        // Space or Return sends the link notification with index 0, whichever link is meant.
        if (!IsKeyboardEnabled() || m_nLinks == 0 || (event.chKey != VK_SPACE && event.chKey != VK_RETURN))
            return false;
        if (m_pManager)
            m_pManager->SendNotify(this, UiNotify::kLink, 0);
        return true;
    case UIEVT_BUTTONDOWN:
    case UIEVT_DBLCLICK:
        // Pressing over a link only repaints and ends the event there, so the label does not
        // handle it. The notification waits for the release.
        if (!enabled || LinkAt(event.ptMouse) < 0)
            return false;
        Invalidate();
        return true;
    case UIEVT_BUTTONUP:
    {
        // The index comes from the release point, so a press on one link and a release on another
        // reports the second.
        const int link = enabled ? LinkAt(event.ptMouse) : -1;
        if (link < 0)
            return false;
        if (m_pManager)
            m_pManager->SendNotify(this, UiNotify::kLink, static_cast<WPARAM>(link));
        return true;
    }
    case UIEVT_CONTEXTMENU:
        return true;
    case UIEVT_MOUSEMOVE:
    {
        if (!enabled || m_nLinks == 0)
            return false;
        const int link = LinkAt(event.ptMouse);
        // The control repaints only when the hovered link changes; moving off every link gives -1.
        if (link == m_nHoverLink)
            return false;
        m_nHoverLink = link;
        Invalidate();
        return true;
    }
    case UIEVT_MOUSELEAVE:
        if (enabled && m_nLinks > 0 && m_nHoverLink != -1)
        {
            m_nHoverLink = -1;
            Invalidate();
        }
        // Returning false lets the label still handle the leave.
        return false;
    default:
        return false;
    }
}

void CTextUI::DoEvent(TEventUI& event)
{
    if (ForwardMouseWhenDisabled(event))
        return;
    if (!HandleLinkEvent(event))
        CLabelUI::DoEvent(event);
}

SIZE CTextUI::EstimateSize(SIZE szAvailable)
{
    if (!m_pManager)
        return m_cxyFixed;
    // The rectangle's width is the larger of the fixed and available widths, less the padding. For
    // example, a fixed width of 0, 200 available and padding 2/2 give 2..198. A bottom of 9999
    // lets the measured height grow.
    RECT rcText = {m_rcTextPadding.left, 0, std::max(m_cxyFixed.cx, szAvailable.cx) - m_rcTextPadding.right, 9999};
    if (m_bShowHtml)
    {
        int links = 0;
        // Null rectangle and content arrays keep measuring from overwriting the links recorded by
        // the last paint.
        CRenderEngine::DrawHtmlText(m_pManager->GetPaintDC(), m_pManager, rcText, m_sText, m_dwTextColor, nullptr,
                                    nullptr, links, m_uTextStyle | DT_CALCRECT);
    }
    else
    {
        CRenderEngine::DrawTextW(m_pManager->GetPaintDC(), m_pManager, rcText, m_sText, m_dwTextColor, m_iFont,
                                 m_uTextStyle | DT_CALCRECT, true);
    }
    SIZE size = {rcText.right - rcText.left + m_rcTextPadding.left + m_rcTextPadding.right,
                 rcText.bottom - rcText.top + m_rcTextPadding.top + m_rcTextPadding.bottom};
    // A fixed height replaces the measured one, while the width stays measured.
    if (m_cxyFixed.cy != 0)
        size.cy = m_cxyFixed.cy;
    return size;
}

void CTextUI::PaintText(HDC hDC)
{
    // The count is reset before the early return, so empty text leaves no stale links to hit-test.
    m_nLinks = 0;
    if (m_sText.IsEmpty() || !m_pManager)
        return;
    TakeDefaultColors();
    RECT rc = TextRect();
    const DWORD color = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    if (m_bShowHtml)
    {
        // `links` passes the arrays' capacity in and the drawn count out. The clamp keeps it
        // within 0..kMaxLinks, so a reported 30 becomes 28.
        int links = kMaxLinks;
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, m_sText, color, m_rcLinks, m_sLinks, links, m_uTextStyle);
        m_nLinks = std::min(std::max(links, 0), kMaxLinks);
    }
    else
    {
        CRenderEngine::DrawTextW(hDC, m_pManager, rc, m_sText, color, m_iFont, m_uTextStyle, true);
    }
}

void CTextUI::PaintBorder(HDC hDC)
{
    CLabelUI::PaintBorder(hDC);
    if (!IsFocused() || !IsEnabled())
        return;
    for (int i = 0; i < m_nLinks; ++i)
        PaintDefaultFocusFrame(hDC, &m_rcLinks[i]);
}

} // namespace UiKit
