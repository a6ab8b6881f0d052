#pragma once

// The control factory's narrow door for the control library above the core: the core knows every
// markup element name, the library that implements a control hands the core its maker.

#include <windows.h>

namespace UiKit
{

class CControlUI;

using ControlMaker = CControlUI* (*)();

// Gives the element `name` its maker. Only names of the factory's vocabulary are accepted; false otherwise.
bool RegisterControlMaker(LPCWSTR name, ControlMaker make);

} // namespace UiKit
