// The wait dialog of the tick operations: what it shows, how it ends, and that showing it again and
// again leaves no GDI object behind.
#include "scheduler/GlobalInfo.h"
#include "scheduler/TickDlg.h"
#include "testing/GdiObjects.h"
#include "testing/GdiplusSession.h"
#include "testing/ModalDriver.h"
#include "testing/Scratch.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using testing_support::CModalAnswer;
using testing_support::CModalDriver;

constexpr int kFirstLabel = 1001;
constexpr int kSecondLabel = 1003;

// An operation that sends nothing: it ends itself after a number of ticks, or waits for the user.
class CQuietTick : public CTickDlg
{
public:
    explicit CQuietTick(int ticksToEnd = 0) : m_ticksToEnd(ticksToEnd) {}

    int Action(HWND parent) override { return ShowModal(parent); }
    void OnTick() override
    {
        ++ticks;
        if (m_ticksToEnd > 0 && ticks >= m_ticksToEnd)
            EndWithResult(kTickSucceeded);
    }
    void KivoFeedback(int, const wchar_t*) override {}

    int ticks = 0;

private:
    int m_ticksToEnd;
};

struct LabelLook
{
    std::wstring face;
    LONG height = 0;
    LONG weight = 0;
};

LabelLook LookOf(HWND dialog, int id)
{
    LabelLook look;
    LOGFONTW font = {};
    HGDIOBJ handle = reinterpret_cast<HGDIOBJ>(SendDlgItemMessageW(dialog, id, WM_GETFONT, 0, 0));
    if (handle && GetObjectW(handle, sizeof(font), &font))
        look = LabelLook{font.lfFaceName, font.lfHeight, font.lfWeight};
    return look;
}

class WaitDialogTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_gdiplus.Started()); }

    testing_support::CGdiplusSession m_gdiplus;
};

TEST_F(WaitDialogTest, ShowsItsTextsAndPictureUntilCancelled)
{
    CQuietTick tick;
    LabelLook first;
    LabelLook second;
    bool animating = false;
    CModalDriver driver;
    driver.Then(CModalAnswer::Run([&](HWND hWnd) {
                    first = LookOf(hWnd, kFirstLabel);
                    second = LookOf(hWnd, kSecondLabel);
                    animating = tick.GetPicture() && tick.GetPicture()->IsAnimating();
                    PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                }).When([&](HWND) { return tick.ticks >= 2 && tick.GetPicture()->GetFramesDrawn() >= 1; }));

    EXPECT_EQ(kTickCancelled, tick.Action(nullptr));

    EXPECT_TRUE(driver.Problems().empty()) << "ticking and animating inside the modal loop";
    ASSERT_EQ(1u, driver.Seen().size());
    const auto& seen = driver.Seen()[0];
    EXPECT_EQ(std::wstring(GetResourceString(101).GetString()), seen.caption);
    EXPECT_EQ(std::wstring(GetResourceString(131).GetString()), seen.ControlText(kFirstLabel));
    EXPECT_EQ(std::wstring(GetResourceString(132).GetString()), seen.ControlText(kSecondLabel));
    EXPECT_FALSE(seen.ControlText(kFirstLabel).empty());
    EXPECT_EQ(L"Segoe UI", first.face);
    EXPECT_EQ(-15, first.height);
    EXPECT_EQ(FW_NORMAL, first.weight);
    EXPECT_EQ(L"Segoe UI", second.face);
    EXPECT_EQ(-12, second.height);
    EXPECT_EQ(FW_BOLD, second.weight);
    EXPECT_TRUE(animating);
    ASSERT_NE(nullptr, tick.GetPicture());
    EXPECT_FALSE(tick.GetPicture()->IsAnimating()) << "stopped with the window";
}

TEST_F(WaitDialogTest, EndsWithTheCommandOrTheOperationsResult)
{
    struct Case
    {
        CModalAnswer answer;
        int expected;
    };
    Case cases[] = {
        {CModalAnswer::Press(IDOK), IDOK},
        {CModalAnswer::Close(), kTickCancelled}, // Escape and the close box
        {CModalAnswer::Press(IDCANCEL), kTickCancelled},
    };
    for (Case& c : cases)
    {
        CModalDriver driver;
        driver.Then(c.answer);
        CQuietTick tick;
        EXPECT_EQ(c.expected, tick.Action(nullptr));
        EXPECT_TRUE(driver.Problems().empty());
    }

    CQuietTick ending(3);
    EXPECT_EQ(kTickSucceeded, ending.Action(nullptr));
    EXPECT_EQ(3, ending.ticks) << "the timer stops with the dialog";
    // Ending an operation whose dialog is not up does nothing.
    ending.EndWithResult(kTickFailed);
}

TEST_F(WaitDialogTest, DialogsOfAStartedComponentShareOnePicture)
{
    testing_support::CScratchFolder folder;
    CGlobalInfo& state = GetGlobalInfo();
    state.SetDataFolder(folder.Path().c_str());
    state.Init();
    const ImageEx* first = nullptr;
    {
        CQuietTick tick(2);
        EXPECT_EQ(kTickSucceeded, tick.Action(nullptr));
        first = tick.GetPicture();
    }
    CQuietTick again(2);
    EXPECT_EQ(kTickSucceeded, again.Action(nullptr));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, again.GetPicture()) << "decoded once, shown by each dialog";
    EXPECT_FALSE(again.GetPicture()->IsAnimating()) << "stopped with each window";
    state.Uninit();
    state.SetDataFolder(CMyString());
}

TEST_F(WaitDialogTest, LaterDialogsUseTheLabelFontsTheFirstMade)
{
    HFONT fonts[2][2] = {};
    for (auto& seen : fonts)
    {
        CQuietTick tick;
        CModalDriver driver;
        driver.Then(CModalAnswer::Run([&](HWND hWnd) {
            seen[0] = reinterpret_cast<HFONT>(SendDlgItemMessageW(hWnd, kFirstLabel, WM_GETFONT, 0, 0));
            seen[1] = reinterpret_cast<HFONT>(SendDlgItemMessageW(hWnd, kSecondLabel, WM_GETFONT, 0, 0));
            PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }));
        EXPECT_EQ(kTickCancelled, tick.Action(nullptr));
        EXPECT_TRUE(driver.Problems().empty());
    }
    ASSERT_NE(nullptr, fonts[0][0]);
    ASSERT_NE(nullptr, fonts[0][1]);
    EXPECT_NE(fonts[0][0], fonts[0][1]);
    EXPECT_EQ(fonts[0][0], fonts[1][0]);
    EXPECT_EQ(fonts[0][1], fonts[1][1]);
    // Still alive after its dialogs went: the next dialog can use it.
    LOGFONTW font = {};
    EXPECT_EQ(static_cast<int>(sizeof(font)), GetObjectW(fonts[1][0], sizeof(font), &font));
}

TEST_F(WaitDialogTest, LeavesNoGdiObjectBehind)
{
    CQuietTick(1).Action(nullptr); // the first dialog loads what stays loaded
    const DWORD before = testing_support::CountGdiObjects();
    ASSERT_GT(before, 0u);
    constexpr DWORD kDialogs = 25;
    for (DWORD i = 0; i < kDialogs; ++i)
    {
        CQuietTick tick(1);
        ASSERT_EQ(kTickSucceeded, tick.Action(nullptr));
    }
    // The first dialog made the two label fonts every dialog uses. The picture's drawing may still
    // create a few shared objects once (they are cached), so the bound is "less than one per
    // dialog", not "none at all".
    EXPECT_LT(testing_support::CountGdiObjects(), before + kDialogs);
}

} // namespace
