// A toolkit window with a paint manager and a tree of base controls made in code: painting (plain and
// layered), mouse and keyboard routing, focus, notifications, timers and delayed cleanup.

#include "testing/GdiObjects.h"
#include "testing/MessagePump.h"
#include "testing/UiTestWindow.h"
#include "uitoolkit/core/ContainerUI.h"
#include "uitoolkit/core/ControlUI.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/PaintManagerUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace UiKit;
using testing_support::CDibPixels;
using testing_support::CUiTestWindow;

namespace
{

// A control that records its events and, like a button, sends "click" when released over itself.
class CProbeUI : public CControlUI
{
public:
    // The log and tag are optional. With no log, events are recorded only in the events list.
    explicit CProbeUI(std::vector<std::wstring>* log = nullptr, const wchar_t* tag = L"") : m_log(log), m_tag(tag) {}
    LPCWSTR GetClass() const override { return L"ProbeUI"; }
    // Records each event type first. On a button-up inside its own rectangle, with a manager
    // attached, it sends "click" and returns without calling the base handler. Every other event
    // goes on to CControlUI.
    void DoEvent(TEventUI& event) override
    {
        events.push_back(event.Type);
        if (m_log)
            m_log->push_back(m_tag + L":" + std::to_wstring(event.Type));
        if (event.Type == UIEVT_BUTTONUP && ::PtInRect(&m_rcItem, event.ptMouse) && m_pManager)
        {
            m_pManager->SendNotify(this, L"click");
            return;
        }
        CControlUI::DoEvent(event);
    }
    // Raw event types in arrival order, counted by CountEvents.
    std::vector<int> events;

private:
    std::vector<std::wstring>* m_log;
    std::wstring m_tag;
};

// Makes a floating control at a fixed position and size. For example, left at (10,10) with size
// 50x40 gets the rectangle 10..60 by 10..50, which the first test checks.
CProbeUI* Probe(const wchar_t* name, DWORD color, SIZE fixedXY, SIZE size, bool tabStop = false)
{
    auto* control = new CProbeUI;
    control->SetName(name);
    control->SetBkColor(color);
    control->SetFloat(true);
    control->SetFixedXY(fixedXY, true);
    control->SetFixedWidth(size.cx, true);
    control->SetFixedHeight(size.cy, true);
    control->SetSupportTabStop(tabStop);
    return control;
}

LPARAM At(int x, int y)
{
    // Packs client coordinates into an lParam the way mouse messages carry them.
    return MAKELPARAM(x, y);
}

int CountEvents(const std::vector<int>& events, int type)
{
    int n = 0;
    for (int e : events)
        n += e == type ? 1 : 0;
    return n;
}

class PaintManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A scale of 100 makes fixed sizes equal to pixels. The window is created before Attach,
        // then painted once, so every test starts from a finished layout.
        CHighDpi::SetScale(100);
        root = new CContainerUI;
        root->SetBkColor(0xFF0000FF); // blue
        left = Probe(L"left", 0xFFFF0000, SIZE{10, 10}, SIZE{50, 40}, true);
        right = Probe(L"right", 0xFF00FF00, SIZE{100, 10}, SIZE{50, 40}, true);
        root->Add(left);
        root->Add(right);
        ASSERT_NE(nullptr, window.CreateShown(200, 100));
        window.Attach(root);
        window.PaintNow();
    }

    CUiTestWindow window;
    CContainerUI* root = nullptr;
    CProbeUI* left = nullptr;
    CProbeUI* right = nullptr;
};

} // namespace

TEST_F(PaintManagerTest, FirstLayoutPaintsTheTreeAndSendsWindowInit)
{
    EXPECT_EQ(1u, window.Count(L"windowinit"));
    // windowinit is the first notification recorded, and its sender is the root.
    EXPECT_EQ(root, window.Notifications()[0].sender);
    const RECT rc = left->GetPos();
    EXPECT_EQ(10, rc.left);
    EXPECT_EQ(60, rc.right);
    EXPECT_EQ(50, rc.bottom);
    CDibPixels pixels(200, 100);
    testing_support::PrintClient(window, pixels);
    // Pixels are read back as 0xRRGGBB, while SetBkColor takes 0xAARRGGBB, so red 0xFFFF0000 reads
    // as 0xFF0000.
    EXPECT_EQ(0x0000FFu, pixels.At(5, 5));    // root background
    EXPECT_EQ(0xFF0000u, pixels.At(30, 30));  // left
    EXPECT_EQ(0x00FF00u, pixels.At(120, 30)); // right
    EXPECT_EQ(0x0000FFu, pixels.At(80, 30));  // between them
    // WM_PAINT went through the off-screen bitmap onto the window.
    CDibPixels shown(200, 100);
    testing_support::CopyClient(window, shown, 200, 100);
    EXPECT_EQ(0xFF0000u, shown.At(30, 30));
    EXPECT_EQ(0x0000FFu, shown.At(190, 90));
    // Painting again does not send another windowinit.
    window.PaintNow();
    EXPECT_EQ(1u, window.Count(L"windowinit"));
}

