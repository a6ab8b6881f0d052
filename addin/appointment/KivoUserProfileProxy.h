// The add-in's link to the scheduling component's user-profile object.
#pragma once

#include "MernowLib.h"
#include "addin/core/Registration.h"
#include "platform/atl/Atl.h"

// A COM object with its own class id, registered through the product's script table for this
// proxy, that answers only for its dispatch interface, reached also as IDispatch, and adds no
// members of its own.
class CKivoUserProfileProxy
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CKivoUserProfileProxy, &CLSID_KivoUserProfileProxy>,
      public IDispatchImpl<IKivoUserProfileProxy, &IID_IKivoUserProfileProxy, &LIBID_MernowLib>
{
public:
    DECLARE_REGISTRY_TABLE(MernowScriptTableOf<ScriptKivoUserProfileProxy>)
    BEGIN_COM_MAP(CKivoUserProfileProxy)
    COM_INTERFACE_ENTRY(IKivoUserProfileProxy)
    COM_INTERFACE_ENTRY2(IDispatch, IKivoUserProfileProxy)
    END_COM_MAP()
};
