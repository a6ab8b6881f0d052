/*
 * Implements a scroll bar control with two end buttons, a thumb, a rail image and a background.
 * The bar either drives the container set as its owner or keeps a position of its own. Range,
 * position and line size are stored in pixels, and their setters and the show-button setters call
 * SetPos, which re-lays the button and thumb rectangles from the bar's length, thickness, range
 * and position. A press starts a repeat timer: OnPress acts once, mouse moves during a thumb drag
 * only record an offset, and OnTimer applies that offset or repeats the line or page step until
 * button up kills the timer. A bar without owner changes its own position and sends a scroll
 * notification.
 */
#include "uitoolkit/core/ScrollBarUI.h"

#include "uitoolkit/core/AttributeTable.h"
#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/ContainerUI.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/RenderEngine.h"

#include <algorithm>

namespace UiKit
{

namespace
{

// Repeat timer period. Together with kRepeatStartTicks, held buttons and track presses repeat from
// the sixth tick, about 180 ms after the press, then every 30 ms.
const UINT kRepeatPeriodMs = 30;
const int kRepeatStartTicks = 5;
// Colour of the outline drawn around a part that has no image to draw.
const DWORD kOutlineColor = 0x85E4FF;
// In logical units; converted to pixels wherever it is applied.
const int kDefaultThickness = 16;

bool IsEmptyRect(const RECT& rc)
{
    // Zero or negative extent on either axis, as LayOutParts leaves the thumb when there is no
    // room for it.
    return rc.right <= rc.left || rc.bottom <= rc.top;
}

CScrollBarUI::ImageState StateImage(UINT state)
{
    // When several bits are set, disabled wins over pushed, and pushed wins over hot.
    if (state & CTRLSTATE_DISABLED)
        return CScrollBarUI::ImageDisabled;
    if (state & CTRLSTATE_PUSHED)
        return CScrollBarUI::ImagePushed;
    if (state & CTRLSTATE_HOT)
        return CScrollBarUI::ImageHot;
    return CScrollBarUI::ImageNormal;
}

void SetBit(UINT& state, UINT bit, bool on)
{
    state = on ? (state | bit) : (state & ~bit);
}

} // namespace

CScrollBarUI::CScrollBarUI()
{
    // A new bar is vertical, so its default thickness goes to the fixed width.
    m_cxyFixed.cx = CHighDpi::ToPixel(kDefaultThickness);
}

LPCWSTR CScrollBarUI::GetClass() const
{
    return L"ScrollBarUI";
}

LPVOID CScrollBarUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kScrollBar) == 0)
        return this;
    return CControlUI::GetInterface(pstrName);
}

CContainerUI* CScrollBarUI::GetOwner() const
{
    return m_pOwner;
}

void CScrollBarUI::SetOwner(CContainerUI* pOwner)
{
    m_pOwner = pOwner;
}

bool CScrollBarUI::IsHorizontal() const
{
    return m_bHorizontal;
}

void CScrollBarUI::SetHorizontal(bool bHorizontal)
{
    if (m_bHorizontal == bHorizontal)
        return;
    m_bHorizontal = bHorizontal;
    // The default thickness moves to the new cross axis only if that axis has no fixed size yet;
    // an explicitly set size is kept as it is.
    if (m_bHorizontal && m_cxyFixed.cy == 0)
    {
        m_cxyFixed.cx = 0;
        m_cxyFixed.cy = CHighDpi::ToPixel(kDefaultThickness);
    }
    else if (!m_bHorizontal && m_cxyFixed.cx == 0)
    {
        m_cxyFixed.cy = 0;
        m_cxyFixed.cx = CHighDpi::ToPixel(kDefaultThickness);
    }
    if (m_pOwner)
        m_pOwner->NeedUpdate();
    else
        NeedParentUpdate();
}

int CScrollBarUI::GetScrollRange(bool bPixels) const
{
    return bPixels ? m_nRange : CHighDpi::ToLogic(m_nRange);
}

