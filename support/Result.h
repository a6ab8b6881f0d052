#pragma once

// Result helpers: a failure leaves an ERROR line in the log where it is noticed, and the function
// answers it on. `what` names what was tried or is missing, never the data involved.
//
//     RETURN_IF_FAILED_LOG(item->QueryInterface(IID_X, ...), L"the item is no X");
//     RETURN_HR_IF_NULL_LOG(E_FAIL, session, L"session is null");
//     LOG_IF_FAILED(service->Init(explorer), L"explorer service init");

#include <windows.h>

// Logs "<what> (0x........)" and answers hr.
HRESULT LogFailure(HRESULT hr, const wchar_t* what);

// Logs as LogFailure when hr is a failure; answers hr either way.
HRESULT LogIfFailed(HRESULT hr, const wchar_t* what);
// A bool is no result: it would pass as S_OK or S_FALSE and never be logged.
HRESULT LogIfFailed(bool, const wchar_t*) = delete;

#define RETURN_IF_FAILED_LOG(expression, what)                                                               \
    do                                                                                                       \
    {                                                                                                        \
        const HRESULT ovResult_ = (expression);                                                              \
        if (FAILED(ovResult_))                                                                               \
            return LogFailure(ovResult_, what);                                                              \
    } while (false)

#define RETURN_HR_IF_LOG(hr, condition, what)                                                                \
    do                                                                                                       \
    {                                                                                                        \
        if (condition)                                                                                       \
            return LogFailure(hr, what);                                                                     \
    } while (false)

#define RETURN_HR_IF_NULL_LOG(hr, pointer, what) RETURN_HR_IF_LOG(hr, !(pointer), what)

#define LOG_IF_FAILED(expression, what) LogIfFailed((expression), what)
