/*
 * Turns the progress bar it derives from into a slider: keys, the wheel and mouse drags move the
 * value between m_nMin and m_nMax, and a thumb image is drawn over the progress painting.
 * GetThumbRect maps the value to a thumb position, and ValueAt maps a mouse point back to a value.
 * A button-down on the thumb starts m_press, and mouse moves while it is held update m_nValue.
 * ReportChange sends the value-changed notification after each change.
 */
#include "uitoolkit/controls/SliderUI.h"

#include "uitoolkit/controls/AccControlProxies.h"
#include "uitoolkit/controls/StateImages.h"
#include "uitoolkit/core/AttributeTable.h"
#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/HighDpi.h"

#include <algorithm>
#include <cwchar>

namespace UiKit
{

// Thumb size and step are stored in pixels, so the logical defaults of 10x10 and 1 are converted
// here, and the getters convert back.
CSliderUI::CSliderUI() : m_szThumb(CHighDpi::ToPixel(SIZE{10, 10})), m_nStep(CHighDpi::ToPixel(1))
{
    m_uTextStyle = DT_SINGLELINE | DT_CENTER;
}

LPCWSTR CSliderUI::GetClass() const
{
    return L"SliderUI";
}

UINT CSliderUI::GetControlFlags() const
{
    return IsEnabled() ? UINT(CTRLFLAG_TABSTOP | CTRLFLAG_SETCURSOR) : 0u;
}

CAccProxyObject* CSliderUI::GetAccProxyObject()
{
    return m_accProxy.Provide<CAccSliderProxy>(this);
}

LPVOID CSliderUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kSlider) == 0)
        return this;
    return CProgressUI::GetInterface(pstrName);
}

void CSliderUI::SetEnabled(bool bEnable)
{
    CProgressUI::SetEnabled(bEnable);
    if (!IsEnabled())
        m_uButtonState = 0;
}

int CSliderUI::GetChangeStep(bool bPixels) const
{
    return bPixels ? m_nStep : CHighDpi::ToLogic(m_nStep);
}

void CSliderUI::SetChangeStep(int step, bool bPixels)
{
    m_nStep = bPixels ? step : CHighDpi::ToPixel(step);
}

void CSliderUI::SetThumbSize(SIZE szXY, bool bPixels)
{
    m_szThumb = bPixels ? szXY : CHighDpi::ToPixel(szXY);
}

void CSliderUI::SetThumbImage(LPCWSTR pStrImage)
{
    m_sThumbImage = pStrImage;
    Invalidate();
}

void CSliderUI::SetThumbHotImage(LPCWSTR pStrImage)
{
    m_sThumbHotImage = pStrImage;
    Invalidate();
}

void CSliderUI::SetThumbPushedImage(LPCWSTR pStrImage)
{
    m_sThumbPushedImage = pStrImage;
    Invalidate();
}

bool CSliderUI::IsEditable() const
{
    return m_bEditable;
}

void CSliderUI::SetEditable(bool bEditable)
{
    m_bEditable = bEditable;
}

UINT CSliderUI::GetButtonState() const
{
    return m_uButtonState;
}

bool CSliderUI::IsActive() const
{
    // Keys, presses, the hand cursor and hot tracking need the slider both enabled and editable;
    // the wheel needs only enabled.
    return IsEnabled() && m_bEditable;
}

// An empty or inverted range counts as one step, as painting normalises it.
int CSliderUI::Range() const
{
    return std::max(m_nMax - m_nMin, 1);
}

