// Routing of ribbon callbacks to the product objects.
#include "addin/core/EventDispatcher.h"

#include "MernowLib.h"
#include "addin/core/AppService.h"
#include "addin/core/ExplorerService.h"
#include "addin/core/ProductObjects.h"
#include "platform/host/HostAddinInterfaces.h"
#include "platform/host/HostObjectModel.h"
#include "support/Log.h"
#include "support/Result.h"

#include <algorithm>

using namespace hostmodel;

namespace
{
// Answers whether `object` supports `iid`; the queried reference is released at once. The answer
// is false for null.
bool Answers(IUnknown* object, const IID& iid)
{
    CComPtr<IUnknown> answer;
    return object && SUCCEEDED(object->QueryInterface(iid, reinterpret_cast<void**>(&answer)));
}

} // namespace

CEventDispatcher::~CEventDispatcher() = default;

// A second connection keeps the service made by the first. A failing Init is only logged: the
// service is kept, and ribbon requests then get whatever its GetCustObj hands out.
HRESULT CEventDispatcher::OnConnection(IDispatch*)
{
    CAutoFunTrace trace(L"CEventDispatcher::OnConnection");
    if (m_appService)
        return S_OK;
    CComObject<CAppService>* service = nullptr;
    HRESULT hr = CComObject<CAppService>::CreateInstance(&service);
    if (FAILED(hr))
        return hr;
    m_appService = service;
    LOG_IF_FAILED(m_appService->Init(), L"application service init");
    return S_OK;
}

HRESULT CEventDispatcher::OnDisconnection()
{
    CAutoFunTrace trace(L"CEventDispatcher::OnDisconnection");
    if (m_appService)
    {
        // Uninit runs before the reference is dropped, so the service lets go of its product
        // object even if others still hold the service.
        m_appService->Uninit();
        m_appService.Release();
    }
    return S_OK;
}

HRESULT CEventDispatcher::GetApplicationProduct(CComPtr<IUnknown>& product) const
{
    if (!m_appService)
        return E_FAIL;
    return m_appService->GetCustObj(&product);
}

// Answers S_FALSE when no ICustApp product is available. Otherwise it answers S_OK whatever the
// product returned, and the product's failure is only logged.
HRESULT CEventDispatcher::GetCustomUI(BSTR ribbonId, BSTR* xml)
{
    CAutoFunTrace trace(L"CEventDispatcher::GetCustomUI");
    CComPtr<IUnknown> product;
    LOG_IF_FAILED(GetApplicationProduct(product), L"application product for the ribbon");
    CComQIPtr<ICustApp> application(product);
    if (!application)
        return S_FALSE;
    LOG_IF_FAILED(application->GetCustomUI(ribbonId, xml), L"ribbon markup");
    return S_OK;
}

HRESULT CEventDispatcher::OnLoadImage(BSTR imageName, IDispatch** picture)
{
    CAutoFunTrace trace(L"CEventDispatcher::OnLoadImage");
    // A null or empty image name gives S_FALSE before any product is looked up.
    if (!imageName || !*imageName)
        return S_FALSE;
    CComPtr<IUnknown> product;
    LOG_IF_FAILED(GetApplicationProduct(product), L"application product for a ribbon image");
    CComQIPtr<ICustApp> application(product);
    if (application)
        LOG_IF_FAILED(application->LoadImage(imageName, picture), L"ribbon image");
    return S_OK;
}

HRESULT CEventDispatcher::OnGetVisible(IDispatch* control, VARIANT_BOOL* visible)
{
    CAutoFunTrace trace(L"CEventDispatcher::OnGetVisible");
    if (!visible)
        return E_POINTER;
    return Route(control, visible);
}

HRESULT CEventDispatcher::OnDefaultAction(IDispatch* control)
{
    CAutoFunTrace trace(L"CEventDispatcher::OnDefaultAction");
    return Route(control, nullptr);
}

// Each new explorer gets its own service, sharing the appointment side and the loaded ribbons. The
// service is kept in the list even when its Init fails.
HRESULT CEventDispatcher::OnNewExplorer(IDispatch* explorer)
{
    CAutoFunTrace trace(L"CEventDispatcher::OnNewExplorer");
    CComObject<CExplorerService>* created = nullptr;
    HRESULT hr = CComObject<CExplorerService>::CreateInstance(&created);
    if (FAILED(hr))
        return hr;
    CComPtr<CComObject<CExplorerService>> service(created);
    LOG_IF_FAILED(service->Init(explorer, m_appointments, m_ribbons), L"explorer service init");
    m_explorerServices.push_back(service);
    return S_OK;
}

