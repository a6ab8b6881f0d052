// COM on the calling thread for an object's lifetime.
#pragma once

#include <windows.h>
#include <objbase.h>

// Initialises COM on this thread for its lifetime (single-threaded apartment by default)
// and uninitialises only when its own initialisation succeeded.
class CComInitialize
{
public:
    explicit CComInitialize(DWORD model = COINIT_APARTMENTTHREADED) noexcept
        : m_hr(::CoInitializeEx(nullptr, model))
    {
    }
    ~CComInitialize()
    {
        if (SUCCEEDED(m_hr))
            ::CoUninitialize();
    }
    CComInitialize(const CComInitialize&) = delete;
    CComInitialize& operator=(const CComInitialize&) = delete;

    HRESULT Result() const noexcept { return m_hr; }

private:
    HRESULT m_hr;
};
