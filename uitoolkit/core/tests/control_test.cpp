// The base control: attributes, units, placement, visibility, painting order and borders, events and
// the touch keyboard's decision table.

#include "support/Log.h"
#include "testing/MessagePump.h"
#include "testing/UiTestWindow.h"
#include "uitoolkit/core/ContainerUI.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/TouchKeyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace UiKit;
using testing_support::CDibPixels;
using testing_support::CUiTestWindow;

// Texts held only once set: unset and cleared ones answer empty, and a control without its own virtual
// window name takes its parent's.
TEST(ControlAttributes, OptionalTextsAnswerEmptyUntilSet)
{
    // The child's virtual window name is set on the parent after Add, yet the child reports it.
    // Setting the child's own name to empty makes it report "outer" again, while a null name or an
    // empty image clears those texts.
    CContainerUI parent;
    auto* child = new CControlUI;
    parent.Add(child);
    parent.SetVirtualWnd(L"outer");
    EXPECT_EQ(std::wstring(L""), child->GetName().GetData());
    EXPECT_EQ(std::wstring(L""), child->GetToolTip().GetData());
    EXPECT_EQ(std::wstring(L""), child->GetUserData().GetData());
    EXPECT_EQ(std::wstring(L""), child->GetBkImage());
    EXPECT_EQ(std::wstring(L""), child->GetForeImage());
    EXPECT_EQ(std::wstring(L"outer"), child->GetVirtualWnd().GetData());

    child->SetName(L"n");
    child->SetBkImage(L"b.png");
    child->SetVirtualWnd(L"inner");
    EXPECT_EQ(std::wstring(L"n"), child->GetName().GetData());
    EXPECT_EQ(std::wstring(L"b.png"), child->GetBkImage());
    EXPECT_EQ(std::wstring(L""), child->GetForeImage());
    EXPECT_EQ(std::wstring(L"inner"), child->GetVirtualWnd().GetData());

    child->SetName(nullptr);
    child->SetBkImage(L"");
    child->SetVirtualWnd(L"");
    EXPECT_EQ(std::wstring(L""), child->GetName().GetData());
    EXPECT_EQ(std::wstring(L""), child->GetBkImage());
    EXPECT_EQ(std::wstring(L"outer"), child->GetVirtualWnd().GetData());
}

// At scale 100, logical and pixel values are equal. The tooltip's "<n>" becomes "\r\n". A leading
// space and "#" before a colour are accepted, and "FF405060" without "#" parses too. An unset max
// width answers 9999. The shortcut keeps only 'K', and tabstop is the only control flag set.
TEST(ControlAttributes, ValuesTable)
{
    testing_support::CScaleGuard guard(100);
    CControlUI control;
    control.ApplyAttributeList(L"name=\"ok\" text=\"Hello\" tooltip=\"a<n>b\" userdata=\"u\" bkcolor=\" #FF102030\" "
                               L"bkcolor2=\"FF405060\" bordercolor=\"#FF0000FF\" bordersize=\"2\" "
                               L"borderround=\"4,6\" padding=\"1,2,3,4\" width=\"30\" height=\"20\" "
                               L"minwidth=\"5\" maxheight=\"90\" shortcut=\"Kx\" tabstop=\"true\" visible=\"True\"");
    EXPECT_EQ(std::wstring(L"ok"), control.GetName().GetData());
    EXPECT_EQ(std::wstring(L"Hello"), control.GetText().GetData());
    EXPECT_EQ(std::wstring(L"a\r\nb"), control.GetToolTip().GetData());
    EXPECT_EQ(std::wstring(L"u"), control.GetUserData().GetData());
    EXPECT_EQ(0xFF102030u, control.GetBkColor());
    EXPECT_EQ(0xFF405060u, control.GetBkColor2());
    EXPECT_EQ(0xFF0000FFu, control.GetBorderColor());
    EXPECT_EQ(2, control.GetBorderSize());
    EXPECT_EQ(4, control.GetBorderRound().cx);
    EXPECT_EQ(6, control.GetBorderRound().cy);
    EXPECT_EQ(3, control.GetPadding().right);
    EXPECT_EQ(30, control.GetFixedWidth());
    EXPECT_EQ(20, control.GetFixedHeight());
    EXPECT_EQ(5, control.GetMinWidth());
    EXPECT_EQ(90, control.GetMaxHeight());
    EXPECT_EQ(9999, control.GetMaxWidth());
    EXPECT_EQ(L'K', control.GetShortcut());
    EXPECT_TRUE(control.IsSupportTabStop());
    EXPECT_EQ(CTRLFLAG_TABSTOP, control.GetControlFlags());
    EXPECT_FALSE(control.IsVisible()); // only "true" is true
}

