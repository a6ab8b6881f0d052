// A VARIANT that owns its content: construction from the usual C++ values, deep copies
// and clearing on destruction. It has the layout of a VARIANT, so an array of these can
// be handed to code that expects an array of VARIANTs.
#pragma once

#include <windows.h>
#include <oleauto.h>

class CComBSTR;

class CComVariant : public tagVARIANT
{
public:
    CComVariant() noexcept { ::VariantInit(this); }
    CComVariant(const VARIANT& other) noexcept;
    CComVariant(const CComVariant& other) noexcept;
    CComVariant(CComVariant&& other) noexcept;
    CComVariant(LPCOLESTR text) noexcept;
    CComVariant(const CComBSTR& text) noexcept;
    CComVariant(bool value) noexcept;
    CComVariant(int value) noexcept;
    CComVariant(long value) noexcept;
    CComVariant(unsigned int value) noexcept;
    CComVariant(unsigned long value) noexcept;
    CComVariant(short value) noexcept;
    CComVariant(LONGLONG value) noexcept;
    CComVariant(double value) noexcept;
    CComVariant(IDispatch* object) noexcept;
    CComVariant(IUnknown* object) noexcept;
    // A narrow text would otherwise become a boolean through the pointer conversion.
    CComVariant(const char*) = delete;
    ~CComVariant() { Clear(); }

    CComVariant& operator=(const VARIANT& other) noexcept;
    CComVariant& operator=(const CComVariant& other) noexcept;
    CComVariant& operator=(CComVariant&& other) noexcept;
    CComVariant& operator=(LPCOLESTR text) noexcept;
    CComVariant& operator=(bool value) noexcept;
    CComVariant& operator=(long value) noexcept;
    CComVariant& operator=(int value) noexcept;
    CComVariant& operator=(IDispatch* object) noexcept;
    CComVariant& operator=(IUnknown* object) noexcept;

    // Same type and value (VarCmp-free: compares what VariantCopy would copy).
    bool operator==(const VARIANT& other) const noexcept;
    bool operator!=(const VARIANT& other) const noexcept { return !(*this == other); }

    HRESULT Clear() noexcept { return ::VariantClear(this); }
    HRESULT Copy(const VARIANT* source) noexcept;
    // A deep copy into `out`, whose former content is released.
    HRESULT CopyTo(VARIANT* out) const noexcept;
    // Takes over `source`, which is left empty.
    HRESULT Attach(VARIANT* source) noexcept;
    // Moves the content to `out` (its former content released); this one is left empty.
    HRESULT Detach(VARIANT* out) noexcept;
    // Converts in place, or from `source` when one is given.
    HRESULT ChangeType(VARTYPE type, const VARIANT* source = nullptr) noexcept;
};
