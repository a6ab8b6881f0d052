#pragma once

// Small geometry helpers shared by the container layouts.

#include "uitoolkit/core/ControlUI.h"
#include "uitoolkit/core/ScrollBarUI.h"

#include <algorithm>

namespace UiKit
{
namespace LayoutMath
{

inline int Clamp(int value, int minimum, int maximum)
{
    return std::min(std::max(value, minimum), maximum);
}

inline bool BarVisible(const CScrollBarUI* pBar)
{
    return pBar && pBar->IsVisible();
}

inline bool Meets(const RECT& a, const RECT& b)
{
    RECT ignored;
    return ::IntersectRect(&ignored, &a, &b) != FALSE;
}

inline bool IsPlaced(const CControlUI* pControl)
{
    return pControl->IsVisible() && !pControl->IsFloat();
}

inline RECT Shrink(const RECT& rc, const RECT& by)
{
    return RECT{rc.left + by.left, rc.top + by.top, rc.right - by.right, rc.bottom - by.bottom};
}

// The part of the control that its containers show: each shows its children only within its own
// rectangle, so a container that scrolls cuts off what lies beyond it. Empty when nothing shows.
inline RECT ShownPart(const CControlUI* pControl)
{
    RECT shown = pControl->GetPos();
    for (const CControlUI* pParent = pControl->GetParent(); pParent; pParent = pParent->GetParent())
    {
        if (!::IntersectRect(&shown, &shown, &pParent->GetPos()))
            return RECT{0, 0, 0, 0};
    }
    return shown;
}

// Bounds a size by a control's minimum and maximum width and height.
inline SIZE ClampToLimits(SIZE sz, const CControlUI* pControl)
{
    return SIZE{Clamp(sz.cx, pControl->GetMinWidth(true), pControl->GetMaxWidth(true)),
                Clamp(sz.cy, pControl->GetMinHeight(true), pControl->GetMaxHeight(true))};
}

} // namespace LayoutMath
} // namespace UiKit
