// The add-in's entry object.
#include "addin/OutlookConnector.h"

#include "addin/AddinObjects.h"
#include "addin/appointment/ApptEventsMan.h"
#include "addin/core/AddinState.h"
#include "addin/core/EventDispatcher.h"
#include "addin/core/ExpEventsMan.h"
#include "addin/core/ItemValues.h"
#include "addin/core/LoadedRibbons.h"
#include "platform/host/HostObjectModel.h"
#include "support/Log.h"
#include "support/Result.h"

using namespace hostmodel;

// Both sinks are only bound to their event interfaces here. Nothing is advised until BindAppEvents
// runs inside Init, so no event reaches a connector that has not been initialised.
COutlookConnector::COutlookConnector()
    : m_inspectorsEvents(DIID_InspectorsEvents), m_applicationEvents(DIID_ApplicationEvents_11)
{
    // Argument 0 of the NewInspector event is the new window. The handler answers S_OK to the host
    // whatever OnNewInspector finds in that window.
    m_inspectorsEvents.Bind(dispid::NewInspector, [this](CDispEventArgs& args) {
        OnNewInspector(args.GetDispatch(0));
        return S_OK;
    });
    m_applicationEvents.Bind(dispid::Reminder, [](CDispEventArgs&) { return S_OK; });
}

// Both sinks are unadvised before the ribbons are released, so that nothing the host still holds
// keeps pointing into this object as it goes.
void COutlookConnector::FinalRelease() noexcept
{
    m_inspectorsEvents.Unadvise();
    m_applicationEvents.Unadvise();
    // The ribbons the host loaded for this object go with it; those of a newer object stay.
    if (CLoadedRibbons* ribbons = TheLoadedRibbons())
        ribbons->ReleaseOwnedBy(this);
}

// Only the host's Application interface is kept. If the pointer is null or does not answer
// IID_Application, the failure is logged and m_application keeps whatever an earlier connection of
// this object left in it.
HRESULT COutlookConnector::OnConnection(IDispatch* Application, ext_ConnectMode, IDispatch*, SAFEARRAY**)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"COutlookConnector::OnConnection");
        CComPtr<IDispatch> application;
        if (Application)
            Application->QueryInterface(IID_Application, reinterpret_cast<void**>(&application));
        if (!application)
            LOG_ERROR << L"COutlookConnector::OnConnection" << L"spApplication is NULL";
        else
            m_application = application;
        // Clearing the flag makes the next OnStartupComplete or GetCustomUI run Init again for
        // this connection. EnsureAddinObjects inside it makes only the objects that are still
        // missing.
        m_initialised = false;
        return S_OK;
    });
}

// Any mode other than host shutdown returns S_OK and leaves the sinks, the application and
// m_initialised as they were.
HRESULT COutlookConnector::OnDisconnection(ext_DisconnectMode RemoveMode, SAFEARRAY**)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"COutlookConnector::OnDisconnection");
        // While the host runs on, everything stays: a window open now keeps its product object and works
        // again once the add-in is connected again.
        if (RemoveMode == ext_dm_HostShutdown)
            Disconnect();
        return S_OK;
    });
}

HRESULT COutlookConnector::OnAddInsUpdate(SAFEARRAY**)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"COutlookConnector::OnAddInsUpdate");
        return S_OK;
    });
}

HRESULT COutlookConnector::OnStartupComplete(SAFEARRAY**)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"COutlookConnector::OnStartupComplete");
        // If GetCustomUI already ran Init, this call returns at once.
        Init();
        return S_OK;
    });
}

HRESULT COutlookConnector::OnBeginShutdown(SAFEARRAY**)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"COutlookConnector::OnBeginShutdown");
        return S_OK;
    });
}

