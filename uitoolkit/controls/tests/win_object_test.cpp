// Native-window hosts: the hosted window follows the control's place, visibility and enabled state,
// shows only what a panel scrolling around it shows, takes the focus with the control, lends it its text, carries the control in its property, and is
// left alone (alive) when the control goes.

#include "platform/atl/GdiHandles.h"
#include "testing/DibCanvas.h"
#include "testing/UiTestWindow.h"
#include "uitoolkit/controls/ButtonUI.h"
#include "uitoolkit/controls/StandardControls.h"
#include "uitoolkit/controls/WinObjectUI.h"
#include "uitoolkit/core/AccProxyObject.h"
#include "uitoolkit/core/ScrollBarUI.h"
#include "uitoolkit/core/StackLayouts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace UiKit;
using testing_support::CScaleGuard;
using testing_support::CUiTestWindow;

namespace
{

// A button (50 wide), then a panel holding the host (80 x 20), in a 200 x 40 window; the hosted window
// is a native edit child of the test window.
class WinObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* root = new CHorizontalLayoutUI;
        button = new CButtonUI;
        button->SetFixedWidth(50);
        panel = new CHorizontalLayoutUI;
        panel->SetDelayedDestroy(false);
        host = new CWinObjectUI;
        host->ApplyAttributeList(L"width=\"80\" height=\"20\" padding=\"0,10,0,0\"");
        panel->Add(host);
        root->Add(button);
        root->Add(panel);
        ASSERT_NE(nullptr, window.CreateShown(200, 40));
        edit = ::CreateWindowExW(0, L"EDIT", L"hello", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(nullptr, edit);
        host->SetWinObject(edit);
        window.Attach(root);
        window.PaintNow();
    }
    void TearDown() override
    {
        if (::IsWindow(edit))
            ::DestroyWindow(edit);
    }

    RECT EditRect() const
    {
        RECT rc = {};
        ::GetWindowRect(edit, &rc);
        ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }

    CScaleGuard guard{100};
    CUiTestWindow window;
    CButtonUI* button = nullptr;
    CHorizontalLayoutUI* panel = nullptr;
    CWinObjectUI* host = nullptr;
    HWND edit = nullptr;
};

} // namespace

TEST_F(WinObjectTest, TheWindowFollowsPlaceVisibilityAndEnabledState)
{
    const RECT expected = {50, 10, 130, 30};
    RECT rc = EditRect();
    EXPECT_TRUE(::EqualRect(&rc, &expected))
        << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
    host->SetFixedWidth(100);
    window.PaintNow();
    rc = EditRect();
    EXPECT_EQ(150, rc.right) << "a new layout moves the window";

    host->SetVisible(false);
    EXPECT_FALSE(::IsWindowVisible(edit));
    host->SetVisible(true);
    EXPECT_TRUE(::IsWindowVisible(edit));
    panel->SetVisible(false);
    EXPECT_TRUE(::IsWindowVisible(edit))
        << "a hidden container hides only the control; its owner hides the window";
    panel->SetVisible(true);

    host->SetEnabled(false);
    EXPECT_FALSE(::IsWindowEnabled(edit));
    host->SetEnabled(true);
    EXPECT_TRUE(::IsWindowEnabled(edit));
}

