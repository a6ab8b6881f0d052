// One appointment's link to the scheduling component's scheduler object.
#pragma once

#include "MernowLib.h"
#include "addin/core/Registration.h"
#include "platform/atl/Atl.h"

class CKivoSchedulerProxy
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CKivoSchedulerProxy, &CLSID_KivoSchedulerProxy>,
      public IDispatchImpl<IKivoSchedulerProxy, &IID_IKivoSchedulerProxy, &LIBID_MernowLib>
{
public:
    DECLARE_REGISTRY_TABLE(MernowScriptTableOf<ScriptKivoSchedulerProxy>)
    BEGIN_COM_MAP(CKivoSchedulerProxy)
    COM_INTERFACE_ENTRY(IKivoSchedulerProxy)
    COM_INTERFACE_ENTRY2(IDispatch, IKivoSchedulerProxy)
    END_COM_MAP()
};
