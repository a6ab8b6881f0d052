// The ribbon side of the simulated host: the control object a callback is about, the loaded
// ribbon an add-in may invalidate, and what the host reads from an add-in's ribbon XML.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/host/HostAddinInterfaces.h"
#include "testing/host/DynamicDispatch.h"

namespace simhost
{

// IRibbonControl: Id, Context (the explorer or inspector the control sits in), Tag; through
// its vtable and by name.
class CSimRibbonControl : public CDynamicDispatchT<IRibbonControl>
{
public:
    CSimRibbonControl();
    static CComPtr<IRibbonControl> Make(const std::wstring& id, IDispatch* context, const std::wstring& tag);

    STDMETHOD(get_Id)(BSTR* id) override;
    STDMETHOD(get_Context)(IDispatch** context) override;
    STDMETHOD(get_Tag)(BSTR* tag) override;

private:
    std::wstring m_id;
    std::wstring m_tag;
    CComPtr<IDispatch> m_context;
};

// IRibbonUI: counts Invalidate and InvalidateControl(id) calls.
class CSimRibbonUI : public CDynamicDispatchT<IRibbonUI>
{
public:
    CSimRibbonUI();

    int InvalidateCount() const { return m_invalidations; }
    int ControlInvalidateCount(const std::wstring& id) const;

    STDMETHOD(Invalidate)() override;
    STDMETHOD(InvalidateControl)(BSTR id) override;

private:
    int m_invalidations = 0;
    std::map<std::wstring, int> m_controlInvalidations;
};

// One control of a ribbon XML and the callbacks it names.
struct RibbonControlInfo
{
    std::wstring element;
    std::wstring id;
    std::wstring tag;
    std::wstring onAction;
    std::wstring getVisible;
    std::wstring visible;
    std::wstring getImage;
    std::wstring image;
};

// What the host takes from a ribbon XML: the load and image-loader callbacks of the root
// element and every element with an id. A small reader of start tags and their quoted
// attributes (with the five predefined entities); it does not validate the document.
struct CRibbonXml
{
    std::wstring onLoad;
    std::wstring loadImage;
    std::vector<RibbonControlInfo> controls;

    static CRibbonXml Parse(const std::wstring& xml);
    const RibbonControlInfo* Find(const std::wstring& id) const;
};

} // namespace simhost
