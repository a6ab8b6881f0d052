// One attached explorer window: listens to the window's events and to the user's Deleted Items
// folder, announces the window to the event dispatcher (which gives it its explorer service and
// product object), hands folder switches and deleted appointments to the appointment side, and
// tells which appointments are selected in the window. When the window closes it asks the explorer
// event manager to detach it.
#pragma once

#include <vector>

#include "MernowLib.h"
#include "addin/core/OwnedEventSink.h"
#include "addin/core/Registration.h"
#include "platform/atl/Atl.h"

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

    // Keeps the explorer, sinks its events and the Deleted Items folder's, and announces it;
    // E_FAIL without an explorer.
    HRESULT Init(IDispatch* explorer);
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

    CComPtr<IDispatch> m_explorer;
    CComPtr<IDispatch> m_deletedItems;
    COwnedEventSink m_explorerEvents;
    COwnedEventSink m_deletedItemsEvents;
};
