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
    UINT flags = IsKeyboardEnabled() ? UINT(CTRLFLAG_TABSTOP) : 0u;
    if (IsEnabled())
        flags |= CTRLFLAG_SETCURSOR | CTRLFLAG_POINTERINPUT;
    return flags;
}

bool CButtonUI::Activate()
{
    CAutoFunTrace trace(L"CButtonUI::Activate");
    if (!CLabelUI::Activate())
        return false;
    if (m_pManager)
        m_pManager->SendNotify(this, UiNotify::kClick);
    return true;
}

void CButtonUI::SetEnabled(bool bEnable)
{
    CLabelUI::SetEnabled(bEnable);
    if (!IsEnabled())
        m_uButtonState = 0;
}

bool CButtonUI::IsMsgFocusControlWant(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if ((uMsg == WM_KEYDOWN || uMsg == WM_KEYUP) && (wParam == VK_RETURN || wParam == VK_SPACE))
        return true;
    return CLabelUI::IsMsgFocusControlWant(uMsg, wParam, lParam);
}

bool CButtonUI::ContainsPoint(POINT pt) const
{
    return ::PtInRect(&m_rcItem, pt) != FALSE;
}

void CButtonUI::DoEvent(TEventUI& event)
{
    if (ForwardMouseWhenDisabled(event))
        return;
    switch (event.Type)
    {
    case UIEVT_SETFOCUS:
    case UIEVT_KILLFOCUS:
        Invalidate();
        break;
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
    case UIEVT_MOUSEMOVE:
        if (m_uButtonState & CTRLSTATE_CAPTURED)
        {
            if (ContainsPoint(event.ptMouse))
                m_uButtonState |= CTRLSTATE_PUSHED;
            else
                m_uButtonState &= ~CTRLSTATE_PUSHED;
            Invalidate();
        }
        return;
    case UIEVT_BUTTONDOWN:
    case UIEVT_DBLCLICK:
        if (ContainsPoint(event.ptMouse) && IsEnabled())
        {
            m_uButtonState |= CTRLSTATE_PUSHED | CTRLSTATE_CAPTURED;
            Invalidate();
        }
        return;
    case UIEVT_BUTTONUP:
        if (m_uButtonState & CTRLSTATE_CAPTURED)
        {
            m_uButtonState &= ~(CTRLSTATE_PUSHED | CTRLSTATE_CAPTURED);
            Invalidate();
            if (ContainsPoint(event.ptMouse))
                Activate();
        }
        return;
    case UIEVT_CONTEXTMENU:
        if (IsContextMenuUsed())
        {
            if (m_pManager)
                m_pManager->SendNotify(this, UiNotify::kMenu, event.wParam, event.lParam);
            return;
        }
        break;
    case UIEVT_MOUSEENTER:
    case UIEVT_MOUSELEAVE:
        TrackHotState(*this, event, m_uButtonState);
        if (m_pManager &&
            !m_pManager->SendNotify(this, event.Type == UIEVT_MOUSEENTER ? UiNotify::kMouseEnter
                                                                         : UiNotify::kMouseLeave))
            return;
        break;
    default:
        break;
    }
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
    m_dwHotBkColor = dwColor;
}

void CButtonUI::SetPushedBkColor(DWORD dwColor)
{
    m_dwPushedBkColor = dwColor;
}

void CButtonUI::SetFocusedBkColor(DWORD dwColor)
{
    m_dwFocusedBkColor = dwColor;
}

void CButtonUI::SetHotTextColor(DWORD dwColor)
{
    m_dwHotTextColor = dwColor;
}

void CButtonUI::SetPushedTextColor(DWORD dwColor)
{
    m_dwPushedTextColor = dwColor;
}

void CButtonUI::SetFocusedTextColor(DWORD dwColor)
{
    m_dwFocusedTextColor = dwColor;
}

void CButtonUI::SetHotFont(int index)
{
    m_iHotFont = index;
}

