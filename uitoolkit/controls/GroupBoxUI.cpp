/*
 * Paints a group box. The caption is drawn inside the item rectangle less the text padding, and
 * its measured box, widened by a small gap on each side, is cut out of the clip. The background
 * image painted after that forms the frame and is interrupted behind the caption. PaintText is
 * empty because the caption is already drawn with the background. The setters store the padding in
 * pixels and invalidate the control when a value changes.
 */
#include "uitoolkit/controls/GroupBoxUI.h"

#include "platform/atl/GdiHandles.h"
#include "support/Log.h"
#include "uitoolkit/controls/TextStyleWords.h"
#include "uitoolkit/core/AttributeTable.h"
#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/RenderEngine.h"

#include <cwchar>

namespace UiKit
{

namespace
{
// The frame stays this far away from the caption on either side.
const int kCaptionGap = 3;
} // namespace

LPCWSTR CGroupBoxUI::GetClass() const
{
    return L"GroupBoxUI";
}

LPVOID CGroupBoxUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kGroupBox) == 0)
        return this;
    return CContainerUI::GetInterface(pstrName);
}

RECT CGroupBoxUI::GetTextPadding(bool bPixels) const
{
    // Padding is stored in pixels; the default logical form is converted back with
    // CHighDpi::ToLogic.
    return bPixels ? m_rcTextPadding : CHighDpi::ToLogic(m_rcTextPadding);
}

void CGroupBoxUI::SetTextPadding(RECT rc, bool bPixels)
{
    const RECT pixels = bPixels ? rc : CHighDpi::ToPixel(rc);
    // An unchanged padding skips the repaint.
    if (::EqualRect(&pixels, &m_rcTextPadding))
        return;
    m_rcTextPadding = pixels;
    Invalidate();
}

UINT CGroupBoxUI::GetTextStyle() const
{
    return m_uTextStyle;
}

void CGroupBoxUI::SetTextStyle(UINT uStyle)
{
    m_uTextStyle = uStyle;
    Invalidate();
}

DWORD CGroupBoxUI::GetTextColor() const
{
    return m_dwTextColor;
}

void CGroupBoxUI::SetTextColor(DWORD dwColor)
{
    m_dwTextColor = dwColor;
    Invalidate();
}

int CGroupBoxUI::GetFont() const
{
    return m_iFont;
}

void CGroupBoxUI::SetFont(int index)
{
    m_iFont = index;
    Invalidate();
}

void CGroupBoxUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    using C = CGroupBoxUI;
    static const TAttributeRule<C> kRules[] = {
        {L"align",
         [](C& c, LPCWSTR v) {
             ApplyAlignWords(c.m_uTextStyle, v);
             c.Invalidate();
         }},
        {L"valign",
         [](C& c, LPCWSTR v) {
             ApplyVAlignWords(c.m_uTextStyle, v);
             c.Invalidate();
         }},
        {L"font", [](C& c, LPCWSTR v) { c.SetFont(static_cast<int>(wcstol(v, nullptr, 10))); }},
        {L"textcolor", [](C& c, LPCWSTR v) { c.SetTextColor(ParseColor(v)); }},
        {L"textpadding", [](C& c, LPCWSTR v) { c.SetTextPadding(ParseRect(v)); }},
    };
    if (!ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        CContainerUI::SetAttribute(pstrName, pstrValue);
}

RECT CGroupBoxUI::CaptionArea() const
{
    return RECT{m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
                m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
}

RECT CGroupBoxUI::CaptionBox(HDC hDC) const
{
    RECT box = {};
    if (m_sText.IsEmpty() || !m_pManager)
        return box;
    const RECT area = CaptionArea();
    // The text is measured as one line with the same font and style as the drawing call, so the
    // box matches the caption that is drawn.
    const SIZE text =
        CRenderEngine::GetTextSize(hDC, m_pManager, m_sText, m_iFont, m_uTextStyle | DT_SINGLELINE, true);
    // Centre example: an area of 10..110 and a text 40 wide give left = 10 + (110 - 40 - 10) / 2 =
    // 40, so the box spans 40..80.
    if (m_uTextStyle & DT_CENTER)
        box.left = area.left + (area.right - text.cx - area.left) / 2;
    else if (m_uTextStyle & DT_RIGHT)
        box.left = area.right - text.cx;
    else
        box.left = area.left;
    box.right = box.left + text.cx;
    // Vertically the box sits at the area's top unless DT_BOTTOM is set.
    box.top = (m_uTextStyle & DT_BOTTOM) ? area.bottom - text.cy : area.top;
    box.bottom = box.top + text.cy;
    return box;
}

void CGroupBoxUI::PaintBkImage(HDC hDC)
{
    // The caption's hole in the clip lasts for the frame only: the border and the children after it
    // paint with the clip they were given.
    CSavedDCState saved(hDC);
    // The caption is drawn before the frame, and the clip hole then keeps the frame from painting
    // over it.
    if (!m_sText.IsEmpty() && m_pManager)
    {
        RECT area = CaptionArea();
        CRenderEngine::DrawTextW(hDC, m_pManager, area, m_sText, m_dwTextColor, m_iFont,
                                 m_uTextStyle | DT_SINGLELINE, true);
        const RECT box = CaptionBox(hDC);
        ::ExcludeClipRect(hDC, box.left - kCaptionGap, box.top, box.right + kCaptionGap, box.bottom);
    }
    // The base background runs under the reduced clip, so the frame's line stops short of the
    // caption.
    CContainerUI::PaintBkImage(hDC);
}

// The caption is drawn in PaintBkImage, so the normal text pass draws nothing.
void CGroupBoxUI::PaintText(HDC) {}

} // namespace UiKit
