// A small add-in for the host's tests: the add-in interface, the ribbon interface and the four
// ribbon callbacks by name, recording what the host did to it. Like a real add-in it reads
// the host's version at start-up and sinks the inspector collection's NewInspector.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/host/HostAddinInterfaces.h"
#include "testing/host/AddinHost.h"

namespace simhost_tests
{

using namespace simhost;

// The explorer ribbon covers an XML declaration, double-quoted attributes, an entity in a label,
// loadImage with an image attribute, and onAction and getVisible on one button.
inline const wchar_t kExplorerXml[] =
    L"<?xml version=\"1.0\"?>\n"
    L"<customUI xmlns=\"urn:simhost:ribbon\" onLoad=\"OnRibbonLoaded\" loadImage=\"OnLoadImage\">"
    L"<ribbon><tabs><tab idMso=\"TabCalendar\"><group id=\"ovPrefx_Group\" label=\"Meetings &amp; more\">"
    L"<button id=\"ovPrefx_ScheduleMeeting\" tag=\"schedule\" image=\"201\" onAction=\"OnDefaultAction\" "
    L"getVisible=\"OnGetVisible\"/>"
    L"</group></tab></tabs></ribbon></customUI>";

// The appointment ribbon uses single quotes and includes a button without a tag (described as
// "ovPrefx_Cancel " with a trailing space). It also has a button with a static visible='false' and
// no getVisible.
inline const wchar_t kAppointmentXml[] =
    L"<customUI xmlns='urn:simhost:ribbon' onLoad='OnRibbonLoaded'><ribbon><tabs><tab id='ovPrefx_Tab'>"
    L"<button id='ovPrefx_Add' tag='add' onAction='OnDefaultAction' getVisible='OnGetVisible'/>"
    L"<button id='ovPrefx_Cancel' onAction='OnDefaultAction' getVisible='OnGetVisible'/>"
    L"<button id='ovPrefx_Never' onAction='OnDefaultAction' visible='false'/>"
    L"</tab></tabs></ribbon></customUI>";

class CFakeAddin : public CDynamicDispatchT<_IDTExtensibility2>, public IRibbonExtensibility
{
public:
    using Base = CDynamicDispatchT<_IDTExtensibility2>;

    BEGIN_COM_MAP(CFakeAddin)
    COM_INTERFACE_ENTRY(_IDTExtensibility2)
    COM_INTERFACE_ENTRY(IRibbonExtensibility)
    COM_INTERFACE_ENTRY_CHAIN(Base)
    END_COM_MAP()

    CFakeAddin()
    {
        m_xml[L"Microsoft.Outlook.Explorer"] = kExplorerXml;
        m_xml[L"Microsoft.Outlook.Appointment"] = kAppointmentXml;
        // The sink is bound here but advised only in OnStartupComplete, so no NewInspector is
        // recorded before start-up completes or after OnDisconnection.
        m_inspectors.Bind(0xF001, [this](CDispEventArgs& args) {
            calls.push_back(L"NewInspector");
            newInspectors.push_back(args.GetDispatch(0));
            return S_OK;
        });
        AddMethod(
            L"OnRibbonLoaded",
            [this](CDispCallArgs& args, CComVariant&) {
                CComPtr<IDispatch> ribbon;
                HRESULT hr = args.ToDispatch(0, ribbon);
                // An argument that does not query to IRibbonUI fails with E_INVALIDARG, and
                // nothing is recorded.
                CComQIPtr<IRibbonUI> ui(ribbon);
                if (FAILED(hr) || !ui)
                    return E_INVALIDARG;
                ribbons.push_back(ui);
                calls.push_back(L"OnRibbonLoaded");
                return S_OK;
            },
            1, 1);
        // The return-value form is the default. A test can call RegisterGetVisible(true) to
        // register the out-argument form.
        RegisterGetVisible(false);
        AddMethod(
            L"OnDefaultAction",
            [this](CDispCallArgs& args, CComVariant&) {
                const std::wstring seen = Describe(args);
                // The call is recorded even when the control is unreadable, as "OnDefaultAction "
                // followed by an E_INVALIDARG result. Otherwise clickResult lets a test make the
                // click fail.
                calls.push_back(L"OnDefaultAction " + seen);
                return seen.empty() ? E_INVALIDARG : clickResult;
            },
            1, 1);
        AddMethod(
            L"OnLoadImage",
            [this](CDispCallArgs& args, CComVariant& out) {
                std::wstring name;
                // The result of ToText is ignored. The add-in's own dispatch is returned as the
                // image object.
                args.ToText(0, name);
                calls.push_back(L"OnLoadImage " + name);
                out = static_cast<IDispatch*>(GetInterface());
                return S_OK;
            },
            1, 1);
    }

    // OnGetVisible as a return value, or (byReference) as an out argument after the control.
    void RegisterGetVisible(bool byReference)
    {
        AddMethod(
            L"OnGetVisible",
            [this, byReference](CDispCallArgs& args, CComVariant& out) {
                const std::wstring seen = Describe(args);
                calls.push_back(L"OnGetVisible " + seen);
                const std::wstring id = seen.substr(0, seen.find(L' '));
                // The check counts presence only, so hidden[L"ovPrefx_Add"] = false still hides
                // that button. An unreadable control gives an empty id and is shown.
                const bool show = hidden.count(id) == 0;
                if (!byReference)
                {
                    out = show;
                    return S_OK;
                }
                VARIANT* answer = args.GetRaw(1);
                // In the by-reference form, the second argument must be exactly VT_BOOL |
                // VT_BYREF. The answer is written through it, and out is left untouched.
                if (!answer || V_VT(answer) != (VT_BOOL | VT_BYREF))
                    return DISP_E_TYPEMISMATCH;
                *V_BOOLREF(answer) = show ? VARIANT_TRUE : VARIANT_FALSE;
                return S_OK;
            },
            byReference ? 2 : 1, byReference ? 2 : 1);
    }

