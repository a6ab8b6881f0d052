/*
 * Exercises the dialog base in platform/atl/Dialog.h through a test dialog whose message map
 * covers initialisation, custom messages, a colour message and ending commands. Modal runs are
 * driven by CModalDriver: answers are queued with Then before DoModal, and the driver reports the
 * dialogs it saw and any problems. Modeless runs use Create and send messages directly. Static
 * counters record each OnFinalMessage call and its window, and the fixture resets them before each
 * test.
 */
#include "platform/Handles.h"
#include "platform/atl/Dialog.h"
#include "testing/MessagePump.h"
#include "testing/ModalDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

using testing_support::CModalAnswer;
using testing_support::CModalDriver;

// Must match the dialog template's id in the test resource file.
constexpr int IDD_TEST = 200; // dialog_test.rc
constexpr int IDC_LABEL = 301;
constexpr int IDC_OTHER = 302;
constexpr UINT WM_DOUBLE = WM_APP + 1;      // answered with wParam * 2 through the message result
constexpr UINT WM_PASS_ON = WM_APP + 2;     // declined by the map
constexpr UINT WM_DESTROY_NOW = WM_APP + 3; // destroys the dialog from inside a handler

// The template argument picks the dialog resource, so one class can name the existing IDD_TEST
// template or a missing one such as 999.
template <int TemplateId> class CTestDialogT : public CDialogImpl<CTestDialogT<TemplateId>>
{
public:
    enum
    {
        IDD = TemplateId
    };

    // With deleteAtEnd set, the object deletes itself in OnFinalMessage, so only a heap-allocated
    // object may pass true.
    explicit CTestDialogT(bool deleteAtEnd = false) : m_deleteAtEnd(deleteAtEnd) {}

    BEGIN_MSG_MAP(CTestDialogT)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_DOUBLE, OnDouble)
    MESSAGE_HANDLER(WM_PASS_ON, OnPassOn)
    MESSAGE_HANDLER(WM_DESTROY_NOW, OnDestroyNow)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, OnCtlColorStatic)
    COMMAND_ID_HANDLER(IDOK, OnEnd)
    COMMAND_ID_HANDLER(IDCANCEL, OnEnd)
    COMMAND_ID_HANDLER(IDC_OTHER, OnEnd)
    END_MSG_MAP()

    void OnFinalMessage(HWND hWnd) override
    {
        ++s_finalMessages;
        s_finalWindow = hWnd;
        // delete this comes last, and nothing touches the object after it.
        if (m_deleteAtEnd)
            delete this;
    }

    // The first two fields record what WM_INITDIALOG delivered. m_center and m_centerOver must be
    // set before DoModal, because centring happens during initialisation.
    LPARAM m_initParam = 0;
    HWND m_initWindow = nullptr;
    HWND m_centerOver = nullptr;
    bool m_center = false;
    bool m_handlerFinished = false;

    // Each template instantiation has its own statics, so CMissingDialog counts separately from
    // CTestDialog.
    static inline int s_finalMessages = 0;
    static inline HWND s_finalWindow = nullptr;

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&)
    {
        m_initParam = lParam;
        m_initWindow = this->m_hWnd;
        // The label text lets the driver read the init parameter back from the live dialog.
        SetDlgItemTextW(this->m_hWnd, IDC_LABEL, (L"initialised " + std::to_wstring(lParam)).c_str());
        if (m_center)
            this->CenterWindow(m_centerOver);
        // Returning TRUE lets the dialog manager set the default focus.
        return TRUE;
    }
    // For example, a wParam of 21 yields 42 as the message result.
    LRESULT OnDouble(UINT, WPARAM wParam, LPARAM, BOOL&) { return static_cast<LRESULT>(wParam) * 2; }
    LRESULT OnPassOn(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        // With bHandled cleared, the map declines the message, so 77 is discarded and default
        // dialog processing supplies the answer.
        bHandled = FALSE;
        return 77;
    }
    LRESULT OnDestroyNow(UINT, WPARAM, LPARAM, BOOL&)
    {
        this->DestroyWindow();
        m_handlerFinished = true; // the final message waits for this handler
        return 0;
    }
    LRESULT OnCtlColorStatic(UINT, WPARAM, LPARAM, BOOL&)
    {
        // WM_CTLCOLORSTATIC is one of the dialog messages whose brush is returned directly rather
        // than as a stored message result.
        return reinterpret_cast<LRESULT>(GetStockObject(GRAY_BRUSH));
    }
    LRESULT OnEnd(WORD, WORD id, HWND, BOOL&)
    {
        // The command id becomes the result, so IDOK, IDCANCEL and IDC_OTHER each end the dialog
        // with their own id.
        this->EndDialog(id);
        return 0;
    }

    bool m_deleteAtEnd;
};

