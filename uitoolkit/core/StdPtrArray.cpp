/*
 * Implements a rectangle union and a growable array of untyped pointers kept in one malloc'd
 * block. Add, InsertAt and the copy constructor go through Grow, which raises the count first and
 * enlarges the block once the count reaches its capacity. Empty and Resize discard the block. The
 * array holds pointers only and never frees what they point to.
 */
#include "uitoolkit/core/UiTypes.h"

#include <cstdlib>
#include <cstring>

namespace UiKit
{

namespace
{
constexpr int kMaxResize = 16382;
constexpr int kFirstCapacity = 11;
} // namespace

void CUiRect::Join(const RECT& rc) noexcept
{
    // Each edge only moves outward to take in rc.
    if (rc.left < left)
        left = rc.left;
    if (rc.top < top)
        top = rc.top;
    if (rc.right > right)
        right = rc.right;
    if (rc.bottom > bottom)
        bottom = rc.bottom;
}

CStdPtrArray::CStdPtrArray(int preallocSize) noexcept
{
    // A failed allocation leaves an empty array with no capacity.
    if (preallocSize > 0)
    {
        m_ppVoid = static_cast<LPVOID*>(malloc(static_cast<size_t>(preallocSize) * sizeof(LPVOID)));
        if (m_ppVoid)
            m_nAllocated = preallocSize;
    }
}

CStdPtrArray::CStdPtrArray(const CStdPtrArray& src) noexcept
{
    // Rebuilt by Add, so the copy's capacity grows from 11 rather than matching the source.
    for (int i = 0; i < src.GetSize(); ++i)
        Add(src.GetAt(i));
}

CStdPtrArray::CStdPtrArray(CStdPtrArray&& src) noexcept
    : m_ppVoid(src.m_ppVoid), m_nCount(src.m_nCount), m_nAllocated(src.m_nAllocated)
{
    src.m_ppVoid = nullptr;
    src.m_nCount = src.m_nAllocated = 0;
}

CStdPtrArray::~CStdPtrArray()
{
    free(m_ppVoid);
}

void CStdPtrArray::Empty() noexcept
{
    free(m_ppVoid);
    m_ppVoid = nullptr;
    m_nCount = m_nAllocated = 0;
}

void CStdPtrArray::Resize(int size) noexcept
{
    // An out-of-range size leaves the contents untouched; any other size discards them and yields
    // that many null entries.
    if (size < 0 || size > kMaxResize)
        return;
    Empty();
    if (size == 0)
        return;
    m_ppVoid = static_cast<LPVOID*>(calloc(static_cast<size_t>(size), sizeof(LPVOID)));
    if (m_ppVoid)
        m_nCount = m_nAllocated = size;
}

bool CStdPtrArray::Grow() noexcept
{
    ++m_nCount;
    // Growth comes when the count reaches capacity: the first Add allocates 11 slots, and the
    // eleventh Add doubles them to 22.
    if (m_nCount >= m_nAllocated)
    {
        const int capacity = m_nAllocated == 0 ? kFirstCapacity : m_nAllocated * 2;
        if (capacity <= m_nAllocated) // overflow
        {
            --m_nCount;
            return false;
        }
        auto* storage = static_cast<LPVOID*>(realloc(m_ppVoid, static_cast<size_t>(capacity) * sizeof(LPVOID)));
        if (!storage)
        {
            --m_nCount;
            return false;
        }
        m_ppVoid = storage;
        m_nAllocated = capacity;
    }
    return true;
}

bool CStdPtrArray::Add(LPVOID item) noexcept
{
    if (!Grow())
        return false;
    m_ppVoid[m_nCount - 1] = item;
    return true;
}

bool CStdPtrArray::InsertAt(int index, LPVOID item) noexcept
{
    // An index equal to the count appends. After Grow the count is one higher, so count - index -
    // 1 entries shift up.
    if (index == m_nCount)
        return Add(item);
    if (index < 0 || index > m_nCount)
        return false;
    if (!Grow())
        return false;
    memmove(&m_ppVoid[index + 1], &m_ppVoid[index], static_cast<size_t>(m_nCount - index - 1) * sizeof(LPVOID));
    m_ppVoid[index] = item;
    return true;
}

bool CStdPtrArray::SetAt(int index, LPVOID item) noexcept
{
    if (index < 0 || index >= m_nCount)
        return false;
    m_ppVoid[index] = item;
    return true;
}

bool CStdPtrArray::Remove(int index) noexcept
{
    if (index < 0 || index >= m_nCount)
        return false;
    // Entries after the index move down one; removing the last entry needs no move.
    if (index < --m_nCount)
        memmove(&m_ppVoid[index], &m_ppVoid[index + 1], static_cast<size_t>(m_nCount - index) * sizeof(LPVOID));
    return true;
}

int CStdPtrArray::Find(LPVOID item) const noexcept
{
    for (int i = 0; i < m_nCount; ++i)
        if (m_ppVoid[i] == item)
            return i;
    return -1;
}

LPVOID CStdPtrArray::GetAt(int index) const noexcept
{
    // Out-of-range reads return null, the same as a stored null.
    if (index < 0 || index >= m_nCount)
        return nullptr;
    return m_ppVoid[index];
}

} // namespace UiKit
