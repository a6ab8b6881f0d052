// Module object: locks, instances, class objects and registration.
#include "platform/atl/AtlModule.h"

#include "platform/atl/HResultGuard.h"
#include "platform/atl/RegKey.h"
#include "platform/atl/TypeLib.h"

// The linker places this symbol at the start of the image's headers, so its address is the image's
// HINSTANCE; this lets the instances be known without DllMain having run.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace
{
// Set by the most recently constructed CAtlModule and cleared only by that object's destructor;
// while it is null, the free functions below return 0 or the image itself.
CAtlModule* g_module = nullptr;

HINSTANCE ThisImage() noexcept
{
    return reinterpret_cast<HINSTANCE>(&__ImageBase);
}

// True only when the whole command line equals "user" by ordinal comparison, ignoring case; "User"
// matches, but "/user" and "user " do not, and a null line gives false.
bool IsUserSwitch(LPCWSTR commandLine) noexcept
{
    return commandLine && ::CompareStringOrdinal(commandLine, -1, L"user", -1, TRUE) == CSTR_EQUAL;
}
} // namespace

LONG AtlModuleLock() noexcept
{
    return g_module ? g_module->Lock() : 0;
}

LONG AtlModuleUnlock() noexcept
{
    return g_module ? g_module->Unlock() : 0;
}

HINSTANCE AtlGetModuleInstance() noexcept
{
    return g_module ? g_module->GetModuleInstance() : ThisImage();
}

HINSTANCE AtlGetResourceInstance() noexcept
{
    return g_module ? g_module->GetResourceInstance() : ThisImage();
}

// Both instances start as this image; SetResourceInstance can later redirect only the resource
// one.
CAtlModule::CAtlModule() noexcept : m_moduleInstance(ThisImage()), m_resourceInstance(ThisImage())
{
    g_module = this;
}

// The global is cleared only if it still points here, so destroying an older module after a newer
// one was constructed leaves the newer one current.
CAtlModule::~CAtlModule()
{
    if (g_module == this)
        g_module = nullptr;
}

LONG CAtlModule::Lock() noexcept
{
    return ::InterlockedIncrement(&m_lockCount);
}

LONG CAtlModule::Unlock() noexcept
{
    return ::InterlockedDecrement(&m_lockCount);
}

HINSTANCE CAtlModule::SetResourceInstance(HINSTANCE instance) noexcept
{
    HINSTANCE previous = m_resourceInstance;
    // A null instance restores the image itself instead of storing null, so GetResourceInstance
    // does not return null.
    m_resourceInstance = instance ? instance : m_moduleInstance;
    return previous;
}

CAtlModule* CAtlModule::Current() noexcept
{
    return g_module;
}

void CAtlDllModule::SetAppId(const wchar_t* appId, const wchar_t* appName) noexcept
{
    m_appId = appId;
    m_appName = appName;
}

BOOL CAtlDllModule::DllMain(DWORD, LPVOID) noexcept
{
    return TRUE;
}

