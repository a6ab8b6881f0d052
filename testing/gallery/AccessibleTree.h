#pragma once

// An accessibility client for tests and the demo: walks a window's accessible tree the way a screen
// reader does (AccessibleChildren at every level, then each element's role, name, value, state and
// location) and describes the elements in one line each.
//
//     CComPtr<IAccessible> root;
//     AccessibleObjectFromWindow(hWnd, OBJID_CLIENT, __uuidof(IAccessible), (void**)&root);
//     for (const gallery::AccessibleNode& node : gallery::WalkAccessibleTree(root))
//         wprintf(L"%ls\n", gallery::DescribeNode(node).c_str());

#include "platform/atl/ComPtr.h"

#include <windows.h>
#include <oleacc.h>

#include <climits>
#include <string>
#include <vector>

namespace gallery
{

struct AccessibleNode
{
    int depth = 0;
    CComPtr<IAccessible> object; // the element's own object, or its parent's for a simple element
    LONG childId = CHILDID_SELF; // CHILDID_SELF, or the simple element's id within `object`
    LONG role = 0;
    std::wstring name;
    std::wstring value;
    LONG state = 0;
    RECT location = {0, 0, 0, 0}; // screen pixels
    long childCount = 0;
    long childrenNotWalked = 0; // children past the walk's limit per element
};

// A child id as the accessibility interfaces take it (VT_I4).
VARIANT ChildVariant(LONG childId);

// The elements under and including `root` in document order. At most `maxChildren` children of each
// element are walked; the others are only counted.
std::vector<AccessibleNode> WalkAccessibleTree(IAccessible* root, long maxChildren = LONG_MAX);

// The element read from its object: role, name, value, state, location and child count.
AccessibleNode ReadAccessibleNode(IAccessible* object, LONG childId = CHILDID_SELF, int depth = 0);

// "push button "Normal" [focused] at 12,40 60x24", indented by depth; children not walked are
// mentioned.
std::wstring DescribeNode(const AccessibleNode& node);

} // namespace gallery
