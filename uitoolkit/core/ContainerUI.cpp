#include "uitoolkit/core/ContainerUI.h"

#include "uitoolkit/core/AccContainerProxy.h"
#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/ListItemInterface.h"
#include "uitoolkit/core/RenderClip.h"
#include "uitoolkit/core/RenderEngine.h"
#include "uitoolkit/core/ScrollBarUI.h"
#include "uitoolkit/core/UiClock.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace UiKit
{

namespace
{

bool Meets(const RECT& a, const RECT& b)
{
    RECT ignored;
    return ::IntersectRect(&ignored, &a, &b) != FALSE;
}

} // namespace

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI()
{
    if (IsTouchScrollEnabled() && m_pManager)
        m_pManager->KillTimer(this, TOUCH_SCROLL_TIMER_ID);
    m_bDelayedDestroy = false;
    RemoveAll();
    delete m_pVerticalScrollBar;
    delete m_pHorizontalScrollBar;
}

LPCWSTR CContainerUI::GetClass() const
{
    return L"ContainerUI";
}

CAccProxyObject* CContainerUI::GetAccProxyObject()
{
    return m_accProxy.Provide<CAccContainerProxy>(this);
}

LPVOID CContainerUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kIContainer) == 0)
        return static_cast<IContainerUI*>(this);
    if (pstrName && wcscmp(pstrName, UiInterface::kContainer) == 0)
        return static_cast<CContainerUI*>(this);
    return CControlUI::GetInterface(pstrName);
}

CControlUI* CContainerUI::GetItemAt(int iIndex) const
{
    return static_cast<CControlUI*>(m_items.GetAt(iIndex));
}

int CContainerUI::GetItemIndex(CControlUI* pControl) const
{
    return m_items.Find(pControl);
}

bool CContainerUI::SetItemIndex(CControlUI* pControl, int iIndex)
{
    const int current = m_items.Find(pControl);
    if (current < 0)
        return false;
    // An index the child cannot move to leaves it where it is (taking it out first would orphan it).
    if (iIndex < 0 || iIndex >= m_items.GetSize())
        return false;
    if (iIndex == current)
        return true;
    NeedUpdate();
    m_items.Remove(current);
    if (m_items.InsertAt(iIndex, pControl))
        return true;
    m_items.InsertAt(current, pControl);
    return false;
}

int CContainerUI::GetCount() const
{
    return m_items.GetSize();
}

bool CContainerUI::Add(CControlUI* pControl)
{
    return CContainerUI::AddAt(pControl, m_items.GetSize());
}

bool CContainerUI::AddAt(CControlUI* pControl, int iIndex)
{
    if (!pControl)
        return false;
    if (iIndex < 0 || iIndex > m_items.GetSize())
        return false;
    if (IsTouchScrollEnabled())
        AttachTouchHandler(pControl);
    if (m_pManager)
        m_pManager->InitControls(pControl, this);
    else
        pControl->SetManager(nullptr, this, false);
    if (IsVisible())
        NeedUpdate();
    else
        pControl->SetInternVisible(false);
    return m_items.InsertAt(iIndex, pControl);
}

void CContainerUI::DestroyChild(CControlUI* pControl)
{
    if (!m_bAutoDestroy)
        return;
    if (m_bDelayedDestroy && m_pManager)
        m_pManager->AddDelayedCleanup(pControl);
    else
        delete pControl;
}

bool CContainerUI::Remove(CControlUI* pControl)
{
    if (!pControl)
        return false;
    const int index = m_items.Find(pControl);
    if (index < 0)
        return false;
    if (IsTouchScrollEnabled())
        DetachTouchHandler(pControl);
    NeedUpdate();
    // Unlinked before it is destroyed, so that its destructor never finds itself among the children.
    m_items.Remove(index);
    DestroyChild(pControl);
    return true;
}

bool CContainerUI::RemoveAt(int iIndex)
{
    CControlUI* pControl = GetItemAt(iIndex);
    return pControl ? Remove(pControl) : false;
}

void CContainerUI::RemoveAll()
{
    // The list is taken out first: destructors may reach back into the container.
    CStdPtrArray items(std::move(m_items));
    for (int i = 0; i < items.GetSize(); ++i)
    {
        auto* pControl = static_cast<CControlUI*>(items[i]);
        if (IsTouchScrollEnabled())
            DetachTouchHandler(pControl);
        DestroyChild(pControl);
    }
    NeedUpdate();
}

void CContainerUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit)
{
    for (int i = 0; i < m_items.GetSize(); ++i)
        static_cast<CControlUI*>(m_items[i])->SetManager(pManager, this, bInit);
    if (m_pVerticalScrollBar)
        m_pVerticalScrollBar->SetManager(pManager, this, bInit);
    if (m_pHorizontalScrollBar)
        m_pHorizontalScrollBar->SetManager(pManager, this, bInit);
    CControlUI::SetManager(pManager, pParent, bInit);
}

void CContainerUI::SetPos(RECT rc, bool bPixels)
{
    // Size handlers (the container's own and its children's) may take the container away.
    const CAliveToken alive = AliveToken();
    CControlUI::SetPos(rc, bPixels);
    if (!alive.IsAlive() || m_items.IsEmpty())
        return;
    RECT rcClient = {m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top,
                     m_rcItem.right - m_rcInset.right, m_rcItem.bottom - m_rcInset.bottom};
    for (int i = 0; i < m_items.GetSize(); ++i)
    {
        auto* pControl = static_cast<CControlUI*>(m_items[i]);
        if (!pControl->IsVisible())
            continue;
        if (pControl->IsFloat())
        {
            SetFloatPos(i);
            if (!alive.IsAlive())
                return;
            continue;
        }
        const RECT padding = pControl->GetPadding(true);
        RECT rcChild = {rcClient.left + padding.left, rcClient.top + padding.top, rcClient.right - padding.right,
                        rcClient.bottom - padding.bottom};
        pControl->SetPos(rcChild, true);
        if (!alive.IsAlive())
            return;
    }
}

void CContainerUI::SetFloatPos(int iIndex)
{
    CControlUI* pControl = GetItemAt(iIndex);
    if (!pControl || !pControl->IsVisible() || !pControl->IsFloat())
        return;
    const SIZE xy = pControl->GetFixedXY(true);
    const long w = pControl->GetFixedWidth(true);
    const long h = pControl->GetFixedHeight(true);
    const RECT& R = m_rcItem;
    RECT rc;
    if (xy.cx < 0)
    {
        rc.left = R.right + xy.cx - w;
        rc.right = R.right + xy.cx;
    }
    else
    {
        rc.left = R.left + xy.cx;
        rc.right = rc.left + w;
    }
    if (xy.cy < 0)
    {
        rc.top = R.bottom + xy.cy - h;
        rc.bottom = R.bottom + xy.cy;
    }
    else
    {
        rc.top = R.top + xy.cy;
        rc.bottom = rc.top + h;
    }
    const TRelativePosUI rel = pControl->GetRelativePos(true);
    if (rel.bRelative)
    {
        if (rel.szParent.cx != 0)
        {
            const long dx = (R.right - R.left) - rel.szParent.cx;
            const long dy = (R.bottom - R.top) - rel.szParent.cy;
            rc.left += dx * rel.nMoveXPercent / 100;
            rc.top += dy * rel.nMoveYPercent / 100;
            rc.right = rc.left + w + dx * rel.nZoomXPercent / 100;
            rc.bottom = rc.top + h + dy * rel.nZoomYPercent / 100;
        }
        pControl->SetRelativeParentSize(SIZE{R.right - R.left, R.bottom - R.top}, true);
    }
    pControl->SetPos(rc, true);
}

void CContainerUI::SetVisible(bool bVisible)
{
    if (m_bVisible == bVisible)
        return;
    // Hiding takes the focus away, and the handlers of that may take the container away.
    const CAliveToken alive = AliveToken();
    CControlUI::SetVisible(bVisible);
    PassVisibilityToItems(alive);
}

void CContainerUI::SetInternVisible(bool bVisible)
{
    const CAliveToken alive = AliveToken();
    CControlUI::SetInternVisible(bVisible);
    PassVisibilityToItems(alive);
}

void CContainerUI::PassVisibilityToItems(const CAliveToken& alive)
{
    for (int i = 0; alive.IsAlive() && i < m_items.GetSize(); ++i)
        static_cast<CControlUI*>(m_items[i])->SetInternVisible(IsVisible());
}

void CContainerUI::SetMouseEnabled(bool bEnable)
{
    if (m_pVerticalScrollBar)
        m_pVerticalScrollBar->SetMouseEnabled(bEnable);
    if (m_pHorizontalScrollBar)
        m_pHorizontalScrollBar->SetMouseEnabled(bEnable);
    CControlUI::SetMouseEnabled(bEnable);
}

