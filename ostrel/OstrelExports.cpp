// The exported entry points of the scheduling component's library.
#include "ostrel/SchedulerOptionsContext.h"
#include "scheduler/GlobalInfo.h"
#include "scheduler/OstrelModule.h"

#include <olectl.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    // Only our own objects are made here: the resource library is loaded on first use, outside the
    // loader lock.
    try
    {
        return GetOstrelModule().DllMain(reason, reserved);
    }
    catch (...)
    {
        return FALSE;
    }
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    // Every object's texts and dialogs come from the resource library: make it the resource instance
    // before the first object exists. The scheduler objects show the real options windows, which read
    // the scheduler's state.
    return AtlGuardedCall([&] {
        GetGlobalInfo().GetResourceModule();
        UseComponentWindows();
        return GetOstrelModule().DllGetClassObject(clsid, iid, out);
    });
}

STDAPI DllCanUnloadNow()
{
    return GetOstrelModule().DllCanUnloadNow();
}

STDAPI DllRegisterServer()
{
    return GetOstrelModule().DllRegisterServer();
}

STDAPI DllUnregisterServer()
{
    return GetOstrelModule().DllUnregisterServer();
}

STDAPI DllInstall(BOOL install, LPCWSTR commandLine)
{
    return GetOstrelModule().DllInstall(install, commandLine);
}
