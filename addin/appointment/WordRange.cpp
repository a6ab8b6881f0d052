// Late-bound calls on a word-processor range.
#include "addin/appointment/WordRange.h"

#include "addin/appointment/SegmentText.h"

// Calls a range's members late-bound, by name. Each method returns -1, false, E_POINTER or a null
// object when no range is held or when the call or a conversion fails. MissingArgument gives the
// VARIANT that automation takes for an optional argument that is left out.
CComVariant MissingArgument()
{
    CComVariant missing;
    V_VT(&missing) = VT_ERROR;
    V_ERROR(&missing) = DISP_E_PARAMNOTFOUND;
    return missing;
}

// A value that does not convert to a 32-bit integer also gives -1.
long CWordRange::Position(const wchar_t* name) const
{
    CComVariant value;
    if (!m_range || FAILED(DispGetProperty(m_range, name, &value)) || FAILED(value.ChangeType(VT_I4)))
        return -1;
    return V_I4(&value);
}

long CWordRange::Start() const
{
    return Position(L"Start");
}

long CWordRange::End() const
{
    return Position(L"End");
}

bool CWordRange::SetRange(long start, long end)
{
    return m_range && SUCCEEDED(DispCallMethod(m_range, L"SetRange", {CComVariant(start), CComVariant(end)}));
}

bool CWordRange::Text(std::wstring& text) const
{
    return segtext::ReadTextProperty(m_range, L"Text", text);
}

bool CWordRange::SetText(const std::wstring& text)
{
    return segtext::WriteTextProperty(m_range, L"Text", text);
}

bool CWordRange::InsertAfter(const std::wstring& text)
{
    // The BSTR is built with the string's length, so embedded null characters are kept.
    const CComBSTR value(static_cast<UINT>(text.size()), text.c_str());
    return m_range && SUCCEEDED(DispCallMethod(m_range, L"InsertAfter", {CComVariant(value)}));
}

bool CWordRange::Copy()
{
    return m_range && SUCCEEDED(DispCallMethod(m_range, L"Copy"));
}

HRESULT CWordRange::InsertFile(const wchar_t* path)
{
    if (!m_range)
        return E_POINTER;
    // The three middle arguments are left out, and the last is passed as 0.
    return DispCallMethod(m_range, L"InsertFile",
                          {CComVariant(path), MissingArgument(), MissingArgument(), MissingArgument(),
                           CComVariant(static_cast<short>(0))});
}

CComPtr<IDispatch> CWordRange::Object(const wchar_t* name) const
{
    CComPtr<IDispatch> object;
    if (m_range)
        DispGetDispatch(m_range, name, &object);
    return object;
}
