// Test class with a custom (IUnknown-derived) interface.
#pragma once

#include "platform/atl/Atl.h"

#include "TestCom.h"

// COM class with only the custom ITestCounter interface; its COM map has no IDispatch entry, so it
// is used through the vtable.
class CTestCounter : public CComObjectRootEx<CComSingleThreadModel>,
                     public CComCoClass<CTestCounter, &CLSID_TestCounter>,
                     public ITestCounter
{
public:
    DECLARE_REGISTRY_CLASS(&CLSID_TestCounter, L"OvTestCom.TestCounter", L"OvTestCom.TestCounter.1",
                           L"TestCounter Class", L"Apartment", &LIBID_OvTestComLib, false)

    BEGIN_COM_MAP(CTestCounter)
    COM_INTERFACE_ENTRY(ITestCounter)
    END_COM_MAP()

    STDMETHOD(Add)(LONG amount) override
    {
        // Each object keeps its own total, starting at 0.
        m_value += amount;
        return S_OK;
    }
    STDMETHOD(Get)(LONG* value) override
    {
        // A null out pointer gives E_POINTER and nothing is written.
        if (!value)
            return E_POINTER;
        *value = m_value;
        return S_OK;
    }

private:
    LONG m_value = 0;
};
