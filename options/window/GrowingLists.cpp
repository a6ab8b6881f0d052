/*
 * Bounds and sizes the options window's growing lists: BoundGrowingList caps a list's height and
 * gives it its own scroll bar, and FitGrowingList sets the content height and answers the space
 * taken through OuterHeight.
 */
#include "options/window/GrowingLists.h"

#include "uitoolkit/core/LayoutMath.h"

using namespace UiKit;

namespace options_window
{

void BoundGrowingList(CContainerUI* list)
{
    if (!list)
        return;
    list->SetMaxHeight(kGrowingListHeight);
    // The vertical bar is turned on, and the horizontal bar is kept only if the list already had
    // one.
    list->EnableScrollBar(true, list->GetHorizontalScrollBar() != nullptr);
}

int FitGrowingList(CControlUI* list, int contentHeight)
{
    if (!list)
        return 0;
    list->SetFixedHeight(contentHeight);
    return OuterHeight(list);
}

int OuterHeight(const CControlUI* control)
{
    if (!control || !control->IsVisible())
        return 0;
    const RECT padding = control->GetPadding();
    // A fixed height above the maximum counts as the maximum: 400 of content under a bound of 184
    // takes 184 plus padding.
    const int height = LayoutMath::Clamp(control->GetFixedHeight(), control->GetMinHeight(), control->GetMaxHeight());
    return height + padding.top + padding.bottom;
}

} // namespace options_window
