// What the add-in's global state needs of its link to the scheduling component's user-profile
// object: the user's configuration (profile and personal audio conferences) and a fresh fetch of
// the profile. While a proxy holds the component's object, the component keeps its link to the
// meeting client; releasing the proxy ends that link.
//
//     CComPtr<IUserProfileProxy> proxy;
//     if (SUCCEEDED(CreateUserProfileProxy(&proxy)))
//     {
//         proxy->Init();                          // create, advise, host description
//         CMyString config = proxy->GetUserConfig();
//         proxy->Uninit();                        // un-advise, let the component's object go
//     }
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "support/MyString.h"

class IUserProfileProxy : public IUnknown
{
public:
    // Creates the component's user-profile object from the loaded scheduling module, advises
    // itself on it and passes the host description (the host's version from the global state).
    // Without the module the proxy holds no object.
    virtual void Init() = 0;
    // Un-advises and releases the component's object.
    virtual void Uninit() = 0;
    // Asks the component to fetch the profile from the meeting client: silently unless
    // `interactive`. True when the component answered S_OK.
    virtual bool StartGet(bool interactive) = 0;
    // The user configuration JSON {"profile": ..., "pac": ...}; empty without the component's
    // object.
    virtual CMyString GetUserConfig() = 0;

protected:
    ~IUserProfileProxy() = default;
};

// A new proxy with one reference for the caller, not yet initialised.
HRESULT CreateUserProfileProxy(IUserProfileProxy** out) noexcept;

// Seam for tests: the function behind CreateUserProfileProxy (null: the add-in's own). Returns the
// one in use before.
using UserProfileProxyFactory = HRESULT (*)(IUserProfileProxy** out);
UserProfileProxyFactory SetUserProfileProxyFactory(UserProfileProxyFactory factory) noexcept;
