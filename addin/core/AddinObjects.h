// The add-in's process-wide objects besides its global state (CAddinState). The entry object
// registers itself while it lives. Its first initialisation creates the event dispatcher, the
// explorer event manager and the appointment side (AppointmentSide.h); they stay until the process ends and
// nothing releases them, since the host whose objects they hold may be gone by the time this library unloads.
#pragma once

class COutlookConnector;
class CEventDispatcher;
class CExpEventsMan;

// Null while none exists.
COutlookConnector* TheConnector() noexcept;
CEventDispatcher* TheEventDispatcher() noexcept;
CExpEventsMan* TheExplorerManager() noexcept;

// The entry object sets itself, and clears itself when it goes (only when it is the one set).
void SetConnector(COutlookConnector* connector) noexcept;
void ClearConnector(COutlookConnector* connector) noexcept;

// Each is created once: the first call makes it, later calls return the one that exists. Null when
// it cannot be created.
CEventDispatcher* EnsureEventDispatcher() noexcept;
CExpEventsMan* EnsureExplorerManager() noexcept;
