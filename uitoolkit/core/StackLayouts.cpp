#include "uitoolkit/core/StackLayouts.h"

#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/LayoutMath.h"
#include "uitoolkit/core/RenderEngine.h"

namespace UiKit
{

using namespace LayoutMath;

namespace
{

const DWORD kSeparatorPreviewColor = 0xAA000000;

// Sizes shared among the children without a size: each gets the share, the last the remainder.
struct StretchShares
{
    int share = 0;
    int lastShare = 0;

    StretchShares(int freeSpace, int stretchCount)
    {
        if (stretchCount == 0)
            return;
        share = std::max(freeSpace / stretchCount, 0);
        lastShare = std::max(freeSpace, 0) - (stretchCount - 1) * share;
    }
};

// The coordinates of a rectangle or point along the layout's main axis.
LONG& Low(RECT& rc, bool alongX)
{
    return alongX ? rc.left : rc.top;
}

LONG& High(RECT& rc, bool alongX)
{
    return alongX ? rc.right : rc.bottom;
}

LONG Along(POINT pt, bool alongX)
{
    return alongX ? pt.x : pt.y;
}

} // namespace

// --- separator band ------------------------------------------------------------------------------------

CSeparatedLayoutUI::CSeparatedLayoutUI(bool bAlongX) : m_bAlongX(bAlongX)
{
}

UINT CSeparatedLayoutUI::GetControlFlags() const
{
    if (IsEnabled() && m_iSepSize != 0)
        return CTRLFLAG_SETCURSOR;
    return IsEnabled() && IsSupportTabStop() ? CTRLFLAG_TABSTOP : 0;
}

void CSeparatedLayoutUI::SetSepImmMode(bool bImmediately)
{
    if (m_bImmMode == bImmediately)
        return;
    if ((m_uButtonState & CTRLSTATE_CAPTURED) != 0 && !m_bImmMode && m_pManager)
        m_pManager->RemovePostPaint(this);
    m_bImmMode = bImmediately;
}

bool CSeparatedLayoutUI::IsSepImmMode() const
{
    return m_bImmMode;
}

RECT CSeparatedLayoutUI::GetThumbRect(bool bUseNew) const
{
    RECT r = (bUseNew && (m_uButtonState & CTRLSTATE_CAPTURED) != 0) ? m_rcNewPos : m_rcItem;
    const int s = m_iSepSize;
    if (m_bAlongX)
        return s >= 0 ? RECT{r.right - s, r.top, r.right, r.bottom} : RECT{r.left, r.top, r.left - s, r.bottom};
    return s >= 0 ? RECT{r.left, std::max(r.bottom - s, r.top), r.right, r.bottom}
                  : RECT{r.left, r.top, r.right, std::min(r.top - s, r.bottom)};
}

bool CSeparatedLayoutUI::SetSeparatorAttribute(LPCWSTR pstrName, LPCWSTR pstrValue, LPCWSTR pstrSizeName)
{
    if (wcscmp(pstrName, pstrSizeName) == 0)
        m_iSepSize = _wtoi(pstrValue);
    else if (wcscmp(pstrName, L"sepimm") == 0)
        SetSepImmMode(ParseBool(pstrValue));
    else
        return false;
    return true;
}

bool CSeparatedLayoutUI::DragTo(POINT pt)
{
    const int d = Along(pt, m_bAlongX) - Along(m_ptLastMouse, m_bAlongX);
    m_ptLastMouse = pt;
    const int at = Along(pt, m_bAlongX);
    RECT rc = m_rcNewPos;
    LONG& low = Low(rc, m_bAlongX);
    LONG& high = High(rc, m_bAlongX);
    const int before = high - low;
    const int minimum = m_bAlongX ? m_cxyMin.cx : m_cxyMin.cy;
    const int maximum = m_bAlongX ? m_cxyMax.cx : m_cxyMax.cy;
    const int s = m_iSepSize;
    // The dragged edge, and how to put it back at a size limit.
    const bool atHigh = s > 0;
    if (atHigh ? ((d > 0 && at < high - s) || (d < 0 && at > high)) : ((d > 0 && at < low) || (d < 0 && at > low - s)))
        return false;
    LONG& edge = atHigh ? high : low;
    edge += d;
    auto limitTo = [&](int size) { edge = atHigh ? low + size : high - size; };
    if (high - low <= minimum)
    {
        if (before <= minimum)
            return false;
        limitTo(minimum);
    }
    if (high - low >= maximum)
    {
        if (before >= maximum)
            return false;
        limitTo(maximum);
    }
    m_rcNewPos = rc;
    (m_bAlongX ? m_cxyFixed.cx : m_cxyFixed.cy) = high - low;
    return true;
}

void CSeparatedLayoutUI::DoEvent(TEventUI& event)
{
    if (m_iSepSize == 0)
    {
        CContainerUI::DoEvent(event);
        return;
    }
    const bool captured = (m_uButtonState & CTRLSTATE_CAPTURED) != 0;
    const RECT band = GetThumbRect(false);
    if (event.Type == UIEVT_BUTTONDOWN && IsEnabled() && ::PtInRect(&band, event.ptMouse))
    {
        m_uButtonState |= CTRLSTATE_CAPTURED;
        m_ptLastMouse = event.ptMouse;
        m_rcNewPos = m_rcItem;
        if (!m_bImmMode && m_pManager)
            m_pManager->AddPostPaint(this);
        return;
    }
    if (event.Type == UIEVT_BUTTONUP && captured)
    {
        m_uButtonState &= ~CTRLSTATE_CAPTURED;
        m_rcItem = m_rcNewPos;
        if (!m_bImmMode && m_pManager)
            m_pManager->RemovePostPaint(this);
        NeedParentUpdate();
        return;
    }
    if (event.Type == UIEVT_MOUSEMOVE && captured)
    {
        RECT invalid = GetThumbRect(true);
        if (!DragTo(event.ptMouse))
            return;
        if (m_bImmMode)
        {
            m_rcItem = m_rcNewPos;
            NeedParentUpdate();
        }
        else if (m_pManager)
        {
            const RECT after = GetThumbRect(true);
            ::UnionRect(&invalid, &invalid, &after);
            ::UnionRect(&invalid, &invalid, &band);
            m_pManager->Invalidate(invalid);
        }
        return;
    }
    if (event.Type == UIEVT_SETCURSOR && IsEnabled() && ::PtInRect(&band, event.ptMouse))
    {
        ::SetCursor(::LoadCursorW(nullptr, m_bAlongX ? IDC_SIZEWE : IDC_SIZENS));
        return;
    }
    CContainerUI::DoEvent(event);
}

void CSeparatedLayoutUI::DoPostPaint(HDC hDC, const RECT&)
{
    if ((m_uButtonState & CTRLSTATE_CAPTURED) != 0 && !m_bImmMode)
        CRenderEngine::DrawColor(hDC, GetThumbRect(true), kSeparatorPreviewColor);
}

// --- vertical ------------------------------------------------------------------------------------------

CVerticalLayoutUI::CVerticalLayoutUI() : CSeparatedLayoutUI(false)
{
}

LPCWSTR CVerticalLayoutUI::GetClass() const
{
    return L"VerticalLayoutUI";
}

LPVOID CVerticalLayoutUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"VerticalLayout") == 0)
        return static_cast<CVerticalLayoutUI*>(this);
    return CContainerUI::GetInterface(pstrName);
}