TEST_F(PaintManagerTest, ChangesRepaintOnlyAfterInvalidation)
{
    // A colour change takes effect at the next paint. Hiding right afterwards uncovers the blue
    // root behind it.
    left->SetBkColor(0xFF000000);
    window.PaintNow();
    CDibPixels shown(200, 100);
    testing_support::CopyClient(window, shown, 200, 100);
    EXPECT_EQ(0x000000u, shown.At(30, 30));
    right->SetVisible(false);
    window.PaintNow();
    testing_support::CopyClient(window, shown, 200, 100);
    EXPECT_EQ(0x0000FFu, shown.At(120, 30));
}

TEST_F(PaintManagerTest, SelectedControlPaintsTheHighlightAndKeepsItsColours)
{
    // A selected control paints a highlight over its background, but its stored background colour
    // stays red.
    left->SetSel(true);
    CDibPixels pixels(200, 100);
    testing_support::PrintClient(window, pixels);
    EXPECT_EQ(0x88C3FFu, pixels.At(30, 30));
    EXPECT_EQ(0xFFFF0000u, left->GetBkColor());
}

TEST_F(PaintManagerTest, ClickGivesFocusAndClickNotification)
{
    // The move comes first so the control under the cursor is known. Left is a tab stop, so the
    // press focuses and captures it. The release at (31,31) is still inside left's rectangle, so a
    // click follows.
    window.SendMessage(WM_MOUSEMOVE, 0, At(30, 30));
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(30, 30));
    EXPECT_EQ(left, window.Manager().GetFocus());
    EXPECT_TRUE(window.Manager().IsCaptured());
    window.SendMessage(WM_LBUTTONUP, 0, At(31, 31));
    EXPECT_FALSE(window.Manager().IsCaptured());
    ASSERT_EQ(1u, window.Count(L"click"));
    EXPECT_EQ(1u, window.Count(L"setfocus"));
    for (const auto& n : window.Notifications())
    {
        if (n.type == L"click")
        {
            EXPECT_EQ(left, n.sender);
        }
    }
    EXPECT_EQ(1, CountEvents(left->events, UIEVT_BUTTONDOWN));
    EXPECT_EQ(1, CountEvents(left->events, UIEVT_BUTTONUP));
    EXPECT_EQ(1, CountEvents(left->events, UIEVT_SETFOCUS));
}

TEST_F(PaintManagerTest, MouseMovesBetweenNeighboursInOrder)
{
    std::vector<std::wstring> log;
    auto* a = new CProbeUI(&log, L"a");
    auto* b = new CProbeUI(&log, L"b");
    // a covers 0..50 and b covers 50..100, both 50 high. a overlaps left and was added later, so
    // a, not left, is hit at (10,10). At (10,60) both probes end at y = 50 and left ends at 50,
    // leaving only the root. At (70,10) b is hit, and right, which starts at 100, is not.
    for (auto* c : {a, b})
    {
        c->SetFloat(true);
        c->SetFixedWidth(50, true);
        c->SetFixedHeight(50, true);
    }
    a->SetFixedXY(SIZE{0, 0}, true);
    b->SetFixedXY(SIZE{50, 0}, true);
    root->Add(a);
    root->Add(b);
    window.PaintNow();
    window.SendMessage(WM_MOUSEMOVE, 0, At(10, 60)); // over the root only
    log.clear();
    window.SendMessage(WM_MOUSEMOVE, 0, At(10, 10)); // into a, which lies over left
    window.SendMessage(WM_MOUSEMOVE, 0, At(70, 10));
    // a: enter, move; then a: leave, b: enter, b: move.
    const std::vector<std::wstring> expected = {L"a:11", L"a:9", L"a:10", L"b:11", L"b:9"};
    EXPECT_EQ(expected, log);
}

TEST_F(PaintManagerTest, PressedControlKeepsGettingMovesOutsideItself)
{
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(30, 30));
    // Capture keeps routing moves to the pressed control even when the cursor is over right. The
    // release over right gives no click, because CProbeUI checks its own rectangle.
    window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(120, 30)); // over right
    EXPECT_EQ(1, CountEvents(left->events, UIEVT_MOUSEMOVE));
    EXPECT_EQ(0, CountEvents(right->events, UIEVT_MOUSEMOVE));
    window.SendMessage(WM_LBUTTONUP, 0, At(120, 30));
    EXPECT_EQ(0u, window.Count(L"click")); // released outside itself
}

TEST_F(PaintManagerTest, CloseReleasesThePressedControl)
{
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(30, 30));
    // Closing while the button is held gives the pressed control a button-up event and clears the
    // focus.
    window.SendMessage(WM_CLOSE, 0, 0);
    EXPECT_EQ(1, CountEvents(left->events, UIEVT_BUTTONUP));
    EXPECT_EQ(nullptr, window.Manager().GetFocus());
}

TEST_F(PaintManagerTest, LabelInsideATabStopContainerGivesTheFocusToTheContainer)
{
    auto* group = new CContainerUI;
    group->SetFloat(true);
    // The group spans 10..110 by 55..95, and the non-floating label fills it. The click at (20,70)
    // hits the label. The label is not a tab stop, so focus goes to the group, yet the label still
    // gets the button-down.
    group->SetFixedXY(SIZE{10, 55}, true);
    group->SetFixedWidth(100, true);
    group->SetFixedHeight(40, true);
    group->SetSupportTabStop(true);
    auto* label = new CProbeUI;
    group->Add(label);
    root->Add(group);
    window.PaintNow();
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 70));
    EXPECT_EQ(group, window.Manager().GetFocus());
    EXPECT_EQ(1, CountEvents(label->events, UIEVT_BUTTONDOWN));
    // Releases the button so the capture taken by the press does not carry past this test.
    window.SendMessage(WM_LBUTTONUP, 0, At(20, 70));
}

