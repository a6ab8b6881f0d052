// The toolkit gallery window from its layout in the resource library: built, laid out, painted,
// scrolled and resized, with its pixels checked.

#include "testing/UiTestWindow.h"
#include "testing/quarn/QuarnTestIds.h"
#include "uitoolkit/core/DialogBuilder.h"
#include "uitoolkit/core/GridLayouts.h"
#include "uitoolkit/core/ScrollBarUI.h"
#include "uitoolkit/core/StackLayouts.h"

#include <gtest/gtest.h>

using namespace UiKit;
using testing_support::CDibPixels;
using testing_support::CScaleGuard;
using testing_support::CUiTestWindow;

namespace
{

// Builds the gallery from a layout resource in Quarn.dll. The library is loaded only as a data
// file and set as the resource module for the builder, and TearDown puts the previous resource
// module back.
class Gallery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        quarn = ::LoadLibraryExW(L"Quarn.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, quarn);
        // The previous module is saved so TearDown can restore it. It must be swapped before
        // builder.Create, which reads the layout by resource id and type "XML" from that module.
        oldResources = CPaintManagerUI::GetResourceDll();
        CPaintManagerUI::SetResourceDll(quarn);
        ASSERT_NE(nullptr, window.CreateShown(480, 360));
        CDialogBuilder builder;
        root = builder.Create(QUARN_TEST_UIKIT_GALLERY, L"XML", nullptr, &window.Manager());
        ASSERT_NE(nullptr, root);
        ASSERT_TRUE(window.Attach(root));
        window.PaintNow();
    }
    void TearDown() override
    {
        CPaintManagerUI::SetResourceDll(oldResources);
        // quarn is null when loading failed, and there is then nothing to free.
        if (quarn)
            ::FreeLibrary(quarn);
    }

    template <class T> T* Find(const wchar_t* name)
    {
        return static_cast<T*>(window.Manager().FindControl(name));
    }

    // Prints the whole client area into a new 480 by 360 bitmap on each call and reads one pixel,
    // so the pixel reflects the latest paint.
    DWORD PixelAt(const POINT& pt)
    {
        CDibPixels dib(480, 360);
        testing_support::PrintClient(window.GetHWND(), dib);
        return dib.At(pt.x, pt.y);
    }

    // Integer division rounds the centre down, for example left 8 and right 472 give x 240.
    static POINT Centre(const RECT& rc) { return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }

    // Declared before window, so the scale is set before the window is created and is restored
    // only after the window is destroyed.
    CScaleGuard guard{100};
    HMODULE quarn = nullptr;
    HINSTANCE oldResources = nullptr;
    CUiTestWindow window;
    CControlUI* root = nullptr;
};

} // namespace

TEST_F(Gallery, EveryLayoutKindIsBuiltLaidOutAndPainted)
{
    EXPECT_EQ(480, window.Manager().GetInitSize().cx);
    CControlUI* title = Find<CControlUI>(L"title");
    ASSERT_NE(nullptr, title);
    // Together with the right edge at 472, this leaves an 8-pixel margin on both sides of the
    // 480-wide window.
    EXPECT_EQ(8, title->GetPos().left);
    EXPECT_EQ(472, title->GetPos().right);
    EXPECT_EQ(0x2D6CDFu, PixelAt(Centre(title->GetPos())));

    auto* tiles = Find<CTileLayoutUI>(L"tiles");
    ASSERT_NE(nullptr, tiles);
    EXPECT_EQ(3, tiles->GetColumns());
    // Samples the centre of the third tile.
    EXPECT_EQ(0x0B5394u, PixelAt(Centre(tiles->GetItemAt(2)->GetPos())));

    auto* tabs = Find<CTabLayoutUI>(L"tabs");
    ASSERT_NE(nullptr, tabs);
    EXPECT_EQ(1, tabs->GetCurSel());
    EXPECT_EQ(0xCC0000u, PixelAt(Centre(tabs->GetPos())));

    auto* flow = Find<CEditStyleLayoutUI>(L"flow");
    ASSERT_NE(nullptr, flow);
    EXPECT_GT(flow->GetItemAt(flow->GetCount() - 1)->GetPos().top, flow->GetItemAt(0)->GetPos().top)
        << "the chips wrap onto a second line";

    auto* child = Find<CChildLayoutUI>(L"child");
    ASSERT_NE(nullptr, child);
    ASSERT_EQ(1, child->GetCount());
    // Samples 10 pixels above the child layout's bottom edge.
    EXPECT_EQ(0x45818Eu, PixelAt(POINT{(child->GetPos().left + child->GetPos().right) / 2, child->GetPos().bottom - 10}));

    auto* scroller = Find<CVerticalLayoutUI>(L"scroller");
    ASSERT_NE(nullptr, scroller);
    ASSERT_NE(nullptr, scroller->GetVerticalScrollBar());
    EXPECT_TRUE(scroller->GetVerticalScrollBar()->IsVisible());
    EXPECT_EQ(12, scroller->GetVerticalScrollBar()->GetFixedWidth()) << "the window's default list for bars";
    // A part without images is outlined in the bar's outline colour.
    const RECT button = scroller->GetVerticalScrollBar()->GetButton1Rect();
    EXPECT_EQ(0x85E4FFu, PixelAt(POINT{button.left, (button.top + button.bottom) / 2}));
}

TEST_F(Gallery, ScrollsAndFollowsAResize)
{
    auto* scroller = Find<CVerticalLayoutUI>(L"scroller");
    ASSERT_NE(nullptr, scroller);
    const RECT first = scroller->GetItemAt(0)->GetPos();
    // A point 5 pixels below the first item's top edge.
    const POINT inside = {(first.left + first.right) / 2, first.top + 5};
    EXPECT_EQ(0xD5A6BDu, PixelAt(inside));
    // WM_MOUSEWHEEL carries screen coordinates, so the point is converted first; a delta of minus
    // one WHEEL_DELTA scrolls one notch down.
    POINT screen = inside;
    ::ClientToScreen(window.GetHWND(), &screen);
    ::SendMessageW(window.GetHWND(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                   MAKELPARAM(screen.x, screen.y));
    EXPECT_GT(scroller->GetScrollPos(true).cy, 0);
    EXPECT_LT(scroller->GetItemAt(0)->GetPos().top, first.top);
    window.PaintNow();
    EXPECT_NE(0xD5A6BDu, PixelAt(inside)) << "the content moved under the point";

    CControlUI* stretch = Find<CControlUI>(L"stretch");
    const int before = stretch->GetWidth(true);
    ::SetWindowPos(window.GetHWND(), nullptr, 0, 0, 600, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    window.PaintNow();
    // The window grows by 120, from 480 to 600 wide. The stretch child takes all of the extra
    // width, and the title's right edge moves from 472 to 592, keeping its 8-pixel margin.
    EXPECT_EQ(before + 120, stretch->GetWidth(true)) << "the stretch child takes the new width";
    EXPECT_EQ(592, Find<CControlUI>(L"title")->GetPos().right);
}
