// Tile, tab, child and flowing layouts: columns and rows of tiles, tab selection and removal, a child
// layout built from a second resource, child layouts that lead back to their own layout, and the flow
// of children into lines with its estimated height.

#include "testing/Scratch.h"
#include "testing/UiTestWindow.h"
#include "testing/quarn/QuarnTestIds.h"
#include "uitoolkit/core/DialogBuilder.h"
#include "uitoolkit/core/GridLayouts.h"
#include "uitoolkit/core/ScrollBarUI.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace UiKit;
using testing_support::CScaleGuard;
using testing_support::CUiTestWindow;

namespace
{

// Wraps the markup in a Window element, builds it from that text, and casts the root to T; a
// failed build gives an empty pointer.
template <class T> std::unique_ptr<T> Build(const wchar_t* markup, CPaintManagerUI* manager = nullptr)
{
    CDialogBuilder builder;
    const std::wstring document = std::wstring(L"<Window>") + markup + L"</Window>";
    return std::unique_ptr<T>(static_cast<T*>(builder.Create(document.c_str(), nullptr, nullptr, manager)));
}

// The laid-out rectangle of the container's i-th child.
RECT Pos(CContainerUI& c, int i)
{
    return c.GetItemAt(i)->GetPos();
}

// A tree as its class names without "UI", children in brackets: "VerticalLayout(Control,Control)".
std::wstring Shape(CControlUI* control)
{
    std::wstring shape = control->GetClass();
    // Drops the last two characters, so "VerticalLayoutUI" becomes "VerticalLayout"; every class
    // passed in must end in "UI".
    shape.resize(shape.size() - 2);
    auto* container = static_cast<CContainerUI*>(control->GetInterface(L"Container"));
    if (!container)
        container = static_cast<CChildLayoutUI*>(control->GetInterface(L"ChildLayout"));
    // Leaves and empty containers print as just their name.
    if (!container || container->GetCount() == 0)
        return shape;
    shape += L"(";
    for (int i = 0; i < container->GetCount(); ++i)
        shape += (i ? L"," : L"") + Shape(container->GetItemAt(i));
    return shape + L")";
}

} // namespace

TEST(TileLayout, ColumnsFromTheItemWidthAndRowsOfTheTallestTile)
{
    // Each expectation goes through CHighDpi::ToPixel, so the same checks hold at both 100 and 150
    // percent.
    for (UINT scale : {100u, 150u})
    {
        CScaleGuard guard(scale);
        auto tiles = Build<CTileLayoutUI>(L"<TileLayout itemsize=\"100,80\"><Control height=\"30\"/>"
                                          L"<Control height=\"50\" width=\"40\"/><Control/>"
                                          L"<Control height=\"20\"/><Control height=\"60\"/></TileLayout>");
        ASSERT_TRUE(tiles);
        const int px = CHighDpi::ToPixel(100);
        // The layout is three item widths wide, which gives three columns of 100.
        tiles->SetPos(RECT{0, 0, 3 * px, 10 * px}, true);
        EXPECT_EQ(3, tiles->GetColumns()) << scale;
        EXPECT_EQ(0, Pos(*tiles, 0).left);
        // The first tile keeps its own height of 30 at the top of the first cell.
        EXPECT_EQ(CHighDpi::ToPixel(30), Pos(*tiles, 0).bottom);
        // The 40-wide tile is centred in the second cell.
        EXPECT_EQ(px + (px - CHighDpi::ToPixel(40)) / 2, Pos(*tiles, 1).left) << scale;
        // A tile without a height takes the row's height: that of the tallest tile of the row.
        EXPECT_EQ(CHighDpi::ToPixel(50), Pos(*tiles, 2).bottom - Pos(*tiles, 2).top) << scale;
        // The second row starts below the first row's tallest tile.
        EXPECT_EQ(CHighDpi::ToPixel(50), Pos(*tiles, 3).top);
        // The fifth tile is the second cell of the second row.
        EXPECT_EQ(px, Pos(*tiles, 4).left);
        // The second row starts at 50, so a tile 60 high ends at 110.
        EXPECT_EQ(CHighDpi::ToPixel(110), Pos(*tiles, 4).bottom);

        // An item width of 400 exceeds the layout's width of 300.
        tiles->SetItemSize(SIZE{400, 80});
        tiles->SetPos(RECT{0, 0, 3 * px, 10 * px}, true);
        EXPECT_EQ(1, tiles->GetColumns()) << "an item wider than the layout gives one column";
    }
    CTileLayoutUI plain;
    // A column count of zero reads back as one.
    plain.SetColumns(0);
    EXPECT_EQ(1, plain.GetColumns());
    EXPECT_EQ(static_cast<UINT>(CTRLFLAG_TABSTOP), plain.GetControlFlags());
}

