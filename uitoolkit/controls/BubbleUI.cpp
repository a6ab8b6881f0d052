/*
 * Draws a small count bubble over a control and wires its markup attributes for the bubble button
 * and the bubble option. CBubbleBadge holds the bubble's settings. TBubbleControl paints the
 * control first and then calls CBubbleBadge::Draw with the minimum width the subclass gives. Draw
 * picks one of three looks: the text alone in the held rectangle, a filled rounded pill, or a skin
 * image with the text over it. Attribute names are tried on the subclass's rules first, then on
 * the shared bubble rules, then on the base control's. A failed image draw clears the image, so
 * every later paint uses the pill.
 */
#include "uitoolkit/controls/BubbleUI.h"

#include "support/Log.h"
#include "uitoolkit/controls/TextStyleWords.h"
#include "uitoolkit/core/AttributeTable.h"
#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/RenderEngine.h"

#include <objidl.h>

#include <gdiplus.h>

#include <algorithm>
#include <cwchar>
#include <string>

namespace UiKit
{

namespace
{
// Fill colour of the pill, an ARGB value handed to Gdiplus::Color as it stands.
const DWORD kPillColor = 0xFFFA3C3C;
// One line of text, centred both ways; the pill and image looks use it instead of the configurable
// textStyle.
const UINT kCentredLine = DT_SINGLELINE | DT_VCENTER | DT_CENTER;

// Returns a copy of rc moved dx pixels to the right. It nudges the centred text by one pixel in
// the pill look and by one scaled pixel in the image look.
RECT Offset(RECT rc, int dx)
{
    ::OffsetRect(&rc, dx, 0);
    return rc;
}
} // namespace

CBubbleBadge::CBubbleBadge() = default;

// Returns false when all four edges match the held rectangle, so SetBubbleRect repaints only on a
// real change.
bool CBubbleBadge::SetRect(const RECT& pixels)
{
    if (::EqualRect(&pixels, &rect))
        return false;
    rect = pixels;
    return true;
}

int CBubbleBadge::BubbleWidth(CControlUI& owner, HDC hDC, int minWidth) const
{
    const RECT& rcItem = owner.GetPos();
    // The width follows the number of characters, not their shapes.
    const std::wstring eights(wcslen(text), L'8');
    // The measuring rectangle is the control's own size, so a long text is measured against the
    // control's width.
    const SIZE measured = CRenderEngine::GetTextSizeGDI(
        hDC, owner.GetManager(), eights.c_str(), font, DT_NOPREFIX | kCentredLine,
        RECT{0, 0, rcItem.right - rcItem.left, rcItem.bottom - rcItem.top}, true);
    // Adds 9 scaled pixels of padding and never goes below minWidth. Example, where ToPixel leaves
    // values unchanged: text "12" is measured as "88"; if that is 14 px wide, the result is max(14
    // + 9, 16) = 23.
    return std::max(static_cast<int>(measured.cx) + CHighDpi::ToPixel(9), minWidth);
}

// The box is anchored at its right edge: rect.right and rect.top are offsets from the control's
// top-left corner, and a wider text grows the box leftwards. Example: rcItem.left = 100,
// rcItem.top = 50, rect.right = 40, rect.top = 2 and width 23 give {117, 52, 140, 68} with a
// 16-pixel height. rect.left and rect.bottom are not used here.
RECT CBubbleBadge::BubbleBox(const RECT& rcItem, int width) const
{
    RECT box;
    box.right = rcItem.left + rect.right;
    box.top = rcItem.top + rect.top;
    box.left = box.right - width;
    box.bottom = box.top + CHighDpi::ToPixel(16);
    return box;
}

void CBubbleBadge::Draw(CControlUI& owner, HDC hDC, const RECT& rcPaint, int minWidth)
{
    const RECT& rcItem = owner.GetPos();
    RECT meet = {};
    // Nothing is drawn when the paint area misses the control, when the text is empty or when
    // there is no manager.
    if (!::IntersectRect(&meet, &rcPaint, &rcItem) || text.IsEmpty() || !owner.GetManager())
        return;
    CPaintManagerUI* manager = owner.GetManager();
    // Only the text-only look uses all four edges of rect and the configurable textStyle.
    if (onlyText)
    {
        RECT rc = {rcItem.left + rect.left, rcItem.top + rect.top, rcItem.left + rect.right,
                   rcItem.top + rect.bottom};
        CRenderEngine::DrawTextW(hDC, manager, rc, text, textColor, font, textStyle, true);
        return;
    }
    const RECT box = BubbleBox(rcItem, BubbleWidth(owner, hDC, minWidth));
    if (bkImage.IsEmpty())
    {
        DrawPill(hDC, box);
        RECT rc = Offset(box, 1);
        CRenderEngine::DrawTextW(hDC, manager, rc, text, textColor, font, DT_NOPREFIX | kCentredLine, true);
        return;
    }
    DrawImageBubble(owner, hDC, box);
}

void CBubbleBadge::DrawPill(HDC hDC, const RECT& box) const
{
    // The diameter equals the box's 16-pixel height, so the two ends come out as full semicircles.
    const int diameter = 2 * CHighDpi::ToPixel(8);
    Gdiplus::Graphics graphics(hDC);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::GraphicsPath path;
    // Four quarter arcs run clockwise from the top-left corner. GDI+ joins each arc to the next
    // with a straight line, and CloseFigure draws the last edge.
    path.AddArc(static_cast<int>(box.left), box.top, diameter, diameter, 180.0f, 90.0f);
    path.AddArc(static_cast<int>(box.right - diameter), box.top, diameter, diameter, 270.0f, 90.0f);
    path.AddArc(static_cast<int>(box.right - diameter), box.bottom - diameter, diameter, diameter, 0.0f,
                90.0f);
    path.AddArc(static_cast<int>(box.left), box.bottom - diameter, diameter, diameter, 90.0f, 90.0f);
    path.CloseFigure();
    Gdiplus::SolidBrush brush{Gdiplus::Color(kPillColor)};
    graphics.FillPath(&brush, &path);
}

void CBubbleBadge::DrawImageBubble(CControlUI& owner, HDC hDC, const RECT& box)
{
    CPaintManagerUI* manager = owner.GetManager();
    // A colour of 0 is replaced by the manager's default font colour and kept, so the change
    // outlasts this paint. It happens only in the image look.
    if (textColor == 0)
        textColor = manager->GetDefaultFontColor();
    const RECT& rcItem = owner.GetPos();
    // The image's dest is given relative to the control's top-left corner and in logical units, so
    // the box is moved by the control's origin and then converted back with ToLogic.
    RECT dest = {box.left - rcItem.left, box.top - rcItem.top, box.right - rcItem.left,
                 box.bottom - rcItem.top};
    dest = CHighDpi::ToLogic(dest);
    wchar_t modifier[80] = {};
    swprintf(modifier, 80, L" dest='%d,%d,%d,%d' ", static_cast<int>(dest.left), static_cast<int>(dest.top),
             static_cast<int>(dest.right), static_cast<int>(dest.bottom));
    const std::wstring image = std::wstring(bkImage.GetData()) + modifier;
    if (!owner.DrawImage(hDC, image.c_str()))
    {
        // Dropped for good: the pill takes its place from the next paint on.
        bkImage.Empty();
        return;
    }
    RECT rc = Offset(box, CHighDpi::ToPixel(1));
    CRenderEngine::DrawTextW(hDC, manager, rc, text, textColor, font, kCentredLine, true);
}

// ----- the attributes both controls share -----

template <class TBase> void TBubbleControl<TBase>::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    using C = TBubbleControl<TBase>;
    // Built once for each instantiation. bubblepos is parsed as logical units, because
    // SetBubbleRect defaults to bPixels false. A non-numeric bubbletextfont becomes 0 through
    // wcstol.
    static const TAttributeRule<C> kRules[] = {
        {L"bubbletext", [](C& c, LPCWSTR v) { c.SetBubbleText(v); }},
        {L"bubbletextcolor", [](C& c, LPCWSTR v) { c.SetBubbleTextColor(ParseColor(v)); }},
        {L"bubbletextfont",
         [](C& c, LPCWSTR v) { c.SetBubbleFont(static_cast<int>(wcstol(v, nullptr, 10))); }},
        {L"bubblebkimage", [](C& c, LPCWSTR v) { c.SetBubbleBkImage(v); }},
        {L"bubblepos", [](C& c, LPCWSTR v) { c.SetBubbleRect(ParseRect(v)); }},
    };
    if (!ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        TBase::SetAttribute(pstrName, pstrValue);
}

// The template's SetAttribute is defined only in this file. These explicit instantiations,
// matching the extern declarations, are the only two bases that link.
template void TBubbleControl<CButtonUI>::SetAttribute(LPCWSTR, LPCWSTR);
template void TBubbleControl<COptionUI>::SetAttribute(LPCWSTR, LPCWSTR);

// ----- the button -----

LPCWSTR CBubbleButtonUI::GetClass() const
{
    return L"BubbleButtonUI";
}

LPVOID CBubbleButtonUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kBubbleButton) == 0)
        return this;
    return CButtonUI::GetInterface(pstrName);
}

void CBubbleButtonUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    using C = CBubbleButtonUI;
    static const TAttributeRule<C> kRules[] = {
        {L"onlydisplaybubbletext", [](C& c, LPCWSTR v) { c.SetOnlyDisplayBubbleText(ParseBool(v)); }},
        {L"bubbletextalign",
         [](C& c, LPCWSTR v) {
             // The whole value goes to both word parsers. DT_END_ELLIPSIS is set when
             // "endellipsis" appears anywhere in it, and cleared otherwise.
             ApplyAlignWords(c.m_badge.textStyle, v);
             ApplyVAlignWords(c.m_badge.textStyle, v);
             SetStyleBit(c.m_badge.textStyle, DT_END_ELLIPSIS, wcsstr(v, L"endellipsis") != nullptr);
         }},
    };
    if (!ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        TBubbleControl::SetAttribute(pstrName, pstrValue);
}

void CBubbleButtonUI::SetOnlyDisplayBubbleText(bool bOnly)
{
    m_badge.onlyText = bOnly;
}

UINT CBubbleButtonUI::GetBubbleTextStyle() const
{
    return m_badge.textStyle;
}

int CBubbleButtonUI::BubbleMinWidth() const
{
    // The button's minimum is fixed at 16 scaled pixels, whereas the option's can be set.
    return CHighDpi::ToPixel(16);
}

