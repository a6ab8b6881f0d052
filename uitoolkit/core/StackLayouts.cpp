/*
 * Implements the vertical and horizontal stacking layouts on one base, which handles the separator
 * drag and runs a single stacking algorithm for either axis. A press on the separator band copies
 * m_rcItem into m_rcNewPos, and each mouse move edits m_rcNewPos through DragTo. The button up
 * commits it to m_rcItem and asks the parent to lay out again; until then preview mode paints the
 * pending band in post-paint, while immediate mode commits every move at once. Each subclass's
 * SetPos places the layout itself and then calls StackChildren, which sizes the children in one
 * pass, positions them in a second and reports the needed extent to the scroll bars. Alive tokens
 * are checked after every call that can run handlers, since those may destroy the layout.
 */
#include "uitoolkit/core/StackLayouts.h"

#include "uitoolkit/core/AttributeTable.h"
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

    // Example: 100 free pixels for 3 children gives each 33 and the last 34, so the shares add up
    // exactly. Negative free space gives 0 to all, and with no stretch children both stay 0
    // without dividing.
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
    // Returned by reference so DragTo can move an edge of its rectangle in place.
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
    // A separator band makes the layout ask for cursor handling, and then it reports no tab stop
    // even when it supports one.
    if (IsEnabled() && m_iSepSize != 0)
        return CTRLFLAG_SETCURSOR;
    return IsEnabled() && IsSupportTabStop() ? CTRLFLAG_TABSTOP : 0;
}

void CSeparatedLayoutUI::SetSepImmMode(bool bImmediately)
{
    if (m_bImmMode == bImmediately)
        return;
    // DoEvent unregisters the post-paint hook on button up only in preview mode, so leaving
    // preview mode during a drag must unregister it here.
    if (m_press.IsHeld() && !m_bImmMode && m_pManager)
        m_pManager->RemovePostPaint(this);
    m_bImmMode = bImmediately;
}

bool CSeparatedLayoutUI::IsSepImmMode() const
{
    return m_bImmMode;
}

RECT CSeparatedLayoutUI::GetThumbRect(bool bUseNew) const
{
    // The pending rectangle is used only while a drag is held and the caller asks for it;
    // otherwise the committed one.
    return SeparatorBand(bUseNew && m_press.IsHeld() ? m_rcNewPos : m_rcItem, m_iSepSize, m_bAlongX);
}

