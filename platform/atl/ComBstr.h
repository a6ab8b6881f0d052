// Owner of one BSTR (an OLE Automation string): frees it when replaced or destroyed,
// hands out copies for out parameters and builds it up by appending.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cwchar>

class CComBSTR
{
public:
    CComBSTR() noexcept = default;
    CComBSTR(LPCOLESTR text) noexcept;
    // The first `length` characters of `text`; a null text gives that many zero characters.
    CComBSTR(UINT length, LPCOLESTR text) noexcept;
    CComBSTR(const CComBSTR& other) noexcept;
    CComBSTR(CComBSTR&& other) noexcept;
    ~CComBSTR();

    CComBSTR& operator=(LPCOLESTR text) noexcept;
    CComBSTR& operator=(const CComBSTR& other) noexcept;
    CComBSTR& operator=(CComBSTR&& other) noexcept;

    operator BSTR() const noexcept { return m_str; }
    // For out parameters: the held string is freed first.
    BSTR* operator&() noexcept;
    bool operator!() const noexcept { return m_str == nullptr; }
    // Equal texts, a null string counting as the empty one.
    bool operator==(LPCOLESTR text) const noexcept { return IsEqual(text, text ? wcslen(text) : 0); }
    bool operator!=(LPCOLESTR text) const noexcept { return !(*this == text); }
    bool operator==(const CComBSTR& other) const noexcept { return IsEqual(other.m_str, other.Length()); }
    bool operator!=(const CComBSTR& other) const noexcept { return !(*this == other); }

    unsigned int Length() const noexcept { return ::SysStringLen(m_str); }
    bool IsEmpty() const noexcept { return Length() == 0; }
    void Empty() noexcept;
    // A new copy for the caller to free; null when empty or out of memory.
    BSTR Copy() const noexcept;
    HRESULT CopyTo(BSTR* out) const noexcept;
    HRESULT CopyTo(VARIANT* out) const noexcept;
    void Attach(BSTR text) noexcept;
    BSTR Detach() noexcept;

    HRESULT Append(LPCOLESTR text) noexcept;
    HRESULT Append(LPCOLESTR text, UINT length) noexcept;
    HRESULT Append(const CComBSTR& other) noexcept;
    HRESULT Append(wchar_t ch) noexcept;
    CComBSTR& operator+=(LPCOLESTR text) noexcept;
    CComBSTR& operator+=(const CComBSTR& other) noexcept;

    HRESULT ToLower() noexcept;
    HRESULT ToUpper() noexcept;
    // Loads a string resource; false when it does not exist or memory runs out.
    bool LoadString(HINSTANCE instance, UINT id) noexcept;
    // The same from the current module's resource instance.
    bool LoadString(UINT id) noexcept;

    BSTR m_str = nullptr;

private:
    bool IsEqual(const wchar_t* text, size_t length) const noexcept;
};
