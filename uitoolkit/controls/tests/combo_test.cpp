// Combo boxes: the drop list's window and geometry, choosing with the mouse and the keyboard, the ways
// the list closes (Escape, a press outside, focus loss, WM_QUIT), item changes while it is open, and the
// face and item settings.

#include "testing/MessagePump.h"
#include "testing/UiTestWindow.h"
#include "uitoolkit/controls/tests/MarkupWindow.h"
#include "uitoolkit/controls/ComboUI.h"
#include "uitoolkit/controls/ComboWnd.h"
#include "uitoolkit/controls/ListElementUI.h"
#include "uitoolkit/controls/RichEditUI.h"
#include "uitoolkit/core/StackLayouts.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace UiKit;
using testing_support::CDibPixels;
using testing_support::CScaleGuard;
using testing_support::CUiTestWindow;

namespace
{

using controls_test::At;

// Runs a test's action when a notification of a type arrives (inside the drop list's loop, for
// "cmb_after_dropdown").
class CHooks : public INotifyUI
{
public:
    // Exercises the combo box through its drop list. Activate opens the list and runs a loop of
    // its own, returning only after the list has closed. Tests reach inside that loop through
    // CHooks: the "cmb_after_dropdown" handler receives the open list's window and posts or sends
    // the keys, clicks, WM_CANCELMODE or quit that the loop then processes, and other handlers
    // react to timers or to the closing. The fixture replaces the loop's foreground query with
    // g_foreground, so losing the foreground can be simulated. Notifications are filtered down to
    // the combo's own and compared as ordered sequences.
    void Notify(TNotifyUI& msg) override
    {
        // Looks up the notification's type and runs the matching action; types with no entry pass
        // by untouched.
        auto it = m_hooks.find(msg.sType.GetData());
        if (it != m_hooks.end())
            it->second(msg);
    }
    std::map<std::wstring, std::function<void(TNotifyUI&)>> m_hooks;
};

// Records notifications sent by one control itself (items talk to the drop list's manager).
class CItemRecorder
{
public:
    bool OnNotify(void* param)
    {
        // Keeps only the type names, in arrival order.
        types.push_back(static_cast<TNotifyUI*>(param)->sType.GetData());
        return true;
    }
    std::vector<std::wstring> types;
};

// The window the drop list's loop takes for the foreground one: the test's own, unless a test moves it.
HWND g_foreground = nullptr;

class ComboTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every ComboTest routes the loop's foreground query to g_foreground. TearDown removes
        // that source, so tests outside the fixture, such as ComboLoop, read the system's
        // foreground window.
        CComboWnd::SetForegroundSource([] { return g_foreground; });
    }
    void TearDown() override { CComboWnd::SetForegroundSource(nullptr); }

    // Builds the combo and its items from markup. Item names cycle through five, and from the
    // sixth item on the index is appended ("Gamma7" for i 7) to keep the names distinct. Each item
    // is 20 high and the combo 24, which the geometry checks depend on.
    void Build(const std::wstring& comboAttributes = L"", int items = 3)
    {
        ASSERT_NE(nullptr, window.CreateShown(300, 200));
        std::wstring xml = L"<Window><VerticalLayout name=\"root\" bkcolor=\"#FFFFFFFF\"><Combo name=\"combo\" "
                           L"height=\"24\" " +
                           comboAttributes + L">";
        const wchar_t* names[] = {L"Alpha", L"Beta", L"Gamma", L"Bravo", L"Delta"};
        for (int i = 0; i < items; ++i)
            xml += std::wstring(L"<ListLabelElement height=\"20\" text=\"") + names[i % 5] +
                   (i >= 5 ? std::to_wstring(i) : L"") + L"\" />";
        xml += L"</Combo><Button name=\"other\" height=\"40\" /></VerticalLayout></Window>";
        ASSERT_NE(nullptr, controls_test::BuildInto(window, xml));
        window.Manager().AddNotifier(&hooks);
        combo = static_cast<CComboUI*>(window.Manager().FindControl(L"combo"));
        ASSERT_NE(nullptr, combo);
        // As the loop sees it, the fixture's window is now the foreground one, so the list stays
        // open until a test changes this.
        g_foreground = window.GetHWND();
        combo->SetFocus();
        // Cleared after the focus change, so each test's expected sequences start from an empty
        // record.
        window.Notifications().clear();
    }

    // Sets the action run once the list is open, then opens it.
    bool OpenWith(std::function<void(HWND)> action)
    {
        // The action is captured by value and runs inside Activate once the list window exists.
        // The actions given post or send something that ends the loop, and Activate's result is
        // returned to the test.
        hooks.m_hooks[L"cmb_after_dropdown"] = [this, action](TNotifyUI&) { action(combo->GetDropListWindow()); };
        return combo->Activate();
    }

    void PostKey(WPARAM key) { ::PostMessageW(window.GetHWND(), WM_KEYDOWN, key, 0); }

    // Posts rather than sends, so the move, press and release are handled in that order by the
    // drop list's loop after the hook returns.
    static void PostClick(HWND hWnd, POINT pt)
    {
        ::PostMessageW(hWnd, WM_MOUSEMOVE, 0, At(pt.x, pt.y));
        ::PostMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(pt.x, pt.y));
        ::PostMessageW(hWnd, WM_LBUTTONUP, 0, At(pt.x, pt.y));
    }

    // Dispatches whatever is still queued after the loop has returned, so a message the loop did
    // not consume would still reach its target.
    static void Pump()
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }

    // Keeps only notifications sent by the combo and drops focus changes, leaving the opening,
    // selection and closing events.
    std::vector<std::wstring> ComboNotifications()
    {
        std::vector<std::wstring> types;
        for (const auto& n : window.Notifications())
            if (n.sender == combo && n.type != L"setfocus" && n.type != L"killfocus")
                types.push_back(n.type);
        return types;
    }

    // Built first, so the scale is 100 for the window and the markup.
    CScaleGuard guard{100};
    CUiTestWindow window;
    CHooks hooks;
    CComboUI* combo = nullptr;
};

} // namespace

