// Type libraries embedded in a module as resource TYPELIB: loading, registration per
// machine or per user, and the cached type information that IDispatchImpl works from.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

// The full path of a loaded module; E_FAIL when it cannot be read.
HRESULT AtlGetModulePath(HINSTANCE module, std::wstring& path) noexcept;

bool AtlModuleHasTypeLib(HINSTANCE module, UINT index = 1) noexcept;
HRESULT AtlLoadTypeLibFromModule(HINSTANCE module, ITypeLib** out, UINT index = 1) noexcept;

// Registers or unregisters the module's TYPELIB 1. Per user uses the per-user variants of
// the system functions when the system has them (see the implementation for Wine).
// Unregistering a library that is not registered succeeds.
HRESULT AtlRegisterTypeLib(HINSTANCE module, bool perUser) noexcept;
HRESULT AtlUnRegisterTypeLib(HINSTANCE module, bool perUser) noexcept;

// The type information that describes the interface `iid` for calls through its virtual
// table (for a dual interface, the interface side rather than the dispinterface side).
// Taken from this image's own TYPELIB resource, else from the registered library
// `libid` of that version; cached for the life of the image.
HRESULT AtlGetDispatchTypeInfo(const GUID& libid, const IID& iid, WORD major, WORD minor,
                               ITypeInfo** out) noexcept;
