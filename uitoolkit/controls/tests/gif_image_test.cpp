// GIF picture controls: loading from resources and files, when the animation starts, frames that
// follow their delays under a clock the test sets, no repaint without a frame change, Stop, the
// drawn size at high DPI, and no GDI objects left behind by loading and unloading.

#include "testing/GdiObjects.h"
#include "testing/GdiplusSession.h"
#include "testing/QuarnResources.h"
#include "testing/Scratch.h"
#include "testing/UiTestWindow.h"
#include "uitoolkit/controls/GifImageUI.h"
#include "uitoolkit/controls/StandardControls.h"
#include "uitoolkit/core/ContainerUI.h"
#include "uitoolkit/core/UiClock.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace UiKit;
using testing_support::CDibPixels;
using testing_support::CScaleGuard;
using testing_support::CUiTestWindow;

namespace
{

// Colours as CDibPixels::At reports them, in 0xRRGGBB order with no alpha byte.
constexpr DWORD Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, Yellow = 0xFFFF00, White = 0xFFFFFF;

// The tick count that TestClock reports; tests move time forward by writing it.
DWORD g_now = 0;
// Holds no state, so it can be installed as the clock source; it reports g_now.
DWORD TestClock()
{
    return g_now;
}

// The clock seam set to the test's own tick count while the object lives.
class CTestClock
{
public:
    // The time is set before the source is installed, so the very first reading is already
    // `start`.
    explicit CTestClock(DWORD start)
    {
        g_now = start;
        CUiClock::SetSource(TestClock);
    }
    // Hands the clock back to the default source.
    ~CTestClock() { CUiClock::SetSource(nullptr); }
    // Copying is forbidden, because a copy's destructor would reset the source while the original
    // still lives.
    CTestClock(const CTestClock&) = delete;
    CTestClock& operator=(const CTestClock&) = delete;
};

// A 40 x 40 GIF control, white, alone in a window, with Quarn.dll as resource module.
class GifImageTest : public ::testing::Test
{
protected:
    // Resources, root and window come first; Replace then adds the first GIF control and paints.
    void SetUp() override
    {
        ASSERT_TRUE(quarn.Loaded());
        root = new CContainerUI;
        // With delayed destroy off, the Remove in Replace frees the old control at once.
        root->SetDelayedDestroy(false);
        ASSERT_NE(nullptr, window.CreateShown(40, 40));
        window.Attach(root);
        Replace();
    }

    // A new white GIF control in place of the one before, which is destroyed.
    void Replace()
    {
        // `gif` is null only on the first call, from SetUp.
        if (gif)
            root->Remove(gif);
        gif = new CGifImageUI;
        // The opaque white background makes every pixel that no frame covers read as White.
        gif->SetBkColor(0xFFFFFFFF);
        root->Add(gif);
        window.PaintNow();
    }

    // Prints the whole window and reports the pixel at (3,3), which lies where a frame is drawn.
    DWORD Shown()
    {
        CDibPixels pixels(40, 40);
        testing_support::PrintClient(window, pixels);
        return pixels.At(3, 3);
    }

    // One tick of the frame timer at time `now`; true when it asked for a repaint.
    bool TickAt(DWORD now)
    {
        // The clock is moved before the event, because the control reads it to decide whether the
        // frame's delay has run out. The window is validated first, so the update rectangle read
        // afterwards holds only what this tick invalidated.
        g_now = now;
        ::ValidateRect(window, nullptr);
        TEventUI event = {};
        event.Type = UIEVT_TIMER;
        // The event is built by hand as the frame timer would deliver it, so no real timer has to
        // fire.
        event.wParam = CGifImageUI::kFrameTimerId;
        event.pSender = gif;
        gif->Event(event);
        return ::GetUpdateRect(window, nullptr, FALSE) != FALSE;
    }

    // Declaration order sets scale, GDI+ and the clock before the window is created; they are
    // undone in reverse order.
    CScaleGuard guard{100};
    testing_support::CGdiplusSession gdiplus;
    // The clock starts at 1000, the same time as the first tick in the frame tests.
    CTestClock clock{1000};
    testing_support::CQuarnResources quarn;
    CUiTestWindow window;
    CContainerUI* root = nullptr;
    CGifImageUI* gif = nullptr;
};

} // namespace

