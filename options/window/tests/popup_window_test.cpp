// The popup window base and its drop shadow: icons, routing of notifications, the fallback font face,
// centring on the owner, and a shadow that follows its popup (position, size, visibility, destruction)
// without ever being activated.

#include "options/window/PopupWindowBase.h"
#include "options/window/ShadowImpl.h"
#include "options/window/ToolkitResources.h"
#include "options/window/UiFontFace.h"
#include "options/window/WarningDialog.h"
#include "scheduler/GlobalInfo.h"
#include "testing/GdiplusSession.h"
#include "testing/UiTestWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace UiKit;

namespace
{

// Test popup that is both a toolkit window and the owner of a shadow frame. It records what
// reaches its handlers so the tests can check how notifications are routed and in what order.
class CTestPopup : public CQUIWindowBaseImpl, public CShadowImpl<CTestPopup>
{
public:
    LPCWSTR GetWndClassName() const override { return L"OptionsTestPopup"; }
    // Any layout of the resource library with "Segoe UI" fonts serves.
    UINT GetLayoutResourceId() const override { return kWarningDialogLayoutId; }
    // Runs after the layout is built; m_ok stays null if the layout has no control named btn_ok,
    // which the creation test checks.
    void BindControls() override { m_ok = FindControl(L"btn_ok"); }

    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        LRESULT result = 0;
        // The shadow sees every message before the base class does, so it can follow this window's
        // moves, size changes, visibility and destruction. Its result is written into a local and
        // then dropped: the base class's return value is what this handler returns.
        ProcessShadowMessage(GetHWND(), uMsg, wParam, lParam, result);
        // Only the two toolkit click and link messages are recorded, with their wParam, which the
        // notification test compares to the sending control's pointer.
        if (uMsg == WM_QUI_CONTROL_CLICK || uMsg == WM_QUI_CONTROL_LINK)
            m_posted.push_back({uMsg, wParam});
        return CQUIWindowBaseImpl::HandleMessage(uMsg, wParam, lParam);
    }
    void GetShadowPicture(LPCWSTR& name, RECT& corners, RECT& margins) override
    {
        // The margins equal the corners, so the frame reaches 3 pixels past the popup on every
        // side and is 6 pixels wider and taller than it, as TheShadowFollowsItsPopup and the
        // drawing test expect.
        name = L"editdefaultbk_new.png";
        corners = RECT{3, 3, 3, 3};
        margins = corners;
    }
    // Each handler appends to the same vector, so its order shows which handler each notification
    // reached, and when.
    void OnNotify(TNotifyUI& msg) override { m_events.push_back(std::wstring(L"notify:") + msg.sType.GetData()); }
    void OnDialogOK() override { m_events.push_back(L"ok"); }
    void OnDialogCancel() override { m_events.push_back(L"cancel"); }

    // Create is given the rectangle, but the layout can resize the window. The second SetWindowPos
    // restores the requested place and size without activating the popup or changing its z-order.
    HWND CreatePopup(HWND owner, int x, int y, int width, int height)
    {
        // The layout gives the window its own size first.
        HWND window = Create(owner, L"popup", WS_POPUP, WS_EX_TOOLWINDOW, x, y, width, height);
        ::SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        return window;
    }

    CControlUI* m_ok = nullptr;
    // Strings from OnNotify, OnDialogOK and OnDialogCancel, in call order.
    std::vector<std::wstring> m_events;
    // Pairs of message and wParam seen by HandleMessage for click and link messages. They arrive
    // only when the posted messages are dispatched from the queue.
    std::vector<std::pair<UINT, WPARAM>> m_posted;
};

// Dispatches every message now in this thread's queue and returns once PeekMessageW finds none. It
// delivers the posted click and link messages.
void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

RECT WindowRect(HWND window)
{
    // Zero-initialised, so a failed GetWindowRect yields an empty rectangle at the origin.
    RECT rect = {};
    ::GetWindowRect(window, &rect);
    return rect;
}

// EnumFontFamiliesExW callback: sets the bool behind lParam and returns 0, which ends the
// enumeration at the first face found.
int CALLBACK NoteFontFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