// An explorer that no service serves is ignored. Otherwise the service leaves the list before
// Uninit, and a local reference keeps it alive through that call.
HRESULT CEventDispatcher::OnCloseExplorer(IDispatch* explorer)
{
    CAutoFunTrace trace(L"CEventDispatcher::OnCloseExplorer");
    const auto found = std::find_if(m_explorerServices.begin(), m_explorerServices.end(),
                                    [&](const auto& service) { return service->IsServing(explorer); });
    if (found == m_explorerServices.end())
        return S_OK;
    CComPtr<CComObject<CExplorerService>> service = *found;
    m_explorerServices.erase(found);
    service->Uninit();
    return S_OK;
}

// An explorer that no service serves falls back to the first service made; the answer is null only
// when there are none.
CExplorerService* CEventDispatcher::GetExplorerService(IDispatch* explorer) const
{
    for (const auto& service : m_explorerServices)
    {
        if (service->IsServing(explorer))
            return service;
    }
    return m_explorerServices.empty() ? nullptr : m_explorerServices.front().p;
}

// A control that is not a ribbon control gives S_OK with `id` left empty, which Route treats as
// nothing to route.
HRESULT CEventDispatcher::GetControlNativeID(IDispatch* control, CComBSTR& id)
{
    CComQIPtr<IRibbonControl> ribbonControl(control);
    if (!ribbonControl)
        return S_OK;
    return ribbonControl->get_Id(&id);
}

// Asks for visibility when `visible` is set and runs the default action otherwise. A null control
// gives E_FAIL. A missing id or context, or a context that is neither an explorer nor an
// inspector, gives back the result of reading the id.
HRESULT CEventDispatcher::Route(IDispatch* control, VARIANT_BOOL* visible)
{
    if (!control)
        return E_FAIL;
    CComBSTR nativeId;
    const HRESULT idResult = GetControlNativeID(control, nativeId);
    if (nativeId.Length() == 0)
        return idResult;
    const CMyString controlId(nativeId.m_str);

    CComQIPtr<IRibbonControl> ribbonControl(control);
    CComPtr<IDispatch> context;
    if (!ribbonControl || FAILED(ribbonControl->get_Context(&context)) || !context)
        return idResult;
    // The control's context names the window: an explorer goes to that explorer's service, and an
    // inspector goes to the appointment side by way of its current item.
    if (Answers(context, IID_Explorer))
        return DispatchToExplorer(context, controlId, visible);
    if (Answers(context, IID_Inspector))
        return DispatchToInspector(context, controlId, visible, idResult);
    return idResult;
}

// Failures of the product lookup and of the control call are only logged. The answer is S_OK, or
// S_FALSE when no explorer service exists at all.
HRESULT CEventDispatcher::DispatchToExplorer(IDispatch* explorer, const CMyString& controlId,
                                             VARIANT_BOOL* visible)
{
    CExplorerService* service = GetExplorerService(explorer);
    if (!service)
    {
        LOG_ERROR << L"Cannot find the explorer service";
        return S_FALSE;
    }
    CComPtr<IUnknown> product;
    LOG_IF_FAILED(service->GetCustObj(&product), L"explorer product");
    LOG_IF_FAILED(CallProductControl(product, controlId, visible), L"explorer ribbon call");
    return S_OK;
}

HRESULT CEventDispatcher::DispatchToInspector(IDispatch* inspector, const CMyString& controlId,
                                              VARIANT_BOOL* visible, HRESULT idResult)
{
    CComPtr<IDispatch> item;
    // An inspector without a current item gives back the result of reading the id.
    if (FAILED(DispGetDispatch(inspector, L"CurrentItem", &item)) || !item)
        return idResult;
    // Without an appointment side, or for an item that is not an appointment, the answer is S_OK
    // and `visible` is left untouched.
    if (!m_appointments || !Answers(item, IID_AppointmentItem))
        return S_OK;
    return visible ? m_appointments->DispatchGetVisibleToAppointment(item, controlId, visible)
                   : m_appointments->DispatchDefaultActionToAppointment(item, controlId);
}