void CScrollBarUI::SetScrollRange(int nRange, bool bPixels)
{
    if (!bPixels)
        nRange = CHighDpi::ToPixel(nRange);
    // The comparison uses the unclamped value. A negative range is then stored as 0, and the
    // position is pulled back inside the new range: position 300 with a new range of 200 becomes
    // 200.
    if (m_nRange == nRange)
        return;
    m_nRange = std::max(nRange, 0);
    m_nScrollPos = std::min(m_nScrollPos, m_nRange);
    SetPos(m_rcItem, true);
}

int CScrollBarUI::GetScrollPos(bool bPixels) const
{
    return bPixels ? m_nScrollPos : CHighDpi::ToLogic(m_nScrollPos);
}

void CScrollBarUI::SetScrollPos(int nPos, bool bPixels)
{
    if (!bPixels)
        nPos = CHighDpi::ToPixel(nPos);
    if (m_nScrollPos == nPos)
        return;
    // The position is kept within 0..range in pixels.
    m_nScrollPos = std::max(0, std::min(nPos, m_nRange));
    SetPos(m_rcItem, true);
}

int CScrollBarUI::GetLineSize(bool bPixels) const
{
    return bPixels ? m_nLineSize : CHighDpi::ToLogic(m_nLineSize);
}

void CScrollBarUI::SetLineSize(int nSize, bool bPixels)
{
    // The value is stored as given, after conversion to pixels, with no clamping.
    m_nLineSize = bPixels ? nSize : CHighDpi::ToPixel(nSize);
}

bool CScrollBarUI::GetShowButton1() const
{
    return m_bShowButton1;
}

void CScrollBarUI::SetShowButton1(bool bShow)
{
    m_bShowButton1 = bShow;
    SetPos(m_rcItem, true);
}

bool CScrollBarUI::GetShowButton2() const
{
    return m_bShowButton2;
}

void CScrollBarUI::SetShowButton2(bool bShow)
{
    m_bShowButton2 = bShow;
    SetPos(m_rcItem, true);
}

bool CScrollBarUI::IsShown() const
{
    return m_bShow;
}

void CScrollBarUI::SetShow(bool bShow)
{
    if (m_bShow == bShow)
        return;
    m_bShow = bShow;
    NeedUpdate();
}

bool CScrollBarUI::IsNeeded() const
{
    return m_bNeeded;
}

void CScrollBarUI::SetNeeded(bool bNeeded)
{
    m_bNeeded = bNeeded;
}

const RECT& CScrollBarUI::GetButton1Rect() const
{
    return m_rcButton1;
}

const RECT& CScrollBarUI::GetButton2Rect() const
{
    return m_rcButton2;
}

const RECT& CScrollBarUI::GetThumbRect() const
{
    return m_rcThumb;
}

UINT CScrollBarUI::GetButton1State() const
{
    return m_uButton1State;
}

UINT CScrollBarUI::GetButton2State() const
{
    return m_uButton2State;
}

UINT CScrollBarUI::GetThumbState() const
{
    return m_uThumbState;
}

LPCWSTR CScrollBarUI::GetPartImage(Part part, ImageState state) const
{
    return m_images[part][state].GetData();
}

void CScrollBarUI::SetPartImage(Part part, ImageState state, LPCWSTR pStrImage)
{
    // A null image is stored as an empty string, which DrawPartImage treats as no image for that
    // state.
    m_images[part][state] = pStrImage ? pStrImage : L"";
    Invalidate();
}

void CScrollBarUI::SetVisible(bool bVisible)
{
    if (m_bVisible == bVisible)
        return;
    // Only the flag is set and focus dropped; no layout or parent update is requested here.
    m_bVisible = bVisible;
    m_bFocused = false;
}

void CScrollBarUI::SetEnabled(bool bEnable)
{
    CControlUI::SetEnabled(bEnable);
    // Disabling also clears the hot and pushed bits of all three parts, so none of them stays
    // highlighted or pushed.
    if (!IsEnabled())
    {
        m_uButton1State = 0;
        m_uButton2State = 0;
        m_uThumbState = 0;
    }
}