CControlUI* CContainerUI::FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags)
{
    if ((uFlags & FINDFLAG_VISIBLE) != 0 && !IsVisible())
        return nullptr;
    if ((uFlags & FINDFLAG_ENABLED) != 0 && !IsEnabled())
        return nullptr;
    if ((uFlags & FINDFLAG_HITTEST) != 0)
    {
        if (!::PtInRect(&m_rcItem, *static_cast<LPPOINT>(pData)))
            return nullptr;
        if (!m_bMouseChildEnabled)
        {
            CControlUI* pResult = nullptr;
            if (m_pVerticalScrollBar)
                pResult = m_pVerticalScrollBar->FindControl(Proc, pData, uFlags);
            if (!pResult && m_pHorizontalScrollBar)
                pResult = m_pHorizontalScrollBar->FindControl(Proc, pData, uFlags);
            return pResult ? pResult : CControlUI::FindControl(Proc, pData, uFlags);
        }
    }
    if (m_pVerticalScrollBar)
        if (CControlUI* pResult = m_pVerticalScrollBar->FindControl(Proc, pData, uFlags))
            return pResult;
    if (m_pHorizontalScrollBar)
        if (CControlUI* pResult = m_pHorizontalScrollBar->FindControl(Proc, pData, uFlags))
            return pResult;
    if ((uFlags & FINDFLAG_ME_FIRST) != 0)
    {
        if (CControlUI* pResult = CControlUI::FindControl(Proc, pData, uFlags))
            return pResult;
    }
    RECT rcInner = {m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top, m_rcItem.right - m_rcInset.right,
                    m_rcItem.bottom - m_rcInset.bottom};
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        rcInner.right -= m_pVerticalScrollBar->GetFixedWidth(true);
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        rcInner.bottom -= m_pHorizontalScrollBar->GetFixedHeight(true);
    const int count = m_items.GetSize();
    for (int n = 0; n < count; ++n)
    {
        const int i = (uFlags & FINDFLAG_TOP_FIRST) != 0 ? count - 1 - n : n;
        auto* pChild = static_cast<CControlUI*>(m_items[i]);
        CControlUI* pResult = pChild->FindControl(Proc, pData, uFlags);
        if (!pResult)
            continue;
        if ((uFlags & FINDFLAG_HITTEST) == 0 || pResult->IsFloat() ||
            ::PtInRect(&rcInner, *static_cast<LPPOINT>(pData)))
            return pResult;
    }
    if ((uFlags & FINDFLAG_ME_FIRST) == 0)
        return CControlUI::FindControl(Proc, pData, uFlags);
    return nullptr;
}

namespace
{

} // namespace

void CContainerUI::DoEvent(TEventUI& event)
{
    if (ForwardMouseWhenDisabled(event))
        return;
    if (event.Type == UIEVT_SETFOCUS || event.Type == UIEVT_KILLFOCUS)
    {
        m_bFocused = event.Type == UIEVT_SETFOCUS;
        if (IsSupportTabStop())
            Invalidate();
        return;
    }
    const bool vertical = IsVerticalBarActive();
    if (vertical || IsHorizontalBarActive())
    {
        if (event.Type == UIEVT_KEYDOWN)
        {
            switch (event.chKey)
            {
            case VK_UP: vertical ? LineUp() : LineLeft(); return;
            case VK_DOWN: vertical ? LineDown() : LineRight(); return;
            case VK_PRIOR: vertical ? PageUp() : PageLeft(); return;
            case VK_NEXT: vertical ? PageDown() : PageRight(); return;
            case VK_HOME: vertical ? HomeUp() : HomeLeft(); return;
            case VK_END: vertical ? EndDown() : EndRight(); return;
            default: break;
            }
        }
        else if (event.Type == UIEVT_SCROLLWHEEL)
        {
            switch (LOWORD(event.wParam))
            {
            case SB_LINEUP: vertical ? LineUp() : LineLeft(); return;
            case SB_LINEDOWN: vertical ? LineDown() : LineRight(); return;
            default: break;
            }
        }
    }
    if (event.Type == UIEVT_TIMER && event.wParam == TOUCH_SCROLL_TIMER_ID)
    {
        FlingStep();
        return;
    }
    CControlUI::DoEvent(event);
}

bool CContainerUI::IsVerticalBarActive() const
{
    return m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible() && m_pVerticalScrollBar->IsEnabled();
}

bool CContainerUI::IsHorizontalBarActive() const
{
    return m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible() && m_pHorizontalScrollBar->IsEnabled();
}

void CContainerUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName || !pstrValue)
        return;
    if (wcscmp(pstrName, L"inset") == 0)
        SetInset(ParseRect(pstrValue));
    else if (wcscmp(pstrName, L"outline") == 0)
        EnableOutlineFocus(ParseBool(pstrValue));
    else if (wcscmp(pstrName, L"mousechild") == 0)
        SetMouseChildEnabled(ParseBool(pstrValue));
    else if (wcscmp(pstrName, L"childpadding") == 0)
        SetChildPadding(_wtoi(pstrValue));
    else if (wcscmp(pstrName, L"vscrollbar") == 0)
    {
        m_bShowVScrollWhileDragging = ParseBool(pstrValue);
        if (m_bTouchMode)
        {
            EnableScrollBar(true, false);
            ShowVScrollBar(false);
        }
        else
        {
            EnableScrollBar(m_bShowVScrollWhileDragging, m_pHorizontalScrollBar != nullptr);
        }
    }
    else if (wcscmp(pstrName, L"vscrollbarstyle") == 0)
    {
        EnableScrollBar(true, m_pHorizontalScrollBar != nullptr);
        m_pVerticalScrollBar->ApplyAttributeList(pstrValue);
    }
    else if (wcscmp(pstrName, L"hscrollbar") == 0)
        EnableScrollBar(m_pVerticalScrollBar != nullptr, ParseBool(pstrValue));
    else if (wcscmp(pstrName, L"hscrollbarstyle") == 0)
    {
        EnableScrollBar(m_pVerticalScrollBar != nullptr, true);
        m_pHorizontalScrollBar->ApplyAttributeList(pstrValue);
    }
    else if (wcscmp(pstrName, L"floatvscrollbar") == 0)
        SetVScrollBarFloat(ParseBool(pstrValue));
    else if (wcscmp(pstrName, L"touchmode") == 0)
        SetIsTouchMode(ParseBool(pstrValue));
    else if (wcscmp(pstrName, L"touchscroll") == 0)
        SetIsTouchScrollEnabled(ParseBool(pstrValue));
    else
        CControlUI::SetAttribute(pstrName, pstrValue);
}

void CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    RECT rcTemp = {};
    if (!::IntersectRect(&rcTemp, &rcPaint, &m_rcItem))
        return;
    CRenderClip clip;
    CRenderClip::GenerateClip(hDC, rcTemp, clip);
    CControlUI::DoPaint(hDC, rcPaint);
    PaintItems(hDC, rcPaint);
    for (CScrollBarUI* pBar : {m_pVerticalScrollBar, m_pHorizontalScrollBar})
        if (pBar && pBar->IsVisible() && Meets(rcPaint, pBar->GetPos()))
            pBar->DoPaint(hDC, rcPaint);
    if (m_bOutlineFocus && IsFocused() && IsEnabled())
        PaintDefaultFocusFrame(hDC);
}

void CContainerUI::PaintItems(HDC hDC, const RECT& rcPaint)
{
    PaintChildren(hDC, rcPaint);
}

void CContainerUI::PaintChildren(HDC hDC, const RECT& rcPaint, bool bLastFirst, CControlUI* pOnTop)
{
    if (m_items.IsEmpty())
        return;
    RECT rcChildArea = {m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top,
                        m_rcItem.right - m_rcInset.right, m_rcItem.bottom - m_rcInset.bottom};
    if (!m_bTouchMode)
    {
        if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
            rcChildArea.right -= m_pVerticalScrollBar->GetFixedWidth(true);
        if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
            rcChildArea.bottom -= m_pHorizontalScrollBar->GetFixedHeight(true);
    }
    const int count = m_items.GetSize();
    auto childAt = [&](int n) { return static_cast<CControlUI*>(m_items[bLastFirst ? count - 1 - n : n]); };
    RECT rcInside = {};
    if (!::IntersectRect(&rcInside, &rcPaint, &rcChildArea))
    {
        for (int n = 0; n < count; ++n)
        {
            CControlUI* pControl = childAt(n);
            if (!pControl->IsVisible() || !pControl->IsFloat())
                continue;
            if (Meets(rcPaint, pControl->GetPos()) && Meets(m_rcItem, pControl->GetPos()))
                pControl->DoPaint(hDC, rcPaint);
        }
        return;
    }
    {
        CRenderClip childClip;
        CRenderClip::GenerateClip(hDC, rcInside, childClip);
        for (int n = 0; n < count; ++n)
        {
            CControlUI* pControl = childAt(n);
            if (pControl == pOnTop || !pControl->IsVisible() || !Meets(rcPaint, pControl->GetPos()))
                continue;
            if (pControl->IsFloat())
            {
                if (!Meets(m_rcItem, pControl->GetPos()))
                    continue;
                CRenderClip::UseOldClipBegin(hDC, childClip);
                pControl->DoPaint(hDC, rcPaint);
                CRenderClip::UseOldClipEnd(hDC, childClip);
            }
            else if (Meets(rcChildArea, pControl->GetPos()))
            {
                pControl->DoPaint(hDC, rcPaint);
            }
        }
    }
    // Over everything else, limited only by the container's own clip.
    if (pOnTop && pOnTop->IsVisible() && Meets(rcPaint, pOnTop->GetPos()))
        pOnTop->DoPaint(hDC, rcPaint);
}