// Forces the answer of the preferred-font check for the scope's lifetime and passes -1 when it
// ends. The last font test relies on this to compare the check with the system's own search.
// Copying is deleted so the reset happens once.
class CFontFaceScope
{
public:
    explicit CFontFaceScope(int installed) { SetPreferredUiFontInstalledForTest(installed); }
    ~CFontFaceScope() { SetPreferredUiFontInstalledForTest(-1); }
    CFontFaceScope(const CFontFaceScope&) = delete;
    CFontFaceScope& operator=(const CFontFaceScope&) = delete;
};

class PopupWindowTest : public ::testing::Test
{
protected:
    // Runs before any popup is created, so the layout and images load from the component's toolkit
    // resources. Each test gets a fresh GDI+ session and popup.
    void SetUp() override { UseComponentToolkitResources(); }

    testing_support::CGdiplusSession m_gdiplus;
    CTestPopup m_popup;
};

TEST_F(PopupWindowTest, CreationBuildsTheLayoutAndSetsTheProductIcons)
{
    ASSERT_TRUE(m_popup.CreatePopup(nullptr, 0, 0, 300, 200));
    EXPECT_NE(nullptr, m_popup.m_ok) << "controls are bound after the layout is built";
    // A nonzero handle for both ICON_SMALL and ICON_BIG shows that creation set both icons.
    EXPECT_NE(0, ::SendMessageW(m_popup.GetHWND(), WM_GETICON, ICON_SMALL, 0));
    EXPECT_NE(0, ::SendMessageW(m_popup.GetHWND(), WM_GETICON, ICON_BIG, 0));
    m_popup.WndDestroy();
    EXPECT_FALSE(m_popup.WndIsWindow());
}

TEST_F(PopupWindowTest, NotificationsReachTheirHandlersAndClicksAndLinksArePosted)
{
    ASSERT_TRUE(m_popup.CreatePopup(nullptr, 0, 0, 300, 200));
    CPaintManagerUI& pm = *m_popup.GetPaintManager();
    // dialogidok and dialogidcancel go to OnDialogOK and OnDialogCancel. The other types go to
    // OnNotify with their type string. Click and link are also posted back to the window, so
    // m_posted stays empty until Pump.
    pm.SendNotify(m_popup.m_ok, L"dialogidok");
    pm.SendNotify(m_popup.m_ok, L"dialogidcancel");
    pm.SendNotify(m_popup.m_ok, L"click");
    pm.SendNotify(m_popup.m_ok, L"link");
    pm.SendNotify(m_popup.m_ok, L"selectchanged");
    EXPECT_EQ((std::vector<std::wstring>{L"ok", L"cancel", L"notify:click", L"notify:link", L"notify:selectchanged"}),
              m_popup.m_events);
    EXPECT_TRUE(m_popup.m_posted.empty()) << "posted, not sent";
    Pump();
    // The posted wParam carries the pointer of the control the notification came from.
    const WPARAM sender = reinterpret_cast<WPARAM>(m_popup.m_ok);
    EXPECT_EQ((std::vector<std::pair<UINT, WPARAM>>{{WM_QUI_CONTROL_CLICK, sender}, {WM_QUI_CONTROL_LINK, sender}}),
              m_popup.m_posted);
}

TEST_F(PopupWindowTest, WithoutSegoeUiTheLayoutsFontsTakeTheFallbackFace)
{
    // Declared before the popup is created, so the font check answers "not installed" while the
    // layout's fonts are made.
    CFontFaceScope missing(0);
    ASSERT_TRUE(m_popup.CreatePopup(nullptr, 0, 0, 300, 200));
    CPaintManagerUI& pm = *m_popup.GetPaintManager();
    // Added after creation with bold, italic and underline set. ApplyFallbackFonts must rebuild
    // this font too and keep its styles.
    pm.AddFont(L"segoe ui", 17, true, true, true);
    m_popup.ApplyFallbackFonts();

    LOGFONTW stock = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(stock), &stock);
    const int count = static_cast<int>(pm.GetCustomFontCount());
    // The layout's own fonts plus the one added above.
    ASSERT_GE(count, 4);
    for (int i = 0; i < count; ++i)
    {
        TFontInfo* font = pm.GetFontInfo(i);
        EXPECT_STREQ(L"Arial", font->sFontName.GetData()) << i;
        LOGFONTW made = {};
        ASSERT_TRUE(::GetObjectW(font->hFont, sizeof(made), &made));
        EXPECT_STREQ(L"Arial", made.lfFaceName);
        // A negative lfHeight asks for a character height: a font of size 17 must be made with
        // lfHeight -17.
        EXPECT_EQ(-font->iSize, made.lfHeight);
        EXPECT_EQ(font->bBold ? stock.lfWeight + FW_BOLD : stock.lfWeight, made.lfWeight);
        EXPECT_EQ(font->bItalic, made.lfItalic != 0);
        EXPECT_EQ(font->bUnderline, made.lfUnderline != 0);
        EXPECT_GT(font->tm.tmHeight, 0) << "measured again";
    }
    // The added font is the last custom one, so this checks that its three styles survived the
    // rebuild.
    TFontInfo* added = pm.GetFontInfo(count - 1);
    EXPECT_TRUE(added->bBold && added->bItalic && added->bUnderline);
}

