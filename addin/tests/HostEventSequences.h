// Generated sequences of host events for the tests of which appointment windows count as open and
// which ribbons belong to which entry object: windows opened, closed and opened again, the add-in
// turned off, shut down and turned on with a new entry object or the last one, older entry objects
// let go of in any order, folder switches and detach passes. A run plays one sequence in a host of its
// own, through the real entry object, the product's appointment objects and the recording schedulers
// (AppointmentTestSupport.h), and names the first thing the state reached breaks of the rule.
//
// Each event is drawn among those that apply in the state reached, applied and counted:
//
//     for (unsigned seed : PropertySeeds(kFirst, 200))        // OV_PROPERTY_SEEDS, OV_PROPERTY_SEED
//     {
//         std::vector<CHostEvent> events;
//         CHostEventPlay played = CHostEventRun(manager, n).PlayGenerated(seed, events, tally);
//         if (!played.failure.empty())
//             events = ShrinkSteps(events, fails);           // the smallest sequence that still fails:
//     }                                                      // Play(fewer) applicable and failing
#pragma once

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "addin/OutlookConnector.h"
#include "addin/appointment/ApptEventsMan.h"
#include "addin/core/RibbonControls.h"
#include "addin/tests/AppointmentTestSupport.h"
#include "platform/atl/Atl.h"
#include "testing/ActionTally.h"
#include "testing/PropertySeeds.h"
#include "testing/host/AddinHost.h"

namespace addin_tests
{

inline CComPtr<CComObject<COutlookConnector>> MakeConnector()
{
    CComObject<COutlookConnector>* connector = nullptr;
    if (FAILED(CComObject<COutlookConnector>::CreateInstance(&connector)))
        return nullptr;
    return CComPtr<CComObject<COutlookConnector>>(connector);
}

// `pick` chooses among the windows, or among the older entry objects still held, where there are
// several. An event that does not apply in the state reached (turning on an add-in that is on, closing
// a window when none is open) is never generated; a smaller sequence tried while shrinking in which
// one no longer applies is no candidate.
enum class EHostEvent
{
    OpenWindow,
    ReopenWindow,
    CloseWindow,
    TurnOff,
    ShutDown,
    TurnOnNewObject,
    TurnOnSameObject,
    LetGoOfOlderObject,
    SwitchFolder,
    DetachPass
};

struct CHostEvent
{
    EHostEvent kind;
    unsigned pick;
};

// In the order of EHostEvent; a trailing '#' shows the pick.
inline const char* EventName(EHostEvent kind)
{
    static const char* const names[] = {"open a new window",
                                        "open a closed window again #",
                                        "close a window #",
                                        "turn off",
                                        "shut down",
                                        "turn on a new object",
                                        "turn on the last object again",
                                        "let go of an older object #",
                                        "switch folders",
                                        "detach pass"};
    return names[static_cast<int>(kind)];
}

inline std::string Describe(const CHostEvent& event)
{
    const std::string name = EventName(event.kind);
    return name.back() == '#' ? name + std::to_string(event.pick) : name;
}

inline std::string Describe(const std::vector<CHostEvent>& events)
{
    std::string text;
    for (const CHostEvent& event : events)
        text += Describe(event) + "; ";
    return text;
}

// The kind of an event as a tally counts it: its name without the pick.
inline std::string TallyKind(EHostEvent kind)
{
    std::string name = EventName(kind);
    if (name.back() == '#')
        name.resize(name.size() - 2);
    return name;
}

// The tally of the events a test generates, one kind per event.
inline testing_support::ActionTally HostEventTally()
{
    std::vector<std::string> kinds;
    for (int kind = 0; kind <= static_cast<int>(EHostEvent::DetachPass); ++kind)
        kinds.push_back(TallyKind(static_cast<EHostEvent>(kind)));
    return testing_support::ActionTally(kinds);
}

// What a played sequence came to: the rule it broke (empty when it held), or an event that did not
// apply in the state reached.
struct CHostEventPlay
{
    bool applicable = true;
    std::string failure;
};

// One sequence played in a host of its own: the host starts the add-in, the events happen, the add-in
// is turned on at the end when it is off, and the rule is checked.
class CHostEventRun
{
public:
    // `run` tells the appointments of this run from those of earlier runs.
    CHostEventRun(CApptEventsMan& manager, int run) : m_manager(manager), m_run(run) {}
    ~CHostEventRun() { Finish(); }
    CHostEventRun(const CHostEventRun&) = delete;
    CHostEventRun& operator=(const CHostEventRun&) = delete;