TEST(ComboSettings, DefaultsAndAttributes)
{
    CComboUI combo;
    EXPECT_EQ(std::wstring(L"ComboUI"), combo.GetClass());
    EXPECT_EQ(&combo, combo.GetInterface(L"Combo"));
    EXPECT_EQ(static_cast<IListOwnerUI*>(&combo), combo.GetInterface(L"IListOwner"));
    EXPECT_EQ(UINT(CTRLFLAG_TABSTOP), combo.GetControlFlags());
    EXPECT_EQ(0xFF0000FFu, combo.GetListInfo()->dwHotBkColor);
    EXPECT_EQ(0xFFC1E3FFu, combo.GetListInfo()->dwSelectedBkColor);
    EXPECT_EQ(UILIST_USAGE_COMBO, combo.GetListInfo()->nUsage);
    // With no dropboxsize the list is 150 high.
    EXPECT_EQ(150, combo.GetDropBoxSize().cy);
    combo.SetAttribute(L"dropbox", L"bkcolor=\"#FF00FF00\"");
    combo.ApplyAttributeList(L"dropboxsize=\"120,90\" textpadding=\"4,1,20,1\" "
                             L"itemhotbkcolor=\"#FF112233\" itemalign=\"center\" itemtextpadding=\"3,0,3,0\" "
                             L"editable=\"true\" autocomplete=\"true\" itemfont=\"1\" normalimage=\"n.png\"");
    EXPECT_EQ(120, combo.GetDropBoxSize().cx);
    EXPECT_EQ(90, combo.GetDropBoxSize().cy);
    EXPECT_EQ(20, combo.GetTextPadding().right);
    EXPECT_EQ(std::wstring(L"bkcolor=\"#FF00FF00\""), combo.GetDropBoxAttributeList());
    EXPECT_EQ(0xFF112233u, combo.GetHotItemBkColor());
    // itemalign "center" gives DT_CENTER, plus DT_VCENTER.
    EXPECT_EQ(UINT(DT_VCENTER | DT_CENTER), combo.GetItemTextStyle());
    EXPECT_EQ(3, combo.GetItemTextPadding().left);
    EXPECT_TRUE(combo.IsEditable());
    EXPECT_TRUE(combo.IsAutoComplete());
    EXPECT_EQ(1, combo.GetItemFont());
    EXPECT_EQ(std::wstring(L"n.png"), combo.GetNormalImage());
}

// A combo outside any window has nowhere to open its list: activating it answers false.
TEST(ComboWithoutWindow, ActivateAnswersFalse)
{
    CComboUI combo;
    combo.Add(new CListLabelElementUI);
    EXPECT_FALSE(combo.Activate());
    EXPECT_FALSE(combo.IsDropListOpen());
    CPaintManagerUI windowless;
    // A manager without a window still gives Activate nothing to open on. The manager is unset
    // again because windowless, declared after combo, is destroyed first.
    combo.SetManager(&windowless, nullptr, false);
    EXPECT_FALSE(combo.Activate());
    combo.SetManager(nullptr, nullptr, false);
}

