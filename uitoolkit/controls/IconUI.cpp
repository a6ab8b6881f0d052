/*
 * Draws an icon inside the control, either stretched over the whole item rectangle or at its own
 * size, placed by start, centre or end alignment on each axis. The align and valign attributes set
 * the alignment. IconRect computes the target rectangle from the icon's size, which IconSize
 * derives from the hot spot, and DoPaint draws the icon there with DrawIconEx.
 */
#include "uitoolkit/controls/IconUI.h"

#include "platform/atl/GdiHandles.h"
#include "support/Log.h"
#include "uitoolkit/core/AttributeTable.h"
#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/HighDpi.h"

#include <cwchar>

namespace UiKit
{

namespace
{
// Later words win: "center right" aligns to the end.
CIconUI::Align ReadAlign(LPCWSTR value, LPCWSTR start, LPCWSTR centre, LPCWSTR end, CIconUI::Align current)
{
    // Each word is searched anywhere in the value and the checks run in a fixed order, so the end
    // word beats the centre word, which beats the start word, whatever their order in the value;
    // with no match the current alignment stays.
    if (wcsstr(value, start))
        current = CIconUI::Align::Start;
    if (wcsstr(value, centre))
        current = CIconUI::Align::Centre;
    if (wcsstr(value, end))
        current = CIconUI::Align::End;
    return current;
}

int Place(CIconUI::Align align, int low, int high, int size)
{
    switch (align)
    {
    case CIconUI::Align::Centre:
        // Centre example: low 0, high 100 and size 32 give (0 + 100 - 32) / 2 = 34.
        return (low + high - size) / 2;
    case CIconUI::Align::End:
        return high - size;
    default:
        // Start alignment places the icon at the low edge.
        return low;
    }
}

// The icon's size from its hot spot, which lies at its centre; false when the icon cannot be read.
bool IconSize(HICON hIcon, SIZE& size)
{
    ICONINFO info = {};
    if (!::GetIconInfo(hIcon, &info))
        return false;
    // GetIconInfo gives the caller ownership of the mask and colour bitmaps, so they are taken
    // into handle objects even though only the hot spot is used.
    CBitmapHandle mask(info.hbmMask);
    CBitmapHandle colour(info.hbmColor);
    // Example: a hot spot at 16,16 gives 32 by 32 before CHighDpi::ToPixel scales it.
    size.cx = CHighDpi::ToPixel(static_cast<int>(info.xHotspot) * 2);
    size.cy = CHighDpi::ToPixel(static_cast<int>(info.yHotspot) * 2);
    return true;
}
} // namespace

CIconUI::~CIconUI() = default;

LPCWSTR CIconUI::GetClass() const
{
    return L"IconUI";
}

LPVOID CIconUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kIcon) == 0)
        return this;
    return CControlUI::GetInterface(pstrName);
}

void CIconUI::SetIcon(HICON hIcon)
{
    // The handle is only stored: no repaint is requested, and the control never destroys the icon.
    m_hIcon = hIcon;
}

HICON CIconUI::GetIcon() const
{
    return m_hIcon;
}

CIconUI::Align CIconUI::GetHorizontalAlign() const
{
    return m_hAlign;
}

CIconUI::Align CIconUI::GetVerticalAlign() const
{
    return m_vAlign;
}

bool CIconUI::IsStretch() const
{
    return m_bStretch;
}

void CIconUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    using C = CIconUI;
    static const TAttributeRule<C> kRules[] = {
        {L"align",
         [](C& c, LPCWSTR v) { c.m_hAlign = ReadAlign(v, L"left", L"center", L"right", c.m_hAlign); }},
        {L"valign",
         [](C& c, LPCWSTR v) { c.m_vAlign = ReadAlign(v, L"top", L"center", L"bottom", c.m_vAlign); }},
        {L"stretch", [](C& c, LPCWSTR v) { c.m_bStretch = ParseBool(v); }},
    };
    if (!ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        CControlUI::SetAttribute(pstrName, pstrValue);
}

bool CIconUI::IconRect(RECT& rc) const
{
    SIZE size = {};
    if (!m_hIcon || !IconSize(m_hIcon, size))
        return false;
    // Stretch ignores both the alignment and the icon's size and fills the whole item rectangle.
    if (m_bStretch)
    {
        rc = m_rcItem;
        return true;
    }
    rc.left = Place(m_hAlign, m_rcItem.left, m_rcItem.right, size.cx);
    rc.top = Place(m_vAlign, m_rcItem.top, m_rcItem.bottom, size.cy);
    rc.right = rc.left + size.cx;
    rc.bottom = rc.top + size.cy;
    return true;
}

void CIconUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    CControlUI::DoPaint(hDC, rcPaint);
    RECT meet = {};
    RECT rc = {};
    // Nothing is drawn without an icon, when its info cannot be read, or when the item lies
    // outside the painted area.
    if (!::IntersectRect(&meet, &m_rcItem, &rcPaint) || !IconRect(rc))
        return;
    ::DrawIconEx(hDC, rc.left, rc.top, m_hIcon, rc.right - rc.left, rc.bottom - rc.top, 0, nullptr,
                 DI_NORMAL);
}

} // namespace UiKit