RECT CContainerUI::GetInset(bool bPixels) const
{
    return bPixels ? m_rcInset : CHighDpi::ToLogic(m_rcInset);
}

void CContainerUI::SetInset(RECT rcInset, bool bPixels)
{
    if (!bPixels)
        rcInset = CHighDpi::ToPixel(rcInset);
    if (::EqualRect(&rcInset, &m_rcInset))
        return;
    m_rcInset = rcInset;
    NeedUpdate();
}

int CContainerUI::GetChildPadding(bool bPixels) const
{
    return bPixels ? m_iChildPadding : CHighDpi::ToLogic(m_iChildPadding);
}

void CContainerUI::SetChildPadding(int iPadding, bool bPixels)
{
    if (!bPixels)
        iPadding = CHighDpi::ToPixel(iPadding);
    if (iPadding == m_iChildPadding)
        return;
    m_iChildPadding = iPadding;
    NeedUpdate();
}

bool CContainerUI::IsAutoDestroy() const
{
    return m_bAutoDestroy;
}

void CContainerUI::SetAutoDestroy(bool bAuto)
{
    m_bAutoDestroy = bAuto;
}

bool CContainerUI::IsDelayedDestroy() const
{
    return m_bDelayedDestroy;
}

void CContainerUI::SetDelayedDestroy(bool bDelayed)
{
    m_bDelayedDestroy = bDelayed;
}

bool CContainerUI::IsMouseChildEnabled() const
{
    return m_bMouseChildEnabled;
}

void CContainerUI::SetMouseChildEnabled(bool bEnable)
{
    m_bMouseChildEnabled = bEnable;
}

CControlUI* CContainerUI::FindSubControl(LPCWSTR pstrSubControlName)
{
    return m_pManager ? m_pManager->FindSubControlByName(this, pstrSubControlName) : nullptr;
}

bool CContainerUI::IsOutlineFocusEnabled() const
{
    return m_bOutlineFocus;
}

void CContainerUI::EnableOutlineFocus(bool bEnable)
{
    m_bOutlineFocus = bEnable;
}

void CContainerUI::DoInit()
{
    CControlUI::DoInit();
    if (m_bTouchMode)
    {
        EnableScrollBar(true, false);
        ShowVScrollBar(false);
    }
}

void CContainerUI::SetVScrollBarFloat(bool bFloat)
{
    m_bFloatVScrollBar = bFloat;
}

void CContainerUI::ShowVScrollBar(bool bShow)
{
    if (m_pVerticalScrollBar)
        m_pVerticalScrollBar->SetShow(bShow);
}

void CContainerUI::SetIsTouchMode(bool bTouchMode)
{
    const bool wasTouchScroll = IsTouchScrollEnabled();
    m_bTouchMode = bTouchMode;
    if (wasTouchScroll && !IsTouchScrollEnabled() && m_pManager)
        m_pManager->KillTimer(this, TOUCH_SCROLL_TIMER_ID);
    NeedUpdate();
    if (m_bTouchMode)
        ShowVScrollBar(false);
}

bool CContainerUI::IsTouchMode() const
{
    return m_bTouchMode;
}

void CContainerUI::SetIsTouchScrollEnabled(bool bEnable)
{
    const bool wasTouchScroll = IsTouchScrollEnabled();
    m_bTouchScroll = bEnable;
    if (wasTouchScroll && !IsTouchScrollEnabled() && m_pManager)
        m_pManager->KillTimer(this, TOUCH_SCROLL_TIMER_ID);
}

bool CContainerUI::IsTouchScrollEnabled() const
{
    return m_bTouchScroll || m_bTouchMode;
}

int CContainerUI::FindSelectable(int iIndex, bool bForward) const
{
    const int count = GetCount();
    if (count == 0)
        return -1;
    iIndex = std::max(0, std::min(iIndex, count - 1));
    auto selectable = [this](int i) {
        auto* item = static_cast<IListItemUI*>(GetItemAt(i)->GetInterface(UiInterface::kListItem));
        return item != nullptr && item->IsSelectable();
    };
    if (bForward)
    {
        for (int i = iIndex; i < count; ++i)
            if (selectable(i))
                return i;
        return -1;
    }
    for (int i = iIndex; i >= 0; --i)
        if (selectable(i))
            return i;
    return FindSelectable(0, true);
}

SIZE CContainerUI::GetScrollPos(bool bPixels) const
{
    SIZE sz = {0, 0};
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        sz.cy = m_pVerticalScrollBar->GetScrollPos(true);
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        sz.cx = m_pHorizontalScrollBar->GetScrollPos(true);
    return bPixels ? sz : CHighDpi::ToLogic(sz);
}

