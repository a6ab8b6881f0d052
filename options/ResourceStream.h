#pragma once

// A stream over a copy of one resource's bytes, for decoders that read pictures from streams.

#include <windows.h>
#include <objidl.h>

#include "platform/atl/ComPtr.h"

// Copies resource `name` of `type` from `module` into a movable global memory block and makes a
// stream on it that frees the block when released. E_INVALIDARG for a null name or type, the
// HRESULT of the resource functions when the resource is missing, E_FAIL when it is empty.
HRESULT CreateResourceStream(HINSTANCE module, LPCWSTR name, LPCWSTR type, CComPtr<IStream>& stream);