int CButtonUI::GetHotFont() const
{
    return m_iHotFont;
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

void CButtonUI::SetNormalImage(LPCWSTR pStrImage)
{
    m_sNormalImage = pStrImage;
    Invalidate();
}

LPCWSTR CButtonUI::GetNormalImage() const
{
    return m_sNormalImage;
}

void CButtonUI::SetHotImage(LPCWSTR pStrImage)
{
    m_sHotImage = pStrImage;
    Invalidate();
}

void CButtonUI::SetPushedImage(LPCWSTR pStrImage)
{
    m_sPushedImage = pStrImage;
    Invalidate();
}

void CButtonUI::SetFocusedImage(LPCWSTR pStrImage)
{
    m_sFocusedImage = pStrImage;
    Invalidate();
}

void CButtonUI::SetDisabledImage(LPCWSTR pStrImage)
{
    m_sDisabledImage = pStrImage;
    Invalidate();
}

namespace
{

template <class T, CUiString T::*Field> void SetImageField(T& control, LPCWSTR value)
{
    control.*Field = value;
    control.Invalidate();
}

template <class T, DWORD T::*Field> void SetColorField(T& control, LPCWSTR value)
{
    control.*Field = ParseColor(value);
}

} // namespace

void CButtonUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    using B = CButtonUI;
    static const TAttributeRule<B> kRules[] = {
        {L"normalimage", SetImageField<B, &B::m_sNormalImage>},
        {L"hotimage", SetImageField<B, &B::m_sHotImage>},
        {L"pushedimage", SetImageField<B, &B::m_sPushedImage>},
        {L"focusedimage", SetImageField<B, &B::m_sFocusedImage>},
        {L"disabledimage", SetImageField<B, &B::m_sDisabledImage>},
        {L"foreimage",
         [](B& c, LPCWSTR v) {
             c.SetForeImage(v);
             c.Invalidate();
         }},
        {L"hotforeimage", SetImageField<B, &B::m_sHotForeImage>},
        {L"pushedforeimage", SetImageField<B, &B::m_sPushedForeImage>},
        {L"disabledforeimage", SetImageField<B, &B::m_sDisabledForeImage>},
        {L"forestatusimage", SetImageField<B, &B::m_sForeStatusImage>},
        {L"hotbkcolor", SetColorField<B, &B::m_dwHotBkColor>},
        {L"pushedbkcolor", SetColorField<B, &B::m_dwPushedBkColor>},
        {L"focusedbkcolor", SetColorField<B, &B::m_dwFocusedBkColor>},
        {L"hottextcolor", SetColorField<B, &B::m_dwHotTextColor>},
        {L"pushedtextcolor", SetColorField<B, &B::m_dwPushedTextColor>},
        {L"focusedtextcolor", SetColorField<B, &B::m_dwFocusedTextColor>},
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
    RefreshFocusAndDisabled(*this, m_uButtonState);
    DWORD color = 0;
    if (m_uButtonState & CTRLSTATE_PUSHED)
        color = m_dwPushedBkColor;
    else if (m_uButtonState & CTRLSTATE_HOT)
        color = m_dwHotBkColor;
    else if (m_uButtonState & CTRLSTATE_FOCUSED)
        color = m_dwFocusedBkColor;
    if (color == 0)
    {
        CLabelUI::PaintBkColor(hDC);
        return;
    }
    CRenderEngine::DrawColor(hDC, m_rcItem, GetAdjustColor(color));
}

void CButtonUI::PaintStatusImage(HDC hDC)
{
    PaintStatusBKImage(hDC);
    PaintStatusForeImage(hDC);
    PaintForeImage(hDC);
}

void CButtonUI::PaintStatusBKImage(HDC hDC)
{
    RefreshFocusAndDisabled(*this, m_uButtonState);
    CUiString* state = nullptr;
    if (m_uButtonState & CTRLSTATE_DISABLED)
        state = &m_sDisabledImage;
    else if (m_uButtonState & CTRLSTATE_PUSHED)
        state = &m_sPushedImage;
    else if (m_uButtonState & CTRLSTATE_HOT)
        state = &m_sHotImage;
    else if (m_uButtonState & CTRLSTATE_FOCUSED)
        state = &m_sFocusedImage;
    if (state && DrawStateImage(*this, hDC, *state))
        return;
    DrawStateImage(*this, hDC, m_sNormalImage);
}

void CButtonUI::PaintStatusForeImage(HDC hDC)
{
    RefreshFocusAndDisabled(*this, m_uButtonState);
    CUiString* state = nullptr;
    if (m_uButtonState & CTRLSTATE_DISABLED)
        state = &m_sDisabledForeImage;
    else if (m_uButtonState & CTRLSTATE_PUSHED)
        state = &m_sPushedForeImage;
    else if (m_uButtonState & CTRLSTATE_HOT)
        state = &m_sHotForeImage;
    if (state && DrawStateImage(*this, hDC, *state))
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
    RefreshFocusAndDisabled(*this, m_uButtonState);
    TakeDefaultColors();
    if (m_sText.IsEmpty() || !m_pManager)
        return;
    DWORD color = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    if ((m_uButtonState & CTRLSTATE_PUSHED) && m_dwPushedTextColor != 0)
        color = m_dwPushedTextColor;
    else if ((m_uButtonState & CTRLSTATE_HOT) && m_dwHotTextColor != 0)
        color = m_dwHotTextColor;
    else if ((m_uButtonState & CTRLSTATE_FOCUSED) && m_dwFocusedTextColor != 0)
        color = m_dwFocusedTextColor;
    int font = m_iFont;
    if ((m_uButtonState & (CTRLSTATE_PUSHED | CTRLSTATE_HOT)) && m_iHotFont != -1)
        font = m_iHotFont;
    DrawLabelText(hDC, color, font, m_uTextStyle);
}

void CButtonUI::PaintBorder(HDC hDC)
{
    CLabelUI::PaintBorder(hDC);
    if (IsFocused() && IsEnabled())
        PaintDefaultFocusFrame(hDC);
}

} // namespace UiKit
