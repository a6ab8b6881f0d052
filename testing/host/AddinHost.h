// Loading an add-in into the simulated host and driving it as the host does: the add-in
// interface (connection, start-up complete, shutdown, disconnection), the ribbon XML per
// ribbon identifier with the ribbon's load callback, and the ribbon callbacks (visibility,
// clicks, pictures) invoked by name through the add-in's IDispatch with control objects whose
// context is the window the control sits in.
//
//   CSimHost host;
//   CSimAddinHost addin(host);
//   addin.LoadByProgId(L"Product.Connector");      // or LoadFromDll(path, clsid), or Attach(object)
//   addin.Start();                                  // OnConnection, explorer ribbon, OnStartupComplete
//   CSimAppointment* item = host.CreateAppointment();
//   item->Display();                                // the appointment ribbon loads with the window
//   addin.PressButton(item->ShownInspector(), L"ctlPrefxAdd");
//   addin.TurnOff();                                // the add-in list: off while the host runs on
//   addin.TurnOn(newObject);                        // and on again, its ribbons loaded anew
//   addin.Stop();                                   // OnBeginShutdown, OnDisconnection
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/Handles.h"
#include "platform/host/HostAddinInterfaces.h"
#include "testing/host/SimHost.h"
#include "testing/host/SimRibbon.h"

namespace simhost
{

// It hooks itself into the host's window events, so it must go before the host does.
class CSimAddinHost
{
public:
    explicit CSimAddinHost(CSimHost& host);
    ~CSimAddinHost();
    CSimAddinHost(const CSimAddinHost&) = delete;
    CSimAddinHost& operator=(const CSimAddinHost&) = delete;

    // Creating the add-in object: registered (CoCreateInstance in process), straight from its
    // DLL (DllGetClassObject, for tests that do not register), or an object made by the caller.
    HRESULT LoadByProgId(LPCWSTR progId);
    HRESULT LoadFromDll(LPCWSTR path, const CLSID& clsid);
    HRESULT Attach(IUnknown* addin, LPCWSTR progId = L"");
    IUnknown* Addin() const { return m_addin; }
    // The add-in instance object passed to OnConnection (ProgId, Description, Connect, Object).
    CSimObject* AddInInstance() const { return m_instance; }

    // The add-in interface.
    HRESULT Connect(ext_ConnectMode mode = ext_cm_Startup);
    HRESULT StartupComplete();
    HRESULT AddInsUpdate();
    HRESULT BeginShutdown();
    HRESULT Disconnect(ext_DisconnectMode mode = ext_dm_HostShutdown);
    // The host's start: Connect, the explorer ribbon when an explorer is open, OnStartupComplete.
    HRESULT Start();
    // The host's end: OnBeginShutdown and OnDisconnection; the add-in object is released.
    HRESULT Stop();
    // The user turns the add-in off in the host's add-in list while the host runs on: OnDisconnection
    // (ext_dm_UserClosed); the host takes the add-in's ribbons away and lets go of the add-in object
    // (whoever else holds it keeps it alive).
    HRESULT TurnOff();
    // The user turns it on again: the host connects `addin` (a new object, or the one it had when the
    // caller kept it) after its own start (ext_cm_AfterStartup, no OnStartupComplete) and loads the
    // add-in's ribbons for the windows it shows, the explorers' and the item windows'.
    HRESULT TurnOn(IUnknown* addin, LPCWSTR progId = L"");

    // Ribbons. A ribbon is loaded once per identifier, when its first window shows (or when
    // asked): GetCustomUI, then the XML's onLoad callback with a new IRibbonUI.
    HRESULT GetCustomUI(LPCWSTR ribbonId, std::wstring& xml);
    HRESULT EnsureRibbon(const std::wstring& ribbonId);
    CSimRibbonUI* Ribbon(const std::wstring& ribbonId) const;
    const CRibbonXml* RibbonXml(const std::wstring& ribbonId) const;
    // "Microsoft.Outlook.Explorer" for an explorer, "Microsoft.Outlook.Appointment" for an
    // appointment's inspector, "Microsoft.Outlook.Mail.Compose" for other items.
    static std::wstring RibbonIdOf(CSimObject* window);

    // Callbacks by name through the add-in's IDispatch, arguments in natural order.
    HRESULT InvokeCallback(LPCWSTR name, std::initializer_list<CComVariant> args, VARIANT* result = nullptr);
    // A callback with one answer: taken as its return value, or, when the add-in declares the
    // answer as a plain out argument (DISP_E_BADPARAMCOUNT), through a by-reference argument.
    HRESULT InvokeForAnswer(LPCWSTR name, std::initializer_list<CComVariant> args, VARTYPE type,
                            CComVariant& answer);

    // What the ribbon of `window` does for one of its controls (the callbacks named in the
    // XML, else "OnGetVisible" and "OnDefaultAction"). A control the ribbon XML does not
    // have fails with E_INVALIDARG; a hidden button cannot be pressed (E_ACCESSDENIED).
    HRESULT GetVisible(CSimObject* window, const std::wstring& controlId, bool& visible);
    HRESULT PressButton(CSimObject* window, const std::wstring& controlId);
    HRESULT LoadImage(const std::wstring& ribbonId, const std::wstring& imageName,
                      CComPtr<IDispatch>& picture);

    // Whether ribbons load by themselves as windows show (default true).
    void SetAutoRibbons(bool automatic) { m_autoRibbons = automatic; }

private:
    struct RibbonState
    {
        std::wstring xml;
        CRibbonXml parsed;
        CComPtr<IRibbonUI> ui;
        CSimRibbonUI* object = nullptr;
    };

    HRESULT Extensibility(CComPtr<_IDTExtensibility2>& out) const;
    HRESULT ControlOf(CSimObject* window, const std::wstring& controlId, const RibbonControlInfo*& info);
    void OnWindowShown(CSimObject* window);

    CSimHost& m_host;
    // Declared before the add-in object: the DLL is freed only after the object is released.
    CLibraryHandle m_module;
    CComPtr<IUnknown> m_addin;
    CSimObject* m_instance = nullptr;
    std::map<std::wstring, RibbonState> m_ribbons;
    bool m_connected = false;
    bool m_autoRibbons = true;
};

} // namespace simhost
