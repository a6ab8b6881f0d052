// Scrolling a container in a window: keyboard and wheel messages, dragging the thumb and holding an
// arrow button with sent mouse messages, the touch fling driven by a test clock, and the wheel over a
// list that scrolls within a scrolling page.

#include "testing/MessagePump.h"
#include "testing/UiTestWindow.h"
#include "uitoolkit/core/DialogBuilder.h"
#include "uitoolkit/core/ScrollBarUI.h"
#include "uitoolkit/core/StackLayouts.h"
#include "uitoolkit/core/UiClock.h"

#include <gtest/gtest.h>

using namespace UiKit;
using testing_support::CScaleGuard;
using testing_support::CUiTestWindow;
using testing_support::PumpUntil;

namespace
{

// A 200 x 200 window holding a vertical layout with 1000 pixels of content in 20 rows.
class ScrollWindow : public ::testing::Test
{
protected:
    // SetUp loads 20 rows of 50 pixels, 1000 in all, into a 200 x 200 window, so the vertical bar
    // has to be visible once the first paint has run, and every test below relies on the scroll
    // range this gives.
    void SetUp() override
    {
        ASSERT_NE(nullptr, window.CreateShown(200, 200));
        CDialogBuilder builder;
        CControlUI* root = builder.Create(
            L"<Window><VerticalLayout vscrollbar=\"true\" tabstop=\"true\">"
            L"<Control height=\"50\"/><Control height=\"50\"/><Control height=\"50\"/><Control height=\"50\"/>"
            L"<Control height=\"50\"/><Control height=\"50\"/><Control height=\"50\"/><Control height=\"50\"/>"
            L"<Control height=\"50\"/><Control height=\"50\"/><Control height=\"50\"/><Control height=\"50\"/>"
            L"<Control height=\"50\"/><Control height=\"50\"/><Control height=\"50\"/><Control height=\"50\"/>"
            L"<Control height=\"50\"/><Control height=\"50\"/><Control height=\"50\"/><Control height=\"50\"/>"
            L"</VerticalLayout></Window>",
            nullptr, nullptr, &window.Manager());
        layout = static_cast<CVerticalLayoutUI*>(root);
        ASSERT_TRUE(window.Attach(root));
        window.PaintNow();
        ASSERT_NE(nullptr, layout->GetVerticalScrollBar());
        ASSERT_TRUE(layout->GetVerticalScrollBar()->IsVisible());
    }

    // SendMessageW returns only after the window has handled the message, so a check placed right
    // after a call sees its effect; x and y are client coordinates packed into lParam.
    void Mouse(UINT message, int x, int y, WPARAM keys = 0)
    {
        ::SendMessageW(window.GetHWND(), message, keys, MAKELPARAM(x, y));
    }

    // Only the vertical part of the scroll position is read, because the layout has no horizontal
    // bar.
    int Pos() const { return layout->GetScrollPos(true).cy; }

    // The guard keeps the scale at 100 while the test runs, so the pixel numbers in the markup are
    // the ones measured; it is declared before the window, so it is built first and destroyed
    // last.
    CScaleGuard guard{100};
    CUiTestWindow window;
    CVerticalLayoutUI* layout = nullptr;
};

} // namespace

