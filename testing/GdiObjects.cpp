#include "testing/GdiObjects.h"

#include <winternl.h>

namespace testing_support
{

namespace
{

bool RunsUnderWine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

#if defined(_WIN64)
const unsigned char* ProcessEnvironmentBlock()
{
    using QueryProcess = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<QueryProcess>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION basic = {};
    if (!query || query(GetCurrentProcess(), ProcessBasicInformation, &basic, sizeof(basic), nullptr) != 0)
        return nullptr;
    return reinterpret_cast<const unsigned char*>(basic.PebBaseAddress);
}
#endif

// Wine keeps one handle table per process behind the process environment block's
// GdiSharedHandleTable: 0x10000 entries of 24 bytes, whose byte 14 is the object type (0 when free).
DWORD CountWineGdiHandles()
{
#if defined(_WIN64)
    constexpr size_t kTableOffset = 0xF8;
    constexpr size_t kEntries = 0x10000;
    constexpr size_t kEntrySize = 24;
    constexpr size_t kTypeByte = 14;
    const unsigned char* peb = ProcessEnvironmentBlock();
    if (!peb)
        return 0;
    const auto* table = *reinterpret_cast<const unsigned char* const*>(peb + kTableOffset);
    if (!table)
        return 0;
    DWORD count = 0;
    for (size_t i = 0; i < kEntries; ++i)
    {
        if (table[i * kEntrySize + kTypeByte])
            ++count;
    }
    return count;
#else
    return 0;
#endif
}

} // namespace

DWORD CountGdiObjects()
{
    const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (counted != 0 || !RunsUnderWine())
        return counted;
    return CountWineGdiHandles();
}

} // namespace testing_support
