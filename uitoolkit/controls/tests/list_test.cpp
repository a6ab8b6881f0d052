// Lists: structure, single selection by code, mouse, keyboard and wheel, row changes, scrolling and the
// notifications a list's window receives.

#include "testing/UiTestWindow.h"
#include "uitoolkit/controls/tests/MarkupWindow.h"
#include "uitoolkit/controls/ListContainerElementUI.h"
#include "uitoolkit/controls/ListElementUI.h"
#include "uitoolkit/controls/ListHeaderUI.h"
#include "uitoolkit/controls/ListUI.h"
#include "uitoolkit/core/ScrollBarUI.h"
#include "uitoolkit/core/UiClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace UiKit;
using testing_support::CScaleGuard;
using testing_support::CUiTestWindow;

namespace
{

using controls_test::At;

// Matches the height="20" that ListMarkup gives every row, so a list of 30 rows in a view 100 high
// has a vertical range of 30 * 20 - 100 = 500.
const int kRowHeight = 20;

// Markup of a list of `count` rows 20 high; `states` marks rows: 'd' disabled, 'h' hidden, '.' plain.
std::wstring ListMarkup(int count, const std::wstring& states = L"", const std::wstring& listAttributes = L"")
{
    // The header is hidden, so rows start at the top of the list's area. listAttributes goes into
    // the List tag unchanged, so a caller can add for example vscrollbar or scrollselect.
    std::wstring xml = L"<Window><VerticalLayout><List name=\"list\" header=\"hidden\" " + listAttributes + L">";
    for (int i = 0; i < count; ++i)
    {
        // Rows past the end of `states` are plain: ListMarkup(5, L"..d") gives rows 2 disabled and
        // rows 3 and 4 plain.
        const wchar_t state = i < static_cast<int>(states.size()) ? states[i] : L'.';
        // Each row's text is "row " and its index, so row 3 reads "row 3".
        xml += L"<ListLabelElement height=\"20\" text=\"row " + std::to_wstring(i) + L"\"";
        if (state == L'd')
            xml += L" enabled=\"false\"";
        if (state == L'h')
            xml += L" visible=\"false\"";
        xml += L" />";
    }
    return xml + L"</List></VerticalLayout></Window>";
}

// Each test calls Build before anything else; `list` stays null until then.
class ListTest : public ::testing::Test
{
protected:
    // The window is 200 wide. The default height of 200 shows ten rows of 20. Tests that scroll
    // pass 100, which shows five rows.
    void Build(int count, const std::wstring& states = L"", const std::wstring& attributes = L"",
               int height = 200)
    {
        ASSERT_NE(nullptr, window.CreateShown(200, height));
        ASSERT_NE(nullptr, controls_test::BuildInto(window, ListMarkup(count, states, attributes)));
        // The markup names its List element "list", so the control found under that name is the
        // list.
        list = static_cast<CListUI*>(window.Manager().FindControl(L"list"));
        ASSERT_NE(nullptr, list);
    }

