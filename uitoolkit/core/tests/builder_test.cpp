// The dialog builder: definition elements, window attributes, default attribute lists and "style",
// includes (count, nesting, missing sources, self and cyclic includes), unknown elements, the callback,
// and malformed layouts, which build nothing and leave no control behind.

#include "support/Log.h"
#include "testing/UiTestWindow.h"
#include "testing/quarn/QuarnTestIds.h"
#include "uitoolkit/core/DialogBuilder.h"
#include "uitoolkit/core/StackLayouts.h"
#include "uitoolkit/core/WindowLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace UiKit;
using testing_support::CScaleGuard;
using testing_support::CUiTestWindow;

namespace
{

// Net count of live CCountedUI and CCountedLeafUI objects: each constructor adds one and each
// destructor subtracts one. A test resets it to zero, then expects either zero once the built tree
// is gone or exactly the number of controls the tree still owns.
int g_liveControls = 0;
// Entries kept by RecordErrors while it is the installed log sink. Tests clear it before building
// and then compare its size, or count the lines that match a message.
std::vector<std::wstring> g_errors;

// Log sink that keeps only entries containing "ERROR" and drops every other entry, so the tests'
// error counts are not changed by other messages.
void RecordErrors(const std::wstring& entry)
{
    if (entry.find(L"ERROR") != std::wstring::npos)
        g_errors.push_back(entry);
}

// A control whose lifetime the tests count and which records when it was configured.
class CCountedUI : public CContainerUI
{
public:
    // A null log pointer means names are not recorded; the object is counted as live either way.
    explicit CCountedUI(std::vector<std::wstring>* pLog) : m_pLog(pLog) { ++g_liveControls; }
    ~CCountedUI() override { --g_liveControls; }
    // Records each "name" value in the order the builder applies attributes, then passes every
    // attribute, name included, to the container. The order of this log is what lets the callback
    // test check that children are configured before their parent.
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override
    {
        if (m_pLog && wcscmp(pstrName, L"name") == 0)
            m_pLog->push_back(pstrValue);
        CContainerUI::SetAttribute(pstrName, pstrValue);
    }

private:
    // Not owned; it points at a CCallback's configured vector, which must outlive the control.
    std::vector<std::wstring>* m_pLog;
};

// A plain control counted the same way: it is not a container.
class CCountedLeafUI : public CControlUI
{
public:
    // Derives from CControlUI rather than CContainerUI, so children written under it in markup
    // have no container to go into; the malformed-layout test checks that they are still
    // destroyed.
    CCountedLeafUI() { ++g_liveControls; }
    ~CCountedLeafUI() override { --g_liveControls; }
};

// Builder callback that makes "Counted" and "Leaf" elements and returns null for any other class
// name. It records every class name it is asked about and every root reported as complete.
class CCallback : public IDialogBuilderCallback
{
public:
    // The comparisons use wcscmp, which is case-sensitive, so "counted" would get null.
    CControlUI* CreateControl(LPCWSTR pstrClass) override
    {
        asked.push_back(pstrClass);
        if (wcscmp(pstrClass, L"Counted") == 0)
            return new CCountedUI(&configured);
        if (wcscmp(pstrClass, L"Leaf") == 0)
            return new CCountedLeafUI;
        return nullptr;
    }
    // One entry per completed build; the include-count test expects four for a single resource,
    // because each included build reports its own completion.
    void OnBuildComplete(CControlUI* pRoot, STRINGorID) override { completed.push_back(pRoot); }

