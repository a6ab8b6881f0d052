// Pictures for the ribbon from the bitmap resources of the resource library. A bitmap resource is a
// device-independent bitmap without file header: an info header (of the size it states), for
// bit-field bitmaps the colour masks, the colour table and the pixels.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <vector>

// The bitmap file of a resource's bitmap: a 14-byte file header ("BM", total size, pixel offset)
// in front of the resource's bytes. False, with `file` empty, when the bitmap is malformed or its
// parts do not fit in `size`.
bool BuildBitmapFile(const BYTE* dib, DWORD size, std::vector<BYTE>& file);

// The picture object (IPictureDisp) of bitmap resource `id` of `module`. S_OK with a picture; a
// failure, storing nothing through `picture`, when the resource is missing or malformed or the
// picture cannot be made.
HRESULT LoadBitmapPicture(HMODULE module, UINT id, IDispatch** picture);
