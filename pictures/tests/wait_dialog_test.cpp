// The wait dialog's resources (testing/quarn/wait.rc, built into ov_wait_res.dll) used the way the
// scheduling component uses them: the resource library is the resource instance, template 107 is
// shown modally and the spinning picture animates at (130, 45) while the modal loop runs.
#include "pictures/ImageEx.h"
#include "platform/Handles.h"
#include "platform/atl/Dialog.h"
#include "testing/GdiplusSession.h"
#include "testing/ModalDriver.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using testing_support::CGdiplusSession;
using testing_support::CModalAnswer;
using testing_support::CModalDriver;

// The three control ids are looked up in template 107 as the resource library holds it; when a
// control is missing there, SetDlgItemTextW fails and GetDlgItem returns null, and OnInitDialog
// then creates no picture.
constexpr int kFirstLabel = 1001;
constexpr int kPictureMark = 1002;
constexpr int kSecondLabel = 1003;
// With kPictureSize the picture covers x 130 to 162 and y 45 to 77 of the client area; the layout
// checks at the end test against those edges.
constexpr POINT kPicturePosition = {130, 45};
constexpr int kPictureSize = 32;
// Height of the bottom strip of the client area: the picture's bottom (77) must stay at or above
// client.bottom - 36, and the top of Cancel at or below it.
constexpr int kBandHeight = 36;

// IDD is the template that DoModal looks for in the module's resource instance, which SetUp sets
// to the loaded library.
class CWaitDialog : public CDialogImpl<CWaitDialog>
{
public:
    enum
    {
        IDD = 107
    };

    BEGIN_MSG_MAP(CWaitDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    END_MSG_MAP()

    std::unique_ptr<ImageEx> m_picture;

private:
    // The picture is drawn on the dialog window itself at kPicturePosition, not inside the mark
    // control, so it is created only when the template has that control.
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
    {
        ::SetWindowTextW(m_hWnd, L"Orvantel");
        ::SetDlgItemTextW(m_hWnd, kFirstLabel, L"Scheduling the meeting");
        ::SetDlgItemTextW(m_hWnd, kSecondLabel, L"Please wait");
        if (GetDlgItem(kPictureMark))
        {
            // Kept in a public member so the test can poll GetFramesDrawn during the modal loop
            // and IsAnimating after the window is gone.
            m_picture = std::make_unique<ImageEx>(L"QXIMGRES", L"WAITING2.GIF");
            m_picture->StartAnimation(m_hWnd, kPicturePosition);
        }
        CenterWindow();
        return TRUE;
    }
    // Stops the animation while the window still exists; bHandled is FALSE so the message still
    // goes on to the default processing.
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        if (m_picture)
            m_picture->StopAnimation();
        bHandled = FALSE;
        return 0;
    }
    LRESULT OnCancel(WORD, WORD id, HWND, BOOL&)
    {
        // The id becomes DoModal's result, which the test expects to be IDCANCEL.
        EndDialog(id);
        return 0;
    }
};

// The control's screen rectangle in the dialog's client coordinates; MapWindowPoints with a count
// of 2 converts both corners.
RECT ClientRectOf(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    RECT rect = {};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

class WaitDialogTest : public ::testing::Test
{
protected:
    // GDI+ must be running before any picture is made, and the library must be the resource
    // instance before DoModal looks for its template.
    void SetUp() override
    {
        ASSERT_TRUE(m_gdiplus.Started());
        m_quarn.Reset(LoadLibraryW(L"ov_wait_res.dll"));
        ASSERT_NE(nullptr, m_quarn.Get());
        m_module.SetResourceInstance(m_quarn.Get());
    }
    void TearDown() override
    {
        // The module lets go of the library before it is freed.
        m_module.SetResourceInstance(nullptr);
        m_quarn.Reset();
    }

    // Members are destroyed in reverse order, so the library is freed and the module torn down
    // before GDI+ shuts down.
    CGdiplusSession m_gdiplus;
    CAtlModule m_module;
    CLibraryHandle m_quarn;
};

// The driver's answer runs only once its condition holds, that is after the picture has drawn at
// least two frames while DoModal is running; it reads the layout and then cancels the dialog.
TEST_F(WaitDialogTest, AnimatesWhileTheModalLoopRunsAndCancelEndsIt)
{
    CWaitDialog dialog;
    RECT client = {}, first = {}, second = {}, cancel = {};
    // Starts true so the check below fails when the answer never ran.
    bool markVisible = true;
    CModalDriver driver;
    driver.Then(CModalAnswer::Run([&](HWND hWnd) {
                    GetClientRect(hWnd, &client);
                    first = ClientRectOf(hWnd, kFirstLabel);
                    second = ClientRectOf(hWnd, kSecondLabel);
                    cancel = ClientRectOf(hWnd, IDCANCEL);
                    markVisible = IsWindowVisible(GetDlgItem(hWnd, kPictureMark)) != FALSE;
                    // Posted rather than sent, so the Cancel click comes through the dialog's own
                    // loop after the answer returns.
                    PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                }).When([&](HWND) { return dialog.m_picture && dialog.m_picture->GetFramesDrawn() >= 2; }));

    EXPECT_EQ(IDCANCEL, dialog.DoModal(nullptr));

    EXPECT_TRUE(driver.Problems().empty()) << "the picture animated inside the modal loop";
    // Exactly one dialog must have been seen by the driver.
    ASSERT_EQ(1u, driver.Seen().size());
    const auto& seen = driver.Seen()[0];
    EXPECT_EQ(L"Scheduling the meeting", seen.ControlText(kFirstLabel));
    EXPECT_EQ(L"Please wait", seen.ControlText(kSecondLabel));
    EXPECT_TRUE(seen.HasControl(kPictureMark));
    EXPECT_FALSE(markVisible) << "the mark never paints over the picture";
    // The picture object outlives the window; IsAnimating being false shows that OnDestroy stopped
    // it.
    ASSERT_TRUE(dialog.m_picture);
    EXPECT_FALSE(dialog.m_picture->IsAnimating()) << "stopped with the window";

    // 130 + 32 = 162 and 45 + 32 = 77.
    const int pictureRight = kPicturePosition.x + kPictureSize;
    const int pictureBottom = kPicturePosition.y + kPictureSize;
    EXPECT_LE(pictureRight, client.right);
    EXPECT_LE(pictureBottom, client.bottom - kBandHeight) << "the picture sits above the grey band";
    EXPECT_LE(first.bottom, kPicturePosition.y) << "first label above the picture";
    EXPECT_GE(second.top, pictureBottom) << "second label below the picture";
    EXPECT_GE(cancel.top, client.bottom - kBandHeight) << "Cancel inside the band";
    EXPECT_LE(cancel.bottom, client.bottom);
}

} // namespace