    std::vector<std::wstring> asked;
    // Filled by every CCountedUI this callback creates, since each one is given this vector's
    // address.
    std::vector<std::wstring> configured;
    // Root pointers, not owned; they are only compared.
    std::vector<CControlUI*> completed;
};

// Loads Quarn.dll and makes it the paint manager's resource module for the guard's lifetime, so
// resource IDs built in a test resolve against it. The destructor restores the previous module
// before freeing the library, so the manager is never left pointing at a freed module.
class CQuarnResources
{
public:
    // LOAD_LIBRARY_AS_DATAFILE maps the module for its resources only, without running its code.
    // The previous module is read in the initializer list, before SetResourceDll replaces it. If
    // loading fails, null is installed; tests check Loaded() first.
    CQuarnResources()
        : m_module(::LoadLibraryExW(L"Quarn.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE)),
          m_old(CPaintManagerUI::GetResourceDll())
    {
        CPaintManagerUI::SetResourceDll(m_module);
    }
    ~CQuarnResources()
    {
        CPaintManagerUI::SetResourceDll(m_old);
        if (m_module)
            ::FreeLibrary(m_module);
    }
    bool Loaded() const { return m_module != nullptr; }

private:
    HMODULE m_module;
    HINSTANCE m_old;
};

// Builds from markup text or a file name with a fresh builder and hands the root to a unique_ptr,
// so the whole tree is deleted at scope end. A null root gives an empty pointer. An optional
// manager receives the font and default-attribute definitions.
std::unique_ptr<CControlUI> BuildText(const wchar_t* markup, IDialogBuilderCallback* callback = nullptr,
                                      CPaintManagerUI* manager = nullptr)
{
    CDialogBuilder builder;
    return std::unique_ptr<CControlUI>(builder.Create(markup, nullptr, callback, manager));
}

// Builds from an "XML" resource in the current resource module and returns the root through its
// "Container" interface; a null root gives an empty pointer.
std::unique_ptr<CContainerUI> BuildResource(UINT id, IDialogBuilderCallback* callback = nullptr)
{
    CDialogBuilder builder;
    CControlUI* root = builder.Create(id, L"XML", callback);
    return std::unique_ptr<CContainerUI>(root ? static_cast<CContainerUI*>(root->GetInterface(L"Container")) : nullptr);
}

// A window that builds its layout as it is created, as the toolkit's windows do.
class CLayoutWindow : public CWindowWnd, public INotifyUI
{
public:
    // Only the pointer is kept; the markup must outlive the window, which holds for the string
    // literals the test passes.
    explicit CLayoutWindow(const wchar_t* markup) : m_markup(markup) {}
    // Destroys the native window only when the handle still names one, so a window that failed to
    // create or is already gone is not destroyed again.
    ~CLayoutWindow() override
    {
        if (::IsWindow(m_hWnd))
            ::DestroyWindow(m_hWnd);
    }

    // Set by BuildWindowLayout during WM_CREATE; stays false if creation never gets that far.
    bool built = false;
    // Counts Notify calls; the layout test expects exactly one after one SendNotify, which shows
    // this window was registered as the notifier.
    int notifications = 0;
    CPaintManagerUI& Manager() { return m_pm; }
    void Notify(TNotifyUI&) override { ++notifications; }

protected:
    LPCWSTR GetWndClassName() const override { return L"UiKitLayoutTestWindow"; }
    // The layout is built on WM_CREATE before the message reaches the paint manager, and this
    // window is passed as the notifier. Every message is offered to m_pm first; only messages it
    // leaves unhandled fall through to the base window.
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg == WM_CREATE)
            built = BuildWindowLayout(m_pm, m_hWnd, {m_markup, nullptr}, nullptr, this);
        LRESULT result = 0;
        if (m_pm.MessageHandler(uMsg, wParam, lParam, result))
            return result;
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }

private:
    const wchar_t* m_markup;
    CPaintManagerUI m_pm;
};

// Child names in index order; an unnamed child gives an empty string, which is how the
// include-count test sees the unnamed included controls.
std::vector<std::wstring> Names(CContainerUI& container)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < container.GetCount(); ++i)
        names.push_back(container.GetItemAt(i)->GetName().GetData());
    return names;
}

} // namespace