TEST_F(ComboTest, SelectionByCodeAndText)
{
    Build();
    // Selecting sets the face text, but the item's own selected flag stays off in a combo.
    EXPECT_TRUE(combo->SelectItem(1));
    EXPECT_EQ(std::wstring(L"Beta"), combo->GetText().GetData());
    EXPECT_FALSE(static_cast<IListItemUI*>(combo->GetItemAt(1)->GetInterface(L"ListItem"))->IsSelected());
    // Index 7 is past the end, so it clamps to the last item, 2.
    EXPECT_TRUE(combo->SelectItem(7)); // beyond the last: the last
    EXPECT_EQ(2, combo->GetCurSel());
    combo->SetText(L"Alpha");
    EXPECT_EQ(0, combo->GetCurSel());
    // Text that matches no item leaves the previous selection, 0, in place.
    combo->SetText(L"none of them");
    EXPECT_EQ(0, combo->GetCurSel());
    // Passing -1 clears both the selection and the text, and returns false.
    EXPECT_FALSE(combo->SelectItem(-1));
    EXPECT_EQ(-1, combo->GetCurSel());
    EXPECT_TRUE(combo->GetText().IsEmpty());
    combo->GetItemAt(2)->SetEnabled(false);
    EXPECT_FALSE(combo->SelectItem(2));
    // Three itemselect notifications arrive: for 1, for the clamp to 2, and for the text "Alpha".
    // The calls that failed send none. The second one carries the new index 2 in wParam and the
    // previous index 1 in lParam.
    const std::vector<std::wstring> expected = {L"itemselect", L"itemselect", L"itemselect"};
    EXPECT_EQ(expected, ComboNotifications());
    EXPECT_EQ(2u, window.Notifications()[1].wParam);
    EXPECT_EQ(1, static_cast<int>(window.Notifications()[1].lParam));
}