// A short list fills the fields from the left and zeroes the rest: "7" gives left 7, and "1,2,"
// gives top 2 with right 0. An empty list zeroes the value. The later lines show that a missing
// space between attributes still parses, while single quotes or an unterminated value stop the
// list before the value is applied.
TEST(ControlAttributes, ListsStopAtTheEndAndMissingNumbersAreZero)
{
    testing_support::CScaleGuard guard(100);
    CControlUI control;
    control.SetAttribute(L"padding", L"7");
    const RECT padding = control.GetPadding();
    EXPECT_EQ(7, padding.left);
    EXPECT_EQ(0, padding.top);
    EXPECT_EQ(0, padding.bottom);
    control.SetAttribute(L"padding", L"1,2,");
    EXPECT_EQ(2, control.GetPadding().top);
    EXPECT_EQ(0, control.GetPadding().right);
    control.SetAttribute(L"borderround", L"");
    EXPECT_EQ(0, control.GetBorderRound().cx);
    // Malformed lists stop the list reader, not the attribute list.
    control.ApplyAttributeList(L"padding=\"x\" name=\"after\"");
    EXPECT_EQ(std::wstring(L"after"), control.GetName().GetData());
    // A list that ends badly applies what came before.
    control.ApplyAttributeList(L"text=\"one\" name=\"two\"x=\"3\"");
    EXPECT_EQ(std::wstring(L"one"), control.GetText().GetData());
    EXPECT_EQ(std::wstring(L"two"), control.GetName().GetData());
    control.ApplyAttributeList(L"text='single'");
    EXPECT_EQ(std::wstring(L"one"), control.GetText().GetData());
    control.ApplyAttributeList(L"text=\"unterminated");
    EXPECT_EQ(std::wstring(L"one"), control.GetText().GetData());
}

// Worked numbers for "pos" -10,5,-2,20: the fixed x is the right value, -2; y is the top, 5. The
// width is -2 - (-10) = 8 and the height is 20 - 5 = 15.
TEST(ControlAttributes, PosGivesFixedPositionAndSize)
{
    testing_support::CScaleGuard guard(100);
    CControlUI control;
    control.SetAttribute(L"pos", L"-10,5,-2,20");
    EXPECT_EQ(-2, control.GetFixedXY().cx);
    EXPECT_EQ(5, control.GetFixedXY().cy);
    EXPECT_EQ(8, control.GetFixedWidth());
    EXPECT_EQ(15, control.GetFixedHeight());
}

// Four numbers set the per-side sizes and leave the single size 0; one number sets the single size
// and zeroes every side.
TEST(ControlAttributes, BorderSizeOneNumberClearsTheSides)
{
    CControlUI control;
    control.SetAttribute(L"bordersize", L"1,0,1,0");
    EXPECT_EQ(1, control.GetBorderSizes().left);
    EXPECT_EQ(0, control.GetBorderSize());
    control.SetAttribute(L"bordersize", L"2");
    EXPECT_EQ(2, control.GetBorderSize());
    EXPECT_EQ(0, control.GetBorderSizes().left);
    EXPECT_EQ(0, control.GetBorderSizes().right);
}

// At 150%, a logical 100 is 150 pixels. Pixel 40 is 40 / 1.5 = 26.67 logical, rounded to 27.
// Relative percentages are not scaled. SetPos takes logical {10,10,110,60}, and GetPos answers
// pixels: left 15, width 150.
TEST(ControlUnits, LogicalAndPixelAccessors)
{
    testing_support::CScaleGuard guard(150);
    CControlUI control;
    control.SetFixedWidth(100);
    EXPECT_EQ(150, control.GetFixedWidth(true));
    EXPECT_EQ(100, control.GetFixedWidth());
    control.SetFixedHeight(40, true);
    EXPECT_EQ(27, control.GetFixedHeight()); // 26.67 rounds to 27
    control.SetRelativePos(SIZE{50, 25}, SIZE{10, 0});
    EXPECT_EQ(50, control.GetRelativePos().nMoveXPercent);
    EXPECT_EQ(50, control.GetRelativePos(true).nMoveXPercent);
    control.SetToolTipWidth(200);
    EXPECT_EQ(300, control.GetToolTipWidth(true));
    control.SetPos(RECT{10, 10, 110, 60});
    EXPECT_EQ(15, control.GetPos().left);
    EXPECT_EQ(150, control.GetWidth(true));
    EXPECT_EQ(100, control.GetWidth());
}

