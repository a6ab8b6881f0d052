// Owning VARIANT: construction, copying and conversion.
#include "platform/atl/ComVariant.h"

#include "platform/atl/ComBstr.h"

#include <cwchar>

namespace
{
// Takes ownership of text; the VARIANT frees it on VariantClear.
void SetBstr(VARIANT* v, BSTR text) noexcept
{
    // An allocation failure leaves an error value rather than a null string that looks valid.
    if (text)
    {
        V_VT(v) = VT_BSTR;
        V_BSTR(v) = text;
    }
    else
    {
        V_VT(v) = VT_ERROR;
        V_ERROR(v) = E_OUTOFMEMORY;
    }
}

// Adds one reference that belongs to the VARIANT and is dropped by VariantClear; the caller keeps
// its own.
template <class I> void SetObject(VARIANT* v, VARTYPE type, I* object) noexcept
{
    V_VT(v) = type;
    if (type == VT_DISPATCH)
        V_DISPATCH(v) = reinterpret_cast<IDispatch*>(object);
    else
        V_UNKNOWN(v) = object;
    if (object)
        object->AddRef();
}
} // namespace

// VariantInit first, because Copy ends with Clear on this, which must see an empty VARIANT rather
// than uninitialised bits.
CComVariant::CComVariant(const VARIANT& other) noexcept
{
    ::VariantInit(this);
    Copy(&other);
}

CComVariant::CComVariant(const CComVariant& other) noexcept
{
    ::VariantInit(this);
    Copy(&other);
}

// Takes the content bitwise, then resets other to VT_EMPTY so its destructor frees nothing that
// now belongs here.
CComVariant::CComVariant(CComVariant&& other) noexcept
{
    *static_cast<VARIANT*>(this) = other;
    ::VariantInit(&other);
}

CComVariant::CComVariant(LPCOLESTR text) noexcept
{
    ::VariantInit(this);
    // A null text becomes an allocated empty string, i.e. VT_BSTR of length 0.
    SetBstr(this, ::SysAllocString(text ? text : L""));
}

CComVariant::CComVariant(const CComBSTR& text) noexcept
{
    ::VariantInit(this);
    // Copies by length, so embedded null characters survive.
    SetBstr(this, ::SysAllocStringLen(text.m_str, text.Length()));
}

CComVariant::CComVariant(bool value) noexcept
{
    ::VariantInit(this);
    V_VT(this) = VT_BOOL;
    // VARIANT_BOOL stores true as -1, not 1.
    V_BOOL(this) = value ? VARIANT_TRUE : VARIANT_FALSE;
}

CComVariant::CComVariant(int value) noexcept
{
    ::VariantInit(this);
    V_VT(this) = VT_I4;
    V_I4(this) = value;
}

CComVariant::CComVariant(long value) noexcept
{
    ::VariantInit(this);
    V_VT(this) = VT_I4;
    V_I4(this) = value;
}

CComVariant::CComVariant(unsigned int value) noexcept
{
    ::VariantInit(this);
    V_VT(this) = VT_UI4;
    V_UI4(this) = value;
}

CComVariant::CComVariant(unsigned long value) noexcept
{
    ::VariantInit(this);
    V_VT(this) = VT_UI4;
    V_UI4(this) = value;
}

CComVariant::CComVariant(short value) noexcept
{
    ::VariantInit(this);
    V_VT(this) = VT_I2;
    V_I2(this) = value;
}

CComVariant::CComVariant(LONGLONG value) noexcept
{
    ::VariantInit(this);
    V_VT(this) = VT_I8;
    V_I8(this) = value;
}

CComVariant::CComVariant(double value) noexcept
{
    ::VariantInit(this);
    V_VT(this) = VT_R8;
    V_R8(this) = value;
}

CComVariant::CComVariant(IDispatch* object) noexcept
{
    ::VariantInit(this);
    SetObject(this, VT_DISPATCH, object);
}

CComVariant::CComVariant(IUnknown* object) noexcept
{
    ::VariantInit(this);
    SetObject(this, VT_UNKNOWN, object);
}

CComVariant& CComVariant::operator=(const VARIANT& other) noexcept
{
    if (&other != this)
        Copy(&other);
    return *this;
}

CComVariant& CComVariant::operator=(const CComVariant& other) noexcept
{
    if (&other != this)
        Copy(&other);
    return *this;
}

CComVariant& CComVariant::operator=(CComVariant&& other) noexcept
{
    if (&other != this)
    {
        Clear();
        *static_cast<VARIANT*>(this) = other;
        ::VariantInit(&other);
    }
    return *this;
}

CComVariant& CComVariant::operator=(LPCOLESTR text) noexcept
{
    // Allocates before Clear, because text may point into this variant's own BSTR, which Clear
    // frees.
    BSTR copy = ::SysAllocString(text ? text : L"");
    Clear();
    SetBstr(this, copy);
    return *this;
}

CComVariant& CComVariant::operator=(bool value) noexcept
{
    Clear();
    V_VT(this) = VT_BOOL;
    V_BOOL(this) = value ? VARIANT_TRUE : VARIANT_FALSE;
    return *this;
}

