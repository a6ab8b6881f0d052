/*
 * Implements the label: setters store their value (padding in pixels) and invalidate, and skin
 * attributes go through a name-to-lambda table into the same setters or straight into the DrawText
 * style bits. Painting fills unset colours from the manager, insets the control rectangle by the
 * text padding and hands the text to the render engine as plain or marked-up text. Auto width
 * measures the text with DT_CALCRECT and fixes the control's width to it plus the horizontal
 * padding. It is rerun whenever the text or the auto-width flag changes.
 */
#include "uitoolkit/controls/LabelUI.h"

#include "support/Log.h"
#include "uitoolkit/controls/AccControlProxies.h"
#include "uitoolkit/controls/TextStyleWords.h"
#include "uitoolkit/core/AttributeTable.h"
#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/RenderEngine.h"

#include <cwchar>

namespace UiKit
{

CLabelUI::CLabelUI() = default;

LPCWSTR CLabelUI::GetClass() const
{
    return L"LabelUI";
}

CAccProxyObject* CLabelUI::GetAccProxyObject()
{
    return m_accProxy.Provide<CAccLabelProxy>(this);
}

LPVOID CLabelUI::GetInterface(LPCWSTR pstrName)
{
    // A null name is not compared and falls through to the base class.
    if (pstrName && wcscmp(pstrName, UiInterface::kLabel) == 0)
        return this;
    return CControlUI::GetInterface(pstrName);
}

void CLabelUI::SetText(LPCWSTR pstrText)
{
    CControlUI::SetText(pstrText);
    // Runs after the base stores the text so the measurement sees the new string.
    ApplyAutoWidth();
}

void CLabelUI::DoEvent(TEventUI& event)
{
    CControlUI::DoEvent(event);
}

void CLabelUI::SetTextStyle(UINT uStyle)
{
    m_uTextStyle = uStyle;
    Invalidate();
}

UINT CLabelUI::GetTextStyle() const
{
    return m_uTextStyle;
}

void CLabelUI::SetTextColor(DWORD dwTextColor)
{
    m_dwTextColor = dwTextColor;
    Invalidate();
}

DWORD CLabelUI::GetTextColor() const
{
    return m_dwTextColor;
}

void CLabelUI::SetDisabledTextColor(DWORD dwTextColor)
{
    m_dwDisabledTextColor = dwTextColor;
    Invalidate();
}

DWORD CLabelUI::GetDisabledTextColor() const
{
    return m_dwDisabledTextColor;
}

void CLabelUI::SetFont(int index)
{
    m_iFont = index;
    Invalidate();
}

int CLabelUI::GetFont() const
{
    return m_iFont;
}

RECT CLabelUI::GetTextPadding(bool bPixels) const
{
    // Padding is stored in pixels; the logical form is converted on each read.
    return bPixels ? m_rcTextPadding : CHighDpi::ToLogic(m_rcTextPadding);
}

void CLabelUI::SetTextPadding(RECT rc, bool bPixels)
{
    // With the default bPixels of false the rectangle is taken as logical units and scaled. An
    // unchanged result returns early and skips a repaint.
    const RECT pixels = bPixels ? rc : CHighDpi::ToPixel(rc);
    if (::EqualRect(&pixels, &m_rcTextPadding))
        return;
    m_rcTextPadding = pixels;
    Invalidate();
}

bool CLabelUI::IsShowHtml() const
{
    return m_bShowHtml;
}

void CLabelUI::SetShowHtml(bool bShowHtml)
{
    if (m_bShowHtml == bShowHtml)
        return;
    m_bShowHtml = bShowHtml;
    Invalidate();
}

bool CLabelUI::GetAutoWidth() const
{
    return m_bAutoWidth;
}

void CLabelUI::SetAutoWidth(bool bAutoWidth)
{
    m_bAutoWidth = bAutoWidth;
    ApplyAutoWidth();
}

void CLabelUI::ApplyAutoWidth()
{
    // Marked-up text is never measured here, and without a manager there is no paint DC to measure
    // with.
    if (!m_bAutoWidth || m_bShowHtml || !m_pManager)
        return;
    CAutoFunTrace trace(L"CLabelUI::ApplyAutoWidth");
    // A very wide bound with the fixed height lets DT_CALCRECT report the single-line extent
    // without wrapping.
    RECT rcText = {0, 0, 99999, m_cxyFixed.cy};
    CRenderEngine::DrawTextW(m_pManager->GetPaintDC(), m_pManager, rcText, m_sText, m_dwTextColor, m_iFont,
                             m_uTextStyle | DT_CALCRECT, true);
    // For example, text measuring 80 pixels with padding 4 and 4 fixes the width at 88 pixels,
    // already in pixels.
    SetFixedWidth(m_rcTextPadding.left + m_rcTextPadding.right + (rcText.right - rcText.left), true);
}

std::wstring CLabelUI::GetDisplayText() const
{
    return std::wstring(m_sText.GetData());
}

void CLabelUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    using C = CLabelUI;
    // Built once. A name missing from the table is passed to CControlUI::SetAttribute. The align,
    // valign and flag rules write m_uTextStyle directly instead of calling SetTextStyle.
    static const TAttributeRule<C> kRules[] = {
        {L"align", [](C& c, LPCWSTR v) { ApplyAlignWords(c.m_uTextStyle, v); }},
        {L"valign", [](C& c, LPCWSTR v) { ApplyVAlignWords(c.m_uTextStyle, v); }},
        {L"endellipsis", [](C& c, LPCWSTR v) { SetStyleBit(c.m_uTextStyle, DT_END_ELLIPSIS, ParseBool(v)); }},
        {L"noprefix", [](C& c, LPCWSTR v) { SetStyleBit(c.m_uTextStyle, DT_NOPREFIX, ParseBool(v)); }},
        {L"editcontrol", [](C& c, LPCWSTR v) { SetStyleBit(c.m_uTextStyle, DT_EDITCONTROL, ParseBool(v)); }},
        {L"pathellipsis",
         [](C& c, LPCWSTR v) { SetStyleBit(c.m_uTextStyle, DT_PATH_ELLIPSIS, ParseBool(v)); }},
        {L"font", [](C& c, LPCWSTR v) { c.SetFont(static_cast<int>(wcstol(v, nullptr, 10))); }},
        {L"textcolor", [](C& c, LPCWSTR v) { c.SetTextColor(ParseColor(v)); }},
        {L"disabledtextcolor", [](C& c, LPCWSTR v) { c.SetDisabledTextColor(ParseColor(v)); }},
        {L"textpadding", [](C& c, LPCWSTR v) { c.SetTextPadding(ParseRect(v)); }},
        {L"showhtml", [](C& c, LPCWSTR v) { c.SetShowHtml(ParseBool(v)); }},
        {L"autowidth", [](C& c, LPCWSTR v) { c.SetAutoWidth(ParseBool(v)); }},
    };
    if (!ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        CControlUI::SetAttribute(pstrName, pstrValue);
}

SIZE CLabelUI::EstimateWithMargin(int margin)
{
    // An explicit fixed height, or no manager to read a font from, leaves sizing to the base
    // control.
    if (m_cxyFixed.cy != 0 || !m_pManager)
        return CControlUI::EstimateSize(SIZE{0, 0});
    const TFontInfo* font = m_pManager->GetFontInfo(m_iFont);
    // The height is the font's height plus the scaled margin. For example, tmHeight 16 with
    // ToPixel(4) giving 4 yields 20, and the width is the fixed width, 0 when unset.
    return SIZE{m_cxyFixed.cx, font->tm.tmHeight + CHighDpi::ToPixel(margin)};
}

SIZE CLabelUI::EstimateSize(SIZE)
{
    return EstimateWithMargin(4);
}

void CLabelUI::TakeDefaultColors()
{
    if (!m_pManager)
        return;
    // A colour of 0 counts as unset. The default is copied into the member, so a later change of
    // the manager's default does not reach this label.
    if (m_dwTextColor == 0)
        m_dwTextColor = m_pManager->GetDefaultFontColor();
    if (m_dwDisabledTextColor == 0)
        m_dwDisabledTextColor = m_pManager->GetDefaultDisabledColor();
}

RECT CLabelUI::TextRect() const
{
    RECT rc = m_rcItem;
    rc.left += m_rcTextPadding.left;
    rc.right -= m_rcTextPadding.right;
    rc.top += m_rcTextPadding.top;
    rc.bottom -= m_rcTextPadding.bottom;
    return rc;
}

void CLabelUI::PaintText(HDC hDC)
{
    // Runs before the empty-text check, so colours are filled even when nothing is drawn.
    TakeDefaultColors();
    if (m_sText.IsEmpty() || !m_pManager)
        return;
    // DT_SINGLELINE is passed as the marked-up style only; the plain path in DrawLabelText uses
    // m_uTextStyle unchanged.
    DrawLabelText(hDC, IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor, m_iFont,
                  m_uTextStyle | DT_SINGLELINE);
}

void CLabelUI::DrawLabelText(HDC hDC, DWORD color, int font, UINT htmlStyle)
{
    RECT rc = TextRect();
    if (m_bShowHtml)
    {
        int links = 0;
        // The link count is filled by the renderer but not kept; a label records no links.
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, m_sText, color, nullptr, nullptr, links, htmlStyle);
    }
    else
    {
        CRenderEngine::DrawTextW(hDC, m_pManager, rc, m_sText, color, font, m_uTextStyle, true);
    }
}

void CLabelUI::PaintBorder(HDC hDC)
{
    CControlUI::PaintBorder(hDC);
    // The focus frame is added on top of the normal border, and only for a focused, enabled
    // control that takes tab stops.
    if (IsFocused() && IsEnabled() && IsSupportTabStop())
        PaintDefaultFocusFrame(hDC);
}

} // namespace UiKit
