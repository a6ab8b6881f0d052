/*
 * Tests a driver that answers real modal dialogs from a script. Each Then queues one answer, and
 * answers are matched in order against the dialogs that open, by caption if one is given and only
 * once a readiness check passes. For each dialog, the driver records its caption, text, controls
 * and the answer given. It lists a problem for any dialog the script did not expect and for any
 * dialog still open after its answer.
 */
#include "testing/ModalDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using testing_support::CModalAnswer;
using testing_support::CModalDriver;

TEST(ModalDriverTest, AnswersMessageBoxesInScriptOrderAndRecordsThem)
{
    CModalDriver driver;
    // This answer matches only a dialog captioned "First"; the next answer has no caption, so it
    // matches whatever dialog comes second.
    driver.Then(CModalAnswer::Press(IDNO).WithCaption(L"First"));
    driver.Then(CModalAnswer::Press(IDRETRY));

    EXPECT_EQ(IDNO, MessageBoxW(nullptr, L"Delete the meeting?", L"First", MB_YESNO));
    EXPECT_EQ(IDRETRY, MessageBoxW(nullptr, L"The client did not answer.", L"Second", MB_RETRYCANCEL));

    EXPECT_TRUE(driver.Problems().empty());
    EXPECT_EQ(0u, driver.PendingAnswers());
    ASSERT_EQ(2u, driver.Seen().size());
    EXPECT_EQ(L"First", driver.Seen()[0].caption);
    EXPECT_EQ(L"Delete the meeting?", driver.Seen()[0].AllText());
    // The recorded answer names the button by number; IDNO is 7 in the Windows API.
    EXPECT_EQ(L"press 7", driver.Seen()[0].answer);
    // The controls are recorded as the dialog had them, so the Yes button is seen even though No
    // was pressed.
    EXPECT_TRUE(driver.Seen()[0].HasControl(IDYES));
    EXPECT_EQ(L"The client did not answer.", driver.Seen()[1].AllText());
}

TEST(ModalDriverTest, CancelsWhatTheScriptDoesNotExpectAndSaysSo)
{
    CModalDriver driver;
    driver.Then(CModalAnswer::Press(IDYES).WithCaption(L"Expected"));

    // A caption mismatch does not use up the answer: the dialog is cancelled and a problem naming
    // its caption is listed.
    EXPECT_EQ(IDCANCEL, MessageBoxW(nullptr, L"text", L"Surprise", MB_YESNOCANCEL));
    EXPECT_EQ(1u, driver.PendingAnswers()) << "the answer waits for its own dialog";
    EXPECT_EQ(IDYES, MessageBoxW(nullptr, L"text", L"Expected", MB_YESNOCANCEL));
    // With the script used up, a further dialog is cancelled and reported as unscripted.
    EXPECT_EQ(IDCANCEL, MessageBoxW(nullptr, L"text", L"Unscripted", MB_OKCANCEL));

    ASSERT_EQ(2u, driver.Problems().size());
    EXPECT_NE(std::wstring::npos, driver.Problems()[0].find(L"'Surprise'"));
    EXPECT_NE(std::wstring::npos, driver.Problems()[1].find(L"unscripted"));
    ASSERT_EQ(3u, driver.Seen().size());
    EXPECT_EQ(L"cancel", driver.Seen()[0].answer);
}

TEST(ModalDriverTest, EndsADialogThatIgnoresItsAnswer)
{
    CModalDriver driver;
    driver.Then(CModalAnswer::Press(4321)); // no such button

    // Pressing a button the dialog lacks leaves it open, so the driver ends it itself with
    // IDCANCEL and reports it as still open.
    EXPECT_EQ(IDCANCEL, MessageBoxW(nullptr, L"text", L"Stubborn", MB_OKCANCEL));

    ASSERT_EQ(1u, driver.Problems().size());
    EXPECT_NE(std::wstring::npos, driver.Problems()[0].find(L"still open"));
}

TEST(ModalDriverTest, WaitsUntilTheDialogIsReady)
{
    int checks = 0;
    CModalDriver driver;
    // The readiness check is polled until it returns true; here that happens on the third call.
    driver.Then(CModalAnswer::Press(IDOK).When([&](HWND) { return ++checks >= 3; }));

    EXPECT_EQ(IDOK, MessageBoxW(nullptr, L"text", L"Patience", MB_OKCANCEL));

    // Exactly three means the button is not pressed before the check passes and the check is not
    // polled after it passes.
    EXPECT_EQ(3, checks);
    EXPECT_TRUE(driver.Problems().empty());
}

TEST(ModalDriverTest, AnswersADialogOpenedFromAnAnswer)
{
    int inner = 0;
    CModalDriver driver;
    // A Run answer gets the outer dialog's window. It opens an inner box owned by that window and
    // then ends the outer dialog itself.
    driver.Then(CModalAnswer::Run([&](HWND hWnd) {
        inner = MessageBoxW(hWnd, L"Are you sure?", L"Inner", MB_YESNO);
        EndDialog(hWnd, IDOK);
    }));
    // The second answer is used by the inner box, which opens while the first answer is still
    // running.
    driver.Then(CModalAnswer::Press(IDYES).WithCaption(L"Inner"));

    EXPECT_EQ(IDOK, MessageBoxW(nullptr, L"text", L"Outer", MB_OKCANCEL));

    EXPECT_EQ(IDYES, inner);
    EXPECT_TRUE(driver.Problems().empty());
    ASSERT_EQ(2u, driver.Seen().size());
    EXPECT_EQ(L"Inner", driver.Seen()[1].caption);
}

} // namespace