TEST(TabLayout, SelectionShowsOneChildAndNotifies)
{
    CScaleGuard guard(100);
    CUiTestWindow window;
    ASSERT_NE(nullptr, window.CreateHidden(200, 100));
    // Released from the unique_ptr so the pointer does not delete the tree when it goes out of
    // scope after it is attached.
    auto* tabs = Build<CTabLayoutUI>(L"<TabLayout inset=\"5,5,5,5\"><Control name=\"a\"/><Control name=\"b\"/>"
                                     L"<Control name=\"c\" height=\"20\"/></TabLayout>",
                                     &window.Manager())
                     .release();
    ASSERT_NE(nullptr, tabs);
    ASSERT_TRUE(window.Attach(tabs));
    tabs->SetPos(RECT{0, 0, 200, 100}, true);
    EXPECT_EQ(0, tabs->GetCurSel());
    EXPECT_TRUE(tabs->GetItemAt(0)->IsVisible());
    EXPECT_FALSE(tabs->GetItemAt(1)->IsVisible());
    EXPECT_FALSE(tabs->GetItemAt(2)->IsVisible());
    // An inset of 5 puts the right edge at 195 in a layout 200 wide.
    EXPECT_EQ(195, Pos(*tabs, 0).right);

    ASSERT_TRUE(tabs->SelectItem(2));
    EXPECT_FALSE(tabs->GetItemAt(0)->IsVisible());
    EXPECT_TRUE(tabs->GetItemAt(2)->IsVisible());
    // The top inset of 5 plus the child's height of 20 gives a bottom of 25.
    EXPECT_EQ(25, Pos(*tabs, 2).bottom) << "the selected child at the top-left with its own height";
    ASSERT_EQ(1u, window.Count(L"tabselect"));
    // wParam carries the new index, 2, and lParam the old one, 0.
    EXPECT_EQ(2u, window.Notifications().back().wParam);
    EXPECT_EQ(0, static_cast<int>(window.Notifications().back().lParam));
    EXPECT_TRUE(tabs->SelectItem(2));
    EXPECT_EQ(1u, window.Count(L"tabselect")) << "selecting the selection again sends nothing";
    // Index 3 is out of range with three children.
    EXPECT_FALSE(tabs->SelectItem(3));

    ASSERT_TRUE(tabs->Remove(tabs->GetItemAt(2)));
    EXPECT_EQ(0, tabs->GetCurSel()) << "removing the selection selects the first remaining child";
    EXPECT_TRUE(tabs->GetItemAt(0)->IsVisible());
    tabs->SelectItem(1);
    tabs->Remove(tabs->GetItemAt(0));
    // With child 0 removed, the selection at index 1 becomes index 0.
    EXPECT_EQ(0, tabs->GetCurSel()) << "removing a child before the selection moves it down";
    tabs->RemoveAll();
    // With no children left, the selection is -1.
    EXPECT_EQ(-1, tabs->GetCurSel());
}

TEST(ChildLayout, BuildsItsTreeFromAnotherLayout)
{
    CScaleGuard guard(100);
    CUiTestWindow window;
    ASSERT_NE(nullptr, window.CreateHidden(200, 100));
    // Each xmlfile attribute holds escaped layout text. "empty" has no attribute, "broken" names
    // an element the builder does not know, and "good" holds a row of two controls.
    auto* root = Build<CContainerUI>(
                     L"<VerticalLayout><ChildLayout name=\"empty\"/>"
                     L"<ChildLayout name=\"broken\" xmlfile=\"&lt;Window&gt;&lt;Nothing/&gt;&lt;/Window&gt;\"/>"
                     L"<ChildLayout name=\"good\" xmlfile=\"&lt;Window&gt;&lt;HorizontalLayout&gt;&lt;Control/&gt;"
                     L"&lt;Control/&gt;&lt;/HorizontalLayout&gt;&lt;/Window&gt;\"/></VerticalLayout>",
                     &window.Manager())
                     .release();
    ASSERT_NE(nullptr, root);
    ASSERT_TRUE(window.Attach(root));
    auto* empty = static_cast<CChildLayoutUI*>(root->GetItemAt(0));
    auto* broken = static_cast<CChildLayoutUI*>(root->GetItemAt(1));
    auto* good = static_cast<CChildLayoutUI*>(root->GetItemAt(2));
    EXPECT_EQ(0, empty->GetCount());
    EXPECT_EQ(0, broken->GetCount());
    ASSERT_EQ(1, good->GetCount());
    EXPECT_EQ(nullptr, good->GetInterface(L"Container")) << "a child layout does not answer as a container";
    auto* inner = static_cast<CContainerUI*>(good->GetItemAt(0)->GetInterface(L"Container"));
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ(2, inner->GetCount());
    root->SetPos(RECT{0, 0, 200, 90}, true);
    // Two controls share the 200-pixel width, so the first ends at 100.
    EXPECT_EQ(100, inner->GetItemAt(0)->GetPos().right);
    EXPECT_EQ(60, inner->GetItemAt(0)->GetPos().top) << "the third of three stretch rows";
}

