// The list header and the list's rows: header clicks and separator drags, column rectangles, row
// backgrounds per state, text cells with markup and links.

#include "testing/UiTestWindow.h"
#include "uitoolkit/controls/tests/MarkupWindow.h"
#include "uitoolkit/controls/ListElementUI.h"
#include "uitoolkit/controls/ListHeaderUI.h"
#include "uitoolkit/controls/ListUI.h"

#include <gtest/gtest.h>

#include <string>

using namespace UiKit;
using testing_support::CDibPixels;
using testing_support::CScaleGuard;
using testing_support::CUiTestWindow;

namespace
{

using controls_test::At;

// Builds a list inside a white vertical layout and finds it by the name "list". It also prints the
// client area into DIBs to read back painted pixels.
class ListWindow : public ::testing::Test
{
protected:
    void Build(const std::wstring& listMarkup, int width = 300, int height = 200)
    {
        // The size is stored so that Pixel and RedPixels can make DIBs that match the client.
        w = width;
        h = height;
        ASSERT_NE(nullptr, window.CreateShown(width, height));
        ASSERT_NE(nullptr, controls_test::BuildInto(window, L"<Window><VerticalLayout bkcolor=\"#FFFFFFFF\">" +
                                                              listMarkup + L"</VerticalLayout></Window>"));
        list = static_cast<CListUI*>(window.Manager().FindControl(L"list"));
        ASSERT_NE(nullptr, list);
    }

    CListHeaderItemUI* Column(int i) { return static_cast<CListHeaderItemUI*>(list->GetHeader()->GetItemAt(i)); }

    DWORD Pixel(int x, int y)
    {
        // Each call prints the client area anew, so the result shows the state after any messages
        // sent before it.
        CDibPixels dib(w, h);
        testing_support::PrintClient(window.GetHWND(), dib);
        return dib.At(x, y);
    }

    // Pixels in a rectangle whose red channel is high and the others low.
    int RedPixels(const RECT& rc)
    {
        CDibPixels dib(w, h);
        testing_support::PrintClient(window.GetHWND(), dib);
        int count = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
            {
                const DWORD p = dib.At(x, y);
                // The loose thresholds count anti-aliased edges of red text as well as exact red.
                count += ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60 ? 1 : 0;
            }
        return count;
    }

    void Drag(POINT from, POINT to)
    {
        window.SendMessage(WM_MOUSEMOVE, 0, At(from.x, from.y));
        window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(from.x, from.y));
        window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(to.x, to.y));
        window.SendMessage(WM_LBUTTONUP, 0, At(to.x, to.y));
        // The paint after the drag makes column and row positions reflect the new widths.
        window.PaintNow();
    }

    CScaleGuard guard{100};
    CUiTestWindow window;
    CListUI* list = nullptr;
    int w = 0;
    int h = 0;
};

// Three columns of 100, 80 and 60 under a 24-pixel header, with two 20-pixel rows below. The
// negative separator width puts the third column's drag strip on its left edge.
const wchar_t kThreeColumns[] = L"<List name=\"list\"><ListHeader height=\"24\">"
                                L"<ListHeaderItem width=\"100\" text=\"Name\" />"
                                L"<ListHeaderItem width=\"80\" text=\"Mail\" />"
                                L"<ListHeaderItem width=\"60\" sepwidth=\"-4\" text=\"Tag\" />"
                                L"</ListHeader>"
                                L"<ListTextElement height=\"20\" /><ListTextElement height=\"20\" /></List>";

} // namespace

