// Input on layouts and bars through sent mouse messages: dragging a layout's separator band (preview
// and immediate modes), a bar without owner moving itself and sending "scroll", and a child removed
// from inside its own event, which must outlive the event.

#include "testing/MessagePump.h"
#include "testing/UiTestWindow.h"
#include "uitoolkit/core/DialogBuilder.h"
#include "uitoolkit/core/ScrollBarUI.h"
#include "uitoolkit/core/StackLayouts.h"

#include <gtest/gtest.h>

using namespace UiKit;
using testing_support::CDibPixels;
using testing_support::CScaleGuard;
using testing_support::CUiTestWindow;
using testing_support::PumpUntil;

namespace
{

class InputWindow : public ::testing::Test
{
protected:
    // Load uses EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in functions
    // that return void.
    CControlUI* Load(const wchar_t* markup)
    {
        EXPECT_NE(nullptr, window.CreateShown(200, 200));
        CDialogBuilder builder;
        CControlUI* root = builder.Create(markup, nullptr, nullptr, &window.Manager());
        EXPECT_NE(nullptr, root);
        EXPECT_TRUE(window.Attach(root));
        window.PaintNow();
        return root;
    }

    void Mouse(UINT message, int x, int y, WPARAM keys = 0)
    {
        ::SendMessageW(window.GetHWND(), message, keys, MAKELPARAM(x, y));
    }

    CScaleGuard guard{100};
    CUiTestWindow window;
};

} // namespace

TEST_F(InputWindow, SeparatorDragPreviewsThenResizes)
{
    auto* root = static_cast<CContainerUI*>(
        Load(L"<Window><VerticalLayout><VerticalLayout name=\"pane\" height=\"80\" minheight=\"40\" sepheight=\"4\" "
             L"bkcolor=\"#FF00FF00\"/><Control bkcolor=\"#FF0000FF\"/></VerticalLayout></Window>"));
    auto* pane = static_cast<CVerticalLayoutUI*>(root->GetItemAt(0));
    ASSERT_EQ(80, pane->GetPos().bottom);
    const RECT band = pane->GetThumbRect();
    // The separator band is the pane's bottom 4 pixels: 80 - 4 = 76.
    EXPECT_EQ(76, band.top);

    // The press at y 78 falls inside the band (76 to 80), and the move drags it 10 pixels down.
    Mouse(WM_LBUTTONDOWN, 50, 78, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 50, 88, MK_LBUTTON);
    EXPECT_EQ(80, pane->GetPos().bottom) << "with a preview the layout waits for the release";
    // The pane's fixed height already reads 90 while its laid-out position stays at 80 until the
    // release.
    EXPECT_EQ(90, pane->GetFixedHeight());
    window.PaintNow();
    CDibPixels screen(200, 200);
    testing_support::CopyClient(window.GetHWND(), screen, 200, 200);
    // y 88 is still inside the second control, which keeps its place during the preview, so a
    // value other than that control's plain fill shows that the band is drawn there.
    const DWORD preview = screen.At(50, 88);
    EXPECT_NE(0x0000FFu, preview) << "the dark band shows the new edge";
    Mouse(WM_LBUTTONUP, 50, 88);
    window.PaintNow();
    EXPECT_EQ(90, pane->GetPos().bottom);
    EXPECT_EQ(90, root->GetItemAt(1)->GetPos().top);

    // Immediate mode, and the minimum height stops the drag.
    pane->SetSepImmMode(true);
    // The band is now 86 to 90, and the press at y 88 picks it up again.
    Mouse(WM_LBUTTONDOWN, 50, 88, MK_LBUTTON);
    // The move of -68 pixels would leave 90 - 68 = 22 pixels, below minheight, so the height stops
    // at 40.
    Mouse(WM_MOUSEMOVE, 50, 20, MK_LBUTTON);
    EXPECT_EQ(40, pane->GetPos().bottom - pane->GetPos().top) << "stops at the minimum height";
    Mouse(WM_MOUSEMOVE, 50, 10, MK_LBUTTON);
    EXPECT_EQ(40, pane->GetFixedHeight());
    Mouse(WM_LBUTTONUP, 50, 10);
}

TEST_F(InputWindow, BarWithoutOwnerMovesItselfAndSendsScroll)
{
    auto* root = static_cast<CContainerUI*>(
        Load(L"<Window><HorizontalLayout><ScrollBar name=\"bar\" range=\"50\" linesize=\"5\"/><Control/>"
             L"</HorizontalLayout></Window>"));
    auto* bar = static_cast<CScrollBarUI*>(root->GetItemAt(0));
    // In a horizontal layout the bar takes its default thickness of 16 as its width.
    ASSERT_EQ(16, bar->GetWidth(true));
    const RECT down = bar->GetButton2Rect();
    // A click on the second button steps by linesize, 5, and sends one "scroll" notification,
    // which the window counts.
    Mouse(WM_LBUTTONDOWN, (down.left + down.right) / 2, (down.top + down.bottom) / 2, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, (down.left + down.right) / 2, (down.top + down.bottom) / 2);
    EXPECT_EQ(5, bar->GetScrollPos(true));
    EXPECT_EQ(1u, window.Count(L"scroll"));
    // A press on the rail below the thumb pages by the bar's length.
    const RECT thumb = bar->GetThumbRect();
    // x 8 is the middle of the 16-pixel bar; a page is the bar's length, which is more than the 45
    // left, so the position stops at the range, 50.
    Mouse(WM_LBUTTONDOWN, 8, thumb.bottom + 5, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 8, thumb.bottom + 5);
    EXPECT_EQ(50, bar->GetScrollPos(true));
    EXPECT_EQ(2u, window.Count(L"scroll"));
}

TEST_F(InputWindow, AChildRemovingItselfInItsOwnEventOutlivesTheEvent)
{
    auto* root = static_cast<CContainerUI*>(Load(L"<Window><VerticalLayout><Control name=\"gone\" height=\"50\"/>"
                                                 L"<Control/></VerticalLayout></Window>"));
    CControlUI* child = root->GetItemAt(0);
    // On a button-down event the handler takes its own child out of the container while that child
    // is still handling the event.
    struct Remover
    {
        CContainerUI* container;
        CControlUI* child;
        bool Handle(void* param)
        {
            auto* event = static_cast<TEventUI*>(param);
            if (event->Type == UIEVT_BUTTONDOWN)
                container->Remove(child);
            return true;
        }
    } remover{root, child};
    bool destroyed = false;
    struct Watch
    {
        bool* flag;
        bool Handle(void*)
        {
            *flag = true;
            return true;
        }
    } watch{&destroyed};
    // Both delegates point to objects on the stack, and these live until the test ends, after the
    // pump below has run.
    child->OnEvent += MakeDelegate(&remover, &Remover::Handle);
    child->OnDestroy += MakeDelegate(&watch, &Watch::Handle);
    // (20, 20) lies inside "gone", which covers y 0 to 50.
    Mouse(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    // The child leaves the container at once, so the count drops from 2 to 1.
    EXPECT_EQ(1, root->GetCount());
    EXPECT_FALSE(destroyed) << "still on the stack: destroyed later";
    // The destruction waits until messages are pumped, and only then does OnDestroy set the flag.
    EXPECT_TRUE(PumpUntil([&] { return destroyed; }, 2000)) << "the delayed cleanup destroys it";
    Mouse(WM_LBUTTONUP, 20, 20);
}