TEST_F(ComboTest, DropListWindowSitsBelowTheCombo)
{
    Build();
    RECT rc = {};
    wchar_t className[64] = {};
    LONG_PTR exStyle = 0;
    UINT pushed = 0;
    // Everything is read while the list is open; the posted WM_CANCELMODE then closes it.
    const bool opened = OpenWith([&](HWND drop) {
        ::GetWindowRect(drop, &rc);
        ::GetClassNameW(drop, className, 64);
        exStyle = ::GetWindowLongPtrW(drop, GWL_EXSTYLE);
        pushed = combo->GetButtonState() & CTRLSTATE_PUSHED;
        ::PostMessageW(drop, WM_CANCELMODE, 0, 0);
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(std::wstring(L"kivo_ui_combobox_droplist"), className);
    POINT origin = {0, 0};
    ::ClientToScreen(window.GetHWND(), &origin);
    EXPECT_EQ(origin.x, rc.left);
    // The list starts one pixel below the 24-high combo (top + 25) and is as wide as the window's
    // 300 pixels.
    EXPECT_EQ(origin.y + 25, rc.top);
    EXPECT_EQ(300, rc.right - rc.left);
    // 64 is three 20-high items plus 4 pixels. Item 1's centre sits at y 2 + 20 + 10 in other
    // tests, so 2 of those pixels are at the top.
    EXPECT_EQ(64, rc.bottom - rc.top);
    EXPECT_TRUE(exStyle & WS_EX_NOACTIVATE);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    // The combo shows as pushed only while its list is open.
    EXPECT_TRUE(pushed);
    EXPECT_FALSE(combo->GetButtonState() & CTRLSTATE_PUSHED);
    EXPECT_EQ(nullptr, combo->GetDropListWindow());
    const std::vector<std::wstring> expected = {L"cmb_before_dropdown", L"cmb_after_dropdown",
                                                L"cmb_dropdown_closed"};
    EXPECT_EQ(expected, ComboNotifications());
    // The items are the combo's again, parked out of sight.
    EXPECT_EQ(&window.Manager(), combo->GetItemAt(0)->GetManager());
    EXPECT_EQ(combo, combo->GetItemAt(0)->GetParent());
    EXPECT_TRUE(::IsRectEmpty(&combo->GetItemAt(0)->GetPos()));
}

TEST_F(ComboTest, DropListOpensUpwardsAtTheBottomOfTheWorkArea)
{
    Build();
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(window.GetHWND(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    ::SetWindowPos(window.GetHWND(), nullptr, 0, monitor.rcWork.bottom - 30, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT rc = {};
    OpenWith([&](HWND drop) {
        ::GetWindowRect(drop, &rc);
        ::PostMessageW(drop, WM_CANCELMODE, 0, 0);
    });
    POINT origin = {0, 0};
    ::ClientToScreen(window.GetHWND(), &origin);
    // The window sits 30 pixels above the bottom of the work area, so 64 pixels do not fit below
    // the combo. The list's bottom is therefore placed one pixel above the combo's top instead.
    EXPECT_EQ(origin.y - 1, rc.bottom);
    EXPECT_EQ(64, rc.bottom - rc.top);
}

TEST_F(ComboTest, MouseChoiceSelectsAndCloses)
{
    Build();
    CItemRecorder recorder;
    combo->GetItemAt(1)->OnNotify += MakeDelegate(&recorder, &CItemRecorder::OnNotify);
    // The click lands at y 32, the middle of item 1 in the list's client area.
    const bool opened = OpenWith([&](HWND drop) { PostClick(drop, POINT{20, 2 + 20 + 10}); });
    EXPECT_TRUE(opened);
    EXPECT_EQ(1, combo->GetCurSel());
    EXPECT_EQ(std::wstring(L"Beta"), combo->GetText().GetData());
    // The item's own delegate sees only its click; itemselect comes from the combo.
    EXPECT_EQ(std::vector<std::wstring>{L"itemclick"}, recorder.types);
    const std::vector<std::wstring> expected = {L"cmb_before_dropdown", L"cmb_after_dropdown", L"itemselect",
                                                L"cmb_dropdown_closed"};
    EXPECT_EQ(expected, ComboNotifications());
    EXPECT_EQ(nullptr, combo->GetDropListWindow());
}

TEST_F(ComboTest, KeyboardChoiceMovesAndReturnCloses)
{
    Build();
    combo->SelectItem(0);
    window.Notifications().clear();
    OpenWith([&](HWND) {
        PostKey(VK_DOWN);
        PostKey(VK_DOWN);
        PostKey(VK_DOWN); // nothing below the last
        PostKey(VK_RETURN);
    });
    // Two moves down from 0 reach 2; the third adds no itemselect, so only two appear in the
    // sequence. Closing also resets the hover index to -1.
    EXPECT_EQ(2, combo->GetCurSel());
    const std::vector<std::wstring> expected = {L"cmb_before_dropdown", L"cmb_after_dropdown", L"itemselect",
                                                L"itemselect", L"cmb_dropdown_closed"};
    EXPECT_EQ(expected, ComboNotifications());
    EXPECT_EQ(-1, combo->GetCurHover());
}

TEST_F(ComboTest, DownOnAClosedComboOpensIt)
{
    Build();
    hooks.m_hooks[L"cmb_after_dropdown"] = [](TNotifyUI& msg) {
        ::PostMessageW(static_cast<CComboUI*>(msg.pSender)->GetDropListWindow(), WM_CANCELMODE, 0, 0);
    };
    // Sent to the window while the combo has focus from Build, VK_DOWN opens the list.
    window.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(1u, window.Count(L"cmb_dropdown_closed"));
}

TEST_F(ComboTest, EscapeRestoresTheSelectionAtOpening)
{
    Build();
    combo->SelectItem(0);
    OpenWith([&](HWND) {
        PostKey(VK_DOWN);
        PostKey(VK_DOWN);
        PostKey(VK_ESCAPE);
    });
    // Escape puts back selection 0 after the two moves reached 2.
    EXPECT_EQ(0, combo->GetCurSel());
    EXPECT_EQ(nullptr, combo->GetDropListWindow());
    combo->SelectItem(-1);
    OpenWith([&](HWND) {
        PostKey(VK_DOWN);
        PostKey(VK_ESCAPE); // nothing to restore: only closes
    });
    // The list opened with no selection, so VK_DOWN selects 0 and Escape keeps that.
    EXPECT_EQ(0, combo->GetCurSel());
    EXPECT_EQ(nullptr, combo->GetDropListWindow());
}

TEST_F(ComboTest, PressOutsideClosesAndIsSwallowed)
{
    Build();
    CControlUI* other = window.Manager().FindControl(L"other");
    const RECT rcOther = other->GetPos();
    // The click is aimed at the other button in the main window. The loop closes the list on that
    // press and does not deliver it, so even after the queue is drained no click is recorded and
    // the selection stays -1.
    OpenWith([&](HWND) { PostClick(window.GetHWND(), POINT{rcOther.left + 10, rcOther.top + 10}); });
    EXPECT_EQ(nullptr, combo->GetDropListWindow());
    Pump();
    EXPECT_EQ(0u, window.Count(L"click"));
    EXPECT_EQ(-1, combo->GetCurSel());
}

TEST_F(ComboTest, LosingTheForegroundClosesTheList)
{
    Build();
    CUiTestWindow elsewhere;
    ASSERT_NE(nullptr, elsewhere.CreateHidden(50, 50));
    // The loop sees the change to g_foreground made inside the hook and closes the list; Activate
    // still returns true.
    const bool opened = OpenWith([&](HWND) { g_foreground = elsewhere.GetHWND(); });
    EXPECT_TRUE(opened);
    EXPECT_EQ(nullptr, combo->GetDropListWindow());
    EXPECT_EQ(1u, window.Count(L"cmb_dropdown_closed"));
}

TEST_F(ComboTest, QuitMessageKeepsItsCode)
{
    Build();
    // The quit posted inside the loop ends the loop and is still in the queue afterwards, carrying
    // its code 42.
    OpenWith([&](HWND) { ::PostQuitMessage(42); });
    EXPECT_EQ(nullptr, combo->GetDropListWindow());
    MSG msg = {};
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(42u, msg.wParam);
}

TEST_F(ComboTest, RemovingItemsWhileOpenClosesTheListFirst)
{
    Build(L"", 4);
    combo->SelectItem(1);
    // With auto-destroy off, Remove detaches the item without deleting it, so the test deletes it
    // once the checks are done.
    combo->SetAutoDestroy(false);
    CControlUI* removed = combo->GetItemAt(1);
    auto* removedItem = static_cast<IListItemUI*>(removed->GetInterface(L"ListItem"));
    bool closedAtOnce = false;
    OpenWith([&](HWND drop) {
        ASSERT_TRUE(combo->Remove(removed));
        // Records whether the list window was already gone when Remove returned.
        closedAtOnce = !::IsWindow(drop);
    });
    EXPECT_TRUE(closedAtOnce);
    // The detached item keeps the main manager but no longer has an owner.
    EXPECT_EQ(nullptr, removedItem->GetOwner());
    EXPECT_EQ(&window.Manager(), removed->GetManager());
    delete removed;
    EXPECT_EQ(3, combo->GetCount());
    EXPECT_EQ(1, combo->GetCurSel()); // the item that moved into its place
    // The remaining items are renumbered 0 to 2.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(i, static_cast<IListItemUI*>(combo->GetItemAt(i)->GetInterface(L"ListItem"))->GetIndex());
    EXPECT_EQ(std::wstring(L"Gamma"), combo->GetText().GetData());
}

TEST_F(ComboTest, ClearingItemsFromATimerInsideTheLoop)
{
    Build(L"", 4);
    CControlUI* other = window.Manager().FindControl(L"other");
    // Timer 7 on other fires inside the loop. It is killed first so the handler runs only once,
    // and RemoveAll then empties the combo, which ends the open list.
    hooks.m_hooks[L"timer"] = [&](TNotifyUI& msg) {
        if (msg.pSender != other)
            return;
        window.Manager().KillTimer(other, 7);
        combo->RemoveAll();
    };
    const bool opened = OpenWith([&](HWND) { window.Manager().SetTimer(other, 7, 1); });
    EXPECT_TRUE(opened);
    EXPECT_EQ(0, combo->GetCount());
    EXPECT_EQ(nullptr, combo->GetDropListWindow());
    EXPECT_FALSE(combo->Activate()); // nothing to show
    // Paints once more with the combo now empty and its list gone.
    window.PaintNow();
}

// A handler of the list's closing that gives the combo new items: the list, already going, is not
// destroyed again, and the old items come home before they go.
TEST_F(ComboTest, ItemsReplacedWhileTheListCloses)
{
    Build(L"", 3);
    combo->SetDelayedDestroy(false);
    int closings = 0;
    // This handler runs on each close, so it is erased before the second opening; that opening,
    // with only "Fresh", then closes normally.
    hooks.m_hooks[L"cmb_dropdown_closed"] = [&](TNotifyUI&) {
        ++closings;
        combo->RemoveAll();
        auto* fresh = new CListLabelElementUI;
        fresh->SetText(L"Fresh");
        combo->Add(fresh);
    };
    EXPECT_TRUE(OpenWith([&](HWND) { PostKey(VK_ESCAPE); }));
    EXPECT_EQ(1, closings);
    EXPECT_EQ(nullptr, combo->GetDropListWindow());
    ASSERT_EQ(1, combo->GetCount());
    // The new item belongs to the combo and to the main manager, not to the closed list.
    EXPECT_EQ(&window.Manager(), combo->GetItemAt(0)->GetManager());
    EXPECT_EQ(combo, combo->GetItemAt(0)->GetParent());
    hooks.m_hooks.erase(L"cmb_dropdown_closed");
    EXPECT_TRUE(OpenWith([&](HWND) { PostKey(VK_ESCAPE); }));
    window.PaintNow();
}

TEST_F(ComboTest, ComboDestroyedWhileItsListIsOpen)
{
    Build();
    auto* root = static_cast<CVerticalLayoutUI*>(window.Manager().FindControl(L"root"));
    root->SetDelayedDestroy(false);
    // With delayed destroy off, Remove inside the loop takes the combo away while its list is
    // open, and Activate returns false. The combo pointer is not used after this point.
    const bool opened = OpenWith([&](HWND) { root->Remove(combo); });
    EXPECT_FALSE(opened);
    window.PaintNow();
    EXPECT_EQ(nullptr, window.Manager().FindControl(L"combo"));
}

TEST_F(ComboTest, ItemsInTheDropListPaintAsComboItems)
{
    Build();
    combo->SelectItem(1);
    DWORD hovered = 0;
    DWORD selected = 0;
    OpenWith([&](HWND drop) {
        // Item 1 is hovered at opening (the selection); move the hover to item 0.
        CDibPixels before(300, 64);
        testing_support::PrintClient(drop, before);
        // Sampled at item 1's centre, y 32, before the hover moves. The default hot colour is
        // 0xFF0000FF, painted as 0x0000FF.
        selected = before.At(150, 2 + 20 + 10);
        ::SendMessageW(drop, WM_MOUSEMOVE, 0, At(150, 12));
        CDibPixels after(300, 64);
        testing_support::PrintClient(drop, after);
        hovered = after.At(150, 12);
        const DWORD unhovered = after.At(150, 2 + 20 + 10);
        EXPECT_EQ(0xFFFFFFu, unhovered); // a selected combo item never shows the selected colour
        ::PostMessageW(drop, WM_CANCELMODE, 0, 0);
    });
    EXPECT_EQ(0x0000FFu, selected);
    // Both the selected item hovered at opening and item 0 after the move show the hot colour.
    EXPECT_EQ(0x0000FFu, hovered);
}

TEST_F(ComboTest, WheelOverTheOpenListScrollsIt)
{
    // Twenty 20-high items need 400 pixels, far more than the 100-high list, so the list has room
    // to scroll.
    Build(L"dropboxsize=\"0,100\"", 20);
    LONG topBefore = 0;
    LONG topAtClosing = 0;
    // "cmb_dropdown_closed" comes while the items are still in the list.
    hooks.m_hooks[L"cmb_dropdown_closed"] = [&](TNotifyUI&) { topAtClosing = combo->GetItemAt(0)->GetPos().top; };
    OpenWith([&](HWND drop) {
        topBefore = combo->GetItemAt(0)->GetPos().top;
        RECT rc;
        ::GetWindowRect(drop, &rc);
        // Posted to the owner window: the loop hands it to the list.
        ::PostMessageW(window.GetHWND(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), At(rc.left + 20, rc.top + 30));
        ::PostMessageW(drop, WM_CANCELMODE, 0, 0);
    });
    // Item 0 starts at y 2. WM_MOUSEWHEEL carries screen coordinates, hence the point taken from
    // the list's window rectangle. One notch down must move item 0 above y 2.
    EXPECT_EQ(2, topBefore);
    EXPECT_LT(topAtClosing, topBefore);
}

TEST_F(ComboTest, SelectStringFiltersAndAPressShowsEverythingAgain)
{
    Build(L"autocomplete=\"true\"", 5); // Alpha Beta Gamma Bravo Delta
    // Matching is by prefix and ignores case: "BR" selects Bravo, index 3, and hides every other
    // item.
    EXPECT_TRUE(combo->SelectString(-1, L"BR", true));
    EXPECT_EQ(3, combo->GetCurSel());
    const bool visible[] = {false, false, false, true, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(visible[i], combo->GetItemAt(i)->IsVisible()) << i;
    EXPECT_FALSE(combo->SelectString(-1, L"ta", true)); // contained, but nothing begins with it
    EXPECT_TRUE(combo->GetItemAt(1)->IsVisible());
    EXPECT_TRUE(combo->GetItemAt(4)->IsVisible());
    EXPECT_FALSE(combo->GetItemAt(0)->IsVisible());
    EXPECT_EQ(3, combo->GetCurSel());
    // An empty string returns false.
    EXPECT_FALSE(combo->SelectString(-1, L"", true));

    // "zz" filters with no match. The press on the combo's face then opens the list and makes
    // every item visible again.
    combo->SelectString(-1, L"zz", false);
    hooks.m_hooks[L"cmb_after_dropdown"] = [](TNotifyUI& msg) {
        ::PostMessageW(static_cast<CComboUI*>(msg.pSender)->GetDropListWindow(), WM_CANCELMODE, 0, 0);
    };
    const RECT rc = combo->GetPos();
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(rc.left + 5, rc.top + 5));
    window.SendMessage(WM_LBUTTONUP, 0, At(rc.left + 5, rc.top + 5));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(combo->GetItemAt(i)->IsVisible()) << i;
    EXPECT_EQ(1u, window.Count(L"cmb_dropdown_closed"));
}

TEST_F(ComboTest, FaceShowsTheSelectedItemsText)
{
    // Items use red text and green hot text. Item 0 is both selected and hovered, but the face
    // draws its text only in red.
    Build(L"textpadding=\"4,0,4,0\" itemtextcolor=\"#FFFF0000\" itemhottextcolor=\"#FF00FF00\"");
    combo->SelectItem(0);
    static_cast<IListItemUI*>(combo->GetItemAt(0)->GetInterface(L"ListItem"))->HoverItem(true);
    window.PaintNow();
    CDibPixels dib(300, 200);
    testing_support::PrintClient(window.GetHWND(), dib);
    int red = 0;
    int green = 0;
    // Scans the combo's 24 rows in the left 100 columns. A red pixel has R above 0xC0 and G below
    // 0x60; a green pixel is the reverse.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 100; ++x)
        {
            const DWORD p = dib.At(x, y);
            red += (p >> 16) > 0xC0 && ((p >> 8) & 0xFF) < 0x60 ? 1 : 0;
            green += ((p >> 8) & 0xFF) > 0xC0 && (p >> 16) < 0x60 ? 1 : 0;
        }
    EXPECT_GT(red, 10); // plain: the hot colour is not used in the face
    EXPECT_EQ(0, green);
}

TEST(ComboLoop, TheSystemsForegroundWindowIsRead)
{
    // Under the null driver the list stays open only while its owner window is the foreground one.
    CScaleGuard guard{100};
    // No fixture here, so no foreground source is set and the loop asks the system.
    CUiTestWindow window;
    ASSERT_NE(nullptr, window.CreateShown(200, 100));
    ASSERT_NE(nullptr, controls_test::BuildInto(window, L"<Window><Combo name=\"combo\" height=\"24\">"
                                                       L"<ListLabelElement height=\"20\" text=\"a\" /></Combo></Window>"));
    auto* combo = static_cast<CComboUI*>(window.Manager().FindControl(L"combo"));
    ::SetForegroundWindow(window.GetHWND());
    CUiTestWindow elsewhere;
    ASSERT_NE(nullptr, elsewhere.CreateHidden(50, 50));
    CHooks hooks;
    // Showing and activating another window from inside the loop takes the foreground away, so the
    // list has closed before Activate returns.
    hooks.m_hooks[L"cmb_after_dropdown"] = [&](TNotifyUI&) {
        ::ShowWindow(elsewhere.GetHWND(), SW_SHOW);
        ::SetForegroundWindow(elsewhere.GetHWND());
    };
    window.Manager().AddNotifier(&hooks);
    EXPECT_TRUE(combo->Activate());
    EXPECT_EQ(nullptr, combo->GetDropListWindow());
    window.Manager().RemoveNotifier(&hooks);
}

TEST_F(ComboTest, EditableAutocompleteFiltersCompletesAndOpensTheList)
{
    Build(L"editable=\"true\" autocomplete=\"true\" textpadding=\"4,0,20,0\"", 5); // Alpha Beta Gamma Bravo Delta
    ASSERT_NE(nullptr, combo->GetEdit());
    // The editable combo carries no tab-stop flag of its own, and focusing its edit counts as the
    // combo being focused.
    EXPECT_EQ(0u, combo->GetControlFlags());
    combo->GetEdit()->SetFocus();
    EXPECT_TRUE(combo->IsFocused());
    hooks.m_hooks[L"cmb_after_dropdown"] = [](TNotifyUI& msg) {
        ::PostMessageW(static_cast<CComboUI*>(msg.pSender)->GetDropListWindow(), WM_CANCELMODE, 0, 0);
    };
    // 'b' is completed to Beta, the first item that starts with b. The next 'r' makes "br", which
    // is completed to Bravo.
    window.SendMessage(WM_CHAR, L'b', 0);
    EXPECT_EQ(std::wstring(L"Beta"), combo->GetText().GetData());
    EXPECT_EQ(1, combo->GetCurSel());
    window.SendMessage(WM_CHAR, L'r', 0);
    EXPECT_EQ(std::wstring(L"Bravo"), combo->GetText().GetData());
    EXPECT_EQ(3, combo->GetCurSel());
    long start = 0;
    long end = 0;
    combo->GetEdit()->GetSel(start, end);
    EXPECT_EQ(2, start); // the completion is selected
    EXPECT_EQ(5, end);
    // Only Bravo starts with "br", so it alone stays visible.
    const bool visible[] = {false, false, false, true, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(visible[i], combo->GetItemAt(i)->IsVisible()) << i;
    // The list opens 10 ms after the typing.
    testing_support::PumpUntil([this] { return window.Count(L"cmb_dropdown_closed") > 0; }, 3000);
    // The typing timer opened the list exactly once.
    EXPECT_EQ(1u, window.Count(L"cmb_after_dropdown"));
    EXPECT_FALSE(combo->GetItemAt(0)->IsVisible()) << "hidden items stay hidden after the list closed";
}

TEST_F(ComboTest, BackspaceAndFullStopFilterWithoutCompleting)
{
    Build(L"editable=\"true\" autocomplete=\"true\"", 5);
    combo->GetEdit()->SetFocus();
    hooks.m_hooks[L"cmb_after_dropdown"] = [](TNotifyUI& msg) {
        ::PostMessageW(static_cast<CComboUI*>(msg.pSender)->GetDropListWindow(), WM_CANCELMODE, 0, 0);
    };
    window.SendMessage(WM_CHAR, L'g', 0);
    EXPECT_EQ(std::wstring(L"Gamma"), combo->GetText().GetData());
    window.SendMessage(WM_KEYDOWN, VK_BACK, 0); // removes the completion
    // The backspace character then filters without completing. The text is "G" with no selection;
    // Gamma stays visible, and Alpha, which has no g, is hidden.
    window.SendMessage(WM_CHAR, VK_BACK, 0);
    EXPECT_EQ(std::wstring(L"G"), combo->GetText().GetData());
    EXPECT_EQ(-1, combo->GetCurSel());
    EXPECT_TRUE(combo->GetItemAt(2)->IsVisible());
    EXPECT_FALSE(combo->GetItemAt(0)->IsVisible()) << "Alpha has no g";
    // 'a' completes to Gamma again.
    window.SendMessage(WM_CHAR, L'a', 0);
    EXPECT_EQ(std::wstring(L"Gamma"), combo->GetText().GetData());
    // '.' replaces the selected completion "mma" and is not completed. "Ga." matches no item, so
    // Gamma hides as well.
    window.SendMessage(WM_CHAR, L'.', 0);
    EXPECT_EQ(std::wstring(L"Ga."), combo->GetText().GetData());
    EXPECT_FALSE(combo->GetItemAt(2)->IsVisible());
    // Waits until the list opened by the typing timer has closed, so it cannot open after the test
    // ends.
    testing_support::PumpUntil([this] { return window.Count(L"cmb_dropdown_closed") > 0; }, 3000);
}

TEST_F(ComboTest, TypingWithoutAMatchKeepsTheWholeText)
{
    Build(L"editable=\"true\" autocomplete=\"true\"", 5);
    combo->GetEdit()->SetFocus();
    hooks.m_hooks[L"cmb_after_dropdown"] = [](TNotifyUI& msg) {
        ::PostMessageW(static_cast<CComboUI*>(msg.pSender)->GetDropListWindow(), WM_CANCELMODE, 0, 0);
    };
    combo->SetText(L"abcd");
    combo->GetEdit()->SetSel(2, 2);
    // No item starts with "abx", so nothing is appended and the caret ends just after the x, at 3.
    window.SendMessage(WM_CHAR, L'x', 0);
    EXPECT_EQ(std::wstring(L"abxcd"), combo->GetText().GetData()) << "the text after the caret is the user's";
    long start = 0;
    long end = 0;
    combo->GetEdit()->GetSel(start, end);
    EXPECT_EQ(3, start);
    EXPECT_EQ(3, end);
    testing_support::PumpUntil([this] { return window.Count(L"cmb_dropdown_closed") > 0; }, 3000);
}

TEST_F(ComboTest, EditableComboOpensOnlyFromItsArrowPart)
{
    // The right text padding of 20 marks the arrow part on the right; the rest of the face belongs
    // to the edit.
    Build(L"editable=\"true\" textpadding=\"4,0,20,0\"");
    hooks.m_hooks[L"cmb_after_dropdown"] = [](TNotifyUI& msg) {
        ::PostMessageW(static_cast<CComboUI*>(msg.pSender)->GetDropListWindow(), WM_CANCELMODE, 0, 0);
    };
    const RECT rc = combo->GetPos();
    // A press 10 pixels in from the left lands on the edit: it takes focus and no list opens.
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(rc.left + 10, rc.top + 5));
    window.SendMessage(WM_LBUTTONUP, 0, At(rc.left + 10, rc.top + 5));
    EXPECT_TRUE(combo->GetEdit()->IsFocused());
    EXPECT_EQ(0u, window.Count(L"cmb_after_dropdown"));
    // A press 5 pixels from the right edge falls in the arrow part and opens the list.
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(rc.right - 5, rc.top + 5));
    window.SendMessage(WM_LBUTTONUP, 0, At(rc.right - 5, rc.top + 5));
    EXPECT_EQ(1u, window.Count(L"cmb_dropdown_closed"));
    combo->SelectItem(2);
    // Selecting copies the item's text into both the combo and its edit.
    EXPECT_EQ(std::wstring(L"Gamma"), combo->GetText().GetData());
    EXPECT_EQ(std::wstring(L"Gamma"), combo->GetEdit()->GetText().GetData());
    window.SendMessage(WM_CHAR, L'x', 0); // typing leaves the combo without selection
    EXPECT_EQ(-1, combo->GetCurSel());
}
