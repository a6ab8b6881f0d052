// The quarantining operator new and delete of testing/QuarantineHeap.h. Blocks come from the process
// heap behind a small header; a freed block is filled, marked and queued instead of being given back,
// and the queue is checked and emptied when a test ends (or, in a test that frees an unusual amount,
// from its oldest end once it holds more than kMaxQuarantinedBytes).

#include "testing/QuarantineHeap.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

constexpr std::uint32_t kLiveMagic = 0x4C495645;  // "LIVE"
constexpr std::uint32_t kFreedMagic = 0x44454144; // "DEAD"
constexpr std::size_t kMaxQuarantinedBytes =
    sizeof(void*) == 8 ? (std::size_t(1) << 30) : (std::size_t(1) << 28);

struct alignas(16) TBlockHeader
{
    TBlockHeader* next; // in the quarantine queue
    std::size_t size;
    std::uint32_t magic;
};

SRWLOCK g_lock = SRWLOCK_INIT;
TBlockHeader* g_oldest = nullptr;
TBlockHeader* g_newest = nullptr;
std::size_t g_quarantinedBytes = 0;
std::size_t g_corrupted = 0; // written after being freed, found while releasing from the oldest end

class CLock
{
public:
    CLock() { ::AcquireSRWLockExclusive(&g_lock); }
    ~CLock() { ::ReleaseSRWLockExclusive(&g_lock); }
    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;
};

[[noreturn]] void Fatal(const char* what)
{
    std::fprintf(stderr, "quarantine heap: %s\n", what);
    std::fflush(stderr);
    ::ExitProcess(3);
}

void* Allocate(std::size_t size) noexcept
{
    if (size == 0)
        size = 1;
    if (size > SIZE_MAX - sizeof(TBlockHeader))
        return nullptr;
    auto* header =
        static_cast<TBlockHeader*>(::HeapAlloc(::GetProcessHeap(), 0, sizeof(TBlockHeader) + size));
    if (!header)
        return nullptr;
    header->next = nullptr;
    header->size = size;
    header->magic = kLiveMagic;
    return header + 1;
}

bool PatternIntact(const TBlockHeader* header)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(header + 1);
    for (std::size_t i = 0; i < header->size; ++i)
        if (bytes[i] != testing_support::kFreedByte)
            return false;
    return header->magic == kFreedMagic;
}

// Checks and frees the oldest block; the lock is held.
void ReleaseOldest()
{
    TBlockHeader* header = g_oldest;
    g_oldest = header->next;
    if (!g_oldest)
        g_newest = nullptr;
    g_quarantinedBytes -= header->size;
    if (!PatternIntact(header))
        ++g_corrupted;
    ::HeapFree(::GetProcessHeap(), 0, header);
}

void Free(void* p) noexcept
{
    if (!p)
        return;
    auto* header = static_cast<TBlockHeader*>(p) - 1;
    if (header->magic == kFreedMagic)
        Fatal("a block was freed twice");
    if (header->magic != kLiveMagic)
        Fatal("a block that operator new did not make was freed");
    std::memset(p, testing_support::kFreedByte, header->size);
    header->magic = kFreedMagic;
    header->next = nullptr;
    CLock lock;
    if (g_newest)
        g_newest->next = header;
    else
        g_oldest = header;
    g_newest = header;
    g_quarantinedBytes += header->size;
    while (g_quarantinedBytes > kMaxQuarantinedBytes && g_oldest)
        ReleaseOldest();
}

void* AllocateOrThrow(std::size_t size)
{
    void* p = Allocate(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

// Ends every test with the check, ahead of the result printer (test ends reach the listeners from the last
// appended to the first), so that the test it fails is reported as failed.
class CQuarantineListener : public testing::EmptyTestEventListener
{
    void OnTestEnd(const testing::TestInfo&) override
    {
        const std::size_t corrupted = testing_support::ReleaseQuarantine();
        if (corrupted > 0)
            ADD_FAILURE() << "use after free: " << corrupted
                          << " freed block(s) were written after they were freed (quarantine heap)";
    }
};

struct CListenerInstaller
{
    CListenerInstaller() { testing::UnitTest::GetInstance()->listeners().Append(new CQuarantineListener); }
};

const CListenerInstaller g_installer;

} // namespace

namespace testing_support
{

bool QuarantineHeapActive()
{
    return true;
}

std::size_t ReleaseQuarantine()
{
    CLock lock;
    while (g_oldest)
        ReleaseOldest();
    const std::size_t corrupted = g_corrupted;
    g_corrupted = 0;
    return corrupted;
}

std::size_t QuarantinedBytes()
{
    CLock lock;
    return g_quarantinedBytes;
}

} // namespace testing_support

void* operator new(std::size_t size)
{
    return AllocateOrThrow(size);
}

void* operator new[](std::size_t size)
{
    return AllocateOrThrow(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void operator delete(void* p) noexcept
{
    Free(p);
}

void operator delete[](void* p) noexcept
{
    Free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    Free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    Free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    Free(p);
}