TEST_F(PaintManagerTest, KeyboardEventsGoToTheFocusedControlWithoutSender)
{
    struct Recorder : CControlUI
    {
        std::vector<TEventUI> got;
        void DoEvent(TEventUI& event) override
        {
            got.push_back(event);
            CControlUI::DoEvent(event);
        }
    };
    auto* rec = new Recorder;
    rec->SetSupportTabStop(true);
    root->Add(rec);
    window.PaintNow();
    rec->SetFocus();
    // WM_KEYDOWN carries 'A', yet the expected events have wParam 0 and lParam 0 as well as no
    // sender.
    window.SendMessage(WM_KEYDOWN, 'A', 0);
    window.SendMessage(WM_CHAR, L'a', 0);
    window.SendMessage(WM_KEYUP, 'A', 0);
    std::vector<int> types;
    for (const auto& e : rec->got)
    {
        if (e.Type == UIEVT_KEYDOWN || e.Type == UIEVT_CHAR || e.Type == UIEVT_KEYUP)
        {
            types.push_back(e.Type);
            EXPECT_EQ(nullptr, e.pSender);
            EXPECT_EQ(0u, e.wParam);
            EXPECT_EQ(0, e.lParam);
        }
    }
    EXPECT_EQ((std::vector<int>{UIEVT_KEYDOWN, UIEVT_CHAR, UIEVT_KEYUP}), types);
}

TEST_F(PaintManagerTest, WheelTowardTheUserCarriesOne)
{
    POINT pt = {30, 30};
    // WM_MOUSEWHEEL carries screen coordinates, hence the conversion of client point (30,30).
    ClientToScreen(window, &pt);
    struct Wheel : CControlUI
    {
        std::vector<WPARAM> got;
        void DoEvent(TEventUI& event) override
        {
            if (event.Type == UIEVT_SCROLLWHEEL)
                got.push_back(event.wParam);
        }
    };
    // Covers the whole client area and is added last, so it is the control hit. It never calls the
    // base handler.
    auto* wheel = new Wheel;
    wheel->SetFloat(true);
    wheel->SetFixedXY(SIZE{0, 0}, true);
    wheel->SetFixedWidth(200, true);
    wheel->SetFixedHeight(100, true);
    root->Add(wheel);
    window.PaintNow();
    // A negative delta (toward the user) must arrive as wParam 1 and a positive one as 0, in that
    // order.
    window.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(pt.x, pt.y));
    window.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(pt.x, pt.y));
    EXPECT_EQ((std::vector<WPARAM>{1, 0}), wheel->got);
}

TEST_F(PaintManagerTest, NotifiersHearImmediateLastFirstAndQueuedFirstFirst)
{
    struct Named : INotifyUI
    {
        std::vector<std::wstring>* log;
        const wchar_t* name;
        void Notify(TNotifyUI& msg) override { log->push_back(std::wstring(name) + L":" + msg.sType.GetData()); }
    };
    std::vector<std::wstring> log;
    Named a{};
    a.log = &log;
    a.name = L"A";
    Named b{};
    b.log = &log;
    b.name = L"B";
    CPaintManagerUI& pm = window.Manager();
    pm.AddNotifier(&a);
    pm.AddNotifier(&b);
    // An immediate notification reaches the notifier added last first: B, then A.
    pm.SendNotify(left, L"now");
    EXPECT_EQ((std::vector<std::wstring>{L"B:now", L"A:now"}), log);
    log.clear();
    // A queued notification is held until the next window message and then delivered in the order
    // the notifiers were added.
    pm.SendNotify(left, L"later", 0, 0, true);
    EXPECT_TRUE(log.empty());
    window.SendMessage(WM_NULL, 0, 0); // the queue is delivered at the next message
    EXPECT_EQ((std::vector<std::wstring>{L"A:later", L"B:later"}), log);
    // Twice registered, twice told.
    log.clear();
    pm.AddNotifier(&a);
    pm.SendNotify(left, L"again");
    EXPECT_EQ(2, std::count(log.begin(), log.end(), L"A:again"));
    pm.RemoveNotifier(&a);
    pm.RemoveNotifier(&a);
    pm.RemoveNotifier(&b);
    // Once every registration of b has been removed, removing it again reports false.
    EXPECT_FALSE(pm.RemoveNotifier(&b));
}

