#include "uitoolkit/core/StackLayouts.h"

#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/RenderEngine.h"
#include "uitoolkit/core/ScrollBarUI.h"

#include <algorithm>

namespace UiKit
{

namespace
{

const DWORD kSeparatorPreviewColor = 0xAA000000;

int Clamp(int value, int minimum, int maximum)
{
    return std::min(std::max(value, minimum), maximum);
}

bool BarVisible(const CScrollBarUI* pBar)
{
    return pBar && pBar->IsVisible();
}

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

} // namespace

// --- vertical ------------------------------------------------------------------------------------------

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

UINT CVerticalLayoutUI::GetControlFlags() const
{
    if (IsEnabled() && m_iSepHeight != 0)
        return CTRLFLAG_SETCURSOR;
    return IsEnabled() && IsSupportTabStop() ? CTRLFLAG_TABSTOP : 0;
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
            height = std::min(std::max(height, pControl->GetMinHeight(true)), pControl->GetMaxHeight(true));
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
    m_iSepHeight = iHeight;
}

int CVerticalLayoutUI::GetSepHeight() const
{
    return m_iSepHeight;
}

void CVerticalLayoutUI::SetSepImmMode(bool bImmediately)
{
    if (m_bImmMode == bImmediately)
        return;
    if ((m_uButtonState & CTRLSTATE_CAPTURED) != 0 && !m_bImmMode && m_pManager)
        m_pManager->RemovePostPaint(this);
    m_bImmMode = bImmediately;
}

bool CVerticalLayoutUI::IsSepImmMode() const
{
    return m_bImmMode;
}

RECT CVerticalLayoutUI::GetThumbRect(bool bUseNew) const
{
    const RECT& r = (bUseNew && (m_uButtonState & CTRLSTATE_CAPTURED) != 0) ? m_rcNewPos : m_rcItem;
    if (m_iSepHeight >= 0)
        return RECT{r.left, std::max(r.bottom - m_iSepHeight, r.top), r.right, r.bottom};
    return RECT{r.left, r.top, r.right, std::min(r.top - m_iSepHeight, r.bottom)};
}

void CVerticalLayoutUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName || !pstrValue)
        return;
    if (wcscmp(pstrName, L"sepheight") == 0)
        SetSepHeight(_wtoi(pstrValue));
    else if (wcscmp(pstrName, L"sepimm") == 0)
        SetSepImmMode(ParseBool(pstrValue));
    else if (wcscmp(pstrName, L"align") == 0)
    {
        if (wcscmp(pstrValue, L"left") == 0)
            SetAlign(VL_ALIGN_LEFT);
        else if (wcscmp(pstrValue, L"center") == 0)
            SetAlign(VL_ALIGN_CENTER);
        else if (wcscmp(pstrValue, L"right") == 0)
            SetAlign(VL_ALIGN_RIGHT);
    }
    else
        CContainerUI::SetAttribute(pstrName, pstrValue);
}

