// The lists' part of the toolkit gallery, built from the gallery layout: a list of 300 rows under a
// header and two combo boxes, the first opened as the gallery's picture shows it.

#include "testing/QuarnResources.h"
#include "testing/UiTestWindow.h"
#include "testing/quarn/QuarnTestIds.h"
#include "uitoolkit/controls/ComboUI.h"
#include "uitoolkit/controls/ComboWnd.h"
#include "uitoolkit/controls/ListHeaderUI.h"
#include "uitoolkit/controls/ListUI.h"
#include "uitoolkit/controls/StandardControls.h"
#include "uitoolkit/core/DialogBuilder.h"
#include "uitoolkit/core/ScrollBarUI.h"

#include <gtest/gtest.h>

#include <string>

using namespace UiKit;
using testing_support::CDibPixels;
using testing_support::CScaleGuard;
using testing_support::CUiTestWindow;

namespace
{

// Client size of the test window, and the size of the pixel buffer the list test prints that
// window into.
constexpr int Width = 480, Height = 600;

// The captureless lambda installed in SetUp reads the gallery window's handle from here, so SetUp
// must store it before installing the lambda.
HWND g_galleryWindow = nullptr;

// On the combo's "cmb_after_dropdown" notification, keeps the drop window's screen rectangle and
// one pixel of its picture, then posts WM_CANCELMODE to that window to close the list.
class CPictureOfTheOpenList : public INotifyUI
{
public:
    void Notify(TNotifyUI& msg) override
    {
        // Every other notification passes untouched, so the notifier can stay registered while the
        // combo raises others.
        if (msg.sType != L"cmb_after_dropdown")
            return;
        // The cast assumes that the sender of this notification type is a combo box.
        HWND drop = static_cast<CComboUI*>(msg.pSender)->GetDropListWindow();
        ::GetWindowRect(drop, &rect);
        // The buffer is sized from the window rectangle, so PrintClient has room for the whole
        // drop window.
        CDibPixels dib(rect.right - rect.left, rect.bottom - rect.top);
        testing_support::PrintClient(drop, dib);
        hovered = dib.At(10, 2 + 10); // the selected item, hovered at opening and scrolled to the top
        ::PostMessageW(drop, WM_CANCELMODE, 0, 0);
    }
    // Screen coordinates of the drop window; all zero if the notification never arrived.
    RECT rect = {};
    // Stays zero unless Notify ran for a dropdown.
    DWORD hovered = 0;
};

class ListsGallery : public ::testing::Test
{
protected:
    // Controls are registered before the builder parses the layout, and the window exists before
    // the tree is attached to its manager.
    void SetUp() override
    {
        RegisterStandardControls();
        ASSERT_TRUE(quarn.Loaded());
        ASSERT_NE(nullptr, window.CreateShown(Width, Height));
        CDialogBuilder builder;
        // Builds the gallery layout from the QUARN_TEST_UIKIT_GALLERY resource of type "XML" into
        // the window's paint manager.
        CControlUI* root = builder.Create(QUARN_TEST_UIKIT_GALLERY, L"XML", nullptr, &window.Manager());
        ASSERT_NE(nullptr, root);
        ASSERT_TRUE(window.Attach(root));
        // One paint before any test, so the tests read positions and pixels of a laid-out window.
        window.PaintNow();
        g_galleryWindow = window.GetHWND();
        // The combo's drop window asks this source for the foreground window; it is told the
        // gallery window, whatever the desktop's real foreground is.
        CComboWnd::SetForegroundSource([] { return g_galleryWindow; });
    }
    // Resets the source, so that later tests do not get the handle of a window that has been
    // destroyed.
    void TearDown() override { CComboWnd::SetForegroundSource(nullptr); }

    // Members are built in this order and destroyed in reverse: the 100% scale is set before the
    // window exists and lasts until after it is gone.
    CScaleGuard guard{100};
    testing_support::CQuarnResources quarn;
    CUiTestWindow window;
};

} // namespace

TEST_F(ListsGallery, ListOfThreeHundredRowsUnderAHeader)
{
    auto* list = static_cast<CListUI*>(window.Manager().FindControl(L"gallery_list"));
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(300, list->GetCount());
    EXPECT_EQ(2, list->GetHeader()->GetCount());
    EXPECT_EQ(2, list->GetListInfo()->nColumns);
    EXPECT_EQ(std::wstring(L"Anna Berg"), list->GetItemAt(0)->GetText().GetData());
    EXPECT_EQ(std::wstring(L"Anna Berg"), list->GetItemAt(12)->GetText().GetData());
    ASSERT_NE(nullptr, list->GetVerticalScrollBar());
    EXPECT_TRUE(list->GetVerticalScrollBar()->IsVisible());
    // A positive vertical range means the 300 rows are taller than the list.
    EXPECT_GT(list->GetScrollRange(true).cy, 0);
    const RECT& row = list->GetItemAt(0)->GetPos();
    // The first row begins exactly at the header's bottom, with no gap.
    EXPECT_EQ(list->GetHeader()->GetPos().bottom, row.top);
    CDibPixels dib(Width, Height);
    testing_support::PrintClient(window, dib);
    // The pixel is sampled 60 pixels into the row, on its last pixel row.
    EXPECT_EQ(0xEEEEEEu, dib.At(row.left + 60, row.bottom - 1)) << "the line under the row";
}

TEST_F(ListsGallery, ComboBoxesShowTheirSelectionAndOpen)
{
    auto* combo = static_cast<CComboUI*>(window.Manager().FindControl(L"gallery_combo"));
    auto* closed = static_cast<CComboUI*>(window.Manager().FindControl(L"gallery_combo_closed"));
    ASSERT_NE(nullptr, combo);
    ASSERT_NE(nullptr, closed);
    EXPECT_EQ(std::wstring(L"30 minutes"), combo->GetText().GetData());
    EXPECT_EQ(std::wstring(L"Closed combo"), closed->GetText().GetData());
    CPictureOfTheOpenList picture;
    window.Manager().AddNotifier(&picture);
    // The notifier is registered only around Activate, so the drop list must be opened and
    // pictured while Activate runs.
    EXPECT_TRUE(combo->Activate());
    window.Manager().RemoveNotifier(&picture);
    POINT origin = {0, 0};
    ::ClientToScreen(window.GetHWND(), &origin);
    // In screen coordinates, the drop window begins one pixel under the combo's bottom edge.
    EXPECT_EQ(origin.y + combo->GetPos().bottom + 1, picture.rect.top);
    EXPECT_EQ(80, picture.rect.bottom - picture.rect.top); // five items of 20 cut to the drop box height
    // This is the colour the hovered, selected row is expected to show at the sampled point.
    EXPECT_EQ(0xE9F5FFu, picture.hovered);
}
