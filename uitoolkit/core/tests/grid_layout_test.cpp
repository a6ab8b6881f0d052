// Tile, tab, child and flowing layouts: columns and rows of tiles, tab selection and removal, a child
// layout built from a second resource, and the flow of children into lines with its estimated height.

#include "testing/UiTestWindow.h"
#include "testing/quarn/QuarnTestIds.h"
#include "uitoolkit/core/DialogBuilder.h"
#include "uitoolkit/core/GridLayouts.h"
#include "uitoolkit/core/ScrollBarUI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace UiKit;
using testing_support::CScaleGuard;
using testing_support::CUiTestWindow;

namespace
{

template <class T> std::unique_ptr<T> Build(const wchar_t* markup, CPaintManagerUI* manager = nullptr)
{
    CDialogBuilder builder;
    const std::wstring document = std::wstring(L"<Window>") + markup + L"</Window>";
    return std::unique_ptr<T>(static_cast<T*>(builder.Create(document.c_str(), nullptr, nullptr, manager)));
}

RECT Pos(CContainerUI& c, int i)
{
    return c.GetItemAt(i)->GetPos();
}

} // namespace

TEST(TileLayout, ColumnsFromTheItemWidthAndRowsOfTheTallestTile)
{
    for (UINT scale : {100u, 150u})
    {
        CScaleGuard guard(scale);
        auto tiles = Build<CTileLayoutUI>(L"<TileLayout itemsize=\"100,80\"><Control height=\"30\"/>"
                                          L"<Control height=\"50\" width=\"40\"/><Control/>"
                                          L"<Control height=\"20\"/><Control height=\"60\"/></TileLayout>");
        ASSERT_TRUE(tiles);
        const int px = CHighDpi::ToPixel(100);
        tiles->SetPos(RECT{0, 0, 3 * px, 10 * px}, true);
        EXPECT_EQ(3, tiles->GetColumns()) << scale;
        EXPECT_EQ(0, Pos(*tiles, 0).left);
        EXPECT_EQ(CHighDpi::ToPixel(30), Pos(*tiles, 0).bottom);
        // The 40-wide tile is centred in the second cell.
        EXPECT_EQ(px + (px - CHighDpi::ToPixel(40)) / 2, Pos(*tiles, 1).left) << scale;
        // A tile without a height takes the row's height: that of the tallest tile of the row.
        EXPECT_EQ(CHighDpi::ToPixel(50), Pos(*tiles, 2).bottom - Pos(*tiles, 2).top) << scale;
        // The second row starts below the first row's tallest tile.
        EXPECT_EQ(CHighDpi::ToPixel(50), Pos(*tiles, 3).top);
        EXPECT_EQ(px, Pos(*tiles, 4).left);
        EXPECT_EQ(CHighDpi::ToPixel(110), Pos(*tiles, 4).bottom);

        tiles->SetItemSize(SIZE{400, 80});
        tiles->SetPos(RECT{0, 0, 3 * px, 10 * px}, true);
        EXPECT_EQ(1, tiles->GetColumns()) << "an item wider than the layout gives one column";
    }
    CTileLayoutUI plain;
    plain.SetColumns(0);
    EXPECT_EQ(1, plain.GetColumns());
    EXPECT_EQ(static_cast<UINT>(CTRLFLAG_TABSTOP), plain.GetControlFlags());
}

TEST(TabLayout, SelectionShowsOneChildAndNotifies)
{
    CScaleGuard guard(100);
    CUiTestWindow window;
    ASSERT_NE(nullptr, window.CreateHidden(200, 100));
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
    EXPECT_EQ(195, Pos(*tabs, 0).right);

    ASSERT_TRUE(tabs->SelectItem(2));
    EXPECT_FALSE(tabs->GetItemAt(0)->IsVisible());
    EXPECT_TRUE(tabs->GetItemAt(2)->IsVisible());
    EXPECT_EQ(25, Pos(*tabs, 2).bottom) << "the selected child at the top-left with its own height";
    ASSERT_EQ(1u, window.Count(L"tabselect"));
    EXPECT_EQ(2u, window.Notifications().back().wParam);
    EXPECT_EQ(0, static_cast<int>(window.Notifications().back().lParam));
    EXPECT_TRUE(tabs->SelectItem(2));
    EXPECT_EQ(1u, window.Count(L"tabselect")) << "selecting the selection again sends nothing";
    EXPECT_FALSE(tabs->SelectItem(3));

    ASSERT_TRUE(tabs->Remove(tabs->GetItemAt(2)));
    EXPECT_EQ(0, tabs->GetCurSel()) << "removing the selection selects the first remaining child";
    EXPECT_TRUE(tabs->GetItemAt(0)->IsVisible());
    tabs->SelectItem(1);
    tabs->Remove(tabs->GetItemAt(0));
    EXPECT_EQ(0, tabs->GetCurSel()) << "removing a child before the selection moves it down";
    tabs->RemoveAll();
    EXPECT_EQ(-1, tabs->GetCurSel());
}

TEST(ChildLayout, BuildsItsTreeFromAnotherLayout)
{
    CScaleGuard guard(100);
    CUiTestWindow window;
    ASSERT_NE(nullptr, window.CreateHidden(200, 100));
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
    EXPECT_EQ(100, inner->GetItemAt(0)->GetPos().right);
    EXPECT_EQ(60, inner->GetItemAt(0)->GetPos().top) << "the third of three stretch rows";
}

TEST(EditStyleLayout, FlowsIntoLinesAndEstimatesItsHeight)
{
    CScaleGuard guard(100);
    auto flow = Build<CEditStyleLayoutUI>(L"<EditStyleLayout space=\"5\" linespace=\"4\" inset=\"2,2,2,2\">"
                                          L"<Control width=\"40\" height=\"20\"/><Control width=\"40\" height=\"20\"/>"
                                          L"<Control width=\"40\" height=\"20\"/><Control width=\"140\" height=\"20\"/>"
                                          L"</EditStyleLayout>");
    ASSERT_TRUE(flow);
    flow->SetPos(RECT{0, 0, 104, 200}, true);
    EXPECT_EQ(2, Pos(*flow, 0).left);
    EXPECT_EQ(47, Pos(*flow, 1).left);
    EXPECT_EQ(2, Pos(*flow, 2).left) << "the third child wraps";
    EXPECT_EQ(26, Pos(*flow, 2).top);
    EXPECT_EQ(50, Pos(*flow, 3).top) << "a child wider than the layout takes a line of its own";
    EXPECT_EQ(2 + 2 + 3 * 20 + 2 * 4, flow->EstimateSize(SIZE{104, 0}).cy);
    flow->SetMaxHeight(50, true);
    EXPECT_EQ(50, flow->EstimateSize(SIZE{104, 0}).cy);
    flow->SetAutoHeight(false);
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
    EXPECT_EQ((std::vector<WPARAM>{2, 1, 3}), where);
}
