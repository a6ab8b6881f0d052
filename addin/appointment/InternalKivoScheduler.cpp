// The online-meeting schedulers the product objects make.
#include "addin/appointment/InternalKivoScheduler.h"

#include <utility>

#include "addin/appointment/KivoSchedulerProxy.h"

namespace
{
// Null until a test installs a factory; while it is null, CreateOnlineMeetingScheduler makes the
// product's own proxy and hands it the add-in state.
OnlineMeetingSchedulerFactory g_factory = nullptr;
} // namespace

HRESULT CreateOnlineMeetingScheduler(COnlineMeetingSchedulerRef& scheduler,
                                     CAddinStateRef addinState) noexcept
{
    // Cleared first, so that on any failure the caller holds an empty reference and not its
    // earlier scheduler.
    scheduler.Reset();
    CComPtr<IUnknown> owner;
    IOnlineMeetingScheduler* made = nullptr;
    const HRESULT hr =
        g_factory ? g_factory(&owner, &made) : CreateKivoSchedulerProxy(&owner, &made, addinState);
    if (FAILED(hr))
        return hr;
    // A factory that reports success but leaves either output null gives E_UNEXPECTED.
    if (!owner || !made)
        return E_UNEXPECTED;
    scheduler = COnlineMeetingSchedulerRef(owner, made);
    return S_OK;
}

OnlineMeetingSchedulerFactory SetOnlineMeetingSchedulerFactory(OnlineMeetingSchedulerFactory factory) noexcept
{
    // The previous factory is returned so that a test can put it back.
    return std::exchange(g_factory, factory);
}
