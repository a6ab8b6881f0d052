#pragma once

// The control factory's narrow door for the code above the core: whoever implements a control hands the
// core its maker under the markup element name.

#include <windows.h>

namespace UiKit
{

class CControlUI;

using ControlMaker = CControlUI* (*)();

// Gives the element `name` its maker (a later registration of the name replaces it); false for an empty
// name or no maker.
bool RegisterControlMaker(LPCWSTR name, ControlMaker make);

} // namespace UiKit
