// Dispatch event sink and its argument view.
#include "platform/atl/DispEventSink.h"

#include "platform/atl/HResultGuard.h"

namespace
{
// Follows one level of VT_VARIANT | VT_BYREF.
const VARIANT* Deref(const VARIANT* value) noexcept
{
    // A null inner pointer leaves the outer VARIANT as it is, and that type then matches none of
    // the getters' cases.
    if (value && V_VT(value) == (VT_VARIANT | VT_BYREF) && V_VARIANTREF(value))
        return V_VARIANTREF(value);
    return value;
}
} // namespace

// m_count is zero when params or its rgvarg is null, so Get answers null for every index instead
// of indexing a null array.
CDispEventArgs::CDispEventArgs(DISPPARAMS* params) noexcept
    : m_args(params ? params->rgvarg : nullptr), m_count(params && params->rgvarg ? params->cArgs : 0)
{
}

// With three arguments, index 0 reads m_args[2] and index 2 reads m_args[0]; an index of m_count
// or more gives null.
VARIANT* CDispEventArgs::Get(UINT index) const noexcept
{
    // The caller stores them last to first.
    return index < m_count ? &m_args[m_count - 1 - index] : nullptr;
}

IDispatch* CDispEventArgs::GetDispatch(UINT index) const noexcept
{
    const VARIANT* value = Deref(Get(index));
    if (!value)
        return nullptr;
    if (V_VT(value) == VT_DISPATCH)
        return V_DISPATCH(value);
    if (V_VT(value) == (VT_DISPATCH | VT_BYREF) && V_DISPATCHREF(value))
        return *V_DISPATCHREF(value);
    return nullptr;
}

BSTR CDispEventArgs::GetBstr(UINT index) const noexcept
{
    const VARIANT* value = Deref(Get(index));
    if (!value)
        return nullptr;
    if (V_VT(value) == VT_BSTR)
        return V_BSTR(value);
    if (V_VT(value) == (VT_BSTR | VT_BYREF) && V_BSTRREF(value))
        return *V_BSTRREF(value);
    return nullptr;
}

bool CDispEventArgs::GetLong(UINT index, LONG& value) const noexcept
{
    const VARIANT* argument = Deref(Get(index));
    if (!argument)
        return false;
    VARIANT converted;
    ::VariantInit(&converted);
    // The conversion goes into a separate VARIANT, so the event's argument keeps its own type; a
    // VT_I4 result holds nothing that needs clearing.
    if (FAILED(::VariantChangeType(&converted, const_cast<VARIANT*>(argument), 0, VT_I4)))
        return false;
    value = V_I4(&converted);
    return true;
}

bool CDispEventArgs::SetBool(UINT index, VARIANT_BOOL value) const noexcept
{
    // Deref is not used here because the write must go through the by-reference pointer, where the
    // event's source reads it back.
    VARIANT* argument = Get(index);
    if (!argument)
        return false;
    if (V_VT(argument) == (VT_BOOL | VT_BYREF) && V_BOOLREF(argument))
    {
        *V_BOOLREF(argument) = value;
        return true;
    }
    if (V_VT(argument) == (VT_VARIANT | VT_BYREF) && V_VARIANTREF(argument))
    {
        VARIANT* target = V_VARIANTREF(argument);
        ::VariantClear(target);
        V_VT(target) = VT_BOOL;
        V_BOOL(target) = value;
        return true;
    }
    return false;
}

void CDispEventSink::Bind(DISPID id, Handler handler)
{
    for (auto& entry : m_handlers)
    {
        if (entry.first == id)
        {
            entry.second = std::move(handler);
            return;
        }
    }
    m_handlers.emplace_back(id, std::move(handler));
}

HRESULT CDispEventSink::Advise(IUnknown* source) noexcept
{
    // Dropping the earlier connection first means a failed Advise, even for a null source, leaves
    // the sink disconnected; m_point and m_cookie are set only after the connection point accepted
    // the sink.
    Unadvise();
    if (!source)
        return E_POINTER;
    CComQIPtr<IConnectionPointContainer> container(source);
    if (!container)
        return E_NOINTERFACE;
    CComPtr<IConnectionPoint> point;
    HRESULT hr = container->FindConnectionPoint(m_eventIid, &point);
    if (FAILED(hr))
        return hr;
    if (!point)
        return E_FAIL;
    DWORD cookie = 0;
    hr = point->Advise(static_cast<IDispatch*>(this), &cookie);
    if (FAILED(hr))
        return hr;
    m_point = point;
    m_cookie = cookie;
    return S_OK;
}

HRESULT CDispEventSink::Unadvise() noexcept
{
    if (!m_point)
        return S_FALSE;
    // The members are cleared before the call, so IsAdvised reads false and a second Unadvise
    // answers S_FALSE even when this one fails.
    CComPtr<IConnectionPoint> point(std::move(m_point));
    const DWORD cookie = m_cookie;
    m_cookie = 0;
    return point->Unadvise(cookie);
}

HRESULT CDispEventSink::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, m_eventIid))
    {
        *out = static_cast<IDispatch*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT CDispEventSink::GetTypeInfoCount(UINT* count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT CDispEventSink::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

HRESULT CDispEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

HRESULT CDispEventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*)
{
    // Only the first entry with this DISPID is used, and Bind keeps at most one per DISPID; an
    // exception from a handler becomes an HRESULT inside AtlGuardedCall.
    for (const auto& entry : m_handlers)
    {
        if (entry.first != id)
            continue;
        return AtlGuardedCall([&] {
            // A copy, so that a handler may re-bind or un-advise this sink while it runs.
            Handler handler = entry.second;
            CDispEventArgs args(params);
            return handler ? handler(args) : S_OK;
        });
    }
    return S_OK;
}