// Only root-level Font and Default elements are used. A Font without a name is not added, a Font
// without a size gets 12, and default="true" also sets the manager's default font. A Default named
// after an element applies to every such element; style selects another list instead, and an
// unknown style selects none.
TEST(DialogBuilder, DefinitionsGoToTheManager)
{
    CScaleGuard guard(100);
    CPaintManagerUI manager;
    const DWORD fontsBefore = manager.GetCustomFontCount();
    auto root = BuildText(L"<Window>"
                          L"<Font size=\"30\"/>"
                          L"<Font name=\"Tahoma\" size=\"14\" bold=\"true\"/>"
                          L"<Font name=\"Arial\" italic=\"true\" default=\"true\"/>"
                          L"<Default name=\"Control\" value=\"height=&quot;7&quot;\"/>"
                          L"<Default name=\"wide\" value=\"width=&quot;9&quot;\"/>"
                          L"<VerticalLayout><Font name=\"Inner\"/><Default name=\"Inner\" value=\"x\"/>"
                          L"<Control name=\"plain\"/><Control name=\"styled\" style=\"wide\"/>"
                          L"<Control name=\"nolist\" style=\"missing\"/></VerticalLayout></Window>",
                          nullptr, &manager);
    ASSERT_TRUE(root);
    // Three root fonts minus the unnamed one gives 2; the "Inner" font below the root adds
    // nothing.
    ASSERT_EQ(fontsBefore + 2, manager.GetCustomFontCount()) << "a font without a name adds nothing";
    // New fonts are appended after the existing ones in document order, at indices fontsBefore and
    // fontsBefore + 1.
    TFontInfo* first = manager.GetFontInfo(static_cast<int>(fontsBefore));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(std::wstring(L"Tahoma"), first->sFontName.GetData());
    EXPECT_TRUE(first->bBold);
    TFontInfo* second = manager.GetFontInfo(static_cast<int>(fontsBefore + 1));
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(12, second->iSize) << "default size 12";
    EXPECT_TRUE(second->bItalic);
    EXPECT_EQ(std::wstring(L"Arial"), manager.GetDefaultFontInfo()->sFontName.GetData());
    EXPECT_EQ(nullptr, manager.GetDefaultAttributeList(L"Inner")) << "definitions below the root are ignored";

    // The root is the VerticalLayout, not the Window element. Its count of 3 shows that the Font
    // and Default elements inside it made no controls.
    auto* layout = static_cast<CContainerUI*>(root->GetInterface(L"Container"));
    ASSERT_NE(nullptr, layout);
    ASSERT_EQ(3, layout->GetCount());
    EXPECT_EQ(7, layout->GetItemAt(0)->GetFixedHeight()) << "the element-name list";
    EXPECT_EQ(9, layout->GetItemAt(1)->GetFixedWidth()) << "the style list";
    EXPECT_EQ(0, layout->GetItemAt(1)->GetFixedHeight()) << "a style replaces the element-name list";
    EXPECT_EQ(0, layout->GetItemAt(2)->GetFixedHeight()) << "a missing style list applies no list at all";
    EXPECT_EQ(nullptr, layout->GetItemAt(0)->GetManager()) << "controls are detached until the window attaches them";
}

// The same markup is built twice: into a manager with no window, where the window attributes are
// dropped, and into a hidden test window's manager, where each attribute checked lands on the
// manager.
TEST(DialogBuilder, WindowAttributesNeedAPaintWindow)
{
    CScaleGuard guard(100);
    const wchar_t* markup = L"<Window size=\"320,240\" caption=\"0,0,0,28\" mininfo=\"100,80\" maxinfo=\"900,700\" "
                            L"roundcorner=\"4,4\" sizebox=\"3,3,3,3\" showdirty=\"true\" alpha=\"200\" "
                            L"defaultfontcolor=\"#FF112233\" selectedcolor=\"FFAABBCC\" textantialias=\"true\">"
                            L"<Control/></Window>";
    {
        CPaintManagerUI detached;
        auto root = BuildText(markup, nullptr, &detached);
        ASSERT_TRUE(root);
        EXPECT_EQ(0, detached.GetInitSize().cx) << "no paint window: window attributes are ignored";
    }
    // The detached manager and its tree are gone before the window is created, because the block
    // above closes first.
    CUiTestWindow window;
    ASSERT_NE(nullptr, window.CreateHidden(100, 100));
    auto root = BuildText(markup, nullptr, &window.Manager());
    ASSERT_TRUE(root);
    CPaintManagerUI& pm = window.Manager();
    EXPECT_EQ(320, pm.GetInitSize().cx);
    EXPECT_EQ(240, pm.GetInitSize().cy);
    EXPECT_EQ(28, pm.GetCaptionRect().bottom);
    EXPECT_EQ(100, pm.GetMinInfo().cx);
    EXPECT_EQ(700, pm.GetMaxInfo().cy);
    EXPECT_EQ(4, pm.GetRoundCorner().cx);
    EXPECT_EQ(3, pm.GetSizeBox().left);
    EXPECT_TRUE(pm.IsShowUpdateRect());
    EXPECT_EQ(200, pm.GetTransparent());
    // The "#" prefix is accepted, and the alpha byte is kept.
    EXPECT_EQ(0xFF112233u, pm.GetDefaultFontColor());
}