void CVerticalLayoutUI::SetPos(RECT rc, bool bPixels)
{
    CControlUI::SetPos(rc, bPixels);
    rc = m_rcItem;
    rc.left += m_rcInset.left;
    rc.top += m_rcInset.top;
    rc.right -= m_rcInset.right;
    rc.bottom -= m_rcInset.bottom;
    const bool vBar = BarVisible(m_pVerticalScrollBar);
    const bool hBar = BarVisible(m_pHorizontalScrollBar);
    if (vBar)
        rc.right -= m_pVerticalScrollBar->GetFixedWidth(true);
    if (hBar)
        rc.bottom -= m_pHorizontalScrollBar->GetFixedHeight(true);

    if (m_items.IsEmpty())
    {
        ProcessScrollBar(rc, 0, 0);
        return;
    }
    const int hRange = hBar ? m_pHorizontalScrollBar->GetScrollRange(true) : 0;
    const int hPos = hBar ? m_pHorizontalScrollBar->GetScrollPos(true) : 0;
    SIZE available = {rc.right - rc.left + hRange, rc.bottom - rc.top};

    int stretchCount = 0;
    int fixedTotal = 0;
    int placed = 0;
    for (int i = 0; i < m_items.GetSize(); ++i)
    {
        auto* pControl = static_cast<CControlUI*>(m_items[i]);
        if (!pControl->IsVisible() || pControl->IsFloat())
            continue;
        const SIZE sz = pControl->EstimateSize(available);
        const RECT padding = pControl->GetPadding(true);
        int height = sz.cy;
        if (height == 0)
            ++stretchCount;
        else
            height = Clamp(height, pControl->GetMinHeight(true), pControl->GetMaxHeight(true));
        fixedTotal += padding.top + padding.bottom + height;
        ++placed;
    }
    fixedTotal += (placed - 1) * m_iChildPadding;
    const StretchShares shares(available.cy - fixedTotal, stretchCount);

    int y = rc.top - (vBar ? m_pVerticalScrollBar->GetScrollPos(true) : 0);
    const int x = rc.left - hPos;
    const int right = rc.right + (hBar ? hRange - hPos : 0);
    int remaining = available.cy;
    int needed = 0;
    int stretchSeen = 0;
    for (int i = 0; i < m_items.GetSize(); ++i)
    {
        auto* pControl = static_cast<CControlUI*>(m_items[i]);
        if (!pControl->IsVisible())
            continue;
        if (pControl->IsFloat())
        {
            SetFloatPos(i);
            continue;
        }
        const RECT padding = pControl->GetPadding(true);
        remaining -= padding.top;
        SIZE sz = pControl->EstimateSize(SIZE{available.cx, remaining});
        if (sz.cy == 0)
        {
            ++stretchSeen;
            sz.cy = stretchSeen == stretchCount ? std::max(0, shares.lastShare) : shares.share;
        }
        sz.cy = Clamp(sz.cy, pControl->GetMinHeight(true), pControl->GetMaxHeight(true));
        // The width is the child's fixed width, not its estimate: a row that measures its text still
        // spans the layout.
        sz.cx = pControl->GetFixedWidth(true);
        if (sz.cx == 0)
            sz.cx = std::max(0, static_cast<int>(available.cx - padding.left - padding.right));
        else
            sz.cx = std::max(0, static_cast<int>(sz.cx));
        sz.cx = Clamp(sz.cx, pControl->GetMinWidth(true), pControl->GetMaxWidth(true));

        int left = x + padding.left;
        if (m_align == VL_ALIGN_CENTER)
        {
            const int W = rc.right - rc.left - padding.left - padding.right + hRange;
            left = rc.left + padding.left + (W - sz.cx) / 2 - hPos;
        }
        else if (m_align == VL_ALIGN_RIGHT)
        {
            left = right - padding.right - sz.cx;
        }
        const RECT rcChild = {left, y + padding.top, left + sz.cx, y + padding.top + sz.cy};
        pControl->SetPos(rcChild, true);

        y += padding.top + sz.cy + padding.bottom + m_iChildPadding;
        needed += padding.top + sz.cy + padding.bottom;
        remaining -= sz.cy + padding.bottom + m_iChildPadding;
    }
    ProcessScrollBar(rc, 0, needed + m_iChildPadding * (placed - 1));
    AfterSetPos();
}