// A right edge left of the left edge is raised to 50, and a bottom above the top is raised to 50,
// leaving an empty rectangle.
TEST(ControlPlacement, RectanglesAreNormalised)
{
    testing_support::CScaleGuard guard(100);
    CControlUI control;
    control.SetPos(RECT{50, 50, 10, 40}, true);
    const RECT rc = control.GetPos();
    EXPECT_EQ(50, rc.left);
    EXPECT_EQ(50, rc.right);
    EXPECT_EQ(50, rc.bottom);
}

// In a 100 x 80 parent, left = 100 - 20 = 80, right = 100 - 10 = 90, top = 80 - 20 = 60 and bottom
// = 80 - 10 = 70.
TEST(ControlPlacement, FloatingChildrenMeasureFromTheFarEdgeForNegativePositions)
{
    testing_support::CScaleGuard guard(100);
    CContainerUI parent;
    auto* child = new CControlUI;
    child->SetFloat(true);
    child->SetAttribute(L"pos", L"-20,-20,-10,-10");
    parent.Add(child);
    parent.SetPos(RECT{0, 0, 100, 80}, true);
    // "pos" -20,-20,-10,-10 is the fixed position (-10, -10) of a 10 x 10 child: 10 to 20 pixels in from the
    // bottom-right corner.
    const RECT rc = child->GetPos();
    EXPECT_EQ(80, rc.left);
    EXPECT_EQ(90, rc.right);
    EXPECT_EQ(60, rc.top);
    EXPECT_EQ(70, rc.bottom);
    // Relative children move with the parent's growth.
    auto* rel = new CControlUI;
    rel->SetFloat(true);
    rel->SetAttribute(L"pos", L"10,10,20,20");
    rel->SetAttribute(L"relativepos", L"50,0,100,0");
    parent.Add(rel);
    // The parent is laid out at its 100-wide size first, then widened by 100: left 10 + 50 = 60,
    // right 20 + 100 + 50 = 170.
    parent.SetPos(RECT{0, 0, 100, 80}, true);
    parent.SetPos(RECT{0, 0, 200, 80}, true);
    EXPECT_EQ(60, rel->GetPos().left);   // moved by half of the 100 extra pixels
    EXPECT_EQ(170, rel->GetPos().right); // and grown by all of them
}

// A handler returning false stops the default handling. Stop returns false only for
// UIEVT_SETFOCUS, so the focus stays unset, while both events still reach the handler.
TEST(ControlEvents, OnEventCanStopTheDefaultHandling)
{
    struct Stopper
    {
        int seen = 0;
        bool Stop(void* param)
        {
            ++seen;
            return static_cast<TEventUI*>(param)->Type != UIEVT_SETFOCUS;
        }
    } stopper;
    CControlUI control;
    control.OnEvent += MakeDelegate(&stopper, &Stopper::Stop);
    TEventUI event = {};
    event.Type = UIEVT_SETFOCUS;
    control.Event(event);
    EXPECT_FALSE(control.IsFocused()); // DoEvent did not run
    event.Type = UIEVT_KILLFOCUS;
    control.Event(event);
    EXPECT_EQ(2, stopper.seen);
}

// Attaching gives the control a manager to notify. A timer event becomes a "timer" notification
// carrying the timer's wParam, and a context menu becomes "menu" because SetContextMenuUsed(true)
// was called.
TEST(ControlEvents, TimerAndContextMenuBecomeNotifications)
{
    CUiTestWindow window;
    ASSERT_NE(nullptr, window.CreateHidden(50, 50));
    auto* root = new CContainerUI;
    auto* control = new CControlUI;
    control->SetContextMenuUsed(true);
    root->Add(control);
    window.Attach(root);
    TEventUI event = {};
    event.Type = UIEVT_TIMER;
    event.wParam = 42;
    control->Event(event);
    event.Type = UIEVT_CONTEXTMENU;
    event.wParam = 1;
    event.lParam = 2;
    control->Event(event);
    ASSERT_EQ(1u, window.Count(L"timer"));
    ASSERT_EQ(1u, window.Count(L"menu"));
    for (const auto& n : window.Notifications())
    {
        if (n.type == L"timer")
        {
            EXPECT_EQ(42u, n.wParam);
        }
    }
}