HRESULT COutlookConnector::GetCustomUI(BSTR RibbonID, BSTR* RibbonXml)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"COutlookConnector::raw_GetCustomUI");
        LOG_INFO << (RibbonID ? RibbonID : L"");
        // The host may ask for the ribbon XML before startup completes, so Init runs here to make
        // the dispatcher that supplies it. The result is E_FAIL only when the dispatcher could not
        // be made.
        Init();
        CEventDispatcher* dispatcher = TheEventDispatcher();
        return dispatcher ? dispatcher->GetCustomUI(RibbonID, RibbonXml) : E_FAIL;
    });
}

HRESULT COutlookConnector::OnGetVisible(IDispatch* pIDispControl, VARIANT_BOOL* pVnbVisible)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"COutlookConnector::OnGetVisible");
        CEventDispatcher* dispatcher = TheEventDispatcher();
        // m_initialised belongs to this object while the dispatcher is process-wide. A newer
        // connector that has not run Init fails its callbacks with E_FAIL even when an older one
        // made the dispatcher.
        return m_initialised && dispatcher ? dispatcher->OnGetVisible(pIDispControl, pVnbVisible) : E_FAIL;
    });
}

HRESULT COutlookConnector::OnLoadImage(BSTR bstrPic, IDispatch** ppIDispPict)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"COutlookConnector::OnLoadImage");
        CEventDispatcher* dispatcher = TheEventDispatcher();
        return m_initialised && dispatcher ? dispatcher->OnLoadImage(bstrPic, ppIDispPict) : E_FAIL;
    });
}

HRESULT COutlookConnector::OnDefaultAction(IDispatch* pIDispControl)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"COutlookConnector::OnDefaultAction");
        CEventDispatcher* dispatcher = TheEventDispatcher();
        return m_initialised && dispatcher ? dispatcher->OnDefaultAction(pIDispControl) : E_FAIL;
    });
}

HRESULT COutlookConnector::OnRibbonLoaded(IDispatch* pIDispRibbon)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"COutlookConnector::OnRibbonLoaded");
        CComQIPtr<IRibbonUI> ribbon(pIDispRibbon);
        // This path needs no initialisation: EnsureLoadedRibbons makes the list on demand. A
        // ribbon that does not answer IRibbonUI is dropped without a word, and the host gets S_OK
        // either way.
        CLoadedRibbons* ribbons = EnsureLoadedRibbons();
        if (ribbon && ribbons)
            ribbons->Add(this, ribbon);
        return S_OK;
    });
}

void COutlookConnector::UpdateUI()
{
    CAutoFunTrace trace(L"COutlookConnector::UpdateUI");
    if (CLoadedRibbons* ribbons = TheLoadedRibbons())
        ribbons->InvalidateAll();
}

void COutlookConnector::Init()
{
    CAutoFunTrace trace(L"COutlookConnector::Init");
    if (m_initialised)
        return;
    CAddinState* addinState = CAddinState::Instance();
    if (addinState)
    {
        // Runs before EnsureAddinObjects, so the appointment side receives a state that already
        // has its version, resource library and Init. With no application, the version is an empty
        // string.
        addinState->SetOutlookVersion(GetOutlookVersion(m_application));
        addinState->GetResourceLibrary();
        addinState->Init();
    }

    // The dispatcher's application service is made by the first initialisation only.
    const bool firstDispatcher = !TheEventDispatcher();
    // firstDispatcher is read before this call, since afterwards the dispatcher exists. The
    // dispatcher's OnConnection therefore gets the application only of the connector whose Init
    // made it.
    EnsureAddinObjects(addinState);
    if (firstDispatcher)
    {
        if (CEventDispatcher* dispatcher = TheEventDispatcher())
            dispatcher->OnConnection(m_application);
        else
            LOG_ERROR << L"Create Event Dispatcher object failed.";
    }

    // A manager that a disconnection left without an application is attached to this one.
    CExpEventsMan* explorers = TheExplorerManager();
    // A manager's Init failure is logged and Init carries on.
    if (explorers && !explorers->IsInitialised())
        LOG_IF_FAILED(explorers->Init(m_application), L"explorer manager init");

    BindAppEvents();
    // Set whatever failed above, so Init is not retried until a later OnConnection or a shutdown
    // disconnection clears the flag.
    m_initialised = true;
}

