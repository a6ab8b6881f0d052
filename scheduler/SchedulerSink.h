#pragma once

// The one sink an object of the component reports to. Advise replaces the held sink with the one given
// (when it is an IKivoSchedulerSink; anything else leaves none), Unadvise lets it go; both answer S_OK.

#include "KivoSchedulerLib.h"
#include "platform/atl/Atl.h"

class CSchedulerSink
{
public:
    HRESULT Advise(IUnknown* sink)
    {
        m_sink.Release();
        if (sink)
            sink->QueryInterface(IID_IKivoSchedulerSink, reinterpret_cast<void**>(&m_sink));
        return S_OK;
    }
    HRESULT Unadvise()
    {
        m_sink.Release();
        return S_OK;
    }
    bool IsHeld() const { return m_sink != nullptr; }

private:
    CComPtr<IKivoSchedulerSink> m_sink;
};
