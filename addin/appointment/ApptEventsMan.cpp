// The attached appointment items.
#include "addin/appointment/ApptEventsMan.h"

#include <utility>

#include "addin/core/ProductObjects.h"
#include "support/Log.h"
#include "support/Result.h"

namespace
{
// Timer identifiers and delays: a detach pass runs about a second after it is posted, a
// pre-command about 10 ms after.
constexpr UINT kDetachTimer = 200;
constexpr UINT kDetachDelayMs = 1000;
constexpr UINT kPreCommandTimer = 202;
constexpr UINT kPreCommandDelayMs = 10;

// True when the service's item matches any selected item; such a service stays attached even
// though its window closed.
bool IsAmong(CAppointmentService& service, const std::vector<CAppointmentService::CItemProbe>& items)
{
    for (const CAppointmentService::CItemProbe& item : items)
    {
        if (service.IsSameItem(item))
            return true;
    }
    return false;
}
} // namespace

CApptEventsMan::CApptEventsMan(IExplorerSelection* explorers, CLoadedRibbons* ribbons,
                               CAddinStateRef addinState)
    : CMyTimer<CApptEventsMan>(this), m_explorers(explorers), m_ribbons(ribbons), m_addinState(addinState)
{
    CAutoFunTrace trace(L"CApptEventsMan::CApptEventsMan");
}

CApptEventsMan::~CApptEventsMan()
{
    CAutoFunTrace trace(L"CApptEventsMan::~CApptEventsMan");
    DetachAll();
}

void CApptEventsMan::OnAttachAppt(IDispatch* item)
{
    CAutoFunTrace trace(L"CApptEventsMan::OnAttachAppt");
    // A null item or one already attached is ignored, so attaching twice leaves one sink and one
    // service.
    if (!item || IsAttached(item))
        return;
    CComObject<CMyApptEvents>* createdSink = nullptr;
    // Both objects are created before either is initialised, so a failed creation adds nothing;
    // the smart pointers release whatever was created.
    if (FAILED(CComObject<CMyApptEvents>::CreateInstance(&createdSink)))
        return;
    CComPtr<CComObject<CMyApptEvents>> sink(createdSink);
    CComObject<CAppointmentService>* createdService = nullptr;
    if (FAILED(CComObject<CAppointmentService>::CreateInstance(&createdService)))
        return;
    CComPtr<CComObject<CAppointmentService>> service(createdService);

    // A failed Init is only logged; the sink and service are still kept, and later lookups find
    // them by their item, not by position.
    LOG_IF_FAILED(sink->Init(item, this, m_addinState), L"appointment sink init");
    m_sinks.push_back(sink);
    LOG_IF_FAILED(service->Init(item, m_ribbons, m_addinState), L"appointment service init");
    m_services.push_back(service);
    LOG_INFO << L"Attached [" << m_services.size() << L"] appointment items";
}

void CApptEventsMan::OnAttachShownAppt(IDispatch* item, IDispatch* window)
{
    CAutoFunTrace trace(L"CApptEventsMan::OnAttachShownAppt");
    OnAttachAppt(item);
    // The sink is found by item, whether it was created just now or attached earlier.
    if (CMyApptEvents* sink = FindSink(item))
        sink->WatchWindow(window);
}

CApptEventsMan::CHeldAppointment CApptEventsMan::Hold(IDispatch* item) const
{
    CHeldAppointment held;
    // Without an attached service the held parts stay null, and the dispatching callers then do
    // nothing and return S_OK.
    if (CAppointmentService* service = FindService(item))
    {
        held.service = service->GetUnknown();
        // The product comes with its own reference from GetCustObj.
        LOG_IF_FAILED(service->GetCustObj(&held.product), L"appointment product");
    }
    return held;
}

