#pragma once

// A small modal dialog with one warning and a box that turns the warning off for the user. The
// meeting-duration warning (151) adds a link to upgrade the account or to write to its contact and a
// Back button; any other number shows the resource library's string of that number.
//
//     if (CUiWarningWithNotShowAgain::IsWarningEnabled(kDurationWarning))
//     {
//         CUiWarningWithNotShowAgain warning(kDurationWarning);
//         if (warning.ShowModal() == kWarningBack) ...
//     }
//
// OK and Back store the box as the warning's switch (records/WarningSwitch.h); closing the
// dialog otherwise stores nothing.

#include "records/SettingRecords.h"
#include "uitoolkit/controls/ButtonUI.h"
#include "uitoolkit/controls/OptionUI.h"
#include "uitoolkit/controls/TextUI.h"
#include "uitoolkit/core/PaintManagerUI.h"
#include "uitoolkit/core/WindowWnd.h"

// The layout of the dialog in the resource library.
constexpr unsigned kWarningDialogLayoutId = 206;

// The account's meeting-length limit and the way beyond it, as text markup: the upgrade link, or the
// contact to write to (named by the contact's name, else by the address; without either, the limit
// alone). Shown by the duration warning and by the options window's strip.
CMyString AccountLimitMarkup(const UpgradeLinkInfo& upgrade);

class CUiWarningWithNotShowAgain : public UiKit::CWindowWnd, public UiKit::INotifyUI
{
public:
    explicit CUiWarningWithNotShowAgain(int warning);
    ~CUiWarningWithNotShowAgain() override;

    static bool IsWarningEnabled(int warning);

    // 1 for OK, 2 for Back, otherwise the code of the close (0 from the system close command).
    int ShowModal();
    // ShowModal's window, owned by owner and centred, without the modal loop.
    HWND CreateDialogWindow(HWND owner);

    LPCWSTR GetWndClassName() const override { return L"UiWarningWithNotShowAgain"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void Notify(UiKit::TNotifyUI& msg) override;

    UiKit::CPaintManagerUI& GetPaintManager() { return m_pm; }

private:
    void OnCreate();
    void ShowDurationWarning();
    // The dialog grows by what its warning's text needs beyond the layout's room.
    void GrowForTheWarning();
    void StoreSwitch() const;

    UiKit::CPaintManagerUI m_pm;
    UiKit::CButtonUI* m_ok = nullptr;
    UiKit::CButtonUI* m_back = nullptr;
    UiKit::CLabelUI* m_warningText = nullptr;
    UiKit::CTextUI* m_durationWarning = nullptr;
    UiKit::COptionUI* m_notShowAgain = nullptr; // a check box
    int m_warning;
};
