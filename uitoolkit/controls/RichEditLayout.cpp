// The rich edit's geometry, painting and scrolling: the services' client rectangle, the vertical bar
// shown for content taller than the control, the prompt, the services' drawing, the caret of layered
// windows and the scroll messages.

#include "uitoolkit/controls/RichEditUI.h"

#include "uitoolkit/controls/TextHost.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/RenderClip.h"
#include "uitoolkit/core/RenderEngine.h"
#include "uitoolkit/core/ScrollBarUI.h"

namespace UiKit
{

RECT CRichEditUI::TextRect(bool* pVerticalShown) const
{
    // The result is the item rectangle less the inset, then less the room of the bars that are
    // shown. The flag reports the vertical bar's visibility at the moment of the call.
    RECT rc = {m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top, m_rcItem.right - m_rcInset.right,
               m_rcItem.bottom - m_rcInset.bottom};
    if (pVerticalShown)
        *pVerticalShown = m_scroll.VerticalBar() && m_scroll.VerticalBar()->IsVisible();
    return m_scroll.LessShownBars(rc);
}

LONG CRichEditUI::NaturalHeight(int width) const
{
    if (!m_pTwh || !m_pTwh->GetTextServices() || !m_pManager)
        return 0;
    LONG naturalWidth = width;
    LONG naturalHeight = 0;
    // TxGetNaturalSize's result is not checked. naturalHeight starts at 0, which is also what
    // comes back with no host, no services or no manager.
    SIZEL extent = {-1, -1};
    m_pTwh->GetTextServices()->TxGetNaturalSize(DVASPECT_CONTENT, m_pManager->GetPaintDC(), nullptr, nullptr,
                                                TXTNS_FITTOCONTENT, &extent, &naturalWidth, &naturalHeight);
    return naturalHeight;
}

void CRichEditUI::SetPos(RECT rc, bool bPixels)
{
    CControlUI::SetPos(rc, bPixels);
    bool verticalWasShown = false;
    RECT rcText = TextRect(&verticalWasShown);
    if (m_pTwh)
    {
        m_pTwh->PlaceClientRect(rcText);
        CScrollBarUI* bar = m_scroll.VerticalBar();
        // The bar's visibility is read before PlaceClientRect and again after it. This branch runs
        // when the bar was visible before and is either hidden now or was forced on earlier; the
        // height is measured at the text width plus the bar's width.
        if (verticalWasShown && bar && (!bar->IsVisible() || m_bVScrollBarFixing))
        {
            const int barWidth = bar->GetFixedWidth(true);
            const LONG height = NaturalHeight(rcText.right - rcText.left + barWidth);
            // Content taller than the text area forces the bar on and scrolls it to the top. For
            // example, a width of 200+17 measuring 300 against an area 120 tall keeps the bar. If
            // the content fits, a bar that was forced on is hidden again.
            if (height > rcText.bottom - rcText.top)
            {
                bar->SetVisible(true);
                bar->SetScrollPos(0, true);
                m_bVScrollBarFixing = true;
            }
            else if (m_bVScrollBarFixing)
            {
                bar->SetVisible(false);
                m_bVScrollBarFixing = false;
            }
        }
    }
    // Bars sit outside the text rectangle, the vertical bar to its right and the horizontal bar
    // below, each as wide or as tall as its fixed size.
    if (m_scroll.VerticalBar() && m_scroll.VerticalBar()->IsVisible())
    {
        const RECT rcBar = {rcText.right, rcText.top,
                            rcText.right + m_scroll.VerticalBar()->GetFixedWidth(true), rcText.bottom};
        m_scroll.VerticalBar()->SetPos(rcBar, true);
    }
    if (m_scroll.HorizontalBar() && m_scroll.HorizontalBar()->IsVisible())
    {
        const RECT rcBar = {rcText.left, rcText.bottom, rcText.right,
                            rcText.bottom + m_scroll.HorizontalBar()->GetFixedHeight(true)};
        m_scroll.HorizontalBar()->SetPos(rcBar, true);
    }
    // Visible children fill the text rectangle, except floating ones, which SetFloatPos places by
    // index.
    for (int i = 0; i < m_items.GetSize(); ++i)
    {
        auto* pControl = static_cast<CControlUI*>(m_items[i]);
        if (!pControl->IsVisible())
            continue;
        if (pControl->IsFloat())
            SetFloatPos(i);
        else
            pControl->SetPos(rcText, true);
    }
}

void CRichEditUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    RECT rcTemp = {};
    // Nothing is drawn when the dirty area misses the control. Otherwise all drawing is clipped to
    // the intersection for as long as the clip object lives.
    if (!::IntersectRect(&rcTemp, &rcPaint, &m_rcItem))
        return;
    CRenderClip clip;
    CRenderClip::GenerateClip(hDC, rcTemp, clip);
    CControlUI::DoPaint(hDC, rcPaint);