TEST_F(WinObjectTest, TabPutsTheFocusIntoTheHostedWindow)
{
    button->SetFocus();
    ASSERT_EQ(button, window.Manager().GetFocus());
    MSG tab = {window, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_TRUE(CPaintManagerUI::TranslateMessage(&tab));
    EXPECT_EQ(host, window.Manager().GetFocus());
    EXPECT_TRUE(host->IsFocused());
    EXPECT_EQ(edit, ::GetFocus());
    host->SetKeyboardEnabled(false);
    EXPECT_EQ(0u, host->GetControlFlags());
}

TEST_F(WinObjectTest, TheTextIsTheWindowsText)
{
    EXPECT_EQ(std::wstring(L"hello"), std::wstring(host->GetText()));
    host->SetText(L"typed");
    wchar_t text[16] = {};
    ::GetWindowTextW(edit, text, 16);
    EXPECT_EQ(std::wstring(L"typed"), std::wstring(text));
    ::SetWindowTextW(edit, L"");
    EXPECT_EQ(std::wstring(), std::wstring(host->GetText()));
    ::DestroyWindow(edit);
    EXPECT_EQ(std::wstring(), std::wstring(host->GetText())) << "a destroyed window has no text";
    host->SetText(L"nowhere"); // nothing to set; no crash
    host->SetVisible(false);
}

TEST_F(WinObjectTest, ThePropertyFollowsTheAttachedWindowAndTheWindowOutlivesTheControl)
{
    EXPECT_EQ(static_cast<HANDLE>(host), ::GetPropW(edit, CWinObjectUI::kControlProperty));
    host->SetWinObject(edit);
    EXPECT_EQ(static_cast<HANDLE>(host), ::GetPropW(edit, CWinObjectUI::kControlProperty));
    HWND other =
        ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, window, nullptr, nullptr, nullptr);
    host->SetWinObject(other);
    EXPECT_EQ(nullptr, ::GetPropW(edit, CWinObjectUI::kControlProperty)) << "the old window loses it";
    EXPECT_EQ(static_cast<HANDLE>(host), ::GetPropW(other, CWinObjectUI::kControlProperty));
    panel->Remove(host); // destroys the control
    EXPECT_TRUE(::IsWindow(other)) << "the window is its creator's";
    EXPECT_EQ(nullptr, ::GetPropW(other, CWinObjectUI::kControlProperty));
    ::DestroyWindow(other);
}

TEST(WinObjectAttributes, ElementAndHandleByNumber)
{
    RegisterStandardControls();
    CControlUI* made = CPaintManagerUI::CreateControl(L"WinObject");
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(std::wstring(L"WinObjectUI"), made->GetClass());
    EXPECT_EQ(made, made->GetInterface(L"WinObject"));
    EXPECT_EQ(UINT(CTRLFLAG_TABSTOP), made->GetControlFlags());
    HWND hWnd = ::CreateWindowExW(0, L"STATIC", L"number", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                  nullptr);
    made->SetAttribute(L"winobject", std::to_wstring(reinterpret_cast<UINT_PTR>(hWnd)).c_str());
    auto* host = static_cast<CWinObjectUI*>(made);
    EXPECT_EQ(hWnd, host->GetWinObject());
    EXPECT_EQ(std::wstring(L"number"), std::wstring(made->GetText()));
    delete made;
    EXPECT_EQ(nullptr, ::GetPropW(hWnd, CWinObjectUI::kControlProperty));
    ::DestroyWindow(hWnd);

    CWinObjectUI unset;
    unset.SetAttribute(L"winobject", L"not a number");
    EXPECT_EQ(nullptr, unset.GetWinObject());
    EXPECT_EQ(std::wstring(), std::wstring(unset.GetText()));
    unset.SetPos(RECT{0, 0, 10, 10}, true); // no window to move
    unset.SetEnabled(false);
}

namespace
{

constexpr DWORD kBelowColour = 0xFF20A040;

// Hosts of native edits, 30 pixels apart, in a 60-pixel-high panel that scrolls within a 200 x 200
// window; below the panel, a button the edits must never cover.
class ScrolledWinObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, window.CreateShown(200, 200));
        auto* root = new CVerticalLayoutUI;
        panel = new CVerticalLayoutUI;
        panel->SetFixedHeight(60);
        root->Add(panel);
        for (int i = 0; i < 5; ++i)
        {
            auto* host = new CWinObjectUI;
            host->ApplyAttributeList(L"width=\"80\" height=\"30\"");
            panel->Add(host);
            const HWND edit = ::CreateWindowExW(0, L"EDIT", L"row", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window,
                                                nullptr, nullptr, nullptr);
            ASSERT_NE(nullptr, edit);
            host->SetWinObject(edit);
            hosts.push_back(host);
            edits.push_back(edit);
        }
        below = new CButtonUI;
        below->SetFixedHeight(40);
        below->SetBkColor(kBelowColour);
        root->Add(below);
        ASSERT_TRUE(window.Attach(root));
        panel->EnableScrollBar(true, false);
        window.PaintNow();
        ASSERT_TRUE(panel->GetVerticalScrollBar()->IsVisible());
    }
    void TearDown() override
    {
        for (HWND edit : edits)
            ::DestroyWindow(edit);
    }

    // The part of the edit its region leaves, in its own coordinates; the whole edit without a region.
    RECT Showing(HWND edit) const
    {
        RECT box = {};
        CRegionHandle region(::CreateRectRgn(0, 0, 0, 0));
        if (::GetWindowRgn(edit, region.Get()) == ERROR)
        {
            ::GetWindowRect(edit, &box);
            ::OffsetRect(&box, -box.left, -box.top);
            return box;
        }
        ::GetRgnBox(region.Get(), &box);
        return box;
    }

    CScaleGuard guard{100};
    CUiTestWindow window;
    CVerticalLayoutUI* panel = nullptr;
    CButtonUI* below = nullptr;
    std::vector<CWinObjectUI*> hosts;
    std::vector<HWND> edits;
};

} // namespace

