// A do-nothing add-in: every call of the host's add-in interface succeeds and does nothing; and
// one that in addition holds, while connected, the images the real add-in's start loads.
#include "bench/null_addin/NullAddin.h"

#include "addin/core/VtableDispatch.h"
#include "platform/Handles.h"
#include "platform/atl/Atl.h"
#include "platform/host/HostAddinInterfaces.h"

#include <string>

namespace
{
// Each of its five extensibility methods ignores its arguments and returns S_OK, so a host can
// connect, update, start up, shut down and disconnect it without anything being loaded or kept;
// IDispatch is answered through the _IDTExtensibility2 entry.
class CNullConnector : public CComObjectRootEx<CComSingleThreadModel>,
                       public CComCoClass<CNullConnector, &CLSID_NullConnector>,
                       public IDispatchVtableOnly<_IDTExtensibility2>
{
public:
    // DECLARE_NO_REGISTRY makes registration a no-op, so the class is reached only through this
    // DLL's class factory via the object map below.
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

// Asks for the module that contains this function's own address, so the result is this DLL even
// inside the host; with UNCHANGED_REFCOUNT the handle needs no FreeLibrary, and it stays nullptr
// if the lookup fails.
HMODULE ThisModule()
{
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

// A file beside this DLL.
std::wstring BesideThisModule(const wchar_t* name)
{
    wchar_t path[MAX_PATH] = {};
    // The length counts the characters copied, which are cut at MAX_PATH.
    const DWORD length = ::GetModuleFileNameW(ThisModule(), path, MAX_PATH);
    std::wstring folder(path, length);
    // Keeps everything up to and including the last slash or backslash, so "C:\b\NullAddin.dll"
    // with "Quarn.dll" gives "C:\b\Quarn.dll"; with no separator, npos + 1 wraps to 0 and only the
    // name is returned.
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + name;
}

class CImageLoadingConnector : public CComObjectRootEx<CComSingleThreadModel>,
                               public CComCoClass<CImageLoadingConnector, &CLSID_ImageLoadingConnector>,
                               public IDispatchVtableOnly<_IDTExtensibility2>
{
public:
    DECLARE_NO_REGISTRY()
    BEGIN_COM_MAP(CImageLoadingConnector)
    COM_INTERFACE_ENTRY(_IDTExtensibility2)
    COM_INTERFACE_ENTRY2(IDispatch, _IDTExtensibility2)
    END_COM_MAP()

    STDMETHOD(OnConnection)(IDispatch*, ext_ConnectMode, IDispatch*, SAFEARRAY**) override
    {
        // The two components come from this DLL's folder and GDI+ by name; E_FAIL is returned if
        // any load failed, but the handles that did load stay held in the members.
        m_scheduler.Reset(::LoadLibraryW(BesideThisModule(L"Ostrel.dll").c_str()));
        m_resources.Reset(::LoadLibraryW(BesideThisModule(L"Quarn.dll").c_str()));
        m_gdiplus.Reset(::LoadLibraryW(L"gdiplus.dll"));
        return m_scheduler && m_resources && m_gdiplus ? S_OK : E_FAIL;
    }
    STDMETHOD(OnDisconnection)(ext_DisconnectMode, SAFEARRAY**) override
    {
        // Released in the reverse of the order OnConnection loaded them.
        m_gdiplus.Reset();
        m_resources.Reset();
        m_scheduler.Reset();
        return S_OK;
    }
    STDMETHOD(OnAddInsUpdate)(SAFEARRAY**) override { return S_OK; }
    STDMETHOD(OnStartupComplete)(SAFEARRAY**) override { return S_OK; }
    STDMETHOD(OnBeginShutdown)(SAFEARRAY**) override { return S_OK; }

private:
    CLibraryHandle m_scheduler;
    CLibraryHandle m_resources;
    CLibraryHandle m_gdiplus;
};

// The two CLSIDs DllGetClassObject can hand out class objects for.
BEGIN_OBJECT_MAP(g_objects)
OBJECT_ENTRY(CLSID_NullConnector, CNullConnector)
OBJECT_ENTRY(CLSID_ImageLoadingConnector, CImageLoadingConnector)
END_OBJECT_MAP()

class CNullModule : public CAtlDllModule
{
public:
    // The map is set while the global module is constructed at load, before DllMain or
    // DllGetClassObject reach it.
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