void CScrollBarUI::SetFocus()
{
    if (m_pOwner)
        m_pOwner->SetFocus();
    else
        CControlUI::SetFocus();
}

// Geometry along the bar: the vertical bar's y, or the horizontal bar's x.
int CScrollBarUI::Along(POINT pt) const
{
    return m_bHorizontal ? pt.x : pt.y;
}

int CScrollBarUI::Start(const RECT& rc) const
{
    return m_bHorizontal ? rc.left : rc.top;
}

int CScrollBarUI::End(const RECT& rc) const
{
    return m_bHorizontal ? rc.right : rc.bottom;
}

void CScrollBarUI::SetPos(RECT rc, bool bPixels)
{
    CControlUI::SetPos(rc, bPixels);
    LayOutParts();
}

void CScrollBarUI::LayOutParts()
{
    const RECT& r = m_rcItem;
    // Along the bar: start s and end e; across: a and a + B.
    const int s = Start(r);
    const int e = End(r);
    const int a = m_bHorizontal ? r.top : r.left;
    const int L = e - s;
    // B, the thickness across the bar, is also each shown button's length and the thumb's minimum
    // length. A is the track left between the buttons.
    const int B = m_bHorizontal ? m_cxyFixed.cy : m_cxyFixed.cx;
    int A = L;
    if (m_bShowButton1)
        A -= B;
    if (m_bShowButton2)
        A -= B;
    // make spans from..to along the bar and the full thickness across. collapsed is a zero-sized
    // rectangle at one end, so a hidden button still marks where the track begins or ends.
    auto make = [this, a, B](int from, int to) {
        return m_bHorizontal ? RECT{from, a, to, a + B} : RECT{a, from, a + B, to};
    };
    auto collapsed = [this, a](int at) { return m_bHorizontal ? RECT{at, a, at, a} : RECT{a, at, a, at}; };

    // When there is no room for a thumb, each shown button gets at most half the length and the
    // thumb is left empty. For example, a 24-pixel bar with 16-pixel thickness gets two 12-pixel
    // buttons.
    if (B >= A)
    {
        const int button = std::min(L / 2, B);
        m_rcButton1 = m_bShowButton1 ? make(s, s + button) : collapsed(s);
        m_rcButton2 = m_bShowButton2 ? make(e - button, e) : collapsed(e);
        m_rcThumb = RECT{0, 0, 0, 0};
        return;
    }
    m_rcButton1 = m_bShowButton1 ? make(s, s + B) : collapsed(s);
    m_rcButton2 = m_bShowButton2 ? make(e - B, e) : collapsed(e);
    const int after1 = End(m_rcButton1);
    const int before2 = Start(m_rcButton2);
    // With nothing to scroll, the thumb fills the whole track; SetScrollRange never stores a
    // negative range.
    if (m_nRange <= 0)
    {
        m_rcThumb = make(after1, before2);
        return;
    }
    // Thumb length is the track scaled by length over length plus range, but never less than B;
    // 64-bit products keep large values from overflowing. Take a vertical bar spanning 0..200 with
    // B 16 and both buttons: A is 168. With range 400 and position 100, T = 200*168/600 = 56 and
    // top = 16 + 112*100/400 = 44, so the thumb spans 44..100. At position 400 it spans 128..184,
    // ending on button 2.
    int T = static_cast<int>(static_cast<long long>(L) * A / (L + m_nRange));
    T = std::max(T, B);
    int top = after1 + static_cast<int>(static_cast<long long>(A - T) * m_nScrollPos / m_nRange);
    int bottom = top + T;
    // A thumb that would pass button 2 is shifted back so that it ends exactly there.
    if (bottom > before2)
    {
        top -= bottom - before2;
        bottom = before2;
    }
    m_rcThumb = make(top, bottom);
}

