// Test class that fires dispatch events through a connection point.
#pragma once

#include "platform/atl/Atl.h"

#include "TestCom.h"

class CTestSource : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<CTestSource, &CLSID_TestSource>,
                    public IDispatchImpl<ITestSource, &IID_ITestSource, &LIBID_OvTestComLib>,
                    public CConnectionPointContainerImpl
{
public:
    DECLARE_REGISTRY_CLASS(&CLSID_TestSource, L"OvTestCom.TestSource", L"OvTestCom.TestSource.1",
                           L"TestSource Class", nullptr, &LIBID_OvTestComLib, false)

    BEGIN_COM_MAP(CTestSource)
    COM_INTERFACE_ENTRY(ITestSource)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    CTestSource() { AddConnectionPoint(&m_events); }

    // Fires Raised(number, text, cancel) and answers whether a sink cancelled.
    STDMETHOD(Raise)(LONG number, BSTR text, VARIANT_BOOL* cancelled) override;

private:
    CConnectionPoint m_events{this, DIID__ITestSourceEvents};
};