void CVerticalLayoutUI::SetAlign(VL_ALIGN align)
{
    if (m_align == align)
        return;
    m_align = align;
    NeedUpdate();
}

VL_ALIGN CVerticalLayoutUI::GetAlign() const
{
    return m_align;
}

void CVerticalLayoutUI::SetSepHeight(int iHeight)
{
    m_iSepSize = iHeight;
}

int CVerticalLayoutUI::GetSepHeight() const
{
    return m_iSepSize;
}

void CVerticalLayoutUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName || !pstrValue || SetSeparatorAttribute(pstrName, pstrValue, L"sepheight"))
        return;
    if (wcscmp(pstrName, L"align") != 0)
        CContainerUI::SetAttribute(pstrName, pstrValue);
    else if (wcscmp(pstrValue, L"left") == 0)
        SetAlign(VL_ALIGN_LEFT);
    else if (wcscmp(pstrValue, L"center") == 0)
        SetAlign(VL_ALIGN_CENTER);
    else if (wcscmp(pstrValue, L"right") == 0)
        SetAlign(VL_ALIGN_RIGHT);
}

// --- horizontal ----------------------------------------------------------------------------------------

CHorizontalLayoutUI::CHorizontalLayoutUI() : CSeparatedLayoutUI(true)
{
}

LPCWSTR CHorizontalLayoutUI::GetClass() const
{
    return L"HorizontalLayoutUI";
}

