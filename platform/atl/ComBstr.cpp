// Owner of one BSTR: allocation, comparison and appending.
#include "platform/atl/ComBstr.h"

#include "platform/atl/AtlModule.h"

#include <cwchar>
#include <memory>

// A null text gives a null BSTR of length 0, not an allocated empty string.
CComBSTR::CComBSTR(LPCOLESTR text) noexcept : m_str(text ? ::SysAllocString(text) : nullptr) {}

CComBSTR::CComBSTR(UINT length, LPCOLESTR text) noexcept : m_str(::SysAllocStringLen(text, length)) {}

// Copy returns null both for a null source and when memory runs out, so a copy may hold null.
CComBSTR::CComBSTR(const CComBSTR& other) noexcept : m_str(other.Copy()) {}

CComBSTR::CComBSTR(CComBSTR&& other) noexcept : m_str(other.m_str)
{
    other.m_str = nullptr;
}

CComBSTR::~CComBSTR()
{
    ::SysFreeString(m_str);
}

CComBSTR& CComBSTR::operator=(LPCOLESTR text) noexcept
{
    // The held string itself is not reallocated; for other text, including text inside the held
    // string, the copy is made before Attach frees the old buffer.
    if (text != m_str)
        Attach(text ? ::SysAllocString(text) : nullptr);
    return *this;
}

CComBSTR& CComBSTR::operator=(const CComBSTR& other) noexcept
{
    if (this != std::addressof(other))
        Attach(other.Copy());
    return *this;
}

CComBSTR& CComBSTR::operator=(CComBSTR&& other) noexcept
{
    if (this != std::addressof(other))
    {
        Attach(other.m_str);
        other.m_str = nullptr;
    }
    return *this;
}

BSTR* CComBSTR::operator&() noexcept
{
    // Freeing first means a callee that fills the out parameter cannot leak the previously held
    // string.
    Empty();
    return &m_str;
}

bool CComBSTR::IsEqual(const wchar_t* text, size_t length) const noexcept
{
    // SysStringLen of null is 0, so a null held string equals any zero-length text; when the
    // length is zero, wmemcmp is skipped and neither pointer is read.
    if (Length() != length)
        return false;
    return length == 0 || std::wmemcmp(m_str, text, length) == 0;
}

void CComBSTR::Empty() noexcept
{
    ::SysFreeString(m_str);
    m_str = nullptr;
}

BSTR CComBSTR::Copy() const noexcept
{
    if (!m_str)
        return nullptr;
    // Copies by byte length, so embedded zeros and an odd byte count survive; for example, a
    // 3-byte BSTR copies to exactly 3 bytes.
    return ::SysAllocStringByteLen(reinterpret_cast<const char*>(m_str), ::SysStringByteLen(m_str));
}

HRESULT CComBSTR::CopyTo(BSTR* out) const noexcept
{
    if (!out)
        return E_POINTER;
    *out = Copy();
    // A null result is an error only when there was something to copy; copying a null string gives
    // S_OK with *out null.
    if (m_str && !*out)
        return E_OUTOFMEMORY;
    return S_OK;
}

HRESULT CComBSTR::CopyTo(VARIANT* out) const noexcept
{
    if (!out)
        return E_POINTER;
    BSTR copy = Copy();
    if (m_str && !copy)
        return E_OUTOFMEMORY;
    // The type and value are written only after the copy succeeded, so on failure *out is left
    // untouched.
    V_VT(out) = VT_BSTR;
    V_BSTR(out) = copy;
    return S_OK;
}

void CComBSTR::Attach(BSTR text) noexcept
{
    // Attaching the pointer already held does nothing; otherwise the old string is freed and
    // ownership of `text` is taken.
    if (text == m_str)
        return;
    ::SysFreeString(m_str);
    m_str = text;
}

BSTR CComBSTR::Detach() noexcept
{
    BSTR old = m_str;
    m_str = nullptr;
    return old;
}

HRESULT CComBSTR::Append(LPCOLESTR text) noexcept
{
    return text ? Append(text, static_cast<UINT>(std::wcslen(text))) : S_OK;
}

HRESULT CComBSTR::Append(LPCOLESTR text, UINT length) noexcept
{
    if (length == 0)
        return S_OK;
    if (!text)
        return E_POINTER;
    const UINT oldLength = Length();
    // A new buffer of the combined length is filled and only then swapped in, so on failure the
    // held string is unchanged; for example, "ab" plus 3 characters gives a 5-character BSTR.
    BSTR joined = ::SysAllocStringLen(nullptr, oldLength + length);
    if (!joined)
        return E_OUTOFMEMORY;
    if (oldLength)
        std::wmemcpy(joined, m_str, oldLength);
    std::wmemcpy(joined + oldLength, text, length);
    Attach(joined);
    return S_OK;
}

HRESULT CComBSTR::Append(const CComBSTR& other) noexcept
{
    if (std::addressof(other) == this)
    {
        // A self-append reads from a separate copy, so "ab" becomes "abab".
        CComBSTR copy(*this);
        return Append(copy.m_str, copy.Length());
    }
    return Append(other.m_str, other.Length());
}

HRESULT CComBSTR::Append(wchar_t ch) noexcept
{
    return Append(&ch, 1);
}

CComBSTR& CComBSTR::operator+=(LPCOLESTR text) noexcept
{
    // The Append result is discarded; on failure the string stays as it was.
    Append(text);
    return *this;
}

CComBSTR& CComBSTR::operator+=(const CComBSTR& other) noexcept
{
    Append(other);
    return *this;
}

HRESULT CComBSTR::ToLower() noexcept
{
    // Converts in place over Length() characters, so embedded zeros do not stop it; the result is
    // S_OK even for a null string.
    if (m_str)
        ::CharLowerBuffW(m_str, Length());
    return S_OK;
}

HRESULT CComBSTR::ToUpper() noexcept
{
    if (m_str)
        ::CharUpperBuffW(m_str, Length());
    return S_OK;
}

bool CComBSTR::LoadString(HINSTANCE instance, UINT id) noexcept
{
    // With a zero buffer size LoadStringW hands out a read-only pointer into the
    // resource, which is not zero-terminated.
    const wchar_t* text = nullptr;
    const int length = ::LoadStringW(instance, id, reinterpret_cast<LPWSTR>(&text), 0);
    // A length of 0 means the resource is missing or empty; both cases clear the held string and
    // report failure.
    if (length <= 0 || !text)
    {
        Empty();
        return false;
    }
    // Exactly `length` characters are copied because the resource text has no terminator; the BSTR
    // adds its own.
    BSTR loaded = ::SysAllocStringLen(text, static_cast<UINT>(length));
    Attach(loaded);
    // If allocation failed, Attach(nullptr) has already freed the old string, so the object ends
    // empty.
    return loaded != nullptr;
}

bool CComBSTR::LoadString(UINT id) noexcept
{
    return LoadString(AtlGetResourceInstance(), id);
}
