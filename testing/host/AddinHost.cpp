// Loading and driving an add-in in the simulated host.
#include "testing/host/AddinHost.h"

#include "support/Log.h"

namespace simhost
{
namespace
{
using DllGetClassObjectFunction = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);

// Ribbon identifier for explorer windows, used both by Start and by RibbonIdOf.
const wchar_t kExplorerRibbon[] = L"Microsoft.Outlook.Explorer";

// The "custom" argument of the add-in interface: an empty array of variants, owned for one call
// (the add-in may replace it).
class CCustomArray
{
public:
    // An empty one-dimensional array of variants with lower bound 0. The add-in receives its
    // address and may put another array there; the destructor destroys whichever pointer is held
    // at that point.
    CCustomArray() : m_array(::SafeArrayCreateVector(VT_VARIANT, 0, 0)) {}
    ~CCustomArray()
    {
        if (m_array)
            ::SafeArrayDestroy(m_array);
    }
    // Copying is deleted, otherwise two owners would destroy the same array.
    CCustomArray(const CCustomArray&) = delete;
    CCustomArray& operator=(const CCustomArray&) = delete;
    SAFEARRAY** Address() { return &m_array; }

private:
    SAFEARRAY* m_array;
};

std::wstring Hex(HRESULT hr)
{
    wchar_t text[16];
    // Formats as 0x followed by eight upper-case hex digits; those ten characters and the
    // terminator fit the 16-character buffer.
    swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    return text;
}
} // namespace

CSimAddinHost::CSimAddinHost(CSimHost& host) : m_host(host)
{
    // The hook captures this, so the destructor must remove it before the object goes; that is why
    // this object has to be destroyed before the host.
    m_host.SetWindowShownHook([this](CSimObject* window) { OnWindowShown(window); });
}

CSimAddinHost::~CSimAddinHost()
{
    // Unhooked first so a window shown during teardown cannot reach this object. m_module is
    // declared before m_addin, so it is destroyed after the add-in object is released.
    m_host.SetWindowShownHook(nullptr);
    m_ribbons.clear();
    m_addin.Release();
}

HRESULT CSimAddinHost::LoadByProgId(LPCWSTR progId)
{
    CAutoFunTrace trace(L"CSimAddinHost::LoadByProgId");
    CLSID clsid;
    // Any failure, whether an unregistered ProgID or an object that cannot be created in process,
    // returns before Attach, leaving the current add-in untouched.
    HRESULT hr = ::CLSIDFromProgID(progId, &clsid);
    if (FAILED(hr))
        return hr;
    CComPtr<IUnknown> addin;
    hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                            reinterpret_cast<void**>(&addin));
    return FAILED(hr) ? hr : Attach(addin, progId);
}

HRESULT CSimAddinHost::LoadFromDll(LPCWSTR path, const CLSID& clsid)
{
    CAutoFunTrace trace(L"CSimAddinHost::LoadFromDll");
    // The handle frees the library when it goes out of scope, so on every early return the DLL is
    // unloaded again and the current add-in and module stay as they were.
    CLibraryHandle module(::LoadLibraryW(path));
    if (!module)
        return HRESULT_FROM_WIN32(::GetLastError());
    const auto getClassObject = module.GetProc<DllGetClassObjectFunction>("DllGetClassObject");
    if (!getClassObject)
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    CComPtr<IClassFactory> factory;
    HRESULT hr = getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    CComPtr<IUnknown> addin;
    hr = factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&addin));
    if (FAILED(hr))
        return hr;
    // The factory comes from the new DLL and is let go before the module swap.
    factory.Release();
    // The object from an earlier module goes before that module.
    m_addin.Release();
    // The move assignment frees the earlier module, whose object was released just above; the new
    // add-in is held in a local until Attach stores it.
    m_module = std::move(module);
    return Attach(addin, path);
}

HRESULT CSimAddinHost::Attach(IUnknown* addin, LPCWSTR progId)
{
    CAutoFunTrace trace(L"CSimAddinHost::Attach");
    if (!addin)
        return E_POINTER;
    // Attach swaps the add-in and resets connection and ribbon state, but it does not call
    // OnConnection, so Connect, Start or TurnOn must follow. Each call asks the host for a new
    // COMAddIn object.
    m_addin = addin;
    m_connected = false;
    m_ribbons.clear();
    m_instance = m_host.Create<CSimObject>(L"COMAddIn");
    // A null progId is stored as an empty string; ProgId is added with false as its third
    // argument, while the others use the default.
    m_instance->AddValue(L"ProgId", CComVariant(progId ? progId : L""), false);
    m_instance->AddValue(L"Description", CComVariant(L""));
    m_instance->AddValue(L"Connect", CComVariant(true));
    m_instance->AddValue(L"Object", CComVariant());
    m_host.Note(L"Load add-in " + std::wstring(progId ? progId : L""));
    return S_OK;
}

