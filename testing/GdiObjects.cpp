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

template <class TFunction> TFunction NtdllFunction(const char* name)
{
    return reinterpret_cast<TFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

const unsigned char* ProcessEnvironmentBlock()
{
    using QueryProcess = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    const auto query = NtdllFunction<QueryProcess>("NtQueryInformationProcess");
    PROCESS_BASIC_INFORMATION basic = {};
    if (!query || query(GetCurrentProcess(), ProcessBasicInformation, &basic, sizeof(basic), nullptr) != 0)
        return nullptr;
    return reinterpret_cast<const unsigned char*>(basic.PebBaseAddress);
}

#if !defined(_WIN64)
const unsigned char* ThreadEnvironmentBlock()
{
    struct BasicThreadInformation
    {
        LONG exitStatus;
        PVOID tebBaseAddress;
        CLIENT_ID clientId;
        ULONG_PTR affinityMask;
        LONG priority;
        LONG basePriority;
    };
    using QueryThread = LONG(WINAPI*)(HANDLE, THREADINFOCLASS, PVOID, ULONG, PULONG);
    const auto query = NtdllFunction<QueryThread>("NtQueryInformationThread");
    BasicThreadInformation basic = {};
    if (!query || query(GetCurrentThread(), ThreadBasicInformation, &basic, sizeof(basic), nullptr) != 0)
        return nullptr;
    return static_cast<const unsigned char*>(basic.tebBaseAddress);
}

ULONG ReadUlong(ULONG address, size_t offset)
{
    return *reinterpret_cast<const ULONG*>(static_cast<ULONG_PTR>(address) + offset);
}
#endif

// Wine keeps one handle table per process: 0x10000 entries of 24 bytes, whose byte 14 is the object
// type (0 when free). The 64-bit process environment block names it. A 32-bit process on a 64-bit
// system has a 64-bit block too, which its thread block's GdiBatchCount leads to (through the 64-bit
// thread block), and that one holds the table; its own 32-bit block's field stays empty.
const unsigned char* WineGdiHandleTable()
{
#if defined(_WIN64)
    constexpr size_t kTableOffset = 0xF8;
#else
    constexpr size_t kBatchCountOffset = 0xF70; // of the 32-bit thread block
    constexpr size_t kPeb64Offset = 0x60;       // of the 64-bit thread block
    constexpr size_t kTable64Offset = 0xF8;     // of the 64-bit process block
    constexpr size_t kTableOffset = 0x94;       // of the 32-bit process block
    if (const unsigned char* teb = ThreadEnvironmentBlock())
    {
        const ULONG teb64 = *reinterpret_cast<const ULONG*>(teb + kBatchCountOffset);
        const ULONG peb64 = teb64 ? ReadUlong(teb64, kPeb64Offset) : 0;
        const ULONG table = peb64 ? ReadUlong(peb64, kTable64Offset) : 0;
        if (table)
            return reinterpret_cast<const unsigned char*>(static_cast<ULONG_PTR>(table));
    }
#endif
    const unsigned char* peb = ProcessEnvironmentBlock();
    return peb ? *reinterpret_cast<const unsigned char* const*>(peb + kTableOffset) : nullptr;
}

DWORD CountWineGdiHandles()
{
    constexpr size_t kEntries = 0x10000;
    constexpr size_t kEntrySize = 24;
    constexpr size_t kTypeByte = 14;
    const unsigned char* table = WineGdiHandleTable();
    if (!table)
        return 0;
    DWORD count = 0;
    for (size_t i = 0; i < kEntries; ++i)
    {
        if (table[i * kEntrySize + kTypeByte])
            ++count;
    }
    return count;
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
