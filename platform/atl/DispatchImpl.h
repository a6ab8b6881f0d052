// IDispatch for a dual interface, driven by the interface's description in our own type
// library (resource TYPELIB 1 of this image, else the registered library): names map to
// DISPIDs and calls reach the interface's methods through the type information.
//
//   class CThing : ..., public IDispatchImpl<IThing, &IID_IThing, &LIBID_ProductLib>
//
// Methods reached this way must not let exceptions escape: the call passes through the
// system's automation code.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include "platform/atl/ComPtr.h"
#include "platform/atl/TypeLib.h"

template <class T, const IID* piid, const GUID* plibid, WORD major = 1, WORD minor = 0>
class IDispatchImpl : public T
{
public:
    STDMETHOD(GetTypeInfoCount)(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 1;
        return S_OK;
    }

    STDMETHOD(GetTypeInfo)(UINT index, LCID, ITypeInfo** info) override
    {
        if (!info)
            return E_POINTER;
        *info = nullptr;
        if (index != 0)
            return DISP_E_BADINDEX;
        return AtlGetDispatchTypeInfo(*plibid, *piid, major, minor, info);
    }

    STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (!IsEqualIID(iid, IID_NULL))
            return DISP_E_UNKNOWNINTERFACE;
        if (!names || !ids)
            return E_POINTER;
        CComPtr<ITypeInfo> info;
        HRESULT hr = AtlGetDispatchTypeInfo(*plibid, *piid, major, minor, &info);
        if (FAILED(hr))
            return hr;
        return ::DispGetIDsOfNames(info, names, count, ids);
    }

    STDMETHOD(Invoke)
    (DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
     UINT* argumentError) override
    {
        if (!IsEqualIID(iid, IID_NULL))
            return DISP_E_UNKNOWNINTERFACE;
        CComPtr<ITypeInfo> info;
        HRESULT hr = AtlGetDispatchTypeInfo(*plibid, *piid, major, minor, &info);
        if (FAILED(hr))
            return hr;
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        return ::DispInvoke(static_cast<T*>(this), info, id, flags, params ? params : &none, result,
                            exception, argumentError);
    }
};