namespace
{

// Adapts SetPartImage to the attribute-rule signature, with one instance per part and state.
template <CScrollBarUI::Part P, CScrollBarUI::ImageState S>
void SetPartImageRule(CScrollBarUI& bar, LPCWSTR value)
{
    bar.SetPartImage(P, S, value);
}

} // namespace

void CScrollBarUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName || !pstrValue)
        return;
    using B = CScrollBarUI;
    static const TAttributeRule<B> kRules[] = {
        {L"button1normalimage", SetPartImageRule<B::PartButton1, B::ImageNormal>},
        {L"button1hotimage", SetPartImageRule<B::PartButton1, B::ImageHot>},
        {L"button1pushedimage", SetPartImageRule<B::PartButton1, B::ImagePushed>},
        {L"button1disabledimage", SetPartImageRule<B::PartButton1, B::ImageDisabled>},
        {L"button2normalimage", SetPartImageRule<B::PartButton2, B::ImageNormal>},
        {L"button2hotimage", SetPartImageRule<B::PartButton2, B::ImageHot>},
        {L"button2pushedimage", SetPartImageRule<B::PartButton2, B::ImagePushed>},
        {L"button2disabledimage", SetPartImageRule<B::PartButton2, B::ImageDisabled>},
        {L"thumbnormalimage", SetPartImageRule<B::PartThumb, B::ImageNormal>},
        {L"thumbhotimage", SetPartImageRule<B::PartThumb, B::ImageHot>},
        {L"thumbpushedimage", SetPartImageRule<B::PartThumb, B::ImagePushed>},
        {L"thumbdisabledimage", SetPartImageRule<B::PartThumb, B::ImageDisabled>},
        {L"railnormalimage", SetPartImageRule<B::PartRail, B::ImageNormal>},
        {L"railhotimage", SetPartImageRule<B::PartRail, B::ImageHot>},
        {L"railpushedimage", SetPartImageRule<B::PartRail, B::ImagePushed>},
        {L"raildisabledimage", SetPartImageRule<B::PartRail, B::ImageDisabled>},
        {L"bknormalimage", SetPartImageRule<B::PartBk, B::ImageNormal>},
        {L"bkhotimage", SetPartImageRule<B::PartBk, B::ImageHot>},
        {L"bkpushedimage", SetPartImageRule<B::PartBk, B::ImagePushed>},
        {L"bkdisabledimage", SetPartImageRule<B::PartBk, B::ImageDisabled>},
        {L"hor", [](B& c, LPCWSTR v) { c.SetHorizontal(ParseBool(v)); }},
        {L"linesize", [](B& c, LPCWSTR v) { c.SetLineSize(_wtoi(v)); }},
        {L"range", [](B& c, LPCWSTR v) { c.SetScrollRange(_wtoi(v)); }},
        {L"value", [](B& c, LPCWSTR v) { c.SetScrollPos(_wtoi(v)); }},
        {L"showbutton1", [](B& c, LPCWSTR v) { c.SetShowButton1(ParseBool(v)); }},
        {L"showbutton2", [](B& c, LPCWSTR v) { c.SetShowButton2(ParseBool(v)); }},
    };
    // Names not in the table fall through to the base control's attributes.
    if (!ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        CControlUI::SetAttribute(pstrName, pstrValue);
}