    // Plays the events; each must apply in the state it meets.
    CHostEventPlay Play(const std::vector<CHostEvent>& events)
    {
        TurnOn(MakeConnector(), true);
        for (const CHostEvent& event : events)
        {
            if (!CanApply(event))
            {
                Finish();
                return {false, "\"" + Describe(event) + "\" does not apply"};
            }
            Apply(event);
        }
        return {true, End()};
    }

    // Plays a sequence generated from seed, each event drawn among those that apply in the state
    // reached; events receives the sequence, tally counts its events.
    CHostEventPlay PlayGenerated(unsigned seed, std::vector<CHostEvent>& events, testing_support::ActionTally& tally)
    {
        std::mt19937 random(seed);
        // Weights in the order of EHostEvent: windows open and close most; the add-in is turned off
        // and on, older objects are let go of and detach passes run often enough to meet in every
        // order. Opening a window, switching folders and a detach pass always apply.
        std::discrete_distribution<int> kind({3, 1, 2, 1, 1, 2, 1, 2, 1, 2});
        std::uniform_int_distribution<unsigned> pick(0, 999);
        events.assign(std::uniform_int_distribution<size_t>(3, 14)(random), CHostEvent{});
        TurnOn(MakeConnector(), true);
        for (CHostEvent& event : events)
        {
            do
                event = {static_cast<EHostEvent>(kind(random)), pick(random)};
            while (!CanApply(event));
            Apply(event);
            tally.Applied(TallyKind(event.kind));
        }
        return {true, End()};
    }

private:
    struct CEntryObject
    {
        CComPtr<CComObject<COutlookConnector>> object;
        int id = 0;
    };
    struct CSeenRibbon
    {
        CComPtr<IRibbonUI> ribbon;
        int owner; // the entry object the host loaded it for
    };

    // What the state reached breaks of the rule, once the add-in is on again.
    std::string End()
    {
        if (!m_live.object)
            TurnOn(MakeConnector(), false);
        const std::string broken = Check();
        Finish();
        return broken;
    }

    bool CanApply(const CHostEvent& event) const
    {
        switch (event.kind)
        {
        case EHostEvent::ReopenWindow:
            return Pick(false, event.pick) != nullptr;
        case EHostEvent::CloseWindow:
            return Pick(true, event.pick) != nullptr;
        case EHostEvent::TurnOff:
        case EHostEvent::ShutDown:
            return m_live.object != nullptr;
        case EHostEvent::TurnOnNewObject:
            return !m_live.object;
        case EHostEvent::TurnOnSameObject:
            return !m_live.object && !m_older.empty();
        case EHostEvent::LetGoOfOlderObject:
            return !m_older.empty();
        default:
            return true;
        }
    }

    // Applies an event that applies in the state reached.
    void Apply(const CHostEvent& event)
    {
        switch (event.kind)
        {
        case EHostEvent::OpenWindow:
            OpenWindow();
            break;
        case EHostEvent::ReopenWindow:
            Pick(false, event.pick)->Display();
            break;
        case EHostEvent::CloseWindow:
            Pick(true, event.pick)->Close(simhost::olDiscard);
            break;
        case EHostEvent::TurnOff:
        case EHostEvent::ShutDown:
            TurnOff(event.kind == EHostEvent::ShutDown);
            break;
        case EHostEvent::TurnOnNewObject:
            TurnOn(MakeConnector(), false);
            break;
        case EHostEvent::TurnOnSameObject:
            m_live = m_older.back();
            m_older.pop_back();
            m_addin.TurnOn(m_live.object->GetUnknown());
            break;
        case EHostEvent::LetGoOfOlderObject:
            m_older.erase(m_older.begin() + static_cast<std::ptrdiff_t>(event.pick % m_older.size()));
            break;
        case EHostEvent::SwitchFolder:
            m_inInbox = !m_inInbox;
            m_host.ActiveExplorer()->SwitchFolder(m_inInbox ? m_host.Folder(simhost::olFolderInbox)
                                                            : m_host.Calendar());
            break;
        case EHostEvent::DetachPass:
            m_manager.DetachClosedAppts();
            break;
        }
        NoteRibbons();
    }