bool CSeparatedLayoutUI::DragTo(POINT pt)
{
    const int d = m_press.Step(pt, m_bAlongX);
    m_press.MoveAnchor(pt);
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
    // A step is dropped while the pointer lies behind the band in its direction. With high 200 and
    // size 4, a step down with the pointer at 190 is ignored (below 196), and so is a step up at
    // 205 (beyond 200), so the edge waits for the pointer to return to the band.
    if (atHigh ? ((d > 0 && at < high - s) || (d < 0 && at > high)) : ((d > 0 && at < low) || (d < 0 && at > low - s)))
        return false;
    LONG& edge = atHigh ? high : low;
    edge += d;
    auto limitTo = [&](int size) { edge = atHigh ? low + size : high - size; };
    // A move that reaches a limit snaps to it, unless the size already sat at that limit, in which
    // case the move is dropped. With minimum 50, a size of 60 shrunk by 15 ends at 50, and a
    // further shrink is ignored.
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
    const bool captured = m_press.IsHeld();
    // The committed band is what a press, the cursor and the invalidated area test against.
    const RECT band = GetThumbRect(false);
    if (event.Type == UIEVT_BUTTONDOWN && IsEnabled() && ::PtInRect(&band, event.ptMouse))
    {
        m_press.Begin(event.ptMouse);
        // The drag starts from the current rectangle; in preview mode post-paint is registered so
        // DoPostPaint can draw the pending band.
        m_rcNewPos = m_rcItem;
        if (!m_bImmMode && m_pManager)
            m_pManager->AddPostPaint(this);
        return;
    }
    if (event.Type == UIEVT_BUTTONUP && m_press.End())
    {
        m_rcItem = m_rcNewPos;
        if (!m_bImmMode && m_pManager)
            m_pManager->RemovePostPaint(this);
        NeedParentUpdate();
        return;
    }
    if (event.Type == UIEVT_MOUSEMOVE && captured)
    {
        // The invalid area covers the pending band before and after the move and also the
        // committed band, so the old preview is erased as the new one is drawn; immediate mode
        // lays out again instead.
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
    if (m_press.IsHeld() && !m_bImmMode)
        CRenderEngine::DrawColor(hDC, GetThumbRect(true), kSeparatorPreviewColor);
}

// --- stacking ------------------------------------------------------------------------------------------

namespace
{

// One layout axis: `main` is the one the children follow (y for the vertical layout, x for the
// horizontal one), `cross` the other.
struct TStackAxis
{
    bool alongX;

    int Main(SIZE sz) const { return alongX ? sz.cx : sz.cy; }
    int Cross(SIZE sz) const { return alongX ? sz.cy : sz.cx; }
    SIZE Size(int main, int cross) const { return alongX ? SIZE{main, cross} : SIZE{cross, main}; }
    LONG MainLow(const RECT& rc) const { return alongX ? rc.left : rc.top; }
    LONG MainHigh(const RECT& rc) const { return alongX ? rc.right : rc.bottom; }
    LONG CrossLow(const RECT& rc) const { return alongX ? rc.top : rc.left; }
    LONG CrossHigh(const RECT& rc) const { return alongX ? rc.bottom : rc.right; }
    RECT Rect(int mainLow, int mainHigh, int crossLow, int crossHigh) const
    {
        return alongX ? RECT{mainLow, crossLow, mainHigh, crossHigh}
                      : RECT{crossLow, mainLow, crossHigh, mainHigh};
    }
    int MainFixed(const CControlUI* c) const
    {
        return alongX ? c->GetFixedWidth(true) : c->GetFixedHeight(true);
    }
    int CrossFixed(const CControlUI* c) const
    {
        return alongX ? c->GetFixedHeight(true) : c->GetFixedWidth(true);
    }
    int ClampMain(int v, const CControlUI* c) const
    {
        return alongX ? Clamp(v, c->GetMinWidth(true), c->GetMaxWidth(true))
                      : Clamp(v, c->GetMinHeight(true), c->GetMaxHeight(true));
    }
    int ClampCross(int v, const CControlUI* c) const
    {
        return alongX ? Clamp(v, c->GetMinHeight(true), c->GetMaxHeight(true))
                      : Clamp(v, c->GetMinWidth(true), c->GetMaxWidth(true));
    }
};

} // namespace

void CSeparatedLayoutUI::StackChildren(int align)
{
    const TStackAxis axis{m_bAlongX};
    RECT rc = Shrink(m_rcItem, m_rcInset);
    const RECT rcClient = m_scroll.LessShownBars(rc);
    if (m_items.IsEmpty())
    {
        // An empty horizontal layout hands its bars the area within the inset only, as it always did.
        ProcessScrollBar(m_bAlongX ? rc : rcClient, 0, 0);
        return;
    }
    rc = rcClient;
    // The horizontal bar scrolls along x: along the main axis of the horizontal layout, across the rows
    // of the vertical one, which then reach its range further. Nothing scrolls across a horizontal layout.
    const int hRange = m_scroll.Range().cx;
    const SIZE scrollPos = m_scroll.Pos();
    const int hPos = scrollPos.cx;
    const int vPos = scrollPos.cy;
    const int mainScroll = m_bAlongX ? hPos : vPos;
    const int crossRange = m_bAlongX ? 0 : hRange;
    const int crossScroll = m_bAlongX ? 0 : hPos;
    // The width is widened by the horizontal range, so children are measured over the whole
    // scrollable width: a client 300 wide with range 200 offers 500.
    const SIZE available = {rc.right - rc.left + hRange, rc.bottom - rc.top};
    const int availableMain = axis.Main(available);
    const int availableCross = axis.Cross(available);

    int stretchCount = 0;
    int fixedTotal = 0;
    int placed = 0;
    // First pass: a child whose estimate along the axis is 0 stretches and adds only its padding;
    // every other child adds its clamped size and its padding.
    for (int i = 0; i < m_items.GetSize(); ++i)
    {
        auto* pControl = static_cast<CControlUI*>(m_items[i]);
        if (!IsPlaced(pControl))
            continue;
        const RECT padding = pControl->GetPadding(true);
        int main = axis.Main(pControl->EstimateSize(available));
        if (main == 0)
            ++stretchCount;
        else
            main = axis.ClampMain(main, pControl);
        fixedTotal += axis.MainLow(padding) + axis.MainHigh(padding) + main;
        ++placed;
    }
    // One gap between each pair of placed children: three children with child padding 5 add 10.
    fixedTotal += (placed - 1) * m_iChildPadding;
    const StretchShares shares(availableMain - fixedTotal, stretchCount);

    // Size events of the children run handlers, which may take this layout away.
    const CAliveToken alive = AliveToken();
    // The cursor starts scrolled back by the position along the axis, so scrolling shifts every
    // child together.
    int cursor = axis.MainLow(rc) - mainScroll;
    const int crossLow = axis.CrossLow(rc);
    const int crossExtent = axis.CrossHigh(rc) - crossLow + crossRange;
    // In this pass each estimate is offered only the space still free after the children before
    // it.
    int remaining = availableMain;
    int needed = 0;
    int stretchSeen = 0;
    for (int i = 0; i < m_items.GetSize(); ++i)
    {
        auto* pControl = static_cast<CControlUI*>(m_items[i]);
        if (!pControl->IsVisible())
            continue;
        // Floating children are placed by SetFloatPos and take no space in the stack.
        if (pControl->IsFloat())
        {
            SetFloatPos(i);
            if (!alive.IsAlive())
                return;
            continue;
        }
        const RECT padding = pControl->GetPadding(true);
        const int padMainLow = axis.MainLow(padding);
        const int padMainHigh = axis.MainHigh(padding);
        const int padCrossLow = axis.CrossLow(padding);
        const int padCrossHigh = axis.CrossHigh(padding);
        remaining -= padMainLow;
        int main = axis.Main(pControl->EstimateSize(axis.Size(remaining, availableCross)));
        if (main == 0)
        {
            ++stretchSeen;
            // The last stretch child takes lastShare, which absorbs the remainder of the division.
            main = stretchSeen == stretchCount ? std::max(0, shares.lastShare) : shares.share;
        }
        // Clamping comes after the share, so a child held by its minimum or maximum can make the
        // stack longer or shorter than the space.
        main = axis.ClampMain(main, pControl);
        // Across, the child's fixed size, not its estimate: a control that measures its text still
        // spans the layout (a button in a toolbar row is as tall as the row).
        int cross = axis.CrossFixed(pControl);
        cross = std::max(0, cross != 0 ? cross : availableCross - padCrossLow - padCrossHigh);
        cross = axis.ClampCross(cross, pControl);

        // Alignment example with an extent of 100, no padding and a child 40 across: 0 starts it
        // at crossLow, 1 adds 30 and 2 puts it at crossLow + 60, each less the horizontal scroll
        // position.
        int crossStart = crossLow + padCrossLow - crossScroll;
        if (align == 1)
            crossStart += (crossExtent - padCrossLow - padCrossHigh - cross) / 2;
        else if (align == 2)
            crossStart = crossLow + crossExtent - crossScroll - padCrossHigh - cross;
        const int mainStart = cursor + padMainLow;
        pControl->SetPos(axis.Rect(mainStart, mainStart + main, crossStart, crossStart + cross), true);
        if (!alive.IsAlive())
            return;

        cursor += padMainLow + main + padMainHigh + m_iChildPadding;
        // needed counts the children and their padding but not the gaps, which required adds once
        // per pair.
        needed += padMainLow + main + padMainHigh;
        remaining -= main + padMainHigh + m_iChildPadding;
    }
    const int required = needed + m_iChildPadding * (placed - 1);
    // The extent goes to the width for the horizontal layout and to the height for the vertical
    // one; the other is 0.
    ProcessScrollBar(rc, m_bAlongX ? required : 0, m_bAlongX ? 0 : required);
    AfterSetPos();
}

// --- attributes of both ---------------------------------------------------------------------------------

namespace
{

template <class L> void SetSepImm(L& layout, LPCWSTR value)
{
    layout.SetSepImmMode(ParseBool(value));
}

// The alignment named by the value, in the order of the alignments 0, 1, 2; any other text is ignored.
using AlignNames = LPCWSTR[3];
constexpr AlignNames kVerticalAligns = {L"left", L"center", L"right"};
constexpr AlignNames kHorizontalAligns = {L"top", L"center", L"bottom"};

// Matching is exact and case-sensitive. The index becomes the enum value, which works because both
// alignment enums number their members 0, 1, 2 in the same order as the name lists.
template <class L, const AlignNames& Names> void SetAlignNamed(L& layout, LPCWSTR value)
{
    using Align = decltype(layout.GetAlign());
    for (int i = 0; i < 3; ++i)
        if (wcscmp(value, Names[i]) == 0)
        {
            layout.SetAlign(static_cast<Align>(i));
            return;
        }
}

} // namespace

// --- vertical ------------------------------------------------------------------------------------------

CVerticalLayoutUI::CVerticalLayoutUI() : CSeparatedLayoutUI(false) {}

LPCWSTR CVerticalLayoutUI::GetClass() const
{
    return L"VerticalLayoutUI";
}

LPVOID CVerticalLayoutUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kVerticalLayout) == 0)
        return static_cast<CVerticalLayoutUI*>(this);
    return CContainerUI::GetInterface(pstrName);
}