HRESULT CApptEventsMan::DispatchGetVisibleToAppointment(IDispatch* item, const CMyString& controlId,
                                                        VARIANT_BOOL* visible)
{
    CAutoFunTrace trace(L"CApptEventsMan::DispatchGetVisibleToAppointment");
    CEventScope scope(*this);
    const CHeldAppointment held = Hold(item);
    // Failures are only logged; the host always gets S_OK.
    LOG_IF_FAILED(CallProductControl(held.product, controlId, visible), L"appointment ribbon visibility");
    return S_OK;
}

HRESULT CApptEventsMan::DispatchDefaultActionToAppointment(IDispatch* item, const CMyString& controlId)
{
    CAutoFunTrace trace(L"CApptEventsMan::DispatchDefaultActionToAppointment");
    CEventScope scope(*this);
    const CHeldAppointment held = Hold(item);
    LOG_IF_FAILED(CallProductControl(held.product, controlId, nullptr), L"appointment ribbon action");
    return S_OK;
}

HRESULT CApptEventsMan::DispatchCommitEventToAppointment(IDispatch* item)
{
    CAutoFunTrace trace(L"CApptEventsMan::DispatchCommitEventToAppointment");
    CEventScope scope(*this);
    const CHeldAppointment held = Hold(item);
    return held.product ? held.product->OnCommit() : S_OK;
}

HRESULT CApptEventsMan::DispatchDeleteEventToAppointment(IDispatch* item)
{
    CAutoFunTrace trace(L"CApptEventsMan::DispatchDeleteEventToAppointment");
    CEventScope scope(*this);
    const CHeldAppointment held = Hold(item);
    return held.product ? held.product->OnDelete() : S_OK;
}

HRESULT CApptEventsMan::DispatchPreCommandToAppointment(IDispatch* item, const CMyString& command)
{
    CAutoFunTrace trace(L"CApptEventsMan::DispatchPreCommandToAppointment");
    CEventScope scope(*this);
    const CHeldAppointment held = Hold(item);
    if (!held.product)
        return S_OK;
    CComBSTR text(command.GetString());
    return held.product->ExecutePreCommand(text);
}

void CApptEventsMan::PostDetachClosedAppts()
{
    CAutoFunTrace trace(L"CApptEventsMan::PostDetachClosedAppts");
    // m_detachPosted records whether the timer could be set.
    m_detachPosted = SetTimer(kDetachTimer, kDetachDelayMs) != FALSE;
}

void CApptEventsMan::PostDispatchPreCommandToAppointment(IDispatch* item, const CMyString& command)
{
    CAutoFunTrace trace(L"CApptEventsMan::PostDispatchPreCommandToAppointment");
    // A pre-command still waiting is replaced, and its item let go.
    m_pendingItem = item;
    m_pendingCommand = command;
    // The command runs later from OnTimer, not from this call; when SetTimer fails it is logged
    // and the pending item and command stay until a later post or DetachAll.
    if (!SetTimer(kPreCommandTimer, kPreCommandDelayMs))
        LOG_ERROR << L"pre-command timer not set, error " << GetLastError();
}

void CApptEventsMan::DetachClosedAppts()
{
    CAutoFunTrace trace(L"CApptEventsMan::DetachClosedAppts");
    if (m_sinks.empty())
        return;
    if (IsHandlingEvent())
    {
        // A modal window inside an event lets this timer through; the items in use stay attached.
        LOG_INFO << L"an appointment event is being handled, detach later";
        PostDetachClosedAppts();
        return;
    }
    // Without an explorer source nothing is selected, so every closed item can be detached.
    std::vector<CComPtr<IDispatch>> selected;
    if (m_explorers)
        m_explorers->GetSelectedAppts(selected);
    // Read once for every closed item they are compared with; `selected` holds them meanwhile.
    const std::vector<CAppointmentService::CItemProbe> probes(selected.begin(), selected.end());

    bool metClosed = false;
    // Walking from the end keeps the indexes still to be visited valid when DetachSink erases
    // index i; the bound is checked again because the vector can shrink meanwhile.
    for (size_t i = m_sinks.size(); i-- > 0;)
    {
        if (i >= m_sinks.size() || m_sinks[i]->IsInspectorOpen())
            continue;
        metClosed = true;
        DetachSink(i, probes);
    }
    if (metClosed)
        LOG_INFO << L"After detach, still have [" << m_services.size() << L"] appointment items attached";
}

