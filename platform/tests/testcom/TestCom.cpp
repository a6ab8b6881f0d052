// Module, object map, classes and exports of the platform tests' COM server.
#include "TestCalc.h"
#include "TestCounter.h"
#include "TestSource.h"

#include <olectl.h>

// Returns E_POINTER when result is null; otherwise writes the plain sum, e.g. 2 and 3 give 5.
HRESULT CTestCalc::Sum(LONG first, LONG second, LONG* result)
{
    if (!result)
        return E_POINTER;
    *result = first + second;
    return S_OK;
}

HRESULT CTestCalc::get_Name(BSTR* value)
{
    return m_name.CopyTo(value);
}

HRESULT CTestCalc::put_Name(BSTR value)
{
    m_name = value;
    return S_OK;
}

// Valid indices are 1 to 3; index 2 appends L'0' + 2, the character '2', giving "item2". Any other
// index leaves *value null and returns DISP_E_BADINDEX.
HRESULT CTestCalc::get_Item(LONG index, BSTR* value)
{
    if (!value)
        return E_POINTER;
    *value = nullptr;
    if (index < 1 || index > 3)
        return DISP_E_BADINDEX;
    CComBSTR item(L"item");
    item.Append(static_cast<wchar_t>(L'0' + index));
    *value = item.Detach();
    return S_OK;
}

// Concatenates first and second; if Append fails, its error is returned and *result is left unset.
HRESULT CTestCalc::Join(BSTR first, BSTR second, BSTR* result)
{
    if (!result)
        return E_POINTER;
    CComBSTR joined(first);
    HRESULT hr = joined.Append(CComBSTR(second));
    if (FAILED(hr))
        return hr;
    *result = joined.Detach();
    return S_OK;
}

// Always fails with E_ACCESSDENIED, so callers can test how an error code travels back to them.
HRESULT CTestCalc::Fail()
{
    return E_ACCESSDENIED;
}

// Hands out a fresh object named "child"; after a successful QueryInterface the caller owns the
// reference it returns.
HRESULT CTestCalc::get_Child(ITestCalc** value)
{
    if (!value)
        return E_POINTER;
    *value = nullptr;
    CComObject<CTestCalc>* child = nullptr;
    HRESULT hr = CComObject<CTestCalc>::CreateInstance(&child);
    if (FAILED(hr))
        return hr;
    child->m_name = L"child";
    return child->QueryInterface(IID_ITestCalc, reinterpret_cast<void**>(value));
}

// cancel is passed to the sinks by reference as VT_BOOL | VT_BYREF so a sink can set it; its value
// is read back after Fire and returned through cancelled, and Fire's HRESULT is the method's
// result.
HRESULT CTestSource::Raise(LONG number, BSTR text, VARIANT_BOOL* cancelled)
{
    if (!cancelled)
        return E_POINTER;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    CComVariant cancelArgument;
    V_VT(&cancelArgument) = VT_BOOL | VT_BYREF;
    V_BOOLREF(&cancelArgument) = &cancel;
    HRESULT hr = m_events.Fire(1, {CComVariant(number), CComVariant(text), cancelArgument});
    *cancelled = cancel;
    return hr;
}

namespace
{
// The classes this server can create and register: the three test classes.
BEGIN_OBJECT_MAP(g_objects)
OBJECT_ENTRY(CLSID_TestCounter, CTestCounter)
OBJECT_ENTRY(CLSID_TestCalc, CTestCalc)
OBJECT_ENTRY(CLSID_TestSource, CTestSource)
END_OBJECT_MAP()

class CTestComModule : public CAtlDllModule
{
public:
    // Runs when the global g_module below is constructed, so the object map and AppID are set
    // before any export can use them.
    CTestComModule()
    {
        SetObjectMap(g_objects);
        SetAppId(L"{C34680C3-48C7-4B7A-8358-1B0792E095C9}", L"OvTestCom");
    }
};

// Every export below only forwards to this one module object.
CTestComModule g_module;
} // namespace

// Loader notifications go straight to the module object.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    return g_module.DllMain(reason, reserved);
}

// Class objects are served for the classes in g_objects.
STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    return g_module.DllGetClassObject(clsid, iid, out);
}

STDAPI DllCanUnloadNow()
{
    return g_module.DllCanUnloadNow();
}

STDAPI DllRegisterServer()
{
    return g_module.DllRegisterServer();
}

STDAPI DllUnregisterServer()
{
    return g_module.DllUnregisterServer();
}

STDAPI DllInstall(BOOL install, LPCWSTR commandLine)
{
    return g_module.DllInstall(install, commandLine);
}
