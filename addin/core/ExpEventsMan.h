// Follows the host's explorer windows: sinks the explorer collection, attaches every window open at
// start and every window that opens later (one explorer event sink each, which announces the window
// to the event dispatcher), and detaches a window when it closes. When the last attached window
// closes, the global state lets go of the user-profile proxy and the daily update check may run.
#pragma once

#include <vector>

#include "MernowLib.h"
#include "addin/core/ExpEvents.h"
#include "addin/core/Registration.h"
#include "platform/atl/Atl.h"

class CExpEventsMan : public CComObjectRootEx<CComSingleThreadModel>,
                      public CComCoClass<CExpEventsMan, &CLSID_ExpEventsMan>,
                      public IDispatchImpl<IExpEventsMan, &IID_IExpEventsMan, &LIBID_MernowLib>
{
public:
    CExpEventsMan();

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
    // Called by a sink whose window closed.
    void OnExplorerClose(CExpEvents* sink);
    // Test surface: only tests ask it.
    size_t GetAttachedCount() const noexcept { return m_sinks.size(); }
    bool IsAttached(IDispatch* explorer) const;

    // Appends the appointments selected in the attached windows, window after window.
    int GetSelectedAppts(std::vector<CComPtr<IDispatch>>& items);
    // Every attached window sinks the Deleted Items folder; the first attached one that does
    // reports the deletions.
    bool IsDeletionReporter(const CExpEvents* sink) const noexcept;

private:
    void AttachOpenExplorers(IDispatch* application, IDispatch* explorers);

    std::vector<CComPtr<CComObject<CExpEvents>>> m_sinks;
    bool m_initialised = false;
    CDispEventSink m_explorersEvents;
};
