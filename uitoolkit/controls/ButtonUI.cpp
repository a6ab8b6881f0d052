/*
 * A label that can be clicked. CButtonUI keeps a state word, m_uButtonState, up to date from
 * mouse, keyboard and focus events, and its paint overrides use that word to pick the background
 * colour, the state and fore images, the text colour and the font from m_looks. A mouse press goes
 * through m_press, which holds the pushed bit while the button is pressed. A release inside the
 * bounds, or Return or Space on key up, calls Activate, which sends "click" only after the label's
 * Activate succeeds. Each paint step first refreshes the focus and disabled bits, so the word is
 * current at paint time. Markup attributes reach the setters through a rule table and otherwise
 * fall through to the label.
 */
#include "uitoolkit/controls/ButtonUI.h"

#include "support/Log.h"
#include "uitoolkit/controls/AccControlProxies.h"
#include "uitoolkit/core/AttributeTable.h"
#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/RenderEngine.h"

#include <cwchar>

namespace UiKit
{

CButtonUI::CButtonUI()
{
    // Buttons default to one centred line of text.
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
}

LPCWSTR CButtonUI::GetClass() const
{
    return L"ButtonUI";
}

CAccProxyObject* CButtonUI::GetAccProxyObject()
{
    return m_accProxy.Provide<CAccButtonProxy>(this);
}

LPVOID CButtonUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kButton) == 0)
        return this;
    return CLabelUI::GetInterface(pstrName);
}

UINT CButtonUI::GetControlFlags() const
{
    // The tab stop follows only keyboard enablement. The cursor and pointer-input flags are given
    // only while the button is enabled.
    UINT flags = IsKeyboardEnabled() ? UINT(CTRLFLAG_TABSTOP) : 0u;
    if (IsEnabled())
        flags |= CTRLFLAG_SETCURSOR | CTRLFLAG_POINTERINPUT;
    return flags;
}

bool CButtonUI::Activate()
{
    CAutoFunTrace trace(L"CButtonUI::Activate");
    // When the label's Activate fails, no click is sent and false comes back to the caller.
    if (!CLabelUI::Activate())
        return false;
    if (m_pManager)
        m_pManager->SendNotify(this, UiNotify::kClick);
    return true;
}

void CButtonUI::SetEnabled(bool bEnable)
{
    CLabelUI::SetEnabled(bEnable);
    // Checks the resulting state rather than bEnable. Disabling clears every state bit, hot and
    // pushed included, so a re-enabled button starts out normal.
    if (!IsEnabled())
        m_uButtonState = 0;
}

bool CButtonUI::IsMsgFocusControlWant(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Claims Return and Space, key down and key up, so they reach DoEvent while the button has the
    // focus.
    if ((uMsg == WM_KEYDOWN || uMsg == WM_KEYUP) && (wParam == VK_RETURN || wParam == VK_SPACE))
        return true;
    return CLabelUI::IsMsgFocusControlWant(uMsg, wParam, lParam);
}

bool CButtonUI::ContainsPoint(POINT pt) const
{
    // The hit test uses the whole item rectangle.
    return ::PtInRect(&m_rcItem, pt) != FALSE;
}

void CButtonUI::DoEvent(TEventUI& event)
{
    // When the disabled-mouse forwarding takes the event, nothing else in this method runs.
    if (ForwardMouseWhenDisabled(event))
        return;
    switch (event.Type)
    {
    case UIEVT_SETFOCUS:
    case UIEVT_KILLFOCUS:
        Invalidate();
        break;
    // Keys activate on release, not on press. Down is always consumed, but it activates only a
    // drop-down button. Other keys go on to the label.
    case UIEVT_KEYUP:
        if (!IsKeyboardEnabled())
            break;
        if (event.chKey == VK_RETURN || event.chKey == VK_SPACE)
        {
            Activate();
            return;
        }
        if (event.chKey == VK_DOWN)
        {
            if (m_bDropdownButton)
                Activate();
            return;
        }
        break;
    // While the press is held, the pushed bit follows the pointer in and out, so dragging out
    // shows the normal face. Mouse moves never reach the label.
    case UIEVT_MOUSEMOVE:
        if (m_press.IsHeld())
        {
            if (ContainsPoint(event.ptMouse))
                m_uButtonState |= CTRLSTATE_PUSHED;
            else
                m_uButtonState &= ~CTRLSTATE_PUSHED;
            Invalidate();
        }
        return;
    case UIEVT_BUTTONDOWN:
    // A double click starts a press just as a button down does, so the second click of a fast pair
    // still clicks on release.
    case UIEVT_DBLCLICK:
        if (ContainsPoint(event.ptMouse) && IsEnabled())
        {
            m_press.Begin(event.ptMouse, CTRLSTATE_PUSHED);
            Invalidate();
        }
        return;
    case UIEVT_BUTTONUP:
        // Repaints before Activate, so the unpushed face is already invalidated when the click
        // handler runs. A release outside ends the press without a click.
        if (m_press.End())
        {
            Invalidate();
            if (ContainsPoint(event.ptMouse))
                Activate();
        }
        return;
    case UIEVT_CONTEXTMENU:
        // The "menu" notification carries the event's wParam and lParam. Without a context menu
        // the event goes to the label.
        if (IsContextMenuUsed())
        {
            if (m_pManager)
                m_pManager->SendNotify(this, UiNotify::kMenu, event.wParam, event.lParam);
            return;
        }
        break;
    case UIEVT_MOUSEENTER:
    case UIEVT_MOUSELEAVE:
        // The hot bit is updated before the notification is sent. A false return from SendNotify
        // keeps the event from the label.
        TrackHotState(*this, event, m_uButtonState);
        if (m_pManager &&
            !m_pManager->SendNotify(this, event.Type == UIEVT_MOUSEENTER ? UiNotify::kMouseEnter
                                                                         : UiNotify::kMouseLeave))
            return;
        break;
    default:
        break;
    }
    // The hand cursor is shown only for an enabled button with the flag set; otherwise the label
    // handles the cursor.
    if (event.Type == UIEVT_SETCURSOR && m_bShowHandCursor && IsEnabled())
    {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return;
    }
    CLabelUI::DoEvent(event);
}