TEST_F(PaintManagerTest, QueuedNotificationOfADestroyedSenderArrivesWithoutSender)
{
    CPaintManagerUI& pm = window.Manager();
    // right is queued as the sender and then destroyed at once, since delayed destroy is off.
    // Delivery must not hand out the dead pointer, so the sender arrives null.
    pm.SendNotify(right, L"orphan", 0, 0, true);
    root->SetDelayedDestroy(false);
    root->Remove(right); // destroyed at once
    right = nullptr;
    window.SendMessage(WM_NULL, 0, 0);
    bool seen = false;
    for (const auto& n : window.Notifications())
    {
        if (n.type == L"orphan")
        {
            seen = true;
            EXPECT_EQ(nullptr, n.sender);
        }
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(nullptr, pm.FindControl(L"right"));
}

TEST_F(PaintManagerTest, ReturnAndEscapeSendDialogNotificationsAndStillReachTheWindow)
{
    MSG msg = {window, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    // TranslateMessage returns false for both keys, so the message is still dispatched to the
    // window. The dialog notifications are sent along the way.
    EXPECT_FALSE(CPaintManagerUI::TranslateMessage(&msg));
    msg.wParam = VK_ESCAPE;
    EXPECT_FALSE(CPaintManagerUI::TranslateMessage(&msg));
    ASSERT_EQ(1u, window.Count(L"dialogidok"));
    ASSERT_EQ(1u, window.Count(L"dialogidcancel"));
    for (const auto& n : window.Notifications())
    {
        if (n.type == L"dialogidok")
        {
            EXPECT_EQ(nullptr, n.sender);
            // wParam 1 is the standard IDOK value.
            EXPECT_EQ(1u, n.wParam);
        }
    }
}

TEST_F(PaintManagerTest, FocusedControlThatWantsAKeyKeepsIt)
{
    struct Greedy : CControlUI
    {
        // Claims only Return key-downs, so with this control focused Return sends no dialogidok.
        bool IsMsgFocusControlWant(UINT uMsg, WPARAM wParam, LPARAM) override
        {
            return uMsg == WM_KEYDOWN && wParam == VK_RETURN;
        }
    };
    auto* greedy = new Greedy;
    greedy->SetSupportTabStop(true);
    root->Add(greedy);
    window.PaintNow();
    greedy->SetFocus();
    MSG msg = {window, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    EXPECT_FALSE(CPaintManagerUI::TranslateMessage(&msg));
    EXPECT_EQ(0u, window.Count(L"dialogidok"));
}

TEST_F(PaintManagerTest, AltShortcutFocusesAndActivates)
{
    struct Labelish : CProbeUI
    {
        // The "LabelUI" class name makes this probe act as a label. Its shortcut passes focus on
        // to the edit added after it.
        LPCWSTR GetClass() const override { return L"LabelUI"; }
    };
    struct Activated : CProbeUI
    {
        int activations = 0;
        bool Activate() override
        {
            ++activations;
            return true;
        }
    };
    auto* label = new Labelish;
    label->SetShortcut(L'k');
    auto* edit = new Activated;
    edit->SetSupportTabStop(true);
    root->Add(label);
    root->Add(edit);
    window.PaintNow();
    LRESULT lRes = 0;
    // Alt+K arrives as uppercase 'K' and still matches the lowercase 'k' shortcut. The handler
    // reports it handled, focuses edit and calls Activate exactly once.
    EXPECT_TRUE(window.Manager().PreMessageHandler(WM_SYSCHAR, L'K', 0, lRes));
    EXPECT_EQ(edit, window.Manager().GetFocus());
    EXPECT_EQ(1, edit->activations);
}

TEST_F(PaintManagerTest, LayeredWindowPaintsIntoItsSectionWithAlphaRepaired)
{
    struct PostPainter : CControlUI
    {
        void DoPostPaint(HDC hDC, const RECT&) override
        {
            // Fills (0,0)-(5,5) with RGB(1,2,3) after the tree has painted. The brush is deleted
            // in each call, so repeated paints do not add GDI objects.
            RECT rc = {0, 0, 5, 5};
            HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
            FillRect(hDC, &rc, brush);
            DeleteObject(brush);
        }
    };
    auto* post = new PostPainter;
    root->Add(post);
    CPaintManagerUI& pm = window.Manager();
    pm.AddPostPaint(post);
    pm.SetBackgroundTransparent(true);
    window.PaintNow();
    EXPECT_NE(0, GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
    SIZE size = {};
    const DWORD* pixels = pm.GetLayeredPixels(&size);
    ASSERT_NE(nullptr, pixels);
    ASSERT_EQ(200, size.cx);
    ASSERT_EQ(100, size.cy);
    // The layered buffer is 0xAARRGGBB, with pixel (x,y) at index y*200+x. Pixel (2,2) is index
    // 402 and lies inside the post-paint square.
    EXPECT_EQ(0xFF010203u, pixels[2 * 200 + 2]);      // the post-paint control over the root
    EXPECT_EQ(0xFFFF0000u, pixels[30 * 200 + 30]);    // left, alpha restored to opaque
    EXPECT_EQ(0xFF0000FFu, pixels[90 * 200 + 190]);   // root
    // Every layered paint makes the section anew; GDI objects stay level.
    const DWORD before = testing_support::CountGdiObjects();
    // Fifty more layered paints may add at most two GDI objects, because each paint rebuilds its
    // section rather than piling them up.
    for (int i = 0; i < 50; ++i)
        window.PaintNow();
    EXPECT_LE(testing_support::CountGdiObjects(), before + 2);
}

TEST_F(PaintManagerTest, TimerTicksInsideAModalLoopAndStopsWithItsControl)
{
    CPaintManagerUI& pm = window.Manager();
    // An interval of 0 and a null control are both refused. Repeating the same control, id and
    // interval succeeds and changes nothing. A new interval replaces the timer rather than adding
    // one.
    EXPECT_FALSE(pm.SetTimer(left, 1, 0));
    EXPECT_FALSE(pm.SetTimer(nullptr, 1, 10));
    ASSERT_TRUE(pm.SetTimer(left, 1, 10));
    EXPECT_TRUE(pm.SetTimer(left, 1, 10)); // same interval: nothing changes
    EXPECT_EQ(1, pm.GetTimerCount());
    ASSERT_TRUE(pm.SetTimer(left, 1, 15)); // another interval: replaced
    EXPECT_EQ(1, pm.GetTimerCount());
    ASSERT_TRUE(pm.SetTimer(right, 7, 10));
    EXPECT_EQ(2, pm.GetTimerCount());

    // A control that goes takes its timers with it and gets no further event.
    struct Counter : INotifyUI
    {
        // closeOn stays null until the modal loop starts, so ticks pumped earlier never close the
        // window. Ticks with wParam 7 are right's; all others count as left's.
        CUiTestWindow* window = nullptr;
        CControlUI* closeOn = nullptr;
        int leftTicks = 0;
        int rightTicks = 0;
        void Notify(TNotifyUI& msg) override
        {
            if (msg.sType != L"timer")
                return;
            if (msg.wParam == 7)
                ++rightTicks;
            else
                ++leftTicks;
            if (closeOn == msg.pSender && leftTicks == 3)
                window->Close(5);
        }
    } counter;
    counter.window = &window;
    pm.AddNotifier(&counter);
    // Waits up to 5000 ms for right to tick once, proving both timers run before right is removed.
    testing_support::PumpUntil([&] { return counter.rightTicks >= 1; }, 5000);
    root->SetDelayedDestroy(false);
    // Destroying right at once takes its timer with it, leaving only left's timer.
    root->Remove(right);
    right = nullptr;
    EXPECT_EQ(1, pm.GetTimerCount());
    const int rightBefore = counter.rightTicks;
    counter.leftTicks = 0;

    // The window's own modal loop dispatches the thread timer; the third tick closes the window.
    counter.closeOn = left;
    // The third left tick calls Close(5), which ends ShowModal with 5. right's unchanged count
    // proves its removed timer never fired again.
    EXPECT_EQ(5u, window.ShowModal());
    EXPECT_EQ(3, counter.leftTicks);
    EXPECT_EQ(rightBefore, counter.rightTicks);
    EXPECT_GE(CountEvents(left->events, UIEVT_TIMER), 3);
    pm.RemoveNotifier(&counter);
}

TEST_F(PaintManagerTest, AControlThatRemovesItselfInItsOwnEventIsDestroyedLater)
{
    struct SelfRemover : CControlUI
    {
        bool* destroyed;
        explicit SelfRemover(bool* flag) : destroyed(flag) {}
        ~SelfRemover() override { *destroyed = true; }
        void DoEvent(TEventUI& event) override
        {
            if (event.Type == UIEVT_BUTTONDOWN)
            {
                // Removing itself during its own event must not delete it here, since the manager
                // is still dispatching to it. Destruction is deferred until pumping, while the
                // name is forgotten at once.
                static_cast<CContainerUI*>(GetParent())->Remove(this);
                // Still alive on the stack: the removal went to the delayed cleanup.
                EXPECT_FALSE(*destroyed);
                return;
            }
            CControlUI::DoEvent(event);
        }
    };
    bool destroyed = false;
    auto* self = new SelfRemover(&destroyed);
    self->SetFloat(true);
    self->SetFixedXY(SIZE{160, 60}, true);
    self->SetFixedWidth(30, true);
    self->SetFixedHeight(30, true);
    self->SetName(L"self");
    root->Add(self);
    window.PaintNow();
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(170, 70));
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(nullptr, window.Manager().FindControl(L"self")); // forgotten at once
    window.SendMessage(WM_LBUTTONUP, 0, At(170, 70));
    // The destroyed flag lives in the test, so the destructor can still set it while pumping.
    testing_support::PumpUntil([&] { return destroyed; }, 2000);
    EXPECT_TRUE(destroyed);
}

TEST_F(PaintManagerTest, AccessibilityIdentitiesAreSmallAndOnlyForLiveControls)
{
    CPaintManagerUI& pm = window.Manager();
    const LONG id = pm.GetAccessibleId(left);
    // Identities start at 0x10000 and stay the same on repeated calls. id + 100 was never handed
    // out, so it finds nothing.
    EXPECT_GE(id, 0x10000);
    EXPECT_EQ(id, pm.GetAccessibleId(left));
    EXPECT_EQ(left, pm.FindAccessibleControl(id));
    EXPECT_EQ(nullptr, pm.FindAccessibleControl(id + 100));
    // A control's address is not an identity: WM_GETOBJECT with it is not handled.
    LRESULT lRes = 0;
    // An lParam holding a control's address, or a small arbitrary value like 5, is not treated as
    // an identity.
    EXPECT_FALSE(pm.MessageHandler(WM_GETOBJECT, 0, static_cast<LPARAM>(reinterpret_cast<INT_PTR>(right)), lRes));
    EXPECT_FALSE(pm.MessageHandler(WM_GETOBJECT, 0, 5, lRes));
    root->SetDelayedDestroy(false);
    root->Remove(left);
    left = nullptr;
    // Once left is destroyed, its identity no longer finds a control.
    EXPECT_EQ(nullptr, pm.FindAccessibleControl(id));
}

TEST(PaintManagerObjects, GdiObjectsStayLevelOverPaintsAndWindows)
{
    CHighDpi::SetScale(100);
    const DWORD start = testing_support::CountGdiObjects();
    {
        CUiTestWindow window;
        ASSERT_NE(nullptr, window.CreateShown(120, 80));
        auto* root = new CContainerUI;
        root->SetBkColor(0xFF336699);
        for (int i = 0; i < 10; ++i)
            root->Add(Probe(L"", 0xFF000000 + static_cast<DWORD>(i) * 0x1010, SIZE{i * 10, i * 5}, SIZE{9, 9}));
        window.Attach(root);
        window.PaintNow();
        const DWORD afterFirst = testing_support::CountGdiObjects();
        for (int i = 0; i < 1000; ++i)
            window.PaintNow();
        // A thousand repaints may add at most two GDI objects over the count after the first
        // paint.
        EXPECT_LE(testing_support::CountGdiObjects(), afterFirst + 2);
    }
    for (int i = 0; i < 100; ++i)
    {
        CUiTestWindow window;
        ASSERT_NE(nullptr, window.CreateShown(60, 40));
        window.Attach(new CContainerUI);
        window.PaintNow();
    }
    const DWORD end = testing_support::CountGdiObjects();
    // A hundred windows created, painted and destroyed must leave GDI objects within 4 of the
    // start. Hidden windows must leave USER objects within 2.
    EXPECT_LE(end, start + 4);
    const DWORD users = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    for (int i = 0; i < 100; ++i)
    {
        CUiTestWindow window;
        window.CreateHidden(30, 30);
    }
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), users + 2);
}

TEST(PaintManagerObjects, UpdatePenSurvivesAnotherManagersDestructor)
{
    // first stays alive for the whole test while second is built and destroyed. A later paint then
    // shows the update rectangle outline still drawn in red at (0,0).
    auto first = std::make_unique<CPaintManagerUI>();
    {
        CPaintManagerUI second;
    }
    CUiTestWindow window;
    ASSERT_NE(nullptr, window.CreateShown(50, 50));
    window.Manager().SetShowUpdateRect(true);
    auto* root = new CContainerUI;
    root->SetBkColor(0xFF00FF00);
    window.Attach(root);
    window.PaintNow();
    CDibPixels shown(50, 50);
    testing_support::CopyClient(window, shown, 50, 50);
    EXPECT_EQ(0xDC0000u, shown.At(0, 0)); // the red outline of the update rectangle
    EXPECT_EQ(0x00FF00u, shown.At(25, 25));
}

TEST_F(PaintManagerTest, HoverShowsTheControlsTooltip)
{
    left->SetToolTip(L"first<n>second");
    right->SetToolTipWidth(120);
    window.SendMessage(WM_MOUSEMOVE, 0, At(30, 30));
    window.SendMessage(WM_MOUSEHOVER, 0, At(30, 30));
    EXPECT_EQ(1, CountEvents(left->events, UIEVT_MOUSEHOVER));
    // Finds every top-level tooltip window and accepts one whose owner is this window.
    HWND tooltip = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr);
    bool ours = false;
    for (; tooltip; tooltip = FindWindowExW(nullptr, tooltip, TOOLTIPS_CLASSW, nullptr))
        ours = ours || GetWindow(tooltip, GW_OWNER) == window.GetHWND();
    EXPECT_TRUE(ours);
    // Hovering a control without a tooltip shows none and says so.
    window.SendMessage(WM_MOUSEMOVE, 0, At(120, 30));
    LRESULT lRes = 0;
    // Right has a tooltip width but no text. Hovering it shows nothing, yet the handler still
    // reports the message handled.
    EXPECT_TRUE(window.Manager().MessageHandler(WM_MOUSEHOVER, 0, At(120, 30), lRes));
    window.SendMessage(WM_MOUSELEAVE, 0, 0);
    // Leave goes to right, the control last hovered.
    EXPECT_EQ(1, CountEvents(right->events, UIEVT_MOUSELEAVE));
}