// ----- the option -----

CBubbleOptionUI::CBubbleOptionUI() : m_nBubbleMinWidth(CHighDpi::ToPixel(16)) {}

LPCWSTR CBubbleOptionUI::GetClass() const
{
    return L"BubbleOptionUI";
}

LPVOID CBubbleOptionUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kBubbleOption) == 0)
        return this;
    return COptionUI::GetInterface(pstrName);
}

void CBubbleOptionUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    using C = CBubbleOptionUI;
    static const TAttributeRule<C> kRules[] = {
        {L"bubbleminwidth",
         [](C& c, LPCWSTR v) { c.SetBubbleMinWidth(static_cast<int>(wcstol(v, nullptr, 10))); }},
    };
    if (!ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        TBubbleControl::SetAttribute(pstrName, pstrValue);
}

void CBubbleOptionUI::SetBubbleMinWidth(int width, bool bPixels)
{
    // The markup path passes the default bPixels false, so the "bubbleminwidth" value is taken as
    // logical units.
    m_nBubbleMinWidth = bPixels ? width : CHighDpi::ToPixel(width);
}

int CBubbleOptionUI::GetBubbleMinWidth() const
{
    return m_nBubbleMinWidth;
}

int CBubbleOptionUI::BubbleMinWidth() const
{
    return m_nBubbleMinWidth;
}

} // namespace UiKit
