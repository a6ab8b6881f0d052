/*
 * Keeps a control's press in its state word: Begin sets CTRLSTATE_CAPTURED plus any extra bits and
 * records the anchor, Step measures drags from it, and End clears the same bits. SeparatorBand
 * gives the strip of a rectangle where a separator drag starts.
 */
#include "uitoolkit/core/PressCapture.h"

#include <algorithm>

namespace UiKit
{

void CPressCapture::Begin(POINT pt, UINT alsoSet)
{
    m_bits = CTRLSTATE_CAPTURED | alsoSet;
    m_state |= m_bits;
    m_anchor = pt;
}

bool CPressCapture::IsHeld() const
{
    return (m_state & CTRLSTATE_CAPTURED) != 0;
}

bool CPressCapture::End()
{
    if (!IsHeld())
        return false;
    // Clears only the bits Begin set, so the control's other state bits survive.
    m_state &= ~m_bits;
    return true;
}

int CPressCapture::Step(POINT pt, bool alongX) const
{
    return alongX ? pt.x - m_anchor.x : pt.y - m_anchor.y;
}

void CPressCapture::MoveAnchor(POINT pt)
{
    m_anchor = pt;
}

RECT SeparatorBand(const RECT& rc, int size, bool alongX)
{
    if (alongX)
        return size >= 0 ? RECT{rc.right - size, rc.top, rc.right, rc.bottom}
                         : RECT{rc.left, rc.top, rc.left - size, rc.bottom};
    // Along y the band is clamped to rc: with top 0, bottom 10 and size 30, the top is max(-20, 0)
    // = 0. Along x there is no clamp.
    return size >= 0 ? RECT{rc.left, std::max(rc.bottom - size, rc.top), rc.right, rc.bottom}
                     : RECT{rc.left, rc.top, rc.right, std::min(rc.top - size, rc.bottom)};
}

} // namespace UiKit
