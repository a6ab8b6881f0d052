// Vertical and horizontal layouts built from markup: size distribution, padding, inset, child padding,
// minimum and maximum sizes, alignment, floating and hidden children, at 100 % and 150 % scale; the
// container's scroll ranges and positions as content changes; the scroll bar's geometry.

#include "testing/UiTestWindow.h"
#include "uitoolkit/core/DialogBuilder.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/ScrollBarUI.h"
#include "uitoolkit/core/StackLayouts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace UiKit;
using testing_support::CScaleGuard;

namespace
{

// A control that measures itself, as a button measures its text: 30 x 12 pixels unless a fixed size
// says otherwise ("Measured" in the markup below).
class CMeasuredUI : public CControlUI
{
public:
    // Ignores the offered size. Each nonzero fixed dimension replaces only its own measured one,
    // so height="10" gives 30 x 10.
    SIZE EstimateSize(SIZE) override
    {
        return SIZE{m_cxyFixed.cx != 0 ? m_cxyFixed.cx : 30, m_cxyFixed.cy != 0 ? m_cxyFixed.cy : 12};
    }
};

// Gives a CMeasuredUI for the Measured tag and null for any other class.
class CMeasuredMaker : public IDialogBuilderCallback
{
public:
    CControlUI* CreateControl(LPCWSTR pstrClass) override
    {
        return wcscmp(pstrClass, L"Measured") == 0 ? new CMeasuredUI : nullptr;
    }
};

// Wraps the markup in a Window element and keeps the root only when it answers the Container
// interface; any other root is deleted and null is returned. The unique_ptr then owns the pointer
// that GetInterface gave back.
std::unique_ptr<CContainerUI> Build(const wchar_t* markup)
{
    CDialogBuilder builder;
    CMeasuredMaker maker;
    const std::wstring document = std::wstring(L"<Window>") + markup + L"</Window>";
    CControlUI* root = builder.Create(document.c_str(), nullptr, &maker);
    auto* container = root ? static_cast<CContainerUI*>(root->GetInterface(L"Container")) : nullptr;
    if (root && !container)
        delete root;
    return std::unique_ptr<CContainerUI>(container);
}

// Lists rectangles in item order with hidden children included, so the indexes line up with the
// expected list.
std::vector<RECT> ChildRects(CContainerUI& container)
{
    std::vector<RECT> rects;
    for (int i = 0; i < container.GetCount(); ++i)
        rects.push_back(container.GetItemAt(i)->GetPos());
    return rects;
}

std::string Describe(const std::vector<RECT>& rects)
{
    std::string text;
    for (const RECT& rc : rects)
        text += "(" + std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
                std::to_string(rc.bottom) + ") ";
    return text;
}

// One row of the placement table: the root gets 0,0 to outer, and each child's GetPos must equal
// its expected rectangle exactly.
struct LayoutCase
{
    const char* what;
    UINT scale;
    const wchar_t* markup;
    SIZE outer; // pixels
    std::vector<RECT> expected; // pixels, one per child (hidden children keep their empty rectangle)
};

} // namespace