TEST_F(ScrollWindow, RangeAndKeyboard)
{
    // The range is the content less the view: 1000 - 200 = 800.
    EXPECT_EQ(800, layout->GetScrollRange(true).cy);
    // Keys go to the focused control, and the layout's tabstop lets it take the focus.
    layout->SetFocus();
    ASSERT_EQ(layout, window.Manager().GetFocus());
    ::SendMessageW(window.GetHWND(), WM_KEYDOWN, VK_NEXT, 0);
    // Page Down moves by one view height, 200 pixels.
    EXPECT_EQ(200, Pos());
    ::SendMessageW(window.GetHWND(), WM_KEYDOWN, VK_DOWN, 0);
    // The line size is measured here rather than hard-coded, because it depends on the font.
    const int line = Pos() - 200;
    EXPECT_GT(line, 20) << "a line is 20 pixels plus the default font's height";
    ::SendMessageW(window.GetHWND(), WM_KEYDOWN, VK_END, 0);
    // End stops at the range, 800, and this leaves the last row's bottom at 1000 - 800 = 200, the
    // window's bottom edge.
    EXPECT_EQ(800, Pos());
    EXPECT_EQ(200, layout->GetItemAt(19)->GetPos().bottom);
    ::SendMessageW(window.GetHWND(), WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(800 - line, Pos());
    ::SendMessageW(window.GetHWND(), WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(0, Pos());
}

TEST_F(ScrollWindow, WheelOverAChildScrollsItsContainer)
{
    ::SendMessageW(window.GetHWND(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                   MAKELPARAM(50, 50));
    // The point (50, 50) is over a row, not the layout, so the row has to pass the wheel to its
    // container; one notch scrolls by one line.
    const int line = Pos();
    EXPECT_GT(line, 20);
    ::SendMessageW(window.GetHWND(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(50, 50));
    // One notch up moves back by the same line, to 0.
    EXPECT_EQ(0, Pos());
}

TEST_F(ScrollWindow, DraggingTheThumbAndHoldingAnArrow)
{
    CScrollBarUI* bar = layout->GetVerticalScrollBar();
    // The thumb's rectangle is kept from before the drag so that its later position can be
    // compared.
    const RECT thumb = bar->GetThumbRect();
    ASSERT_GT(thumb.bottom, thumb.top);
    const int x = (thumb.left + thumb.right) / 2;
    const int y = (thumb.top + thumb.bottom) / 2;
    Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, x, y + 40, MK_LBUTTON);
    // The thumb moves through the track, which is the bar's length less two 16-pixel arrow buttons
    // and the thumb; over that distance the position moves through the 800-pixel range.
    const int track = (bar->GetPos().bottom - bar->GetPos().top) - 2 * 16 - (thumb.bottom - thumb.top);
    // For a track of 160 pixels, a 40-pixel drag gives 40 * 800 / 160 = 200.
    const int expected = 40 * 800 / track;
    // PumpUntil keeps messages flowing for up to 2000 ms, so an update that comes after the move
    // can still land.
    EXPECT_TRUE(PumpUntil([&] { return Pos() == expected; }, 2000)) << Pos() << " expected " << expected;
    Mouse(WM_LBUTTONUP, x, y + 40);
    // The release must clear the thumb's captured state; otherwise later moves would keep dragging
    // it.
    EXPECT_EQ(0u, bar->GetThumbState() & CTRLSTATE_CAPTURED);
    EXPECT_GT(bar->GetThumbRect().top, thumb.top) << "the thumb follows";

    // The layout goes back to 0, so that the arrow's first step can be read straight from Pos.
    layout->HomeUp();
    const RECT down = bar->GetButton2Rect();
    Mouse(WM_LBUTTONDOWN, (down.left + down.right) / 2, (down.top + down.bottom) / 2, MK_LBUTTON);
    const int line = Pos();
    EXPECT_GT(line, 0) << "one line at the press";
    // Repeats come only while messages are pumped, and reaching three lines means at least two
    // repeats followed the press.
    EXPECT_TRUE(PumpUntil([&] { return Pos() >= 3 * line; }, 3000)) << "repeats after the delay";
    Mouse(WM_LBUTTONUP, (down.left + down.right) / 2, (down.top + down.bottom) / 2);
    const int stopped = Pos();
    // The predicate is never true, so this call only lets 150 ms of messages pass.
    PumpUntil([] { return false; }, 150);
    EXPECT_EQ(stopped, Pos()) << "the release stops the repeat";
}

namespace
{

// g_now is the fake time; the test sets it before each message, so speeds and fling steps are
// worked out from these values.
DWORD g_now = 1000;
DWORD TestClock()
{
    return g_now;
}

} // namespace

TEST_F(ScrollWindow, TouchDragAndFling)
{
    // From here the toolkit's clock reads g_now, and the last line puts back the default source.
    CUiClock::SetSource(TestClock);
    layout->SetIsTouchScrollEnabled(true);
    // Children added after touch scrolling is on get the container's handler.
    CControlUI* row = new CControlUI;
    row->SetFixedHeight(50);
    // The row added at index 0 puts 1050 pixels of content under the point (50, 20).
    ASSERT_TRUE(layout->AddAt(row, 0));
    window.PaintNow();
    ASSERT_EQ(row, window.Manager().FindControl(POINT{50, 20}));

    g_now = 1000;
    // The press is at y 40 at time 1000 and the move at y 20 at time 1050, which is 20 pixels
    // upward in 50 ms.
    Mouse(WM_LBUTTONDOWN, 50, 40, MK_LBUTTON);
    g_now = 1050;
    Mouse(WM_MOUSEMOVE, 50, 20, MK_LBUTTON);
    EXPECT_EQ(20, Pos()) << "the content follows the finger";
    g_now = 1060;
    Mouse(WM_LBUTTONUP, 50, 20);
    // 20 pixels in 50 ms: 400 pixels per second; each 40 ms step slows by 20.
    g_now = 1100;
    EXPECT_TRUE(PumpUntil([&] { return Pos() > 20; }, 2000));
    // The first step lasts 40 ms at 400 pixels per second: 20 + 40 * 400 / 1000 = 36.
    EXPECT_EQ(20 + 40 * 400 / 1000, Pos());
    // Let the fling run to its end, moving the clock with every step.
    int last = Pos();
    // The loop is capped at 40 steps; each one moves the clock by 40 ms and waits up to 200 ms for
    // a new position, and it stops early once the fling no longer moves.
    for (int step = 0; step < 40; ++step)
    {
        g_now += 40;
        if (!PumpUntil([&] { return Pos() != last; }, 200))
            break;
        last = Pos();
    }
    const int end = Pos();
    // Even after a 400 ms jump and 120 ms of pumping, the position stays where it was.
    g_now += 400;
    PumpUntil([] { return false; }, 120);
    EXPECT_EQ(end, Pos()) << "the fling stops";
    CUiClock::SetSource(nullptr);
}

// A list scrolling within a page: the wheel over it scrolls the list first; at the list's end (or
// start) it scrolls the page, so that the page never stops under the pointer.
TEST(NestedScroll, TheWheelScrollsTheInnerListToItsEndThenThePage)
{
    CScaleGuard guard{100};
    CUiTestWindow window;
    ASSERT_NE(nullptr, window.CreateShown(200, 200));
    CDialogBuilder builder;
    CControlUI* root = builder.Create(
        L"<Window><VerticalLayout name=\"page\" vscrollbar=\"true\"><Control height=\"50\"/>"
        L"<VerticalLayout name=\"list\" height=\"100\" vscrollbar=\"true\">"
        L"<Control height=\"50\"/><Control height=\"50\"/><Control height=\"50\"/><Control height=\"50\"/>"
        L"</VerticalLayout><Control height=\"300\"/></VerticalLayout></Window>",
        nullptr, nullptr, &window.Manager());
    ASSERT_TRUE(window.Attach(root));
    window.PaintNow();
    auto* page = static_cast<CContainerUI*>(window.Manager().FindControl(L"page"));
    auto* list = static_cast<CContainerUI*>(window.Manager().FindControl(L"list"));
    // The page holds 50 + 100 + 300 = 450 pixels over a 200-pixel view, a range of 250; the list
    // holds 4 * 50 = 200 over 100, a range of 100.
    ASSERT_EQ(250, page->GetScrollRange(true).cy);
    ASSERT_EQ(100, list->GetScrollRange(true).cy);
    auto wheel = [&](bool down) {
        // At page position 0 the list covers client y 50 to 150, so the point (50, 100) is over
        // it; WM_MOUSEWHEEL carries screen coordinates, which is why ClientToScreen is called.
        POINT at = {50, 100};
        ::ClientToScreen(window.GetHWND(), &at);
        ::SendMessageW(window.GetHWND(), WM_MOUSEWHEEL,
                       MAKEWPARAM(0, static_cast<WORD>(down ? -WHEEL_DELTA : WHEEL_DELTA)), MAKELPARAM(at.x, at.y));
        // A paint after each turn lays the controls out at their new scroll positions before the
        // next turn hit-tests them.
        window.PaintNow();
    };
    int turns = 0;
    // The count of 20 ends the loop even if the list never reaches its end.
    while (list->GetScrollPos(true).cy < 100 && turns < 20)
    {
        wheel(true);
        ++turns;
        EXPECT_EQ(0, page->GetScrollPos(true).cy) << "the page waits while the list scrolls";
    }
    EXPECT_EQ(100, list->GetScrollPos(true).cy);
    wheel(true);
    EXPECT_GT(page->GetScrollPos(true).cy, 0) << "at the list's end the page scrolls";
    EXPECT_EQ(100, list->GetScrollPos(true).cy);

    // Back up: the list under the pointer first, then the page.
    page->HomeUp();
    window.PaintNow();
    wheel(false);
    EXPECT_LT(list->GetScrollPos(true).cy, 100);
    EXPECT_EQ(0, page->GetScrollPos(true).cy);
    list->HomeUp();
    // With the page at 10, the list covers y 40 to 140, so y 100 is still over its rows while the
    // list itself is at its start.
    page->SetScrollPos(SIZE{0, 10}, true);
    window.PaintNow();
    POINT over = {50, 100};
    ASSERT_EQ(list, window.Manager().FindControl(over)->GetParent()) << "the pointer still over the list";
    wheel(false);
    EXPECT_EQ(0, page->GetScrollPos(true).cy) << "at the list's start the page scrolls back";
}