RECT CSliderUI::GetThumbRect(bool bPixels) const
{
    const long width = m_rcItem.right - m_rcItem.left;
    const long height = m_rcItem.bottom - m_rcItem.top;
    // A value below m_nMin puts the thumb at the start. Example: width 110, thumb 10, range
    // 0..100, value 50 gives left = m_rcItem.left + 100*50/100 = left+50.
    const int offset = std::max(m_nValue - m_nMin, 0);
    RECT rc = {};
    if (m_bHorizontal)
    {
        rc.left = m_rcItem.left + (width - m_szThumb.cx) * offset / Range();
        rc.top = (m_rcItem.top + m_rcItem.bottom - m_szThumb.cy) / 2;
    }
    else
    {
        rc.left = (m_rcItem.left + m_rcItem.right - m_szThumb.cx) / 2;
        // Measured up from the bottom, so m_nMin sits at the bottom. Example: height 110, thumb
        // 10, value 25 of 0..100 gives top = bottom - 25 - 10.
        rc.top = m_rcItem.bottom - (height - m_szThumb.cy) * offset / Range() - m_szThumb.cy;
    }
    rc.right = rc.left + m_szThumb.cx;
    rc.bottom = rc.top + m_szThumb.cy;
    return bPixels ? rc : CHighDpi::ToLogic(rc);
}

int CSliderUI::GetDeviation() const
{
    const long thumb = m_bHorizontal ? m_szThumb.cx : m_szThumb.cy;
    const long extent = m_bHorizontal ? m_rcItem.right - m_rcItem.left : m_rcItem.bottom - m_rcItem.top;
    // The larger of the thumb and one step's width in pixels. Example: extent 200, range 10, thumb
    // 10 gives 20. ValueAt uses it only for the horizontal right edge.
    if (m_nMax - m_nMin <= 0)
        return thumb;
    return std::max<long>(thumb, extent / (m_nMax - m_nMin));
}

bool CSliderUI::ValueAt(POINT pt, int& value) const
{
    const int deviation = GetDeviation();
    if (m_bHorizontal)
    {
        const long track = m_rcItem.right - m_rcItem.left - m_szThumb.cx;
        // Points near either end snap to the range ends. Points between map linearly, measured
        // from half a thumb in. Example: left 0, width 110, thumb 10, range 0..100, x 55 gives
        // (55-5)*100/100 = 50. A track without length returns false and leaves value unchanged.
        if (pt.x >= m_rcItem.right - deviation / 2)
            value = m_nMax;
        else if (pt.x <= m_rcItem.left + m_szThumb.cx / 2)
            value = m_nMin;
        else if (track <= 0)
            return false;
        else
            value = m_nMin + (pt.x - m_rcItem.left - m_szThumb.cx / 2) * (m_nMax - m_nMin) / track;
        return true;
    }
    const long track = m_rcItem.bottom - m_rcItem.top - m_szThumb.cy;
    // Reversed from horizontal: the bottom end gives m_nMin and the top end m_nMax, each within
    // half a thumb.
    if (pt.y >= m_rcItem.bottom - m_szThumb.cy / 2)
        value = m_nMin;
    else if (pt.y <= m_rcItem.top + m_szThumb.cy / 2)
        value = m_nMax;
    else if (track <= 0)
        return false;
    else
        value = m_nMin + (m_nMax - m_nMin) * (m_rcItem.bottom - m_szThumb.cy / 2 - pt.y) / track;
    return true;
}

bool CSliderUI::ReportChange()
{
    // With no manager the change counts as delivered. The mouse paths repaint only when this
    // returns true.
    return !m_pManager || m_pManager->SendNotify(this, UiNotify::kValueChanged);
}