SIZE CContainerUI::GetScrollRange(bool bPixels) const
{
    SIZE sz = {0, 0};
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        sz.cy = m_pVerticalScrollBar->GetScrollRange(true);
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        sz.cx = m_pHorizontalScrollBar->GetScrollRange(true);
    return bPixels ? sz : CHighDpi::ToLogic(sz);
}

namespace
{

// The rows a scroll step moves lie inside the container, which is invalidated whole: their own
// invalidations are joined with it into one, instead of one system call for each row in view.
class CScrollInvalidation
{
public:
    explicit CScrollInvalidation(CPaintManagerUI* manager)
        : m_manager(manager), m_alive(manager ? manager->AliveToken() : CAliveToken())
    {
        if (m_manager)
            m_manager->HoldInvalidation();
    }
    ~CScrollInvalidation()
    {
        // A size handler of a row may have taken the whole window away.
        if (m_alive.IsAlive())
            m_manager->ReleaseInvalidation();
    }
    CScrollInvalidation(const CScrollInvalidation&) = delete;
    CScrollInvalidation& operator=(const CScrollInvalidation&) = delete;

private:
    CPaintManagerUI* m_manager;
    CAliveToken m_alive;
};

} // namespace

void CContainerUI::SetScrollPos(SIZE szPos, bool bPixels)
{
    if (!bPixels)
        szPos = CHighDpi::ToPixel(szPos);
    const CScrollInvalidation oneInvalidation(m_pManager);
    int dx = 0;
    int dy = 0;
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
    {
        const int before = m_pVerticalScrollBar->GetScrollPos(true);
        m_pVerticalScrollBar->SetScrollPos(szPos.cy, true);
        dy = m_pVerticalScrollBar->GetScrollPos(true) - before;
    }
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
    {
        const int before = m_pHorizontalScrollBar->GetScrollPos(true);
        m_pHorizontalScrollBar->SetScrollPos(szPos.cx, true);
        dx = m_pHorizontalScrollBar->GetScrollPos(true) - before;
    }
    if (dx == 0 && dy == 0)
        return;
    for (int i = 0; i < m_items.GetSize(); ++i)
    {
        auto* pControl = static_cast<CControlUI*>(m_items[i]);
        if (!pControl->IsVisible() || pControl->IsFloat())
            continue;
        RECT rc = pControl->GetPos();
        ::OffsetRect(&rc, -dx, -dy);
        pControl->SetPos(rc, true);
    }
    Invalidate();
}

namespace
{

int LineHeight(CPaintManagerUI* pManager)
{
    if (!pManager)
        return 0;
    const TFontInfo* pFont = pManager->GetDefaultFontInfo();
    return pFont ? pFont->tm.tmHeight : 0;
}

} // namespace

void CContainerUI::ScrollBy(int dx, int dy)
{
    SIZE sz = GetScrollPos(true);
    sz.cx += dx;
    sz.cy += dy;
    SetScrollPos(sz, true);
}

int CContainerUI::PageHeight() const
{
    int page = (m_rcItem.bottom - m_rcItem.top) - m_rcInset.top - m_rcInset.bottom;
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        page -= m_pHorizontalScrollBar->GetFixedHeight(true);
    return page;
}

int CContainerUI::PageWidth() const
{
    int page = (m_rcItem.right - m_rcItem.left) - m_rcInset.left - m_rcInset.right;
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        page -= m_pVerticalScrollBar->GetFixedWidth(true);
    return page;
}

void CContainerUI::LineUp()
{
    ScrollBy(0, -(CHighDpi::ToPixel(20) + LineHeight(m_pManager)));
}

void CContainerUI::LineDown()
{
    ScrollBy(0, CHighDpi::ToPixel(20) + LineHeight(m_pManager));
}

void CContainerUI::PageUp()
{
    ScrollBy(0, -PageHeight());
}

void CContainerUI::PageDown()
{
    ScrollBy(0, PageHeight());
}

void CContainerUI::HomeUp()
{
    ScrollBy(0, -GetScrollPos(true).cy);
}

void CContainerUI::EndDown()
{
    ScrollBy(0, GetScrollRange(true).cy - GetScrollPos(true).cy);
}

void CContainerUI::LineLeft()
{
    ScrollBy(-CHighDpi::ToPixel(8), 0);
}

void CContainerUI::LineRight()
{
    ScrollBy(CHighDpi::ToPixel(8), 0);
}

void CContainerUI::PageLeft()
{
    ScrollBy(-PageWidth(), 0);
}

void CContainerUI::PageRight()
{
    ScrollBy(PageWidth(), 0);
}

