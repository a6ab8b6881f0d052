/*
 * Keeps an ordered list of child controls and places, hit-tests and paints them, while every
 * scrolling operation is handed to the owned m_scroll part. Adding a child ties it to the manager
 * and to touch scrolling before it enters the list. Removing a child unlinks it first and then
 * passes it to DestroyChild, which deletes it or queues it for the manager's delayed cleanup.
 * SetPos gives each visible child the client area, or its own floating rectangle through
 * SetFloatPos. Operations that run other code's handlers hold an alive token and stop as soon as
 * the container is gone.
 */
#include "uitoolkit/core/ContainerUI.h"

#include "uitoolkit/core/AccContainerProxy.h"
#include "uitoolkit/core/AttributeTable.h"
#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/LayoutMath.h"
#include "uitoolkit/core/ListItemInterface.h"
#include "uitoolkit/core/RenderClip.h"
#include "uitoolkit/core/RenderEngine.h"

#include <algorithm>
#include <utility>

namespace UiKit
{

using LayoutMath::Meets;
using LayoutMath::Shrink;

CContainerUI::CContainerUI() = default;

// Clearing m_bDelayedDestroy before RemoveAll makes DestroyChild delete each child at once instead
// of handing it to the manager's delayed cleanup.
CContainerUI::~CContainerUI()
{
    // The fling timer is a manager timer of this container, so it is stopped before the container
    // goes, but only when touch scrolling could have started it.
    if (m_scroll.IsTouchScrollEnabled())
        m_scroll.StopFlingTimer();
    m_bDelayedDestroy = false;
    RemoveAll();
}

LPCWSTR CContainerUI::GetClass() const
{
    return L"ContainerUI";
}

CAccProxyObject* CContainerUI::GetAccProxyObject()
{
    return m_accProxy.Provide<CAccContainerProxy>(this);
}

// The static_cast to IContainerUI adjusts the pointer to that base, so a caller must cast the
// result back to the type it asked for, not to CContainerUI.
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

// For example, with [A,B,C], moving A to index 2 removes it, leaving [B,C], then inserts at 2,
// giving [B,C,A]; the range is checked against the size before removal, so the last index becomes
// an append.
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
    // Should the insertion fail, the child goes back to its old index and the call reports false.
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

// iIndex may equal the count, which appends; a null child or any other index is refused before
// anything is changed.
bool CContainerUI::AddAt(CControlUI* pControl, int iIndex)
{
    if (!pControl)
        return false;
    if (iIndex < 0 || iIndex > m_items.GetSize())
        return false;
    if (IsTouchScrollEnabled())
        m_scroll.AttachTouchHandler(pControl);
    // Without a manager the child still gets this container as its parent.
    if (m_pManager)
        m_pManager->InitControls(pControl, this);
    else
        pControl->SetManager(nullptr, this, false);
    // A child added to a hidden container is hidden through its inherited visibility, so it
    // matches its parent until the container is shown.
    if (IsVisible())
        NeedUpdate();
    else
        pControl->SetInternVisible(false);
    return m_items.InsertAt(iIndex, pControl);
}

void CContainerUI::DestroyChild(CControlUI* pControl)
{
    // With auto-destroy off, a removed child is only unlinked, and the caller keeps ownership of
    // it.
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
    // A control that is not a child returns false and is neither detached nor destroyed.
    const int index = m_items.Find(pControl);
    if (index < 0)
        return false;
    if (IsTouchScrollEnabled())
        m_scroll.DetachTouchHandler(pControl);
    NeedUpdate();
    // Unlinked before it is destroyed, so that its destructor never finds itself among the children.
    m_items.Remove(index);
    DestroyChild(pControl);
    return true;
}

bool CContainerUI::RemoveAt(int iIndex)
{
    // A null slot returns false and leaves the list as it is.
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
        // Every child is detached from touch scrolling before it is destroyed, the same as in
        // Remove.
        if (IsTouchScrollEnabled())
            m_scroll.DetachTouchHandler(pControl);
        DestroyChild(pControl);
    }
    NeedUpdate();
}

void CContainerUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit)
{
    // Children always get this container as their parent, whatever pParent is; the bars are
    // attached next, and the container's own manager is set last.
    for (int i = 0; i < m_items.GetSize(); ++i)
        static_cast<CControlUI*>(m_items[i])->SetManager(pManager, this, bInit);
    m_scroll.AttachBars(pManager, bInit);
    CControlUI::SetManager(pManager, pParent, bInit);
}