// A layout that leads back to itself through child layouts (or an include) is refused where it would
// be built the second time; the same layout used side by side, or by an include beside a child layout,
// is no circle and is built each time.
TEST(ChildLayout, ALayoutLeadingBackToItselfIsRefusedAtOnceAndOneUsedTwiceIsBuiltTwice)
{
    // Pairs of a file name and the bytes to write to it.
    typedef std::vector<std::pair<std::wstring, std::string>> TFiles;
    const std::string cell = "<Window><VerticalLayout><Control/><Control/></VerticalLayout></Window>";
    // Each case writes its files, builds the first one and compares the tree's shape. A child
    // layout that would lead back stays empty, which is where the circle shows as a bare
    // ChildLayout.
    const struct
    {
        const char* name;
        TFiles files; // the first is the window's layout
        const wchar_t* shape;
    } cases[] = {
        {"naming its own file",
         {{L"self.xml", "<Window><VerticalLayout><ChildLayout xmlfile=\"self.xml\"/></VerticalLayout></Window>"}},
         L"VerticalLayout(ChildLayout)"},
        {"naming its own file otherwise spelled",
         {{L"self.xml", "<Window><VerticalLayout><ChildLayout xmlfile=\".\\SELF.XML\"/></VerticalLayout></Window>"}},
         L"VerticalLayout(ChildLayout)"},
        {"two naming each other",
         {{L"ping.xml", "<Window><VerticalLayout><ChildLayout xmlfile=\"pong.xml\"/></VerticalLayout></Window>"},
          {L"pong.xml", "<Window><HorizontalLayout><ChildLayout xmlfile=\"ping.xml\"/></HorizontalLayout></Window>"}},
         L"VerticalLayout(ChildLayout(HorizontalLayout(ChildLayout)))"},
        {"a child layout that includes the window's layout",
         {{L"top.xml", "<Window><VerticalLayout><ChildLayout xmlfile=\"part.xml\"/></VerticalLayout></Window>"},
          {L"part.xml", "<Window><HorizontalLayout><Include source=\"top.xml\"/></HorizontalLayout></Window>"}},
         L"VerticalLayout(ChildLayout(HorizontalLayout))"},
        {"one layout twice side by side",
         {{L"main.xml", "<Window><HorizontalLayout><ChildLayout xmlfile=\"cell.xml\"/>"
                        "<ChildLayout xmlfile=\"cell.xml\"/></HorizontalLayout></Window>"},
          {L"cell.xml", cell}},
         L"HorizontalLayout(ChildLayout(VerticalLayout(Control,Control)),"
         L"ChildLayout(VerticalLayout(Control,Control)))"},
        {"one layout as a child layout and as an include",
         {{L"main.xml", "<Window><VerticalLayout><ChildLayout xmlfile=\"row.xml\"/><Include source=\"row.xml\"/>"
                        "</VerticalLayout></Window>"},
          {L"row.xml", "<Window><HorizontalLayout><ChildLayout xmlfile=\"cell.xml\"/></HorizontalLayout></Window>"},
          {L"cell.xml", cell}},
         L"VerticalLayout(ChildLayout(HorizontalLayout(ChildLayout(VerticalLayout(Control,Control)))),"
         L"HorizontalLayout(ChildLayout(VerticalLayout(Control,Control))))"},
    };
    // Restores the resource path on every exit from the test, including an ASSERT that returns
    // from inside the loop.
    struct CPathKept
    {
        const CUiString old = CPaintManagerUI::GetResourcePath();
        ~CPathKept() { CPaintManagerUI::SetResourcePath(old.GetData()); }
    } kept;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder object, so its layouts resolve against its own files.
        testing_support::CScratchFolder folder(L"uikit_child_layouts");
        for (const auto& file : c.files)
            std::ofstream(std::filesystem::path(folder.Path(file.first.c_str())), std::ios::binary) << file.second;
        // Points the resource path at the folder so that xmlfile and source names resolve there.
        CPaintManagerUI::SetResourcePath(folder.Path().c_str());
        CUiTestWindow window;
        ASSERT_NE(nullptr, window.CreateHidden(200, 100));
        CDialogBuilder builder;
        CControlUI* root = builder.Create(c.files.front().first.c_str(), nullptr, nullptr, &window.Manager());
        ASSERT_NE(nullptr, root);
        ASSERT_TRUE(window.Attach(root)); // the child layouts build here
        EXPECT_EQ(std::wstring(c.shape), Shape(root));
    }
}