// The same control's changed tooltip is shown with its new text at the next hover.
TEST_F(PaintManagerTest, AChangedTooltipOfTheSameControlShowsItsNewText)
{
    auto shownText = [this] {
        // Returns the text of the first tooltip owned by this window, reading the tool whose id is
        // the window handle. It returns an empty string if no such tooltip exists; the text buffer
        // holds 64 characters.
        for (HWND tip = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); tip;
             tip = FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr))
        {
            if (GetWindow(tip, GW_OWNER) != window.GetHWND())
                continue;
            wchar_t text[64] = {};
            TOOLINFOW tool = {};
            tool.cbSize = sizeof(tool);
            tool.hwnd = window.GetHWND();
            tool.uId = reinterpret_cast<UINT_PTR>(window.GetHWND());
            tool.lpszText = text;
            SendMessageW(tip, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&tool));
            return std::wstring(text);
        }
        return std::wstring();
    };
    left->SetToolTip(L"before");
    window.SendMessage(WM_MOUSEMOVE, 0, At(30, 30));
    window.SendMessage(WM_MOUSEHOVER, 0, At(30, 30));
    EXPECT_EQ(L"before", shownText());
    left->SetToolTip(L"after");
    // A second hover without moving, after the text changed, must show the new text.
    window.SendMessage(WM_MOUSEHOVER, 0, At(30, 30));
    EXPECT_EQ(L"after", shownText());
}

