// Test class with a dual interface whose IDispatch works from the type library.
#pragma once

#include "platform/atl/Atl.h"

#include "TestCom.h"

// COM class reachable both through the ITestCalc vtable and through IDispatch, which IDispatchImpl
// serves from the type library LIBID_OvTestComLib; the registration below marks it with the
// Apartment threading model.
class CTestCalc : public CComObjectRootEx<CComSingleThreadModel>,
                  public CComCoClass<CTestCalc, &CLSID_TestCalc>,
                  public IDispatchImpl<ITestCalc, &IID_ITestCalc, &LIBID_OvTestComLib>
{
public:
    DECLARE_REGISTRY_CLASS(&CLSID_TestCalc, L"OvTestCom.TestCalc", L"OvTestCom.TestCalc.1", L"TestCalc Class",
                           L"Apartment", &LIBID_OvTestComLib, true)

    BEGIN_COM_MAP(CTestCalc)
    COM_INTERFACE_ENTRY(ITestCalc)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHOD(Sum)(LONG first, LONG second, LONG* result) override;
    STDMETHOD(get_Name)(BSTR* value) override;
    STDMETHOD(put_Name)(BSTR value) override;
    STDMETHOD(get_Item)(LONG index, BSTR* value) override;
    STDMETHOD(Join)(BSTR first, BSTR second, BSTR* result) override;
    STDMETHOD(Fail)() override;
    STDMETHOD(get_Child)(ITestCalc** value) override;

private:
    // New objects answer "calc"; get_Child overwrites this with "child", so a caller can tell the
    // two apart.
    CComBSTR m_name{L"calc"};
};
