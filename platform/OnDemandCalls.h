#pragma once

// System functions whose libraries load at their first call (CLazyLibrary) instead of with the
// module: common controls, data protection, image blending, accessibility and device setup. Each
// takes the system function's arguments and gives its result; when the library or the function is
// missing it gives the function's failure value with the last error ERROR_MOD_NOT_FOUND (or the
// loader's code) or ERROR_PROC_NOT_FOUND, and HRESULT_FROM_WIN32 of that where an HRESULT is due.
// The scheduling component loads none of these libraries while it starts.

#include <windows.h>
#include <commctrl.h>
#include <dpapi.h>
#include <oleacc.h>
#include <setupapi.h>

namespace ondemand
{
// comctl32
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls);

// crypt32
BOOL CryptProtectData(DATA_BLOB* input, LPCWSTR description, DATA_BLOB* entropy, PVOID reserved,
                      CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* output);
BOOL CryptUnprotectData(DATA_BLOB* input, LPWSTR* description, DATA_BLOB* entropy, PVOID reserved,
                        CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* output);

// msimg32
BOOL AlphaBlend(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend);
BOOL GradientFill(HDC dc, TRIVERTEX* vertices, ULONG vertexCount, PVOID mesh, ULONG meshCount, ULONG mode);

// oleacc
HRESULT AccessibleObjectFromWindow(HWND window, DWORD objectId, REFIID iid, void** object);
LRESULT LresultFromObject(REFIID iid, WPARAM wParam, LPUNKNOWN object);

// setupapi
HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, PCWSTR enumerator, HWND parent, DWORD flags);
BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, SP_DEVINFO_DATA* device);
BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property, PDWORD type,
                                       PBYTE buffer, DWORD size, PDWORD requiredSize);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);
} // namespace ondemand