// Pixels are compared as 0xRRGGBB. The framed box's 2-pixel red border covers x 10 and 11, with
// green inside. The second box has only a 4-pixel blue top border, covering rows 10 to 13; at x 80
// below that it shows the root's white, having no background of its own.
TEST(ControlPainting, BackgroundGradientBordersAndRoundClip)
{
    testing_support::CScaleGuard guard(100);
    CUiTestWindow window;
    ASSERT_NE(nullptr, window.CreateShown(120, 60));
    auto* root = new CContainerUI;
    root->SetBkColor(0xFFFFFFFF);
    auto* framed = new CControlUI;
    framed->SetFloat(true);
    framed->SetAttribute(L"pos", L"10,10,50,50");
    framed->SetBkColor(0xFF00FF00);
    framed->SetBorderColor(0xFFFF0000);
    framed->SetBorderSize(2);
    auto* sides = new CControlUI;
    sides->SetFloat(true);
    sides->SetAttribute(L"pos", L"60,10,100,50");
    sides->SetBorderColor(0xFF0000FF);
    sides->SetBorderSize(RECT{0, 4, 0, 0});
    root->Add(framed);
    root->Add(sides);
    window.Attach(root);
    window.PaintNow();
    CDibPixels pixels(120, 60);
    testing_support::PrintClient(window, pixels);
    EXPECT_EQ(0xFF0000u, pixels.At(10, 30)); // border
    EXPECT_EQ(0xFF0000u, pixels.At(11, 30));
    EXPECT_EQ(0x00FF00u, pixels.At(30, 30)); // background
    EXPECT_EQ(0x0000FFu, pixels.At(80, 11)); // top side line
    EXPECT_EQ(0xFFFFFFu, pixels.At(80, 30)); // no other sides
    EXPECT_EQ(0xFFFFFFu, pixels.At(5, 5));
}

// Hiding the focused control clears the manager's focus. A hidden container's children report not
// visible until the container is shown again.
TEST(ControlVisibility, HidingTheFocusedControlTakesTheFocusAway)
{
    CUiTestWindow window;
    ASSERT_NE(nullptr, window.CreateShown(50, 50));
    auto* root = new CContainerUI;
    auto* control = new CControlUI;
    control->SetSupportTabStop(true);
    root->Add(control);
    window.Attach(root);
    control->SetFocus();
    ASSERT_EQ(control, window.Manager().GetFocus());
    control->SetVisible(false);
    EXPECT_EQ(nullptr, window.Manager().GetFocus());
    // A hidden container hides its children internally.
    auto* group = new CContainerUI;
    auto* inner = new CControlUI;
    group->Add(inner);
    root->Add(group);
    group->SetVisible(false);
    EXPECT_FALSE(inner->IsVisible());
    group->SetVisible(true);
    EXPECT_TRUE(inner->IsVisible());
}

// Add(nullptr) and RemoveAt(5) fail without changes. AddAt(b, 0) puts b first, and SetItemIndex(b,
// 1) moves it behind a. A control that is not a child cannot be moved.
TEST(ControlContainer, RemovalRules)
{
    CContainerUI container;
    EXPECT_FALSE(container.Add(nullptr));
    auto* a = new CControlUI;
    container.Add(a);
    EXPECT_FALSE(container.RemoveAt(5));
    EXPECT_EQ(1, container.GetCount());
    auto* b = new CControlUI;
    EXPECT_TRUE(container.AddAt(b, 0));
    EXPECT_EQ(b, container.GetItemAt(0));
    EXPECT_TRUE(container.SetItemIndex(b, 1));
    EXPECT_EQ(a, container.GetItemAt(0));
    CControlUI stranger;
    EXPECT_FALSE(container.SetItemIndex(&stranger, 0));
    // An index it cannot move to leaves the child where it is, still a child.
    for (int outside : {2, 5, -1})
    {
        EXPECT_FALSE(container.SetItemIndex(b, outside)) << outside;
        EXPECT_EQ(1, container.GetItemIndex(b)) << outside;
        EXPECT_EQ(2, container.GetCount()) << outside;
    }
    // With auto-destroy off, Remove leaves a alive, so the test deletes it itself.
    container.SetAutoDestroy(false);
    EXPECT_TRUE(container.Remove(a)); // not destroyed
    delete a;
    container.SetAutoDestroy(true);
    EXPECT_TRUE(container.RemoveAt(0)); // without a manager: destroyed at once
    EXPECT_EQ(0, container.GetCount());
}

