/*
 * Checks CHighDpi against known numbers: the DPI-to-percent table, how each conversion between
 * logical units and pixels rounds at scales fixed by CScaleGuard, the window wrappers that take
 * and return logical units around real windows, and the scale chosen at initialisation. For that
 * last part, FakeSystem's static fields feed the three functions held in kFake. A test sets the
 * fields first and then calls SetSystemForTest, after which GetScale reports the scale derived
 * from them. Passing nullptr to SetSystemForTest goes back to the real system.
 */
#include "testing/UiTestWindow.h"
#include "uitoolkit/core/HighDpi.h"

#include <gtest/gtest.h>

using namespace UiKit;

namespace
{

// The answers read the static fields at call time, so a changed field takes effect on the next
// SetSystemForTest.
struct FakeSystem
{
    static bool win81;
    static UINT screenDpi;
    static bool monitorAnswers;
    static UINT monitorDpi;
    static bool IsWin81() { return win81; }
    static UINT Screen() { return screenDpi; }
    // Fails without touching *dpi while monitorAnswers is false; the monitor handle is ignored.
    static bool Monitor(HMONITOR, UINT* dpi)
    {
        if (!monitorAnswers)
            return false;
        *dpi = monitorDpi;
        return true;
    }
};
bool FakeSystem::win81 = false;
UINT FakeSystem::screenDpi = 96;
bool FakeSystem::monitorAnswers = true;
UINT FakeSystem::monitorDpi = 96;

const HighDpiSystem kFake = {FakeSystem::IsWin81, FakeSystem::Screen, FakeSystem::Monitor};

} // namespace

