// The launcher's update dialog as the user meets it: the product's title and offer text, the offered
// version, the automatic-check box as the setting stands; Update, Later and the system close with
// the box's state; the same window asked again after an installer could not be started; a quit
// request while it waits; a resource library without the layout falls back to a message box.
#include "launcher/LauncherResources.h"
#include "launcher/UiUpdateConfirm.h"
#include "testing/MessageBoxRecorder.h"
#include "testing/ToolkitWindowDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
using testing_support::ClickControl;
using testing_support::CMessageBoxRecorder;
using testing_support::CWhenShown;
using UiKit::CControlUI;

// Reads at most 255 characters into a zeroed buffer, so a window whose title cannot be read gives
// an empty string rather than garbage.
std::wstring WindowText(HWND window)
{
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    return text;
}

// Looks a control up by its layout name through the dialog's paint manager; the tests call it from
// the CWhenShown callbacks, while the window is on screen.
CControlUI* Find(CUiUpdateConfirm& dialog, const wchar_t* name)
{
    return dialog.GetPaintManager().FindControl(name);
}

// An absent control yields "<missing>" rather than a null dereference, so a missing label fails
// the expectation with a readable value.
std::wstring Text(CUiUpdateConfirm& dialog, const wchar_t* name)
{
    CControlUI* control = Find(dialog, name);
    return control ? control->GetText().GetData() : L"<missing>";
}

class UpdateDialogTest : public ::testing::Test
{
protected:
    // Loads the resource library once, before the suite's first test; the default-constructed
    // dialogs in the first three tests are shown from it.
    static void SetUpTestSuite() { LauncherResources().Load(L"Quarn.dll"); }
};

