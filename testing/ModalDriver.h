#pragma once

// Answers dialogs and message boxes of the test thread while a modal loop runs, by a script.
//
//     CModalDriver driver;
//     driver.Then(CModalAnswer::Press(IDYES).WithCaption(L"Delete meeting"));
//     int answer = MessageBoxW(nullptr, L"Really?", L"Delete meeting", MB_YESNO);   // IDYES
//     EXPECT_EQ(L"Really?", driver.Seen()[0].AllText());
//     EXPECT_TRUE(driver.Problems().empty());
//
// A thread timer polls the thread's top-level windows of class "#32770" (dialogs of the dialog base,
// DialogBox, MessageBox) that are visible and enabled; modal loops dispatch it. Each new one takes
// the next answer of the script (after the answer's readiness test holds), and its caption and
// control texts are recorded as they are at that moment. Nothing can hang the test: a dialog without
// an answer left, with a caption other than the answer expects, or still open two seconds after it
// was answered is ended with IDCANCEL, and the driver reports it among its problems. Answers that
// only post a message reach the dialog through its own loop, so a handler that opens a further
// modal loop is answered too.
//
// One driver at a time per thread, created and destroyed on the thread whose dialogs it answers.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testing_support
{

// One scripted answer to one dialog.
class CModalAnswer
{
public:
    // Posts the command of button `id` (BN_CLICKED), as a click would.
    static CModalAnswer Press(int id);
    // Posts WM_CLOSE (a dialog turns it into the IDCANCEL command).
    static CModalAnswer Close();
    // Ends the modal dialog at once with `result` (EndDialog).
    static CModalAnswer End(INT_PTR result);
    // Runs the action with the dialog's handle; it may send messages or end the dialog itself.
    static CModalAnswer Run(std::function<void(HWND)> action);

    // Only a dialog with exactly this caption takes this answer.
    CModalAnswer& WithCaption(std::wstring caption);
    // The answer waits until ready(dialog) holds, for at most five seconds (then it is given all the
    // same and a problem is reported).
    CModalAnswer& When(std::function<bool(HWND)> ready);

private:
    friend class CModalDriver;
    CModalAnswer() = default;

    std::function<void(HWND)> m_action;
    std::wstring m_description;
    bool m_hasCaption = false;
    std::wstring m_caption;
    std::function<bool(HWND)> m_ready;
};

// What the driver saw of one dialog when it answered it.
struct CSeenDialog
{
    struct Control
    {
        int id;
        std::wstring className;
        std::wstring text;
    };

    HWND hWnd = nullptr;
    std::wstring caption;
    std::vector<Control> controls; // direct children in z order
    std::wstring answer;           // what the driver did ("press 1", "close", "end 2", "run", "cancel")

    bool HasControl(int id) const;
    // The text of control `id`, empty when it has none or does not exist.
    std::wstring ControlText(int id) const;
    // The non-empty texts of the static controls, joined by line feeds (a message box's message).
    std::wstring AllText() const;
};

class CModalDriver
{
public:
    explicit CModalDriver(UINT pollMs = 10);
    ~CModalDriver();
    CModalDriver(const CModalDriver&) = delete;
    CModalDriver& operator=(const CModalDriver&) = delete;

    // Appends an answer to the script.
    CModalDriver& Then(CModalAnswer answer);

    const std::vector<CSeenDialog>& Seen() const;
    // Unscripted or unexpected dialogs, answers given without readiness, dialogs that did not close.
    const std::vector<std::wstring>& Problems() const;
    // Answers not used yet.
    size_t PendingAnswers() const;

private:
    class CState;
    std::unique_ptr<CState> m_state;
};

} // namespace testing_support
