// Objects of the scheduling component, made through the class objects of the module the add-in's
// global state loaded from the add-in's own folder (never a module of the same name found
// elsewhere in the process).
//
//     CComPtr<IKivoScheduler> scheduler;
//     if (SUCCEEDED(CreateSchedulerObject(CLSID_KivoScheduler, &scheduler)))
//         ...
#pragma once

#include <windows.h>
#include <unknwn.h>

// An object of `clsid` from the exported DllGetClassObject of `module`, asked for `iid`: E_FAIL
// without a module, E_NOTIMPL without the export, E_FAIL when no class factory comes back, else the
// factory's result. `out` is null unless the result is a success.
HRESULT CreateObjectFromModule(HMODULE module, REFCLSID clsid, REFIID iid, IUnknown* outer,
                               void** out) noexcept;

// Seam for tests: makes the component's objects in place of the loaded module (null: the module
// the global state loaded). Returns the one in use before.
using SchedulerObjectFactory = HRESULT (*)(REFCLSID clsid, REFIID iid, void** out);
SchedulerObjectFactory SetSchedulerObjectFactory(SchedulerObjectFactory factory) noexcept;

// An object of the scheduling component (E_FAIL while the global state holds no module).
HRESULT CreateSchedulerObject(REFCLSID clsid, REFIID iid, void** out) noexcept;

template <class I> HRESULT CreateSchedulerObject(REFCLSID clsid, I** out) noexcept
{
    return CreateSchedulerObject(clsid, __uuidof(I), reinterpret_cast<void**>(out));
}