TEST(StackLayouts, PlacementTable)
{
    // Three stretch children in 100 get 33 each, and the last gets 34, from 66 to 100. With inset
    // 4,6,4,6 the area is 88 high; fixed 20 and 10 plus two paddings of 2 leave the stretch child
    // 54, from 28 to 82, and padding 1,0,3,0 puts the first child from 5 to 93. At 150 % these
    // become inset 6 and 9, heights 30 and 15 and padding 3, so the stretch child gets 132 - 51 =
    // 81. A minimum height of 50 overflows to 130.
    const std::vector<LayoutCase> cases = {
        {"three stretch children share 100 pixels, the last takes the remainder",
         100,
         L"<VerticalLayout><Control/><Control/><Control/></VerticalLayout>",
         {50, 100},
         {{0, 0, 50, 33}, {0, 33, 50, 66}, {0, 66, 50, 100}}},
        {"the same at 150 %",
         150,
         L"<VerticalLayout><Control/><Control/><Control/></VerticalLayout>",
         {75, 150},
         {{0, 0, 75, 50}, {0, 50, 75, 100}, {0, 100, 75, 150}}},
        {"fixed, stretch, inset, child padding and padding",
         100,
         L"<VerticalLayout inset=\"4,6,4,6\" childpadding=\"2\">"
         L"<Control height=\"20\" padding=\"1,0,3,0\"/><Control/><Control height=\"10\"/></VerticalLayout>",
         {100, 100},
         {{5, 6, 93, 26}, {4, 28, 96, 82}, {4, 84, 96, 94}}},
        {"the same at 150 %",
         150,
         L"<VerticalLayout inset=\"4,6,4,6\" childpadding=\"2\">"
         L"<Control height=\"20\" padding=\"1,0,3,0\"/><Control/><Control height=\"10\"/></VerticalLayout>",
         {150, 150},
         {{8, 9, 139, 39}, {6, 42, 144, 123}, {6, 126, 144, 141}}},
        {"a stretch child is raised to its minimum height",
         100,
         L"<VerticalLayout><Control height=\"80\"/><Control minheight=\"50\"/></VerticalLayout>",
         {40, 100},
         {{0, 0, 40, 80}, {0, 80, 40, 130}}},
        {"a fixed height is lowered to the maximum and a width to the maximum width",
         100,
         L"<VerticalLayout><Control height=\"80\" maxheight=\"30\" maxwidth=\"25\"/></VerticalLayout>",
         {40, 100},
         {{0, 0, 25, 30}}},
        {"centred child: a 40-pixel child in 100 starts at 30",
         100,
         L"<VerticalLayout align=\"center\"><Control width=\"40\" height=\"10\"/></VerticalLayout>",
         {100, 50},
         {{30, 0, 70, 10}}},
        {"right-aligned child",
         150,
         L"<VerticalLayout align=\"right\"><Control width=\"40\" height=\"10\"/></VerticalLayout>",
         {150, 75},
         {{90, 0, 150, 15}}},
        {"hidden children take no room; a floating child is placed from the bottom-right corner",
         100,
         L"<VerticalLayout><Control height=\"10\" visible=\"false\"/><Control/>"
         L"<Control float=\"true\" pos=\"-30,-30,-20,-20\"/></VerticalLayout>",
         {100, 100},
         {{0, 0, 0, 0}, {0, 0, 100, 100}, {70, 70, 80, 80}}},
        {"horizontal: stretch, fixed and child padding",
         100,
         L"<HorizontalLayout childpadding=\"4\"><Control "
         L"width=\"20\"/><Control/><Control/></HorizontalLayout>",
         {100, 30},
         {{0, 0, 20, 30}, {24, 0, 60, 30}, {64, 0, 100, 30}}},
        {"horizontal at 150 %: inset and bottom alignment",
         150,
         L"<HorizontalLayout inset=\"2,2,2,2\" valign=\"bottom\"><Control width=\"20\" height=\"10\"/>"
         L"<Control height=\"12\" padding=\"0,0,0,2\"/></HorizontalLayout>",
         {150, 60},
         {{3, 42, 33, 57}, {33, 36, 147, 54}}},
        {"horizontal: centred across, minimum width of a stretch child",
         100,
         L"<HorizontalLayout valign=\"center\"><Control width=\"90\" height=\"10\"/>"
         L"<Control minwidth=\"30\" height=\"20\"/></HorizontalLayout>",
         {100, 40},
         {{0, 15, 90, 25}, {90, 10, 120, 30}}},
        {"horizontal: children that measure themselves without a fixed height are as tall as the row",
         100,
         L"<HorizontalLayout><Measured/><Control width=\"20\"/><Measured height=\"10\"/></HorizontalLayout>",
         {100, 30},
         {{0, 0, 30, 30}, {30, 0, 50, 30}, {50, 0, 80, 10}}},
        {"horizontal: such a child less its padding, centred, inside the inset",
         100,
         L"<HorizontalLayout valign=\"center\" inset=\"0,2,0,2\"><Measured padding=\"0,1,0,1\"/>"
         L"</HorizontalLayout>",
         {60, 40},
         {{0, 3, 30, 37}}},
        {"horizontal at 150 %: such a child is bounded by its maximum height",
         150,
         L"<HorizontalLayout valign=\"bottom\"><Measured maxheight=\"20\"/><Measured minheight=\"50\"/>"
         L"</HorizontalLayout>",
         {90, 60},
         {{0, 30, 30, 60}, {30, -15, 60, 60}}},
        {"vertical mirror: such a child is as wide as the column and as tall as it measures",
         100,
         L"<VerticalLayout><Measured/></VerticalLayout>",
         {100, 50},
         {{0, 0, 100, 12}}},
    };
    // Centring 40 in 100 starts the child at 30, and at 150 % the right-aligned 60-pixel child
    // starts at 90. The floating pos -30 counts from the right and bottom, so 100 - 30 = 70. A
    // horizontal row of 100 with a fixed 20 and two paddings of 4 leaves 36 for each stretch
    // child. Measured widths stay 30 at 150 %, and a minimum height of 50 becomes 75 pixels, so
    // bottom alignment in 60 starts that child at -15.
    for (const LayoutCase& c : cases)
    {
        CScaleGuard guard(c.scale);
        auto root = Build(c.markup);
        ASSERT_TRUE(root) << c.what;
        // The outer rectangle is in pixels, so the markup's sizes are expected already scaled by
        // the guard's scale.
        root->SetPos(RECT{0, 0, c.outer.cx, c.outer.cy}, true);
        const std::vector<RECT> got = ChildRects(*root);
        ASSERT_EQ(c.expected.size(), got.size()) << c.what;
        bool same = true;
        for (size_t i = 0; i < got.size(); ++i)
            same = same && ::EqualRect(&got[i], &c.expected[i]);
        EXPECT_TRUE(same) << c.what << " at " << c.scale << "%: got " << Describe(got) << " expected "
                          << Describe(c.expected);
    }
}