TEST(EditStyleLayout, FlowsIntoLinesAndEstimatesItsHeight)
{
    CScaleGuard guard(100);
    auto flow = Build<CEditStyleLayoutUI>(L"<EditStyleLayout space=\"5\" linespace=\"4\" inset=\"2,2,2,2\">"
                                          L"<Control width=\"40\" height=\"20\"/><Control width=\"40\" height=\"20\"/>"
                                          L"<Control width=\"40\" height=\"20\"/><Control width=\"140\" height=\"20\"/>"
                                          L"</EditStyleLayout>");
    ASSERT_TRUE(flow);
    // The inset of 2 leaves 100 pixels. The first child spans 2 to 42, and the space of 5 puts the
    // second at 47, ending at 87. The third would end at 132, past 102, so it wraps to top 2 + 20
    // + 4 = 26. The 140-wide fourth child goes to 26 + 20 + 4 = 50.
    flow->SetPos(RECT{0, 0, 104, 200}, true);
    EXPECT_EQ(2, Pos(*flow, 0).left);
    EXPECT_EQ(47, Pos(*flow, 1).left);
    EXPECT_EQ(2, Pos(*flow, 2).left) << "the third child wraps";
    EXPECT_EQ(26, Pos(*flow, 2).top);
    EXPECT_EQ(50, Pos(*flow, 3).top) << "a child wider than the layout takes a line of its own";
    // Insets of 2 and 2, three lines of 20 and two line gaps of 4 give 72.
    EXPECT_EQ(2 + 2 + 3 * 20 + 2 * 4, flow->EstimateSize(SIZE{104, 0}).cy);
    flow->SetMaxHeight(50, true);
    // The maximum height caps the estimate at 50.
    EXPECT_EQ(50, flow->EstimateSize(SIZE{104, 0}).cy);
    flow->SetAutoHeight(false);
    // With automatic height off, the estimate gives 0.
    EXPECT_EQ(0, flow->EstimateSize(SIZE{104, 0}).cy);
}

TEST(EditStyleLayout, ScrollingReportsTheEnds)
{
    CScaleGuard guard(100);
    CUiTestWindow window;
    ASSERT_NE(nullptr, window.CreateHidden(100, 50));
    auto* flow = Build<CEditStyleLayoutUI>(L"<EditStyleLayout vscrollbar=\"true\">"
                                           L"<Control width=\"60\" height=\"40\"/><Control width=\"60\" height=\"40\"/>"
                                           L"</EditStyleLayout>",
                                           &window.Manager())
                     .release();
    ASSERT_NE(nullptr, flow);
    ASSERT_TRUE(window.Attach(flow));
    flow->SetPos(RECT{0, 0, 100, 50}, true);
    // The two 60-wide children cannot share a 100-wide line, so they stack to 80 pixels of content
    // in a 50-pixel view, leaving a range of 30.
    ASSERT_EQ(30, flow->GetScrollRange(true).cy);
    flow->EndDown();
    flow->HomeUp();
    flow->SetScrollPos(SIZE{0, 10}, true);
    std::vector<WPARAM> where;
    for (const auto& n : window.Notifications())
        if (n.type == L"listscroll")
        {
            where.push_back(n.wParam);
            EXPECT_EQ(flow->GetVerticalScrollBar(), n.sender);
        }
    // Exactly one listscroll comes from each of the three calls, in call order, and each is sent
    // from the vertical bar.
    EXPECT_EQ((std::vector<WPARAM>{2, 1, 3}), where);
}