// The token keeps the children from being stacked when handlers run by the base SetPos have
// destroyed the layout.
void CVerticalLayoutUI::SetPos(RECT rc, bool bPixels)
{
    const CAliveToken alive = AliveToken();
    CControlUI::SetPos(rc, bPixels);
    if (alive.IsAlive())
        StackChildren(static_cast<int>(m_align));
}

void CVerticalLayoutUI::SetAlign(VL_ALIGN align)
{
    // An unchanged alignment asks for no relayout.
    if (m_align == align)
        return;
    m_align = align;
    NeedUpdate();
}

VL_ALIGN CVerticalLayoutUI::GetAlign() const
{
    return m_align;
}

// Only stores the size: nothing is laid out or repainted here, and the sign picks the edge DragTo
// moves.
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
    // A null name or value is dropped without reaching the container.
    if (!pstrName || !pstrValue)
        return;
    using V = CVerticalLayoutUI;
    // A non-numeric sepheight reads as 0, which turns the band off.
    static const TAttributeRule<V> kRules[] = {
        {L"sepheight", [](V& c, LPCWSTR v) { c.SetSepHeight(_wtoi(v)); }},
        {L"sepimm", SetSepImm<V>},
        {L"align", SetAlignNamed<V, kVerticalAligns>},
    };
    // Names not in the table go on to the container's attributes.
    if (!ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        CContainerUI::SetAttribute(pstrName, pstrValue);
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
    if (pstrName && wcscmp(pstrName, UiInterface::kHorizontalLayout) == 0)
        return static_cast<CHorizontalLayoutUI*>(this);
    return CContainerUI::GetInterface(pstrName);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool bPixels)
{
    const CAliveToken alive = AliveToken();
    CControlUI::SetPos(rc, bPixels);
    if (alive.IsAlive())
        StackChildren(static_cast<int>(m_align));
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

// Like SetSepHeight: the size is only stored, and the sign picks the dragged edge.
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
    if (!pstrName || !pstrValue)
        return;
    using H = CHorizontalLayoutUI;
    // Across a horizontal layout the alignment attribute is valign, with top, center and bottom,
    // where the vertical layout uses align.
    static const TAttributeRule<H> kRules[] = {
        {L"sepwidth", [](H& c, LPCWSTR v) { c.SetSepWidth(_wtoi(v)); }},
        {L"sepimm", SetSepImm<H>},
        {L"valign", SetAlignNamed<H, kHorizontalAligns>},
    };
    if (!ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        CContainerUI::SetAttribute(pstrName, pstrValue);
}

} // namespace UiKit
