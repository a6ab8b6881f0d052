// A do-nothing add-in: every call of the host's add-in interface succeeds and does nothing.
#include "bench/null_addin/NullAddin.h"

#include "addin/core/VtableDispatch.h"
#include "platform/atl/Atl.h"
#include "platform/host/HostAddinInterfaces.h"

namespace
{
class CNullConnector : public CComObjectRootEx<CComSingleThreadModel>,
                       public CComCoClass<CNullConnector, &CLSID_NullConnector>,
                       public IDispatchVtableOnly<_IDTExtensibility2>
{
public:
    DECLARE_NO_REGISTRY()
    BEGIN_COM_MAP(CNullConnector)
    COM_INTERFACE_ENTRY(_IDTExtensibility2)
    COM_INTERFACE_ENTRY2(IDispatch, _IDTExtensibility2)
    END_COM_MAP()

    STDMETHOD(OnConnection)(IDispatch*, ext_ConnectMode, IDispatch*, SAFEARRAY**) override { return S_OK; }
    STDMETHOD(OnDisconnection)(ext_DisconnectMode, SAFEARRAY**) override { return S_OK; }
    STDMETHOD(OnAddInsUpdate)(SAFEARRAY**) override { return S_OK; }
    STDMETHOD(OnStartupComplete)(SAFEARRAY**) override { return S_OK; }
    STDMETHOD(OnBeginShutdown)(SAFEARRAY**) override { return S_OK; }
};

BEGIN_OBJECT_MAP(g_objects)
OBJECT_ENTRY(CLSID_NullConnector, CNullConnector)
END_OBJECT_MAP()

class CNullModule : public CAtlDllModule
{
public:
    CNullModule() { SetObjectMap(g_objects); }
};

CNullModule g_module;
} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    return g_module.DllMain(reason, reserved);
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    return AtlGuardedCall([&] { return g_module.DllGetClassObject(clsid, iid, out); });
}

STDAPI DllCanUnloadNow()
{
    return AtlGuardedCall([&] { return g_module.DllCanUnloadNow(); });
}