// A header item starts centred, single-line, with a 4-pixel separator, minimum width 16 and only
// the cursor flag. Turning dragging off clears that flag, and align="left" removes DT_CENTER. A
// separator width of -6 on 10..50 puts the thumb on the left edge, spanning x 10..16 and the full
// height.
TEST(ListHeaderItem, DefaultsFlagsAndAttributes)
{
    CListHeaderItemUI item;
    EXPECT_EQ(std::wstring(L"ListHeaderItemUI"), item.GetClass());
    EXPECT_EQ(&item, item.GetInterface(L"ListHeaderItem"));
    EXPECT_EQ(UINT(DT_CENTER | DT_VCENTER | DT_SINGLELINE), item.GetTextStyle());
    EXPECT_EQ(4, item.GetSepWidth());
    EXPECT_EQ(16, item.GetMinWidth());
    EXPECT_EQ(2, item.GetTextPadding().left);
    EXPECT_EQ(UINT(CTRLFLAG_SETCURSOR), item.GetControlFlags());
    item.ApplyAttributeList(L"dragable=\"false\" sepwidth=\"0\" align=\"left\" endellipsis=\"true\" "
                            L"textcolor=\"#FF112233\" font=\"1\" showhtml=\"true\" sepimage=\"s.png\"");
    EXPECT_FALSE(item.IsDragable());
    EXPECT_EQ(0u, item.GetControlFlags());
    EXPECT_EQ(UINT(DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS), item.GetTextStyle());
    EXPECT_EQ(0xFF112233u, item.GetTextColor());
    EXPECT_EQ(1, item.GetFont());
    EXPECT_TRUE(item.IsShowHtml());
    EXPECT_EQ(std::wstring(L"s.png"), item.GetSepImage());
    item.SetSepWidth(-6);
    item.SetPos(RECT{10, 0, 50, 20}, true);
    const RECT thumb = item.GetThumbRect();
    EXPECT_EQ(10, thumb.left);
    EXPECT_EQ(16, thumb.right);
    EXPECT_EQ(20, thumb.bottom);
    CListHeaderUI header;
    EXPECT_EQ(&header, header.GetInterface(L"ListHeader"));
    EXPECT_EQ(std::wstring(L"ListHeaderUI"), header.GetClass());
}

// Column rectangles are laid end to end from the header widths: 0..100, 100..180 and 180..240.
// Rows start below the 24-pixel header and are as wide as the list (300) even though the columns
// total 240.
TEST_F(ListWindow, HeaderItemsBecomeColumnsAndRowsSpanThem)
{
    Build(kThreeColumns);
    const TListInfoUI* info = list->GetListInfo();
    ASSERT_EQ(3, info->nColumns);
    EXPECT_EQ(0, info->rcColumn[0].left);
    EXPECT_EQ(100, info->rcColumn[0].right);
    EXPECT_EQ(180, info->rcColumn[1].right);
    EXPECT_EQ(240, info->rcColumn[2].right);
    EXPECT_EQ(24, list->GetItemAt(0)->GetPos().top);
    EXPECT_EQ(300, list->GetItemAt(0)->GetPos().right); // at least as wide as the list
}

TEST_F(ListWindow, HeaderWithoutHeightIsAsTallAsItsItems)
{
    Build(L"<List name=\"list\"><ListHeader><ListHeaderItem width=\"50\" /></ListHeader></List>");
    const int font = window.Manager().GetDefaultFontInfo()->tm.tmHeight;
    // A header without a height takes the default font height plus 14.
    EXPECT_EQ(font + 14, list->GetHeader()->GetHeight(true));
}

// With the header hidden, column rectangles are still computed from its items, but the items are
// invisible and the first row starts at the top.
TEST_F(ListWindow, HiddenHeaderStillGivesColumns)
{
    Build(L"<List name=\"list\" header=\"hidden\"><ListHeader><ListHeaderItem width=\"70\" />"
          L"<ListHeaderItem width=\"30\" /></ListHeader><ListTextElement height=\"20\" /></List>");
    const TListInfoUI* info = list->GetListInfo();
    ASSERT_EQ(2, info->nColumns);
    EXPECT_EQ(70, info->rcColumn[0].right);
    EXPECT_EQ(100, info->rcColumn[1].right);
    EXPECT_FALSE(Column(0)->IsVisible());
    EXPECT_EQ(0, list->GetItemAt(0)->GetPos().top);
}