    // Reaches the row's list-item interface through GetInterface("ListItem"), which is how the
    // tests read a row's index and selected state.
    IListItemUI* Row(int i) { return static_cast<IListItemUI*>(list->GetItemAt(i)->GetInterface(L"ListItem")); }
    // The key goes to the window, so the manager hands it to whichever control has focus; a list
    // that is not focused does not get it this way.
    void Key(WPARAM key) { window.SendMessage(WM_KEYDOWN, key, 0); }
    // `keys` is added to both the press and the release, so a click can be made with Ctrl or Shift
    // held down.
    void Click(POINT pt, WPARAM keys = 0)
    {
        // The move comes first so the manager knows the control under the point before the button
        // goes down.
        window.SendMessage(WM_MOUSEMOVE, 0, At(pt.x, pt.y));
        window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, At(pt.x, pt.y));
        window.SendMessage(WM_LBUTTONUP, keys, At(pt.x, pt.y));
    }
    // Uses the row's laid-out position, so it is only meaningful after Build has shown and laid
    // out the window. A row at 20..40 gives y = 30.
    POINT RowPoint(int i)
    {
        const RECT& rc = list->GetItemAt(i)->GetPos();
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }
    void Wheel(bool down)
    {
        POINT pt = {100, 50};
        ::ClientToScreen(window.GetHWND(), &pt);
        // WM_MOUSEWHEEL carries screen coordinates, so the point was turned into screen
        // coordinates above. The delta of one notch goes in the high word of wParam, negative for
        // down.
        window.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, down ? -WHEEL_DELTA : WHEEL_DELTA), At(pt.x, pt.y));
    }
    // Keeps the wParam and lParam of each "itemselect" in the order they were sent, ignoring every
    // other notification type.
    std::vector<std::pair<WPARAM, LPARAM>> ItemSelects()
    {
        std::vector<std::pair<WPARAM, LPARAM>> selects;
        for (const auto& n : window.Notifications())
            if (n.type == L"itemselect")
                selects.emplace_back(n.wParam, n.lParam);
        return selects;
    }

    // Declared before `window`, so the scale is set before the window is built and restored only
    // after it is destroyed.
    CScaleGuard guard{100};
    CUiTestWindow window;
    CListUI* list = nullptr;
};

} // namespace

TEST(ListStructure, HeaderAndBodyAreTheListsTwoChildren)
{
    CListUI list;
    EXPECT_EQ(std::wstring(L"ListUI"), list.GetClass());
    EXPECT_EQ(&list, list.GetInterface(L"List"));
    EXPECT_EQ(static_cast<IListUI*>(&list), list.GetInterface(L"IList"));
    EXPECT_EQ(static_cast<IListUI*>(&list), list.GetInterface(L"IListOwner"));
    EXPECT_EQ(UINT(CTRLFLAG_TABSTOP), list.GetControlFlags());
    EXPECT_EQ(0, list.GetCount());
    // A fresh list has no rows, yet its header already sits at child index 0.
    EXPECT_EQ(0, list.GetItemIndex(list.GetHeader()));
    EXPECT_EQ(-1, list.GetCurSel());
    const TListInfoUI* info = list.GetListInfo();
    // These are the defaults of a list that no attribute has touched.
    EXPECT_EQ(UINT(DT_VCENTER), info->uTextStyle);
    EXPECT_EQ(0xFFC1E3FFu, info->dwSelectedBkColor);
    EXPECT_EQ(0xFFE9F5FFu, info->dwHotBkColor);
    EXPECT_EQ(0xFFCCCCCCu, info->dwDisabledTextColor);
    EXPECT_EQ(UILIST_USAGE_LIST, info->nUsage);

    // An empty default header gives way to a new one; a header with items stays the list's header.
    auto* first = new CListHeaderUI;
    // The default header is empty, so the new header takes its place and becomes the list's
    // header.
    ASSERT_TRUE(list.Add(first));
    EXPECT_EQ(first, list.GetHeader());
    // A header item added to the list goes into the current header, and the column count follows
    // it, here 1.
    ASSERT_TRUE(list.Add(new CListHeaderItemUI));
    EXPECT_EQ(1, first->GetCount());
    EXPECT_EQ(1, info->nColumns);
    auto* second = new CListHeaderUI;
    // `first` already has an item, so it stays the header. `second` is placed at index 0, which
    // pushes `first` to index 1.
    ASSERT_TRUE(list.Add(second));
    EXPECT_EQ(first, list.GetHeader());
    EXPECT_EQ(0, list.GetItemIndex(second));
    EXPECT_EQ(1, list.GetItemIndex(first));

    // Removing the list's own header leaves an empty one in its place.
    ASSERT_TRUE(list.Remove(first));
    // Removing the header leaves the list with an empty header, so GetHeader never returns null
    // here and the column count falls back to 0.
    ASSERT_NE(nullptr, list.GetHeader());
    EXPECT_NE(first, list.GetHeader());
    EXPECT_EQ(0, list.GetHeader()->GetCount());
    EXPECT_EQ(0, list.GetListInfo()->nColumns);
}