// Each case asks with one mode, version "5.2.1" and the setting, reads what the window shows, then
// presses Cancel so that Ask returns.
TEST_F(UpdateDialogTest, ShowsTheOfferOfEachProductWithTheBoxAsTheSettingStands)
{
    struct Case
    {
        UpdateMode mode;
        bool notShowAgain;
        const wchar_t* title;
        const wchar_t* offer;
    } cases[] = {
        {UpdateModeOutlookPlugin, false, L"Orvantel Meetings for Outlook",
         L"A new version of Orvantel Meetings for Outlook is available."},
        {UpdateModeOutlookPlugin, true, L"Orvantel Meetings for Outlook",
         L"A new version of Orvantel Meetings for Outlook is available."},
        {UpdateModeLyncPlugin, false, L"Orvantel Meetings for Lync",
         L"A new version of Orvantel Meetings for Lync is available."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        CUiUpdateConfirm dialog;
        std::wstring title, offer, version;
        // Starts as the opposite of the expected state, so a callback that never ran fails the box
        // expectation instead of passing by chance.
        bool boxChecked = !c.notShowAgain;
        CWhenShown answer(L"UiUpdateConfirm", [&](HWND window) {
            title = WindowText(window);
            offer = Text(dialog, L"lb_newVersionFound");
            version = Text(dialog, L"lb_versionInfo");
            // The cast is unchecked: the test relies on the control named chk_notshowagain being
            // an option control.
            boxChecked = static_cast<UiKit::COptionUI*>(Find(dialog, L"chk_notshowagain"))->IsSelected();
            ClickControl(window, Find(dialog, L"btn_cancel"));
        });
        // Ask waits until the callback has pressed a button; the choice then carries the box state
        // even for Cancel, as hasNotShowAgain shows.
        const UpdateChoice choice = dialog.Ask(c.mode, L"5.2.1", c.notShowAgain);
        EXPECT_EQ(c.title, title);
        EXPECT_EQ(c.offer, offer);
        EXPECT_EQ(L"5.2.1", version);
        EXPECT_EQ(c.notShowAgain, boxChecked);
        EXPECT_EQ(UpdateAnswer::Cancel, choice.answer);
        EXPECT_TRUE(choice.hasNotShowAgain);
        EXPECT_EQ(c.notShowAgain, choice.notShowAgain);
    }
}

// Every case asks with the setting off, so the reported box state is true exactly when the
// callback clicked the box once.
TEST_F(UpdateDialogTest, AnswersWithTheButtonOrCloseAndTheBoxState)
{
    struct Case
    {
        const wchar_t* press; // a button's name, or null for the system close command
        bool toggleBox;
        UpdateAnswer answer;
    } cases[] = {
        {L"btn_ok", false, UpdateAnswer::Update},
        {L"btn_ok", true, UpdateAnswer::Update},
        {L"btn_cancel", true, UpdateAnswer::Cancel},
        {nullptr, false, UpdateAnswer::Closed},
    };
    for (const Case& c : cases)
    {
        // Names the case in failure output, for example "btn_cancel toggle 1", since the loop runs
        // all cases in one test.
        SCOPED_TRACE(testing::Message() << (c.press ? c.press : L"close") << " toggle " << c.toggleBox);
        CUiUpdateConfirm dialog;
        CWhenShown answer(L"UiUpdateConfirm", [&](HWND window) {
            // The box is clicked before the button, so the button's answer sees the toggled state;
            // for example {btn_cancel, true} gives Cancel with notShowAgain true.
            if (c.toggleBox)
                ClickControl(window, Find(dialog, L"chk_notshowagain"));
            if (c.press)
                ClickControl(window, Find(dialog, c.press));
            else
                ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        });
        const UpdateChoice choice = dialog.Ask(UpdateModeOutlookPlugin, L"5.2.1", false);
        EXPECT_EQ(c.answer, choice.answer);
        EXPECT_EQ(c.toggleBox, choice.notShowAgain);
        // Buttons leave the window existing and the system close destroys it, so the first three
        // cases expect a window and the last expects none.
        EXPECT_EQ(c.press != nullptr, ::IsWindow(dialog.GetHWND()) != FALSE) << "closing destroys the window";
    }
}

TEST_F(UpdateDialogTest, StaysOpenToBeAskedAgainAndEndsItsWaitOnAQuitRequest)
{
    CUiUpdateConfirm dialog;
    HWND first = nullptr;
    {
        CWhenShown answer(L"UiUpdateConfirm", [&](HWND window) {
            first = window;
            ClickControl(window, Find(dialog, L"chk_notshowagain"));
            ClickControl(window, Find(dialog, L"btn_ok"));
        });
        EXPECT_EQ(UpdateAnswer::Update, dialog.Ask(UpdateModeOutlookPlugin, L"5.2.1", false).answer);
    }
    // After Update the window is still shown, which is what lets the same window be asked again
    // below.
    ASSERT_TRUE(::IsWindowVisible(first));

    ::PostQuitMessage(7);
    const UpdateChoice again = dialog.Ask(UpdateModeOutlookPlugin, L"5.2.1", true);
    EXPECT_EQ(UpdateAnswer::Closed, again.answer);
    // The second Ask shows the existing window instead of creating a new one, so the handle is
    // unchanged.
    EXPECT_EQ(first, dialog.GetHWND()) << "the same window was asked again";
    MSG quit = {};
    // Ask must put the quit request back in the queue; PM_REMOVE takes it out again so that it
    // does not end a later test's message loop.
    ASSERT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit request is passed on";
    EXPECT_EQ(7u, quit.wParam);
}

TEST_F(UpdateDialogTest, AsksInAMessageBoxWhenTheLayoutIsMissing)
{
    // This library is loaded as resource data only, and the test expects it to lack the dialog
    // layout.
    CResourceLoader withoutLayout(CResourceLoader::LoadAsResourceFile);
    ASSERT_TRUE(withoutLayout.Load(L"Felsup.dll"));
    // The recorder answers every message box with IDOK, which the dialog turns into Update.
    CMessageBoxRecorder boxes(IDOK);
    bool windowShown = false;
    // Only records that a window appeared, and closes it so that an unexpected window cannot leave
    // the test waiting.
    CWhenShown unexpected(L"UiUpdateConfirm", [&](HWND window) {
        windowShown = true;
        ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    CUiUpdateConfirm dialog(withoutLayout);
    const UpdateChoice choice = dialog.Ask(UpdateModeOutlookPlugin, L"5.2.1", true);
    EXPECT_EQ(UpdateAnswer::Update, choice.answer);
    // A message box has no check box, so there is no box state to report and notShowAgain echoes
    // the true that was passed in.
    EXPECT_FALSE(choice.hasNotShowAgain);
    EXPECT_TRUE(choice.notShowAgain) << "the setting is left as it was";
    EXPECT_FALSE(windowShown);
    ASSERT_EQ(1u, boxes.Calls().size());
    EXPECT_FALSE(::IsWindow(dialog.GetHWND()));
}

} // namespace
