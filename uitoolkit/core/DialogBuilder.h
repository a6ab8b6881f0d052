#pragma once

// Builds a tree of controls from a window layout in the toolkit's markup and applies the layout's
// window-wide definitions (images, fonts, default attribute lists, window attributes) to a paint manager.
// The layout is a resource id (type "XML" in practice), a markup text starting with "<" or a file name
// below the resource path. Failures answer null and leave nothing behind.

#include "uitoolkit/core/ControlUI.h"
#include "uitoolkit/core/LayoutChain.h"
#include "uitoolkit/core/Markup.h"
#include "uitoolkit/core/UiTypes.h"

#include <memory>
#include <string>

namespace UiKit
{

class IDialogBuilderCallback
{
public:
    virtual CControlUI* CreateControl(LPCWSTR pstrClass) = 0;
    virtual void OnBuildComplete(CControlUI* pRoot, STRINGorID xml);

protected:
    ~IDialogBuilderCallback() = default;
};

// A build stays within the limits of CLayoutBudget (nesting, controls, includes): past one, the
// offending element is skipped with a logged error and the rest builds. A layout that leads back to
// itself (CLayoutChain), through includes or child layouts, is refused at its first repetition.
class CDialogBuilder
{
public:
    // Includes nest at most this deep.
    static constexpr int kMaxIncludeDepth = 16;

    CDialogBuilder();
    // A builder for a layout that other layouts lead to (a child layout's): a layout on `within` is
    // refused.
    explicit CDialogBuilder(CLayoutChain within);
    CDialogBuilder(const CDialogBuilder&) = delete;
    CDialogBuilder& operator=(const CDialogBuilder&) = delete;

    CControlUI* Create(STRINGorID xml, LPCWSTR type = nullptr, IDialogBuilderCallback* pCallback = nullptr,
                       CPaintManagerUI* pManager = nullptr, CControlUI* pParent = nullptr);
    CControlUI* Create(IDialogBuilderCallback* pCallback = nullptr, CPaintManagerUI* pManager = nullptr,
                       CControlUI* pParent = nullptr);

    CMarkup* GetMarkup();

private:
    // A builder made for an "Include" of the layout being built by pIncluder.
    explicit CDialogBuilder(const CDialogBuilder* pIncluder);

    bool Load(STRINGorID xml, LPCWSTR type);
    int Depth() const;

    void ApplyDefinitions(CMarkupNode& root, CPaintManagerUI* pManager);
    void ApplyWindowAttributes(CMarkupNode& root, CPaintManagerUI* pManager);
    CControlUI* Parse(CMarkupNode* pParentNode, CControlUI* pParent, CPaintManagerUI* pManager);
    // A control for an element of the markup, with its subtree; null when the element is skipped.
    std::unique_ptr<CControlUI> MakeElement(CMarkupNode& node, CPaintManagerUI* pManager);
    void BuildInclude(CMarkupNode& node, CControlUI* pParent, CPaintManagerUI* pManager);
    CControlUI* MakeControl(LPCWSTR pstrClass);
    void Configure(CMarkupNode& node, CControlUI* pControl, CPaintManagerUI* pManager);

    CMarkup m_xml;
    IDialogBuilderCallback* m_pCallback = nullptr;
    LPCWSTR m_pstrType = nullptr;
    const CDialogBuilder* m_pIncluder = nullptr;
    // The layouts that lead to this one, and with it once it is loaded; child layouts made here keep it.
    CLayoutChain m_within;
    CLayoutChain m_chain;
};

} // namespace UiKit
