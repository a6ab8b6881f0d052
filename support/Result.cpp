/*
 * Writes failed HRESULTs to the error log as a name and eight hex digits and hands the HRESULT
 * back unchanged: E_FAIL with no name logs "failure (0x80004005)".
 */
#include "support/Result.h"

#include "platform/atl/HResultGuard.h"
#include "support/Log.h"

#include <iomanip>

HRESULT LogFailure(HRESULT hr, const wchar_t* what)
{
    LOG_ERROR << (what ? what : L"failure") << L" (0x" << std::hex << std::setw(8) << std::setfill(L'0')
              << static_cast<unsigned long>(hr) << L")";
    return hr;
}

HRESULT LogIfFailed(HRESULT hr, const wchar_t* what)
{
    return FAILED(hr) ? LogFailure(hr, what) : hr;
}