// A timer whose window went is retired at its next tick; its manager then never kills the identifier,
// which the system may have given to another manager's timer since.
TEST_F(PaintManagerTest, ARetiredTimerIsNotKilledAgain)
{
    CPaintManagerUI orphan;
    CUiTestWindow gone;
    ASSERT_NE(nullptr, gone.CreateHidden(20, 20));
    // orphan is bound to a hidden window that is destroyed right after its timer is set. The pump
    // below uses a never-true predicate purely to wait 50 ms for the tick.
    orphan.Init(gone.GetHWND());
    CControlUI lonely;
    ASSERT_TRUE(orphan.SetTimer(&lonely, 3, 1));
    DestroyWindow(gone.GetHWND());
    testing_support::PumpUntil([] { return false; }, 50); // the tick retires the system timer

    int ticks = 0;
    struct Counter : INotifyUI
    {
        int* ticks;
        void Notify(TNotifyUI& msg) override { *ticks += msg.sType == L"timer" ? 1 : 0; }
    } counter;
    counter.ticks = &ticks;
    window.Manager().AddNotifier(&counter);
    // The live manager's timer must keep ticking after orphan's RemoveAllTimers, so orphan must
    // not kill an identifier it no longer owns.
    ASSERT_TRUE(window.Manager().SetTimer(left, 9, 1));
    orphan.RemoveAllTimers();
    testing_support::PumpUntil([&] { return ticks >= 2; }, 3000);
    EXPECT_GE(ticks, 2);
    // The notifier is removed and the timer killed before counter goes out of scope.
    window.Manager().RemoveNotifier(&counter);
    window.Manager().KillTimer(left, 9);
}