// Returns false when no image could be drawn, so that DoPaint draws an outline instead.
bool CScrollBarUI::DrawPartImage(HDC hDC, Part part, UINT state, const RECT* prcPart)
{
    if (prcPart)
    {
        // The dest modifier is relative to the bar's own rectangle and in logical units. For
        // example, a part at 44..100 on a bar whose top is 10 becomes 34..90 before conversion.
        const RECT rel = CHighDpi::ToLogic(RECT{prcPart->left - m_rcItem.left, prcPart->top - m_rcItem.top,
                                                prcPart->right - m_rcItem.left, prcPart->bottom - m_rcItem.top});
        m_sImageModify.SmallFormat(L"dest='%d,%d,%d,%d'", static_cast<int>(rel.left), static_cast<int>(rel.top),
                                   static_cast<int>(rel.right), static_cast<int>(rel.bottom));
    }
    LPCWSTR modify = prcPart ? m_sImageModify.GetData() : nullptr;
    const ImageState chosen = StateImage(state);
    // A state image that fails to draw is emptied so it is not tried again, and the normal image
    // is used instead.
    if (chosen != ImageNormal && !m_images[part][chosen].IsEmpty())
    {
        if (DrawImage(hDC, m_images[part][chosen].GetData(), modify))
            return true;
        m_images[part][chosen].Empty();
    }
    if (m_images[part][ImageNormal].IsEmpty())
        return false;
    if (DrawImage(hDC, m_images[part][ImageNormal].GetData(), modify))
        return true;
    m_images[part][ImageNormal].Empty();
    return false;
}

void CScrollBarUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    // Nothing is painted outside the dirty area, while SetShow(false) is in effect, or while the
    // bar is not needed.
    if (!::IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem) || !m_bShow || !m_bNeeded)
        return;
    const bool enabled = IsEnabled();
    // The thumb's state is also used for the background and the rail, so its disabled bit is
    // refreshed before the background is drawn.
    SetBit(m_uThumbState, CTRLSTATE_DISABLED, !enabled);
    DrawPartImage(hDC, PartBk, m_uThumbState, nullptr);

    const int outline = CHighDpi::ToPixel(2);
    struct
    {
        Part part;
        UINT* state;
        const RECT* rc;
        bool shown;
    } parts[] = {{PartButton1, &m_uButton1State, &m_rcButton1, m_bShowButton1},
                 {PartButton2, &m_uButton2State, &m_rcButton2, m_bShowButton2},
                 {PartThumb, &m_uThumbState, &m_rcThumb, !IsEmptyRect(m_rcThumb)}};
    // Hidden buttons and an empty thumb are skipped. Each drawn part's disabled bit follows the
    // control's enabled state.
    for (auto& p : parts)
    {
        if (!p.shown)
            continue;
        SetBit(*p.state, CTRLSTATE_DISABLED, !enabled);
        if (!DrawPartImage(hDC, p.part, *p.state, p.rc))
            CRenderEngine::DrawRect(hDC, *p.rc, outline, kOutlineColor);
    }
    if (IsEmptyRect(m_rcThumb))
        return;
    // The rail is B long along the bar and centred on the thumb. A vertical thumb at 44..100 with
    // B 16 centres on 72, giving a rail from 64 to 80.
    const int B = m_bHorizontal ? m_cxyFixed.cy : m_cxyFixed.cx;
    RECT rail;
    if (m_bHorizontal)
    {
        const int centre = (m_rcThumb.left + m_rcThumb.right) / 2;
        rail = RECT{centre - B / 2, m_rcThumb.top, centre - B / 2 + B, m_rcThumb.bottom};
    }
    else
    {
        const int centre = (m_rcThumb.top + m_rcThumb.bottom) / 2;
        rail = RECT{m_rcThumb.left, centre - B / 2, m_rcThumb.right, centre - B / 2 + B};
    }
    DrawPartImage(hDC, PartRail, m_uThumbState, &rail);
}

void CScrollBarUI::LineBack()
{
    // With an owner, the container scrolls a line in the bar's direction. Without one, the bar
    // moves its own position by m_nLineSize, and SetScrollPos clamps the result.
    if (m_pOwner)
        m_bHorizontal ? m_pOwner->LineLeft() : m_pOwner->LineUp();
    else
        SetScrollPos(m_nScrollPos - m_nLineSize, true);
}

void CScrollBarUI::LineForward()
{
    if (m_pOwner)
        m_bHorizontal ? m_pOwner->LineRight() : m_pOwner->LineDown();
    else
        SetScrollPos(m_nScrollPos + m_nLineSize, true);
}

