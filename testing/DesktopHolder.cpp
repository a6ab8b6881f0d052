// Holds the test prefix's desktop for a whole test run (scripts/wine-prefix.sh starts it).
//
// Wine starts the desktop's explorer.exe from the first program that needs the desktop window, and
// that explorer keeps the standard error of the program that started it. It ends only a second after
// the last program of the prefix has gone, which in a parallel run may be never: a test program that
// happened to start it ended its tests but its output pipe stayed open, and ctest waited on that pipe
// until the test's time limit. Started with its streams on /dev/null before any test, this program
// brings the desktop up itself and keeps it until the prefix's server is stopped, so no test program
// starts explorer.exe.
//
//     ov_desktop_holder.exe <file made once the desktop is up>
#include <windows.h>
#include <shellapi.h>

#include "platform/Handles.h"
#include "platform/LocalMemory.h"

namespace
{
const wchar_t kHolderName[] = L"OvTestDesktopHolder";

// Tells the starting script that the desktop is up (one holder may already keep it).
bool SayReady(const wchar_t* path)
{
    const CKernelHandle file(
        ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.IsValid();
}
} // namespace

int main()
{
    int count = 0;
    const CLocalMemory<wchar_t*> arguments(::CommandLineToArgvW(::GetCommandLineW(), &count));
    if (!arguments || count != 2)
        return 2;
    // Starts the desktop's explorer.exe, with this program's null streams, and waits until it is up.
    if (!::GetDesktopWindow())
        return 1;
    // Named for the whole prefix: a second start finds the desktop held and leaves.
    const CKernelHandle holder(::CreateMutexW(nullptr, FALSE, kHolderName));
    const bool first = holder && ::GetLastError() != ERROR_ALREADY_EXISTS;
    if (!SayReady(arguments.Get()[1]))
        return 1;
    if (!first)
        return 0;
    // Ended by the server when the prefix stops.
    for (;;)
        ::Sleep(INFINITE);
}
