// The add-in's process-wide objects besides its state (CAddinState): the ribbons the host loaded,
// the appointment side, the event dispatcher and the explorer event manager. This is the one place
// that knows both the core and the appointment side: it makes each object once and hands it the
// others it works with, so that none of them looks another up. They stay until the process ends
// and nothing releases them, since the host whose objects they hold may be gone by the time this
// library unloads.
#pragma once

class CAddinState;
class CLoadedRibbons;
class CApptEventsMan;
class CEventDispatcher;
class CExpEventsMan;

// Null while none exists.
CLoadedRibbons* TheLoadedRibbons() noexcept;
CApptEventsMan* TheAppointmentManager() noexcept;
CEventDispatcher* TheEventDispatcher() noexcept;
CExpEventsMan* TheExplorerManager() noexcept;

// The ribbon list alone, made at its first need: the host may announce a ribbon before the first
// initialisation. Null when it cannot be made.
CLoadedRibbons* EnsureLoadedRibbons() noexcept;
// Makes each object that does not exist yet (the entry object's initialisation calls it) and hands
// the appointment side the add-in state (null: none). One that cannot be made stays null, and the
// others do without it.
void EnsureAddinObjects(CAddinState* addinState) noexcept;