// The callback is asked about "Nothing" and the lower-case "verticallayout"; both get null, so
// each is skipped with its subtree. That is why the Control inside Nothing is never asked about
// and outer has one child.
TEST(DialogBuilder, CallbackUnknownElementsAndConfigurationOrder)
{
    // Reset, because earlier tests also change the counter.
    g_liveControls = 0;
    CCallback callback;
    {
        auto root = BuildText(L"<Window><Counted name=\"outer\"><Counted name=\"inner\"/><Nothing><Control/></Nothing>"
                              L"<verticallayout/></Counted></Window>",
                              &callback);
        ASSERT_TRUE(root);
        auto* outer = static_cast<CContainerUI*>(root->GetInterface(L"Container"));
        ASSERT_EQ(1, outer->GetCount()) << "unknown elements and their subtrees are skipped";
        EXPECT_EQ((std::vector<std::wstring>{L"Counted", L"Counted", L"Nothing", L"verticallayout"}), callback.asked)
            << "a name differing in case goes to the callback";
        EXPECT_EQ((std::vector<std::wstring>{L"inner", L"outer"}), callback.configured)
            << "children are configured before their parent";
        ASSERT_EQ(1u, callback.completed.size());
        EXPECT_EQ(root.get(), callback.completed[0]);
    }
    EXPECT_EQ(0, g_liveControls);
}

// For each input, the test expects a null root, no surviving counted control, and no
// OnBuildComplete call. The inputs are unparseable markup, a Window with no controls, only an
// unknown element, empty text, and a file name that does not exist.
TEST(DialogBuilder, MalformedLayoutsBuildNothingAndLeakNothing)
{
    const wchar_t* cases[] = {
        L"<Window><Counted><Counted></Window>", // does not parse
        L"<Window></Window>",                   // nothing that makes a control
        L"<Window><Unknown/></Window>",
        L"",
        L"no-such-layout-file.xml",
    };
    for (const wchar_t* markup : cases)
    {
        g_liveControls = 0;
        CCallback callback;
        // The label converts each wide character to a narrow one, which is enough for these ASCII
        // inputs.
        EXPECT_FALSE(BuildText(markup, &callback)) << std::string(markup, markup + wcslen(markup));
        EXPECT_EQ(0, g_liveControls);
        EXPECT_TRUE(callback.completed.empty());
    }

    // Children written inside a control that is not a container are deleted, not leaked.
    g_liveControls = 0;
    // This callback is shared by both blocks below; its vectors keep growing but are not checked.
    CCallback callback;
    {
        // Only the outer Leaf survives (count 1); the two nested leaves are deleted during the
        // build.
        auto root = BuildText(L"<Window><Leaf><Leaf/><Leaf/></Leaf></Window>", &callback);
        ASSERT_TRUE(root);
        EXPECT_EQ(1, g_liveControls);
    }
    EXPECT_EQ(0, g_liveControls);

    // Without a parent only the first top-level control has an owner; the others are not leaked.
    g_liveControls = 0;
    {
        // The first of the three top-level leaves becomes the root; the other two are deleted,
        // leaving a count of 1.
        auto root = BuildText(L"<Window><Leaf/><Leaf/><Leaf/></Window>", &callback);
        ASSERT_TRUE(root);
        EXPECT_EQ(1, g_liveControls);
    }
    EXPECT_EQ(0, g_liveControls);
}

TEST(DialogBuilder, IncludesFromResources)
{
    CQuarnResources quarn;
    ASSERT_TRUE(quarn.Loaded());
    CCallback callback;

    // A count of 3 builds the included source three times into the same parent. Each build adds
    // one "included" control and one unnamed control, after the parent's own "before".
    auto counted = BuildResource(QUARN_TEST_UIKIT_INCLUDE_COUNT, &callback);
    ASSERT_TRUE(counted);
    EXPECT_EQ((std::vector<std::wstring>{L"before", L"included", L"", L"included", L"", L"included", L""}),
              Names(*counted))
        << "count 3 builds the source three times into the same parent";
    // 4 = the outer build plus the three included builds.
    EXPECT_EQ(4u, callback.completed.size()) << "each nested build completes on its own";

    auto nested = BuildResource(QUARN_TEST_UIKIT_INCLUDE_NESTED);
    ASSERT_TRUE(nested);
    ASSERT_EQ(1, nested->GetCount());
    auto* inner = static_cast<CContainerUI*>(nested->GetItemAt(0)->GetInterface(L"Container"));
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ(7, inner->GetCount());

    // Only the including layout's own child remains.
    auto missing = BuildResource(QUARN_TEST_UIKIT_INCLUDE_MISSING);
    ASSERT_TRUE(missing);
    EXPECT_EQ(1, missing->GetCount()) << "a missing source adds nothing";
}

