#pragma once

// The layouts that lead to the one being built: the window's own layout, a layout it includes, a
// layout one of those names as a child layout, and so on inward. A layout already on its chain is
// refused, since building it would lead to it again without end; includes and child layouts are
// checked alike, whichever of them closes the circle. Links are shared, so a child layout keeps the
// chain it was made in (its tree is built later, when it is attached) for the price of a pointer.
//
//     const std::wstring key = LayoutSourceKey(xml, type);
//     if (within.Holds(key))
//         return nullptr;                  // leads back to itself
//     const CLayoutChain chain = within.With(key);

#include "uitoolkit/core/UiTypes.h"

#include <memory>
#include <string>

namespace UiKit
{

class CLayoutChain
{
public:
    // This chain with one more layout inside it; an empty key (markup text) adds nothing.
    CLayoutChain With(const std::wstring& source) const;
    bool Holds(const std::wstring& source) const;

private:
    struct TLink
    {
        std::wstring source;
        std::shared_ptr<const TLink> outer;
    };
    std::shared_ptr<const TLink> m_inner;
};

// The key under which a layout is known on a chain: a resource by its id and type; a file by its full
// path below the resource path, letter case and slash direction aside. Markup text has no key: the
// markup it leads to is shorter than itself, so it never leads back to itself.
std::wstring LayoutSourceKey(STRINGorID xml, LPCWSTR type);

} // namespace UiKit