UINT CButtonUI::GetButtonState() const
{
    return m_uButtonState;
}

void CButtonUI::SetHotBkColor(DWORD dwColor)
{
    m_looks.bkColors.hot = dwColor;
}

void CButtonUI::SetPushedBkColor(DWORD dwColor)
{
    m_looks.bkColors.pushed = dwColor;
}

void CButtonUI::SetFocusedBkColor(DWORD dwColor)
{
    m_looks.bkColors.focused = dwColor;
}

void CButtonUI::SetHotTextColor(DWORD dwColor)
{
    m_looks.textColors.hot = dwColor;
}

void CButtonUI::SetPushedTextColor(DWORD dwColor)
{
    m_looks.textColors.pushed = dwColor;
}

void CButtonUI::SetFocusedTextColor(DWORD dwColor)
{
    m_looks.textColors.focused = dwColor;
}

void CButtonUI::SetHotFont(int index)
{
    m_looks.hotFont = index;
}

int CButtonUI::GetHotFont() const
{
    return m_looks.hotFont;
}

void CButtonUI::SetShowHandCursor(bool bShow)
{
    m_bShowHandCursor = bShow;
}

void CButtonUI::SetDropdownButton(bool bDropdown)
{
    m_bDropdownButton = bDropdown;
}

bool CButtonUI::IsDropdownButton() const
{
    return m_bDropdownButton;
}

// Every image setter and image attribute goes through here, so any image change repaints.
void CButtonUI::SetLookImage(CUiString& image, LPCWSTR value)
{
    image = value;
    Invalidate();
}

void CButtonUI::SetNormalImage(LPCWSTR pStrImage)
{
    SetLookImage(m_looks.images.normal, pStrImage);
}

LPCWSTR CButtonUI::GetNormalImage() const
{
    return m_looks.images.normal;
}

void CButtonUI::SetHotImage(LPCWSTR pStrImage)
{
    SetLookImage(m_looks.images.hot, pStrImage);
}

void CButtonUI::SetPushedImage(LPCWSTR pStrImage)
{
    SetLookImage(m_looks.images.pushed, pStrImage);
}

void CButtonUI::SetFocusedImage(LPCWSTR pStrImage)
{
    SetLookImage(m_looks.images.focused, pStrImage);
}

void CButtonUI::SetDisabledImage(LPCWSTR pStrImage)
{
    SetLookImage(m_looks.images.disabled, pStrImage);
}

void CButtonUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    using B = CButtonUI;
    // Built once. An unknown name falls through to the label. A non-numeric hotfont becomes 0
    // through wcstol.
    static const TAttributeRule<B> kRules[] = {
        {L"normalimage", [](B& c, LPCWSTR v) { c.SetNormalImage(v); }},
        {L"hotimage", [](B& c, LPCWSTR v) { c.SetHotImage(v); }},
        {L"pushedimage", [](B& c, LPCWSTR v) { c.SetPushedImage(v); }},
        {L"focusedimage", [](B& c, LPCWSTR v) { c.SetFocusedImage(v); }},
        {L"disabledimage", [](B& c, LPCWSTR v) { c.SetDisabledImage(v); }},
        {L"foreimage",
         [](B& c, LPCWSTR v) {
             // The label's fore image is set, then the button repaints like it does for its other
             // images.
             c.SetForeImage(v);
             c.Invalidate();
         }},
        {L"hotforeimage", [](B& c, LPCWSTR v) { c.SetLookImage(c.m_looks.foreImages.hot, v); }},
        {L"pushedforeimage", [](B& c, LPCWSTR v) { c.SetLookImage(c.m_looks.foreImages.pushed, v); }},
        {L"disabledforeimage", [](B& c, LPCWSTR v) { c.SetLookImage(c.m_looks.foreImages.disabled, v); }},
        {L"forestatusimage", [](B& c, LPCWSTR v) { c.SetLookImage(c.m_sForeStatusImage, v); }},
        {L"hotbkcolor", [](B& c, LPCWSTR v) { c.SetHotBkColor(ParseColor(v)); }},
        {L"pushedbkcolor", [](B& c, LPCWSTR v) { c.SetPushedBkColor(ParseColor(v)); }},
        {L"focusedbkcolor", [](B& c, LPCWSTR v) { c.SetFocusedBkColor(ParseColor(v)); }},
        {L"hottextcolor", [](B& c, LPCWSTR v) { c.SetHotTextColor(ParseColor(v)); }},
        {L"pushedtextcolor", [](B& c, LPCWSTR v) { c.SetPushedTextColor(ParseColor(v)); }},
        {L"focusedtextcolor", [](B& c, LPCWSTR v) { c.SetFocusedTextColor(ParseColor(v)); }},
        {L"showhandcursor", [](B& c, LPCWSTR v) { c.SetShowHandCursor(ParseBool(v)); }},
        {L"hotfont", [](B& c, LPCWSTR v) { c.SetHotFont(static_cast<int>(wcstol(v, nullptr, 10))); }},
    };
    if (!ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        CLabelUI::SetAttribute(pstrName, pstrValue);
}

SIZE CButtonUI::EstimateSize(SIZE)
{
    return EstimateWithMargin(8);
}

void CButtonUI::PaintBkColor(HDC hDC)
{
    // The looks give 0 when no colour is set for the current state.
    RefreshFocusAndDisabled(*this, m_uButtonState);
    PaintLookBkColor(hDC, m_looks.BkColor(m_uButtonState));
}

void CButtonUI::PaintLookBkColor(HDC hDC, DWORD color)
{
    // 0 means "not set", so the label's background is painted instead; fully transparent black can
    // never be picked as a state colour.
    if (color == 0)
    {
        CLabelUI::PaintBkColor(hDC);
        return;
    }
    CRenderEngine::DrawColor(hDC, m_rcItem, GetAdjustColor(color));
}

void CButtonUI::PaintStatusImage(HDC hDC)
{
    // The state background image goes first, then the state fore image or the label's, and the
    // fore status image last, on top.
    PaintStatusBKImage(hDC);
    PaintStatusForeImage(hDC);
    PaintForeImage(hDC);
}

void CButtonUI::PaintStatusBKImage(HDC hDC)
{
    RefreshFocusAndDisabled(*this, m_uButtonState);
    m_looks.images.PaintPressable(*this, hDC, m_uButtonState);
}

void CButtonUI::PaintStatusForeImage(HDC hDC)
{
    RefreshFocusAndDisabled(*this, m_uButtonState);
    // A state fore image, when one paints, replaces the label's fore image.
    if (m_looks.foreImages.PaintPressable(*this, hDC, m_uButtonState))
        return;
    if (CUiString* fore = ForeImageIfSet())
        DrawStateImage(*this, hDC, *fore);
}

void CButtonUI::PaintForeImage(HDC hDC)
{
    DrawStateImage(*this, hDC, m_sForeStatusImage);
}

void CButtonUI::PaintText(HDC hDC)
{
    PaintLookText(hDC, m_looks);
}

void CButtonUI::PaintLookText(HDC hDC, const CStateLooks& looks)
{
    RefreshFocusAndDisabled(*this, m_uButtonState);
    // Default colours are taken even when there is no text to draw.
    TakeDefaultColors();
    if (m_sText.IsEmpty() || !m_pManager)
        return;
    // A colour of 0 falls back to the enabled or disabled text colour, and a font of -1 falls back
    // to m_iFont.
    DWORD color = looks.TextColor(m_uButtonState);
    if (color == 0)
        color = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    const int font = looks.Font(m_uButtonState);
    DrawLabelText(hDC, color, font != -1 ? font : m_iFont, m_uTextStyle);
}

void CButtonUI::PaintBorder(HDC hDC)
{
    CLabelUI::PaintBorder(hDC);
    // Drawn after the border so the focus frame lies on top. It is drawn only when the button is
    // both focused and enabled.
    if (IsFocused() && IsEnabled())
        PaintDefaultFocusFrame(hDC);
}

} // namespace UiKit
