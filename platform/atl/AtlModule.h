// The module object of an in-process COM server: module lock, module and resource
// instances, the object map, and what the server's exported entry points do
// (class objects, unloading, registration per machine or per user).
//
//   BEGIN_OBJECT_MAP(g_objects)
//       OBJECT_ENTRY(CLSID_Thing, CThing)
//   END_OBJECT_MAP()
//
//   class CProductModule : public CAtlDllModule
//   {
//   public:
//       CProductModule() { SetObjectMap(g_objects); SetAppId(L"{...}", L"Product"); }
//   };
//   CProductModule g_module;
//   STDAPI DllGetClassObject(REFCLSID c, REFIID i, void** o) { return g_module.DllGetClassObject(c, i, o); }
#pragma once

#include <windows.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "platform/atl/ComObject.h"
#include "platform/atl/Registrar.h"

// One creatable (and registrable) class.
struct CObjectMapEntry
{
    const CLSID* clsid;
    AtlCreateFunction createInstance;
    CRegistrarTable (*registrarTable)();
};

#define BEGIN_OBJECT_MAP(name) static const CObjectMapEntry name[] = {
#define OBJECT_ENTRY(clsid, cls) {&(clsid), &cls::_CreatorClass::CreateInstance, &cls::GetRegistrarTable},
#define END_OBJECT_MAP()                                                                                     \
    {                                                                                                        \
        nullptr, nullptr, nullptr                                                                            \
    }                                                                                                        \
    }                                                                                                        \
    ;

// The module of this image. Constructing one makes it the module that objects lock and
// that resource lookups use; there is at most one per image.
class CAtlModule
{
public:
    CAtlModule() noexcept;
    virtual ~CAtlModule();
    CAtlModule(const CAtlModule&) = delete;
    CAtlModule& operator=(const CAtlModule&) = delete;

    LONG Lock() noexcept;
    LONG Unlock() noexcept;
    LONG GetLockCount() const noexcept { return m_lockCount; }

    // The image itself (where registration tables and the type library are read from).
    HINSTANCE GetModuleInstance() const noexcept { return m_moduleInstance; }
    // Where texts and other user-interface resources are loaded from; the image itself
    // until a resource library is set. Returns the previous one.
    HINSTANCE GetResourceInstance() const noexcept { return m_resourceInstance; }
    HINSTANCE SetResourceInstance(HINSTANCE instance) noexcept;

    static CAtlModule* Current() noexcept;

private:
    volatile LONG m_lockCount = 0;
    HINSTANCE m_moduleInstance;
    HINSTANCE m_resourceInstance;
};

class CAtlDllModule : public CAtlModule
{
public:
    CAtlDllModule() noexcept = default;

    // `map` ends with END_OBJECT_MAP's empty row and must outlive the module.
    void SetObjectMap(const CObjectMapEntry* map) noexcept { m_objectMap = map; }
    // The application identifier ("{...}", the %APPID% replacement) and the name under
    // which the AppID keys are written (see CRegistrarTable::ForAppId). Both texts must
    // outlive the module.
    void SetAppId(const wchar_t* appId, const wchar_t* appName) noexcept;
    // Whether registration goes to HKCU\Software\Classes instead of the machine's classes.
    void SetPerUserRegistration(bool perUser) noexcept { m_perUser = perUser; }
    bool IsPerUserRegistration() const noexcept { return m_perUser; }

    // What the exports do.
    BOOL DllMain(DWORD reason, LPVOID reserved) noexcept;
    HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) noexcept;
    HRESULT DllCanUnloadNow() noexcept;
    // AppID keys, every class's keys in map order and the type library (when the image
    // has resource TYPELIB 1); stops at the first failure and returns it.
    HRESULT DllRegisterServer(bool registerTypeLib = true) noexcept;
    // Removes the same in reverse order; goes on after failures and returns the first.
    HRESULT DllUnregisterServer(bool unregisterTypeLib = true) noexcept;
    // A command line of exactly "user" (any case) registers per user for this call. A
    // failed registration is rolled back by unregistering, and its failure returned.
    HRESULT DllInstall(BOOL install, LPCWSTR commandLine) noexcept;

protected:
    // Replacements available to every table; MODULE (the image's full path) and APPID are
    // added before this is called. Override to add more.
    virtual void AddReplacements(CRegistrar& registrar);

private:
    HRESULT UpdateRegistry(bool install) noexcept;
    HRESULT PrepareRegistrar(CRegistrar& registrar);
    std::vector<CRegistrarTable> CollectTables() const;

    const CObjectMapEntry* m_objectMap = nullptr;
    const wchar_t* m_appId = nullptr;
    const wchar_t* m_appName = nullptr;
    bool m_perUser = false;
};

// The image's module and resource instances (the image itself when it has no module).
HINSTANCE AtlGetModuleInstance() noexcept;
HINSTANCE AtlGetResourceInstance() noexcept;
