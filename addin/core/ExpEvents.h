// One attached explorer window: listens to the window's events and to the user's Deleted Items
// folder, announces the window to the event dispatcher (which gives it its explorer service and
// product object), hands folder switches and deleted appointments to the appointment side, and
// tells which appointments are selected in the window. When the window closes it asks the explorer
// event manager that made it to detach it.
#pragma once

#include <vector>

#include "MernowLib.h"
#include "addin/core/AppointmentSide.h"
#include "addin/core/OwnedEventSink.h"
#include "addin/core/Registration.h"
#include "platform/atl/Atl.h"

class CEventDispatcher;
class CExpEvents;

// What an explorer window's sink tells and asks of the manager that made it.
class IExplorerSinkOwner
{
public:
    // The sink's window closed.
    virtual void OnExplorerClose(CExpEvents* sink) = 0;
    // Every attached window sinks the Deleted Items folder; only the sink this answers true for
    // reports a deletion.
    virtual bool IsDeletionReporter(const CExpEvents* sink) const noexcept = 0;

protected:
    ~IExplorerSinkOwner() = default;
};

// What a sink is handed when it is made; each may be null and must outlive the sink.
struct ExplorerSinkLinks
{
    IExplorerSinkOwner* owner = nullptr;
    CEventDispatcher* dispatcher = nullptr;
    IAppointmentSide* appointments = nullptr;
};

class CExpEvents : public CComObjectRootEx<CComSingleThreadModel>,
                   public CComCoClass<CExpEvents, &CLSID_ExpEvents>,
                   public IDispatchImpl<IExpEvents, &IID_IExpEvents, &LIBID_MernowLib>
{
public:
    CExpEvents();

    DECLARE_REGISTRY_TABLE(MernowScriptTableOf<ScriptExpEvents>)
    BEGIN_COM_MAP(CExpEvents)
    COM_INTERFACE_ENTRY(IExpEvents)
    COM_INTERFACE_ENTRY2(IDispatch, IExpEvents)
    END_COM_MAP()

    HRESULT FinalConstruct() noexcept;
    void FinalRelease() noexcept;

    // Keeps the explorer and the links, sinks the window's events and the Deleted Items folder's,
    // and announces the window; E_FAIL without an explorer.
    HRESULT Init(IDispatch* explorer, const ExplorerSinkLinks& links);
    // Drops the window's events and tells the dispatcher the window is gone.
    HRESULT Uninit();
    IDispatch* GetExplorer() const noexcept { return m_explorer; }
    bool WatchesDeletedItems() const noexcept { return m_deletedItems != nullptr; }

    // Appends the window's selected appointments, received requests and cancellations left out.
    HRESULT GetSelectedAppts(std::vector<CComPtr<IDispatch>>& items);

private:
    void SinkDeletedItems();
    void OnExplorerClose();
    void OnViewSwitch();
    void OnFolderSwitch();
    void OnSelectionChange();
    void OnBeforeFolderSwitch(IDispatch* newFolder);
    void OnItemDeleted(IDispatch* item);

    ExplorerSinkLinks m_links;
    CComPtr<IDispatch> m_explorer;
    CComPtr<IDispatch> m_deletedItems;
    COwnedEventSink m_explorerEvents;
    COwnedEventSink m_deletedItemsEvents;
};
