#pragma once

// Moving the current row of a popup's list by one row with the arrow keys, wrapping around at both
// ends and passing over rows that cannot be selected; the row found is selected without the focus.

#include "uitoolkit/controls/ListUI.h"

// step: +1 (down) or -1 (up).
void StepListSelection(UiKit::CListUI& list, int step);