    // The prompt is shown only while the text is empty; it is drawn in the inset rectangle before
    // the services' output.
    if (m_pTwh && !m_sPromptText.IsEmpty() && GetTextLength() == 0)
    {
        RECT rc = {m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top, m_rcItem.right - m_rcInset.right,
                   m_rcItem.bottom - m_rcInset.bottom};
        CRenderEngine::DrawTextW(hDC, m_pManager, rc, m_sPromptText, m_dwPromptTextColor, m_iFont, m_uPromptAlign,
                                 true);
    }
    if (m_pTwh && m_pTwh->GetTextServices())
    {
        RECT rcClient = m_pTwh->QueryClientRect();
        RECT rcUpdate = rcPaint;
        // The services draw into their client rectangle, limited to the dirty rectangle.
        m_pTwh->GetTextServices()->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, hDC, nullptr,
                                          reinterpret_cast<LPCRECTL>(&rcClient), nullptr, &rcUpdate, nullptr, 0,
                                          TXTVIEW_ACTIVE);
        // While the bar is forced on, each paint measures the content again. Once it fits without
        // the bar, NeedUpdate asks for a new layout, in which SetPos hides the bar.
        if (m_bVScrollBarFixing && m_scroll.VerticalBar())
        {
            const RECT rcText = TextRect();
            const LONG height =
                NaturalHeight(rcText.right - rcText.left + m_scroll.VerticalBar()->GetFixedWidth(true));
            if (height <= rcText.bottom - rcText.top)
                NeedUpdate();
        }
    }
    // Children come first, then the bars, and the caret is drawn last so it lies on top.
    PaintItems(hDC, rcPaint);
    m_scroll.PaintBars(hDC, rcPaint);
    PaintCaret(hDC);
}

void CRichEditUI::PaintCaret(HDC hDC)
{
    // The caret is drawn by hand only for a focused edit over a transparent background while the
    // host shows a caret.
    if (!m_pTwh || !m_pManager || !IsFocused() || !m_pManager->IsBackgroundTransparent() || !m_pTwh->IsCaretShown())
        return;
    const UINT blink = ::GetCaretBlinkTime();
    // A blink time of 0 or INFINITE draws nothing and sets no timer.
    if (blink == 0 || blink == INFINITE)
        return;
    // The caret is drawn during the later part of each on-off cycle. With a blink of 500 and a
    // tick of 1700, 1700 % 1000 = 700, which is more than 500, so it is drawn. A caret of zero
    // width is drawn 1 pixel wide.
    if (::GetTickCount() % (2 * blink) > blink)
    {
        POINT pt = {};
        ::GetCaretPos(&pt);
        const SIZE caret = m_pTwh->CaretSize();
        const RECT rc = {pt.x, pt.y, pt.x + (caret.cx > 0 ? caret.cx : 1), pt.y + caret.cy};
        CRenderEngine::DrawColor(hDC, rc, 0xFF000000);
    }
    // Each paint sets the timer for one blink period. OnTimerRepaintCaret kills it and
    // invalidates, which paints again and toggles the caret.
    m_pManager->SetTimer(this, RICHEDIT_CARET_TIMER_ID, blink);
}

void CRichEditUI::OnTimerRepaintCaret()
{
    if (m_pManager)
        m_pManager->KillTimer(this, RICHEDIT_CARET_TIMER_ID);
    Invalidate();
}

void CRichEditUI::PaintStatusImage(HDC hDC)
{
    // The status images follow m_uButtonState, which the enter and leave events in DoEvent keep up
    // to date.
    m_images.PaintStatus(*this, hDC, m_uButtonState, true);
}

void CRichEditUI::PaintBorder(HDC hDC)
{
    CControlUI::PaintBorder(hDC);
    // The focus frame is added over the border only for a focused, enabled edit with outline focus
    // on.
    if (IsFocused() && IsEnabled() && IsOutlineFocusEnabled())
        PaintDefaultFocusFrame(hDC);
}

// ----- scrolling ------------------------------------------------------------------------------------