TEST_F(GifImageTest, FramesFollowTheirDelaysAndRepaintOnlyOnAChange)
{
    // autoplay comes after the resource attributes; WhatStartsTheAnimation shows that autoplay
    // given first does not start playback.
    gif->ApplyAttributeList(L"gifres=\"UIKIT_THREE.GIF\" gifrestype=\"QXIMGRES\" autoplay=\"true\"");
    ASSERT_TRUE(gif->HasPicture());
    EXPECT_EQ(3u, gif->GetFrameCount());
    EXPECT_TRUE(gif->IsPlaying());
    struct Tick
    {
        DWORD at;
        bool changes;
        DWORD shows;
    };
    // Red stays 50 ms, green 100 ms (its delay is 0), blue 200 ms.
    const Tick ticks[] = {
        {1000, true, Red}, // the first tick after Play shows the first frame at once
        {1010, false, Red},   {1049, false, Red}, {1050, true, Green}, {1060, false, Green},
        {1149, false, Green}, {1150, true, Blue}, {1349, false, Blue}, {1350, true, Red},
    };
    // Traced: red is shown at 1000; at 1049 only 49 ms have passed, so there is no change; green
    // comes at 1050 and lasts until 1150; blue lasts until 1350, where the animation wraps back to
    // red.
    for (const Tick& tick : ticks)
    {
        EXPECT_EQ(tick.changes, TickAt(tick.at)) << "at " << tick.at;
        EXPECT_EQ(tick.shows, Shown()) << "at " << tick.at;
    }
}

TEST_F(GifImageTest, StopShowsTheFirstFrameAndPlayStartsOver)
{
    gif->ApplyAttributeList(L"gifres=\"UIKIT_THREE.GIF\" gifrestype=\"QXIMGRES\" autoplay=\"true\"");
    // Two ticks bring the green frame, so Stop has something to undo.
    TickAt(1000);
    TickAt(1050);
    ASSERT_EQ(Green, Shown());
    // Stop goes back to frame 0 and shows red without any tick.
    gif->Stop();
    EXPECT_FALSE(gif->IsPlaying());
    EXPECT_EQ(0u, gif->GetCurrentFrame());
    EXPECT_EQ(Red, Shown());
    gif->Play();
    EXPECT_TRUE(gif->IsPlaying());
    // After Play, the first tick shows frame 0 and counts as a change. Red's 50 ms then run from
    // 1060, so 1070 changes nothing and 1110 brings green.
    EXPECT_TRUE(TickAt(1060));
    EXPECT_EQ(Red, Shown());
    EXPECT_FALSE(TickAt(1070));
    EXPECT_TRUE(TickAt(1110));
    EXPECT_EQ(Green, Shown());
}

TEST_F(GifImageTest, WhatStartsTheAnimation)
{
    struct Case
    {
        const wchar_t* attributes;
        bool loaded;
        bool playing;
    };
    // Autoplay starts playback only when it follows a resource that loads with more than one
    // frame. Any resource-type string loads, while no type loads nothing. A missing resource and a
    // non-GIF resource both fail.
    const Case cases[] = {
        {L"gifres=\"UIKIT_THREE.GIF\" gifrestype=\"QXIMGRES\"", true, false}, // no "autoplay"
        {L"autoplay=\"true\" gifres=\"UIKIT_THREE.GIF\" gifrestype=\"QXIMGRES\"", true, false}, // too early
        {L"gifres=\"UIKIT_THREE.GIF\" gifrestype=\"ANYTHING\" autoplay=\"true\"", true, true},
        {L"gifres=\"UIKIT_THREE.GIF\" autoplay=\"true\"", false, false}, // no type: nothing loads
        {L"gifres=\"UIKIT_ONE.GIF\" gifrestype=\"QXIMGRES\" autoplay=\"true\"", true, false}, // one frame
        {L"gifres=\"NO_SUCH.GIF\" gifrestype=\"QXIMGRES\" autoplay=\"true\"", false, false},
        {L"gifres=\"RENDER_CORRUPT.PNG\" gifrestype=\"QXIMGRES\" autoplay=\"true\"", false, false},
    };
    for (const Case& c : cases)
    {
        // A fresh control for each case, so no loaded picture or playing state carries over from
        // the case before.
        Replace();
        gif->ApplyAttributeList(c.attributes);
        EXPECT_EQ(c.loaded, gif->HasPicture()) << c.attributes;
        EXPECT_EQ(c.playing, gif->IsPlaying()) << c.attributes;
    }
    Replace();
    gif->ApplyAttributeList(L"gifres=\"UIKIT_ONE.GIF\" gifrestype=\"QXIMGRES\"");
    // Yellow is the colour of UIKIT_ONE.GIF's single frame.
    EXPECT_EQ(Yellow, Shown()) << "a single frame is shown without animation";
}

