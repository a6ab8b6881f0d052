#pragma once

// Points the toolkit at the scheduling component's resources before one of its windows is made: the
// component's module, its folder and the resource library; and registers the toolkit's controls and
// the options window's own (controls/OptionsControls.h).

void UseComponentToolkitResources();
