// One attached explorer window.
#include "addin/core/ExpEvents.h"

#include "addin/core/AddinObjects.h"
#include "addin/core/EventDispatcher.h"
#include "addin/core/ExpEventsMan.h"
#include "platform/host/HostObjectModel.h"
#include "support/Log.h"

using namespace hostmodel;

CExpEvents::CExpEvents() : m_explorerEvents(DIID_ExplorerEvents_10, GetUnknown())
{
    m_explorerEvents.Bind(dispid::ExplorerClose, [this](CDispEventArgs&) {
        OnExplorerClose();
        return S_OK;
    });
}

void CExpEvents::FinalRelease() noexcept
{
    Uninit();
}

HRESULT CExpEvents::Init(IDispatch* explorer)
{
    CAutoFunTrace trace(L"CExpEvents::Init");
    m_explorer = explorer;
    if (!m_explorer)
        return E_FAIL;
    m_explorerEvents.Advise(m_explorer);
    if (CEventDispatcher* dispatcher = TheEventDispatcher())
        dispatcher->OnNewExplorer(m_explorer);
    return S_OK;
}

HRESULT CExpEvents::Uninit()
{
    CAutoFunTrace trace(L"CExpEvents::Uninit");
    if (!m_explorer)
        return S_OK;
    m_explorerEvents.Unadvise();
    if (CEventDispatcher* dispatcher = TheEventDispatcher())
        dispatcher->OnCloseExplorer(m_explorer);
    m_explorer.Release();
    return S_OK;
}

void CExpEvents::OnExplorerClose()
{
    CAutoFunTrace trace(L"CExpEvents::OnExplorerClose");
    if (CExpEventsMan* manager = TheExplorerManager())
        manager->OnExplorerClose(this);
}
