// Follows the host's explorer windows: sinks the explorer collection, attaches every window open at
// start and every window that opens later (one explorer event sink each, which announces the window
// to the event dispatcher), and detaches a window when it closes. When the last attached window
// closes, the add-in's state lets go of the user-profile proxy and the daily update check may run.
// It tells the appointment side which appointments the windows have selected.
#pragma once

#include <vector>

#include "MernowLib.h"
#include "addin/core/AppointmentSide.h"
#include "addin/core/ExpEvents.h"
#include "addin/core/Registration.h"
#include "platform/atl/Atl.h"

class CEventDispatcher;

class CExpEventsMan : public CComObjectRootEx<CComSingleThreadModel>,
                      public CComCoClass<CExpEventsMan, &CLSID_ExpEventsMan>,
                      public IDispatchImpl<IExpEventsMan, &IID_IExpEventsMan, &LIBID_MernowLib>,
                      public IExplorerSinkOwner,
                      public IExplorerSelection
{
public:
    CExpEventsMan();

    // What the sinks of the windows attached from now on are handed (ExpEvents.h); both may be null
    // and must outlive the manager.
    void Link(CEventDispatcher* dispatcher, IAppointmentSide* appointments) noexcept
    {
        m_dispatcher = dispatcher;
        m_appointments = appointments;
    }

    DECLARE_REGISTRY_TABLE(MernowScriptTableOf<ScriptExpEventsMan>)
    BEGIN_COM_MAP(CExpEventsMan)
    COM_INTERFACE_ENTRY(IExpEventsMan)
    COM_INTERFACE_ENTRY2(IDispatch, IExpEventsMan)
    END_COM_MAP()

    void FinalRelease() noexcept;

    // Sinks the application's explorer collection and attaches its windows (the active one too,
    // should the collection lack it). E_FAIL without an application; otherwise the result of the
    // connection (S_OK without a collection).
    HRESULT Init(IDispatch* application);
    // Detaches every window and drops the connection to the collection.
    void Uninit();
    // Init has run and Uninit has not run since.
    bool IsInitialised() const noexcept { return m_initialised; }

    // Attaches the window unless it is attached already.
    void OnNewExplorer(IDispatch* explorer);
    // IExplorerSinkOwner: a sink whose window closed is detached.
    void OnExplorerClose(CExpEvents* sink) override;
    // Test surface: only tests ask it.
    size_t GetAttachedCount() const noexcept { return m_sinks.size(); }
    bool IsAttached(IDispatch* explorer) const;

    // IExplorerSelection
    void GetSelectedAppts(std::vector<CComPtr<IDispatch>>& items) override;
    // IExplorerSinkOwner: the first attached window that sinks the Deleted Items folder reports
    // the deletions.
    bool IsDeletionReporter(const CExpEvents* sink) const noexcept override;

private:
    void AttachOpenExplorers(IDispatch* application, IDispatch* explorers);

    CEventDispatcher* m_dispatcher = nullptr;
    IAppointmentSide* m_appointments = nullptr;
    std::vector<CComPtr<CComObject<CExpEvents>>> m_sinks;
    bool m_initialised = false;
    CDispEventSink m_explorersEvents;
};
