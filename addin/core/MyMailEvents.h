// A registered class of the add-in that nothing creates.
#pragma once

#include "MernowLib.h"
#include "addin/core/Registration.h"
#include "platform/atl/Atl.h"

// A single-threaded COM object whose only interface is IMyMailEvents, reached also as IDispatch
// through the type library.
class CMyMailEvents : public CComObjectRootEx<CComSingleThreadModel>,
                      public CComCoClass<CMyMailEvents, &CLSID_MyMailEvents>,
                      public IDispatchImpl<IMyMailEvents, &IID_IMyMailEvents, &LIBID_MernowLib>
{
public:
    // Its registry entries come from the class-script table entry for ScriptMyMailEvents.
    DECLARE_REGISTRY_TABLE(MernowScriptTableOf<ScriptMyMailEvents>)
    BEGIN_COM_MAP(CMyMailEvents)
    COM_INTERFACE_ENTRY(IMyMailEvents)
    COM_INTERFACE_ENTRY2(IDispatch, IMyMailEvents)
    END_COM_MAP()
};
