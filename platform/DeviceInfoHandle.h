#pragma once

// Owner of device information sets, beside the shared owners of Handles.h (setupapi loads at first use).

#include "platform/Handles.h"

#include <windows.h>
#include <setupapi.h>

#include "platform/OnDemandCalls.h"

// Sets of SetupDiGetClassDevsW.
struct DeviceInfoListTraits
{
    using Handle = HDEVINFO;
    static Handle None() noexcept { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Handle h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Handle h) noexcept { ondemand::SetupDiDestroyDeviceInfoList(h); }
};
using CDeviceInfoList = CHandleOwner<DeviceInfoListTraits>;