void COutlookConnector::BindAppEvents()
{
    CAutoFunTrace trace(L"COutlookConnector::BindAppEvents");
    // Without an application, no sink is advised and no open window is attached.
    if (!m_application)
        return;
    // A failure to advise the application events is logged, and the inspectors are still tried.
    LOG_IF_FAILED(m_applicationEvents.Advise(m_application), L"application events advise");
    CComPtr<IDispatch> inspectors;
    if (SUCCEEDED(DispGetDispatch(m_application, L"Inspectors", &inspectors)) && inspectors)
    {
        const HRESULT hr = m_inspectorsEvents.Advise(inspectors);
        if (FAILED(hr))
            LOG_WARNING << L"cannot sink the inspectors, error " << hr;
        // Windows that opened before this connection (while the add-in was off, or before the host
        // started it) get their product objects as new ones do and count as open, their Open event gone
        // by; those attached already stay as they are.
        ForEachElement(inspectors, [this](IDispatch* inspector) { AttachOpenInspector(inspector); });
    }
}

void COutlookConnector::Disconnect()
{
    // The sinks stop first, so no new window or application event reaches this object while the
    // managers detach. m_initialised is cleared so that a later connection's Init advises again
    // and attaches the open windows afresh.
    m_inspectorsEvents.Unadvise();
    m_applicationEvents.Unadvise();
    if (CExpEventsMan* explorers = TheExplorerManager())
        explorers->Uninit();
    if (CApptEventsMan* appointments = TheAppointmentManager())
        appointments->DetachAll();
    m_application.Release();
    m_initialised = false;
    // The scheduling component's profile object goes while the host still runs, not from a static
    // destructor at process exit, when the component's library may be detaching already.
    if (CAddinState* addinState = CAddinState::Instance())
        addinState->Uninit();
}

void COutlookConnector::OnNewInspector(IDispatch* inspector)
{
    CAutoFunTrace trace(L"COutlookConnector::OnNewInspector");
    CApptEventsMan* appointments = TheAppointmentManager();
    // An item is handed on only when the window shows an appointment that is not a received
    // meeting. Without an appointment manager the window is ignored.
    const CComPtr<IDispatch> item = AppointmentShownIn(inspector);
    if (item && appointments)
        appointments->OnAttachAppt(item);
}

void COutlookConnector::AttachOpenInspector(IDispatch* inspector)
{
    CAutoFunTrace trace(L"COutlookConnector::AttachOpenInspector");
    CApptEventsMan* appointments = TheAppointmentManager();
    const CComPtr<IDispatch> item = AppointmentShownIn(inspector);
    // Unlike OnNewInspector, this passes the window too, for a window whose Open event has already
    // gone by.
    if (item && appointments)
        appointments->OnAttachShownAppt(item, inspector);
}

CComPtr<IDispatch> COutlookConnector::AppointmentShownIn(IDispatch* inspector)
{
    CComPtr<IDispatch> item;
    // A null window, a CurrentItem that cannot be read, or a null item each give null.
    if (!inspector || FAILED(DispGetDispatch(inspector, L"CurrentItem", &item)) || !item)
        return nullptr;
    if (!IsAppointmentItem(item) || IsReceivedMeeting(item))
        return nullptr;
    return item;
}

CMyString COutlookConnector::GetOutlookVersion(IDispatch* application)
{
    if (!application)
    {
        LOG_ERROR << L"GetOutlookVersion: no application";
        return CMyString();
    }
    CComVariant version;
    // The Version property is converted to a BSTR. A failed read or conversion gives an empty
    // string with no log entry; only a missing application is logged.
    if (FAILED(DispGetProperty(application, L"Version", &version)) || FAILED(version.ChangeType(VT_BSTR)))
        return CMyString();
    return CMyString(V_BSTR(&version));
}