using CTestDialog = CTestDialogT<IDD_TEST>;
using CMissingDialog = CTestDialogT<999>;

class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counters are static, so they must be reset, or counts would carry over from earlier
        // tests.
        CTestDialog::s_finalMessages = 0;
        CTestDialog::s_finalWindow = nullptr;
    }
};

TEST_F(DialogTest, ModalDialogEndsWithTheAnswerItWasGiven)
{
    struct Case
    {
        const char* name;
        CModalAnswer answer;
        INT_PTR expected;
    };
    const Case cases[] = {
        {"OK button", CModalAnswer::Press(IDOK), IDOK},
        {"other button", CModalAnswer::Press(IDC_OTHER), IDC_OTHER},
        {"close box", CModalAnswer::Close(), IDCANCEL},
        {"ended directly", CModalAnswer::End(42), 42},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The loop runs several dialogs in one test, so the count is reset for each case.
        CTestDialog::s_finalMessages = 0;
        CModalDriver driver;
        // The answer is queued before DoModal, since DoModal does not return until the dialog
        // ends.
        driver.Then(c.answer);
        CTestDialog dialog;

        EXPECT_EQ(c.expected, dialog.DoModal(nullptr, 1234));

        EXPECT_TRUE(driver.Problems().empty());
        ASSERT_EQ(1u, driver.Seen().size());
        EXPECT_EQ(L"Dialog base test", driver.Seen()[0].caption);
        EXPECT_EQ(L"initialised 1234", driver.Seen()[0].ControlText(IDC_LABEL))
            << "WM_INITDIALOG reached the map with the init parameter";
        EXPECT_EQ(1234, dialog.m_initParam);
        EXPECT_EQ(driver.Seen()[0].hWnd, dialog.m_initWindow);
        // After DoModal returns, m_hWnd is cleared, while IsModal still reports the mode of the
        // finished run.
        EXPECT_EQ(nullptr, dialog.m_hWnd);
        EXPECT_EQ(1, CTestDialog::s_finalMessages);
        EXPECT_EQ(dialog.m_initWindow, CTestDialog::s_finalWindow);
        EXPECT_TRUE(dialog.IsModal());
    }
}

TEST_F(DialogTest, HandlerResultsReachTheSenderAndUnhandledMessagesGetDefaultProcessing)
{
    // passedOn starts at -1, so a final 0 proves the send really returned 0.
    LRESULT doubled = 0, passedOn = -1, brush = 0;
    CModalDriver driver;
    driver.Then(CModalAnswer::Run([&](HWND hWnd) {
        doubled = SendMessageW(hWnd, WM_DOUBLE, 21, 0);
        passedOn = SendMessageW(hWnd, WM_PASS_ON, 0, 0);
        brush = SendMessageW(hWnd, WM_CTLCOLORSTATIC, 0, 0);
        EndDialog(hWnd, IDOK);
    }));
    CTestDialog dialog;

    EXPECT_EQ(IDOK, dialog.DoModal(nullptr));

    EXPECT_EQ(42, doubled) << "stored as the dialog's message result";
    EXPECT_EQ(0, passedOn) << "a declined message gets the dialog's default answer, not the handler's";
    EXPECT_EQ(reinterpret_cast<LRESULT>(GetStockObject(GRAY_BRUSH)), brush)
        << "colour messages answer directly";
}

TEST_F(DialogTest, MissingTemplateFailsWithoutAWindow)
{
    // The missing-template dialog has its own static counter, which is reset here.
    CMissingDialog::s_finalMessages = 0;
    CMissingDialog dialog;

    // DoModal returns -1 when the template cannot be found, and Create returns a null window.
    EXPECT_EQ(-1, dialog.DoModal(nullptr));
    EXPECT_EQ(nullptr, dialog.Create(nullptr));

    EXPECT_EQ(nullptr, dialog.m_hWnd);
    EXPECT_EQ(0, CMissingDialog::s_finalMessages);

    // A missing template leaves nothing pending that a later dialog could pick up by mistake.
    CModalDriver driver;
    // The queued answer must be used by the next dialog, whose init parameter is 5.
    driver.Then(CModalAnswer::Press(IDOK));
    CTestDialog other;
    EXPECT_EQ(IDOK, other.DoModal(nullptr, 5));
    EXPECT_EQ(5, other.m_initParam);
}

