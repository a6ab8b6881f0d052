// Reports the system-version tests of the toolkit as its exit code, for tests that change the version
// the system reports to new processes: bit 0 Windows 8 or later, bit 1 Windows 8.1 or later, bit 2 at
// least 10.0.

#include "uitoolkit/core/WindowWnd.h"

int main()
{
    int result = 0;
    if (UiKit::OsIsWindows8OrLater())
        result |= 1;
    if (UiKit::IsWin81OrLater())
        result |= 2;
    if (UiKit::OsVersionAtLeast(10, 0, 0))
        result |= 4;
    return result;
}
