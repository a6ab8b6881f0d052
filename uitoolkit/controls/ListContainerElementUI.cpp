/*
 * Implements the container row. Events pass through disabled-mouse forwarding, the shared row
 * state's pointer and activation handling, and owner forwarding, in that order. Painting clips to
 * the dirty part of the row and draws the row background, then the children, then the border.
 */
#include "uitoolkit/controls/ListContainerElementUI.h"

#include "uitoolkit/controls/AccListProxies.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/RenderClip.h"

#include <cwchar>

namespace UiKit
{

LPCWSTR CListContainerElementUI::GetClass() const
{
    return L"ListContainerElementUI";
}

CAccProxyObject* CListContainerElementUI::GetAccProxyObject()
{
    // In a combo box's drop list only a proxy already held is returned; none is created.
    if (m_row.IsUseInComboBox())
        return m_accProxy.Get();
    return m_accProxy.Provide<CAccListItemContainerProxy>(this);
}

LPVOID CListContainerElementUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kListContainerElement) == 0)
        return static_cast<CListContainerElementUI*>(this);
    if (pstrName && wcscmp(pstrName, UiInterface::kListContainerAccessible) == 0)
        return static_cast<IAccListItemContainerImpl*>(this);
    return CListRowUI<CContainerUI>::GetInterface(pstrName);
}

void CListContainerElementUI::DoEvent(TEventUI& event)
{
    if (ForwardMouseWhenDisabledTo<CContainerUI>(m_row.GetOwner(), event))
        return;
    if (m_row.DoPointerEvent(event) || m_row.DoActivationEvent(event))
        return;
    // Unforwarded events skip CContainerUI's handling and go to the plain control's.
    if (!m_row.ForwardToOwner(event))
        CControlUI::DoEvent(event);
}

void CListContainerElementUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    // The intersection is stored in m_rcPaint and nothing is drawn when the row lies outside the
    // dirty area.
    if (!::IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem))
        return;
    CRenderClip clip;
    CRenderClip::GenerateClip(hDC, m_rcPaint, clip);
    DrawItemBk(hDC, m_rcItem);
    PaintChildren(hDC, rcPaint);
    PaintBorder(hDC);
}

CUiString CListContainerElementUI::GetAccDisplayName()
{
    // Empty here; derived rows supply the name read by screen readers.
    return CUiString();
}

void CListContainerElementUI::DrawItemBk(HDC hDC, const RECT& rcItem)
{
    m_row.DrawItemBk(hDC, rcItem, CHighDpi::ToPixel(1));
}

} // namespace UiKit
