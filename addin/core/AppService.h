// The application service: creates and holds the application's product object, which answers
// the ribbon XML and picture requests, and hands it to the event dispatcher.
#pragma once

#include "MernowLib.h"
#include "addin/core/Registration.h"
#include "platform/atl/Atl.h"

class CAppService : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<CAppService, &CLSID_AppService>,
                    public IDispatchImpl<IAppService, &IID_IAppService, &LIBID_MernowLib>
{
public:
    DECLARE_REGISTRY_TABLE(MernowScriptTableOf<ScriptAppService>)
    BEGIN_COM_MAP(CAppService)
    COM_INTERFACE_ENTRY(IAppService)
    COM_INTERFACE_ENTRY2(IDispatch, IAppService)
    END_COM_MAP()

    // Creates the product object; E_FAIL when it cannot be created.
    HRESULT Init();
    HRESULT Uninit();
    // The product object with a new reference (null when there is none); E_POINTER for null `out`.
    HRESULT GetCustObj(IUnknown** out);

private:
    CComPtr<ICustApp> m_product;
};
