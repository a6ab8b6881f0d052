#pragma once

// A token of the user this test runs as, made for impersonation as the desktop shell's token is, and
// whether the calling thread impersonates anyone now. Tests run as one user, so this user's token
// stands in for the desktop user's.

#include "platform/Handles.h"

#include <windows.h>

namespace testing_support
{

// TOKEN_QUERY | TOKEN_IMPERSONATE at the impersonation level; none when it could not be made.
inline CKernelHandle OwnImpersonationToken()
{
    HANDLE opened = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &opened))
        return CKernelHandle();
    const CKernelHandle processToken(opened);
    HANDLE duplicate = nullptr;
    if (!::DuplicateTokenEx(processToken.Get(), TOKEN_QUERY | TOKEN_IMPERSONATE, nullptr, SecurityImpersonation,
                            TokenImpersonation, &duplicate))
        return CKernelHandle();
    return CKernelHandle(duplicate);
}

// The calling thread has a token of its own: it impersonates.
inline bool IsImpersonating()
{
    HANDLE token = nullptr;
    if (!::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, &token))
        return false;
    const CKernelHandle owned(token);
    return true;
}

} // namespace testing_support
