// A library with the two registration entries regsvr32 calls, for the registration tests. It writes
// the value "Registered" under HKCU\<key> on registration and removes it on unregistration, where
// <key> is the environment variable OV_REG_SERVER_KEY (inherited from the test through regsvr32),
// else "Software\OvTest\RegServer". Built with OV_REG_SERVER_FAILS, both entries fail with E_FAIL and
// write nothing.

#include "platform/Handles.h"

#include <windows.h>

namespace
{

constexpr DWORD KeyCapacity = 512;

void TargetKey(wchar_t* key)
{
    DWORD length = GetEnvironmentVariableW(L"OV_REG_SERVER_KEY", key, KeyCapacity);
    if (length == 0 || length >= KeyCapacity)
        lstrcpyW(key, L"Software\\OvTest\\RegServer");
}

[[maybe_unused]] HRESULT SetRegistered(bool registered)
{
    wchar_t path[KeyCapacity] = {};
    TargetKey(path);
    HKEY opened = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr) !=
        ERROR_SUCCESS)
        return E_FAIL;
    const CRegKeyHandle key(opened);
    LONG result = ERROR_SUCCESS;
    if (registered)
    {
        DWORD one = 1;
        result = RegSetValueExW(key.Get(), L"Registered", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                                sizeof(one));
    }
    else
    {
        result = RegDeleteValueW(key.Get(), L"Registered");
    }
    return result == ERROR_SUCCESS ? S_OK : E_FAIL;
}

} // namespace

extern "C" HRESULT WINAPI DllRegisterServer()
{
#ifdef OV_REG_SERVER_FAILS
    return E_FAIL;
#else
    return SetRegistered(true);
#endif
}

extern "C" HRESULT WINAPI DllUnregisterServer()
{
#ifdef OV_REG_SERVER_FAILS
    return E_FAIL;
#else
    return SetRegistered(false);
#endif
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
