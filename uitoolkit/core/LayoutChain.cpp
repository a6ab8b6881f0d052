/*
 * Keeps the layouts leading to the one being built as an immutable list, innermost first, whose
 * links share their outer links. With puts a new link in front of a copy and Holds walks outward
 * comparing keys. LayoutSourceKey makes those keys: a resource by id and type as text, a file by a
 * normalized full path; markup text and an empty string get an empty key, which With ignores and
 * Holds never matches.
 */
#include "uitoolkit/core/LayoutChain.h"

#include "uitoolkit/core/PaintManagerUI.h"

#include <windows.h>

#include <vector>

namespace UiKit
{

// Returns a new chain; this one stays unchanged, so sibling layouts can branch from the same
// chain.
CLayoutChain CLayoutChain::With(const std::wstring& source) const
{
    if (source.empty())
        return *this;
    CLayoutChain chain;
    chain.m_inner = std::make_shared<const TLink>(TLink{source, m_inner});
    return chain;
}

bool CLayoutChain::Holds(const std::wstring& source) const
{
    if (source.empty())
        return false;
    for (const TLink* link = m_inner.get(); link; link = link->outer.get())
        if (link->source == source)
            return true;
    return false;
}

namespace
{

// The full form of a path, "." and ".." resolved; the path itself when the system cannot resolve it.
std::wstring FullPath(const std::wstring& path)
{
    // Asked with no buffer, the call returns the size needed including the terminator; the second
    // call returns the characters written without it, so written < needed confirms the path fit.
    const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return path;
    std::vector<wchar_t> full(needed);
    const DWORD written = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    return written > 0 && written < needed ? std::wstring(full.data(), written) : path;
}

} // namespace

std::wstring LayoutSourceKey(STRINGorID xml, LPCWSTR type)
{
    if (xml.IsId())
    {
        // Resource id 101 of integer type 23 gives "#101:23"; a named type is appended as its text
        // instead.
        std::wstring key = L"#" + std::to_wstring(reinterpret_cast<UINT_PTR>(xml.m_lpstr)) + L":";
        if (type && IS_INTRESOURCE(type))
            key += std::to_wstring(reinterpret_cast<UINT_PTR>(type));
        else if (type)
            key += type;
        return key;
    }
    // Text starting with '<' is markup, not a file name, and gets no key.
    if (!xml.m_lpstr || !*xml.m_lpstr || *xml.m_lpstr == L'<')
        return std::wstring();
    // Read as the markup reader opens it: below the resource path.
    std::wstring key = FullPath(std::wstring(CPaintManagerUI::GetResourcePath().GetData()) + xml.m_lpstr);
    for (wchar_t& ch : key)
        if (ch == L'/')
            ch = L'\\';
    // Lowercased so that paths differing only in letter case give the same key.
    if (!key.empty())
        ::CharLowerBuffW(&key[0], static_cast<DWORD>(key.size()));
    return key;
}

} // namespace UiKit