    void TurnOn(CComPtr<CComObject<COutlookConnector>> object, bool hostStart)
    {
        m_live = {object, ++m_objects};
        if (hostStart)
        {
            m_addin.Attach(object->GetUnknown());
            m_addin.Start();
        }
        else
            m_addin.TurnOn(object->GetUnknown());
        NoteRibbons();
    }

    // The host lets go of the entry object; the run keeps holding it, as another holder would.
    void TurnOff(bool shutdown)
    {
        if (shutdown)
            m_addin.Stop();
        else
            m_addin.TurnOff();
        m_older.push_back(m_live);
        m_live = CEntryObject();
    }

    void OpenWindow()
    {
        simhost::CSimAppointment* item = m_host.CreateAppointment();
        m_items.push_back(item);
        item->Write(L"Subject", CComVariant(Subject(m_items.size() - 1).c_str()));
        item->Write(L"MeetingStatus", CComVariant(simhost::olMeeting));
        item->Display();
    }

    // One of the items whose windows are open (or closed), by `pick`; null when there is none.
    simhost::CSimAppointment* Pick(bool open, unsigned pick) const
    {
        std::vector<simhost::CSimAppointment*> found;
        for (simhost::CSimAppointment* item : m_items)
        {
            if ((item->ShownInspector() != nullptr) == open)
                found.push_back(item);
        }
        return found.empty() ? nullptr : found[pick % found.size()];
    }

    std::wstring Subject(size_t window) const
    {
        return L"Run " + std::to_wstring(m_run) + L" window " + std::to_wstring(window);
    }

    // The ribbons the host holds were loaded for the entry object it holds.
    void NoteRibbons()
    {
        for (const wchar_t* id : {kExplorerRibbonId, kAppointmentRibbonId})
        {
            simhost::CSimRibbonUI* ribbon = m_addin.Ribbon(id);
            if (ribbon && !Seen(ribbon->GetInterface()))
                m_ribbons.push_back({CComPtr<IRibbonUI>(ribbon->GetInterface()), m_live.id});
        }
    }

    bool Seen(IRibbonUI* ribbon) const
    {
        return std::any_of(m_ribbons.begin(), m_ribbons.end(),
                           [&](const CSeenRibbon& seen) { return seen.ribbon.IsEqualObject(ribbon); });
    }

    bool IsAlive(int object) const
    {
        return m_live.id == object ||
               std::any_of(m_older.begin(), m_older.end(),
                           [&](const CEntryObject& older) { return older.id == object; });
    }

    ULONG HostReferences(IRibbonUI* ribbon) const
    {
        ULONG references = 0;
        for (const wchar_t* id : {kExplorerRibbonId, kAppointmentRibbonId})
        {
            simhost::CSimRibbonUI* held = m_addin.Ribbon(id);
            if (held && CComPtr<IRibbonUI>(held->GetInterface()).IsEqualObject(ribbon))
                ++references;
        }
        return references;
    }

    static ULONG ReferencesOf(IUnknown* object)
    {
        object->AddRef();
        return object->Release();
    }