TEST(ListStructure, AtMostThirtyTwoColumns)
{
    CListUI list;
    for (int i = 0; i < 40; ++i)
        list.Add(new CListHeaderItemUI);
    // The header keeps all 40 items, but the column count stops at UILIST_MAX_COLUMNS.
    EXPECT_EQ(40, list.GetHeader()->GetCount());
    EXPECT_EQ(UILIST_MAX_COLUMNS, list.GetListInfo()->nColumns);
}

TEST(ListStructure, ItemAttributesFillTheSettings)
{
    CListUI list;
    list.ApplyAttributeList(L"itemalign=\"right\" itemendellipsis=\"true\" itemtextpadding=\"1,2,3,4\" "
                            L"itemtextcolor=\"#FF010203\" itemhotbkcolor=\"FF00FF00\" itemaltbk=\"true\" "
                            L"itemshowhtml=\"true\" itemfont=\"2\" scrollselect=\"true\" itemhotimage=\"h.png\" "
                            L"itemlinecolor=\"#FF0000FF\" multiexpanding=\"true\" header=\"hidden\"");
    const TListInfoUI* info = list.GetListInfo();
    // DT_VCENTER, the default, is kept. itemalign adds DT_RIGHT and itemendellipsis adds
    // DT_END_ELLIPSIS.
    EXPECT_EQ(UINT(DT_VCENTER | DT_RIGHT | DT_END_ELLIPSIS), info->uTextStyle);
    // The padding "1,2,3,4" is read as left, top, right, bottom, so top is 2 and bottom is 4.
    EXPECT_EQ(2, info->rcTextPadding.top);
    EXPECT_EQ(4, info->rcTextPadding.bottom);
    // Colours are read with or without the leading '#': "#FF010203" and "FF00FF00" both parse.
    EXPECT_EQ(0xFF010203u, info->dwTextColor);
    EXPECT_EQ(0xFF00FF00u, info->dwHotBkColor);
    EXPECT_TRUE(info->bAlternateBk);
    EXPECT_TRUE(info->bShowHtml);
    EXPECT_TRUE(info->bMultiExpandable);
    EXPECT_EQ(2, info->nFont);
    EXPECT_EQ(std::wstring(L"h.png"), list.GetHotItemImage());
    EXPECT_EQ(0xFF0000FFu, list.GetItemLineColor());
    EXPECT_TRUE(list.GetScrollSelect());
    EXPECT_FALSE(list.GetHeader()->IsVisible());
    // The value holds two words. The DT_RIGHT set earlier is gone afterwards, so a new alignment
    // replaces the old one rather than adding to it.
    list.ApplyAttributeList(L"itemalign=\"center left\"");
    EXPECT_EQ(UINT(DT_CENTER), info->uTextStyle & (DT_CENTER | DT_RIGHT)); // left first, then center
}

// SelectItem on rows of the states "..dh." from a given selection.
TEST_F(ListTest, SelectItemTable)
{
    // Rows 0, 1 and 4 can be selected; row 2 is disabled and row 3 is hidden.
    Build(5, L"..dh.");
    struct Case
    {
        int from;
        int index;
        bool result;
        int selection;
    };
    // Each case gives the start selection, the index passed, SelectItem's result and the selection
    // expected after. Selecting the row that is already selected returns true. A disabled, hidden
    // or out-of-range index, -1 included, returns false and leaves nothing selected.
    const Case cases[] = {
        {-1, 1, true, 1}, {1, 1, true, 1},   {1, 4, true, 4},   {1, 2, false, -1}, // disabled: cleared, kept so
        {1, 3, false, -1}, {1, -1, false, -1}, {1, 5, false, -1}, {-1, 0, true, 0},
    };
    for (const Case& c : cases)
    {
        // Sets the starting state of the case; -1 clears the selection.
        list->SelectItem(c.from);
        ASSERT_EQ(c.from, list->GetCurSel());
        EXPECT_EQ(c.result, list->SelectItem(c.index)) << c.from << " -> " << c.index;
        EXPECT_EQ(c.selection, list->GetCurSel()) << c.from << " -> " << c.index;
        // At most one row reports itself selected, and it is the one GetCurSel names.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(i == c.selection, Row(i)->IsSelected()) << "row " << i;
    }
}

