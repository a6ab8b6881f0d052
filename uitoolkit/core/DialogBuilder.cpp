/*
 * Builds a tree of controls from layout markup that comes from a resource, from inline text or
 * from a file. Create loads the markup, refuses a layout that already appears in the chain of
 * layouts leading to it, and passes definitions and window attributes to the paint manager. Parse
 * then turns each child element into a control through MakeElement, adds it to the parent
 * container and configures it. Include elements start nested builders that inherit the layout
 * chain and share the build's CLayoutBudget scope, which limits nesting, include count and control
 * count.
 */
#include "uitoolkit/core/DialogBuilder.h"

#include "support/Log.h"
#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/ContainerUI.h"
#include "uitoolkit/core/GridLayouts.h"
#include "uitoolkit/core/LayoutBudget.h"

#include <algorithm>
#include <cwchar>
#include <memory>

namespace UiKit
{

namespace
{

const SIZE_T kMaxIncludeSource = 500;

// Null on either side never matches, so Is(nullptr, L"Image") is false.
bool Is(LPCWSTR a, LPCWSTR b)
{
    return a && b && wcscmp(a, b) == 0;
}

// An attribute's value, or null when the element does not have it.
LPCWSTR Attribute(CMarkupNode& node, LPCWSTR name)
{
    return node.HasAttribute(name) ? node.GetAttributeValue(name) : nullptr;
}

// These elements are consumed by ApplyDefinitions, and Parse skips them so they never become
// controls.
bool IsDefinition(LPCWSTR name)
{
    return Is(name, L"Image") || Is(name, L"Font") || Is(name, L"Default");
}

} // namespace

void IDialogBuilderCallback::OnBuildComplete(CControlUI*, STRINGorID)
{
}

CDialogBuilder::CDialogBuilder() = default;

CDialogBuilder::CDialogBuilder(CLayoutChain within) : m_within(within), m_chain(within)
{
}

// A builder for an include starts from its includer's chain, so its cycle check sees every layout
// that leads to it.
CDialogBuilder::CDialogBuilder(const CDialogBuilder* pIncluder)
    : m_pIncluder(pIncluder), m_within(pIncluder->m_chain), m_chain(pIncluder->m_chain)
{
}

CMarkup* CDialogBuilder::GetMarkup()
{
    return &m_xml;
}

// Counts the links through m_pIncluder: 0 for a top-level build, 1 for an include directly inside
// it.
int CDialogBuilder::Depth() const
{
    int depth = 0;
    for (const CDialogBuilder* p = m_pIncluder; p; p = p->m_pIncluder)
        ++depth;
    return depth;
}

// An id loads a resource of the given type from the resource module and records that type, so that
// includes are later resolved as ids of the same type. Text starting with '<' is parsed as markup,
// and any other string is a file path; for text and file paths m_pstrType stays null.
bool CDialogBuilder::Load(STRINGorID xml, LPCWSTR type)
{
    if (xml.IsId())
    {
        HINSTANCE module = CPaintManagerUI::GetResourceDll();
        HRSRC resource = ::FindResourceW(module, xml.m_lpstr, type);
        if (!resource)
            return false;
        HGLOBAL loaded = ::LoadResource(module, resource);
        const DWORD size = ::SizeofResource(module, resource);
        const BYTE* bytes = loaded ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
        if (!bytes || !m_xml.LoadFromMem(bytes, size, 0))
            return false;
        m_pstrType = type;
        return true;
    }
    if (!xml.m_lpstr)
        return false;
    if (*xml.m_lpstr == L'<')
        return m_xml.Load(xml.m_lpstr);
    return m_xml.LoadFromFile(xml.m_lpstr, 0);
}

namespace
{

// How deep a control sits in its tree: 1 for a root.
int TreeDepth(const CControlUI* pControl)
{
    // A null control gives 0.
    int depth = 0;
    for (const CControlUI* p = pControl; p; p = p->GetParent())
        ++depth;
    return depth;
}

} // namespace

CControlUI* CDialogBuilder::Create(STRINGorID xml, LPCWSTR type, IDialogBuilderCallback* pCallback,
                                   CPaintManagerUI* pManager, CControlUI* pParent)
{
    CAutoFunTrace trace(L"CDialogBuilder::Create");
    // Includes join the build of the layout that includes them; a build of its own starts below its
    // parent's place in the tree.
    CLayoutBudget::CScope build;
    // When this scope begins the build, nesting starts at the parent's tree depth (a parent three
    // levels deep gives 3); inside a running build, such as an include, the current depth is kept.
    const CLayoutBudget::CDepthGuard depth(*build, build.BeganBuild() ? TreeDepth(pParent) : build->Depth());
    const std::wstring key = LayoutSourceKey(xml, type);
    // m_within holds the keys of the layouts leading here. For example, if A includes B and B
    // includes A, the nested build of A sees A in {A, B} and returns null.
    if (m_within.Holds(key))
    {
        LOG_ERROR << L"CDialogBuilder: a layout leads back to itself; refused";
        return nullptr;
    }
    // The chain now includes this layout; includes and child layouts built from here inherit it.
    m_chain = m_within.With(key);
    if (!Load(xml, type))
        return nullptr;
    m_pCallback = pCallback;
    CControlUI* pRoot = Create(pCallback, pManager, pParent);
    // Fires once for each successful Create of this overload, so every included copy also reports
    // its own completion.
    if (pRoot && m_pCallback)
        m_pCallback->OnBuildComplete(pRoot, xml);
    return pRoot;
}

// Builds from markup already loaded into m_xml, taking its own budget scope and depth guard.
CControlUI* CDialogBuilder::Create(IDialogBuilderCallback* pCallback, CPaintManagerUI* pManager,
                                   CControlUI* pParent)
{
    m_pCallback = pCallback;
    CLayoutBudget::CScope build;
    const CLayoutBudget::CDepthGuard depth(*build, build.BeganBuild() ? TreeDepth(pParent) : build->Depth());
    CMarkupNode root = m_xml.GetRoot();
    if (!root.IsValid())
        return nullptr;
    // Without a manager, definitions are ignored; Parse skips them either way.
    if (pManager)
        ApplyDefinitions(root, pManager);
    // Window attributes apply only to a root named Window whose manager already has a paint
    // window.
    if (Is(root.GetName(), L"Window") && pManager && pManager->GetPaintWindow())
        ApplyWindowAttributes(root, pManager);
    return Parse(&root, pParent, pManager);
}

void CDialogBuilder::ApplyDefinitions(CMarkupNode& root, CPaintManagerUI* pManager)
{
    for (CMarkupNode node = root.GetChild(); node.IsValid(); node = node.GetSibling())
    {
        LPCWSTR name = node.GetName();
        if (Is(name, L"Image"))
        {
            LPCWSTR image = Attribute(node, L"name");
            if (!image || !*image)
                continue;
            LPCWSTR restype = Attribute(node, L"restype");
            LPCWSTR mask = Attribute(node, L"mask");
            pManager->AddImage(image, restype, mask ? ParseColor(mask) : 0);
        }
        else if (Is(name, L"Font"))
        {
            LPCWSTR face = Attribute(node, L"name");
            if (!face || !*face)
                continue;
            LPCWSTR size = Attribute(node, L"size");
            // A font without a size attribute gets 12.
            const int nSize = size ? _wtoi(size) : 12;
            auto flag = [&node](LPCWSTR attribute) {
                LPCWSTR value = Attribute(node, attribute);
                return value && ParseBool(value);
            };
            const bool bold = flag(L"bold");
            const bool underline = flag(L"underline");
            const bool italic = flag(L"italic");
            pManager->AddFont(face, nSize, bold, underline, italic, false);
            // A font flagged default is registered and also becomes the manager's default font.
            if (flag(L"default"))
                pManager->SetDefaultFont(face, nSize, bold, underline, italic, false);
        }
        else if (Is(name, L"Default"))
        {
            LPCWSTR control = Attribute(node, L"name");
            LPCWSTR value = Attribute(node, L"value");
            // A Default element needs both name and value, or it is ignored.
            if (control && value)
                pManager->AddDefaultAttributeList(control, value);
        }
    }
}

void CDialogBuilder::ApplyWindowAttributes(CMarkupNode& root, CPaintManagerUI* pManager)
{
    const int count = root.GetAttributeCount();
    for (int i = 0; i < count; ++i)
    {
        LPCWSTR name = root.GetAttributeName(i);
        LPCWSTR value = root.GetAttributeValue(i);
        if (!name || !value)
            continue;
        if (Is(name, L"size"))
        {
            const SIZE sz = ParseSize(value);
            pManager->SetInitSize(sz.cx, sz.cy);
        }
        else if (Is(name, L"sizebox"))
            pManager->SetSizeBox(ParseRect(value));
        else if (Is(name, L"caption"))
            pManager->SetCaptionRect(ParseRect(value));
        else if (Is(name, L"roundcorner"))
        {
            const SIZE sz = ParseSize(value);
            pManager->SetRoundCorner(sz.cx, sz.cy);
        }
        else if (Is(name, L"mininfo"))
        {
            const SIZE sz = ParseSize(value);
            pManager->SetMinInfo(sz.cx, sz.cy);
        }
        else if (Is(name, L"maxinfo"))
        {
            const SIZE sz = ParseSize(value);
            pManager->SetMaxInfo(sz.cx, sz.cy);
        }
        else if (Is(name, L"showdirty"))
            pManager->SetShowUpdateRect(ParseBool(value));
        else if (Is(name, L"alpha"))
            pManager->SetTransparent(_wtoi(value));
        else if (Is(name, L"bktrans"))
            pManager->SetBackgroundTransparent(ParseBool(value));
        else if (Is(name, L"textantialias"))
            pManager->SetTextAntiAlias(ParseBool(value));
        else if (Is(name, L"disabledfontcolor"))
            pManager->SetDefaultDisabledColor(ParseColor(value));
        else if (Is(name, L"defaultfontcolor"))
            pManager->SetDefaultFontColor(ParseColor(value));
        else if (Is(name, L"linkfontcolor"))
            pManager->SetDefaultLinkFontColor(ParseColor(value));
        else if (Is(name, L"linkhoverfontcolor"))
            pManager->SetDefaultLinkHoverFontColor(ParseColor(value));
        else if (Is(name, L"selectedcolor"))
            pManager->SetDefaultSelectedBkColor(ParseColor(value));
    }
}

void CDialogBuilder::BuildInclude(CMarkupNode& node, CControlUI* pParent, CPaintManagerUI* pManager)
{
    // The buffer is zeroed and the read is limited to one less than its size, so the last
    // character stays a terminator. A missing, unreadable or empty source skips the include.
    wchar_t source[kMaxIncludeSource] = {};
    if (!node.HasAttribute(L"source") || !node.GetAttributeValue(L"source", source, kMaxIncludeSource - 1) ||
        source[0] == L'\0')
        return;
    LPCWSTR countText = Attribute(node, L"count");
    // The count defaults to 1. Negative values clamp to 0, so "-3" builds nothing, and non-numeric
    // text also gives 0.
    const int count = countText ? std::max(_wtoi(countText), 0) : 1;
    // A layout loaded from a resource includes other resources of the same type by their decimal ids.
    const STRINGorID xml = m_pstrType ? STRINGorID(static_cast<UINT>(_wtoi(source))) : STRINGorID(source);
    // Depth() + 1 is the depth the nested builder would have; reaching kMaxIncludeDepth skips the
    // include.
    if (Depth() + 1 >= kMaxIncludeDepth)
    {
        LOG_ERROR << L"CDialogBuilder: includes nest deeper than " << kMaxIncludeDepth << L"; include skipped";
        return;
    }
    if (m_chain.Holds(LayoutSourceKey(xml, m_pstrType)))
    {
        LOG_ERROR << L"CDialogBuilder: a layout includes itself; include skipped";
        return;
    }
    CLayoutBudget::CScope build;
    // All copies are reserved at once; if the budget refuses, none is built.
    if (!build->TakeIncludes(count))
        return;
    for (int i = 0; i < count; ++i)
    {
        // Each copy gets its own builder, and all copies are added to the same pParent through the
        // nested Parse.
        CDialogBuilder nested(this);
        nested.Create(xml, m_pstrType, m_pCallback, pManager, pParent);
    }
}

CControlUI* CDialogBuilder::MakeControl(LPCWSTR pstrClass)
{
    // The manager's class registry is tried first, and the callback is tried only for classes it
    // does not know.
    CControlUI* pControl = CPaintManagerUI::CreateControl(pstrClass);
    if (!pControl && m_pCallback)
        pControl = m_pCallback->CreateControl(pstrClass);
    // A child layout builds its tree when it is attached, long after this build: it keeps the layouts
    // that lead to it.
    if (pControl)
    {
        if (auto* pChild = static_cast<CChildLayoutUI*>(pControl->GetInterface(UiInterface::kChildLayout)))
            pChild->SetBuiltWithin(m_chain);
    }
    return pControl;
}

void CDialogBuilder::Configure(CMarkupNode& node, CControlUI* pControl, CPaintManagerUI* pManager)
{
    // Defaults apply before the element's own attributes, so the markup overrides them. With a
    // style, the style's attribute list is used. Otherwise the control is attached to the manager
    // without a parent or init, and the list registered for the element name is used. With a
    // manager, the control is detached again at the end in both cases.
    if (pManager)
    {
        LPCWSTR style = Attribute(node, L"style");
        if (style && *style)
        {
            if (LPCWSTR list = pManager->GetDefaultAttributeList(style))
                pControl->ApplyAttributeList(list);
        }
        else
        {
            pControl->SetManager(pManager, nullptr, false);
            if (LPCWSTR list = pManager->GetDefaultAttributeList(node.GetName()))
                pControl->ApplyAttributeList(list);
        }
    }
    const int count = node.GetAttributeCount();
    for (int i = 0; i < count; ++i)
    {
        LPCWSTR name = node.GetAttributeName(i);
        // The style attribute was already consumed as a default list.
        if (!Is(name, L"style"))
            pControl->SetAttribute(name, node.GetAttributeValue(i));
    }
    if (pManager)
        pControl->SetManager(nullptr, nullptr, false);
}

// EnterElement and LeaveElement bracket the nesting count. A control that TakeControl refuses is
// deleted and its children are never parsed. Children are built into the control before it is
// attached to its own parent and configured.
std::unique_ptr<CControlUI> CDialogBuilder::MakeElement(CMarkupNode& node, CPaintManagerUI* pManager)
{
    CLayoutBudget::CScope build;
    // Nesting past the limit skips the element with its subtree; the levels above it build.
    if (!build->EnterElement())
        return nullptr;
    std::unique_ptr<CControlUI> pControl(MakeControl(node.GetName()));
    if (pControl && !build->TakeControl())
        pControl.reset();
    if (pControl && node.HasChildren())
        Parse(&node, pControl.get(), pManager);
    build->LeaveElement();
    return pControl;
}

// Answers the first control built at this level, or null.
CControlUI* CDialogBuilder::Parse(CMarkupNode* pParentNode, CControlUI* pParent, CPaintManagerUI* pManager)
{
    IContainerUI* pContainer = nullptr;
    bool containerFetched = false;
    CControlUI* pResult = nullptr;
    for (CMarkupNode node = pParentNode->GetChild(); node.IsValid(); node = node.GetSibling())
    {
        LPCWSTR name = node.GetName();
        if (IsDefinition(name))
            continue;
        if (Is(name, L"Include"))
        {
            if (node.HasAttributes())
                BuildInclude(node, pParent, pManager);
            continue;
        }
        std::unique_ptr<CControlUI> pControl = MakeElement(node, pManager);
        if (!pControl)
            continue;

        if (pParent)
        {
            // The container interface is fetched once per level, and only after some element has
            // produced a control.
            if (!containerFetched)
            {
                pContainer = static_cast<IContainerUI*>(pParent->GetInterface(UiInterface::kIContainer));
                containerFetched = true;
            }
            // When the parent is not a container, the rest of the level is abandoned and null is
            // answered; controls added earlier stay in place.
            if (!pContainer)
                return nullptr; // the control (and its subtree) goes with pControl
            // A control that Add refuses is deleted by pControl when the loop moves on.
            if (!pContainer->Add(pControl.get()))
                continue;
            CControlUI* pAdded = pControl.release();
            // The control is configured only after the container has taken ownership of it.
            Configure(node, pAdded, pManager);
            if (!pResult)
                pResult = pAdded;
            continue;
        }
        Configure(node, pControl.get(), pManager);
        // Only the first control is handed to the caller; each later one is deleted at the end of
        // its iteration.
        if (pResult)
        {
            // Without a parent only the first control of a level has an owner: the caller.
            LOG_WARNING << L"CDialogBuilder: a second top-level control has no parent and is dropped";
            continue;
        }
        pResult = pControl.release();
    }
    return pResult;
}

} // namespace UiKit