// Every add-in interface call goes through here: E_UNEXPECTED when nothing is loaded, otherwise
// the add-in's own QueryInterface result, for example E_NOINTERFACE for an object that lacks the
// extensibility interface.
HRESULT CSimAddinHost::Extensibility(CComPtr<_IDTExtensibility2>& out) const
{
    if (!m_addin)
        return E_UNEXPECTED;
    return m_addin->QueryInterface(__uuidof(_IDTExtensibility2), reinterpret_cast<void**>(&out));
}

HRESULT CSimAddinHost::Connect(ext_ConnectMode mode)
{
    CAutoFunTrace trace(L"CSimAddinHost::Connect");
    CComPtr<_IDTExtensibility2> addin;
    HRESULT hr = Extensibility(addin);
    if (FAILED(hr))
        return hr;
    // A fresh array for each call; it is destroyed on return, together with any array the add-in
    // put in its place.
    CCustomArray custom;
    m_host.Note(L"OnConnection");
    hr = addin->OnConnection(m_host.Application()->GetDispatch(), mode, m_instance->GetDispatch(),
                             custom.Address());
    // m_connected follows the OnConnection result; while it is false, OnWindowShown loads no
    // ribbons.
    m_connected = SUCCEEDED(hr);
    return hr;
}

HRESULT CSimAddinHost::StartupComplete()
{
    CAutoFunTrace trace(L"CSimAddinHost::StartupComplete");
    CComPtr<_IDTExtensibility2> addin;
    HRESULT hr = Extensibility(addin);
    if (FAILED(hr))
        return hr;
    CCustomArray custom;
    m_host.Note(L"OnStartupComplete");
    return addin->OnStartupComplete(custom.Address());
}

HRESULT CSimAddinHost::AddInsUpdate()
{
    CAutoFunTrace trace(L"CSimAddinHost::AddInsUpdate");
    CComPtr<_IDTExtensibility2> addin;
    HRESULT hr = Extensibility(addin);
    if (FAILED(hr))
        return hr;
    CCustomArray custom;
    m_host.Note(L"OnAddInsUpdate");
    return addin->OnAddInsUpdate(custom.Address());
}

HRESULT CSimAddinHost::BeginShutdown()
{
    CAutoFunTrace trace(L"CSimAddinHost::BeginShutdown");
    CComPtr<_IDTExtensibility2> addin;
    HRESULT hr = Extensibility(addin);
    if (FAILED(hr))
        return hr;
    CCustomArray custom;
    m_host.Note(L"OnBeginShutdown");
    return addin->OnBeginShutdown(custom.Address());
}

HRESULT CSimAddinHost::Disconnect(ext_DisconnectMode mode)
{
    CAutoFunTrace trace(L"CSimAddinHost::Disconnect");
    CComPtr<_IDTExtensibility2> addin;
    HRESULT hr = Extensibility(addin);
    if (FAILED(hr))
        return hr;
    CCustomArray custom;
    m_host.Note(L"OnDisconnection");
    // Cleared before the call, so the flag ends up false whatever the add-in returns.
    m_connected = false;
    return addin->OnDisconnection(mode, custom.Address());
}

HRESULT CSimAddinHost::Start()
{
    CAutoFunTrace trace(L"CSimAddinHost::Start");
    HRESULT hr = Connect(ext_cm_Startup);
    if (FAILED(hr))
        return hr;
    // The explorer ribbon loads between OnConnection and OnStartupComplete, and only when the host
    // has an active explorer. Its result is ignored, so a failing ribbon does not stop start-up.
    if (m_host.ActiveExplorer())
        EnsureRibbon(kExplorerRibbon);
    return StartupComplete();
}

