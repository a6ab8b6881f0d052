// Brevik.exe: a windowless program that does one job per start, chosen by its command line (see
// Dispatch.h); its exit code is the job's result.
#include "launcher/Dispatch.h"
#include "launcher/LauncherResources.h"
#include "platform/atl/ComInitialize.h"
#include "platform/wtl/AppModule.h"

#include <windows.h>

#include <commctrl.h>

namespace
{
CAppModule g_appModule;
} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    CComInitialize com;
    // Loads the window classes of the user-interface library before any window is made.
    ::DefWindowProcW(nullptr, 0, 0, 0);
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    g_appModule.Init(instance);

    CResourceLoader& resources = LauncherResources();
    if (resources.Load(L"Quarn.dll"))
        g_appModule.SetResourceInstance(resources.GetHandle());

    CLauncherJobs jobs;
    const int result = Dispatch(commandLine, jobs);
    g_appModule.Term();
    return result;
}