// Rows scrolled out of their panel hide their windows, a row half out is cut at the panel's edge, and
// the accessible objects call the hidden rows off the screen.
TEST_F(ScrolledWinObjectTest, WindowsShowOnlyWhatTheirPanelShows)
{
    auto state = [](CControlUI* control) {
        VARIANT self = {};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        VARIANT answer = {};
        control->GetAccProxyObject()->get_accState(self, &answer);
        return answer.lVal;
    };
    EXPECT_TRUE(::IsWindowVisible(edits[0]));
    EXPECT_TRUE(::IsWindowVisible(edits[1]));
    EXPECT_FALSE(::IsWindowVisible(edits[2])) << "below the panel, over the button";
    EXPECT_FALSE(::IsWindowVisible(edits[4]));
    EXPECT_EQ(0, state(hosts[1]) & STATE_SYSTEM_OFFSCREEN);
    EXPECT_NE(0, state(hosts[4]) & STATE_SYSTEM_OFFSCREEN);

    panel->SetScrollPos(SIZE{0, 15}, true);
    window.PaintNow();
    const RECT top = Showing(edits[0]);
    EXPECT_EQ(15, top.top) << "the first row cut at the panel's top";
    EXPECT_EQ(30, top.bottom);
    const RECT cut = Showing(edits[2]);
    EXPECT_EQ(0, cut.top);
    EXPECT_EQ(15, cut.bottom) << "the third row cut at the panel's bottom";
    EXPECT_TRUE(::IsWindowVisible(edits[2]));

    panel->EndDown();
    window.PaintNow();
    EXPECT_FALSE(::IsWindowVisible(edits[0])) << "above the panel";
    EXPECT_TRUE(::IsWindowVisible(edits[4]));
    const RECT whole = Showing(edits[4]);
    EXPECT_EQ(30, whole.bottom - whole.top) << "the last row whole";
    EXPECT_NE(0, state(hosts[0]) & STATE_SYSTEM_OFFSCREEN);
    EXPECT_EQ(0, state(hosts[4]) & STATE_SYSTEM_OFFSCREEN);

    // Hidden by the control itself, a window stays hidden when its row scrolls back in.
    hosts[0]->SetVisible(false);
    panel->HomeUp();
    window.PaintNow();
    EXPECT_FALSE(::IsWindowVisible(edits[0]));
    hosts[0]->SetVisible(true);
    window.PaintNow();
    EXPECT_TRUE(::IsWindowVisible(edits[0]));
}

// A picture of the window (WM_PRINTCLIENT with its children) shows the native windows as the screen
// does: one hidden below the panel leaves the button under it to be seen.
TEST_F(ScrolledWinObjectTest, APictureOfTheWindowLeavesOutWhatThePanelCutsOff)
{
    RECT client = {};
    ::GetClientRect(window, &client);
    testing_support::CDibCanvas canvas(client.right, client.bottom);
    ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.DC()), PRF_CLIENT | PRF_CHILDREN);
    ::GdiFlush();
    ASSERT_FALSE(::IsWindowVisible(edits[2]));
    EXPECT_EQ(kBelowColour & 0xFFFFFF, canvas.Pixel(40, 75) & 0xFFFFFF) << "the button, not the hidden edit";
    EXPECT_NE(kBelowColour & 0xFFFFFF, canvas.Pixel(40, 45) & 0xFFFFFF) << "the second edit, shown";
}
