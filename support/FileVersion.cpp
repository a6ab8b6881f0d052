/*
 * Reads the fixed product version from a file's version resource: the size query sizes a buffer,
 * the whole resource is loaded into it, and the root block "\\" yields the fixed info.
 */
#include "support/FileVersion.h"

#include <vector>

bool GetFileProductVersion(const wchar_t* path, WORD& major, WORD& minor, WORD& build, WORD& revision)
{
    if (!path || !*path)
        return false;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0)
        return false;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path, 0, size, block.data()))
        return false;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &infoSize) || !info ||
        infoSize < sizeof(VS_FIXEDFILEINFO))
        return false;
    // Each 32-bit half splits into two words; dwProductVersionMS 0x00020005 gives major 2 and
    // minor 5.
    major = HIWORD(info->dwProductVersionMS);
    minor = LOWORD(info->dwProductVersionMS);
    build = HIWORD(info->dwProductVersionLS);
    revision = LOWORD(info->dwProductVersionLS);
    return true;
}