// A layout that includes itself gets one child and one ERROR entry. Layout A including B, which
// includes A again, yields children "a" and "b" and a second entry. g_errors is not cleared
// between the two builds, so the expected count is cumulative.
TEST(DialogBuilder, SelfAndCyclicIncludesAreRefusedWithALoggedError)
{
    CQuarnResources quarn;
    ASSERT_TRUE(quarn.Loaded());
    g_errors.clear();
    const LogSink old = SetLogSink(RecordErrors);
    auto self = BuildResource(QUARN_TEST_UIKIT_INCLUDE_SELF);
    ASSERT_TRUE(self);
    EXPECT_EQ(1, self->GetCount());
    EXPECT_EQ(1u, g_errors.size());

    auto cycle = BuildResource(QUARN_TEST_UIKIT_INCLUDE_CYCLE_A);
    ASSERT_TRUE(cycle);
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b"}), Names(*cycle)) << "the second layout is included once";
    EXPECT_EQ(2u, g_errors.size());
    SetLogSink(old);
}

// Each case creates a real popup window whose WM_CREATE builds the markup. The test expects the
// built flag and the manager's root to agree, and counts "Failed to parse XML" entries; an
// unknown-only layout and a missing file report that failure too.
TEST(WindowLayout, ABuiltLayoutIsAttachedAndAFailedOneIsReportedWithNothingAttached)
{
    struct Case
    {
        const wchar_t* markup;
        bool built;
        size_t failures; // "Failed to parse XML" logged
    };
    const Case cases[] = {
        {L"<Window><VerticalLayout name=\"box\"><HorizontalLayout name=\"row\"/></VerticalLayout></Window>",
         true, 0},
        {L"<Window><VerticalLayout><HorizontalLayout></Window>", false, 1},
        {L"<Window><Unknown/></Window>", false, 1},
        {L"no-such-layout-file.xml", false, 1},
    };
    for (const Case& c : cases)
    {
        const std::string label(c.markup, c.markup + wcslen(c.markup));
        g_errors.clear();
        // The sink is installed only around Create, because the build runs inside Create's
        // WM_CREATE.
        const LogSink old = SetLogSink(RecordErrors);
        CLayoutWindow window(c.markup);
        ASSERT_TRUE(window.Create(nullptr, L"layout", WS_POPUP, 0, 0, 0, 120, 80)) << label;
        SetLogSink(old);
        EXPECT_EQ(c.built, window.built) << label;
        EXPECT_EQ(c.built, window.Manager().GetRoot() != nullptr) << label;
        const size_t failures = std::count_if(g_errors.begin(), g_errors.end(), [](const std::wstring& e) {
            return e.find(L"Failed to parse XML") != std::wstring::npos;
        });
        EXPECT_EQ(c.failures, failures) << label;
        // Failed cases have no tree to search.
        if (!c.built)
            continue;
        // FindControlAs finds a control only when both the name and the type match: "box" asked
        // for as a horizontal layout gives null.
        EXPECT_NE(nullptr, FindControlAs<CVerticalLayoutUI>(window.Manager(), L"box")) << label;
        EXPECT_NE(nullptr, FindControlAs<CHorizontalLayoutUI>(window.Manager(), L"row")) << label;
        EXPECT_EQ(nullptr, FindControlAs<CHorizontalLayoutUI>(window.Manager(), L"box")) << "another kind";
        EXPECT_EQ(nullptr, FindControlAs<CVerticalLayoutUI>(window.Manager(), L"missing"));
        // The window's notifier hears the tree.
        window.Manager().SendNotify(window.Manager().GetRoot(), UiNotify::kClick);
        EXPECT_EQ(1, window.notifications);
    }
}
