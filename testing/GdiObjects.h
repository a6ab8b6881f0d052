#pragma once

// The number of GDI objects the process holds, for tests that look for leaks: GetGuiResources where
// the system counts them; under Wine, which does not, the process's GDI handle table is counted.
// Returns 0 when neither is available.

#include <windows.h>

namespace testing_support
{

DWORD CountGdiObjects();

} // namespace testing_support
