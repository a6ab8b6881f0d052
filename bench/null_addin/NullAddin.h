// The floor the add-in's benchmarks are read against: an add-in that does nothing, served from a
// DLL of its own and loaded the way the host loads the real one.
#pragma once

#include <windows.h>

// {5B0E3C61-7A2D-4E8F-9C14-2F6A8D0B3E71}
inline constexpr CLSID CLSID_NullConnector = {
    0x5b0e3c61, 0x7a2d, 0x4e8f, {0x9c, 0x14, 0x2f, 0x6a, 0x8d, 0x0b, 0x3e, 0x71}};

inline const wchar_t* NullAddinFileName()
{
    return L"NullAddin.dll";
}
