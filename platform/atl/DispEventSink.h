// Receiver of a source object's dispatch events: an IDispatch that advises itself on the
// source's connection point for one event interface and hands each Invoke to the handler
// registered for its DISPID, with the arguments in their natural order.
//
// The sink lives inside its owner (a member) and does not count references: the owner's
// lifetime decides, and the sink un-advises itself at the latest when it is destroyed.
// A handler must not destroy the owner while it runs.
//
//   class CItemWatcher
//   {
//       CDispEventSink m_itemEvents{DIID_ItemEvents};
//       HRESULT OnWrite(CDispEventArgs& args) { args.SetBool(0, VARIANT_FALSE); return S_OK; }
//   public:
//       CItemWatcher() { m_itemEvents.Bind(0xF002, this, &CItemWatcher::OnWrite); }
//       HRESULT Watch(IUnknown* item) { return m_itemEvents.Advise(item); }
//   };
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <ocidl.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/atl/ComPtr.h"

// The arguments of one event, first argument at index 0.
class CDispEventArgs
{
public:
    explicit CDispEventArgs(DISPPARAMS* params) noexcept;

    UINT Count() const noexcept { return m_count; }
    // Null when there is no such argument.
    VARIANT* Get(UINT index) const noexcept;
    // The argument as an object (also when passed by reference); null otherwise.
    IDispatch* GetDispatch(UINT index) const noexcept;
    // The argument as a text (also by reference); null otherwise.
    BSTR GetBstr(UINT index) const noexcept;
    // The argument converted to a long; false when it cannot be.
    bool GetLong(UINT index, LONG& value) const noexcept;
    // Writes an out argument of type VARIANT_BOOL* (VT_BOOL | VT_BYREF, or a VARIANT
    // passed by reference), such as an event's Cancel; false when it is neither.
    bool SetBool(UINT index, VARIANT_BOOL value) const noexcept;

private:
    VARIANTARG* m_args;
    UINT m_count;
};

class CDispEventSink : public IDispatch
{
public:
    using Handler = std::function<HRESULT(CDispEventArgs&)>;

    explicit CDispEventSink(const IID& eventIid) noexcept : m_eventIid(eventIid) {}
    ~CDispEventSink() { Unadvise(); }
    CDispEventSink(const CDispEventSink&) = delete;
    CDispEventSink& operator=(const CDispEventSink&) = delete;

    // A later handler for the same DISPID replaces the earlier one. Events without a
    // handler are answered with S_OK.
    void Bind(DISPID id, Handler handler);
    template <class TOwner> void Bind(DISPID id, TOwner* owner, HRESULT (TOwner::*method)(CDispEventArgs&))
    {
        Bind(id, [owner, method](CDispEventArgs& args) { return (owner->*method)(args); });
    }
    template <class TOwner> void Bind(DISPID id, TOwner* owner, void (TOwner::*method)(CDispEventArgs&))
    {
        Bind(id, [owner, method](CDispEventArgs& args) {
            (owner->*method)(args);
            return S_OK;
        });
    }

    // Connects to `source` (through IConnectionPointContainer), after dropping any earlier
    // connection, so the sink is never connected twice.
    HRESULT Advise(IUnknown* source) noexcept;
    // S_FALSE when not connected.
    HRESULT Unadvise() noexcept;
    bool IsAdvised() const noexcept { return m_point != nullptr; }
    const IID& GetEventIid() const noexcept { return m_eventIid; }

    // IUnknown: answers IUnknown, IDispatch and the event interface; no reference count.
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override;
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    // IDispatch: no type information; Invoke routes by DISPID.
    STDMETHOD(GetTypeInfoCount)(UINT* count) override;
    STDMETHOD(GetTypeInfo)(UINT index, LCID locale, ITypeInfo** info) override;
    STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    STDMETHOD(Invoke)
    (DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
     EXCEPINFO* exception, UINT* argumentError) override;

private:
    IID m_eventIid;
    std::vector<std::pair<DISPID, Handler>> m_handlers;
    CComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
};