TEST(HighDpi, ScaleFromDpiTable)
{
    struct
    {
        UINT dpi;
        UINT scale;
    } cases[] = {{96, 100}, {120, 125}, {144, 150}, {192, 200}, {110, 115}, {0, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(c.scale, CHighDpi::ScaleFromDpi(c.dpi)) << c.dpi;
}

TEST(HighDpi, IdenticalScalePassesEverythingThrough)
{
    testing_support::CScaleGuard guard(100);
    EXPECT_TRUE(CHighDpi::IsIdenticalScale());
    EXPECT_EQ(7, CHighDpi::ToPixel(7));
    EXPECT_EQ(-7, CHighDpi::ToLogic(-7));
    const RECT rc = CHighDpi::ToPixel(RECT{1, 2, 3, 4});
    EXPECT_EQ(1, rc.left);
    EXPECT_EQ(4, rc.bottom);
}

TEST(HighDpi, ConversionsRoundHalvesAwayFromZero)
{
    testing_support::CScaleGuard guard(125);
    // At 125 %, 10 gives 12.5, which rounds away from zero to 13 and -13; 13 back gives 10.4, so
    // 10; and 1 gives 1.25 one way and 0.8 the other, both 1.
    EXPECT_EQ(13, CHighDpi::ToPixel(10));
    EXPECT_EQ(-13, CHighDpi::ToPixel(-10));
    EXPECT_EQ(10, CHighDpi::ToLogic(13));
    EXPECT_EQ(1, CHighDpi::ToPixel(1));
    EXPECT_EQ(1, CHighDpi::ToLogic(1));
    EXPECT_EQ(13L, CHighDpi::ToPixel(10L));
    const SIZE sz = CHighDpi::ToPixel(SIZE{8, 4});
    EXPECT_EQ(10, sz.cx);
    EXPECT_EQ(5, sz.cy);
    LOGFONTW lf = {};
    lf.lfHeight = -12;
    lf.lfWidth = 3;
    // Only the height is scaled, -12 to -15; the width 3 would become 3.75 yet stays 3.
    const LOGFONTW scaled = CHighDpi::ToPixel(lf);
    EXPECT_EQ(-15, scaled.lfHeight);
    EXPECT_EQ(3, scaled.lfWidth);
}

TEST(HighDpi, RectangleMembersRoundSeparately)
{
    testing_support::CScaleGuard guard(150);
    // At 150 % each member becomes 1.5 or 3 and rounds on its own, so the 1-pixel width stays 1
    // rather than 1.5.
    const RECT rc = CHighDpi::ToPixel(RECT{1, 1, 2, 2});
    EXPECT_EQ(2, rc.left);
    EXPECT_EQ(2, rc.top);
    EXPECT_EQ(3, rc.right);
    EXPECT_EQ(3, rc.bottom);
    const CUiRect logic = CHighDpi::ToLogic(CUiRect(3, 3, 300, 150));
    EXPECT_EQ(2, logic.left);
    EXPECT_EQ(200, logic.right);
    EXPECT_EQ(100, logic.bottom);
}

TEST(HighDpi, WindowWrappersSpeakLogicalUnits)
{
    testing_support::CScaleGuard guard(150);
    // Logical 200, 100 and 100 x 60 become pixels 300, 150 and 150 x 90.
    HWND hWnd = CHighDpi::CreateWindowExHdpi(0, L"STATIC", L"", WS_POPUP, 200, 100, 100, 60, nullptr, nullptr,
                                             nullptr, nullptr);
    ASSERT_NE(nullptr, hWnd);
    RECT pixels = {};
    GetWindowRect(hWnd, &pixels);
    EXPECT_EQ(300, pixels.left);
    EXPECT_EQ(150, pixels.top);
    EXPECT_EQ(150, pixels.right - pixels.left);
    EXPECT_EQ(90, pixels.bottom - pixels.top);
    RECT logic = {};
    ASSERT_TRUE(CHighDpi::GetWindowRectHdpi(hWnd, &logic));
    EXPECT_EQ(200, logic.left);
    EXPECT_EQ(300, logic.right);
    // The client origin is at pixel (300, 150) for a popup without frame: (10, 10) -> (210, 110).
    POINT pt = {10, 10};
    ASSERT_TRUE(CHighDpi::ClientToScreenHdpi(hWnd, &pt));
    EXPECT_EQ(210, pt.x);
    EXPECT_EQ(110, pt.y);
    // Logical 20 and 40 become 30 and 60 pixels; SetWindowPosHdpi below turns 10 into 15.
    ASSERT_TRUE(CHighDpi::MoveWindowHdpi(hWnd, 20, 20, 40, 40, FALSE));
    GetWindowRect(hWnd, &pixels);
    EXPECT_EQ(30, pixels.left);
    EXPECT_EQ(60, pixels.right - pixels.left);
    ASSERT_TRUE(CHighDpi::SetWindowPosHdpi(hWnd, nullptr, 0, 0, 10, 10, SWP_NOMOVE | SWP_NOZORDER));
    GetWindowRect(hWnd, &pixels);
    EXPECT_EQ(15, pixels.right - pixels.left);
    RECT client = {};
    ASSERT_TRUE(CHighDpi::GetClientRectHdpi(hWnd, &client));
    EXPECT_EQ(10, client.right);
    DestroyWindow(hWnd);
    // The near screen rectangle in logical units: the 1024x768 monitor at 150 % is 683x512.
    const RECT screen = CHighDpi::GetNearScreenRectByPointHdpi(POINT{1, 1}, false);
    EXPECT_EQ(CHighDpi::ToLogic(GetSystemMetrics(SM_CXSCREEN)), screen.right - screen.left);
}

TEST(HighDpi, CreateWindowKeepsTheDefaultPositionMarker)
{
    testing_support::CScaleGuard guard(200);
    // CW_USEDEFAULT passes through unscaled, while the 200 width doubles to 400.
    HWND hWnd = CHighDpi::CreateWindowExHdpi(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                             200, 150, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, hWnd);
    RECT pixels = {};
    GetWindowRect(hWnd, &pixels);
    EXPECT_EQ(400, pixels.right - pixels.left);
    EXPECT_LT(pixels.left, 1024); // a default position, not a scaled marker far off screen
    DestroyWindow(hWnd);
}

TEST(HighDpi, InitialisationDecisionTable)
{
    // SetSystemForTest changes the process-wide scale, so the scale is saved here and put back at
    // the end.
    const UINT old = CHighDpi::GetScale();
    struct Case
    {
        bool win81;
        UINT screen;
        bool monitorAnswers;
        UINT monitor;
        UINT expected;
    } cases[] = {
        {false, 120, true, 192, 125}, // older systems: the screen's logical DPI
        {false, 0, true, 192, 100},   // a DPI of 0 counts as 96
        {true, 120, true, 144, 150},  // 8.1 and later: the monitor's effective DPI
        {true, 120, false, 144, 100}, // no per-monitor answer: no scaling
    };
    for (const Case& c : cases)
    {
        FakeSystem::win81 = c.win81;
        FakeSystem::screenDpi = c.screen;
        FakeSystem::monitorAnswers = c.monitorAnswers;
        FakeSystem::monitorDpi = c.monitor;
        // Each call derives the scale again from the fake's current fields.
        CHighDpi::SetSystemForTest(&kFake);
        EXPECT_EQ(c.expected, CHighDpi::GetScale()) << c.win81 << " " << c.screen << " " << c.monitor;
    }
    CHighDpi::SetSystemForTest(nullptr);
    CHighDpi::SetScale(old);
}

TEST(HighDpi, RealSystemUnderWineUsesTheScreenDpi)
{
    // Back on the real system, the expected scale comes from the screen's LOGPIXELSX.
    CHighDpi::SetSystemForTest(nullptr);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    // Wine reports one DPI for every monitor; either branch of the initialisation ends at it.
    EXPECT_EQ(CHighDpi::ScaleFromDpi(static_cast<UINT>(dpi)), CHighDpi::GetScale());
}