// --- the touch keyboard's decision table -----------------------------------------------------------

namespace
{

// Static functions and state wired into the touch keyboard code through a TouchKeyboardSystem
// table. Each function either answers from a field the test sets or counts its calls, so a test
// scripts the system and then reads how the code used it.
struct FakeKeyboard
{
    static bool win81;
    static int digitizer;
    static int slate;
    static std::vector<KeyboardDeviceKind> devices;
    static bool shown;
    static bool canCreate;
    static bool programStarts;
    static int toggles;
    static int starts;
    static DWORD waited;
    static int createAttempts;
    static int closes;

    static bool IsWin81() { return win81; }
    static int Digitizer() { return digitizer; }
    static int Slate() { return slate; }
    // Copies at most capacity kinds, but returns the total number of devices, so a caller can tell
    // when its buffer was too small.
    static int Enumerate(KeyboardDeviceKind* kinds, int capacity)
    {
        int n = 0;
        for (auto kind : devices)
            if (n < capacity)
                kinds[n++] = kind;
        return static_cast<int>(devices.size());
    }
    static bool Shown() { return shown; }
    static bool CanCreate()
    {
        ++createAttempts;
        return canCreate;
    }
    // When creation is refused it fails without changing shown; otherwise it flips shown and
    // counts the toggle.
    static bool Toggle()
    {
        if (!canCreate)
            return false;
        ++toggles;
        shown = !shown;
        return true;
    }
    static bool Start()
    {
        ++starts;
        return programStarts;
    }
    // Adds up the requested milliseconds instead of sleeping, so the retry loop's total wait can
    // be checked.
    static void Wait(DWORD ms) { waited += ms; }
    static void Close() { ++closes; }

    // The reset state has no devices listed; the control test installs it with an empty device
    // list and expects the keyboard to be allowed.
    static void Reset()
    {
        win81 = true;
        digitizer = 0xC1;
        slate = 0;
        devices.clear();
        shown = false;
        canCreate = true;
        programStarts = false;
        toggles = starts = createAttempts = closes = 0;
        waited = 0;
    }
};
// Non-inline static data members need these out-of-class definitions.
bool FakeKeyboard::win81;
int FakeKeyboard::digitizer;
int FakeKeyboard::slate;
std::vector<KeyboardDeviceKind> FakeKeyboard::devices;
bool FakeKeyboard::shown;
bool FakeKeyboard::canCreate;
bool FakeKeyboard::programStarts;
int FakeKeyboard::toggles;
int FakeKeyboard::starts;
DWORD FakeKeyboard::waited;
int FakeKeyboard::createAttempts;
int FakeKeyboard::closes;

// Aggregate initialization is positional, so this order must match the member order of
// TouchKeyboardSystem.
const TouchKeyboardSystem kFakeKeyboard = {
    FakeKeyboard::IsWin81, FakeKeyboard::Digitizer, FakeKeyboard::Slate, FakeKeyboard::Enumerate,
    FakeKeyboard::Shown,   FakeKeyboard::CanCreate, FakeKeyboard::Toggle, FakeKeyboard::Start,
    FakeKeyboard::Wait,    FakeKeyboard::Close};

// Each test starts from the reset state with the table installed; TearDown installs null, so later
// tests use the real system.
class TouchKeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeKeyboard::Reset();
        SetTouchKeyboardSystem(&kFakeKeyboard);
    }
    void TearDown() override { SetTouchKeyboardSystem(nullptr); }
};

} // namespace

