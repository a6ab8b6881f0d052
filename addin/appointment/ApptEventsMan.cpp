// The attached appointment items.
#include "addin/appointment/ApptEventsMan.h"

#include "MernowLib.h"
#include "addin/appointment/AppointmentService.h"
#include "addin/core/ProductObjects.h"
#include "support/Log.h"

namespace
{
HRESULT CallControl(CAppointmentService* service, const CMyString& controlId, VARIANT_BOOL* visible)
{
    if (!service)
        return S_OK;
    CComPtr<ICustAppt> product;
    service->GetCustObj(&product);
    CallProductControl(product, controlId, visible);
    return S_OK;
}
} // namespace

namespace
{
constexpr UINT kDetachTimer = 200;
constexpr UINT kDetachDelayMs = 1000;
} // namespace

CApptEventsMan::CApptEventsMan() : CMyTimer<CApptEventsMan>(this)
{
    CAutoFunTrace trace(L"CApptEventsMan::CApptEventsMan");
}

CApptEventsMan::~CApptEventsMan()
{
    CAutoFunTrace trace(L"CApptEventsMan::~CApptEventsMan");
}

void CApptEventsMan::OnAttachAppt(IDispatch* item)
{
    CAutoFunTrace trace(L"CApptEventsMan::OnAttachAppt");
    if (!item || IsAttached(item))
        return;
    CComObject<CAppointmentService>* created = nullptr;
    if (FAILED(CComObject<CAppointmentService>::CreateInstance(&created)))
        return;
    CComPtr<CComObject<CAppointmentService>> service(created);
    service->Init(item);
    m_services.push_back(service);
    LOG_INFO << L"Attached [" << m_services.size() << L"] appointment items";
}

HRESULT CApptEventsMan::DispatchGetVisibleToAppointment(IDispatch* item, const CMyString& controlId,
                                                        VARIANT_BOOL* visible)
{
    CAutoFunTrace trace(L"CApptEventsMan::DispatchGetVisibleToAppointment");
    return CallControl(FindService(item), controlId, visible);
}

HRESULT CApptEventsMan::DispatchDefaultActionToAppointment(IDispatch* item, const CMyString& controlId)
{
    CAutoFunTrace trace(L"CApptEventsMan::DispatchDefaultActionToAppointment");
    return CallControl(FindService(item), controlId, nullptr);
}

HRESULT CApptEventsMan::DispatchDeleteEventToAppointment(IDispatch* item)
{
    CAutoFunTrace trace(L"CApptEventsMan::DispatchDeleteEventToAppointment");
    CAppointmentService* service = FindService(item);
    if (!service)
        return S_OK;
    CComPtr<ICustAppt> product;
    service->GetCustObj(&product);
    return product ? product->OnDelete() : S_OK;
}

void CApptEventsMan::PostDetachClosedAppts()
{
    CAutoFunTrace trace(L"CApptEventsMan::PostDetachClosedAppts");
    m_detachPosted = SetTimer(kDetachTimer, kDetachDelayMs) != FALSE;
}

void CApptEventsMan::DetachClosedAppts()
{
    CAutoFunTrace trace(L"CApptEventsMan::DetachClosedAppts");
    // Items are detached once their item sinks tell whether their windows are open; until then
    // every item stays attached.
}

LRESULT CApptEventsMan::OnTimer(UINT, WPARAM id, LPARAM, BOOL&)
{
    CAutoFunTrace trace(L"CApptEventsMan::OnTimer");
    if (id == kDetachTimer)
    {
        KillTimer(kDetachTimer);
        m_detachPosted = false;
        DetachClosedAppts();
    }
    return 0;
}

void CApptEventsMan::DetachAll()
{
    CAutoFunTrace trace(L"CApptEventsMan::DetachAll");
    std::vector<CComPtr<CComObject<CAppointmentService>>> services;
    services.swap(m_services);
    for (const auto& service : services)
        service->Uninit();
}

CAppointmentService* CApptEventsMan::FindService(IDispatch* item) const
{
    if (!item)
        return nullptr;
    for (const auto& service : m_services)
    {
        if (service->IsSameItem(item))
            return service;
    }
    return nullptr;
}