TEST_F(ListTest, ItemSelectCarriesNewAndPreviousIndex)
{
    Build(4);
    // Selecting the row that is already selected sends nothing, so only two "itemselect" are
    // recorded.
    list->SelectItem(1);
    list->SelectItem(1);
    list->SelectItem(3);
    // wParam is the new index and lParam the previous one; the first selection has -1 as its
    // previous index.
    const std::vector<std::pair<WPARAM, LPARAM>> expected = {{1, -1}, {3, 1}};
    EXPECT_EQ(expected, ItemSelects());
    // The list sends "itemselect" itself, not the row.
    EXPECT_EQ(list, window.Notifications().back().sender);
}

TEST_F(ListTest, ClickSelectsOneRowWhateverTheKeys)
{
    Build(4);
    Click(RowPoint(1));
    EXPECT_EQ(1, list->GetCurSel());
    // The row reports the click first, then the list reports the selection.
    const std::vector<std::wstring> order = {L"itemclick", L"itemselect"};
    auto types = window.NotificationTypes();
    // Drops every type but these two, so the mouse and focus notifications do not affect the order
    // checked.
    types.erase(std::remove_if(types.begin(), types.end(),
                               [](const std::wstring& t) { return t != L"itemclick" && t != L"itemselect"; }),
                types.end());
    EXPECT_EQ(order, types);
    for (const auto& n : window.Notifications())
    {
        if (n.type == L"itemclick")
        {
            EXPECT_EQ(list->GetItemAt(1), n.sender);
        }
    }

    // Ctrl and Shift do not extend the selection: after both clicks only row 3 is selected.
    Click(RowPoint(2), MK_CONTROL);
    Click(RowPoint(3), MK_SHIFT);
    EXPECT_EQ(3, list->GetCurSel());
    int selected = 0;
    for (int i = 0; i < 4; ++i)
        selected += Row(i)->IsSelected() ? 1 : 0;
    EXPECT_EQ(1, selected);
}

TEST_F(ListTest, DoubleClickActivatesAndDisabledRowsIgnoreTheMouse)
{
    Build(3, L"..d");
    const POINT pt = RowPoint(0);
    // Press, release, double click and release, as the system sends them for a double click. The
    // double click gives no second "itemclick" and no second "itemselect", only one
    // "itemactivate", sent last.
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(pt.x, pt.y));
    window.SendMessage(WM_LBUTTONUP, 0, At(pt.x, pt.y));
    window.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(pt.x, pt.y));
    window.SendMessage(WM_LBUTTONUP, 0, At(pt.x, pt.y));
    EXPECT_EQ(1u, window.Count(L"itemclick"));
    EXPECT_EQ(1u, window.Count(L"itemselect"));
    EXPECT_EQ(1u, window.Count(L"itemactivate"));
    EXPECT_EQ(L"itemactivate", window.NotificationTypes().back());

    // Row 2 is disabled, so neither the click nor the double click reaches it. The selection stays
    // on row 0 and nothing more is activated.
    Click(RowPoint(2));
    window.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(RowPoint(2).x, RowPoint(2).y));
    EXPECT_EQ(0, list->GetCurSel());
    EXPECT_EQ(1u, window.Count(L"itemactivate"));

    // Enter on the focused list activates the selected row, row 0, like a double click.
    list->SetFocus();
    Key(VK_RETURN);
    EXPECT_EQ(2u, window.Count(L"itemactivate"));
}