TEST(StackLayouts, ChildVisibilityChangeTakesEffectOnTheNextLayout)
{
    CScaleGuard guard(100);
    auto root = Build(L"<VerticalLayout><Control height=\"30\"/><Control/></VerticalLayout>");
    ASSERT_TRUE(root);
    root->SetPos(RECT{0, 0, 50, 100}, true);
    EXPECT_EQ(30, root->GetItemAt(1)->GetPos().top);
    // Hiding the first child moves nothing until SetPos lays the children out again; after that
    // the stretch child fills all 100.
    root->GetItemAt(0)->SetVisible(false);
    root->SetPos(RECT{0, 0, 50, 100}, true);
    EXPECT_EQ(0, root->GetItemAt(1)->GetPos().top);
    EXPECT_EQ(100, root->GetItemAt(1)->GetPos().bottom);
}

TEST(ContainerScroll, VerticalBarFollowsTheContent)
{
    for (UINT scale : {100u, 150u})
    {
        CScaleGuard guard(scale);
        auto root = Build(L"<VerticalLayout vscrollbar=\"true\" inset=\"0,0,0,0\">"
                          L"<Control height=\"150\"/><Control height=\"50\"/></VerticalLayout>");
        ASSERT_TRUE(root);
        CScrollBarUI* bar = root->GetVerticalScrollBar();
        ASSERT_NE(nullptr, bar);
        // Content of 150 + 50 logical in a 100 view leaves a range of 100 logical, which
        // GetScrollRange(true) reports in pixels as px100. The bar's 16 logical units come off the
        // children's width.
        const int px100 = CHighDpi::ToPixel(100);
        const int barWidth = CHighDpi::ToPixel(16);
        root->SetPos(RECT{0, 0, px100, px100}, true);
        EXPECT_TRUE(bar->IsVisible()) << scale;
        EXPECT_EQ(px100, root->GetScrollRange(true).cy) << scale;
        EXPECT_EQ(0, root->GetScrollPos(true).cy);
        EXPECT_EQ(px100 - barWidth, root->GetItemAt(0)->GetPos().right) << "children leave room for the bar";
        EXPECT_EQ(px100 - barWidth, bar->GetPos().left);

        // Going by the expectation, false takes logical units here: 40 moves the first child up by
        // ToPixel(40), which is 60 pixels at 150 %.
        root->SetScrollPos(SIZE{0, 40}, false);
        EXPECT_EQ(-CHighDpi::ToPixel(40), root->GetItemAt(0)->GetPos().top);
        // With true, the 5000 is in pixels and is held to the range, which leaves the last child's
        // bottom at the view's bottom.
        root->SetScrollPos(SIZE{0, 5000}, true);
        EXPECT_EQ(px100, root->GetScrollPos(true).cy) << "clamped to the range";
        EXPECT_EQ(0, root->GetItemAt(1)->GetPos().bottom - px100) << "the last child ends at the bottom";

        // The remaining 50 logical of content fits the view, so the next layout hides the bar,
        // zeroes its range and position, and gives the child the full width.
        root->RemoveAt(0);
        root->SetPos(RECT{0, 0, px100, px100}, true);
        EXPECT_FALSE(bar->IsVisible()) << "shrinking the content hides the bar";
        EXPECT_EQ(0, bar->GetScrollRange(true));
        EXPECT_EQ(0, bar->GetScrollPos(true));
        EXPECT_EQ(0, root->GetItemAt(0)->GetPos().top);
        EXPECT_EQ(px100, root->GetItemAt(0)->GetPos().right);
    }
}

