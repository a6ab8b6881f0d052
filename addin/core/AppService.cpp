// The application service.
#include "addin/core/AppService.h"

#include "addin/core/KivoApp.h"
#include "addin/core/ProductObjects.h"
#include "support/Log.h"

// The product object is made as the application product and kept through its ICustApp interface. A
// failure of either step is logged and reported as E_FAIL.
HRESULT CAppService::Init()
{
    CAutoFunTrace trace(L"CAppService::Init");
    CComPtr<IUnknown> product;
    if (FAILED(CreateProductObject<CKivoApp>(EProductObject::Application, &product)) ||
        FAILED(product->QueryInterface(IID_ICustApp, reinterpret_cast<void**>(&m_product))))
    {
        LOG_ERROR << L"Create Kivo application object failed.";
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CAppService::Uninit()
{
    CAutoFunTrace trace(L"CAppService::Uninit");
    // Once the product object is dropped, GetCustObj answers null with S_OK until Init runs again.
    m_product.Release();
    return S_OK;
}

HRESULT CAppService::GetCustObj(IUnknown** out)
{
    CAutoFunTrace trace(L"CAppService::GetCustObj");
    if (!out)
        return E_POINTER;
    *out = m_product;
    if (*out)
        (*out)->AddRef();
    return S_OK;
}
