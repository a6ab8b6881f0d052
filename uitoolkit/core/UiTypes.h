#pragma once

// The toolkit's own small value types: geometry records, a growable array of untyped pointers, a wide
// string with an inline buffer and a string-keyed hash map of untyped pointers. Every interface of the
// toolkit passes these; none of them throws.

#include <windows.h>

namespace UiKit
{

class CUiPoint : public tagPOINT
{
public:
    CUiPoint() noexcept { x = y = 0; }
    CUiPoint(long xValue, long yValue) noexcept
    {
        x = xValue;
        y = yValue;
    }
};

class CUiSize : public tagSIZE
{
public:
    CUiSize() noexcept { cx = cy = 0; }
    CUiSize(long cxValue, long cyValue) noexcept
    {
        cx = cxValue;
        cy = cyValue;
    }
};

class CUiRect : public tagRECT
{
public:
    CUiRect() noexcept { left = top = right = bottom = 0; }
    CUiRect(const RECT& src) noexcept
    {
        left = src.left;
        top = src.top;
        right = src.right;
        bottom = src.bottom;
    }
    CUiRect(long l, long t, long r, long b) noexcept
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }

    long GetWidth() const noexcept { return right - left; }
    long GetHeight() const noexcept { return bottom - top; }
    // Widens this rectangle to take in the other one; an empty rectangle is joined like any other.
    void Join(const RECT& rc) noexcept;
    void Offset(long dx, long dy) noexcept { ::OffsetRect(this, dx, dy); }
};

// A growable array of untyped pointers on the C heap. It never owns what the elements point to.
class CStdPtrArray
{
public:
    explicit CStdPtrArray(int preallocSize = 0) noexcept;
    CStdPtrArray(const CStdPtrArray& src) noexcept;
    // Takes over the source's elements; the source is left empty.
    CStdPtrArray(CStdPtrArray&& src) noexcept;
    CStdPtrArray& operator=(const CStdPtrArray&) = delete;
    ~CStdPtrArray();

    void Empty() noexcept;
    // Only for 0..16382 elements; the array then holds n null elements.
    void Resize(int size) noexcept;
    bool IsEmpty() const noexcept { return m_nCount == 0; }
    int Find(LPVOID item) const noexcept;
    bool Add(LPVOID item) noexcept;
    bool SetAt(int index, LPVOID item) noexcept;
    bool InsertAt(int index, LPVOID item) noexcept;
    bool Remove(int index) noexcept;
    int GetSize() const noexcept { return m_nCount; }
    int GetCapacity() const noexcept { return m_nAllocated; }
    LPVOID* GetData() noexcept { return m_ppVoid; }
    LPVOID GetAt(int index) const noexcept;
    LPVOID operator[](int index) const noexcept { return m_ppVoid[index]; }

private:
    bool Grow() noexcept;

    LPVOID* m_ppVoid = nullptr;
    int m_nCount = 0;
    int m_nAllocated = 0;
};

// A wide string with a 64-character inline buffer: texts of at most 62 characters live inline, longer
// ones in a heap block. Always terminated; copies copy the text.
class CUiString
{
public:
    enum
    {
        MAX_LOCAL_STRING_LEN = 63
    };

    CUiString() noexcept;
    CUiString(wchar_t ch) noexcept;
    CUiString(const CUiString& src) noexcept;
    CUiString(LPCWSTR text, int length = -1) noexcept;
    ~CUiString();

    void Empty() noexcept;
    int GetLength() const noexcept;
    bool IsEmpty() const noexcept { return m_pstr[0] == L'\0'; }
    wchar_t GetAt(int index) const noexcept { return m_pstr[index]; }
    void Append(LPCWSTR text) noexcept;
    void Assign(LPCWSTR text, int length = -1) noexcept;
    LPCWSTR GetData() const noexcept { return m_pstr; }
    // The text lives on the heap (not in the inline buffer).
    bool IsOnHeap() const noexcept { return m_pstr != m_szBuffer; }

    void SetAt(int index, wchar_t ch) noexcept { m_pstr[index] = ch; }
    operator LPCWSTR() const noexcept { return m_pstr; }

