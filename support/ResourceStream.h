#pragma once

// A stream over a copy of one resource's or file's bytes, for decoders that read pictures from streams.

#include <windows.h>
#include <objidl.h>

#include "platform/atl/ComPtr.h"

// Copies resource `name` of `type` from `module` into a movable global memory block and makes a
// stream on it that frees the block when released. E_INVALIDARG for a null name or type, the
// HRESULT of the resource functions when the resource is missing, E_FAIL when it is empty.
HRESULT CreateResourceStream(HINSTANCE module, LPCWSTR name, LPCWSTR type, CComPtr<IStream>& stream);

// Reads the file at `path` whole (shared with every other reader and writer, support/FileRead.h) into a
// movable global memory block and makes a stream on it that frees the block when released.
// E_INVALIDARG for a null path, the HRESULT of the file functions when it cannot be opened or read,
// E_FAIL when it is empty or larger than 2 GB.
HRESULT CreateFileStream(LPCWSTR path, CComPtr<IStream>& stream);