void CApptEventsMan::DetachSink(size_t index, const std::vector<CAppointmentService::CItemProbe>& selected)
{
    // Local copies keep the sink and service alive through Uninit after they are erased from the
    // lists.
    CComPtr<CComObject<CMyApptEvents>> sink = m_sinks[index];
    const CAppointmentService::CItemProbe item(sink->GetItem());
    for (size_t j = 0; j < m_services.size(); ++j)
    {
        CComPtr<CComObject<CAppointmentService>> service = m_services[j];
        // The first service of the same item that is not selected is removed along with the sink.
        // If every matching service is selected, or none matches, the sink stays and its closed
        // item is looked at again on the next pass.
        if (!service->IsSameItem(item) || IsAmong(*service, selected))
            continue;
        m_services.erase(m_services.begin() + static_cast<std::ptrdiff_t>(j));
        service->Uninit();
        m_sinks.erase(m_sinks.begin() + static_cast<std::ptrdiff_t>(index));
        sink->Uninit();
        return;
    }
}

LRESULT CApptEventsMan::OnTimer(UINT, WPARAM id, LPARAM, BOOL&)
{
    CAutoFunTrace trace(L"CApptEventsMan::OnTimer");
    if (id == kDetachTimer)
    {
        // Killed first so each post runs once; the flag is cleared before DetachClosedAppts, which
        // may post again.
        KillTimer(kDetachTimer);
        m_detachPosted = false;
        DetachClosedAppts();
    }
    else if (id == kPreCommandTimer)
    {
        KillTimer(kPreCommandTimer);
        // Taken before it runs: a pre-command posted meanwhile (from inside a modal window) waits
        // for its own turn.
        CComPtr<IDispatch> item;
        item.Attach(m_pendingItem.Detach());
        CMyString command = m_pendingCommand;
        m_pendingCommand.Empty();
        DispatchPreCommandToAppointment(item, command);
    }
    return 0;
}

void CApptEventsMan::DetachAll()
{
    CAutoFunTrace trace(L"CApptEventsMan::DetachAll");
    KillTimer(kDetachTimer);
    KillTimer(kPreCommandTimer);
    m_detachPosted = false;
    m_pendingItem.Release();
    m_pendingCommand.Empty();
    // The lists are emptied before any Uninit runs, so lookups made during those calls find
    // nothing attached; services are uninitialised before sinks.
    std::vector<CComPtr<CComObject<CAppointmentService>>> services;
    services.swap(m_services);
    std::vector<CComPtr<CComObject<CMyApptEvents>>> sinks;
    sinks.swap(m_sinks);
    for (const auto& service : services)
        service->Uninit();
    for (const auto& sink : sinks)
        sink->Uninit();
}

CAppointmentService* CApptEventsMan::FindService(IDispatch* item) const
{
    if (!item)
        return nullptr;
    // The item's side of the comparison is read once for all the attached items.
    const CAppointmentService::CItemProbe probe(item);
    for (const auto& service : m_services)
    {
        if (service->IsSameItem(probe))
            return service;
    }
    return nullptr;
}

CMyApptEvents* CApptEventsMan::FindSink(IDispatch* item) const
{
    if (!item)
        return nullptr;
    // Unlike the item's probe, each sink's item is probed anew on every call.
    const CAppointmentService::CItemProbe probe(item);
    for (const auto& sink : m_sinks)
    {
        if (CAppointmentService::IsSameItem(CAppointmentService::CItemProbe(sink->GetItem()), probe))
            return sink;
    }
    return nullptr;
}
