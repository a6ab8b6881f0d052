// Creation of the scheduling component's objects.
#include "addin/core/SchedulerObjects.h"

#include <utility>

#include "addin/core/AddinState.h"
#include "platform/atl/ComPtr.h"
#include "platform/atl/HResultGuard.h"
#include "support/Log.h"

namespace
{
using GetClassObjectFunction = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);

// Null means objects come from the module the global state loaded; only SetSchedulerObjectFactory
// changes it.
SchedulerObjectFactory g_factory = nullptr;

HRESULT CreateFromLoadedModule(REFCLSID clsid, REFIID iid, void** out)
{
    // Without a global state instance the module is null, so CreateObjectFromModule logs and
    // answers E_FAIL.
    const CAddinState* info = CAddinState::Instance();
    return CreateObjectFromModule(info ? info->GetSchedulerModule() : nullptr, clsid, iid, nullptr, out);
}
} // namespace

HRESULT CreateObjectFromModule(HMODULE module, REFCLSID clsid, REFIID iid, IUnknown* outer,
                               void** out) noexcept
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return AtlGuardedCall([&] {
        if (!module)
        {
            LOG_ERROR << L"the scheduling component is not loaded";
            return E_FAIL;
        }
        const auto getClassObject = reinterpret_cast<GetClassObjectFunction>(
            reinterpret_cast<void*>(::GetProcAddress(module, "DllGetClassObject")));
        if (!getClassObject)
        {
            LOG_ERROR << L"the scheduling component has no class objects";
            return E_NOTIMPL;
        }
        CComPtr<IClassFactory> factory;
        // Any answer other than exactly S_OK counts as failure, S_FALSE included, as does a null
        // factory; the CComPtr releases the factory when it leaves scope.
        if (getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK || !factory)
            return E_FAIL;
        const HRESULT hr = factory->CreateInstance(outer, iid, out);
        // Resets `out` so the caller sees null on failure, whatever the factory left in it.
        if (FAILED(hr))
            *out = nullptr;
        return hr;
    });
}

SchedulerObjectFactory SetSchedulerObjectFactory(SchedulerObjectFactory factory) noexcept
{
    // Returns the previous factory so a test can put it back when it ends.
    return std::exchange(g_factory, factory);
}

HRESULT CreateSchedulerObject(REFCLSID clsid, REFIID iid, void** out) noexcept
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // `out` is already null here, so a test factory that fails without writing still leaves null.
    return AtlGuardedCall(
        [&] { return g_factory ? g_factory(clsid, iid, out) : CreateFromLoadedModule(clsid, iid, out); });
}
