// Keeps exceptions from crossing a COM boundary: runs a body that returns an HRESULT and
// turns an escaping exception into one (E_OUTOFMEMORY for allocation failures, E_FAIL
// for anything else).
#pragma once

#include <windows.h>

#include <new>
#include <utility>

template <class TBody> HRESULT AtlGuardedCall(TBody&& body) noexcept
{
    try
    {
        return std::forward<TBody>(body)();
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    catch (...)
    {
        return E_FAIL;
    }
}