TEST(ContainerScroll, LinePageHomeEndAndHorizontal)
{
    CScaleGuard guard(100);
    auto root = Build(L"<VerticalLayout vscrollbar=\"true\" inset=\"0,10,0,10\">"
                      L"<Control height=\"1000\"/></VerticalLayout>");
    ASSERT_TRUE(root);
    root->SetPos(RECT{0, 0, 100, 300}, true);
    // The insets of 10 leave a 280-pixel view, so a page is 280, a line back gives 260, and the
    // end is 1000 - 280 = 720.
    root->PageDown();
    EXPECT_EQ(280, root->GetScrollPos(true).cy) << "page = height less the insets";
    root->LineUp();
    EXPECT_EQ(260, root->GetScrollPos(true).cy) << "a line without a manager is 20 pixels";
    root->EndDown();
    EXPECT_EQ(1000 - 280, root->GetScrollPos(true).cy);
    root->HomeUp();
    EXPECT_EQ(0, root->GetScrollPos(true).cy);

    auto wide = Build(L"<HorizontalLayout hscrollbar=\"true\"><Control width=\"300\"/></HorizontalLayout>");
    ASSERT_TRUE(wide);
    // The range is set on the bar before SetPos; the expectations show a line right of 8 and the
    // end at that range of 200.
    wide->GetHorizontalScrollBar()->SetScrollRange(200, true);
    wide->SetPos(RECT{0, 0, 100, 50}, true);
    wide->LineRight();
    EXPECT_EQ(8, wide->GetScrollPos(true).cx);
    EXPECT_EQ(-8, wide->GetItemAt(0)->GetPos().left);
    wide->EndRight();
    EXPECT_EQ(200, wide->GetScrollPos(true).cx);
}

