/*
 * Keeps one process-wide reporter that guards on any thread read atomically; reporting hands back
 * the guard's HRESULT unchanged.
 */
#include "platform/atl/HResultGuard.h"

#include <atomic>

namespace
{
std::atomic<GuardedCallReporter> g_reporter{nullptr};
} // namespace

GuardedCallReporter SetGuardedCallReporter(GuardedCallReporter reporter) noexcept
{
    return g_reporter.exchange(reporter);
}

HRESULT ReportGuardedException(HRESULT answered, const char* caughtType) noexcept
{
    if (GuardedCallReporter reporter = g_reporter.load())
    {
        // Whatever the reporter throws is swallowed, since this runs inside a guard's catch block
        // and is noexcept.
        try
        {
            reporter(answered, caughtType ? caughtType : "unknown");
        }
        catch (...)
        {
        }
    }
    return answered;
}
