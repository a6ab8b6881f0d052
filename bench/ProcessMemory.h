// What the benchmarks can learn of the process's resources under Wine, where GetGuiResources,
// GetProcessHandleCount and the private-usage figure all answer 0, each through something that does
// answer there (and on Windows alike):
// - the bytes and blocks in use in every heap of the process, found by walking them (HeapWalk);
// - the committed private memory, found by walking the address space (VirtualQuery), which also
//   sees what bypasses the heaps;
// - the process's windows (USER objects), enumerated: top-level, their children and message-only;
// - the kernel handles, found by asking the handle table (Wine's server keeps it) about each handle
//   value in turn (GetHandleInformation).
// GDI objects are counted in Wine's GDI handle table by the tests' CountGdiObjects.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace addin_bench
{

struct HeapUsage
{
    int64_t bytes = 0;
    int64_t blocks = 0;
};

inline HeapUsage MeasureHeapUsage()
{
    HeapUsage usage;
    std::vector<HANDLE> heaps(64);
    DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    if (count > heaps.size())
    {
        heaps.resize(count);
        count = GetProcessHeaps(count, heaps.data());
    }
    heaps.resize(count < heaps.size() ? count : heaps.size());
    for (HANDLE heap : heaps)
    {
        if (!HeapLock(heap))
            continue;
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heap, &entry))
        {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
            {
                usage.bytes += static_cast<int64_t>(entry.cbData);
                ++usage.blocks;
            }
        }
        HeapUnlock(heap);
    }
    return usage;
}

// Bytes of committed private memory in the process's address space.
inline int64_t MeasureCommittedPrivateBytes()
{
    int64_t bytes = 0;
    MEMORY_BASIC_INFORMATION region = {};
    const char* address = nullptr;
    while (VirtualQuery(address, &region, sizeof(region)) == sizeof(region))
    {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            bytes += static_cast<int64_t>(region.RegionSize);
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= address)
            break;
        address = next;
    }
    return bytes;
}

namespace detail
{
// Window enumeration callbacks are CALLBACK functions (not what a lambda converts to on 32-bit).
inline BOOL CALLBACK CountChild(HWND, LPARAM counted)
{
    ++*reinterpret_cast<DWORD*>(counted);
    return TRUE;
}

inline void CountWindowAndChildren(HWND window, DWORD process, DWORD& count)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != process)
        return;
    ++count;
    EnumChildWindows(window, &CountChild, reinterpret_cast<LPARAM>(&count));
}

struct WindowSearch
{
    DWORD process;
    DWORD count;
};

inline BOOL CALLBACK CountTopLevel(HWND window, LPARAM found)
{
    auto* search = reinterpret_cast<WindowSearch*>(found);
    CountWindowAndChildren(window, search->process, search->count);
    return TRUE;
}
} // namespace detail

// The windows of this process: top-level ones with their children, and message-only ones.
inline DWORD CountProcessWindows()
{
    detail::WindowSearch search = {GetCurrentProcessId(), 0};
    EnumWindows(&detail::CountTopLevel, reinterpret_cast<LPARAM>(&search));
    HWND messageOnly = nullptr;
    while ((messageOnly = FindWindowExW(HWND_MESSAGE, messageOnly, nullptr, nullptr)) != nullptr)
        detail::CountWindowAndChildren(messageOnly, search.process, search.count);
    return search.count;
}

// The kernel handles of this process: each handle value up to `limit` that the handle table knows.
inline DWORD CountKernelHandles(DWORD limit = 0x10000)
{
    DWORD count = 0;
    for (ULONG_PTR value = 4; value < limit; value += 4)
    {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags))
            ++count;
    }
    return count;
}

// Elapsed seconds between two points, from the performance counter (cheap enough to read around
// each call of a batch, unlike pausing the benchmark's own timer).
class CStopwatch
{
public:
    CStopwatch() { QueryPerformanceCounter(&m_start); }
    double Seconds() const
    {
        LARGE_INTEGER now;
        LARGE_INTEGER frequency;
        QueryPerformanceCounter(&now);
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(now.QuadPart - m_start.QuadPart) / static_cast<double>(frequency.QuadPart);
    }

private:
    LARGE_INTEGER m_start;
};

} // namespace addin_bench