LPVOID CHorizontalLayoutUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"HorizontalLayout") == 0)
        return static_cast<CHorizontalLayoutUI*>(this);
    return CContainerUI::GetInterface(pstrName);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool bPixels)
{
    CControlUI::SetPos(rc, bPixels);
    rc = m_rcItem;
    rc.left += m_rcInset.left;
    rc.top += m_rcInset.top;
    rc.right -= m_rcInset.right;
    rc.bottom -= m_rcInset.bottom;
    if (m_items.IsEmpty())
    {
        ProcessScrollBar(rc, 0, 0);
        return;
    }
    const bool vBar = BarVisible(m_pVerticalScrollBar);
    const bool hBar = BarVisible(m_pHorizontalScrollBar);
    if (vBar)
        rc.right -= m_pVerticalScrollBar->GetFixedWidth(true);
    if (hBar)
        rc.bottom -= m_pHorizontalScrollBar->GetFixedHeight(true);
    const int hRange = hBar ? m_pHorizontalScrollBar->GetScrollRange(true) : 0;
    SIZE available = {rc.right - rc.left + hRange, rc.bottom - rc.top};

    int stretchCount = 0;
    int fixedTotal = 0;
    int placed = 0;
    for (int i = 0; i < m_items.GetSize(); ++i)
    {
        auto* pControl = static_cast<CControlUI*>(m_items[i]);
        if (!pControl->IsVisible() || pControl->IsFloat())
            continue;
        const SIZE sz = pControl->EstimateSize(available);
        const RECT padding = pControl->GetPadding(true);
        int width = sz.cx;
        if (width == 0)
            ++stretchCount;
        else
            width = Clamp(width, pControl->GetMinWidth(true), pControl->GetMaxWidth(true));
        fixedTotal += padding.left + padding.right + width;
        ++placed;
    }
    fixedTotal += (placed - 1) * m_iChildPadding;
    const StretchShares shares(available.cx - fixedTotal, stretchCount);

    int x = rc.left - (hBar ? m_pHorizontalScrollBar->GetScrollPos(true) : 0);
    int remaining = available.cx;
    int needed = 0;
    int stretchSeen = 0;
    for (int i = 0; i < m_items.GetSize(); ++i)
    {
        auto* pControl = static_cast<CControlUI*>(m_items[i]);
        if (!pControl->IsVisible())
            continue;
        if (pControl->IsFloat())
        {
            SetFloatPos(i);
            continue;
        }
        const RECT padding = pControl->GetPadding(true);
        remaining -= padding.left;
        SIZE sz = pControl->EstimateSize(SIZE{remaining, available.cy});
        if (sz.cx == 0)
        {
            ++stretchSeen;
            sz.cx = stretchSeen == stretchCount ? std::max(0, shares.lastShare) : shares.share;
        }
        sz.cx = Clamp(sz.cx, pControl->GetMinWidth(true), pControl->GetMaxWidth(true));
        if (sz.cy == 0)
            sz.cy = std::max(0, static_cast<int>(rc.bottom - rc.top - padding.top - padding.bottom));
        sz.cy = Clamp(sz.cy, pControl->GetMinHeight(true), pControl->GetMaxHeight(true));

        int top = rc.top + padding.top;
        if (m_align == HL_ALIGN_CENTER)
            top = rc.top + padding.top + (rc.bottom - rc.top - padding.top - padding.bottom - sz.cy) / 2;
        else if (m_align == HL_ALIGN_BOTTOM)
            top = rc.bottom - padding.bottom - sz.cy;
        const RECT rcChild = {x + padding.left, top, x + padding.left + sz.cx, top + sz.cy};
        pControl->SetPos(rcChild, true);

        x += padding.left + sz.cx + padding.right + m_iChildPadding;
        needed += padding.left + sz.cx + padding.right;
        remaining -= sz.cx + padding.right + m_iChildPadding;
    }
    ProcessScrollBar(rc, needed + m_iChildPadding * (placed - 1), 0);
    AfterSetPos();
}

void CHorizontalLayoutUI::SetAlign(HL_ALIGN align)
{
    if (m_align == align)
        return;
    m_align = align;
    NeedUpdate();
}

HL_ALIGN CHorizontalLayoutUI::GetAlign() const
{
    return m_align;
}

void CHorizontalLayoutUI::SetSepWidth(int iWidth)
{
    m_iSepSize = iWidth;
}

int CHorizontalLayoutUI::GetSepWidth() const
{
    return m_iSepSize;
}

void CHorizontalLayoutUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName || !pstrValue || SetSeparatorAttribute(pstrName, pstrValue, L"sepwidth"))
        return;
    if (wcscmp(pstrName, L"valign") != 0)
        CContainerUI::SetAttribute(pstrName, pstrValue);
    else if (wcscmp(pstrValue, L"top") == 0)
        SetAlign(HL_ALIGN_TOP);
    else if (wcscmp(pstrValue, L"center") == 0)
        SetAlign(HL_ALIGN_CENTER);
    else if (wcscmp(pstrValue, L"bottom") == 0)
        SetAlign(HL_ALIGN_BOTTOM);
}

} // namespace UiKit