// Keys on a focused list of ten rows (states given), from a selection to the expected one.
TEST_F(ListTest, KeyboardTable)
{
    // Rows 0, 4 and 9 are disabled.
    Build(10, L"d...d....d");
    struct Case
    {
        int from;
        WPARAM key;
        int selection;
    };
    // From -1, Down takes the first selectable row, which is 1 because row 0 is disabled. From 1,
    // Up finds nothing selectable above, searches forwards and lands on row 1 again, so the
    // selection does not change and no "itemselect" is sent.
    const Case cases[] = {
        {-1, VK_DOWN, 1},  {1, VK_DOWN, 2},  {3, VK_DOWN, 5},  // skips the disabled row 4
        {8, VK_DOWN, 8},                                          // nothing selectable below: kept
        {5, VK_UP, 3},     {1, VK_UP, 1},                         // nothing above: searched forwards
        {5, VK_HOME, 1},   {2, VK_END, 8},                        // the last row is disabled
        {5, VK_PRIOR, 5},  {5, VK_NEXT, 5},                       // pages scroll, never select
    };
    // Key goes through the window, so the list must have focus to get the keys.
    list->SetFocus();
    ASSERT_TRUE(list->IsFocused());
    for (const Case& c : cases)
    {
        list->SelectItem(c.from);
        // Clearing before each key makes Count see only the notifications that key caused.
        window.Notifications().clear();
        Key(c.key);
        EXPECT_EQ(c.selection, list->GetCurSel()) << "from " << c.from << " key " << c.key;
        // One "itemselect" is expected exactly when the selection moved, and none when it stayed.
        EXPECT_EQ(c.selection != c.from ? 1u : 0u, window.Count(L"itemselect")) << c.from << " key " << c.key;
    }
}

TEST_F(ListTest, KeysOnAnUnfocusedListOnlyScroll)
{
    Build(30, L"", L"vscrollbar=\"true\"", 100);
    list->SelectItem(2);
    ASSERT_FALSE(list->IsFocused());
    // The event goes straight to the list's Event and skips the window's focus routing, so the
    // list gets the key while it is not focused.
    TEventUI down = {};
    down.Type = UIEVT_KEYDOWN;
    down.chKey = VK_DOWN;
    // With row 2 selected, Down leaves the selection where it is.
    list->Event(down);
    EXPECT_EQ(2, list->GetCurSel());
    list->SelectItem(-1);
    list->Event(down);
    EXPECT_EQ(-1, list->GetCurSel());
    // The scroll position was 0 after Build, so any value above 0 shows the key scrolled the list.
    EXPECT_GT(list->GetScrollPos(true).cy, 0); // no selection: a line down
}

// A step joins the rows' invalidations with the list's own into one: when it is over, the list's whole
// area is to be painted again, and nothing of it before the last hold ends.
TEST_F(ListTest, AScrollStepLeavesTheListsAreaToBePaintedAgain)
{
    Build(30, L"", L"vscrollbar=\"true\"", 100);
    const HWND hwnd = window.GetHWND();
    ::ValidateRect(hwnd, nullptr);
    // ValidateRect emptied the update region just before, so what is left to paint afterwards
    // comes only from this scroll step.
    list->LineDown();
    ASSERT_GT(list->GetScrollPos(true).cy, 0);
    RECT update = {};
    ASSERT_TRUE(::GetUpdateRect(hwnd, &update, FALSE));
    RECT covered = {};
    // If adding the list's area to the update rectangle leaves it unchanged, the update rectangle
    // already covers the whole area.
    const RECT& area = list->GetPos();
    ::UnionRect(&covered, &update, &area);
    EXPECT_TRUE(::EqualRect(&covered, &update)) << "the list's area is to be painted again";

    ::ValidateRect(hwnd, nullptr);
    CPaintManagerUI& manager = window.Manager();
    // Holds nest. After two holds and one release nothing is invalidated; the second release lets
    // the collected invalidation through.
    manager.HoldInvalidation();
    manager.HoldInvalidation();
    list->LineUp();
    manager.ReleaseInvalidation();
    EXPECT_FALSE(::GetUpdateRect(hwnd, &update, FALSE)) << "held while a hold lasts";
    manager.ReleaseInvalidation();
    ASSERT_TRUE(::GetUpdateRect(hwnd, &update, FALSE));
    ::UnionRect(&covered, &update, &area);
    EXPECT_TRUE(::EqualRect(&covered, &update));
    // One line up undoes the earlier line down, back to the top.
    EXPECT_EQ(0, list->GetScrollPos(true).cy);
}