CComVariant& CComVariant::operator=(long value) noexcept
{
    Clear();
    V_VT(this) = VT_I4;
    V_I4(this) = value;
    return *this;
}

CComVariant& CComVariant::operator=(int value) noexcept
{
    // Forwards to the long overload, so both integer types end up as VT_I4.
    return *this = static_cast<long>(value);
}

CComVariant& CComVariant::operator=(IDispatch* object) noexcept
{
    // AddRef before Clear: the new object may be the one released by Clear.
    if (object)
        object->AddRef();
    Clear();
    SetObject(this, VT_DISPATCH, object);
    if (object)
        object->Release();
    return *this;
}

CComVariant& CComVariant::operator=(IUnknown* object) noexcept
{
    // Same order as the IDispatch assignment. The temporary reference is dropped after SetObject
    // has added the VARIANT's own, so the net count rises by one.
    if (object)
        object->AddRef();
    Clear();
    SetObject(this, VT_UNKNOWN, object);
    if (object)
        object->Release();
    return *this;
}

bool CComVariant::operator==(const VARIANT& other) const noexcept
{
    if (V_VT(this) != V_VT(&other))
        return false;
    switch (V_VT(this))
    {
    case VT_EMPTY:
    case VT_NULL:
        return true;
    case VT_BSTR: {
        // A null BSTR has length 0, so a null and an empty string compare equal. "ab" against
        // "abc" fails on the lengths 2 and 3 before wmemcmp runs.
        const UINT length = ::SysStringLen(V_BSTR(this));
        return length == ::SysStringLen(V_BSTR(&other)) &&
               (length == 0 || std::wmemcmp(V_BSTR(this), V_BSTR(&other), length) == 0);
    }
    case VT_BOOL:
        return V_BOOL(this) == V_BOOL(&other);
    case VT_I1:
    case VT_UI1:
        return V_UI1(this) == V_UI1(&other);
    case VT_I2:
    case VT_UI2:
        return V_UI2(this) == V_UI2(&other);
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
        // All four-byte members are compared as raw bits through the unsigned view; this is only
        // reached when both variants have the same vt.
        return V_UI4(this) == V_UI4(&other);
    case VT_I8:
    case VT_UI8:
        return V_UI8(this) == V_UI8(&other);
    case VT_R4:
        // Floating compare: a NaN never equals itself, while +0 and -0 are equal.
        return V_R4(this) == V_R4(&other);
    case VT_R8:
    case VT_DATE:
        return V_R8(this) == V_R8(&other);
    case VT_CY:
        return V_CY(this).int64 == V_CY(&other).int64;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        // Pointer identity only, with no QueryInterface, so one object held through two different
        // interfaces compares unequal.
        return V_UNKNOWN(this) == V_UNKNOWN(&other);
    default:
        // Arrays, records and references: the same storage only.
        return V_BYREF(this) == V_BYREF(&other);
    }
}

HRESULT CComVariant::Copy(const VARIANT* source) noexcept
{
    if (!source)
        return E_POINTER;
    if (source == this)
        return S_OK;
    // Copies into a temporary first, so on failure this keeps its old content. The source == this
    // check above matters because Clear would free the source.
    VARIANT copy;
    ::VariantInit(&copy);
    HRESULT hr = ::VariantCopy(&copy, const_cast<VARIANT*>(source));
    if (FAILED(hr))
        return hr;
    Clear();
    *static_cast<VARIANT*>(this) = copy;
    return S_OK;
}

HRESULT CComVariant::CopyTo(VARIANT* out) const noexcept
{
    if (!out)
        return E_POINTER;
    return ::VariantCopy(out, const_cast<CComVariant*>(this));
}

HRESULT CComVariant::Attach(VARIANT* source) noexcept
{
    if (!source)
        return E_POINTER;
    if (source == this)
        return S_OK;
    // If Clear fails, nothing has been taken and source still owns its content.
    HRESULT hr = Clear();
    if (FAILED(hr))
        return hr;
    *static_cast<VARIANT*>(this) = *source;
    ::VariantInit(source);
    return S_OK;
}

HRESULT CComVariant::Detach(VARIANT* out) noexcept
{
    if (!out)
        return E_POINTER;
    if (out == this)
        return S_OK;
    // out must already hold an initialised VARIANT, because its content is cleared here.
    HRESULT hr = ::VariantClear(out);
    if (FAILED(hr))
        return hr;
    *out = *static_cast<VARIANT*>(this);
    ::VariantInit(this);
    return S_OK;
}

HRESULT CComVariant::ChangeType(VARTYPE type, const VARIANT* source) noexcept
{
    VARIANT converted;
    ::VariantInit(&converted);
    // Converting into a temporary lets source be this. On failure this is unchanged.
    HRESULT hr = ::VariantChangeType(&converted, const_cast<VARIANT*>(source ? source : this), 0, type);
    if (FAILED(hr))
        return hr;
    Clear();
    *static_cast<VARIANT*>(this) = converted;
    return S_OK;
}
