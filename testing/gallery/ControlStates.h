#pragma once

// Puts the gallery's controls into the states a picture cannot get from markup alone. A control asks
// for a state with its user data "gallery:<state>":
//     hot      the mouse is over it          pushed   the mouse button is held down on it
//     focused  it shows the keyboard focus   icon     an icon control gets the system's information icon
//     native   a native-window host gets a native edit child of the paint window to hold
//     selection  a rich edit selects a few characters (its "nohideselect" keeps them shown unfocused)
// Selected and disabled states come from the markup ("selected", "enabled"). Several controls may
// show the focus at once: the state is given to each control, not to the manager.

#include "uitoolkit/core/ControlUI.h"

namespace gallery
{

// Applies the states under `root`; the tree must be attached to its paint manager and laid out.
void ApplyControlStates(UiKit::CControlUI* root);

} // namespace gallery