void CVerticalLayoutUI::DoEvent(TEventUI& event)
{
    if (m_iSepHeight == 0)
    {
        CContainerUI::DoEvent(event);
        return;
    }
    if (event.Type == UIEVT_BUTTONDOWN && IsEnabled())
    {
        const RECT band = GetThumbRect(false);
        if (::PtInRect(&band, event.ptMouse))
        {
            m_uButtonState |= CTRLSTATE_CAPTURED;
            m_ptLastMouse = event.ptMouse;
            m_rcNewPos = m_rcItem;
            if (!m_bImmMode && m_pManager)
                m_pManager->AddPostPaint(this);
            return;
        }
    }
    if (event.Type == UIEVT_BUTTONUP && (m_uButtonState & CTRLSTATE_CAPTURED) != 0)
    {
        m_uButtonState &= ~CTRLSTATE_CAPTURED;
        m_rcItem = m_rcNewPos;
        if (!m_bImmMode && m_pManager)
            m_pManager->RemovePostPaint(this);
        NeedParentUpdate();
        return;
    }
    if (event.Type == UIEVT_MOUSEMOVE && (m_uButtonState & CTRLSTATE_CAPTURED) != 0)
    {
        const int d = event.ptMouse.y - m_ptLastMouse.y;
        m_ptLastMouse = event.ptMouse;
        RECT rc = m_rcNewPos;
        const int before = rc.bottom - rc.top;
        const int minH = m_cxyMin.cy;
        const int maxH = m_cxyMax.cy;
        if (m_iSepHeight > 0)
        {
            if ((d > 0 && event.ptMouse.y < rc.bottom - m_iSepHeight) || (d < 0 && event.ptMouse.y > rc.bottom))
                return;
            rc.bottom += d;
            if (rc.bottom - rc.top <= minH)
            {
                if (before <= minH)
                    return;
                rc.bottom = rc.top + minH;
            }
            if (rc.bottom - rc.top >= maxH)
            {
                if (before >= maxH)
                    return;
                rc.bottom = rc.top + maxH;
            }
        }
        else
        {
            if ((d > 0 && event.ptMouse.y < rc.top) || (d < 0 && event.ptMouse.y > rc.top - m_iSepHeight))
                return;
            rc.top += d;
            if (rc.bottom - rc.top <= minH)
            {
                if (before <= minH)
                    return;
                rc.top = rc.bottom - minH;
            }
            if (rc.bottom - rc.top >= maxH)
            {
                if (before >= maxH)
                    return;
                rc.top = rc.bottom - maxH;
            }
        }
        RECT invalid = GetThumbRect(true);
        m_rcNewPos = rc;
        m_cxyFixed.cy = rc.bottom - rc.top;
        if (m_bImmMode)
        {
            m_rcItem = m_rcNewPos;
            NeedParentUpdate();
        }
        else if (m_pManager)
        {
            RECT after = GetThumbRect(true);
            RECT item = GetThumbRect(false);
            ::UnionRect(&invalid, &invalid, &after);
            ::UnionRect(&invalid, &invalid, &item);
            m_pManager->Invalidate(invalid);
        }
        return;
    }
    if (event.Type == UIEVT_SETCURSOR && IsEnabled())
    {
        const RECT band = GetThumbRect(false);
        if (::PtInRect(&band, event.ptMouse))
        {
            ::SetCursor(::LoadCursorW(nullptr, IDC_SIZENS));
            return;
        }
    }
    CContainerUI::DoEvent(event);
}

void CVerticalLayoutUI::DoPostPaint(HDC hDC, const RECT&)
{
    if ((m_uButtonState & CTRLSTATE_CAPTURED) != 0 && !m_bImmMode)
        CRenderEngine::DrawColor(hDC, GetThumbRect(true), kSeparatorPreviewColor);
}

// --- horizontal ----------------------------------------------------------------------------------------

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

UINT CHorizontalLayoutUI::GetControlFlags() const
{
    if (IsEnabled() && m_iSepWidth != 0)
        return CTRLFLAG_SETCURSOR;
    return IsEnabled() && IsSupportTabStop() ? CTRLFLAG_TABSTOP : 0;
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
            width = std::min(std::max(width, pControl->GetMinWidth(true)), pControl->GetMaxWidth(true));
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
    m_iSepWidth = iWidth;
}

int CHorizontalLayoutUI::GetSepWidth() const
{
    return m_iSepWidth;
}

void CHorizontalLayoutUI::SetSepImmMode(bool bImmediately)
{
    if (m_bImmMode == bImmediately)
        return;
    if ((m_uButtonState & CTRLSTATE_CAPTURED) != 0 && !m_bImmMode && m_pManager)
        m_pManager->RemovePostPaint(this);
    m_bImmMode = bImmediately;
}

bool CHorizontalLayoutUI::IsSepImmMode() const
{
    return m_bImmMode;
}

RECT CHorizontalLayoutUI::GetThumbRect(bool bUseNew) const
{
    const RECT& r = (bUseNew && (m_uButtonState & CTRLSTATE_CAPTURED) != 0) ? m_rcNewPos : m_rcItem;
    if (m_iSepWidth >= 0)
        return RECT{r.right - m_iSepWidth, r.top, r.right, r.bottom};
    return RECT{r.left, r.top, r.left - m_iSepWidth, r.bottom};
}

void CHorizontalLayoutUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName || !pstrValue)
        return;
    if (wcscmp(pstrName, L"sepwidth") == 0)
        SetSepWidth(_wtoi(pstrValue));
    else if (wcscmp(pstrName, L"sepimm") == 0)
        SetSepImmMode(ParseBool(pstrValue));
    else if (wcscmp(pstrName, L"valign") == 0)
    {
        if (wcscmp(pstrValue, L"top") == 0)
            SetAlign(HL_ALIGN_TOP);
        else if (wcscmp(pstrValue, L"center") == 0)
            SetAlign(HL_ALIGN_CENTER);
        else if (wcscmp(pstrValue, L"bottom") == 0)
            SetAlign(HL_ALIGN_BOTTOM);
    }
    else
        CContainerUI::SetAttribute(pstrName, pstrValue);
}

void CHorizontalLayoutUI::DoEvent(TEventUI& event)
{
    if (m_iSepWidth == 0)
    {
        CContainerUI::DoEvent(event);
        return;
    }
    if (event.Type == UIEVT_BUTTONDOWN && IsEnabled())
    {
        const RECT band = GetThumbRect(false);
        if (::PtInRect(&band, event.ptMouse))
        {
            m_uButtonState |= CTRLSTATE_CAPTURED;
            m_ptLastMouse = event.ptMouse;
            m_rcNewPos = m_rcItem;
            if (!m_bImmMode && m_pManager)
                m_pManager->AddPostPaint(this);
            return;
        }
    }
    if (event.Type == UIEVT_BUTTONUP && (m_uButtonState & CTRLSTATE_CAPTURED) != 0)
    {
        m_uButtonState &= ~CTRLSTATE_CAPTURED;
        m_rcItem = m_rcNewPos;
        if (!m_bImmMode && m_pManager)
            m_pManager->RemovePostPaint(this);
        NeedParentUpdate();
        return;
    }
    if (event.Type == UIEVT_MOUSEMOVE && (m_uButtonState & CTRLSTATE_CAPTURED) != 0)
    {
        const int d = event.ptMouse.x - m_ptLastMouse.x;
        m_ptLastMouse = event.ptMouse;
        RECT rc = m_rcNewPos;
        const int before = rc.right - rc.left;
        const int minW = m_cxyMin.cx;
        const int maxW = m_cxyMax.cx;
        if (m_iSepWidth > 0)
        {
            if ((d > 0 && event.ptMouse.x < rc.right - m_iSepWidth) || (d < 0 && event.ptMouse.x > rc.right))
                return;
            rc.right += d;
            if (rc.right - rc.left <= minW)
            {
                if (before <= minW)
                    return;
                rc.right = rc.left + minW;
            }
            if (rc.right - rc.left >= maxW)
            {
                if (before >= maxW)
                    return;
                rc.right = rc.left + maxW;
            }
        }
        else
        {
            if ((d > 0 && event.ptMouse.x < rc.left) || (d < 0 && event.ptMouse.x > rc.left - m_iSepWidth))
                return;
            rc.left += d;
            if (rc.right - rc.left <= minW)
            {
                if (before <= minW)
                    return;
                rc.left = rc.right - minW;
            }
            if (rc.right - rc.left >= maxW)
            {
                if (before >= maxW)
                    return;
                rc.left = rc.right - maxW;
            }
        }
        RECT invalid = GetThumbRect(true);
        m_rcNewPos = rc;
        m_cxyFixed.cx = rc.right - rc.left;
        if (m_bImmMode)
        {
            m_rcItem = m_rcNewPos;
            NeedParentUpdate();
        }
        else if (m_pManager)
        {
            RECT after = GetThumbRect(true);
            RECT item = GetThumbRect(false);
            ::UnionRect(&invalid, &invalid, &after);
            ::UnionRect(&invalid, &invalid, &item);
            m_pManager->Invalidate(invalid);
        }
        return;
    }
    if (event.Type == UIEVT_SETCURSOR && IsEnabled())
    {
        const RECT band = GetThumbRect(false);
        if (::PtInRect(&band, event.ptMouse))
        {
            ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
            return;
        }
    }
    CContainerUI::DoEvent(event);
}

void CHorizontalLayoutUI::DoPostPaint(HDC hDC, const RECT&)
{
    if ((m_uButtonState & CTRLSTATE_CAPTURED) != 0 && !m_bImmMode)
        CRenderEngine::DrawColor(hDC, GetThumbRect(true), kSeparatorPreviewColor);
}

} // namespace UiKit