void CContainerUI::HomeLeft()
{
    ScrollBy(-GetScrollPos(true).cx, 0);
}

void CContainerUI::EndRight()
{
    ScrollBy(GetScrollRange(true).cx - GetScrollPos(true).cx, 0);
}

void CContainerUI::EnableScrollBar(bool bEnableVertical, bool bEnableHorizontal)
{
    auto update = [this](CScrollBarUI*& pBar, bool enable, bool horizontal) {
        if (!enable)
        {
            delete pBar;
            pBar = nullptr;
            return;
        }
        if (pBar)
            return;
        pBar = new CScrollBarUI;
        pBar->SetHorizontal(horizontal);
        pBar->SetOwner(this);
        pBar->SetManager(m_pManager, nullptr, false);
        if (m_pManager)
            if (LPCWSTR list = m_pManager->GetDefaultAttributeList(horizontal ? L"HScrollBar" : L"VScrollBar"))
                pBar->ApplyAttributeList(list);
    };
    update(m_pVerticalScrollBar, bEnableVertical, false);
    update(m_pHorizontalScrollBar, bEnableHorizontal, true);
    NeedUpdate();
}

CScrollBarUI* CContainerUI::GetVerticalScrollBar() const
{
    return m_pVerticalScrollBar;
}

CScrollBarUI* CContainerUI::GetHorizontalScrollBar() const
{
    return m_pHorizontalScrollBar;
}

bool CContainerUI::IsVerticalBarShown() const
{
    return m_bFloatVScrollBar ? m_pVerticalScrollBar->IsNeeded() : m_pVerticalScrollBar->IsVisible();
}

void CContainerUI::ProcessScrollBar(RECT rc, int /*cxRequired*/, int cyRequired)
{
    if (m_bFloatVScrollBar)
    {
        if (m_pVerticalScrollBar)
            m_pVerticalScrollBar->SetVisible(true);
        if (m_pHorizontalScrollBar)
            m_pHorizontalScrollBar->SetVisible(true);
    }
    const int touchExtra = m_bTouchMode ? CHighDpi::ToPixel(10) : 0;
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
    {
        RECT rcBar = {rc.left - touchExtra, rc.bottom, rc.right + touchExtra,
                      rc.bottom + m_pHorizontalScrollBar->GetFixedHeight(true)};
        m_pHorizontalScrollBar->SetPos(rcBar, true);
    }
    if (!m_pVerticalScrollBar)
        return;
    auto show = [this](bool bShow) {
        if (m_bFloatVScrollBar)
            m_pVerticalScrollBar->SetNeeded(bShow);
        else
            m_pVerticalScrollBar->SetVisible(bShow);
    };
    const int height = rc.bottom - rc.top;
    if (cyRequired > height && !IsVerticalBarShown())
    {
        show(true);
        m_pVerticalScrollBar->SetScrollRange(cyRequired - height, true);
        m_pVerticalScrollBar->SetScrollPos(0, true);
        m_bScrollProcess = true;
        SetPos(m_rcItem, true);
        m_bScrollProcess = false;
        return;
    }
    if (!IsVerticalBarShown())
        return;
    const int S = cyRequired - height;
    if (S <= 0 && !m_bScrollProcess)
    {
        show(false);
        m_pVerticalScrollBar->SetScrollPos(0, true);
        m_pVerticalScrollBar->SetScrollRange(0, true);
        SetPos(m_rcItem, true);
        return;
    }
    RECT rcBar = {rc.right, rc.top - touchExtra, rc.right + m_pVerticalScrollBar->GetFixedWidth(true),
                  rc.bottom + touchExtra};
    m_pVerticalScrollBar->SetPos(rcBar, true);
    if (m_pVerticalScrollBar->GetScrollRange(true) != S)
    {
        const int lastPos = m_pVerticalScrollBar->GetScrollPos(true);
        m_pVerticalScrollBar->SetScrollRange(std::abs(S), true);
        if (m_pVerticalScrollBar->GetScrollRange(true) == 0)
        {
            show(false);
            m_pVerticalScrollBar->SetScrollPos(0, true);
        }
        if (lastPos > m_pVerticalScrollBar->GetScrollPos(true))
            SetPos(m_rcItem, true);
    }
}

// --- touch scrolling -------------------------------------------------------------------------------

void CContainerUI::AttachTouchHandler(CControlUI* pControl)
{
    pControl->OnEvent += MakeDelegate(this, &CContainerUI::OnItemEvent);
}

void CContainerUI::DetachTouchHandler(CControlUI* pControl)
{
    pControl->OnEvent -= MakeDelegate(this, &CContainerUI::OnItemEvent);
}