void CSliderUI::DoEvent(TEventUI& event)
{
    if (ForwardMouseWhenDisabled(event))
        return;
    switch (event.Type)
    {
    case UIEVT_KEYDOWN:
        if (!IsActive())
            return;
        // Other keys return here without reaching the base handler.
        if (event.chKey == VK_LEFT || event.chKey == VK_UP)
            SetValue(m_nValue - GetChangeStep());
        else if (event.chKey == VK_RIGHT || event.chKey == VK_DOWN)
            SetValue(m_nValue + GetChangeStep());
        else
            return;
        ReportChange();
        return;
    case UIEVT_BUTTONDOWN:
    case UIEVT_DBLCLICK:
    {
        const RECT thumb = GetThumbRect(true);
        // Only a press on the thumb starts a drag; elsewhere the value stays as it is until
        // release.
        if (IsActive() && ::PtInRect(&thumb, event.ptMouse))
            m_press.Begin(event.ptMouse);
        return;
    }
    case UIEVT_BUTTONUP:
    {
        // The release point sets the value whether or not a drag was held, so a click on the track
        // jumps there on button-up.
        m_press.End();
        int value = m_nValue;
        if (IsActive() && ValueAt(event.ptMouse, value) && value != m_nValue && value >= m_nMin && value <= m_nMax)
        {
            m_nValue = value;
            if (ReportChange())
                Invalidate();
        }
        return;
    }
    case UIEVT_CONTEXTMENU:
        return;
    case UIEVT_SCROLLWHEEL:
    {
        // A disabled slider takes no input at all, the wheel included.
        if (!IsEnabled())
            return;
        const WORD code = LOWORD(event.wParam);
        if (code == SB_LINEUP || code == SB_LINEDOWN)
        {
            // SB_LINEUP raises the value. The wheel adds the raw pixel step, while keys use
            // GetChangeStep's default.
            SetValue(code == SB_LINEUP ? m_nValue + m_nStep : m_nValue - m_nStep);
            ReportChange();
            return;
        }
        // Other scroll codes go to the base handler.
        break;
    }
    case UIEVT_MOUSEMOVE:
        if (m_press.IsHeld())
        {
            // ValueAt's edge snapping keeps the value in range. The notification is sent even when
            // the value did not move.
            int value = m_nValue;
            if (ValueAt(event.ptMouse, value))
                m_nValue = value;
            if (ReportChange())
                Invalidate();
        }
        return;
    case UIEVT_SETCURSOR:
    {
        const RECT thumb = GetThumbRect(true);
        if (IsActive() && ::PtInRect(&thumb, event.ptMouse))
        {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return;
        }
        break;
    }
    case UIEVT_MOUSEENTER:
    case UIEVT_MOUSELEAVE:
        // Hot state is tracked only while the slider is active.
        TrackHotState(*this, event, m_uButtonState, IsActive());
        return;
    default:
        break;
    }
    CControlUI::DoEvent(event);
}

void CSliderUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    using C = CSliderUI;
    // Names not in this table go to the progress base. "step" is parsed as a decimal in logical
    // units.
    static const TAttributeRule<C> kRules[] = {
        {L"thumbimage", [](C& c, LPCWSTR v) { c.SetThumbImage(v); }},
        {L"thumbhotimage", [](C& c, LPCWSTR v) { c.SetThumbHotImage(v); }},
        {L"thumbpushedimage", [](C& c, LPCWSTR v) { c.SetThumbPushedImage(v); }},
        {L"thumbsize", [](C& c, LPCWSTR v) { c.SetThumbSize(ParseSize(v)); }},
        {L"step", [](C& c, LPCWSTR v) { c.SetChangeStep(static_cast<int>(wcstol(v, nullptr, 10))); }},
    };
    if (!ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        CProgressUI::SetAttribute(pstrName, pstrValue);
}

void CSliderUI::PaintStatusImage(HDC hDC)
{
    CProgressUI::PaintStatusImage(hDC);
    RECT thumb = GetThumbRect(true);
    ::OffsetRect(&thumb, -m_rcItem.left, -m_rcItem.top);
    const RECT logic = CHighDpi::ToLogic(thumb);
    wchar_t modify[64] = {};
    swprintf(modify, 64, L"dest='%ld,%ld,%ld,%ld'", logic.left, logic.top, logic.right, logic.bottom);
    m_sThumbImageModify = modify;

    CUiString* state = nullptr;
    // Pushed wins over hot. If the state image is not set or fails to draw, the plain thumb image
    // is drawn instead.
    if (m_uButtonState & CTRLSTATE_CAPTURED)
        state = &m_sThumbPushedImage;
    else if (m_uButtonState & CTRLSTATE_HOT)
        state = &m_sThumbHotImage;
    if (state && DrawStateImage(*this, hDC, *state, m_sThumbImageModify))
        return;
    DrawStateImage(*this, hDC, m_sThumbImage, m_sThumbImageModify);
}

void CSliderUI::PaintBorder(HDC hDC)
{
    CProgressUI::PaintBorder(hDC);
    if (IsEnabled() && IsFocused())
        PaintDefaultFocusFrame(hDC);
}

} // namespace UiKit