    // After one more detach pass: every window open in the host is attached with one item sink and
    // one window sink, its add button reaches its scheduler and its save commits; a closed window's
    // item is let go. Each press's refresh reaches the ribbons the host holds once each; the add-in
    // holds those once and none of an entry object that is gone.
    std::string Check()
    {
        m_manager.DetachClosedAppts();
        if (Pick(true, 0))
            m_addin.EnsureRibbon(kAppointmentRibbonId);
        NoteRibbons();
        std::vector<std::pair<simhost::CSimRibbonUI*, int>> refreshed;
        for (const wchar_t* id : {kExplorerRibbonId, kAppointmentRibbonId})
        {
            if (simhost::CSimRibbonUI* ribbon = m_addin.Ribbon(id))
                refreshed.push_back({ribbon, ribbon->InvalidateCount()});
        }
        int presses = 0;
        for (size_t i = 0; i < m_items.size(); ++i)
        {
            const std::string broken = CheckWindow(i, presses);
            if (!broken.empty())
                return "window " + std::to_string(i) + broken;
        }
        for (const auto& [ribbon, before] : refreshed)
        {
            const int refreshes = ribbon->InvalidateCount() - before;
            if (refreshes != presses)
                return "a ribbon the host holds is refreshed " + std::to_string(refreshes) + " times for " +
                       std::to_string(presses) + " presses";
        }
        for (const CSeenRibbon& seen : m_ribbons)
        {
            const std::string broken = CheckRibbon(seen);
            if (!broken.empty())
                return "a ribbon of entry object " + std::to_string(seen.owner) + broken;
        }
        return std::string();
    }

    // The add-in holds a ribbon the host holds once, and lets go of those of the entry objects gone.
    std::string CheckRibbon(const CSeenRibbon& seen) const
    {
        const ULONG host = HostReferences(seen.ribbon);
        const ULONG held = ReferencesOf(seen.ribbon) - 1 - host;
        if (!IsAlive(seen.owner) && held != 0)
            return ", gone, is still held " + std::to_string(held) + " times";
        if (held > 1 || (host > 0 && held != 1))
            return ", held by the host " + std::to_string(host) + " times, is held " + std::to_string(held) +
                   " times";
        return std::string();
    }

    std::string CheckWindow(size_t i, int& presses)
    {
        simhost::CSimAppointment* item = m_items[i];
        simhost::CSimInspector* window = item->ShownInspector();
        const bool attached = m_manager.IsAttached(item->GetDispatch());
        if (!window)
            return attached ? " is closed but stays attached" : std::string();
        if (!attached)
            return " is open but not attached";
        const size_t itemSinks = item->FindEvents(hostmodel::DIID_ItemEvents_10)->GetConnectionCount();
        const size_t windowSinks = window->FindEvents(hostmodel::DIID_InspectorEvents)->GetConnectionCount();
        if (itemSinks != 1 || windowSinks != 1)
            return " is sunk " + std::to_string(itemSinks) + " times and its window " +
                   std::to_string(windowSinks) + " times";
        const HRESULT pressed = m_addin.PressButton(window, L"ovAppnt_Add");
        if (pressed != S_OK)
            return ": its add button is refused, " + std::to_string(pressed);
        ++presses;
        CRecordingScheduler* scheduler = CurrentSchedulerOf(Subject(i));
        if (!scheduler || scheduler->calls.empty() || scheduler->calls.back() != L"OnAttach 0")
            return ": its add button does not reach its scheduler";
        if (item->Save() != S_OK || scheduler->calls.back() != L"OnCommit")
            return ": its save commits nothing";
        return std::string();
    }

    // The host's end: the add-in lets go of every item, and the older entry objects go.
    void Finish()
    {
        if (m_live.object)
            m_addin.Stop();
        m_live = CEntryObject();
        m_older.clear();
        m_ribbons.clear();
    }

    CApptEventsMan& m_manager;
    const int m_run;
    simhost::CSimHost m_host;
    simhost::CSimAddinHost m_addin{m_host};
    std::vector<simhost::CSimAppointment*> m_items;
    CEntryObject m_live;
    // Entry objects the host let go of and the run still holds, in the order they went.
    std::vector<CEntryObject> m_older;
    int m_objects = 0;
    std::vector<CSeenRibbon> m_ribbons;
    bool m_inInbox = false;
};

} // namespace addin_tests
