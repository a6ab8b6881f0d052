// The add-in's process-wide objects besides its state.
#include "addin/AddinObjects.h"

#include "addin/appointment/ApptEventsMan.h"
#include "addin/core/EventDispatcher.h"
#include "addin/core/ExpEventsMan.h"
#include "addin/core/LoadedRibbons.h"

#include <new>

namespace
{
// Plain pointers, null before the library's code runs: no construction order to depend on.
CLoadedRibbons* g_ribbons = nullptr;
CApptEventsMan* g_appointmentManager = nullptr;
CEventDispatcher* g_dispatcher = nullptr;
CComObject<CExpEventsMan>* g_explorerManager = nullptr;

CComObject<CExpEventsMan>* MakeExplorerManager() noexcept
{
    CComObject<CExpEventsMan>* manager = nullptr;
    if (FAILED(CComObject<CExpEventsMan>::CreateInstance(&manager)))
        return nullptr;
    // The one reference that keeps it for the life of the process.
    manager->AddRef();
    return manager;
}
} // namespace

CLoadedRibbons* TheLoadedRibbons() noexcept
{
    return g_ribbons;
}

CApptEventsMan* TheAppointmentManager() noexcept
{
    return g_appointmentManager;
}

CEventDispatcher* TheEventDispatcher() noexcept
{
    return g_dispatcher;
}

CExpEventsMan* TheExplorerManager() noexcept
{
    return g_explorerManager;
}

CLoadedRibbons* EnsureLoadedRibbons() noexcept
{
    if (!g_ribbons)
        g_ribbons = new (std::nothrow) CLoadedRibbons();
    return g_ribbons;
}

void EnsureAddinObjects(CAddinState* addinState) noexcept
{
    CLoadedRibbons* ribbons = EnsureLoadedRibbons();
    // The explorers and the appointment side each work with the other: the explorer manager is made
    // first and linked once the appointment side and the dispatcher exist.
    if (!g_explorerManager)
        g_explorerManager = MakeExplorerManager();
    if (!g_appointmentManager)
        g_appointmentManager = new (std::nothrow) CApptEventsMan(g_explorerManager, ribbons, addinState);
    else
        g_appointmentManager->SetAddinState(addinState);
    if (!g_dispatcher)
        g_dispatcher = new (std::nothrow) CEventDispatcher(g_appointmentManager, ribbons);
    if (g_explorerManager)
        g_explorerManager->Link(g_dispatcher, g_appointmentManager);
}
