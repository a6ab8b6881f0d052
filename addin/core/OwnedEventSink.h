// An event sink whose references are those of the COM object that owns it: while a source holds
// the connection (for instance while it fires), the owner stays alive, so the owner may be
// released from inside one of its own handlers. The owner un-advises before it lets go of
// itself; a connection left advised keeps it alive.
//
//   class CWatcher : public CComObjectRootEx<CComSingleThreadModel>, public IWatcher
//   {
//       COwnedEventSink m_events{DIID_SourceEvents, GetUnknown()};
//       ...
//   };
#pragma once

#include "platform/atl/DispEventSink.h"

class COwnedEventSink : public CDispEventSink
{
public:
    // `owner` is the owning object's IUnknown; it must outlive every use of the sink.
    COwnedEventSink(const IID& eventIid, IUnknown* owner) noexcept : CDispEventSink(eventIid), m_owner(owner)
    {
    }

    STDMETHOD(QueryInterface)(REFIID iid, void** out) override
    {
        const HRESULT hr = CDispEventSink::QueryInterface(iid, out);
        if (SUCCEEDED(hr))
            AddRef();
        return hr;
    }
    STDMETHOD_(ULONG, AddRef)() override { return m_owner->AddRef(); }
    STDMETHOD_(ULONG, Release)() override { return m_owner->Release(); }

private:
    IUnknown* m_owner;
};