TEST_F(ListWindow, SeparatorPressStartsADragAndElsewhereClicks)
{
    Build(kThreeColumns);
    // The strip of column 0 is x 96..100, widened by 4 to 92: 97 - 3 = 94 drags, 100 - 4 - 9 = 87 clicks.
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(87, 10));
    window.SendMessage(WM_LBUTTONUP, 0, At(87, 10));
    EXPECT_EQ(1u, window.Count(L"headerclick"));
    EXPECT_EQ(Column(0), window.Notifications().back().sender);

    // The press at 93 lies inside the widened strip, so moving 40 pixels right makes column 0 140
    // wide without a header click. Column 1 keeps its 80 pixels and now ends at 220.
    Drag(POINT{93, 10}, POINT{133, 10});
    EXPECT_EQ(1u, window.Count(L"headerclick"));
    EXPECT_EQ(140, Column(0)->GetFixedWidth(true));
    EXPECT_EQ(140, list->GetListInfo()->rcColumn[0].right);
    EXPECT_EQ(220, list->GetListInfo()->rcColumn[1].right);
}

// Moving from 98 to 14 would leave width 100 - 84 = 16, which is refused. The refused move does
// not move the anchor, so the next move to 88 is measured from 98.
TEST_F(ListWindow, DraggingToTheMinimumWidthChangesNothing)
{
    Build(kThreeColumns);
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(98, 10));
    window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(14, 10)); // width 16: refused
    EXPECT_EQ(100, Column(0)->GetFixedWidth(true));
    window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(88, 10)); // from the old point: 90
    window.SendMessage(WM_LBUTTONUP, 0, At(88, 10));
    EXPECT_EQ(90, Column(0)->GetFixedWidth(true));
}

TEST_F(ListWindow, LeftSeparatorWidensWhenDraggedLeft)
{
    Build(kThreeColumns);
    // Column 2 spans 180..240 with its strip at 180..184.
    Drag(POINT{182, 10}, POINT{172, 10});
    EXPECT_EQ(70, Column(2)->GetFixedWidth(true));
}

// A disabled header item gets no hover state, no resize, no click and no flags, so the cursor is
// left alone too.
TEST_F(ListWindow, DisabledHeaderItemIgnoresPressHoverAndCursor)
{
    Build(kThreeColumns);
    Column(0)->SetEnabled(false);
    window.SendMessage(WM_MOUSEMOVE, 0, At(50, 10));
    EXPECT_EQ(0u, Column(0)->GetButtonState());
    Drag(POINT{98, 10}, POINT{130, 10});
    EXPECT_EQ(100, Column(0)->GetFixedWidth(true));
    EXPECT_EQ(0u, window.Count(L"headerclick"));
    EXPECT_EQ(0u, Column(0)->GetControlFlags());
}

// The item is a local attached to the window's manager. Its first PaintText takes the manager's
// default colour, and a later change of the default leaves that colour unchanged. The item is
// detached before it goes out of scope.
TEST_F(ListWindow, HeaderTextTakesTheDefaultColourForGood)
{
    Build(kThreeColumns);
    window.Manager().SetDefaultFontColor(0xFF00FF00);
    CListHeaderItemUI item;
    item.SetText(L"x");
    item.SetManager(&window.Manager(), nullptr, false);
    CDibPixels dib(20, 20);
    item.SetPos(RECT{0, 0, 20, 20}, true);
    item.PaintText(dib.DC());
    EXPECT_EQ(0xFF00FF00u, item.GetTextColor());
    window.Manager().SetDefaultFontColor(0xFF0000FF);
    item.PaintText(dib.DC());
    EXPECT_EQ(0xFF00FF00u, item.GetTextColor());
    item.SetManager(nullptr, nullptr, false);
}