HRESULT CSimAddinHost::Stop()
{
    CAutoFunTrace trace(L"CSimAddinHost::Stop");
    if (!m_addin)
        return S_FALSE;
    // Both calls are made even when the first fails, and the shutdown error takes precedence:
    // shutdown E_FAIL with disconnect S_OK returns E_FAIL.
    const HRESULT shutdown = BeginShutdown();
    const HRESULT disconnect = Disconnect(ext_dm_HostShutdown);
    m_ribbons.clear();
    // m_module is kept, so a DLL-loaded add-in's library stays loaded until the next LoadFromDll
    // or the destructor.
    m_addin.Release();
    return FAILED(shutdown) ? shutdown : disconnect;
}

HRESULT CSimAddinHost::TurnOff()
{
    CAutoFunTrace trace(L"CSimAddinHost::TurnOff");
    // S_FALSE means there was no add-in to turn off, the same as in Stop.
    if (!m_addin)
        return S_FALSE;
    const HRESULT hr = Disconnect(ext_dm_UserClosed);
    m_ribbons.clear();
    m_addin.Release();
    return hr;
}

HRESULT CSimAddinHost::TurnOn(IUnknown* addin, LPCWSTR progId)
{
    CAutoFunTrace trace(L"CSimAddinHost::TurnOn");
    // Attach clears the ribbon map, so every window's ribbon is requested anew; the connection
    // uses ext_cm_AfterStartup, and OnStartupComplete is never called.
    HRESULT hr = Attach(addin, progId);
    if (SUCCEEDED(hr))
        hr = Connect(ext_cm_AfterStartup);
    if (FAILED(hr))
        return hr;
    for (CSimCollection* windows : {static_cast<CSimCollection*>(m_host.Explorers()),
                                    static_cast<CSimCollection*>(m_host.Inspectors())})
    {
        // A copy: loading a ribbon may open or close windows.
        const std::vector<CSimObject*> shown = windows->Elements();
        // EnsureRibbon skips identifiers it has already loaded, so several windows sharing a
        // ribbon cause one GetCustomUI. Failures are ignored, and the method still returns S_OK.
        for (CSimObject* window : shown)
            EnsureRibbon(RibbonIdOf(window));
    }
    return S_OK;
}

HRESULT CSimAddinHost::GetCustomUI(LPCWSTR ribbonId, std::wstring& xml)
{
    CAutoFunTrace trace(L"CSimAddinHost::GetCustomUI");
    // Emptied first, so a failure leaves xml empty rather than holding an earlier ribbon's XML.
    xml.clear();
    if (!m_addin)
        return E_UNEXPECTED;
    CComQIPtr<IRibbonExtensibility> ribbon(m_addin.p);
    if (!ribbon)
        return E_NOINTERFACE;
    CComBSTR id(ribbonId);
    CComBSTR text;
    m_host.Note(L"GetCustomUI " + std::wstring(ribbonId));
    const HRESULT hr = ribbon->GetCustomUI(id, &text);
    // A null BSTR from a succeeding add-in leaves xml empty; the length comes from the BSTR
    // itself, so embedded nulls are kept.
    if (SUCCEEDED(hr) && text.m_str)
        xml.assign(text.m_str, text.Length());
    return hr;
}

HRESULT CSimAddinHost::EnsureRibbon(const std::wstring& ribbonId)
{
    CAutoFunTrace trace(L"CSimAddinHost::EnsureRibbon");
    // An identifier is loaded at most once until the map is cleared, and S_FALSE marks a repeat.
    // The entry is created before GetCustomUI so the XML lands in it, and it is erased on failure
    // so that a later call tries again.
    if (m_ribbons.count(ribbonId))
        return S_FALSE;
    RibbonState& state = m_ribbons[ribbonId];
    HRESULT hr = GetCustomUI(ribbonId.c_str(), state.xml);
    if (FAILED(hr))
    {
        m_ribbons.erase(ribbonId);
        return hr;
    }
    state.parsed = CRibbonXml::Parse(state.xml);
    // Without an onLoad callback no IRibbonUI object is made, so Ribbon returns null for this
    // identifier even though it counts as loaded.
    if (state.parsed.onLoad.empty())
        return S_OK;
    CComObject<CSimRibbonUI>* ui = nullptr;
    hr = CComObject<CSimRibbonUI>::CreateInstance(&ui);
    if (FAILED(hr))
        return hr;
    // state.ui holds the COM reference that keeps the object alive; state.object is the plain
    // pointer that Ribbon hands out.
    state.ui = ui->GetInterface();
    state.object = ui;
    m_host.Note(state.parsed.onLoad + L" " + ribbonId);
    // The onLoad result becomes the result of EnsureRibbon, but the map entry stays, so a failed
    // onLoad is not retried.
    return InvokeCallback(state.parsed.onLoad.c_str(), {CComVariant(ui->GetDispatch())});
}

