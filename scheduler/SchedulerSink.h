#pragma once

// The one sink each object of the component reports to, and the Advise and UnAdvise methods of
// both its interfaces. An object derives from CSchedulerSinkSource<IKivoScheduler> (or the profile's
// interface) in place of the interface itself. Advise replaces the held sink with the one given (when
// it is an IKivoSchedulerSink; anything else leaves none), UnAdvise lets it go; both answer S_OK.

#include "KivoSchedulerLib.h"
#include "platform/atl/Atl.h"
#include "support/Log.h"

template <class Interface> class CSchedulerSinkSource : public Interface
{
public:
    STDMETHOD(Advise)(IUnknown* pSink) override
    {
        CAutoFunTrace trace(L"CSchedulerSinkSource::Advise");
        CComPtr<Interface> self(this);
        m_sink.Release();
        if (pSink)
            pSink->QueryInterface(IID_IKivoSchedulerSink, reinterpret_cast<void**>(&m_sink));
        return S_OK;
    }

    STDMETHOD(UnAdvise)() override
    {
        CAutoFunTrace trace(L"CSchedulerSinkSource::UnAdvise");
        CComPtr<Interface> self(this);
        m_sink.Release();
        return S_OK;
    }

    // Test surface: only tests ask it.
    bool HasSink() const { return m_sink != nullptr; }

protected:
    ~CSchedulerSinkSource() = default;

private:
    CComPtr<IKivoSchedulerSink> m_sink;
};
