// Creation of the user-profile proxy.
#include "addin/core/UserProfileProxy.h"

#include <utility>

namespace
{
// The add-in has no proxy class of its own yet: without one the global state works without the
// scheduling component's profile object (no profile, no personal audio conferences).
HRESULT CreateOwnUserProfileProxy(IUserProfileProxy** out)
{
    *out = nullptr;
    return E_NOTIMPL;
}

UserProfileProxyFactory g_factory = nullptr;
} // namespace

HRESULT CreateUserProfileProxy(IUserProfileProxy** out) noexcept
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return g_factory ? g_factory(out) : CreateOwnUserProfileProxy(out);
}

UserProfileProxyFactory SetUserProfileProxyFactory(UserProfileProxyFactory factory) noexcept
{
    return std::exchange(g_factory, factory);
}
