// Event source side: a connection point for one event interface that keeps the advised
// sinks and fires dispatch events to all of them, and the IConnectionPointContainer
// base of an object that owns such points. Enumerations are not offered (E_NOTIMPL).
//
//   class CSource : public CComObjectRootEx<CComSingleThreadModel>,
//                   public IDispatchImpl<ISource, &IID_ISource, &LIBID_ProductLib>,
//                   public CConnectionPointContainerImpl
//   {
//       CConnectionPoint m_events{this, DIID__ISourceEvents};
//   public:
//       CSource() { AddConnectionPoint(&m_events); }
//       BEGIN_COM_MAP(CSource) ... COM_INTERFACE_ENTRY(IConnectionPointContainer) END_COM_MAP()
//       void Changed(long what) { m_events.Fire(1, {CComVariant(what)}); }
//   };
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <ocidl.h>
#include <olectl.h>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/atl/ComPtr.h"
#include "platform/atl/ComVariant.h"

class CConnectionPoint : public IConnectionPoint
{
public:
    // `container` is the owning object's container interface; the point's references are
    // the owner's references, so the point lives exactly as long as the owner.
    CConnectionPoint(IConnectionPointContainer* container, const IID& eventIid) noexcept
        : m_container(container), m_eventIid(eventIid)
    {
    }
    CConnectionPoint(const CConnectionPoint&) = delete;
    CConnectionPoint& operator=(const CConnectionPoint&) = delete;

    const IID& GetEventIid() const noexcept { return m_eventIid; }
    size_t GetConnectionCount() const noexcept { return m_sinks.size(); }

    // Calls Invoke(id) on every sink advised when the firing starts, arguments in natural
    // order (by-reference arguments let sinks answer, e.g. a Cancel flag). Sinks may
    // un-advise while it runs. Returns S_OK, or the first failure a sink reported.
    HRESULT Fire(DISPID id, const VARIANT* args, UINT argCount) noexcept;
    HRESULT Fire(DISPID id, std::initializer_list<CComVariant> args = {}) noexcept
    {
        return Fire(id, args.size() ? args.begin() : nullptr, static_cast<UINT>(args.size()));
    }
    // For custom (non-dispatch) event interfaces: calls `visit` with each sink.
    void ForEachSink(const std::function<void(IUnknown* sink)>& visit) const;
    // Drops every sink (e.g. when the source closes).
    void UnadviseAll() noexcept;

    // IUnknown (the owner's)
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override;
    STDMETHOD_(ULONG, AddRef)() override { return m_container->AddRef(); }
    STDMETHOD_(ULONG, Release)() override { return m_container->Release(); }
    // IConnectionPoint
    STDMETHOD(GetConnectionInterface)(IID* iid) override;
    STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** container) override;
    STDMETHOD(Advise)(IUnknown* sink, DWORD* cookie) override;
    STDMETHOD(Unadvise)(DWORD cookie) override;
    STDMETHOD(EnumConnections)(IEnumConnections** connections) override;

private:
    std::vector<std::pair<DWORD, CComPtr<IUnknown>>> Snapshot() const;

    IConnectionPointContainer* m_container;
    IID m_eventIid;
    std::vector<std::pair<DWORD, CComPtr<IUnknown>>> m_sinks;
    DWORD m_nextCookie = 1;
};

// Base of an object that offers connection points; put IConnectionPointContainer into
// its interface map and register its points (members of the object) in its constructor.
class CConnectionPointContainerImpl : public IConnectionPointContainer
{
public:
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** points) override;
    STDMETHOD(FindConnectionPoint)(REFIID iid, IConnectionPoint** point) override;

protected:
    void AddConnectionPoint(CConnectionPoint* point) { m_points.push_back(point); }

private:
    std::vector<CConnectionPoint*> m_points;
};
