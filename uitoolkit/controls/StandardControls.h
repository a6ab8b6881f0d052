#pragma once

// Hands the control factory the makers of this library's controls ("Label", "Text", "Button", "Option",
// "CheckBox", "Progress", "Slider", the lists "List", "ListHeader", "ListHeaderItem", "ListTextElement",
// "ListLabelElement", "ListContainerElement", "Combo", and the others of StandardControls.cpp). Call once
// before building a layout that uses them; repeated calls are harmless.

namespace UiKit
{

void RegisterStandardControls();

} // namespace UiKit