void CContainerUI::SetPos(RECT rc, bool bPixels)
{
    // Size handlers (the container's own and its children's) may take the container away.
    const CAliveToken alive = AliveToken();
    CControlUI::SetPos(rc, bPixels);
    if (!alive.IsAlive() || m_items.IsEmpty())
        return;
    // For example, with item (0,0,200,100), inset 10 on every side and a child padding of left 5,
    // the client area is (10,10,190,90) and the child gets (15,10,190,90).
    RECT rcClient = {m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top,
                     m_rcItem.right - m_rcInset.right, m_rcItem.bottom - m_rcInset.bottom};
    for (int i = 0; i < m_items.GetSize(); ++i)
    {
        auto* pControl = static_cast<CControlUI*>(m_items[i]);
        if (!pControl->IsVisible())
            continue;
        if (pControl->IsFloat())
        {
            // SetFloatPos is virtual, so a derived layout places floating children its own way.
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
    // A negative fixed offset anchors to the right or bottom edge; for example, R=(0,0,300,200),
    // cx=-10 and w=50 give left 240 and right 290.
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
        // A zero recorded parent width means no size was recorded yet; then only the current size
        // is stored and the rectangle stays as computed.
        if (rel.szParent.cx != 0)
        {
            // For example, a recorded width of 200 that is now 300 gives dx=100; a 50 percent move
            // shifts left by 50, and a 100 percent zoom adds 100 to the width.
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
    // Only SetVisible skips an unchanged value; SetInternVisible always passes the state on to the
    // children.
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
    // The bars follow the container's mouse setting.
    m_scroll.SetBarsMouseEnabled(bEnable);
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
        // With the hit-test flag, pData must point to a POINT; a point outside the item rectangle
        // finds nothing.
        if (!::PtInRect(&m_rcItem, *static_cast<LPPOINT>(pData)))
            return nullptr;
        // With mouse children off, only a bar or the container itself can answer a hit test.
        if (!m_bMouseChildEnabled)
        {
            CControlUI* pResult = m_scroll.FindInBars(Proc, pData, uFlags);
            return pResult ? pResult : CControlUI::FindControl(Proc, pData, uFlags);
        }
    }
    if (CControlUI* pResult = m_scroll.FindInBars(Proc, pData, uFlags))
        return pResult;
    if ((uFlags & FINDFLAG_ME_FIRST) != 0)
    {
        if (CControlUI* pResult = CControlUI::FindControl(Proc, pData, uFlags))
            return pResult;
    }
    // Hit-test answers from non-floating children count only inside the inset area less the
    // visible bars, so a point on a bar or in the inset never hits a child that reaches there.
    const RECT rcInner = m_scroll.LessShownBars(Shrink(m_rcItem, m_rcInset));
    const int count = m_items.GetSize();
    for (int n = 0; n < count; ++n)
    {
        // FINDFLAG_TOP_FIRST walks the children from last to first.
        const int i = (uFlags & FINDFLAG_TOP_FIRST) != 0 ? count - 1 - n : n;
        auto* pChild = static_cast<CControlUI*>(m_items[i]);
        CControlUI* pResult = pChild->FindControl(Proc, pData, uFlags);
        if (!pResult)
            continue;
        if ((uFlags & FINDFLAG_HITTEST) == 0 || pResult->IsFloat() ||
            ::PtInRect(&rcInner, *static_cast<LPPOINT>(pData)))
            return pResult;
    }
    // Without FINDFLAG_ME_FIRST the container itself is asked last, after every child has failed.
    if ((uFlags & FINDFLAG_ME_FIRST) == 0)
        return CControlUI::FindControl(Proc, pData, uFlags);
    return nullptr;
}

void CContainerUI::DoEvent(TEventUI& event)
{
    if (ForwardMouseWhenDisabled(event))
        return;
    if (event.Type == UIEVT_SETFOCUS || event.Type == UIEVT_KILLFOCUS)
    {
        // The focus state is kept even when no repaint follows, since only a tab-stop container
        // repaints for it.
        m_bFocused = event.Type == UIEVT_SETFOCUS;
        if (IsSupportTabStop())
            Invalidate();
        return;
    }
    // Key and wheel steps are offered to the scroll part before the fling timer and the base
    // handling; an untaken wheel step falls through to CControlUI::DoEvent.
    if (m_scroll.TakeStepEvent(event))
        return;
    if (event.Type == UIEVT_TIMER && event.wParam == TOUCH_SCROLL_TIMER_ID)
    {
        m_scroll.FlingStep();
        return;
    }
    CControlUI::DoEvent(event);
}

void CContainerUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName || !pstrValue)
        return;
    using C = CContainerUI;
    // The rule table is a function-local static, built on the first call and shared by every
    // container.
    static const TAttributeRule<C> kRules[] = {
        {L"inset", [](C& c, LPCWSTR v) { c.SetInset(ParseRect(v)); }},
        {L"outline", [](C& c, LPCWSTR v) { c.EnableOutlineFocus(ParseBool(v)); }},
        {L"mousechild", [](C& c, LPCWSTR v) { c.SetMouseChildEnabled(ParseBool(v)); }},
        {L"childpadding", [](C& c, LPCWSTR v) { c.SetChildPadding(_wtoi(v)); }},
        {L"vscrollbar", [](C& c, LPCWSTR v) { c.m_scroll.ApplyVerticalBarAttribute(ParseBool(v)); }},
        {L"vscrollbarstyle", [](C& c, LPCWSTR v) { c.m_scroll.ApplyBarStyle(true, v); }},
        {L"hscrollbar",
         [](C& c, LPCWSTR v) { c.EnableScrollBar(c.m_scroll.VerticalBar() != nullptr, ParseBool(v)); }},
        {L"hscrollbarstyle", [](C& c, LPCWSTR v) { c.m_scroll.ApplyBarStyle(false, v); }},
        {L"floatvscrollbar", [](C& c, LPCWSTR v) { c.SetVScrollBarFloat(ParseBool(v)); }},
        {L"touchmode", [](C& c, LPCWSTR v) { c.SetIsTouchMode(ParseBool(v)); }},
        {L"touchscroll", [](C& c, LPCWSTR v) { c.SetIsTouchScrollEnabled(ParseBool(v)); }},
    };
    // A name the table does not know goes on to the control's own attributes.
    if (!ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        CControlUI::SetAttribute(pstrName, pstrValue);
}

void CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    RECT rcTemp = {};
    if (!::IntersectRect(&rcTemp, &rcPaint, &m_rcItem))
        return;
    CRenderClip clip;
    CRenderClip::GenerateClip(hDC, rcTemp, clip);
    // Painting order is the container's own look, then the children, then the bars, then the focus
    // frame, so the bars always lie over the children.
    CControlUI::DoPaint(hDC, rcPaint);
    PaintItems(hDC, rcPaint);
    m_scroll.PaintBars(hDC, rcPaint);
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
    // In touch mode the bars lie over the children.
    RECT rcChildArea = Shrink(m_rcItem, m_rcInset);
    if (!m_scroll.IsTouchMode())
        rcChildArea = m_scroll.LessShownBars(rcChildArea);
    const int count = m_items.GetSize();
    auto childAt = [&](int n) { return static_cast<CControlUI*>(m_items[bLastFirst ? count - 1 - n : n]); };
    RECT rcInside = {};
    // When the paint rectangle misses the child area, only floating children can show, since they
    // may lie in the inset or over the bars; they still must meet the item rectangle.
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
            // pOnTop is skipped here so that it is painted once, after the others.
            if (pControl == pOnTop || !pControl->IsVisible() || !Meets(rcPaint, pControl->GetPos()))
                continue;
            if (pControl->IsFloat())
            {
                if (!Meets(m_rcItem, pControl->GetPos()))
                    continue;
                // A floating child is painted between UseOldClipBegin and UseOldClipEnd rather
                // than under the child-area clip, so it can show outside the client area.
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
    // The inset is stored in pixels; without bPixels it is converted to logical units.
    return bPixels ? m_rcInset : CHighDpi::ToLogic(m_rcInset);
}

void CContainerUI::SetInset(RECT rcInset, bool bPixels)
{
    // The comparison is made after conversion to pixels, so setting an unchanged inset causes no
    // layout.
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
    // Without a manager there is nothing to search, and the result is null.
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
    // Touch mode is set up after the base initialization.
    if (m_scroll.IsTouchMode())
        m_scroll.InitTouchMode();
}

int CContainerUI::FindSelectable(int iIndex, bool bForward) const
{
    const int count = GetCount();
    if (count == 0)
        return -1;
    // An out-of-range index is clamped; for example, with 5 items, index 9 becomes 4 and -3
    // becomes 0.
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
    // When nothing at or before the index is selectable, the search runs forward from 0, so the
    // nearest selectable item after the index is returned; for example, with only item 3
    // selectable, a backward search from 1 returns 3, and -1 comes back only when no item is
    // selectable.
    return FindSelectable(0, true);
}

// --- scrolling, forwarded to the part that owns it -----------------------------------------------------

void CContainerUI::SetVScrollBarFloat(bool bFloat)
{
    m_scroll.SetVerticalFloat(bFloat);
}

void CContainerUI::ShowVScrollBar(bool bShow)
{
    m_scroll.ShowVertical(bShow);
}

void CContainerUI::SetIsTouchMode(bool bTouchMode)
{
    m_scroll.SetTouchMode(bTouchMode);
}

bool CContainerUI::IsTouchMode() const
{
    return m_scroll.IsTouchMode();
}

void CContainerUI::SetIsTouchScrollEnabled(bool bEnable)
{
    m_scroll.SetTouchScroll(bEnable);
}

bool CContainerUI::IsTouchScrollEnabled() const
{
    return m_scroll.IsTouchScrollEnabled();
}

SIZE CContainerUI::GetScrollPos(bool bPixels) const
{
    const SIZE sz = m_scroll.Pos();
    // The scroll part works in pixels; without bPixels the answer is converted to logical units.
    return bPixels ? sz : CHighDpi::ToLogic(sz);
}

SIZE CContainerUI::GetScrollRange(bool bPixels) const
{
    const SIZE sz = m_scroll.Range();
    return bPixels ? sz : CHighDpi::ToLogic(sz);
}

void CContainerUI::SetScrollPos(SIZE szPos, bool bPixels)
{
    // A logical position is converted to pixels before the bars are moved.
    m_scroll.MoveTo(bPixels ? szPos : CHighDpi::ToPixel(szPos));
}

void CContainerUI::LineUp()
{
    // The vertical steps pass true and the horizontal ones false; the Step value chooses the line,
    // page or end step.
    m_scroll.Scroll(true, CContainerScroll::Step::LineBack);
}

void CContainerUI::LineDown()
{
    m_scroll.Scroll(true, CContainerScroll::Step::LineForward);
}

void CContainerUI::PageUp()
{
    m_scroll.Scroll(true, CContainerScroll::Step::PageBack);
}

void CContainerUI::PageDown()
{
    m_scroll.Scroll(true, CContainerScroll::Step::PageForward);
}

void CContainerUI::HomeUp()
{
    m_scroll.Scroll(true, CContainerScroll::Step::Start);
}

void CContainerUI::EndDown()
{
    m_scroll.Scroll(true, CContainerScroll::Step::End);
}

void CContainerUI::LineLeft()
{
    m_scroll.Scroll(false, CContainerScroll::Step::LineBack);
}

void CContainerUI::LineRight()
{
    m_scroll.Scroll(false, CContainerScroll::Step::LineForward);
}

void CContainerUI::PageLeft()
{
    m_scroll.Scroll(false, CContainerScroll::Step::PageBack);
}

void CContainerUI::PageRight()
{
    m_scroll.Scroll(false, CContainerScroll::Step::PageForward);
}

void CContainerUI::HomeLeft()
{
    m_scroll.Scroll(false, CContainerScroll::Step::Start);
}

void CContainerUI::EndRight()
{
    m_scroll.Scroll(false, CContainerScroll::Step::End);
}

void CContainerUI::EnableScrollBar(bool bEnableVertical, bool bEnableHorizontal)
{
    m_scroll.EnableBars(bEnableVertical, bEnableHorizontal);
}

CScrollBarUI* CContainerUI::GetVerticalScrollBar() const
{
    return m_scroll.VerticalBar();
}

CScrollBarUI* CContainerUI::GetHorizontalScrollBar() const
{
    return m_scroll.HorizontalBar();
}

void CContainerUI::ProcessScrollBar(RECT rc, int /*cxRequired*/, int cyRequired)
{
    // cxRequired is not used: only the vertical bar is sized from the content height.
    m_scroll.PlaceBars(rc, cyRequired);
}

} // namespace UiKit
