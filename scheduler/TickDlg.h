#pragma once

// The wait dialog of a tick operation: one request to the meeting client that the user waits for.
// An operation queues its request on the client link and runs this small modal dialog (template 107
// of the resource library, with a spinning picture) until the reply arrives, the send fails or the
// user cancels.
//
//     class CTickFetch : public CTickDlg
//     {
//         int Action(HWND parent) override { /* queue the request */ return ShowModal(parent); }
//         void KivoFeedback(int id, const wchar_t* text) override { EndWithResult(kTickSucceeded); }
//     };
//
// The dialog's end removes the operation's requests from the link, so no reply reaches an operation
// that has ended.

#include "pictures/ImageEx.h"
#include "platform/atl/Dialog.h"
#include "scheduler/KivoServiceCallback.h"

#include <memory>

// Results of a tick operation (the dialog's own OK command ends it with 1).
constexpr int kTickCancelled = 2; // cancelled by the user, or the request could not be sent
constexpr int kTickSucceeded = 6;
constexpr int kTickFailed = 7;

class CTickDlg : public CDialogImpl<CTickDlg>, public IKivoServiceCallback
{
public:
    enum
    {
        IDD = 107
    };
    static constexpr UINT TICK_TIMER = 101;
    static constexpr UINT kTickIntervalMs = 10;

    CTickDlg() = default;
    ~CTickDlg() override;

    BEGIN_MSG_MAP(CTickDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, OnCtlColorStatic)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    COMMAND_ID_HANDLER(IDOK, OnCloseCommand)
    COMMAND_ID_HANDLER(IDCANCEL, OnCloseCommand)
    END_MSG_MAP()

    // Called every 10 ms while the dialog is up.
    virtual void OnTick() = 0;
    // Sends the request and runs the dialog under parent; the operation's result.
    virtual int Action(HWND parent) = 0;

    // Runs the dialog modally under parent (the resource library is its resource instance); the value
    // it ended with, or -1 when it could not be shown.
    int ShowModal(HWND parent);
    // Ends the dialog with result while it is up; nothing otherwise.
    void EndWithResult(int result);

    // The picture while the dialog is up (null when the template leaves no room for it).
    const ImageEx* GetPicture() const { return m_shownPicture; }

protected:
    // Queues a request of this operation on the link; false when there is no link.
    bool QueueRequest(int kind, const wchar_t* payload);
    // Removes every request of this operation from the link.
    void WithdrawRequests();

private:
    LRESULT OnInitDialog(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnPaint(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnCtlColorStatic(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnTimer(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnCloseCommand(WORD notifyCode, WORD id, HWND control, BOOL& handled);

    void StartPicture();
    void SetLabel(CWindow& label, int id, UINT textId, HFONT font);

    // The component's shared picture, or one of the dialog's own while that one animates elsewhere
    // or the component is not started.
    std::unique_ptr<ImageEx> m_ownPicture;
    ImageEx* m_shownPicture = nullptr;
    CWindow m_firstLabel;
    CWindow m_secondLabel;
};
