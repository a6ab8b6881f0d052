// The event sink of one attached appointment item and its window.
#pragma once

#include "MernowLib.h"
#include "addin/core/Registration.h"
#include "platform/atl/Atl.h"

class CMyApptEvents : public CComObjectRootEx<CComSingleThreadModel>,
                      public CComCoClass<CMyApptEvents, &CLSID_MyApptEvents>,
                      public IDispatchImpl<IMyApptEvents, &IID_IMyApptEvents, &LIBID_MernowLib>
{
public:
    DECLARE_REGISTRY_TABLE(MernowScriptTableOf<ScriptMyApptEvents>)
    BEGIN_COM_MAP(CMyApptEvents)
    COM_INTERFACE_ENTRY(IMyApptEvents)
    COM_INTERFACE_ENTRY2(IDispatch, IMyApptEvents)
    END_COM_MAP()
};