void CRichEditUI::SendScroll(UINT msg, WORD code, WORD pos)
{
    LRESULT result = 0;
    // The code goes in the low word and the position in the high word, so a position is limited to
    // 16 bits.
    TxSendMessage(msg, MAKEWPARAM(code, pos), 0, &result);
}

void CRichEditUI::SetScrollPos(SIZE szPos, bool bPixels)
{
    // Logical positions are converted to pixels first.
    if (!bPixels)
        szPos = CHighDpi::ToPixel(szPos);
    int dx = 0;
    int dy = 0;
    int vertical = 0;
    if (m_scroll.VerticalBar() && m_scroll.VerticalBar()->IsVisible())
    {
        // Each visible bar is moved and then clamped by its own range; only a real change in
        // position is passed on to the services.
        const int before = m_scroll.VerticalBar()->GetScrollPos(true);
        m_scroll.VerticalBar()->SetScrollPos(szPos.cy, true);
        vertical = m_scroll.VerticalBar()->GetScrollPos(true);
        dy = vertical - before;
    }
    if (m_scroll.HorizontalBar() && m_scroll.HorizontalBar()->IsVisible())
    {
        const int before = m_scroll.HorizontalBar()->GetScrollPos(true);
        m_scroll.HorizontalBar()->SetScrollPos(szPos.cx, true);
        dx = m_scroll.HorizontalBar()->GetScrollPos(true) - before;
    }
    if (dy != 0)
    {
        SendScroll(WM_VSCROLL, SB_THUMBPOSITION,
                   static_cast<WORD>(m_scroll.VerticalBar()->GetScrollPos(true)));
        // When scrolling down in a plain-text edit, if the services leave the bar short of the
        // requested position, the bar is put back at that position.
        if (!m_bRich && m_scroll.VerticalBar() && m_scroll.VerticalBar()->IsVisible() && dy > 0 &&
            m_scroll.VerticalBar()->GetScrollPos(true) < vertical)
            m_scroll.VerticalBar()->SetScrollPos(vertical, true);
    }
    if (dx != 0)
        SendScroll(WM_HSCROLL, SB_THUMBPOSITION,
                   static_cast<WORD>(m_scroll.HorizontalBar()->GetScrollPos(true)));
}

void CRichEditUI::LineUp()
{
    SendScroll(WM_VSCROLL, SB_LINEUP);
}

void CRichEditUI::LineDown()
{
    const int before = m_scroll.VerticalBar() && m_scroll.VerticalBar()->IsVisible()
                           ? m_scroll.VerticalBar()->GetScrollPos(true)
                           : 0;
    SendScroll(WM_VSCROLL, SB_LINEDOWN);
    // In a plain-text edit, a line-down that leaves the bar where it was, or earlier, moves the
    // bar to the end of its range.
    if (!m_bRich && m_scroll.VerticalBar() && m_scroll.VerticalBar()->IsVisible() &&
        m_scroll.VerticalBar()->GetScrollPos(true) <= before)
        m_scroll.VerticalBar()->SetScrollPos(m_scroll.VerticalBar()->GetScrollRange(true), true);
}

void CRichEditUI::PageUp()
{
    SendScroll(WM_VSCROLL, SB_PAGEUP);
}

void CRichEditUI::PageDown()
{
    SendScroll(WM_VSCROLL, SB_PAGEDOWN);
}

void CRichEditUI::HomeUp()
{
    SendScroll(WM_VSCROLL, SB_TOP);
}

void CRichEditUI::EndDown()
{
    SendScroll(WM_VSCROLL, SB_BOTTOM);
}

void CRichEditUI::LineLeft()
{
    SendScroll(WM_HSCROLL, SB_LINELEFT);
}

void CRichEditUI::LineRight()
{
    SendScroll(WM_HSCROLL, SB_LINERIGHT);
}

void CRichEditUI::PageLeft()
{
    SendScroll(WM_HSCROLL, SB_PAGELEFT);
}

void CRichEditUI::PageRight()
{
    SendScroll(WM_HSCROLL, SB_PAGERIGHT);
}

void CRichEditUI::HomeLeft()
{
    SendScroll(WM_HSCROLL, SB_LEFT);
}

void CRichEditUI::EndRight()
{
    SendScroll(WM_HSCROLL, SB_RIGHT);
}

bool CRichEditUI::OnTxViewChanged(bool)
{
    return true;
}

} // namespace UiKit