TEST_F(ListTest, PagesAndEndsScroll)
{
    Build(30, L"", L"vscrollbar=\"true\"", 100);
    list->SetFocus();
    // 30 rows of 20 make 600 pixels of content in a view 100 high, so the range is 500.
    const int range = list->GetScrollRange(true).cy;
    ASSERT_EQ(30 * kRowHeight - 100, range);
    // Page Down scrolls by the view's height, 100 pixels, and, as KeyboardTable shows, selects
    // nothing.
    Key(VK_NEXT);
    EXPECT_EQ(100, list->GetScrollPos(true).cy);
    Key(VK_PRIOR);
    EXPECT_EQ(0, list->GetScrollPos(true).cy);
    // End selects the last row, 29, and scrolls to the full range, 500, so that row is in view.
    Key(VK_END);
    EXPECT_EQ(29, list->GetCurSel());
    EXPECT_EQ(range, list->GetScrollPos(true).cy); // the selected last row is shown
    Key(VK_HOME);
    EXPECT_EQ(0, list->GetCurSel());
    EXPECT_EQ(0, list->GetScrollPos(true).cy);
}

TEST_F(ListTest, DownScrollsTheSelectionIntoView)
{
    Build(30, L"", L"vscrollbar=\"true\"", 100);
    list->SetFocus();
    // With nothing selected, the first Down selects row 0 and the next five move to row 5.
    for (int i = 0; i < 6; ++i)
        Key(VK_DOWN);
    EXPECT_EQ(5, list->GetCurSel());
    const RECT& row = list->GetItemAt(5)->GetPos();
    // Row 5 lies at 100..120 in the content. It is brought just into view by scrolling 20, which
    // puts its bottom at the view's bottom, 100.
    EXPECT_EQ(100, row.bottom); // just at the bottom of the view
    EXPECT_EQ(20, list->GetScrollPos(true).cy);
    // Five Up presses go back to row 0. Its top is at 0, so the list scrolls back to 0.
    for (int i = 0; i < 5; ++i)
        Key(VK_UP);
    EXPECT_EQ(0, list->GetCurSel());
    EXPECT_EQ(0, list->GetScrollPos(true).cy);
}

TEST_F(ListTest, WheelScrollsOrMovesTheSelection)
{
    Build(30, L"", L"vscrollbar=\"true\"", 100);
    // Without scrollselect the wheel only scrolls; one notch down and one up end where they
    // started.
    Wheel(true);
    EXPECT_GT(list->GetScrollPos(true).cy, 0);
    EXPECT_EQ(-1, list->GetCurSel());
    Wheel(false);
    EXPECT_EQ(0, list->GetScrollPos(true).cy);

    // With scrollselect, a list that is not focused ignores the wheel: it neither scrolls nor
    // selects.
    list->SetScrollSelect(true);
    Wheel(true); // not focused: nothing
    EXPECT_EQ(-1, list->GetCurSel());
    EXPECT_EQ(0, list->GetScrollPos(true).cy);
    list->SetFocus();
    // Focused, the first notch selects row 0 from no selection and the second moves to row 1; a
    // notch up goes back to row 0.
    Wheel(true);
    Wheel(true);
    EXPECT_EQ(1, list->GetCurSel());
    Wheel(false);
    EXPECT_EQ(0, list->GetCurSel());
}