void CScrollBarUI::PageBack()
{
    if (m_pOwner)
        m_bHorizontal ? m_pOwner->PageLeft() : m_pOwner->PageUp();
    else
        SetScrollPos(m_nScrollPos - (End(m_rcItem) - Start(m_rcItem)), true);
}

void CScrollBarUI::PageForward()
{
    if (m_pOwner)
        m_bHorizontal ? m_pOwner->PageRight() : m_pOwner->PageDown();
    else
        SetScrollPos(m_nScrollPos + (End(m_rcItem) - Start(m_rcItem)), true);
}

void CScrollBarUI::SendScrollIfOwnerless()
{
    // The notification is sent only by a bar that has no owner but has a manager.
    if (!m_pOwner && m_pManager)
        m_pManager->SendNotify(this, UiNotify::kScroll);
}

void CScrollBarUI::OnPress(POINT pt)
{
    // Scrolling the owner is reported ("listscroll"): its handlers may take the owner, and this bar
    // with it, away.
    const CAliveToken alive = AliveToken();
    // The drag offset and the repeat counter are reset and the timer started before acting, so a
    // held press keeps acting through OnTimer until button up.
    m_nLastScrollOffset = 0;
    m_nScrollRepeatDelay = 0;
    if (m_pManager)
        m_pManager->SetTimer(this, kRepeatTimerId, kRepeatPeriodMs);
    // Hits are tested in this order: the buttons, then the thumb, then the track on either side of
    // the thumb.
    if (::PtInRect(&m_rcButton1, pt))
    {
        m_uButton1State |= CTRLSTATE_PUSHED;
        LineBack();
    }
    else if (::PtInRect(&m_rcButton2, pt))
    {
        m_uButton2State |= CTRLSTATE_PUSHED;
        LineForward();
    }
    else if (::PtInRect(&m_rcThumb, pt))
    {
        // A thumb press only records the starting position; the position changes on later timer
        // ticks.
        m_thumbPress.Begin(pt, CTRLSTATE_PUSHED);
        m_nLastScrollPos = m_nScrollPos;
    }
    else if (Along(pt) < Start(m_rcThumb))
    {
        PageBack();
    }
    else
    {
        PageForward();
    }
    // The notification is skipped if the action above destroyed the bar.
    if (alive.IsAlive())
        SendScrollIfOwnerless();
}

void CScrollBarUI::OnTimer()
{
    const CAliveToken alive = AliveToken();
    ++m_nScrollRepeatDelay;
    // During a thumb drag, every tick applies the offset from the last mouse move to the position
    // saved at press time.
    if (m_thumbPress.IsHeld())
    {
        const int target = m_nLastScrollPos + m_nLastScrollOffset;
        if (m_pOwner)
        {
            SIZE pos = m_pOwner->GetScrollPos(true);
            (m_bHorizontal ? pos.cx : pos.cy) = target;
            m_pOwner->SetScrollPos(pos, true);
            // Setting the owner's position can destroy the bar, so nothing more is touched when
            // that happens.
            if (!alive.IsAlive())
                return;
        }
        else
        {
            SetScrollPos(target, true);
        }
        Invalidate();
        SendScrollIfOwnerless();
        return;
    }
    // Button and track repeats wait until the counter passes kRepeatStartTicks.
    if (m_nScrollRepeatDelay <= kRepeatStartTicks)
        return;
    if (m_uButton1State & CTRLSTATE_PUSHED)
    {
        LineBack();
    }
    else if (m_uButton2State & CTRLSTATE_PUSHED)
    {
        LineForward();
    }
    else
    {
        POINT pt = {0, 0};
        ::GetCursorPos(&pt);
        if (m_pManager)
            ::ScreenToClient(m_pManager->GetPaintWindow(), &pt);
        // A track press pages toward the cursor's current position and stops once the thumb's span
        // covers the cursor.
        if (Along(pt) < Start(m_rcThumb))
            PageBack();
        else if (Along(pt) >= End(m_rcThumb))
            PageForward();
        else
            return;
    }
    if (alive.IsAlive())
        SendScrollIfOwnerless();
}

