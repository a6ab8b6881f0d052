/*
 * Wraps system functions so that their libraries load only when first called. Each wrapper gets
 * the function from its CLazyProc and calls it with its arguments unchanged; when the function is
 * missing it returns the system function's own failure value. Get has already set the last error
 * at that point, so callers read it as they would after a real failure.
 */
#include "platform/OnDemandCalls.h"

#include "platform/LazyLibrary.h"

namespace
{
// Objects at namespace scope: nothing is loaded while they are constructed, and each object frees
// its library when it is destroyed.
CLazyLibrary g_commonControls(L"comctl32.dll");
CLazyLibrary g_dataProtection(L"crypt32.dll");
CLazyLibrary g_imageBlending(L"msimg32.dll");
CLazyLibrary g_accessibility(L"oleacc.dll");
CLazyLibrary g_deviceSetup(L"setupapi.dll");

// OV_LAZY_PROC(g_commonControls, InitCommonControlsEx) declares g_InitCommonControlsEx with the
// exact pointer type of the system declaration, calling convention included, and the name as a
// string for GetProcAddress. The leading :: picks the system function, not the ondemand wrapper of
// the same name.
#define OV_LAZY_PROC(library, name) CLazyProc<decltype(&::name)> g_##name(library, #name)

OV_LAZY_PROC(g_commonControls, InitCommonControlsEx);
OV_LAZY_PROC(g_dataProtection, CryptProtectData);
OV_LAZY_PROC(g_dataProtection, CryptUnprotectData);
OV_LAZY_PROC(g_imageBlending, AlphaBlend);
OV_LAZY_PROC(g_imageBlending, GradientFill);
OV_LAZY_PROC(g_accessibility, AccessibleObjectFromWindow);
OV_LAZY_PROC(g_accessibility, LresultFromObject);
OV_LAZY_PROC(g_deviceSetup, SetupDiGetClassDevsW);
OV_LAZY_PROC(g_deviceSetup, SetupDiEnumDeviceInfo);
OV_LAZY_PROC(g_deviceSetup, SetupDiGetDeviceRegistryPropertyW);
OV_LAZY_PROC(g_deviceSetup, SetupDiDestroyDeviceInfoList);

#undef OV_LAZY_PROC

// The HRESULT of the last error a missing library or function left.
HRESULT LastErrorResult()
{
    // Must be called right after a Get that returned null, before anything else changes the last
    // error; ERROR_PROC_NOT_FOUND (127), for example, becomes 0x8007007F.
    return HRESULT_FROM_WIN32(::GetLastError());
}
} // namespace

namespace ondemand
{
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls)
{
    // FALSE is the failure value that InitCommonControlsEx itself returns, and Get has already set
    // the last error.
    auto call = g_InitCommonControlsEx.Get();
    return call ? call(controls) : FALSE;
}

BOOL CryptProtectData(DATA_BLOB* input, LPCWSTR description, DATA_BLOB* entropy, PVOID reserved,
                      CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* output)
{
    auto call = g_CryptProtectData.Get();
    return call ? call(input, description, entropy, reserved, prompt, flags, output) : FALSE;
}

BOOL CryptUnprotectData(DATA_BLOB* input, LPWSTR* description, DATA_BLOB* entropy, PVOID reserved,
                        CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* output)
{
    auto call = g_CryptUnprotectData.Get();
    return call ? call(input, description, entropy, reserved, prompt, flags, output) : FALSE;
}

BOOL AlphaBlend(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend)
{
    auto call = g_AlphaBlend.Get();
    return call
               ? call(target, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, blend)
               : FALSE;
}

BOOL GradientFill(HDC dc, TRIVERTEX* vertices, ULONG vertexCount, PVOID mesh, ULONG meshCount, ULONG mode)
{
    auto call = g_GradientFill.Get();
    return call ? call(dc, vertices, vertexCount, mesh, meshCount, mode) : FALSE;
}

HRESULT AccessibleObjectFromWindow(HWND window, DWORD objectId, REFIID iid, void** object)
{
    auto call = g_AccessibleObjectFromWindow.Get();
    // This function reports failure through its HRESULT rather than through the last error, so the
    // code is converted.
    return call ? call(window, objectId, iid, object) : LastErrorResult();
}

LRESULT LresultFromObject(REFIID iid, WPARAM wParam, LPUNKNOWN object)
{
    auto call = g_LresultFromObject.Get();
    // LRESULT has no failure value of its own, so the HRESULT is returned as an LRESULT.
    return call ? call(iid, wParam, object) : static_cast<LRESULT>(LastErrorResult());
}

HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, PCWSTR enumerator, HWND parent, DWORD flags)
{
    auto call = g_SetupDiGetClassDevsW.Get();
    // INVALID_HANDLE_VALUE is SetupDiGetClassDevsW's own failure value, and CDeviceInfoList treats
    // it as holding no set.
    return call ? call(classGuid, enumerator, parent, flags) : INVALID_HANDLE_VALUE;
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, SP_DEVINFO_DATA* device)
{
    auto call = g_SetupDiEnumDeviceInfo.Get();
    return call ? call(set, index, device) : FALSE;
}

BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property, PDWORD type,
                                       PBYTE buffer, DWORD size, PDWORD requiredSize)
{
    auto call = g_SetupDiGetDeviceRegistryPropertyW.Get();
    return call ? call(set, device, property, type, buffer, size, requiredSize) : FALSE;
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set)
{
    auto call = g_SetupDiDestroyDeviceInfoList.Get();
    // CDeviceInfoList closes its sets through this wrapper.
    return call ? call(set) : FALSE;
}
} // namespace ondemand
