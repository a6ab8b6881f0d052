/*
 * Adapts the window classes to the scheduler's interfaces. COptionsWindow owns a CUiSettingWnd and
 * passes each call straight to it, and CWarningDialog does the same with a
 * CUiWarningWithNotShowAgain. UseMeetingOptionsWindows registers one CMeetingOptionsWindows
 * through SetMeetingOptionsUi. Its factories hand the caller an owned wrapper, and its static
 * checks forward to the statics of the data and warning classes.
 */
#include "options/window/MeetingOptionsWindows.h"

#include "options/window/SettingWindow.h"
#include "options/window/WarningDialog.h"

namespace
{

class COptionsWindow : public IMeetingOptionsWindow
{
public:
    explicit COptionsWindow(const CMyString& ownerJson) : m_window(ownerJson) {}

    // The window receives the address of refusal so that it can fill in the reason when it turns
    // the text down.
    HRESULT SetData(const CMyString& settingsJson, CMyString& refusal) override
    {
        return m_window.SetData(settingsJson, &refusal);
    }
    // The window writes the options into an out-parameter, and this method hands that text back by
    // value.
    CMyString GetData() override
    {
        CMyString data;
        m_window.GetData(data);
        return data;
    }
    void SetInvitees(const CMyString& inviteesJson) override { m_window.SetInvitees(inviteesJson); }
    void SetMeetingKey(const CMyString& meetingKey) override { m_window.SetMeetingKey(meetingKey); }
    void SetApptInfo(const CMyString& apptJson) override { m_window.SetApptInfo(apptJson); }
    bool IsShowSetting() override { return m_window.IsShowSetting(); }
    bool IsUsePMI() override { return m_window.IsUsePMI(); }
    CMyString LeftOutNotice() override { return m_window.LeftOutNotice(); }
    int ShowModal(HWND parent) override { return m_window.ShowModal(parent); }

private:
    CUiSettingWnd m_window;
};

class CWarningDialog : public IWarningDialog
{
public:
    explicit CWarningDialog(int warningId) : m_dialog(warningId) {}

    int ShowModal() override { return m_dialog.ShowModal(); }

private:
    CUiWarningWithNotShowAgain m_dialog;
};

} // namespace

void UseMeetingOptionsWindows()
{
    // A function-local static lives until the program exits, so the registered pointer stays
    // valid. Each call registers the same object again.
    static CMeetingOptionsWindows windows;
    SetMeetingOptionsUi(&windows);
}

std::unique_ptr<IMeetingOptionsWindow> CMeetingOptionsWindows::CreateOptionsWindow(const CMyString& ownerJson)
{
    return std::make_unique<COptionsWindow>(ownerJson);
}

bool CMeetingOptionsWindows::IsSettingChanged(const CMyString& first, const CMyString& second)
{
    return CMeetingOptionsData::IsSettingChanged(first, second);
}

bool CMeetingOptionsWindows::IsWarningEnabled(int warningId)
{
    return CUiWarningWithNotShowAgain::IsWarningEnabled(warningId);
}

std::unique_ptr<IWarningDialog> CMeetingOptionsWindows::CreateWarningDialog(int warningId)
{
    return std::make_unique<CWarningDialog>(warningId);
}
