// Creation of the user-profile proxy.
#include "addin/core/UserProfileProxy.h"

#include <utility>

#include "addin/core/KivoUserProfileProxy.h"

namespace
{
HRESULT CreateOwnUserProfileProxy(IUserProfileProxy** out)
{
    return CreateKivoUserProfileProxy(out);
}

// Null selects CreateOwnUserProfileProxy.
UserProfileProxyFactory g_factory = nullptr;
} // namespace

HRESULT CreateUserProfileProxy(IUserProfileProxy** out) noexcept
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // `out` is nulled first, so a failing factory still leaves null.
    return g_factory ? g_factory(out) : CreateOwnUserProfileProxy(out);
}

UserProfileProxyFactory SetUserProfileProxyFactory(UserProfileProxyFactory factory) noexcept
{
    // Returns the previous factory for a test to restore.
    return std::exchange(g_factory, factory);
}
