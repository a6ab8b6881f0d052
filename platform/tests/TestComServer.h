// Loads the tests' COM server (ov_testcom.dll beside the test program) and its exports.
#pragma once

#include <windows.h>

#include <string>

#include "platform/atl/Atl.h"

#include "TestCom.h"

using DllGetClassObjectFunction = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
using DllCanUnloadNowFunction = HRESULT(STDAPICALLTYPE*)();
using DllRegisterFunction = HRESULT(STDAPICALLTYPE*)();
using DllInstallFunction = HRESULT(STDAPICALLTYPE*)(BOOL, LPCWSTR);

// Cuts the path AtlGetModulePath gives for the null module at its last backslash and keeps what
// comes before, so the result has no trailing backslash; if the path had no backslash,
// find_last_of returns npos and substr keeps the whole path.
inline std::wstring ProgramFolder()
{
    std::wstring path;
    AtlGetModulePath(nullptr, path);
    return path.substr(0, path.find_last_of(L'\\'));
}

inline std::wstring TestComPath()
{
    return ProgramFolder() + L"\\ov_testcom.dll";
}

class CTestComServer
{
public:
    // Returns true only when the library loaded and each of the five exports was found; on false
    // some pointers may already be set, so callers stop at the first failure, as the fixtures do
    // with ASSERT_TRUE.
    bool Load()
    {
        m_module.Reset(LoadLibraryW(TestComPath().c_str()));
        if (!m_module)
            return false;
        GetClassObject = m_module.GetProc<DllGetClassObjectFunction>("DllGetClassObject");
        CanUnloadNow = m_module.GetProc<DllCanUnloadNowFunction>("DllCanUnloadNow");
        RegisterServer = m_module.GetProc<DllRegisterFunction>("DllRegisterServer");
        UnregisterServer = m_module.GetProc<DllRegisterFunction>("DllUnregisterServer");
        Install = m_module.GetProc<DllInstallFunction>("DllInstall");
        return GetClassObject && CanUnloadNow && RegisterServer && UnregisterServer && Install;
    }

    // Creates an object of `clsid` through the server's class factory.
    template <class T> HRESULT Create(REFCLSID clsid, T** out)
    {
        CComPtr<IClassFactory> factory;
        // The factory is a temporary: CComPtr releases it when Create returns, after
        // CreateInstance has given *out its own reference.
        HRESULT hr = GetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
        if (FAILED(hr))
            return hr;
        // __uuidof(T) takes the requested interface from the out pointer's type, so T must carry a
        // declared uuid; with T = IDispatch the object is asked for IDispatch directly.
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
