/*
 * Fills part of a label's area to show where a value lies between a minimum and a maximum, using a
 * colour rectangle, a fore image cut or stretched to the filled part, or both, with the label's
 * text drawn over it. Each setter stores its property and repaints only when the value changed.
 * The attribute table maps markup names onto those setters and hands any other name to the label.
 * Painting first repairs the range and value, then computes the filled rectangle relative to the
 * control: the colour gets it offset into window pixels, and the image gets it as a destination
 * modifier string.
 */
#include "uitoolkit/controls/ProgressUI.h"

#include "uitoolkit/controls/AccControlProxies.h"
#include "uitoolkit/core/AttributeTable.h"
#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/RenderEngine.h"

#include <algorithm>
#include <cwchar>

namespace UiKit
{

CProgressUI::CProgressUI()
{
    // Text is drawn centred on a single line over the bar, and the control is 12 high until an
    // attribute says otherwise.
    m_uTextStyle = DT_SINGLELINE | DT_CENTER;
    SetFixedHeight(12);
}

LPCWSTR CProgressUI::GetClass() const
{
    return L"ProgressUI";
}

CAccProxyObject* CProgressUI::GetAccProxyObject()
{
    return m_accProxy.Provide<CAccProgressProxy>(this);
}

LPVOID CProgressUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kProgress) == 0)
        return this;
    return CLabelUI::GetInterface(pstrName);
}

bool CProgressUI::IsHorizontal() const
{
    return m_bHorizontal;
}

void CProgressUI::SetHorizontal(bool bHorizontal)
{
    if (m_bHorizontal == bHorizontal)
        return;
    m_bHorizontal = bHorizontal;
    Invalidate();
}

bool CProgressUI::IsStretchForeImage() const
{
    return m_bStretchForeImage;
}

void CProgressUI::SetStretchForeImage(bool bStretch)
{
    if (m_bStretchForeImage == bStretch)
        return;
    m_bStretchForeImage = bStretch;
    Invalidate();
}

int CProgressUI::GetMinValue() const
{
    return m_nMin;
}

void CProgressUI::SetMinValue(int nMin)
{
    if (m_nMin == nMin)
        return;
    m_nMin = nMin;
    Invalidate();
}

int CProgressUI::GetMaxValue() const
{
    return m_nMax;
}

void CProgressUI::SetMaxValue(int nMax)
{
    if (m_nMax == nMax)
        return;
    m_nMax = nMax;
    Invalidate();
}

int CProgressUI::GetValue() const
{
    return m_nValue;
}

void CProgressUI::SetValue(int nValue)
{
    // Repeats and values outside the current range are dropped silently, so the range must be set
    // first. With the default range 0..100, SetValue(150) does nothing even if SetMaxValue(200)
    // follows; markup needs "max" before "value".
    if (nValue == m_nValue || nValue < m_nMin || nValue > m_nMax)
        return;
    m_nValue = nValue;
    Invalidate();
    // Accessibility clients hear only of real changes that were kept.
    AccNotifyControlEvent(EVENT_OBJECT_VALUECHANGE, this);
}

LPCWSTR CProgressUI::GetForeImage() const
{
    return m_sProgressImage;
}

void CProgressUI::SetForeImage(LPCWSTR pStrImage)
{
    // A null image compares as the empty string, so clearing an image that is already empty causes
    // no repaint.
    if (wcscmp(m_sProgressImage, pStrImage ? pStrImage : L"") == 0)
        return;
    m_sProgressImage = pStrImage;
    Invalidate();
}

DWORD CProgressUI::GetForeColor() const
{
    return m_dwForeColor;
}

void CProgressUI::SetForeColor(DWORD dwColor)
{
    m_dwForeColor = dwColor;
}

void CProgressUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    using C = CProgressUI;
    static const TAttributeRule<C> kRules[] = {
        {L"foreimage", [](C& c, LPCWSTR v) { c.SetForeImage(v); }},
        {L"hor", [](C& c, LPCWSTR v) { c.SetHorizontal(ParseBool(v)); }},
        {L"min", [](C& c, LPCWSTR v) { c.SetMinValue(static_cast<int>(wcstol(v, nullptr, 10))); }},
        {L"max", [](C& c, LPCWSTR v) { c.SetMaxValue(static_cast<int>(wcstol(v, nullptr, 10))); }},
        {L"value", [](C& c, LPCWSTR v) { c.SetValue(static_cast<int>(wcstol(v, nullptr, 10))); }},
        {L"isstretchfore", [](C& c, LPCWSTR v) { c.SetStretchForeImage(ParseBool(v)); }},
        {L"forecolor", [](C& c, LPCWSTR v) { c.SetForeColor(ParseColor(v)); }},
    };
    if (!ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        CLabelUI::SetAttribute(pstrName, pstrValue);
}

void CProgressUI::NormaliseRange()
{
    // For example, min 50 and max 20 become max 51, and a stored value of 10 is then clamped to
    // 50.
    if (m_nMin >= m_nMax)
        m_nMax = m_nMin + 1;
    m_nValue = std::min(std::max(m_nValue, m_nMin), m_nMax);
}

void CProgressUI::PaintStatusImage(HDC hDC)
{
    // This writes the repaired max and value back to the members, so that range below is never
    // zero and the fill stays inside the control.
    NormaliseRange();
    const long width = m_rcItem.right - m_rcItem.left;
    const long height = m_rcItem.bottom - m_rcItem.top;
    const long range = m_nMax - m_nMin;
    RECT rcFill = {0, 0, width, height};
    // The horizontal fill grows from the left: width 200, range 0..100 and value 25 give right =
    // 200*25/100 = 50. The vertical fill grows from the bottom by moving the top: height 80 and
    // value 25 give top = (100-25)*80/100 = 60.
    if (m_bHorizontal)
        rcFill.right = width * (m_nValue - m_nMin) / range;
    else
        rcFill.top = (m_nMax - m_nValue) * height / range;

    // A fore colour of zero means no colour fill is drawn.
    if (m_dwForeColor != 0)
    {
        RECT rc = rcFill;
        ::OffsetRect(&rc, m_rcItem.left, m_rcItem.top);
        CRenderEngine::DrawColor(hDC, rc, GetAdjustColor(m_dwForeColor));
    }
    if (m_sProgressImage.IsEmpty())
        return;
    // The destination is converted to logical units, while the source rectangle of a non-stretched
    // image uses the pixel rectangle unchanged. Stretched, the whole image is squeezed into the
    // filled part; otherwise only the matching part of the image is drawn.
    const RECT logic = CHighDpi::ToLogic(rcFill);
    wchar_t modify[128] = {};
    if (m_bStretchForeImage)
        swprintf(modify, 128, L"dest='%ld,%ld,%ld,%ld'", logic.left, logic.top, logic.right, logic.bottom);
    else
        swprintf(modify, 128, L"dest='%ld,%ld,%ld,%ld' source='%ld,%ld,%ld,%ld'", logic.left, logic.top, logic.right,
                 logic.bottom, rcFill.left, rcFill.top, rcFill.right, rcFill.bottom);
    m_sProgressImageModify = modify;
    // After a failed draw the image name is cleared, so later paints do not try it again.
    if (!DrawImage(hDC, m_sProgressImage, m_sProgressImageModify))
        m_sProgressImage.Empty();
}

} // namespace UiKit