// The vertical bar the markup asks for, over content taller than the area and content that fits: a
// plain bar is shown only while the content needs it and then takes its width from the children; a
// floating bar stays visible and takes its width, and only its needed flag (what it paints by) follows
// the content; in touch mode the bar is kept hidden and placed 10 pixels longer at either end.
TEST(ContainerScroll, PlainFloatingAndTouchBars)
{
    CScaleGuard guard(100);
    struct Case
    {
        const char* what;
        const wchar_t* attributes;
        int content;
        bool visible, needed, shown;
        int range, childRight;
        LONG barTop, barBottom;
    };
    const wchar_t* const plain = L"vscrollbar=\"true\"";
    const wchar_t* const floating = L"floatvscrollbar=\"true\" vscrollbar=\"true\"";
    const wchar_t* const touch = L"touchmode=\"true\" vscrollbar=\"true\"";
    // Plain and floating bars over 200 of content in 100 get a range of 100 and leave the child
    // 100 - 16 = 84 wide. When the content fits, the floating bar keeps its 16 while the plain bar
    // gives them back. The touch bar spans -10 to 110.
    const Case cases[] = {
        {"plain, taller", plain, 200, true, true, true, 100, 84, 0, 100},
        {"plain, fits", plain, 50, false, true, true, 0, 100, 0, 0},
        {"floating, taller", floating, 200, true, true, true, 100, 84, 0, 100},
        {"floating, fits", floating, 50, true, false, true, 0, 84, 0, 0},
        {"touch, taller", touch, 200, true, true, false, 100, 84, -10, 110},
    };
    for (const Case& c : cases)
    {
        const std::wstring markup = std::wstring(L"<VerticalLayout ") + c.attributes +
                                    L"><Control height=\"" + std::to_wstring(c.content) +
                                    L"\"/></VerticalLayout>";
        auto root = Build(markup.c_str());
        ASSERT_TRUE(root) << c.what;
        root->SetPos(RECT{0, 0, 100, 100}, true);
        CScrollBarUI* bar = root->GetVerticalScrollBar();
        ASSERT_NE(nullptr, bar) << c.what;
        EXPECT_EQ(c.visible, bar->IsVisible()) << c.what;
        EXPECT_EQ(c.needed, bar->IsNeeded()) << c.what;
        EXPECT_EQ(c.shown, bar->IsShown()) << c.what;
        EXPECT_EQ(c.range, bar->GetScrollRange(true)) << c.what;
        EXPECT_EQ(c.childRight, root->GetItemAt(0)->GetPos().right) << c.what;
        EXPECT_EQ(c.barTop, bar->GetPos().top) << c.what;
        EXPECT_EQ(c.barBottom, bar->GetPos().bottom) << c.what;
    }
}

// With only a horizontal bar the keys and the wheel step along it; a style list makes the bar it names
// when it is missing, keeps the other one, and applies to the bar it names.
TEST(ContainerScroll, KeysAlongTheOnlyBarAndStyleLists)
{
    CScaleGuard guard(100);
    auto wide = Build(L"<HorizontalLayout hscrollbar=\"true\"><Control width=\"300\"/></HorizontalLayout>");
    ASSERT_TRUE(wide);
    wide->GetHorizontalScrollBar()->SetScrollRange(200, true);
    wide->SetPos(RECT{0, 0, 100, 50}, true);
    // Sends one event straight to the container and returns the horizontal position after it.
    auto send = [&](UiEventType type, wchar_t key, WPARAM wParam) {
        TEventUI event = {};
        event.Type = type;
        event.chKey = key;
        event.wParam = wParam;
        wide->Event(event);
        return wide->GetScrollPos(true).cx;
    };
    // A down key steps 8 along the only bar, End goes to 200, a wheel line back gives 192, and
    // Page Up moves back a width of 100 to 92.
    EXPECT_EQ(8, send(UIEVT_KEYDOWN, VK_DOWN, 0));
    EXPECT_EQ(200, send(UIEVT_KEYDOWN, VK_END, 0));
    EXPECT_EQ(192, send(UIEVT_SCROLLWHEEL, 0, SB_LINEUP));
    EXPECT_EQ(92, send(UIEVT_KEYDOWN, VK_PRIOR, 0)) << "a page back is the width";
    EXPECT_EQ(0, send(UIEVT_KEYDOWN, VK_HOME, 0));
    EXPECT_EQ(0, wide->GetScrollPos(true).cy);

    // The vertical style list creates the missing vertical bar and applies its width and button
    // setting.
    wide->SetAttribute(L"vscrollbarstyle", L"width=\"12\" showbutton1=\"false\"");
    ASSERT_NE(nullptr, wide->GetVerticalScrollBar());
    EXPECT_EQ(12, wide->GetVerticalScrollBar()->GetFixedWidth());
    EXPECT_FALSE(wide->GetVerticalScrollBar()->GetShowButton1());
    CScrollBarUI* horizontal = wide->GetHorizontalScrollBar();
    ASSERT_NE(nullptr, horizontal) << "the horizontal bar is kept";
    // The horizontal list then changes the existing bar, which stays the same object as before.
    wide->SetAttribute(L"hscrollbarstyle", L"height=\"9\"");
    EXPECT_EQ(horizontal, wide->GetHorizontalScrollBar());
    EXPECT_EQ(9, horizontal->GetFixedHeight());
    EXPECT_EQ(12, wide->GetVerticalScrollBar()->GetFixedWidth()) << "the vertical bar is kept";
}