TEST_F(ListTest, WheelSelectionStopsAtTheLastSelectableRow)
{
    // Rows 2 and 3 are disabled, so below row 1 nothing can be selected.
    Build(4, L"..dd", L"scrollselect=\"true\"");
    list->SetFocus();
    list->SelectItem(1);
    window.Notifications().clear();
    // With nothing to move to, the wheel changes nothing and no "itemselect" is sent.
    Wheel(true);
    EXPECT_EQ(1, list->GetCurSel());
    EXPECT_EQ(0u, window.Count(L"itemselect"));
}

TEST_F(ListTest, RemovingTheSelectedRowSelectsANeighbour)
{
    struct Case
    {
        const wchar_t* states;
        int expected; // index after the removal of row 3
    };
    // Each case is the state of the six rows before row 3 is removed. For "....d.", the rows after
    // removal read "...d.": the row that moved into place is disabled, so the nearest selectable
    // row before it, 2, is chosen. For "ddd.d.", rows 0 to 3 are then all disabled, so the first
    // selectable row, 4, is chosen.
    const Case cases[] = {
        {L"......", 3}, // the row that moved up into its place
        {L"....d.", 2}, // the nearest selectable before it
        {L"ddd.d.", 4}, // none before it: the first selectable one
        {L"ddd.dd", -1},
    };
    for (const Case& c : cases)
    {
        // A list with no window, so the selection logic runs without layout or painting.
        CListUI list;
        for (int i = 0; i < 6; ++i)
            list.Add(new CListLabelElementUI);
        // Row 3 is selected while every row is still enabled; only then are the rows disabled as
        // the case says.
        list.SelectItem(3);
        for (int i = 0; i < 6; ++i)
            list.GetItemAt(i)->SetEnabled(c.states[i] != L'd');
        ASSERT_EQ(3, list.GetCurSel());
        CControlUI* removed = list.GetItemAt(3);
        auto* removedItem = static_cast<IListItemUI*>(removed->GetInterface(L"ListItem"));
        // Stops the list's body from deleting the row it removes, so the test can check that the
        // row has lost its owner and then delete it itself.
        list.GetList()->SetAutoDestroy(false);
        ASSERT_TRUE(list.Remove(removed));
        EXPECT_EQ(nullptr, removedItem->GetOwner()) << c.states;
        delete removed;
        EXPECT_EQ(c.expected, list.GetCurSel()) << c.states;
        // After removal the five rows left are numbered again from 0 to 4.
        for (int i = 0; i < list.GetCount(); ++i)
            EXPECT_EQ(i, static_cast<IListItemUI*>(list.GetItemAt(i)->GetInterface(L"ListItem"))->GetIndex());
    }
}

TEST_F(ListTest, SelectionFollowsInsertedMovedAndRemovedRows)
{
    Build(5);
    list->SelectItem(2);
    CControlUI* selected = list->GetItemAt(2);
    // Inserting a row at 0 shifts every row down by one, and the selection moves with row 2, now
    // at index 3.
    ASSERT_TRUE(list->AddAt(new CListLabelElementUI, 0));
    EXPECT_EQ(3, list->GetCurSel());
    // There are six rows now, so index 5 is the last one. The selection follows the moved row
    // there.
    ASSERT_TRUE(list->SetItemIndex(selected, 5));
    EXPECT_EQ(5, list->GetCurSel());
    EXPECT_EQ(selected, list->GetItemAt(5));
    // Removing row 0 moves the selected row up to index 4.
    ASSERT_TRUE(list->RemoveAt(0));
    EXPECT_EQ(4, list->GetCurSel());
    for (int i = 0; i < list->GetCount(); ++i)
        EXPECT_EQ(i, Row(i)->GetIndex());
    EXPECT_TRUE(Row(4)->IsSelected());
    // A row that is not in the list cannot be removed: Remove returns false.
    CListLabelElementUI stranger;
    EXPECT_FALSE(list->Remove(&stranger));

    window.Notifications().clear();
    // RemoveAll clears the selection without sending "itemselect".
    list->RemoveAll();
    EXPECT_EQ(-1, list->GetCurSel());
    EXPECT_EQ(0, list->GetCount());
    EXPECT_EQ(0u, window.Count(L"itemselect"));
}

