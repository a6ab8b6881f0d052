// Tracking of the host's explorer windows.
#include "addin/core/ExpEventsMan.h"

#include "addin/core/AddinState.h"
#include "addin/core/ExpEvents.h"
#include "addin/core/ItemValues.h"
#include "platform/host/HostObjectModel.h"
#include "support/Log.h"
#include "support/Result.h"

#include <algorithm>
#include <utility>

using namespace hostmodel;

CExpEventsMan::CExpEventsMan() : m_explorersEvents(DIID_ExplorersEvents)
{
    // The new window is the event's argument 0.
    m_explorersEvents.Bind(dispid::NewExplorer, [this](CDispEventArgs& args) {
        OnNewExplorer(args.GetDispatch(0));
        return S_OK;
    });
}

void CExpEventsMan::FinalRelease() noexcept
{
    Uninit();
}

HRESULT CExpEventsMan::Init(IDispatch* application)
{
    CAutoFunTrace trace(L"CExpEventsMan::Init");
    // Without an application, Init returns E_FAIL and m_initialised stays false.
    RETURN_HR_IF_NULL_LOG(E_FAIL, application, L"explorer event manager init: no application");
    // This is set before any lookup, so IsInitialised is true even when the collection or its
    // advise fails.
    m_initialised = true;
    HRESULT hr = S_OK;
    CComPtr<IDispatch> explorers;
    if (SUCCEEDED(DispGetDispatch(application, L"Explorers", &explorers)) && explorers)
        hr = m_explorersEvents.Advise(explorers);
    AttachOpenExplorers(application, explorers);
    return hr;
}

void CExpEventsMan::AttachOpenExplorers(IDispatch* application, IDispatch* explorers)
{
    // The active window is attached after the collection's windows. OnNewExplorer's IsAttached
    // check keeps it from being attached twice when the collection already held it.
    ForEachElement(explorers, [this](IDispatch* explorer) { OnNewExplorer(explorer); });
    CComVariant active;
    if (SUCCEEDED(DispCallMethod(application, L"ActiveExplorer", {}, &active)) &&
        V_VT(&active) == VT_DISPATCH && V_DISPATCH(&active))
        OnNewExplorer(V_DISPATCH(&active));
}

void CExpEventsMan::Uninit()
{
    CAutoFunTrace trace(L"CExpEventsMan::Uninit");
    m_explorersEvents.Unadvise();
    // m_sinks is emptied first, so a sink asking this manager during its Uninit finds no attached
    // windows. The local vector keeps every sink alive until the loop ends.
    std::vector<CComPtr<CComObject<CExpEvents>>> sinks;
    sinks.swap(m_sinks);
    for (const auto& sink : sinks)
        sink->Uninit();
    m_initialised = false;
}

void CExpEventsMan::OnNewExplorer(IDispatch* explorer)
{
    CAutoFunTrace trace(L"CExpEventsMan::OnNewExplorer");
    // A null explorer skips the duplicate check and still gets a sink.
    if (explorer && IsAttached(explorer))
        return;
    CComObject<CExpEvents>* created = nullptr;
    if (FAILED(CComObject<CExpEvents>::CreateInstance(&created)))
        return;
    CComPtr<CComObject<CExpEvents>> sink(created);
    // The sink is kept whether or not Init succeeds.
    LOG_IF_FAILED(sink->Init(explorer, {this, m_dispatcher, m_appointments}), L"explorer sink init");
    m_sinks.push_back(sink);
}

void CExpEventsMan::OnExplorerClose(CExpEvents* sink)
{
    CAutoFunTrace trace(L"CExpEventsMan::OnExplorerClose");
    const auto found = std::find_if(m_sinks.begin(), m_sinks.end(),
                                    [&](const auto& held) { return static_cast<CExpEvents*>(held) == sink; });
    if (found == m_sinks.end())
        return;
    // Moving the reference into `closing` keeps the sink alive through the erase and its own
    // Uninit.
    CComPtr<CComObject<CExpEvents>> closing = std::move(*found);
    m_sinks.erase(found);
    closing->Uninit();
    // Only the last close goes on. With two windows attached, closing one leaves one, and the
    // method returns here.
    if (!m_sinks.empty())
        return;
    if (CAddinState* addinState = CAddinState::Instance())
    {
        addinState->Uninit();
        addinState->CheckForUpdateIfDue();
    }
}

bool CExpEventsMan::IsAttached(IDispatch* explorer) const
{
    return std::any_of(m_sinks.begin(), m_sinks.end(), [&](const auto& sink) {
        return sink->GetExplorer() && CComPtr<IDispatch>(sink->GetExplorer()).IsEqualObject(explorer);
    });
}

void CExpEventsMan::GetSelectedAppts(std::vector<CComPtr<IDispatch>>& items)
{
    CAutoFunTrace trace(L"CExpEventsMan::GetSelectedAppts");
    for (const auto& sink : m_sinks)
        sink->GetSelectedAppts(items);
}

bool CExpEventsMan::IsDeletionReporter(const CExpEvents* sink) const noexcept
{
    for (const auto& held : m_sinks)
    {
        // The first sink in attach order that sinks the folder decides. With sinks A (no folder),
        // B and C, only B answers true. A sink not held here always gets false.
        if (held->WatchesDeletedItems())
            return static_cast<const CExpEvents*>(held) == sink;
    }
    return false;
}