// A second Init keeps the tree's names and paints into the new window.
TEST_F(PaintManagerTest, ASecondInitKeepsTheTreeAndPaintsTheNewWindow)
{
    CUiTestWindow other;
    ASSERT_NE(nullptr, other.CreateShown(200, 100));
    // Rebinding keeps the tree and its name lookup, and moves both the paint window and the paint
    // DC to other.
    window.Manager().Init(other.GetHWND());
    EXPECT_EQ(left, window.Manager().FindControl(L"left"));
    EXPECT_EQ(other.GetHWND(), window.Manager().GetPaintWindow());
    EXPECT_EQ(other.GetHWND(), WindowFromDC(window.Manager().GetPaintDC()));
    CDibPixels pixels(200, 100);
    LRESULT lRes = 0;
    // WM_PRINTCLIENT renders the tree into the given DC, here at the new window's size.
    window.Manager().MessageHandler(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(pixels.DC()), PRF_CLIENT, lRes);
    EXPECT_EQ(0xFF0000u, pixels.At(30, 30));
    // Binds the manager back to the fixture's window before other is destroyed.
    window.Manager().Init(window.GetHWND());
}

TEST_F(PaintManagerTest, NativeChildNotificationsAreReflected)
{
    struct Reflector : CWindowWnd
    {
        UINT last = 0;
        LPCWSTR GetWndClassName() const override { return L"UiKitReflectTest"; }
        LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override
        {
            // Catches any message in the reflected range and returns 77, so the parent's result
            // proves the message reached this child.
            if (uMsg >= UI_REFLECT_BASE && uMsg < UI_REFLECT_BASE + 0x1000)
            {
                last = uMsg;
                return 77;
            }
            return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
        }
    } child;
    ASSERT_NE(nullptr, child.Create(window, L"", WS_CHILD, 0, 0, 0, 10, 10));
    // WM_COMMAND whose lParam is the child's handle comes back from the parent with the child's
    // result, sent to the child as UI_REFLECT_BASE + WM_COMMAND.
    EXPECT_EQ(77, window.SendMessage(WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(child.GetHWND())));
    EXPECT_EQ(UI_REFLECT_BASE + WM_COMMAND, child.last);
    NMHDR header = {child.GetHWND(), 1, 0};
    EXPECT_EQ(77, window.SendMessage(WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header)));
    // 0x204E is the expected reflected WM_NOTIFY code. WM_NOTIFY itself is 0x4E, and hwndFrom in
    // the header identifies the child.
    EXPECT_EQ(0x204Eu, child.last);
    DestroyWindow(child);
}