// Rows span y 0..20, 20..40 and so on. With itemaltbk the odd rows skip the item colour, so the
// layout's white shows through. A disabled row is grey, and the line colour lands on the last
// pixel row of each row (y 19). The expected colours give selected precedence over hot, and a
// row's own background colour replaces the list-wide one.
TEST_F(ListWindow, RowBackgroundsFollowTheirState)
{
    Build(L"<List name=\"list\" header=\"hidden\" itembkcolor=\"#FF0000FF\" itemaltbk=\"true\" "
          L"itemselectedbkcolor=\"#FF00FF00\" itemhotbkcolor=\"#FFFF0000\" itemdisabledbkcolor=\"#FF808080\" "
          L"itemlinecolor=\"#FF000000\">"
          L"<ListLabelElement height=\"20\" /><ListLabelElement height=\"20\" />"
          L"<ListLabelElement height=\"20\" /><ListLabelElement height=\"20\" enabled=\"false\" /></List>");
    EXPECT_EQ(0x0000FFu, Pixel(150, 5));  // row 0: item background
    EXPECT_EQ(0xFFFFFFu, Pixel(150, 25)); // row 1: odd, no item background
    EXPECT_EQ(0x0000FFu, Pixel(150, 45)); // row 2
    EXPECT_EQ(0x808080u, Pixel(150, 65)); // row 3: disabled
    EXPECT_EQ(0x000000u, Pixel(150, 19)); // the line under row 0
    list->SelectItem(2);
    EXPECT_EQ(0x00FF00u, Pixel(150, 45));
    window.SendMessage(WM_MOUSEMOVE, 0, At(150, 25));
    EXPECT_EQ(0xFF0000u, Pixel(150, 25));
    window.SendMessage(WM_MOUSEMOVE, 0, At(150, 45)); // a selected row shows selected while hovered
    EXPECT_EQ(0x00FF00u, Pixel(150, 45));
    EXPECT_EQ(0xFFFFFFu, Pixel(150, 25)); // the mouse left row 1
    static_cast<CListElementUI*>(list->GetItemAt(0))->SetItemBkColor(0xFFFFFF00);
    EXPECT_EQ(0xFFFF00u, Pixel(150, 5));
}

// The header is 20 pixels tall, so the single row covers y 20..44, and each column's text stays
// inside its own 100-pixel cell. Text for a column the list lacks returns null. A link click
// reports the link's index within the row in wParam.
TEST_F(ListWindow, TextCellsDrawEachColumnWithMarkup)
{
    Build(L"<List name=\"list\" itemshowhtml=\"true\"><ListHeader height=\"20\">"
          L"<ListHeaderItem width=\"100\" /><ListHeaderItem width=\"100\" /></ListHeader>"
          L"<ListTextElement height=\"24\" /></List>");
    auto* row = static_cast<CListTextElementUI*>(list->GetItemAt(0));
    row->SetText(1, L"<c #FF0000>RED TEXT</c>");
    row->SetText(0, L"{a first}one{/a} {a second}two{/a}");
    EXPECT_EQ(nullptr, row->GetText(2));
    EXPECT_EQ(std::wstring(L"<c #FF0000>RED TEXT</c>"), row->GetText(1));
    window.PaintNow();
    EXPECT_EQ(0, RedPixels(RECT{0, 20, 100, 44}));
    EXPECT_GT(RedPixels(RECT{100, 20, 200, 44}), 10);
    ASSERT_EQ(2, row->GetLinkCount());
    EXPECT_EQ(std::wstring(L"second"), row->GetLinkText(1).GetData());
    const RECT link = row->GetLinkRect(1);
    EXPECT_LT(link.right, 100);
    EXPECT_EQ(UINT(CTRLFLAG_SETCURSOR | CTRLFLAG_WANTRETURN), row->GetControlFlags());
    const POINT pt = {(link.left + link.right) / 2, (link.top + link.bottom) / 2};
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(pt.x, pt.y));
    window.SendMessage(WM_LBUTTONUP, 0, At(pt.x, pt.y));
    ASSERT_EQ(1u, window.Count(L"link"));
    EXPECT_EQ(1u, window.Notifications().back().wParam);
}

TEST_F(ListWindow, LabelRowsMeasureTheirText)
{
    Build(L"<List name=\"list\" header=\"hidden\" itemtextpadding=\"5,2,7,3\">"
          L"<ListLabelElement text=\"wide text of a row\" /></List>");
    CControlUI* row = list->GetItemAt(0);
    const int font = window.Manager().GetDefaultFontInfo()->tm.tmHeight;
    const SIZE size = row->EstimateSize(SIZE{300, 200});
    // The height is the font height plus 8 plus top and bottom padding (2 + 3). The width covers
    // the text plus the left and right padding 5 + 7 = 12. A label row with no list or manager
    // estimates zero height.
    EXPECT_EQ(font + 8 + 5, size.cy);
    EXPECT_GT(size.cx, 12 + 40);
    CListLabelElementUI orphan;
    EXPECT_EQ(0, orphan.EstimateSize(SIZE{100, 100}).cy);
}