    wchar_t operator[](int index) const noexcept { return m_pstr[index]; }
    const CUiString& operator=(const CUiString& src) noexcept;
    const CUiString& operator=(wchar_t ch) noexcept;
    const CUiString& operator=(LPCWSTR text) noexcept;
    CUiString operator+(const CUiString& src) const noexcept;
    CUiString operator+(LPCWSTR text) const noexcept;
    const CUiString& operator+=(const CUiString& src) noexcept;
    const CUiString& operator+=(LPCWSTR text) noexcept;
    const CUiString& operator+=(wchar_t ch) noexcept;

    bool operator==(LPCWSTR text) const noexcept { return Compare(text) == 0; }
    bool operator!=(LPCWSTR text) const noexcept { return Compare(text) != 0; }
    bool operator<=(LPCWSTR text) const noexcept { return Compare(text) <= 0; }
    bool operator<(LPCWSTR text) const noexcept { return Compare(text) < 0; }
    bool operator>=(LPCWSTR text) const noexcept { return Compare(text) >= 0; }
    bool operator>(LPCWSTR text) const noexcept { return Compare(text) > 0; }

    int Compare(LPCWSTR text) const noexcept;
    int CompareNoCase(LPCWSTR text) const noexcept;

    void MakeUpper() noexcept;
    void MakeLower() noexcept;

    CUiString Left(int length) const noexcept;
    CUiString Mid(int pos, int length = -1) const noexcept;
    CUiString Right(int length) const noexcept;

    int Find(wchar_t ch, int pos = 0) const noexcept;
    int Find(LPCWSTR text, int pos = 0) const noexcept;
    int ReverseFind(wchar_t ch) const noexcept;
    int Replace(LPCWSTR from, LPCWSTR to) noexcept;

    // printf-style formatting through a buffer of 1024 (Format) or 256 (SmallFormat) characters; a longer
    // result is cut at the buffer and terminated. Returns the number of characters kept.
    int __cdecl Format(LPCWSTR format, ...) noexcept;
    int __cdecl SmallFormat(LPCWSTR format, ...) noexcept;

private:
    int FormatInto(wchar_t* buffer, int capacity, LPCWSTR format, va_list args) noexcept;
    // Makes room for a text of `length` characters, keeping the first `keep` characters; false (string
    // unchanged) when memory runs out.
    bool Reserve(int length, int keep) noexcept;

    LPWSTR m_pstr;
    wchar_t m_szBuffer[MAX_LOCAL_STRING_LEN + 1];
};

// A hash map from a case-sensitive string key to an untyped pointer; it owns its items, never the data.
class CStdStringPtrMap
{
public:
    explicit CStdStringPtrMap(int size = 83) noexcept;
    CStdStringPtrMap(const CStdStringPtrMap&) = delete;
    CStdStringPtrMap& operator=(const CStdStringPtrMap&) = delete;
    ~CStdStringPtrMap();

    void Resize(int size = 83) noexcept;
    LPVOID Find(LPCWSTR key, bool optimize = true) const noexcept;
    bool Insert(LPCWSTR key, LPVOID data) noexcept;
    LPVOID Set(LPCWSTR key, LPVOID data) noexcept;
    bool Remove(LPCWSTR key) noexcept;
    void RemoveAll() noexcept;
    int GetSize() const noexcept { return m_nCount; }
    int GetBucketCount() const noexcept { return m_nBuckets; }
    LPCWSTR GetAt(int index) const noexcept;
    LPCWSTR operator[](int index) const noexcept { return GetAt(index); }

    static UINT HashKey(LPCWSTR key) noexcept;

private:
    struct TITEM;
    void FreeItems() noexcept;

    TITEM** m_aT = nullptr;
    int m_nBuckets = 0;
    int m_nCount = 0;
};

// A text or a numeric resource identifier below 0x10000 in pointer form, passed by copy.
class STRINGorID
{
public:
    STRINGorID(LPCWSTR text) noexcept : m_lpstr(text) {}
    STRINGorID(UINT id) noexcept : m_lpstr(MAKEINTRESOURCEW(id)) {}
    bool IsId() const noexcept { return IS_INTRESOURCE(m_lpstr); }

    LPCWSTR m_lpstr;
};

} // namespace UiKit
