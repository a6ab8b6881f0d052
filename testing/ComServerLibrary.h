// An in-process COM server loaded by path into a test, with its exported entry points and objects
// made through its class factories, as a host that does not use the registry reaches it.
//
//     CComServerLibrary library;
//     ASSERT_TRUE(library.Load(folder + L"\\Server.dll"));
//     CComPtr<IThing> thing;
//     ASSERT_EQ(S_OK, library.Create(CLSID_Thing, &thing));
#pragma once

#include <windows.h>

#include <string>

#include "platform/Handles.h"
#include "platform/atl/Atl.h"

namespace testing_support
{

using DllGetClassObjectFunction = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
using DllCanUnloadNowFunction = HRESULT(STDAPICALLTYPE*)();
using DllRegisterFunction = HRESULT(STDAPICALLTYPE*)();
using DllInstallFunction = HRESULT(STDAPICALLTYPE*)(BOOL, LPCWSTR);

class CComServerLibrary
{
public:
    // True when the library loaded and has all five exports.
    bool Load(const std::wstring& path)
    {
        m_module.Reset(::LoadLibraryW(path.c_str()));
        if (!m_module)
            return false;
        GetClassObject = m_module.GetProc<DllGetClassObjectFunction>("DllGetClassObject");
        CanUnloadNow = m_module.GetProc<DllCanUnloadNowFunction>("DllCanUnloadNow");
        RegisterServer = m_module.GetProc<DllRegisterFunction>("DllRegisterServer");
        UnregisterServer = m_module.GetProc<DllRegisterFunction>("DllUnregisterServer");
        Install = m_module.GetProc<DllInstallFunction>("DllInstall");
        return GetClassObject && CanUnloadNow && RegisterServer && UnregisterServer && Install;
    }

    HMODULE Module() const { return m_module.Get(); }

    // An object of `clsid` through its class factory.
    template <class T> HRESULT Create(REFCLSID clsid, T** out)
    {
        CComPtr<IClassFactory> factory;
        HRESULT hr = GetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
        if (FAILED(hr))
            return hr;
        return factory->CreateInstance(nullptr, __uuidof(T), reinterpret_cast<void**>(out));
    }

    DllGetClassObjectFunction GetClassObject = nullptr;
    DllCanUnloadNowFunction CanUnloadNow = nullptr;
    DllRegisterFunction RegisterServer = nullptr;
    DllRegisterFunction UnregisterServer = nullptr;
    DllInstallFunction Install = nullptr;

private:
    CLibraryHandle m_module;
};

} // namespace testing_support