TEST_F(ListTest, HidingOrMarkupSelectsAsTheRowSays)
{
    Build(3);
    list->SelectItem(1);
    // Hiding the selected row clears the selection.
    list->GetItemAt(1)->SetVisible(false);
    EXPECT_EQ(-1, list->GetCurSel());
    EXPECT_FALSE(Row(1)->IsSelected());

    list->GetItemAt(0)->SetAttribute(L"selected", L"false");
    EXPECT_EQ(0, list->GetCurSel());
    // A disabled row refuses the selection whether it comes from markup or from Select, so the
    // selection stays on row 0.
    list->GetItemAt(2)->SetEnabled(false);
    list->GetItemAt(2)->SetAttribute(L"selected", L"true");
    EXPECT_EQ(0, list->GetCurSel());
    EXPECT_FALSE(Row(2)->Select(true));
}

TEST_F(ListTest, ListScrollAndListUpdatedNotifications)
{
    // A list 100 high with 30 rows, so every scroll below moves it.
    Build(30, L"", L"vscrollbar=\"true\"", 100);
    list->EndDown();
    ASSERT_GT(window.Count(L"listscroll"), 0u);
    const testing_support::CRecordedNotify last = window.Notifications().back();
    EXPECT_EQ(L"listscroll", last.type);
    EXPECT_EQ(list->GetVerticalScrollBar(), last.sender);
    // "listscroll" is sent by the vertical scroll bar, and its wParam differs with the kind of
    // step: 2 for EndDown, 3 for LineUp, 1 for HomeUp.
    EXPECT_EQ(2u, last.wParam);
    list->LineUp();
    EXPECT_EQ(3u, window.Notifications().back().wParam);
    list->HomeUp();
    EXPECT_EQ(1u, window.Notifications().back().wParam);

    window.Notifications().clear();
    list->Add(new CListLabelElementUI);
    // The list reports "listupdated" when it is painted, so each change is followed by PaintNow.
    window.PaintNow();
    list->NeedUpdate();
    window.PaintNow();
    std::vector<WPARAM> changes;
    for (const auto& n : window.Notifications())
        if (n.type == L"listupdated")
        {
            EXPECT_EQ(list, n.sender);
            changes.push_back(n.wParam);
        }
    ASSERT_GE(changes.size(), 2u);
    // The added row gives wParam 1, and the NeedUpdate that follows gives 0.
    EXPECT_EQ(1u, changes.front());
    EXPECT_EQ(0u, changes.back());
    // A removed row is reported with wParam 2.
    list->RemoveAt(0);
    window.PaintNow();
    bool removedReported = false;
    for (const auto& n : window.Notifications())
        removedReported |= n.type == L"listupdated" && n.wParam == 2;
    EXPECT_TRUE(removedReported);
}

TEST_F(ListTest, TouchTapsSelectAndLongPressesDoNot)
{
    // A static local can be used by a lambda with no captures, which is the form passed to
    // SetSource here.
    static DWORD now = 1000;
    CUiClock::SetSource([]() { return now; });
    Build(3, L"", L"touchscroll=\"true\"");
    const POINT pt = RowPoint(1);
    // The button is held 250 ms, a long press, so nothing is selected.
    now = 1000;
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(pt.x, pt.y));
    now = 1250;
    window.SendMessage(WM_LBUTTONUP, 0, At(pt.x, pt.y));
    EXPECT_EQ(-1, list->GetCurSel());
    // A 120 ms press counts as a tap: it selects row 1 and is reported as one "itemclick".
    now = 2000;
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(pt.x, pt.y));
    now = 2120;
    window.SendMessage(WM_LBUTTONUP, 0, At(pt.x, pt.y));
    EXPECT_EQ(1, list->GetCurSel());
    EXPECT_EQ(1u, window.Count(L"itemclick"));
    // Puts the clock source back, so later tests run on the real clock.
    CUiClock::SetSource(nullptr);
}