CSimRibbonUI* CSimAddinHost::Ribbon(const std::wstring& ribbonId) const
{
    const auto found = m_ribbons.find(ribbonId);
    return found == m_ribbons.end() ? nullptr : found->second.object;
}

const CRibbonXml* CSimAddinHost::RibbonXml(const std::wstring& ribbonId) const
{
    const auto found = m_ribbons.find(ribbonId);
    return found == m_ribbons.end() ? nullptr : &found->second.parsed;
}

std::wstring CSimAddinHost::RibbonIdOf(CSimObject* window)
{
    if (!window)
        return std::wstring();
    // Any object answering IID_Explorer is an explorer. Otherwise the window's CurrentItem is
    // read, and an appointment item selects the appointment ribbon. Everything else, including a
    // window whose CurrentItem cannot be read, gets the mail compose identifier.
    if (window->Answers(IID_Explorer))
        return kExplorerRibbon;
    CComPtr<IDispatch> item;
    if (SUCCEEDED(DispGetDispatch(window->GetDispatch(), L"CurrentItem", &item)))
    {
        CComPtr<IUnknown> appointment;
        if (SUCCEEDED(item->QueryInterface(IID_AppointmentItem, reinterpret_cast<void**>(&appointment))))
            return L"Microsoft.Outlook.Appointment";
    }
    return L"Microsoft.Outlook.Mail.Compose";
}

HRESULT CSimAddinHost::InvokeCallback(LPCWSTR name, std::initializer_list<CComVariant> args, VARIANT* result)
{
    // Callbacks need IDispatch on the add-in: E_UNEXPECTED when none is loaded, E_NOINTERFACE when
    // it lacks IDispatch. A failed name lookup, as for a callback the add-in does not have, is
    // returned as it is.
    CComQIPtr<IDispatch> dispatch(m_addin.p);
    if (!dispatch)
        return m_addin ? E_NOINTERFACE : E_UNEXPECTED;
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = DispGetIdOfName(dispatch, name, &id);
    if (FAILED(hr))
        return hr;
    // An empty list passes a null pointer with a count of 0.
    return DispInvokeId(dispatch, id, DISPATCH_METHOD, args.size() ? args.begin() : nullptr,
                        static_cast<UINT>(args.size()), result);
}

HRESULT CSimAddinHost::InvokeForAnswer(LPCWSTR name, std::initializer_list<CComVariant> args, VARTYPE type,
                                       CComVariant& answer)
{
    answer.Clear();
    HRESULT hr = InvokeCallback(name, args, &answer);
    // Only a parameter-count mismatch leads to the second attempt; success and every other error
    // are returned from the first call.
    if (hr != DISP_E_BADPARAMCOUNT)
        return hr;
    // The answer as a typed out argument after the others.
    VARIANT_BOOL flag = VARIANT_FALSE;
    CComPtr<IDispatch> object;
    CComVariant out;
    // The by-reference argument points into locals: flag for VT_BOOL, or the pointer inside object
    // for VT_DISPATCH. Any other type is refused with E_INVALIDARG before any second call.
    V_VT(&out) = type | VT_BYREF;
    if (type == VT_BOOL)
        V_BOOLREF(&out) = &flag;
    else if (type == VT_DISPATCH)
        V_DISPATCHREF(&out) = &object.p;
    else
        return E_INVALIDARG;
    std::vector<CComVariant> all(args);
    all.push_back(out);
    CComQIPtr<IDispatch> dispatch(m_addin.p);
    DISPID id = DISPID_UNKNOWN;
    hr = DispGetIdOfName(dispatch, name, &id);
    if (SUCCEEDED(hr))
        hr = DispInvokeId(dispatch, id, DISPATCH_METHOD, all.data(), static_cast<UINT>(all.size()), nullptr);
    // The answer is read from the locals even when the call failed, giving false or a null object
    // in that case; GetVisible and LoadImage only use it after checking hr.
    if (type == VT_BOOL)
        answer = flag != VARIANT_FALSE;
    else
        answer = object.p;
    return hr;
}

