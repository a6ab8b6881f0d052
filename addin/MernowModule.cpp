// The add-in library Mernow64.dll (Mernow.dll on 32-bit hosts): its module object, the classes it
// serves and registers, and the exported entry points of an in-process COM server. The resource
// library is not loaded here; the global state loads it when it is first needed.
#include "addin/OutlookConnector.h"
#include "addin/appointment/AppointmentService.h"
#include "addin/appointment/KivoAppt.h"
#include "addin/appointment/KivoSchedulerProxy.h"
#include "addin/appointment/MyApptEvents.h"
#include "addin/core/AddinState.h"
#include "addin/core/AppService.h"
#include "addin/core/ExpEvents.h"
#include "addin/core/ExpEventsMan.h"
#include "addin/core/ExplorerService.h"
#include "addin/core/KivoApp.h"
#include "addin/core/KivoExp.h"
#include "addin/core/KivoUserProfileProxy.h"
#include "addin/core/MyMailEvents.h"
#include "addin/core/Registration.h"

namespace
{
BEGIN_OBJECT_MAP(g_objects)
OBJECT_ENTRY(CLSID_KivoSchedulerProxy, CKivoSchedulerProxy)
OBJECT_ENTRY(CLSID_KivoAppt, CKivoAppt)
OBJECT_ENTRY(CLSID_KivoApp, CKivoApp)
OBJECT_ENTRY(CLSID_MyApptEvents, CMyApptEvents)
OBJECT_ENTRY(CLSID_AppointmentService, CAppointmentService)
OBJECT_ENTRY(CLSID_ExpEvents, CExpEvents)
OBJECT_ENTRY(CLSID_ExpEventsMan, CExpEventsMan)
OBJECT_ENTRY(CLSID_AppService, CAppService)
OBJECT_ENTRY(CLSID_ExplorerService, CExplorerService)
OBJECT_ENTRY(CLSID_KivoUserProfileProxy, CKivoUserProfileProxy)
OBJECT_ENTRY(CLSID_OutlookConnector, COutlookConnector)
OBJECT_ENTRY(CLSID_KivoExp, CKivoExp)
OBJECT_ENTRY(CLSID_MyMailEvents, CMyMailEvents)
END_OBJECT_MAP()

class CMernowModule : public CAtlDllModule
{
public:
    CMernowModule()
    {
        SetObjectMap(g_objects);
        SetAppId(kMernowAppId, kMernowAppName);
    }
};

// The library's process-wide objects, made in member order when it loads and destroyed in reverse
// order when it unloads: the module first, since the global state makes the resource library the
// module's resource instance. The support library keeps its process-wide state in function
// statics made on first use, which depend on nothing here; the event dispatcher and the two event
// managers are made by the first initialisation (AddinObjects.h).
class CMernowStatics
{
public:
    CMernowModule& Module() { return m_module; }

private:
    CMernowModule m_module;
    CAddinState m_addinState;
};

CMernowStatics g_statics;
} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    return g_statics.Module().DllMain(reason, reserved);
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    return AtlGuardedCall([&] { return g_statics.Module().DllGetClassObject(clsid, iid, out); });
}

STDAPI DllCanUnloadNow()
{
    return AtlGuardedCall([&] { return g_statics.Module().DllCanUnloadNow(); });
}

STDAPI DllRegisterServer()
{
    return AtlGuardedCall([&] { return g_statics.Module().DllRegisterServer(); });
}

STDAPI DllUnregisterServer()
{
    return AtlGuardedCall([&] { return g_statics.Module().DllUnregisterServer(); });
}

STDAPI DllInstall(BOOL install, LPCWSTR commandLine)
{
    return AtlGuardedCall([&] { return g_statics.Module().DllInstall(install, commandLine); });
}
