// A resource library holding the wait dialog's resources, as the product's resource library does.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
