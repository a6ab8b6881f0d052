// Keeps exceptions from crossing a COM boundary: runs a body that returns an HRESULT and
// turns an escaping exception into one (E_OUTOFMEMORY for allocation failures, E_FAIL
// for anything else). What it caught is handed to the reporter, which the product's log sets.
#pragma once

#include <windows.h>

#include <exception>
#include <new>
#include <typeinfo>
#include <utility>

// Receives the HRESULT a guard answered and the type of what it caught ("unknown" for a non-standard
// exception). Exchanged atomically; null reports nothing. Returns the previous reporter.
using GuardedCallReporter = void (*)(HRESULT answered, const char* caughtType);
GuardedCallReporter SetGuardedCallReporter(GuardedCallReporter reporter) noexcept;
HRESULT ReportGuardedException(HRESULT answered, const char* caughtType) noexcept;

template <class TBody> HRESULT AtlGuardedCall(TBody&& body) noexcept
{
    try
    {
        return std::forward<TBody>(body)();
    }
    catch (const std::bad_alloc&)
    {
        return ReportGuardedException(E_OUTOFMEMORY, "std::bad_alloc");
    }
    catch (const std::exception& caught)
    {
        return ReportGuardedException(E_FAIL, typeid(caught).name());
    }
    catch (...)
    {
        return ReportGuardedException(E_FAIL, "unknown");
    }
}
