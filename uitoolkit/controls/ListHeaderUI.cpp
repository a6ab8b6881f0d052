/*
 * Implements the list column header and its items. CListHeaderUI sizes itself from its items.
 * CHeaderItemsShown marks a hidden header's items visible for the life of a scope.
 * CListHeaderItemUI turns a press outside its hit strip into the pushed state and a header-click
 * notification, and a press inside the strip into a separator drag through m_press. While that
 * drag lasts, mouse moves reset the item's fixed width and ask the parent to lay out again;
 * button-up ends it with a last re-layout. Painting draws the state image, then the separator
 * image placed by a "dest" modifier, then the text.
 */
#include "uitoolkit/controls/ListHeaderUI.h"

#include "support/Log.h"
#include "uitoolkit/controls/StateImages.h"
#include "uitoolkit/controls/TextStyleWords.h"
#include "uitoolkit/core/AttributeTable.h"
#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/RenderEngine.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

namespace UiKit
{

namespace
{

// The default font's tmHeight, or 0 when there is no manager or it has no default font.
int DefaultFontHeight(CPaintManagerUI* pManager)
{
    const TFontInfo* font = pManager ? pManager->GetDefaultFontInfo() : nullptr;
    return font ? font->tm.tmHeight : 0;
}

} // namespace

// --- CListHeaderUI -----------------------------------------------------------------------------------

CListHeaderUI::CListHeaderUI() = default;

LPCWSTR CListHeaderUI::GetClass() const
{
    return L"ListHeaderUI";
}

LPVOID CListHeaderUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kListHeader) == 0)
        return this;
    return CHorizontalLayoutUI::GetInterface(pstrName);
}

SIZE CListHeaderUI::EstimateSize(SIZE szAvailable)
{
    // A fixed height wins; the items are only asked when none is set and a manager exists.
    // Example: items of 20 and 24 with a 16-pixel default font, where ToPixel(6) gives 6, yield
    // max(24, 16 + 6) = 24.
    SIZE size = {0, m_cxyFixed.cy};
    if (size.cy == 0 && m_pManager)
    {
        for (int i = 0; i < GetCount(); ++i)
            size.cy = std::max<LONG>(size.cy, GetItemAt(i)->EstimateSize(szAvailable).cy);
        size.cy = std::max<LONG>(size.cy, DefaultFontHeight(m_pManager) + CHighDpi::ToPixel(6));
    }
    for (int i = 0; i < GetCount(); ++i)
        size.cx += GetItemAt(i)->EstimateSize(szAvailable).cx;
    return size;
}

CHeaderItemsShown::CHeaderItemsShown(CListHeaderUI* header) : m_header(header), m_lend(!header->IsVisible())
{
    Lend(true);
}

CHeaderItemsShown::~CHeaderItemsShown()
{
    Lend(false);
}

// The destructor passes false, so every item ends up not intern-visible rather than back at its
// earlier value.
void CHeaderItemsShown::Lend(bool visible)
{
    if (!m_lend)
        return;
    for (int i = 0; i < m_header->GetCount(); ++i)
        m_header->GetItemAt(i)->SetInternVisible(visible);
}

// --- CListHeaderItemUI -------------------------------------------------------------------------------

CListHeaderItemUI::CListHeaderItemUI() : m_rcTextPadding(CHighDpi::ToPixel(RECT{2, 0, 2, 0}))
{
    // DragSeparator refuses any width at or below this minimum.
    SetMinWidth(16);
}

LPCWSTR CListHeaderItemUI::GetClass() const
{
    return L"ListHeaderItemUI";
}

LPVOID CListHeaderItemUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kListHeaderItem) == 0)
        return this;
    return CControlUI::GetInterface(pstrName);
}

UINT CListHeaderItemUI::GetControlFlags() const
{
    // Only an enabled item with a separator of nonzero width asks for UIEVT_SETCURSOR, which
    // DoEvent uses to show the resize cursor.
    return IsEnabled() && m_iSepWidth != 0 ? UINT(CTRLFLAG_SETCURSOR) : 0u;
}

