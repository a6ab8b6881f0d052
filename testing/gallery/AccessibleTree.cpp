/*
 * Walks an accessible tree depth first and reads each element into an AccessibleNode.
 * WalkAccessibleTree starts Walk at the root, and Walk pushes an element before its children, so
 * the nodes come out in document order. A child with its own object is walked as CHILDID_SELF; a
 * simple element is read through its parent with its id and is never descended into. DescribeNode
 * then turns a node into one indented line of role, name, value, states, location and the count of
 * unwalked children.
 */
#include "testing/gallery/AccessibleTree.h"

#include <memory>

namespace gallery
{

namespace
{

// Recursion stops at this depth even when an element reports children.
constexpr int kMaxDepth = 32;

std::wstring TakeBstr(BSTR text)
{
    // Takes ownership of the BSTR and frees it. SysStringLen keeps any embedded nulls, and a null
    // BSTR gives an empty string.
    std::wstring result = text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
    ::SysFreeString(text);
    return result;
}

std::wstring RoleText(LONG role)
{
    wchar_t text[80] = {};
    // GetRoleTextW returns the text length, so 0 means no text and the line reads "role 42"
    // instead.
    return ::GetRoleTextW(static_cast<DWORD>(role), text, 80) > 0 ? text : L"role " + std::to_wstring(role);
}

std::wstring StateText(LONG state)
{
    std::wstring text;
    // Visits each bit from the lowest up to the highest set bit, and `bit != 0` ends the loop once
    // the shift passes bit 31. For example, state 0x6 gives the texts of 0x2 and 0x4 joined with
    // ", ".
    for (DWORD bit = 1; bit != 0 && bit <= static_cast<DWORD>(state); bit <<= 1)
    {
        if ((static_cast<DWORD>(state) & bit) == 0)
            continue;
        wchar_t one[80] = {};
        ::GetStateTextW(bit, one, 80);
        text += (text.empty() ? L"" : L", ") + std::wstring(one);
    }
    return text;
}

// The object of child `child` of `parent` as AccessibleChildren answered it: its own object, or null
// with `childId` set for a simple element.
CComPtr<IAccessible> ChildObject(IAccessible* parent, VARIANT& child, LONG* childId)
{
    CComPtr<IAccessible> object;
    *childId = CHILDID_SELF;
    // Any other variant type leaves both the object and childId empty, so Walk skips that child.
    if (child.vt == VT_DISPATCH && child.pdispVal)
        child.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&object));
    else if (child.vt == VT_I4)
    {
        CComPtr<IDispatch> dispatch;
        // A numbered child may still have its own object; only when the parent gives none is it a
        // simple element.
        if (parent->get_accChild(child, &dispatch) == S_OK && dispatch)
            dispatch->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&object));
        else
            *childId = child.lVal;
    }
    return object;
}

void Walk(IAccessible* object, LONG childId, int depth, long maxChildren, std::vector<AccessibleNode>& nodes)
{
    nodes.push_back(ReadAccessibleNode(object, childId, depth));
    // Kept as an index because the recursive calls push onto `nodes`, which may reallocate and
    // move earlier elements.
    const size_t self = nodes.size() - 1;
    const long count = nodes[self].childCount;
    // Simple elements are leaves; only an element's own object can list children.
    if (childId != CHILDID_SELF || count <= 0 || depth >= kMaxDepth)
        return;
    // Asks for at most maxChildren children. With a count of 10 and a limit of 6, six are
    // requested; if all six come back, childrenNotWalked is 4.
    const long walked = count < maxChildren ? count : maxChildren;
    std::unique_ptr<VARIANT[]> children(new VARIANT[walked]);
    long obtained = 0;
    if (FAILED(::AccessibleChildren(object, 0, walked, children.get(), &obtained)))
        return;
    // Also counts children that AccessibleChildren did not return.
    nodes[self].childrenNotWalked = count - obtained;
    for (long i = 0; i < obtained; ++i)
    {
        LONG simpleId = CHILDID_SELF;
        CComPtr<IAccessible> child = ChildObject(object, children[i], &simpleId);
        if (child)
            Walk(child, CHILDID_SELF, depth + 1, maxChildren, nodes);
        else if (simpleId != CHILDID_SELF)
            Walk(object, simpleId, depth + 1, maxChildren, nodes);
        ::VariantClear(&children[i]);
    }
}

} // namespace

VARIANT ChildVariant(LONG childId)
{
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = childId;
    return v;
}

AccessibleNode ReadAccessibleNode(IAccessible* object, LONG childId, int depth)
{
    AccessibleNode node;
    node.depth = depth;
    // For a simple element this is the parent's object, read with `childId`.
    node.object = object;
    node.childId = childId;
    if (!object)
        return node;
    VARIANT self = ChildVariant(childId);
    VARIANT role;
    ::VariantInit(&role);
    if (object->get_accRole(self, &role) == S_OK && role.vt == VT_I4)
        node.role = role.lVal;
    ::VariantClear(&role);
    BSTR text = nullptr;
    if (object->get_accName(self, &text) == S_OK)
        node.name = TakeBstr(text);
    text = nullptr;
    if (object->get_accValue(self, &text) == S_OK)
        node.value = TakeBstr(text);
    VARIANT state;
    ::VariantInit(&state);
    if (object->get_accState(self, &state) == S_OK && state.vt == VT_I4)
        node.state = state.lVal;
    ::VariantClear(&state);
    long left = 0, top = 0, width = 0, height = 0;
    // accLocation gives a width and height, which are turned into right and bottom edges.
    if (object->accLocation(&left, &top, &width, &height, self) == S_OK)
        node.location = RECT{left, top, left + width, top + height};
    // Child counts are read only for elements with their own object.
    if (childId == CHILDID_SELF)
        object->get_accChildCount(&node.childCount);
    return node;
}

std::vector<AccessibleNode> WalkAccessibleTree(IAccessible* root, long maxChildren)
{
    std::vector<AccessibleNode> nodes;
    if (root)
        Walk(root, CHILDID_SELF, 0, maxChildren, nodes);
    return nodes;
}

std::wstring DescribeNode(const AccessibleNode& node)
{
    // Two spaces of indent per depth level.
    std::wstring line(static_cast<size_t>(node.depth) * 2, L' ');
    line += RoleText(node.role);
    if (!node.name.empty())
        line += L" \"" + node.name + L"\"";
    if (!node.value.empty())
        line += L" value " + node.value;
    const std::wstring states = StateText(node.state);
    if (!states.empty())
        line += L" [" + states + L"]";
    const RECT& rc = node.location;
    line += L" at " + std::to_wstring(rc.left) + L"," + std::to_wstring(rc.top) + L" " +
            std::to_wstring(rc.right - rc.left) + L"x" + std::to_wstring(rc.bottom - rc.top);
    if (node.childrenNotWalked > 0)
        line += L" (and " + std::to_wstring(node.childrenNotWalked) + L" more children)";
    return line;
}

} // namespace gallery
