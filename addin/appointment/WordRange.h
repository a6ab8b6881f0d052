#pragma once

// A range of the word processor's document, called late-bound by member name. Positions are
// character offsets; a failed read gives -1 or false.

#include <string>

#include "platform/atl/Atl.h"

class CWordRange
{
public:
    CWordRange() = default;
    explicit CWordRange(IDispatch* range) : m_range(range) {}

    bool IsValid() const { return m_range != nullptr; }
    IDispatch* Get() const { return m_range; }

    long Start() const;
    long End() const;
    bool SetRange(long start, long end);
    bool Text(std::wstring& text) const;
    bool SetText(const std::wstring& text);
    bool InsertAfter(const std::wstring& text);
    bool Copy();
    // The word processor imports the file (HTML keeps its formatting) in place of the range.
    HRESULT InsertFile(const wchar_t* path);
    // A property or method result that is an object, as a range or any other object.
    CComPtr<IDispatch> Object(const wchar_t* name) const;

private:
    long Position(const wchar_t* name) const;

    CComPtr<IDispatch> m_range;
};

// The value passed for an optional argument that is left out.
CComVariant MissingArgument();