void CListHeaderItemUI::SetEnabled(bool bEnable)
{
    CControlUI::SetEnabled(bEnable);
    // Disabling clears every state bit, so the item no longer paints as pushed, hot or focused.
    if (!IsEnabled())
        m_uButtonState = 0;
}

bool CListHeaderItemUI::IsDragable() const
{
    return m_bDragable;
}

void CListHeaderItemUI::SetDragable(bool bDragable)
{
    m_bDragable = bDragable;
    // Ending the press means later mouse moves no longer resize the item.
    if (!m_bDragable)
        m_press.End();
}

int CListHeaderItemUI::GetSepWidth() const
{
    return m_iSepWidth;
}

void CListHeaderItemUI::SetSepWidth(int iWidth)
{
    m_iSepWidth = iWidth;
}

UINT CListHeaderItemUI::GetTextStyle() const
{
    return m_uTextStyle;
}

void CListHeaderItemUI::SetTextStyle(UINT uStyle)
{
    m_uTextStyle = uStyle;
    Invalidate();
}

DWORD CListHeaderItemUI::GetTextColor() const
{
    return m_dwTextColor;
}

void CListHeaderItemUI::SetTextColor(DWORD dwTextColor)
{
    m_dwTextColor = dwTextColor;
}

RECT CListHeaderItemUI::GetTextPadding(bool bPixels) const
{
    return bPixels ? m_rcTextPadding : CHighDpi::ToLogic(m_rcTextPadding);
}

void CListHeaderItemUI::SetTextPadding(RECT rc, bool bPixels)
{
    const RECT pixels = bPixels ? rc : CHighDpi::ToPixel(rc);
    if (::EqualRect(&pixels, &m_rcTextPadding))
        return;
    m_rcTextPadding = pixels;
    Invalidate();
}

int CListHeaderItemUI::GetFont() const
{
    return m_iFont;
}

void CListHeaderItemUI::SetFont(int index)
{
    m_iFont = index;
}

bool CListHeaderItemUI::IsShowHtml() const
{
    return m_bShowHtml;
}

void CListHeaderItemUI::SetShowHtml(bool bShowHtml)
{
    if (m_bShowHtml == bShowHtml)
        return;
    m_bShowHtml = bShowHtml;
    Invalidate();
}

LPCWSTR CListHeaderItemUI::GetNormalImage() const
{
    return m_images.normal;
}

void CListHeaderItemUI::SetNormalImage(LPCWSTR pStrImage)
{
    m_images.normal = pStrImage;
    Invalidate();
}

LPCWSTR CListHeaderItemUI::GetHotImage() const
{
    return m_images.hot;
}

void CListHeaderItemUI::SetHotImage(LPCWSTR pStrImage)
{
    m_images.hot = pStrImage;
    Invalidate();
}

LPCWSTR CListHeaderItemUI::GetPushedImage() const
{
    return m_images.pushed;
}

void CListHeaderItemUI::SetPushedImage(LPCWSTR pStrImage)
{
    m_images.pushed = pStrImage;
    Invalidate();
}

LPCWSTR CListHeaderItemUI::GetFocusedImage() const
{
    return m_images.focused;
}

void CListHeaderItemUI::SetFocusedImage(LPCWSTR pStrImage)
{
    m_images.focused = pStrImage;
    Invalidate();
}

LPCWSTR CListHeaderItemUI::GetSepImage() const
{
    return m_sSepImage;
}

void CListHeaderItemUI::SetSepImage(LPCWSTR pStrImage)
{
    m_sSepImage = pStrImage;
    Invalidate();
}

UINT CListHeaderItemUI::GetButtonState() const
{
    return m_uButtonState;
}

RECT CListHeaderItemUI::GetThumbRect() const
{
    return SeparatorBand(m_rcItem, m_iSepWidth, true);
}