bool CContainerUI::OnItemEvent(void* pParam)
{
    if (IsTouchScrollEnabled() && pParam)
        HandleTouchEvent(*static_cast<TEventUI*>(pParam));
    return true;
}

namespace
{

void RaiseOn(CControlUI* pControl, UiEventType type)
{
    TEventUI event = {};
    event.Type = type;
    event.pSender = pControl;
    event.dwTimestamp = CUiClock::Now();
    pControl->Event(event);
}

} // namespace

void CContainerUI::HandleTouchEvent(TEventUI& event)
{
    if (event.Type == UIEVT_BUTTONDOWN)
        TouchDown(event.ptMouse);
    else if (event.Type == UIEVT_BUTTONUP)
        TouchUp();
    else if (event.Type == UIEVT_MOUSEMOVE && m_bTouchDown)
        TouchMove(event.ptMouse);
}

void CContainerUI::TouchDown(POINT pt)
{
    if (m_pManager)
        m_pManager->KillTimer(this, TOUCH_SCROLL_TIMER_ID);
    m_bTouchDown = true;
    m_ptPress = pt;
    m_szPressScrollPos = GetScrollPos(true);
    m_szLastScrollPos = m_szPressScrollPos;
    m_dwLastTick = CUiClock::Now();
    m_nVelocity = 0;
    RaiseOn(this, UIEVT_TOUCHSCROLLSTART);
}

void CContainerUI::TouchUp()
{
    m_bTouchDown = false;
    const DWORD now = CUiClock::Now();
    if (now >= m_dwLastTick && now - m_dwLastTick < 100 && m_pManager && m_nVelocity != 0)
    {
        m_pManager->SetTimer(this, TOUCH_SCROLL_TIMER_ID, 40);
        m_dwLastTick = now;
        return;
    }
    if (m_bTouchMode)
        ShowVScrollBar(false);
    m_dwLastTick = 0;
    m_nVelocity = 0;
    RaiseOn(this, UIEVT_TOUCHSCROLLEND);
}

void CContainerUI::TouchMove(POINT pt)
{
    ShowVScrollBar(m_bShowVScrollWhileDragging);
    const int target = m_szPressScrollPos.cy + (m_ptPress.y - pt.y);
    // Scrolling may be reported (a list's "listscroll"): its handlers may take the container away.
    const CAliveToken alive = AliveToken();
    SetScrollPos(SIZE{m_szPressScrollPos.cx, target}, true);
    if (!alive.IsAlive())
        return;
    const SIZE now = GetScrollPos(true);
    const DWORD tick = CUiClock::Now();
    if (tick > m_dwLastTick)
    {
        if (now.cy == target)
        {
            const int limit = CHighDpi::ToPixel(1000);
            const double v = static_cast<double>(now.cy - m_szLastScrollPos.cy) * 1000.0 / (tick - m_dwLastTick);
            m_nVelocity = std::max(-limit, std::min(limit, static_cast<int>(v)));
        }
        else
        {
            m_nVelocity = 0;
        }
    }
    m_szLastScrollPos = now;
    m_dwLastTick = tick;
}

void CContainerUI::StopFling(bool bRaiseEnd)
{
    m_nVelocity = 0;
    if (m_pManager)
        m_pManager->KillTimer(this, TOUCH_SCROLL_TIMER_ID);
    if (m_bTouchMode)
        ShowVScrollBar(false);
    if (bRaiseEnd)
        RaiseOn(this, UIEVT_TOUCHSCROLLEND);
}

void CContainerUI::FlingStep()
{
    if (m_nVelocity == 0)
    {
        StopFling(true);
        return;
    }
    const DWORD now = CUiClock::Now();
    const int target =
        m_szLastScrollPos.cy + static_cast<int>(static_cast<double>(now - m_dwLastTick) * m_nVelocity / 1000.0);
    // Scrolling may be reported (a list's "listscroll"): its handlers may take the container away.
    const CAliveToken alive = AliveToken();
    SetScrollPos(SIZE{m_szLastScrollPos.cx, target}, true);
    if (!alive.IsAlive())
        return;
    const SIZE pos = GetScrollPos(true);
    if (pos.cy != target)
    {
        m_dwLastTick = now;
        StopFling(true); // raises the end: nothing of the container is touched after it
        return;
    }
    const int step = CHighDpi::ToPixel(20);
    const int slowed = m_nVelocity > 0 ? m_nVelocity - step : m_nVelocity + step;
    if ((slowed > 0) != (m_nVelocity > 0) || slowed == 0)
    {
        StopFling(true);
        return;
    }
    m_nVelocity = slowed;
    m_szLastScrollPos = pos;
    m_dwLastTick = now;
}

} // namespace UiKit
