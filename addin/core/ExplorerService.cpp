// The service of one explorer window.
#include "addin/core/ExplorerService.h"

#include "addin/core/AddinObjects.h"
#include "addin/core/OutlookConnector.h"
#include "addin/core/ProductObjects.h"
#include "support/Log.h"

HRESULT CExplorerService::Init(IDispatch* explorer)
{
    CAutoFunTrace trace(L"CExplorerService::Init");
    m_explorer = explorer;
    CComPtr<IUnknown> product;
    if (FAILED(CreateProductObject(EProductObject::Explorer, &product)))
        return E_FAIL;
    product->QueryInterface(IID_ICustAdviser, reinterpret_cast<void**>(&m_adviser));
    if (m_adviser)
        m_adviser->Advise(static_cast<IExplorerService*>(this));
    product->QueryInterface(IID_ICustExp, reinterpret_cast<void**>(&m_product));
    return S_OK;
}

HRESULT CExplorerService::Uninit()
{
    CAutoFunTrace trace(L"CExplorerService::Uninit");
    if (m_adviser)
        m_adviser->UnAdvise();
    m_explorer.Release();
    m_product.Release();
    return S_OK;
}

HRESULT CExplorerService::GetCustObj(IUnknown** out)
{
    CAutoFunTrace trace(L"CExplorerService::GetCustObj");
    if (!out)
        return E_POINTER;
    *out = m_product;
    if (*out)
        (*out)->AddRef();
    return S_OK;
}

bool CExplorerService::IsServing(IDispatch* explorer) const
{
    return m_explorer && m_explorer.IsEqualObject(explorer);
}

HRESULT CExplorerService::NewMeetingWindow(AUTO_SCHEDULE_MEETING_TYPE)
{
    return E_NOTIMPL;
}

HRESULT CExplorerService::Refresh()
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CExplorerService::Refresh");
        if (COutlookConnector* connector = TheConnector())
            connector->UpdateUI();
        return S_OK;
    });
}
