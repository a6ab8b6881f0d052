#pragma once

// The update dialog as a toolkit window (layout 107 of the resource library): the offered version,
// the box that turns automatic checks off, Update and Later. Ask shows it (the first time, centred
// over the active window) and runs its messages until the user answers; the window stays open
// between two questions, as after an installer that could not be started, and goes with the object.
//
//     CUiUpdateConfirm confirm;
//     CUpdateCheck(UpdateModeOutlookPlugin, check, confirm).Run(false);
//
// A layout that cannot be built is logged and the question goes to a message box instead.

#include "launcher/UpdateConfirm.h"
#include "platform/GdiplusSession.h"
#include "support/ResourceLoader.h"
#include "uitoolkit/controls/ButtonUI.h"
#include "uitoolkit/controls/LabelUI.h"
#include "uitoolkit/controls/OptionUI.h"
#include "uitoolkit/core/PaintManagerUI.h"
#include "uitoolkit/core/WindowWnd.h"

constexpr unsigned kUpdateDialogLayoutId = 107;

class CUiUpdateConfirm : public UiKit::CWindowWnd, public UiKit::INotifyUI, public IUpdateConfirm
{
public:
    // The texts and the layout come from the resource library given, the launcher's by default.
    explicit CUiUpdateConfirm(const CResourceLoader& resources);
    CUiUpdateConfirm();
    ~CUiUpdateConfirm() override;

    UpdateChoice Ask(UpdateMode mode, const CMyString& version, bool notShowAgain) override;

    LPCWSTR GetWndClassName() const override { return L"UiUpdateConfirm"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void Notify(UiKit::TNotifyUI& msg) override;

    UiKit::CPaintManagerUI& GetPaintManager() { return m_pm; }

private:
    bool Show(UpdateMode mode);
    void OnCreate();
    void ShowOffer(UpdateMode mode, const CMyString& version, bool notShowAgain);
    UpdateAnswer RunUntilAnswered();
    void Answer(UpdateAnswer answer);

    const CResourceLoader& m_resources;
    CGdiplusSession m_gdiplus;
    UiKit::CPaintManagerUI m_pm;
    UiKit::CButtonUI* m_ok = nullptr;
    UiKit::CButtonUI* m_cancel = nullptr;
    UiKit::CLabelUI* m_newVersionFound = nullptr;
    UiKit::CLabelUI* m_versionInfo = nullptr;
    UiKit::COptionUI* m_notShowAgain = nullptr; // a check box
    bool m_waiting = false;
    UpdateAnswer m_answer = UpdateAnswer::Closed;
};