TEST_F(DialogTest, TemplateComesFromTheResourceInstance)
{
    // The tests have no module object, so the resource instance is this program itself; a module
    // whose resource instance is a library without the template finds nothing.
    CAtlModule module;
    CLibraryHandle library(LoadLibraryW(L"ov_testcom.dll"));
    ASSERT_NE(nullptr, library.Get());
    module.SetResourceInstance(library.Get());
    CTestDialog dialog;

    EXPECT_EQ(-1, dialog.DoModal(nullptr));

    // Clearing the resource instance falls back to this program, where the template exists.
    module.SetResourceInstance(nullptr);
    CModalDriver driver;
    driver.Then(CModalAnswer::Press(IDOK));
    EXPECT_EQ(IDOK, dialog.DoModal(nullptr));
}

TEST_F(DialogTest, ModelessDialogRoutesMessagesAndEndsWithItsWindow)
{
    CTestDialog dialog;
    // The second argument, 7, is the init parameter.
    HWND hWnd = dialog.Create(nullptr, 7);
    ASSERT_NE(nullptr, hWnd);
    EXPECT_EQ(hWnd, dialog.m_hWnd);
    EXPECT_FALSE(dialog.IsModal());
    EXPECT_EQ(7, dialog.m_initParam);
    EXPECT_EQ(nullptr, dialog.Create(nullptr)) << "one window per object";
    EXPECT_EQ(10, SendMessageW(hWnd, WM_DOUBLE, 5, 0));

    EXPECT_TRUE(dialog.EndDialog(IDOK)) << "a modeless dialog has no loop to end; it is destroyed";

    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(nullptr, dialog.m_hWnd);
    EXPECT_EQ(1, CTestDialog::s_finalMessages);
    EXPECT_EQ(hWnd, CTestDialog::s_finalWindow);
}

TEST_F(DialogTest, ModelessDialogMayDeleteItselfInItsFinalMessage)
{
    // Self-deletion needs a heap object, and the pointer is not touched after the window is
    // destroyed.
    auto* dialog = new CTestDialog(/*deleteAtEnd*/ true);
    HWND hWnd = dialog->Create(nullptr);
    ASSERT_NE(nullptr, hWnd);

    // The dialog destroys itself inside a sent message. OnFinalMessage runs after OnDestroyNow
    // returns and deletes the object there.
    SendMessageW(hWnd, WM_DESTROY_NOW, 0, 0);

    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(1, CTestDialog::s_finalMessages);
    EXPECT_EQ(hWnd, CTestDialog::s_finalWindow);
}

TEST_F(DialogTest, DestroyingTheObjectTakesTheWindowAlong)
{
    HWND hWnd = nullptr;
    {
        CTestDialog dialog;
        hWnd = dialog.Create(nullptr);
        ASSERT_NE(nullptr, hWnd);
    }
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(0, CTestDialog::s_finalMessages) << "the object was gone before its window";
}

TEST_F(DialogTest, DialogCentresOverTheWindowItIsGiven)
{
    // The owner spans x from 100 to 700 and y from 120 to 520, so its centre is at (400, 320).
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 100, 120, 600, 400, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, owner);
    RECT dialogRect = {};
    CModalDriver driver;
    driver.Then(CModalAnswer::Run([&](HWND hWnd) {
        GetWindowRect(hWnd, &dialogRect);
        EndDialog(hWnd, IDOK);
    }));
    CTestDialog dialog;
    dialog.m_center = true;
    dialog.m_centerOver = owner;

    EXPECT_EQ(IDOK, dialog.DoModal(nullptr));

    // The dialog's centre must lie within one pixel of (400, 320), which allows for rounding when
    // halving.
    EXPECT_LE(std::abs((dialogRect.left + dialogRect.right) / 2 - 400), 1);
    EXPECT_LE(std::abs((dialogRect.top + dialogRect.bottom) / 2 - 320), 1);
    // The owner is a plain window created here, so the test destroys it itself.
    DestroyWindow(owner);
}

} // namespace