TEST_F(PopupWindowTest, WithSegoeUiTheFontsStayAndTheFaceCheckAgreesWithTheSystem)
{
    {
        // Forced to "installed", the face stays Segoe UI whatever this system has. Leaving the
        // scope removes the override before the search below.
        CFontFaceScope installed(1);
        ASSERT_TRUE(m_popup.CreatePopup(nullptr, 0, 0, 300, 200));
        EXPECT_STREQ(L"Segoe UI", m_popup.GetPaintManager()->GetFontInfo(0)->sFontName.GetData());
        EXPECT_STREQ(L"Segoe UI", GetUiFontFace());
    }
    // The search itself: this system's answer, whichever it is, decides the face.
    LOGFONTW wanted = {};
    // DEFAULT_CHARSET with a face name enumerates that face in any character set. NoteFontFound
    // sets present on the first match.
    wanted.lfCharSet = DEFAULT_CHARSET;
    wcscpy_s(wanted.lfFaceName, L"Segoe UI");
    bool present = false;
    HDC screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(screen, &wanted, &NoteFontFound, reinterpret_cast<LPARAM>(&present), 0);
    ::ReleaseDC(nullptr, screen);
    EXPECT_EQ(present, IsPreferredUiFontInstalled());
    EXPECT_STREQ(present ? L"Segoe UI" : L"Arial", GetUiFontFace());
}

TEST_F(PopupWindowTest, CentringKeepsTheWindowInsideTheWorkArea)
{
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    // The primary monitor's work area, which excludes the taskbar.
    const RECT area = info.rcWork;

    testing_support::CUiTestWindow owner;
    owner.CreateHidden(200, 150);
    ::SetWindowPos(owner.GetHWND(), nullptr, area.right - 200, area.top + 100, 200, 150, SWP_NOZORDER);
    ::ShowWindow(owner.GetHWND(), SW_SHOWNOACTIVATE);
    ASSERT_TRUE(m_popup.CreatePopup(owner.GetHWND(), 0, 0, 300, 200));
    // Centred on the owner's middle, at area.right - 100, the 300-wide popup would span area.right
    // - 250 to area.right + 50. It is pushed left until its right edge meets the work area's right
    // edge.
    ASSERT_TRUE(m_popup.WndCenterOnOwner(nullptr));
    const RECT placed = WindowRect(m_popup.GetHWND());
    EXPECT_EQ(area.right, placed.right);
    EXPECT_EQ(300, placed.right - placed.left);
    // Vertically it is centred: owner top (area.top + 100), plus half the owner's height (75),
    // minus half the popup's height (100).
    EXPECT_EQ(area.top + 100 + 75 - 100, placed.top);

    // A hidden owner is not looked at: the window goes to the middle of the work area.
    ::ShowWindow(owner.GetHWND(), SW_HIDE);
    ASSERT_TRUE(m_popup.WndCenterOnOwner(nullptr));
    const RECT middle = WindowRect(m_popup.GetHWND());
    // Half the popup's width of 300 is 150.
    EXPECT_EQ((area.left + area.right) / 2 - 150, middle.left);
}