TEST(ScrollBar, GeometryTable)
{
    CScaleGuard guard(100);
    struct Case
    {
        const char* what;
        int height;
        int range;
        int pos;
        RECT button1, button2, thumb;
    } cases[] = {
        {"no room for a thumb: buttons of the full size", 40, 100, 0, {0, 0, 16, 16}, {0, 24, 16, 40}, {0, 0, 0, 0}},
        {"30 pixels: buttons of half the height", 30, 100, 0, {0, 0, 16, 15}, {0, 15, 16, 30}, {0, 0, 0, 0}},
        {"range 0: the thumb fills the rail", 100, 0, 0, {0, 0, 16, 16}, {0, 84, 16, 100}, {0, 16, 16, 84}},
        {"thumb length and position", 100, 100, 50, {0, 0, 16, 16}, {0, 84, 16, 100}, {0, 33, 16, 67}},
        {"thumb at the end", 100, 100, 100, {0, 0, 16, 16}, {0, 84, 16, 100}, {0, 50, 16, 84}},
    };
    // Buttons are 16 long: a 40-high bar leaves 8 between them and shows no thumb, and below 32
    // each button takes half the height. With range 100 and position 50, the thumb is 34 long,
    // half the 68-pixel rail, and starts 17 into the remaining room, so it runs from 33 to 67. At
    // the end of the range it stops at 84.
    for (const Case& c : cases)
    {
        CScrollBarUI bar;
        bar.SetScrollRange(c.range, true);
        bar.SetScrollPos(c.pos, true);
        bar.SetPos(RECT{0, 0, 16, c.height}, true);
        EXPECT_TRUE(::EqualRect(&bar.GetButton1Rect(), &c.button1)) << c.what;
        EXPECT_TRUE(::EqualRect(&bar.GetButton2Rect(), &c.button2)) << c.what;
        EXPECT_TRUE(::EqualRect(&bar.GetThumbRect(), &c.thumb))
            << c.what << ": " << Describe({bar.GetThumbRect()});
    }
    CScrollBarUI bar;
    // A default bar stores 500 as 100, so its range starts at 100; a negative range becomes 0 and
    // pulls the position down with it.
    bar.SetScrollPos(500, true);
    EXPECT_EQ(100, bar.GetScrollPos(true)) << "positions beyond the range store the range";
    bar.SetScrollRange(-5, true);
    EXPECT_EQ(0, bar.GetScrollRange(true));
    EXPECT_EQ(0, bar.GetScrollPos(true));
}

TEST(ScrollBar, AttributesAndScale)
{
    CScaleGuard guard(150);
    CScrollBarUI bar;
    // At 150 %, linesize 10, range 40 and value 20 read back as 15, 60 and 30 pixels. hor makes
    // the fixed height 16 logical, which is 24 pixels, and the width 0, and the image text is kept
    // as written.
    bar.ApplyAttributeList(L"linesize=\"10\" hor=\"true\" range=\"40\" value=\"20\" showbutton1=\"false\" "
                           L"thumbhotimage=\"file='t.png'\"");
    EXPECT_EQ(15, bar.GetLineSize(true));
    EXPECT_TRUE(bar.IsHorizontal());
    EXPECT_EQ(0, bar.GetFixedWidth(true));
    EXPECT_EQ(24, bar.GetFixedHeight(true));
    EXPECT_EQ(60, bar.GetScrollRange(true));
    EXPECT_EQ(30, bar.GetScrollPos(true));
    EXPECT_FALSE(bar.GetShowButton1());
    EXPECT_EQ(std::wstring(L"file='t.png'"), bar.GetPartImage(CScrollBarUI::PartThumb, CScrollBarUI::ImageHot));
}