HRESULT CSimAddinHost::ControlOf(CSimObject* window, const std::wstring& controlId,
                                 const RibbonControlInfo*& info)
{
    // Loads the window's ribbon if needed, then looks up the control in its parsed XML. info
    // points into the map entry and stays valid until the ribbons are cleared.
    info = nullptr;
    if (!window)
        return E_POINTER;
    const std::wstring ribbonId = RibbonIdOf(window);
    HRESULT hr = EnsureRibbon(ribbonId);
    if (FAILED(hr))
        return hr;
    info = m_ribbons[ribbonId].parsed.Find(controlId);
    if (!info)
    {
        m_host.Note(L"No control " + controlId + L" on " + ribbonId);
        return E_INVALIDARG;
    }
    return S_OK;
}

HRESULT CSimAddinHost::GetVisible(CSimObject* window, const std::wstring& controlId, bool& visible)
{
    CAutoFunTrace trace(L"CSimAddinHost::GetVisible");
    visible = false;
    const RibbonControlInfo* info = nullptr;
    HRESULT hr = ControlOf(window, controlId, info);
    if (FAILED(hr))
        return hr;
    if (info->getVisible.empty())
    {
        // Without a getVisible callback the XML attribute decides: only "false" and "0" hide the
        // control, so any other value, including an empty one, means visible.
        visible = info->visible != L"false" && info->visible != L"0";
        return S_OK;
    }
    CComPtr<IRibbonControl> control = CSimRibbonControl::Make(controlId, window->GetDispatch(), info->tag);
    CComVariant answer;
    hr = InvokeForAnswer(info->getVisible.c_str(), {CComVariant(static_cast<IDispatch*>(control))}, VT_BOOL,
                         answer);
    bool flag = false;
    // visible stays false when the call fails or its answer does not convert to a bool.
    if (SUCCEEDED(hr) && SUCCEEDED(CDispCallArgs::ToBool(answer, flag)))
        visible = flag;
    return hr;
}

HRESULT CSimAddinHost::PressButton(CSimObject* window, const std::wstring& controlId)
{
    CAutoFunTrace trace(L"CSimAddinHost::PressButton");
    bool visible = false;
    HRESULT hr = GetVisible(window, controlId, visible);
    if (FAILED(hr))
        return hr;
    if (!visible)
    {
        m_host.Note(L"Press " + controlId + L" refused: hidden");
        return E_ACCESSDENIED;
    }
    const RibbonControlInfo* info = nullptr;
    // The ribbon is already loaded and the control already found by GetVisible, so this only
    // repeats the same lookup to fill info.
    ControlOf(window, controlId, info);
    // With no onAction in the XML, the callback named OnDefaultAction is invoked.
    const std::wstring callback = info->onAction.empty() ? L"OnDefaultAction" : info->onAction;
    m_host.Note(L"Press " + controlId + L" in " + window->Label());
    CComPtr<IRibbonControl> control = CSimRibbonControl::Make(controlId, window->GetDispatch(), info->tag);
    hr = InvokeCallback(callback.c_str(), {CComVariant(static_cast<IDispatch*>(control))});
    // The failure is noted with the HRESULT in hex and still returned.
    if (FAILED(hr))
        m_host.Note(callback + L" failed " + Hex(hr));
    return hr;
}

HRESULT CSimAddinHost::LoadImage(const std::wstring& ribbonId, const std::wstring& imageName,
                                 CComPtr<IDispatch>& picture)
{
    CAutoFunTrace trace(L"CSimAddinHost::LoadImage");
    picture.Release();
    HRESULT hr = EnsureRibbon(ribbonId);
    if (FAILED(hr))
        return hr;
    // With no loadImage attribute in the ribbon XML, the callback named OnLoadImage is used.
    const std::wstring& loader = m_ribbons[ribbonId].parsed.loadImage;
    CComVariant answer;
    hr = InvokeForAnswer(loader.empty() ? L"OnLoadImage" : loader.c_str(), {CComVariant(imageName.c_str())},
                         VT_DISPATCH, answer);
    CComPtr<IDispatch> object;
    // picture was released at the start and is set only when the call succeeded and its answer
    // converts to IDispatch.
    if (SUCCEEDED(hr) && SUCCEEDED(CDispCallArgs::ToDispatch(answer, object)))
        picture = object;
    return hr;
}

void CSimAddinHost::OnWindowShown(CSimObject* window)
{
    // All three must hold: automatic loading switched on, a successful Connect, and a loaded
    // add-in. Errors from EnsureRibbon are dropped here.
    if (m_autoRibbons && m_connected && m_addin)
        EnsureRibbon(RibbonIdOf(window));
}

} // namespace simhost