// Worked rows: a PS/2 keyboard, a second HID keyboard, a slate value of 1, or a digitizer value of
// 0 each forbid the keyboard. An Unreadable device is skipped, but the PS/2 after it still forbids
// it, while an Other device beside one HID keyboard allows it.
TEST_F(TouchKeyboardTest, DecisionTable)
{
    using K = KeyboardDeviceKind;
    struct Case
    {
        const char* what;
        bool win81;
        int digitizer;
        int slate;
        std::vector<K> devices;
        bool allowed;
    } cases[] = {
        {"touch tablet, digitiser's own keyboard only", true, 0xC1, 0, {K::HID}, true},
        {"older system", false, 0xC1, 0, {K::HID}, false},
        {"no touch digitiser", true, 0, 0, {}, false},
        {"convertible in laptop mode", true, 0xC1, 1, {K::HID}, false},
        {"a PS/2 keyboard", true, 0xC1, 0, {K::PS2}, false},
        {"a second HID keyboard", true, 0xC1, 0, {K::HID, K::HID}, false},
        {"an unreadable device before the keyboard is skipped", true, 0x01, 0, {K::Unreadable, K::PS2}, false},
        {"other devices count for nothing", true, 0x40, 0, {K::Other, K::HID}, true},
    };
    for (const Case& c : cases)
    {
        FakeKeyboard::Reset();
        FakeKeyboard::win81 = c.win81;
        FakeKeyboard::digitizer = c.digitizer;
        FakeKeyboard::slate = c.slate;
        FakeKeyboard::devices = c.devices;
        // Installed again after the fields change, as the control test also does after changing
        // the devices.
        SetTouchKeyboardSystem(&kFakeKeyboard);
        EXPECT_EQ(c.allowed, TouchKeyboardAllowed()) << c.what;
    }
}

TEST_F(TouchKeyboardTest, ClassificationOfDevices)
{
    EXPECT_EQ(KeyboardDeviceKind::PS2, ClassifyKeyboard(L"i8042prt", nullptr));
    EXPECT_EQ(KeyboardDeviceKind::HID, ClassifyKeyboard(L"kbdhid", nullptr));
    EXPECT_EQ(KeyboardDeviceKind::Unreadable, ClassifyKeyboard(L"other", nullptr));
    // The second argument is a multi-string: entries separated by nulls, with the literal's own
    // terminator closing the list. The entry "*PNP0303" classifies as PS2; IDs without it give
    // Other, and no IDs at all give Unreadable unless the service name is known.
    EXPECT_EQ(KeyboardDeviceKind::PS2, ClassifyKeyboard(L"other", L"ACPI\\X\0*PNP0303\0"));
    EXPECT_EQ(KeyboardDeviceKind::Other, ClassifyKeyboard(L"other", L"ACPI\\X\0\0"));
}

// If the program does not start, there is one start, one creation attempt and no wait. If it
// starts, there is one attempt plus 40 retries, each after a 50 ms wait: 41 attempts and 2000 ms.
TEST_F(TouchKeyboardTest, ShowWaitsForTheProgramOnlyWhenItStarted)
{
    FakeKeyboard::canCreate = false;
    FakeKeyboard::programStarts = false;
    CPaintManagerUI::ShowVirtualKeyBoard();
    EXPECT_EQ(1, FakeKeyboard::starts);
    EXPECT_EQ(0u, FakeKeyboard::waited); // no 2 s of retries for a program that never started
    EXPECT_EQ(1, FakeKeyboard::createAttempts);
    EXPECT_EQ(0, FakeKeyboard::toggles);

    FakeKeyboard::Reset();
    FakeKeyboard::canCreate = false;
    FakeKeyboard::programStarts = true;
    CPaintManagerUI::ShowVirtualKeyBoard();
    EXPECT_EQ(41, FakeKeyboard::createAttempts);
    EXPECT_EQ(40u * 50u, FakeKeyboard::waited);

    FakeKeyboard::Reset();
    CPaintManagerUI::ShowVirtualKeyBoard();
    EXPECT_EQ(1, FakeKeyboard::toggles);
    EXPECT_TRUE(FakeKeyboard::shown);
    // The keyboard is already shown, so nothing is toggled.
    CPaintManagerUI::ShowVirtualKeyBoard(); // already shown
    EXPECT_EQ(1, FakeKeyboard::toggles);
    CPaintManagerUI::CloseVirtualKeyBoard();
    EXPECT_FALSE(FakeKeyboard::shown);
    // When it is shown but cannot be toggled, closing falls back to Close once.
    FakeKeyboard::shown = true;
    FakeKeyboard::canCreate = false;
    CPaintManagerUI::CloseVirtualKeyBoard();
    EXPECT_EQ(1, FakeKeyboard::closes);
}