TEST_F(PopupWindowTest, TheShadowFollowsItsPopup)
{
    ASSERT_TRUE(m_popup.CreatePopup(nullptr, 100, 100, 200, 120));
    // The shadow frame exists as soon as the popup is created, but stays hidden until the popup is
    // shown.
    CShadowFrame* shadow = m_popup.GetShadowFrame();
    ASSERT_NE(nullptr, shadow);
    const HWND frame = shadow->m_hWnd;
    ASSERT_TRUE(::IsWindow(frame));
    wchar_t className[64] = {};
    ::GetClassNameW(frame, className, 64);
    EXPECT_STREQ(L"KivoShadowFrameClass", className);
    // Every bit of kShadowExStyle must be set on the frame; other style bits are ignored.
    EXPECT_EQ(kShadowExStyle, static_cast<DWORD>(::GetWindowLongW(frame, GWL_EXSTYLE)) & kShadowExStyle);
    // The popup owns the frame, and Windows destroys owned windows with their owner, which the end
    // of this test checks.
    EXPECT_EQ(m_popup.GetHWND(), ::GetWindow(frame, GW_OWNER));
    EXPECT_FALSE(::IsWindowVisible(frame));

    ::ShowWindow(m_popup.GetHWND(), SW_SHOWNOACTIVATE);
    EXPECT_TRUE(::IsWindowVisible(frame));
    const RECT popup = WindowRect(m_popup.GetHWND());
    const RECT around = WindowRect(frame);
    // The 3-pixel margins from GetShadowPicture on every side.
    EXPECT_EQ(popup.left - 3, around.left);
    EXPECT_EQ(popup.top - 3, around.top);
    EXPECT_EQ(popup.right + 3, around.right);
    EXPECT_EQ(popup.bottom + 3, around.bottom);
    // The popup was shown with SW_SHOWNOACTIVATE; showing the frame must not activate it or give
    // it the focus either.
    EXPECT_NE(frame, ::GetActiveWindow());
    EXPECT_NE(frame, ::GetFocus());
    const int painted = shadow->PaintCount();
    EXPECT_GE(painted, 1) << "the first show paints the shadow";

    ::SetWindowPos(m_popup.GetHWND(), nullptr, 150, 130, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The popup moved to (150, 130), so the frame is at (147, 127).
    EXPECT_EQ(150 - 3, WindowRect(frame).left);
    EXPECT_EQ(130 - 3, WindowRect(frame).top);
    EXPECT_EQ(painted, shadow->PaintCount()) << "a move alone does not repaint";

    ::SetWindowPos(m_popup.GetHWND(), nullptr, 0, 0, 260, 160, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // 260 + 3 on each side.
    EXPECT_EQ(260 + 6, WindowRect(frame).right - WindowRect(frame).left);
    EXPECT_EQ(painted + 1, shadow->PaintCount()) << "a size change repaints";

    ::SendMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(::IsWindow(frame)) << "the shadow cannot be closed by itself";

    ::ShowWindow(m_popup.GetHWND(), SW_HIDE);
    EXPECT_FALSE(::IsWindowVisible(frame));
    m_popup.WndDestroy();
    EXPECT_FALSE(::IsWindow(frame));
}

TEST_F(PopupWindowTest, TheShadowIsDrawnAroundTheOwnerAndClearOverIt)
{
    // A 40x30 popup gives a 46x36 shadow rectangle, the same size as the pixel buffer below, which
    // starts all zero.
    ASSERT_TRUE(m_popup.CreatePopup(nullptr, 100, 100, 40, 30));
    CShadowFrame* shadow = m_popup.GetShadowFrame();
    ASSERT_NE(nullptr, shadow);
    const RECT outer = shadow->GetShadowRect();
    ASSERT_EQ(46, outer.right - outer.left);
    testing_support::CDibPixels pixels(46, 36);
    pixels.Fill(0);
    shadow->DrawShadow(pixels.DC());
    // The top byte of each 32-bit pixel is its alpha. Points inside the 3-pixel margins must have
    // some alpha. (23, 18) lies over the owner and must stay entirely zero.
    EXPECT_GT(pixels.Raw(1, 18) >> 24, 0u) << "left edge";
    EXPECT_GT(pixels.Raw(23, 1) >> 24, 0u) << "top edge";
    EXPECT_GT(pixels.Raw(44, 18) >> 24, 0u) << "right edge";
    EXPECT_EQ(0u, pixels.Raw(23, 18)) << "over the owner";

    m_popup.WndDestroy();
    // After the popup is destroyed, GetShadowRect returns a zero-width rectangle.
    EXPECT_EQ(0, shadow->GetShadowRect().right - shadow->GetShadowRect().left) << "no owner, no rectangle";
}

} // namespace
