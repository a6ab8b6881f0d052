/*
 * Moves a list's selection by one row, wrapping at both ends, and leaves the skipping of rows that
 * cannot be selected to FindSelectable.
 */
#include "options/window/ListStepping.h"

void StepListSelection(UiKit::CListUI& list, int step)
{
    const int count = list.GetCount();
    if (count == 0)
        return;
    const bool down = step > 0;
    int start = list.GetCurSel() + step;
    // Example: with count 5 and row 4 selected, step +1 gives start 5, which wraps to 0.
    if (start >= count)
        start = 0;
    else if (start < 0)
        start = count - 1;
    int found = list.FindSelectable(start, down);
    // Past the end the search starts again from the other end.
    if (!down && found > start)
        found = list.FindSelectable(count - 1, false);
    else if (down && found < start)
        found = list.FindSelectable(0, true);
    list.SelectItem(found, false);
}