TEST_F(GifImageTest, LoadsFromAFileByItsOwnPath)
{
    testing_support::CScratchFolder folder(L"gif");
    // The resource's bytes are copied into a scratch file, so loading by path is tested with the
    // same three-frame picture.
    HRSRC found = ::FindResourceW(quarn.Get(), L"UIKIT_THREE.GIF", L"QXIMGRES");
    ASSERT_NE(nullptr, found);
    const char* bytes = static_cast<const char*>(::LockResource(::LoadResource(quarn.Get(), found)));
    const std::wstring path = folder.Path(L"three.gif");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // SetGifImageFile reads it.
    std::ofstream(path.c_str(), std::ios::binary).write(bytes, ::SizeofResource(quarn.Get(), found));

    gif->SetGifImageFile(path.c_str());
    EXPECT_TRUE(gif->HasPicture());
    EXPECT_EQ(3u, gif->GetFrameCount());
    EXPECT_FALSE(gif->IsPlaying()) << "loading does not start the animation";
    EXPECT_EQ(Red, Shown());
    // Loading a file that is missing clears the picture loaded before it.
    gif->SetGifImageFile(folder.Path(L"missing.gif").c_str());
    EXPECT_FALSE(gif->HasPicture());
    EXPECT_EQ(White, Shown()) << "an empty control paints the button only";
}

TEST_F(GifImageTest, AtScale150TheFrameIsDrawnLargerFromTheTopLeft)
{
    // This guard sets 150% only for this test, on top of the fixture's 100%.
    CScaleGuard scale(150);
    gif->ApplyAttributeList(L"gifres=\"UIKIT_ONE.GIF\" gifrestype=\"QXIMGRES\"");
    gif->SetPos(RECT{0, 0, 40, 40}, true);
    CDibPixels pixels(40, 40);
    // Paints straight into the buffer's DC, without the window.
    gif->DoPaint(pixels.DC(), RECT{0, 0, 40, 40});
    // Yellow reaches (10,10) but not (13,13) or (20,5): the frame is drawn from the top-left
    // corner, not centred and not stretched over the 40 pixels.
    EXPECT_EQ(Yellow, pixels.At(0, 0));
    EXPECT_EQ(Yellow, pixels.At(10, 10));
    EXPECT_EQ(White, pixels.At(13, 13));
    EXPECT_EQ(White, pixels.At(20, 5));
}

TEST_F(GifImageTest, LoadingAndUnloadingLeavesNoGdiObjects)
{
    // Each cycle loads, ticks one second ahead, paints and removes, so every cycle goes through
    // the resources an animated control uses.
    auto cycle = [this] {
        Replace();
        gif->ApplyAttributeList(L"gifres=\"UIKIT_THREE.GIF\" gifrestype=\"QXIMGRES\" autoplay=\"true\"");
        TickAt(g_now + 1000);
        window.PaintNow();
        root->Remove(gif);
        // Nulled so that the next Replace does not Remove a control that is already freed.
        gif = nullptr;
    };
    // The first cycle is left out of the count, so objects cached on first use are not taken for
    // leaks.
    cycle(); // caches of the first use
    const DWORD before = testing_support::CountGdiObjects();
    ASSERT_GT(before, 0u);
    for (int i = 0; i < 100; ++i)
        cycle();
    // Less-or-equal lets the count fall; only growth fails the test.
    EXPECT_LE(testing_support::CountGdiObjects(), before);
}

TEST_F(GifImageTest, ClicksLikeAButtonWhileItAnimates)
{
    gif->ApplyAttributeList(L"gifres=\"UIKIT_THREE.GIF\" gifrestype=\"QXIMGRES\" autoplay=\"true\"");
    // Clears what loading recorded, so the count below sees only the click.
    window.Notifications().clear();
    // The move comes first, so the control is under the mouse before the press.
    window.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    window.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    EXPECT_EQ(1u, window.Count(L"click"));
    EXPECT_TRUE(gif->IsPlaying());
}

// Runs without the fixture: a bare control is made from its element name and deleted at the end.
TEST(GifImageAttributes, ElementAndFlags)
{
    RegisterStandardControls();
    CControlUI* made = CPaintManagerUI::CreateControl(L"GifImage");
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(std::wstring(L"GifImageUI"), made->GetClass());
    EXPECT_EQ(made, made->GetInterface(L"GifImage"));
    EXPECT_NE(nullptr, made->GetInterface(L"Button"));
    // Only the set-cursor flag is set, with no tab stop; disabling the control clears even that.
    EXPECT_EQ(UINT(CTRLFLAG_SETCURSOR), made->GetControlFlags()) << "no tab stop";
    made->SetEnabled(false);
    EXPECT_EQ(0u, made->GetControlFlags());
    // Autoplay is on by default, until the attribute turns it off.
    EXPECT_TRUE(static_cast<CGifImageUI*>(made)->IsAutoPlay());
    made->SetAttribute(L"autoplay", L"false");
    EXPECT_FALSE(static_cast<CGifImageUI*>(made)->IsAutoPlay());
    delete made;
}
