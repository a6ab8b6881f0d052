/*
 * Implements a chained hash map from wide-string keys to untyped pointers. Each bucket heads a
 * doubly linked list of nodes, and each node owns a copy of its key but not its data. Insert, Set,
 * Find and Remove hash with HashKey modulo the bucket count and walk one chain, while GetAt and
 * FreeItems walk every chain from the last bucket down. A map whose bucket array was sized out of
 * range or failed to allocate has zero buckets, and then every lookup and change does nothing.
 */
#include "uitoolkit/core/UiTypes.h"

#include <new>

namespace UiKit
{

namespace
{
constexpr int kMinBuckets = 16;
constexpr int kMaxBuckets = 16382;
} // namespace

struct CStdStringPtrMap::TITEM
{
    CUiString Key;
    LPVOID Data;
    TITEM* pPrev;
    TITEM* pNext;
};

// Hashes from the last character to the first as hash * 33 + c, wrapping in unsigned arithmetic:
// L"ab" gives 98, then 98 * 33 + 97 = 3331.
UINT CStdStringPtrMap::HashKey(LPCWSTR key) noexcept
{
    UINT hash = 0;
    size_t length = wcslen(key);
    while (length-- > 0)
        hash = (hash << 5) + hash + static_cast<UINT>(key[length]);
    return hash;
}

CStdStringPtrMap::CStdStringPtrMap(int size) noexcept
{
    // Sizes below 16 are raised to 16; above 16382 no array is made.
    if (size < kMinBuckets)
        size = kMinBuckets;
    if (size <= kMaxBuckets)
    {
        m_aT = new (std::nothrow) TITEM*[size]();
        if (m_aT)
            m_nBuckets = size;
    }
}

CStdStringPtrMap::~CStdStringPtrMap()
{
    FreeItems();
    delete[] m_aT;
}

void CStdStringPtrMap::FreeItems() noexcept
{
    if (!m_aT)
        return;
    for (int bucket = m_nBuckets - 1; bucket >= 0; --bucket)
    {
        TITEM* item = m_aT[bucket];
        while (item)
        {
            TITEM* next = item->pNext;
            delete item;
            item = next;
        }
        m_aT[bucket] = nullptr;
    }
    m_nCount = 0;
}

void CStdStringPtrMap::Resize(int size) noexcept
{
    FreeItems();
    delete[] m_aT;
    m_aT = nullptr;
    m_nBuckets = 0;
    m_nCount = 0;
    // Unlike the constructor, small sizes are kept, and 0 leaves the map with no buckets.
    if (size > 0 && size <= kMaxBuckets)
    {
        m_aT = new (std::nothrow) TITEM*[size]();
        if (m_aT)
            m_nBuckets = size;
    }
}

void CStdStringPtrMap::RemoveAll() noexcept
{
    // Keeps the bucket count, so a map with none stays without.
    Resize(m_nBuckets);
}

LPVOID CStdStringPtrMap::Find(LPCWSTR key, bool optimize) const noexcept
{
    if (m_nBuckets == 0 || m_nCount == 0 || !key)
        return nullptr;
    const UINT slot = HashKey(key) % static_cast<UINT>(m_nBuckets);
    for (TITEM* item = m_aT[slot]; item; item = item->pNext)
    {
        if (item->Key != key)
            continue;
        // With optimize, a hit that is not at the head is moved there, so repeated lookups of the
        // same key stop at once; this also changes the order GetAt sees.
        if (optimize && item != m_aT[slot])
        {
            // Move to the front of its bucket.
            item->pPrev->pNext = item->pNext;
            if (item->pNext)
                item->pNext->pPrev = item->pPrev;
            item->pPrev = nullptr;
            item->pNext = m_aT[slot];
            m_aT[slot]->pPrev = item;
            m_aT[slot] = item;
        }
        return item->Data;
    }
    return nullptr;
}

bool CStdStringPtrMap::Insert(LPCWSTR key, LPVOID data) noexcept
{
    if (m_nBuckets == 0 || !key)
        return false;
    // Searched by key, not by data: a key present with null data is present too.
    const UINT slot = HashKey(key) % static_cast<UINT>(m_nBuckets);
    for (TITEM* item = m_aT[slot]; item; item = item->pNext)
        if (item->Key == key)
            return false;
    // New nodes go at the head of their chain.
    TITEM* item = new (std::nothrow) TITEM{CUiString(key), data, nullptr, m_aT[slot]};
    if (!item)
        return false;
    if (item->pNext)
        item->pNext->pPrev = item;
    m_aT[slot] = item;
    ++m_nCount;
    return true;
}

LPVOID CStdStringPtrMap::Set(LPCWSTR key, LPVOID data) noexcept
{
    if (m_nBuckets == 0 || !key)
        return data;
    // An existing key gets the new data and returns its old data. Otherwise the key is inserted
    // and null returned; with no buckets, the data passed in comes back.
    if (m_nCount > 0)
    {
        const UINT slot = HashKey(key) % static_cast<UINT>(m_nBuckets);
        for (TITEM* item = m_aT[slot]; item; item = item->pNext)
        {
            if (item->Key == key)
            {
                LPVOID old = item->Data;
                item->Data = data;
                return old;
            }
        }
    }
    Insert(key, data);
    return nullptr;
}

bool CStdStringPtrMap::Remove(LPCWSTR key) noexcept
{
    if (m_nBuckets == 0 || m_nCount == 0 || !key)
        return false;
    const UINT slot = HashKey(key) % static_cast<UINT>(m_nBuckets);
    for (TITEM* item = m_aT[slot]; item; item = item->pNext)
    {
        if (item->Key != key)
            continue;
        // Only the node and its key copy are freed; the data pointer is left to the caller.
        if (item->pNext)
            item->pNext->pPrev = item->pPrev;
        if (item->pPrev)
            item->pPrev->pNext = item->pNext;
        else
            m_aT[slot] = item->pNext;
        delete item;
        --m_nCount;
        return true;
    }
    return false;
}

LPCWSTR CStdStringPtrMap::GetAt(int index) const noexcept
{
    if (m_nBuckets == 0 || index < 0 || index >= m_nCount)
        return nullptr;
    int position = 0;
    // Positions count from the last bucket down, so an index holds only until the map changes or
    // an optimized Find moves a node.
    for (int bucket = m_nBuckets - 1; bucket >= 0; --bucket)
        for (TITEM* item = m_aT[bucket]; item; item = item->pNext)
            if (position++ == index)
                return item->Key;
    return nullptr;
}

} // namespace UiKit
