#pragma once

// Owner of device information sets, beside the shared owners of Handles.h (links setupapi).

#include "platform/Handles.h"

#include <windows.h>
#include <setupapi.h>

// Sets of SetupDiGetClassDevsW.
struct DeviceInfoListTraits
{
    using Handle = HDEVINFO;
    static Handle None() noexcept { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Handle h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Handle h) noexcept { ::SetupDiDestroyDeviceInfoList(h); }
};
using CDeviceInfoList = CHandleOwner<DeviceInfoListTraits>;
