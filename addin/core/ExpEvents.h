// One attached explorer window: listens to the window's events and announces the window to the
// event dispatcher, which gives it its explorer service and product object. When the window
// closes it asks the explorer event manager to detach it.
#pragma once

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

    void FinalRelease() noexcept;

    // Keeps the explorer, sinks its events and announces it; E_FAIL without an explorer.
    HRESULT Init(IDispatch* explorer);
    // Drops the window's events and tells the dispatcher the window is gone.
    HRESULT Uninit();
    IDispatch* GetExplorer() const noexcept { return m_explorer; }

private:
    void OnExplorerClose();

    CComPtr<IDispatch> m_explorer;
    COwnedEventSink m_explorerEvents;
};