RECT CListHeaderItemUI::GetHitStrip() const
{
    // Example: with sepwidth 4 on an item spanning 0..100, the thumb is 96..100 and the hit strip
    // is 92..100. A negative width widens the strip to the right instead.
    RECT strip = GetThumbRect();
    if (m_iSepWidth >= 0)
        strip.left -= 4;
    else
        strip.right += 4;
    return strip;
}

void CListHeaderItemUI::RelayOutHeader()
{
    if (m_pParent)
        m_pParent->NeedParentUpdate();
}

void CListHeaderItemUI::DragSeparator(POINT pt)
{
    // For a left-edge separator a move to the right narrows the item. Example: width 80 and a move
    // of +10 give 90 with sepwidth 4, and 70 with sepwidth -4. The anchor moves only when a width
    // is applied, so after a refused step the next move is still measured from the old anchor.
    const int dx = m_press.Step(pt, true);
    const int width = (m_rcItem.right - m_rcItem.left) + (m_iSepWidth >= 0 ? dx : -dx);
    if (width <= GetMinWidth(true))
        return;
    SetFixedWidth(width, true);
    m_press.MoveAnchor(pt);
    RelayOutHeader();
}

void CListHeaderItemUI::DoEvent(TEventUI& event)
{
    if (ForwardMouseWhenDisabled(event))
        return;
    switch (event.Type)
    {
    case UIEVT_SETFOCUS:
    case UIEVT_KILLFOCUS:
        Invalidate();
        break;
    case UIEVT_BUTTONDOWN:
    case UIEVT_DBLCLICK:
    {
        if (!IsEnabled())
            return;
        // A press outside the strip pushes the item. When SendNotify returns false the method
        // returns at once, without repainting.
        const RECT strip = GetHitStrip();
        if (!::PtInRect(&strip, event.ptMouse))
        {
            m_uButtonState |= CTRLSTATE_PUSHED;
            if (m_pManager && !m_pManager->SendNotify(this, UiNotify::kHeaderClick))
                return;
            Invalidate();
        }
        else if (m_bDragable)
        {
            m_press.Begin(event.ptMouse);
        }
        // Button-down and double-click never reach CControlUI::DoEvent.
        return;
    }
    case UIEVT_MOUSEMOVE:
        if (m_press.IsHeld())
            DragSeparator(event.ptMouse);
        return;
    case UIEVT_BUTTONUP:
        // A drag ends with one more re-layout; otherwise a pushed state set by the press is
        // cleared and repainted.
        if (m_press.End())
        {
            RelayOutHeader();
        }
        else if (m_uButtonState & CTRLSTATE_PUSHED)
        {
            m_uButtonState &= ~CTRLSTATE_PUSHED;
            Invalidate();
        }
        return;
    case UIEVT_SETCURSOR:
    {
        const RECT strip = GetHitStrip();
        // Outside the strip, or on a disabled or non-draggable item, the event falls through to
        // the base class.
        if (IsEnabled() && m_bDragable && ::PtInRect(&strip, event.ptMouse))
        {
            ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
            return;
        }
        break;
    }
    case UIEVT_MOUSEENTER:
    case UIEVT_MOUSELEAVE:
        TrackHotState(*this, event, m_uButtonState);
        return;
    default:
        break;
    }
    CControlUI::DoEvent(event);
}

void CListHeaderItemUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    using H = CListHeaderItemUI;
    // Names not in the table go to CControlUI::SetAttribute. "align" and "endellipsis" write
    // m_uTextStyle directly, so unlike SetTextStyle they do not invalidate.
    static const TAttributeRule<H> kRules[] = {
        {L"normalimage", [](H& c, LPCWSTR v) { c.SetNormalImage(v); }},
        {L"hotimage", [](H& c, LPCWSTR v) { c.SetHotImage(v); }},
        {L"pushedimage", [](H& c, LPCWSTR v) { c.SetPushedImage(v); }},
        {L"focusedimage", [](H& c, LPCWSTR v) { c.SetFocusedImage(v); }},
        {L"sepimage", [](H& c, LPCWSTR v) { c.SetSepImage(v); }},
        {L"dragable", [](H& c, LPCWSTR v) { c.SetDragable(ParseBool(v)); }},
        {L"sepwidth", [](H& c, LPCWSTR v) { c.SetSepWidth(_wtoi(v)); }},
        {L"align", [](H& c, LPCWSTR v) { ApplyHorizontalAlignWords(c.m_uTextStyle, v); }},
        {L"endellipsis", [](H& c, LPCWSTR v) { SetStyleBit(c.m_uTextStyle, DT_END_ELLIPSIS, ParseBool(v)); }},
        {L"font", [](H& c, LPCWSTR v) { c.SetFont(_wtoi(v)); }},
        {L"textcolor", [](H& c, LPCWSTR v) { c.SetTextColor(ParseColor(v)); }},
        {L"textpadding", [](H& c, LPCWSTR v) { c.SetTextPadding(ParseRect(v)); }},
        {L"showhtml", [](H& c, LPCWSTR v) { c.SetShowHtml(ParseBool(v)); }},
    };
    if (!ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        CControlUI::SetAttribute(pstrName, pstrValue);
}

SIZE CListHeaderItemUI::EstimateSize(SIZE szAvailable)
{
    // Without a fixed height the width is the fixed width (possibly 0) and the height is the
    // default font plus 14. Example: a 16-pixel font gives 30.
    if (m_cxyFixed.cy != 0)
        return CControlUI::EstimateSize(szAvailable);
    return SIZE{m_cxyFixed.cx, DefaultFontHeight(m_pManager) + CHighDpi::ToPixel(14)};
}

void CListHeaderItemUI::PaintStatusImage(HDC hDC)
{
    // The focused bit is refreshed from IsFocused on each paint, so PickPressable sees the current
    // focus.
    SetStyleBit(m_uButtonState, CTRLSTATE_FOCUSED, IsFocused());
    // A state image that fails to draw leaves this paint without an image.
    CUiString* state = m_images.PickPressable(m_uButtonState);
    // With no picked state the normal image is drawn; a picked state whose image is empty draws
    // the normal image first.
    if (!state)
        state = &m_images.normal;
    else if (state->IsEmpty())
        DrawStateImage(*this, hDC, m_images.normal);
    DrawStateImage(*this, hDC, *state);

    if (m_sSepImage.IsEmpty())
        return;
    // The separator image is placed through a "dest" modifier in item-relative logical units.
    // Example at 100%: an item at 200..300 with sepwidth 4 gives a strip at 296..300, offset to
    // "dest='96,0,100,h'", where h is the item height.
    RECT strip = GetThumbRect();
    ::OffsetRect(&strip, -m_rcItem.left, -m_rcItem.top);
    strip = CHighDpi::ToLogic(strip);
    wchar_t modify[96];
    swprintf(modify, 96, L"dest='%ld,%ld,%ld,%ld'", strip.left, strip.top, strip.right, strip.bottom);
    m_sSepImageModify = modify;
    DrawStateImage(*this, hDC, m_sSepImage, m_sSepImageModify);
}

void CListHeaderItemUI::PaintText(HDC hDC)
{
    // A text colour of 0 is replaced by the manager's default on the first paint and kept, so a
    // later SetTextColor(0) takes the default again at the next paint.
    if (m_dwTextColor == 0 && m_pManager)
        m_dwTextColor = m_pManager->GetDefaultFontColor();
    if (m_sText.IsEmpty())
        return;
    RECT rcText = {m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
                   m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
    // The HTML path ignores m_iFont and discards the link count it receives; both paths force
    // DT_SINGLELINE.
    if (m_bShowHtml)
    {
        int links = 0;
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rcText, m_sText, m_dwTextColor, nullptr, nullptr, links,
                                    m_uTextStyle | DT_SINGLELINE);
        return;
    }
    CRenderEngine::DrawTextW(hDC, m_pManager, rcText, m_sText, m_dwTextColor, m_iFont, m_uTextStyle | DT_SINGLELINE,
                             true);
}

} // namespace UiKit
