// The floors the add-in's benchmarks are read against: an add-in that does nothing, and one that only
// loads the images the add-in's start requires, both served from one DLL of their own and loaded the
// way the host loads the real one.
#pragma once

#include <windows.h>

// {5B0E3C61-7A2D-4E8F-9C14-2F6A8D0B3E71}
inline constexpr CLSID CLSID_NullConnector = {
    0x5b0e3c61, 0x7a2d, 0x4e8f, {0x9c, 0x14, 0x2f, 0x6a, 0x8d, 0x0b, 0x3e, 0x71}};

// Loads, as it connects, the scheduling component, the resource library and GDI+ from the folder of
// its DLL (GDI+ from the system), makes nothing from them and frees them as it disconnects.
// {9E41B7D2-3C58-4A06-B1F3-6D27E0A4C95B}
inline constexpr CLSID CLSID_ImageLoadingConnector = {
    0x9e41b7d2, 0x3c58, 0x4a06, {0xb1, 0xf3, 0x6d, 0x27, 0xe0, 0xa4, 0xc9, 0x5b}};

inline const wchar_t* NullAddinFileName()
{
    return L"NullAddin.dll";
}
