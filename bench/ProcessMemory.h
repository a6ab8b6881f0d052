// What the benchmarks can learn of the process's memory under Wine, where GetGuiResources,
// GetProcessHandleCount and the private-usage figure all answer 0: the bytes and blocks in use in
// every heap of the process, found by walking them. (GDI objects are counted in Wine's handle table
// by the tests' CountGdiObjects.)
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
