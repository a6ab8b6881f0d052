#pragma once

// Hands the control factory the makers of this library's controls ("Label", "Text", "Button", "Option",
// "CheckBox", "Progress", "Slider"). Call once before building a layout that uses them; repeated calls
// are harmless.

namespace UiKit
{

void RegisterStandardControls();

} // namespace UiKit