void CScrollBarUI::DoEvent(TEventUI& event)
{
    // When ForwardMouseWhenDisabledTo reports that it handled the event, nothing else runs.
    if (ForwardMouseWhenDisabledTo(m_pOwner, event))
        return;
    switch (event.Type)
    {
    case UIEVT_BUTTONDOWN:
    case UIEVT_DBLCLICK:
        // A double click is treated as another press.
        if (IsEnabled())
            OnPress(event.ptMouse);
        return;
    case UIEVT_BUTTONUP:
        m_nScrollRepeatDelay = 0;
        m_nLastScrollOffset = 0;
        if (m_pManager)
            m_pManager->KillTimer(this, kRepeatTimerId);
        // The thumb press is ended first. Only when End returns false is the pushed bit cleared
        // from button 1, or failing that from button 2.
        if (!m_thumbPress.End())
        {
            if (m_uButton1State & CTRLSTATE_PUSHED)
                m_uButton1State &= ~CTRLSTATE_PUSHED;
            else if (m_uButton2State & CTRLSTATE_PUSHED)
                m_uButton2State &= ~CTRLSTATE_PUSHED;
        }
        Invalidate();
        return;
    case UIEVT_MOUSEMOVE:
        if (m_thumbPress.IsHeld())
        {
            const int B = m_bHorizontal ? m_cxyFixed.cy : m_cxyFixed.cx;
            // divisor is the thumb's free travel: the length less two thicknesses and the thumb.
            // The offset is Step's result scaled by range over that travel. For example, length
            // 200, B 16 and a 56-pixel thumb give a travel of 112, so a Step result of 28 with
            // range 400 becomes an offset of 100. Zero travel keeps the previous offset.
            const int divisor =
                (End(m_rcItem) - Start(m_rcItem)) - 2 * B - (End(m_rcThumb) - Start(m_rcThumb));
            if (divisor != 0)
                m_nLastScrollOffset = static_cast<int>(
                    static_cast<long long>(m_thumbPress.Step(event.ptMouse, m_bHorizontal)) * m_nRange / divisor);
        }
        else if (IsEnabled())
        {
            // Outside a drag, hovering updates only the thumb's hot bit.
            SetBit(m_uThumbState, CTRLSTATE_HOT, ::PtInRect(&m_rcThumb, event.ptMouse) != FALSE);
            Invalidate();
        }
        return;
    case UIEVT_TIMER:
        if (event.wParam == kRepeatTimerId)
            OnTimer();
        return;
    case UIEVT_MOUSEENTER:
        if (IsEnabled())
        {
            // Entering the bar marks both buttons hot wherever the pointer is, but the thumb only
            // when the pointer is over it.
            m_uButton1State |= CTRLSTATE_HOT;
            m_uButton2State |= CTRLSTATE_HOT;
            if (::PtInRect(&m_rcThumb, event.ptMouse))
                m_uThumbState |= CTRLSTATE_HOT;
            Invalidate();
        }
        return;
    case UIEVT_MOUSELEAVE:
        if (IsEnabled())
        {
            m_uButton1State &= ~CTRLSTATE_HOT;
            m_uButton2State &= ~CTRLSTATE_HOT;
            m_uThumbState &= ~CTRLSTATE_HOT;
            Invalidate();
        }
        return;
    // These events are absorbed, so they reach neither the owner nor the base control.
    case UIEVT_CONTEXTMENU:
    case UIEVT_SETFOCUS:
    case UIEVT_KILLFOCUS:
        return;
    default:
        break;
    }
    // Every other event goes to the owner, or to the base control when the bar has no owner.
    if (m_pOwner)
        m_pOwner->DoEvent(event);
    else
        CControlUI::DoEvent(event);
}

} // namespace UiKit