HRESULT CAtlDllModule::DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) noexcept
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Rows are scanned up to END_OBJECT_MAP's row with a null clsid; a matching row without a
    // creator is skipped, so a later row with the same CLSID can still answer.
    for (const CObjectMapEntry* entry = m_objectMap; entry && entry->clsid; ++entry)
    {
        if (!IsEqualCLSID(clsid, *entry->clsid) || !entry->createInstance)
            continue;
        CComObject<CComClassFactory>* factory = nullptr;
        HRESULT hr = CComObject<CComClassFactory>::CreateInstance(&factory);
        if (FAILED(hr))
            return hr;
        factory->SetCreator(entry->createInstance);
        // The factory is created with a count of 0; this reference keeps it alive across
        // QueryInterface, so the Release deletes it if QueryInterface failed and otherwise leaves
        // the caller holding the only reference.
        factory->AddRef();
        hr = factory->QueryInterface(iid, out);
        factory->Release();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CAtlDllModule::DllCanUnloadNow() noexcept
{
    // The count includes every live CComObject and every LockServer(TRUE), so S_OK means none of
    // these remain.
    return GetLockCount() == 0 ? S_OK : S_FALSE;
}

HRESULT CAtlDllModule::DllRegisterServer(bool registerTypeLib) noexcept
{
    HRESULT hr = UpdateRegistry(true);
    // The type library is registered only after every table has succeeded, and it uses the same
    // per-user choice as the keys.
    if (SUCCEEDED(hr) && registerTypeLib && AtlModuleHasTypeLib(GetModuleInstance()))
        hr = AtlRegisterTypeLib(GetModuleInstance(), m_perUser);
    return hr;
}

HRESULT CAtlDllModule::DllUnregisterServer(bool unregisterTypeLib) noexcept
{
    HRESULT first = S_OK;
    // The type library is removed first, which reverses the install order; its failure takes
    // precedence over the registry result.
    if (unregisterTypeLib && AtlModuleHasTypeLib(GetModuleInstance()))
        first = AtlUnRegisterTypeLib(GetModuleInstance(), m_perUser);
    const HRESULT hr = UpdateRegistry(false);
    return FAILED(first) ? first : hr;
}

HRESULT CAtlDllModule::DllInstall(BOOL install, LPCWSTR commandLine) noexcept
{
    // The per-user flag is changed only for this call and restored afterwards; the result of the
    // rollback after a failed install is discarded.
    const bool previous = m_perUser;
    if (IsUserSwitch(commandLine))
        m_perUser = true;
    HRESULT hr;
    if (install)
    {
        hr = DllRegisterServer();
        if (FAILED(hr))
            DllUnregisterServer();
    }
    else
    {
        hr = DllUnregisterServer();
    }
    m_perUser = previous;
    return hr;
}

void CAtlDllModule::AddReplacements(CRegistrar&) {}

HRESULT CAtlDllModule::PrepareRegistrar(CRegistrar& registrar)
{
    std::wstring path;
    // Without the module path nothing is added; AddReplacements runs after MODULE and APPID have
    // been added.
    HRESULT hr = AtlGetModulePath(GetModuleInstance(), path);
    if (FAILED(hr))
        return hr;
    registrar.AddReplacement(L"MODULE", path);
    if (m_appId)
        registrar.AddReplacement(L"APPID", m_appId);
    AddReplacements(registrar);
    return S_OK;
}

std::vector<CRegistrarTable> CAtlDllModule::CollectTables() const
{
    std::vector<CRegistrarTable> tables;
    // The AppID table comes first and only when both the id and the name are set; then one table
    // per map row that has a registration function, in map order.
    if (m_appId && m_appName)
        tables.push_back(CRegistrarTable::ForAppId(m_appName));
    for (const CObjectMapEntry* entry = m_objectMap; entry && entry->clsid; ++entry)
    {
        if (entry->registrarTable)
            tables.push_back(entry->registrarTable());
    }
    return tables;
}

HRESULT CAtlDllModule::UpdateRegistry(bool install) noexcept
{
    // Install stops at the first failing table and leaves the earlier ones written, which
    // DllInstall rolls back; uninstall goes on through every table and keeps the first failure.
    return AtlGuardedCall([&] {
        CRegistrar registrar;
        HRESULT hr = PrepareRegistrar(registrar);
        if (FAILED(hr))
            return hr;
        CRegKey root;
        hr = CRegistrar::OpenClassesRoot(m_perUser, root);
        if (FAILED(hr))
            return hr;
        const std::vector<CRegistrarTable> tables = CollectTables();
        if (install)
        {
            for (const CRegistrarTable& table : tables)
            {
                hr = registrar.Register(root, table);
                if (FAILED(hr))
                    return hr;
            }
            return S_OK;
        }
        HRESULT first = S_OK;
        // Walking in reverse removes the AppID table, which was registered first, last.
        for (auto table = tables.rbegin(); table != tables.rend(); ++table)
        {
            hr = registrar.Unregister(root, *table);
            if (FAILED(hr) && SUCCEEDED(first))
                first = hr;
        }
        return first;
    });
}