TEST_F(PaintManagerTest, WindowSettingsReachTheWindow)
{
    CPaintManagerUI& pm = window.Manager();
    pm.SetMinInfo(100, 50);
    // A maximum height of 0 leaves the incoming 6000 unchanged, while the width 300 replaces 5000.
    pm.SetMaxInfo(300, 0);
    MINMAXINFO info = {};
    info.ptMaxTrackSize = POINT{5000, 6000};
    window.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(100, info.ptMinTrackSize.x);
    EXPECT_EQ(50, info.ptMinTrackSize.y);
    EXPECT_EQ(300, info.ptMaxTrackSize.x);
    EXPECT_EQ(6000, info.ptMaxTrackSize.y); // 0: left as it was
    // 128 makes the window layered. 300 is clamped to 255, and -1 to 0; neither of those leaves
    // the layered style set.
    pm.SetTransparent(128);
    EXPECT_EQ(128, pm.GetTransparent());
    EXPECT_NE(0, GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
    pm.SetTransparent(300); // out of range: clamped, and the window is no longer layered
    EXPECT_EQ(255, pm.GetTransparent());
    EXPECT_EQ(0, GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
    pm.SetTransparent(-1);
    EXPECT_EQ(0, pm.GetTransparent());
    EXPECT_EQ(0, GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
    LRESULT lRes = 0;
    // Erasing the background is handled with lRes 1.
    EXPECT_TRUE(pm.MessageHandler(WM_ERASEBKGND, 0, 0, lRes));
    EXPECT_EQ(1, lRes);
}

TEST_F(PaintManagerTest, KeyStateWordOfTheInputState)
{
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    BYTE changed[256];
    memcpy(changed, keys, sizeof(keys));
    // Only the left button is held, and Shift, Ctrl and Alt are cleared, so no other state bits
    // appear. The saved state is restored at the end.
    changed[VK_LBUTTON] = 0x80;
    changed[VK_RBUTTON] = 0;
    changed[VK_SHIFT] = changed[VK_CONTROL] = changed[VK_MENU] = 0;
    SetKeyboardState(changed);
    EXPECT_EQ(UISTATE_LBUTTON, CPaintManagerUI::CurrentKeyState());
    changed[VK_LBUTTON] = 0;
    changed[VK_RBUTTON] = 0x80;
    SetKeyboardState(changed);
    EXPECT_EQ(UISTATE_RBUTTON, CPaintManagerUI::CurrentKeyState());
    SetKeyboardState(keys);
}

TEST_F(PaintManagerTest, AControlDestroyedByItsNeighboursLeaveEventGetsNoEnter)
{
    struct Leaver : CProbeUI
    {
        CContainerUI* parent = nullptr;
        CControlUI* victim = nullptr;
        void DoEvent(TEventUI& event) override
        {
            if (event.Type == UIEVT_MOUSELEAVE && victim)
            {
                parent->SetDelayedDestroy(false);
                parent->Remove(victim); // destroyed at once
                victim = nullptr;
            }
            CProbeUI::DoEvent(event);
        }
    };
    auto* leaver = new Leaver;
    leaver->parent = root;
    leaver->victim = right;
    leaver->SetFloat(true);
    // The leaver spans 60..100 by 10..50, between left and right, and (70,30) hits it. Moving to
    // (120,30) leaves it, and its leave handler destroys right at once. Right, the new hover
    // target, must then get no enter event.
    leaver->SetFixedXY(SIZE{60, 10}, true);
    leaver->SetFixedWidth(40, true);
    leaver->SetFixedHeight(40, true);
    root->Add(leaver);
    window.PaintNow();
    window.SendMessage(WM_MOUSEMOVE, 0, At(70, 30));  // over the leaver
    window.SendMessage(WM_MOUSEMOVE, 0, At(120, 30)); // over right, which the leave event destroys
    right = nullptr;
    EXPECT_EQ(nullptr, window.Manager().FindControl(L"right"));
    // Left still gets exactly one enter afterward, so hover tracking survived the destroyed
    // target.
    window.SendMessage(WM_MOUSEMOVE, 0, At(30, 30));
    EXPECT_EQ(1, CountEvents(left->events, UIEVT_MOUSEENTER));
}

TEST_F(PaintManagerTest, ResizedWindowIsLaidOutAndPaintedAtItsNewSize)
{
    // After the resize, the root is laid out at 300x150 and the newly exposed corner (290,140)
    // paints blue. windowinit is not sent again.
    SetWindowPos(window, nullptr, 0, 0, 300, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    window.PaintNow();
    EXPECT_EQ(300, root->GetPos().right);
    EXPECT_EQ(150, root->GetPos().bottom);
    testing_support::CDibPixels shown(300, 150);
    testing_support::CopyClient(window, shown, 300, 150);
    EXPECT_EQ(0x0000FFu, shown.At(290, 140)); // the newly exposed part
    EXPECT_EQ(0xFF0000u, shown.At(30, 30));
    EXPECT_EQ(1u, window.Count(L"windowinit")); // only after the first layout
}

TEST(PaintManagerScale, LogicalMarkupLandsOnScaledPixels)
{
    testing_support::CScaleGuard guard(150);
    CUiTestWindow window;
    // At 150 percent, a logical 100x60 window becomes 150x90 client pixels.
    ASSERT_NE(nullptr, window.CreateShown(100, 60)); // logical: 150 x 90 pixels
    RECT client = {};
    GetClientRect(window, &client);
    ASSERT_EQ(150, client.right);
    auto* root = new CContainerUI;
    root->SetBkColor(0xFFFFFFFF);
    auto* box = new CControlUI;
    // pos 10,10,30,30 becomes pixels 15..45. GetWidth still reports the logical 20, although the
    // rectangle spans 30 pixels. Pixels 16 and 44 are inside the box; 14 and 46 are white outside
    // it.
    box->ApplyAttributeList(L"float=\"true\" pos=\"10,10,30,30\" bkcolor=\"#FF000000\"");
    root->Add(box);
    window.Attach(root);
    window.PaintNow();
    const RECT rc = box->GetPos();
    EXPECT_EQ(15, rc.left);
    EXPECT_EQ(45, rc.right);
    EXPECT_EQ(20, box->GetWidth());
    CDibPixels pixels(150, 90);
    testing_support::PrintClient(window, pixels);
    EXPECT_EQ(0x000000u, pixels.At(16, 16));
    EXPECT_EQ(0x000000u, pixels.At(44, 44));
    EXPECT_EQ(0xFFFFFFu, pixels.At(46, 46));
    EXPECT_EQ(0xFFFFFFu, pixels.At(14, 14));
}