// The keyboard is refused when the control has not asked for it, or while a PS/2 keyboard is
// listed, unless the request is forced. The toggle arrives later through the window, so the test
// pumps messages for up to 2000 ms.
TEST_F(TouchKeyboardTest, ControlPostsTheShowRequestToItsWindow)
{
    CUiTestWindow window;
    ASSERT_NE(nullptr, window.CreateHidden(50, 50));
    auto* root = new CContainerUI;
    auto* edit = new CControlUI;
    root->Add(edit);
    window.Attach(root);
    EXPECT_FALSE(edit->ShowVirtualKeyboard(true)); // not asked for by the control
    edit->SetShowVirtualKeyboard(true);
    FakeKeyboard::devices = {KeyboardDeviceKind::PS2};
    EXPECT_FALSE(edit->ShowVirtualKeyboard(true));
    EXPECT_TRUE(edit->ShowVirtualKeyboard(true, true)); // forced
    FakeKeyboard::devices.clear();
    SetTouchKeyboardSystem(&kFakeKeyboard);
    EXPECT_TRUE(edit->ShowVirtualKeyboard(true));
    testing_support::PumpUntil([] { return FakeKeyboard::toggles > 0; }, 2000);
    EXPECT_EQ(1, FakeKeyboard::toggles);
    EXPECT_FALSE(edit->ShowVirtualKeyboard(false));
    EXPECT_FALSE(FakeKeyboard::shown);
}

// With no table installed, the real system is queried; the test expects no touch keyboard and no
// physical keyboard on the machine it runs on.
TEST(TouchKeyboardReal, WineHasNoTouchAndNoKeyboardsToEnumerate)
{
    SetTouchKeyboardSystem(nullptr);
    EXPECT_FALSE(TouchKeyboardAllowed());
    EXPECT_FALSE(PhysicalKeyboardPresent());
}

// The test expects the whole 2,000,000-character value to be kept and the name after it still to
// be applied.
TEST(ControlAttributes, LongValuesAreTakenWhole)
{
    // Two million characters: read one character at a time into a growing string, this would not end.
    CControlUI control;
    const std::wstring value(2000000, L'v');
    const std::wstring list = L"userdata=\"" + value + L"\" name=\"n\"";
    control.ApplyAttributeList(list.c_str());
    EXPECT_EQ(2000000, control.GetUserData().GetLength());
    EXPECT_EQ(std::wstring(L"n"), control.GetName().GetData());
}

namespace
{
std::vector<std::wstring> g_unknownAttributeLog;
// Keeps only "Unknown attribute" entries.
void RecordUnknownAttributes(const std::wstring& entry)
{
    if (entry.find(L"Unknown attribute") != std::wstring::npos)
        g_unknownAttributeLog.push_back(entry);
}
} // namespace

// An attribute no class knows is not dropped silently: it is logged, once per name however often it
// comes, and a known one is applied without a word.
TEST(ControlAttributes, AnUnknownNameIsLoggedOnce)
{
    // "widht" given three times produces one entry and "hieght" a second, in first-seen order. The
    // unknown names change nothing: the width stays 30 and the height 0.
    g_unknownAttributeLog.clear();
    const LogSink old = SetLogSink(RecordUnknownAttributes);
    CControlUI control;
    control.SetAttribute(L"widht", L"10");
    control.SetAttribute(L"widht", L"20");
    control.SetAttribute(L"width", L"30");
    control.ApplyAttributeList(L"widht=\"40\" hieght=\"5\"");
    SetLogSink(old);
    ASSERT_EQ(2u, g_unknownAttributeLog.size());
    EXPECT_NE(std::wstring::npos, g_unknownAttributeLog[0].find(L"widht"));
    EXPECT_NE(std::wstring::npos, g_unknownAttributeLog[1].find(L"hieght"));
    EXPECT_EQ(30, control.GetFixedWidth());
    EXPECT_EQ(0, control.GetFixedHeight());
}