    // _IDTExtensibility2
    STDMETHOD(OnConnection)
    (IDispatch* application, ext_ConnectMode mode, IDispatch* instance, SAFEARRAY** custom) override
    {
        calls.push_back(L"OnConnection " + std::to_wstring(mode));
        m_application = application;
        addInInstance = instance;
        // customGiven is true only when both the pointer and the array it points to are non-null.
        customGiven = custom && *custom;
        return S_OK;
    }
    STDMETHOD(OnDisconnection)(ext_DisconnectMode mode, SAFEARRAY**) override
    {
        calls.push_back(L"OnDisconnection " + std::to_wstring(mode));
        // Unadvising comes before the application is released, so no event is recorded once
        // disconnected.
        m_inspectors.Unadvise();
        m_application.Release();
        return S_OK;
    }
    STDMETHOD(OnAddInsUpdate)(SAFEARRAY**) override
    {
        calls.push_back(L"OnAddInsUpdate");
        return S_OK;
    }
    STDMETHOD(OnStartupComplete)(SAFEARRAY**) override
    {
        calls.push_back(L"OnStartupComplete");
        CComVariant version;
        // Neither result is checked, so a host without Version leaves hostVersion as ToText makes
        // it from an empty variant.
        DispGetProperty(m_application, L"Version", &version);
        CDispCallArgs::ToText(version, hostVersion);
        CComPtr<IDispatch> inspectors;
        if (SUCCEEDED(DispGetDispatch(m_application, L"Inspectors", &inspectors)))
            m_inspectors.Advise(inspectors);
        return S_OK;
    }
    STDMETHOD(OnBeginShutdown)(SAFEARRAY**) override
    {
        calls.push_back(L"OnBeginShutdown");
        return S_OK;
    }

    // IRibbonExtensibility
    STDMETHOD(GetCustomUI)(BSTR ribbonId, BSTR* xml) override
    {
        // A null id is treated as empty. An unknown id still gets an allocated empty string rather
        // than null.
        const std::wstring id = ribbonId ? ribbonId : L"";
        calls.push_back(L"GetCustomUI " + id);
        const auto found = m_xml.find(id);
        *xml = ::SysAllocString(found == m_xml.end() ? L"" : found->second.c_str());
        return S_OK;
    }

    // The IDispatch of both interfaces is the member table's.
    STDMETHOD(GetTypeInfoCount)(UINT* count) override { return Base::GetTypeInfoCount(count); }
    // Both interfaces forward to Base, so names such as OnGetVisible resolve against the single
    // member table whichever interface is called.
    STDMETHOD(GetTypeInfo)(UINT index, LCID locale, ITypeInfo** info) override
    {
        return Base::GetTypeInfo(index, locale, info);
    }
    STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override
    {
        return Base::GetIDsOfNames(iid, names, count, locale, ids);
    }
    STDMETHOD(Invoke)
    (DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
     EXCEPINFO* exception, UINT* argumentError) override
    {
        return Base::Invoke(id, iid, locale, flags, params, result, exception, argumentError);
    }

    static CComPtr<IUnknown> Make(CComObject<CFakeAddin>** object)
    {
        CComObject<CFakeAddin>::CreateInstance(object);
        // The cast picks one IUnknown out of the two interface bases. The returned pointer holds
        // the reference, while *object stays a raw pointer. CreateInstance's result is not
        // checked.
        return CComPtr<IUnknown>(static_cast<_IDTExtensibility2*>(*object));
    }

    std::vector<std::wstring> calls;
    std::vector<CComPtr<IRibbonUI>> ribbons;
    std::vector<CComPtr<IDispatch>> newInspectors;
    // One entry is added per control that Describe could read, including null contexts.
    std::vector<CComPtr<IDispatch>> contexts;
    std::map<std::wstring, bool> hidden;
    CComPtr<IDispatch> addInInstance;
    std::wstring hostVersion;
    bool customGiven = false;
    HRESULT clickResult = S_OK;

private:
    // "<id> <tag>" of the control argument, read through IRibbonControl's vtable as an add-in
    // does; the context is kept.
    std::wstring Describe(CDispCallArgs& args)
    {
        CComPtr<IDispatch> object;
        if (FAILED(args.ToDispatch(0, object)))
            return std::wstring();
        CComQIPtr<IRibbonControl> control(object);
        if (!control)
            return std::wstring();
        CComBSTR id;
        CComBSTR tag;
        CComPtr<IDispatch> context;
        control->get_Id(&id);
        control->get_Tag(&tag);
        control->get_Context(&context);
        contexts.push_back(context);
        // The result is formed as "<id> <tag>", for example "ovPrefx_Add add". A missing id or tag
        // becomes an empty string.
        return std::wstring(id.m_str ? id.m_str : L"") + L" " + (tag.m_str ? tag.m_str : L"");
    }

    std::map<std::wstring, std::wstring> m_xml;
    CComPtr<IDispatch> m_application;
    CDispEventSink m_inspectors{simhost::DIID_InspectorsEvents};
};

} // namespace simhost_tests
