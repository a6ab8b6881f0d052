#pragma once

// What a pressable control shows in its states: the background and fore images of each state, and the
// background colour, text colour and font of the states that have their own. The button keeps one set
// for its states; the option keeps a second for while it is selected, whose normal entries are its
// selected looks. A colour of 0 and a font of -1 are not set.

#include "uitoolkit/controls/StateImages.h"

namespace UiKit
{

struct TStateColors
{
    DWORD normal = 0;
    DWORD hot = 0;
    DWORD pushed = 0;
    DWORD focused = 0;
};

struct CStateLooks
{
    CStateImages images;
    // Over the text; a button's normal fore image is the label's own.
    CStateImages foreImages;
    TStateColors bkColors;
    TStateColors textColors;
    int font = -1;
    // Hot and pushed.
    int hotFont = -1;

    // The colour of the first of pushed, hot and focused that state holds, or the normal colour where
    // it holds none of them or that one has no colour.
    DWORD BkColor(UINT state) const;
    // The colour of the first of pushed, hot and focused that state holds and that has a colour, else
    // the normal colour while state is not disabled.
    DWORD TextColor(UINT state) const;
    // The hot font while state is hot or pushed and it is set, else the normal font.
    int Font(UINT state) const;
};

} // namespace UiKit
