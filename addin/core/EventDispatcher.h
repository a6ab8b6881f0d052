// Routes the ribbon callbacks to the product objects: the ribbon XML and pictures to the
// application's, a control's visibility and clicks to the product object of the explorer window or
// the appointment the control sits in. It owns the application service and one explorer service
// per attached explorer window; appointments are reached through the appointment side it is handed.
// Created once by the entry object's initialisation and never destroyed.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <vector>

#include "addin/core/AppService.h"
#include "addin/core/AppointmentSide.h"
#include "addin/core/ExplorerService.h"
#include "addin/core/LoadedRibbons.h"
#include "platform/atl/Atl.h"
#include "support/MyString.h"

class CEventDispatcher
{
public:
    // Both may be null (then appointment windows' callbacks reach nobody and explorers' refreshes do
    // nothing); both must outlive the dispatcher.
    CEventDispatcher(IAppointmentSide* appointments, CLoadedRibbons* ribbons) noexcept
        : m_appointments(appointments), m_ribbons(ribbons)
    {
    }
    CEventDispatcher(const CEventDispatcher&) = delete;
    CEventDispatcher& operator=(const CEventDispatcher&) = delete;
    virtual ~CEventDispatcher();

    // Creates the application service (and with it the application's product object) once.
    virtual HRESULT OnConnection(IDispatch* application);
    // Un-initialises and drops the application service.
    virtual HRESULT OnDisconnection();
    // S_FALSE when there is no application product object; otherwise S_OK whatever it answered.
    virtual HRESULT GetCustomUI(BSTR ribbonId, BSTR* xml);
    // S_FALSE for an empty name; otherwise S_OK whatever the product object answered.
    virtual HRESULT OnLoadImage(BSTR imageName, IDispatch** picture);
    virtual HRESULT OnGetVisible(IDispatch* control, VARIANT_BOOL* visible);
    virtual HRESULT OnDefaultAction(IDispatch* control);
    // Called by the explorer event sinks as they attach and detach their windows.
    virtual HRESULT OnNewExplorer(IDispatch* explorer);
    virtual HRESULT OnCloseExplorer(IDispatch* explorer);

    // The service of that explorer; else the first service; null without any.
    CExplorerService* GetExplorerService(IDispatch* explorer) const;
    size_t GetExplorerServiceCount() const noexcept { return m_explorerServices.size(); }

private:
    // The routing of OnGetVisible (with `visible`) and OnDefaultAction (without).
    HRESULT Route(IDispatch* control, VARIANT_BOOL* visible);
    HRESULT DispatchToExplorer(IDispatch* explorer, const CMyString& controlId, VARIANT_BOOL* visible);
    HRESULT DispatchToInspector(IDispatch* inspector, const CMyString& controlId, VARIANT_BOOL* visible,
                                HRESULT idResult);
    HRESULT GetApplicationProduct(CComPtr<IUnknown>& product) const;
    static HRESULT GetControlNativeID(IDispatch* control, CComBSTR& id);

    IAppointmentSide* m_appointments;
    CLoadedRibbons* m_ribbons;
    CComPtr<CComObject<CAppService>> m_appService;
    std::vector<CComPtr<CComObject<CExplorerService>>> m_explorerServices;
};
