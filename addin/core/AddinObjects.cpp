// The add-in's process-wide objects besides its global state.
#include "addin/core/AddinObjects.h"

#include "addin/core/EventDispatcher.h"
#include "addin/core/ExpEventsMan.h"

#include <new>

namespace
{
// Plain pointers, null before the library's code runs: no construction order to depend on.
COutlookConnector* g_connector = nullptr;
CEventDispatcher* g_dispatcher = nullptr;
CComObject<CExpEventsMan>* g_explorerManager = nullptr;
} // namespace

COutlookConnector* TheConnector() noexcept
{
    return g_connector;
}

CEventDispatcher* TheEventDispatcher() noexcept
{
    return g_dispatcher;
}

CExpEventsMan* TheExplorerManager() noexcept
{
    return g_explorerManager;
}

void SetConnector(COutlookConnector* connector) noexcept
{
    g_connector = connector;
}

void ClearConnector(COutlookConnector* connector) noexcept
{
    if (g_connector == connector)
        g_connector = nullptr;
}

CEventDispatcher* EnsureEventDispatcher() noexcept
{
    if (!g_dispatcher)
        g_dispatcher = new (std::nothrow) CEventDispatcher();
    return g_dispatcher;
}

CExpEventsMan* EnsureExplorerManager() noexcept
{
    if (!g_explorerManager)
    {
        CComObject<CExpEventsMan>* manager = nullptr;
        if (FAILED(CComObject<CExpEventsMan>::CreateInstance(&manager)))
            return nullptr;
        // The one reference that keeps it for the life of the process.
        manager->AddRef();
        g_explorerManager = manager;
    }
    return g_explorerManager;
}
