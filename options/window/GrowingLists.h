#pragma once

// The lists of the meeting options window that grow with what the limits table admits: the people
// picker's chosen people (service_limits::kAlternateHosts) and the tracking-field rows
// (service_limits::kTrackingFields). Each takes at most kGrowingListHeight of the window and scrolls
// within itself past it, so that the window stays a page or two tall at every accepted input, far
// below the tallest a control may be (the toolkit's 9,999 pixels, where a scrolled panel would be cut
// off), and what follows the list, Continue among it, stays in reach.
//
//     BoundGrowingList(picker);                    // once the layout is built
//     FitGrowingList(trackingPanel, rowsHeight);   // the list's layout gives it at most the bound

#include "uitoolkit/core/ContainerUI.h"

namespace options_window
{

// Logical units: seven and a half rows of the people picker (the half shows that more follow), four
// tracking-field rows.
constexpr int kGrowingListHeight = 184;

// The list is no taller than kGrowingListHeight and has a vertical scroll bar of its own, shown while
// its content is taller.
void BoundGrowingList(UiKit::CContainerUI* list);

// Gives the list the height of its content (logical units), which the layout around it bounds; answers
// the height it takes with its padding (0 for a hidden or missing list).
int FitGrowingList(UiKit::CControlUI* list, int contentHeight);

// The height a shown control takes in a vertical layout with its padding, its fixed height held
// between its minimum and maximum (logical units); 0 for a hidden or missing one.
int OuterHeight(const UiKit::CControlUI* control);

} // namespace options_window
