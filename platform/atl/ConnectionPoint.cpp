// Connection points and their container.
#include "platform/atl/ConnectionPoint.h"

#include <algorithm>

#include "platform/atl/HResultGuard.h"

HRESULT CConnectionPoint::Fire(DISPID id, const VARIANT* args, UINT argCount) noexcept
{
    // Zero arguments with a null array is allowed; a count without an array is not.
    if (argCount && !args)
        return E_INVALIDARG;
    return AtlGuardedCall([&] {
        // IDispatch::Invoke takes arguments last to first, so (a, b) is sent as [b, a]. The vector
        // copies the VARIANT structs without VariantCopy, so by-reference arguments still point at
        // the caller's storage.
        std::vector<VARIANT> reversed(args, args + argCount);
        std::reverse(reversed.begin(), reversed.end());
        HRESULT first = S_OK;
        // The snapshot holds its own reference on each sink, so an Unadvise during a call neither
        // breaks the loop nor frees a sink mid-call.
        for (const auto& sink : Snapshot())
        {
            // Sinks that do not answer IDispatch are skipped silently.
            CComQIPtr<IDispatch> dispatch(sink.second);
            if (!dispatch)
                continue;
            DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr, argCount, 0};
            const HRESULT hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                                nullptr, nullptr, nullptr);
            // Only the first failure is kept: results S_OK, E_FAIL, E_NOTIMPL give E_FAIL.
            if (FAILED(hr) && SUCCEEDED(first))
                first = hr;
        }
        return first;
    });
}

void CConnectionPoint::ForEachSink(const std::function<void(IUnknown* sink)>& visit) const
{
    for (const auto& sink : Snapshot())
        visit(sink.second);
}

void CConnectionPoint::UnadviseAll() noexcept
{
    // Released outside the list: a sink's release may call back into this point.
    auto sinks = std::move(m_sinks);
    // A moved-from vector's contents are unspecified; clear makes it surely empty.
    m_sinks.clear();
}

std::vector<std::pair<DWORD, CComPtr<IUnknown>>> CConnectionPoint::Snapshot() const
{
    return m_sinks;
}

HRESULT CConnectionPoint::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IConnectionPoint))
    {
        *out = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT CConnectionPoint::GetConnectionInterface(IID* iid)
{
    if (!iid)
        return E_POINTER;
    *iid = m_eventIid;
    return S_OK;
}

HRESULT CConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container)
{
    if (!container)
        return E_POINTER;
    // Hands the caller a reference of its own.
    m_container->AddRef();
    *container = m_container;
    return S_OK;
}

HRESULT CConnectionPoint::Advise(IUnknown* sink, DWORD* cookie)
{
    if (!cookie)
        return E_POINTER;
    *cookie = 0;
    if (!sink)
        return E_POINTER;
    // Keep the sink as the event interface, as the protocol asks; a sink that does not
    // answer it cannot take these events.
    CComPtr<IUnknown> held;
    // The stored pointer is the event interface from this query, not the sink pointer as given.
    if (FAILED(sink->QueryInterface(m_eventIid, reinterpret_cast<void**>(&held))))
        return CONNECT_E_CANNOTCONNECT;
    const HRESULT hr = AtlGuardedCall([&] {
        // The cookie is read before it is incremented, and only a successful insert consumes it.
        // Cookies start at 1, so the 0 written on failure never names a connection.
        m_sinks.emplace_back(m_nextCookie, held);
        return S_OK;
    });
    if (SUCCEEDED(hr))
        *cookie = m_nextCookie++;
    return hr;
}

HRESULT CConnectionPoint::Unadvise(DWORD cookie)
{
    auto found =
        std::find_if(m_sinks.begin(), m_sinks.end(), [cookie](const auto& s) { return s.first == cookie; });
    if (found == m_sinks.end())
        return CONNECT_E_NOCONNECTION;
    // Moved out before erase, so the sink's last Release runs at return, after the list is
    // consistent again.
    CComPtr<IUnknown> released(std::move(found->second));
    m_sinks.erase(found);
    return S_OK;
}

HRESULT CConnectionPoint::EnumConnections(IEnumConnections** connections)
{
    if (connections)
        *connections = nullptr;
    return E_NOTIMPL;
}

HRESULT CConnectionPointContainerImpl::EnumConnectionPoints(IEnumConnectionPoints** points)
{
    if (points)
        *points = nullptr;
    return E_NOTIMPL;
}

HRESULT CConnectionPointContainerImpl::FindConnectionPoint(REFIID iid, IConnectionPoint** point)
{
    if (!point)
        return E_POINTER;
    *point = nullptr;
    // Linear search; the first point registered for the IID wins.
    for (CConnectionPoint* candidate : m_points)
    {
        if (IsEqualIID(candidate->GetEventIid(), iid))
        {
            candidate->AddRef();
            *point = candidate;
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}
