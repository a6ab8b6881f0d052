/*
 * Tests the message-box seam. A recorder answers ShowMessageBox from its queue of answers, then
 * with its default, and records each call. Once the recorder is destroyed, ShowMessageBox reaches
 * the real message box, which a modal driver answers. SetMessageBoxHook hands back the hook it
 * replaces.
 */
#include "support/MessageBoxSeam.h"
#include "testing/MessageBoxRecorder.h"
#include "testing/ModalDriver.h"

#include <gtest/gtest.h>

namespace
{

using testing_support::CMessageBoxRecorder;
using testing_support::CModalAnswer;
using testing_support::CModalDriver;

TEST(MessageBoxSeamTest, RecorderAnswersInOrderThenWithItsDefault)
{
    // IDOK is the default answer, given once the two queued answers are used up.
    CMessageBoxRecorder boxes(IDOK);
    boxes.QueueAnswer(IDNO);
    boxes.QueueAnswer(IDRETRY);
    // Any made-up handle value works here, because the recorder only stores and compares it and
    // never uses it as a window.
    HWND owner = reinterpret_cast<HWND>(0x1234);

    EXPECT_EQ(IDNO, ShowMessageBox(owner, L"first", L"Caption", MB_YESNO));
    EXPECT_EQ(IDRETRY, ShowMessageBox(nullptr, L"second", L"Caption", MB_RETRYCANCEL));
    // The third call has no queued answer left, so it gets the default; its null text and caption
    // must not crash the recording.
    EXPECT_EQ(IDOK, ShowMessageBox(nullptr, nullptr, nullptr, MB_OK));

    const auto calls = boxes.Calls();
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ(owner, calls[0].owner);
    EXPECT_EQ(L"first", calls[0].text);
    EXPECT_EQ(L"Caption", calls[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_YESNO), calls[0].type);
    EXPECT_EQ(L"", calls[2].text) << "null texts are recorded as empty";
}

TEST(MessageBoxSeamTest, WithoutHookTheRealMessageBoxIsShown)
{
    {
        // Built and destroyed in its own scope, so the test shows that destroying a recorder
        // leaves no hook behind.
        CMessageBoxRecorder boxes;
    }
    CModalDriver driver;
    driver.Then(CModalAnswer::Press(IDYES).WithCaption(L"Scheduler"));

    EXPECT_EQ(IDYES, ShowMessageBox(nullptr, L"Delete the meeting?", L"Scheduler", MB_YESNO));

    EXPECT_TRUE(driver.Problems().empty());
    ASSERT_EQ(1u, driver.Seen().size());
    EXPECT_EQ(L"Delete the meeting?", driver.Seen()[0].AllText());
}

TEST(MessageBoxSeamTest, SettingAHookReturnsThePreviousOne)
{
    MessageBoxHook answerNo = [](HWND, const wchar_t*, const wchar_t*, UINT) { return IDNO; };
    // Expects no hook already set, so the earlier tests must have removed theirs.
    EXPECT_EQ(nullptr, SetMessageBoxHook(answerNo));
    EXPECT_EQ(IDNO, ShowMessageBox(nullptr, L"text", L"caption", MB_YESNO));
    // Clearing the hook returns the lambda and leaves no hook for later tests.
    EXPECT_EQ(answerNo, SetMessageBoxHook(nullptr));
}

} // namespace
