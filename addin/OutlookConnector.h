// The add-in's entry object, the one object the host creates by ProgID
// ("OVOutlookPlugin.OutlookConnector"). It answers the host's add-in interface and its ribbon
// interface, receives the ribbon callbacks the ribbon XML names and hands them to the event
// dispatcher, keeps the ribbons the host loads, runs the one-time initialisation (which makes the
// process-wide objects of AddinObjects.h), and passes every new appointment window to the
// appointment event manager.
//
// Initialisation runs at the first of OnStartupComplete and GetCustomUI; ribbon callbacks before
// it fail with E_FAIL. It attaches the explorers and the appointment windows open at that moment,
// and later ones as they open; none twice.
//
// A disconnection while the host runs on (the user turns the add-in off) changes nothing: the
// explorers and the appointment windows stay attached with their product objects, and a later
// connection, of this object or of a new one, finds them. A disconnection because the host shuts down
// drops every connection the add-in holds to the host (its own event sinks, the explorer windows and
// the appointments) and lets go of the scheduling component's profile object while the host still
// runs, not from a static destructor at process exit; a connection after it attaches the open windows
// afresh. A window a connection attaches counts as open, as one attached at its Open event does.
//
// The ribbons the host loads for this object are kept as this object's own until it goes; releasing
// it drops only its own event sinks and ribbons, so an older object the host lets go of after a newer
// one loaded its ribbons leaves the newer one's in place.
#pragma once

#include "MernowLib.h"
#include "addin/core/Registration.h"
#include "addin/core/VtableDispatch.h"
#include "platform/atl/Atl.h"
#include "platform/host/HostAddinInterfaces.h"
#include "support/MyString.h"

class COutlookConnector : public CComObjectRootEx<CComSingleThreadModel>,
                          public CComCoClass<COutlookConnector, &CLSID_OutlookConnector>,
                          public IDispatchImpl<IOutlookConnector, &IID_IOutlookConnector, &LIBID_MernowLib>,
                          public IDispatchVtableOnly<_IDTExtensibility2>,
                          public IDispatchVtableOnly<IRibbonExtensibility>
{
public:
    COutlookConnector();

    DECLARE_REGISTRY_TABLE(MernowScriptTableOf<ScriptOutlookConnector>)
    BEGIN_COM_MAP(COutlookConnector)
    COM_INTERFACE_ENTRY(IOutlookConnector)
    COM_INTERFACE_ENTRY2(IDispatch, IOutlookConnector)
    COM_INTERFACE_ENTRY(_IDTExtensibility2)
    COM_INTERFACE_ENTRY(IRibbonExtensibility)
    END_COM_MAP()

    void FinalRelease() noexcept;

    // _IDTExtensibility2
    STDMETHOD(OnConnection)
    (IDispatch* Application, ext_ConnectMode ConnectMode, IDispatch* AddInInst, SAFEARRAY** custom) override;
    STDMETHOD(OnDisconnection)(ext_DisconnectMode RemoveMode, SAFEARRAY** custom) override;
    STDMETHOD(OnAddInsUpdate)(SAFEARRAY** custom) override;
    STDMETHOD(OnStartupComplete)(SAFEARRAY** custom) override;
    STDMETHOD(OnBeginShutdown)(SAFEARRAY** custom) override;

    // IRibbonExtensibility
    STDMETHOD(GetCustomUI)(BSTR RibbonID, BSTR* RibbonXml) override;

    // IOutlookConnector
    STDMETHOD(OnGetVisible)(IDispatch* pIDispControl, VARIANT_BOOL* pVnbVisible) override;
    STDMETHOD(OnLoadImage)(BSTR bstrPic, IDispatch** ppIDispPict) override;
    STDMETHOD(OnDefaultAction)(IDispatch* pIDispControl) override;
    STDMETHOD(OnRibbonLoaded)(IDispatch* pIDispRibbon) override;

    // Makes the host ask every control of every ribbon it loaded for the add-in again.
    void UpdateUI();

    bool IsInitialised() const noexcept { return m_initialised; }

private:
    void Init();
    void BindAppEvents();
    void Disconnect();
    // A new window (its Open event still to come), and a window open already at a connection.
    void OnNewInspector(IDispatch* inspector);
    void AttachOpenInspector(IDispatch* inspector);
    // The appointment the window shows, unless it is a received request or cancellation; null otherwise.
    static CComPtr<IDispatch> AppointmentShownIn(IDispatch* inspector);
    static CMyString GetOutlookVersion(IDispatch* application);

    CComPtr<IDispatch> m_application;
    bool m_initialised = false;
    CDispEventSink m_inspectorsEvents;
    CDispEventSink m_applicationEvents;
};
