/*
 * Shows the update offer as a toolkit window built from a layout of the resource library, and runs
 * a local message loop until a button or the window's end gives an answer. Ask makes the window
 * once through Show, where WM_CREATE builds the layout and OnCreate finds the controls; ShowOffer
 * fills in the texts and the box, and RunUntilAnswered pumps messages while m_waiting holds.
 * Notify and HandleMessage end the wait through Answer, which keeps only the first answer of a
 * wait. When the window or either button cannot be made, the question goes to a message box
 * instead.
 */
#include "launcher/UiUpdateConfirm.h"

#include "launcher/LauncherResources.h"
#include "support/Log.h"
#include "uitoolkit/controls/StandardControls.h"
#include "uitoolkit/core/WindowLayout.h"

using namespace UiKit;

namespace
{

constexpr DWORD kDialogStyle = 0x96C80000; // popup, visible, clipping, caption with a system menu
constexpr DWORD kDialogExStyle = WS_EX_WINDOWEDGE;

void UseToolkitResources(const CResourceLoader& resources)
{
    // The static is initialised once per process, so the standard controls are registered on the
    // first Show only, while the paint manager's instance, path and resource library are set again
    // on each Show.
    static const bool registered = (RegisterStandardControls(), true);
    (void)registered;
    CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath());
    CPaintManagerUI::SetResourceDll(resources.GetHandle());
}

UINT TitleId(UpdateMode mode)
{
    // String 114 for the Lync plug-in mode, 111 for any other mode; the message-box fallback picks
    // the same pair, and 116/115 below likewise.
    return mode == UpdateModeLyncPlugin ? 114 : 111;
}

UINT NewVersionTextId(UpdateMode mode)
{
    return mode == UpdateModeLyncPlugin ? 116 : 115;
}

} // namespace

CUiUpdateConfirm::CUiUpdateConfirm(const CResourceLoader& resources) : m_resources(resources) {}

// m_resources is a reference, so the loader it refers to must live as long as this object.
CUiUpdateConfirm::CUiUpdateConfirm() : CUiUpdateConfirm(LauncherResources()) {}

CUiUpdateConfirm::~CUiUpdateConfirm()
{
    // Only a window still open is destroyed; one already gone, as after Show's failure path, is
    // skipped.
    if (::IsWindow(GetHWND()))
        ::DestroyWindow(GetHWND());
}

UpdateChoice CUiUpdateConfirm::Ask(UpdateMode mode, const CMyString& version, bool notShowAgain)
{
    CAutoFunTrace trace(L"CUiUpdateConfirm::Ask");
    // The window is made on the first Ask only; a later Ask, after an installer could not be
    // started, reuses it. A failed Show hands the question to CMessageBoxUpdateConfirm, whose
    // answer has hasNotShowAgain false.
    if (!::IsWindow(GetHWND()) && !Show(mode))
        return CMessageBoxUpdateConfirm().Ask(mode, version, notShowAgain);
    ShowOffer(mode, version, notShowAgain);
    UpdateChoice choice;
    choice.answer = RunUntilAnswered();
    choice.hasNotShowAgain = m_notShowAgain != nullptr;
    // Without the check box the caller's notShowAgain comes back unchanged.
    choice.notShowAgain = m_notShowAgain ? m_notShowAgain->IsSelected() : notShowAgain;
    return choice;
}

bool CUiUpdateConfirm::Show(UpdateMode mode)
{
    UseToolkitResources(m_resources);
    const CMyString title = m_resources.LoadString(TitleId(mode));
    if (!Create(::GetActiveWindow(), title.GetString(), kDialogStyle, kDialogExStyle))
    {
        LOG_ERROR << L"the update dialog's window was not made, error " << ::GetLastError();
        return false;
    }
    if (!m_ok || !m_cancel)
    {
        // Without its buttons the dialog could not be answered: ask in a message box instead.
        ::DestroyWindow(GetHWND());
        return false;
    }
    CenterWindow();
    ShowWindow(true, true);
    // Laid out before the first input arrives, so a click at once finds its control.
    ::UpdateWindow(GetHWND());
    return true;
}

LRESULT CUiUpdateConfirm::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_CREATE)
    {
        OnCreate();
        return 0;
    }
    // A window destroyed during a wait answers Closed; destroyed outside a wait, as in Show's
    // cleanup, it records nothing.
    if (uMsg == WM_DESTROY && m_waiting)
        Answer(UpdateAnswer::Closed);
    LRESULT result = 0;
    // The paint manager gets each message first; what it does not consume goes to the default
    // window handling.
    if (m_pm.MessageHandler(uMsg, wParam, lParam, result))
        return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CUiUpdateConfirm::OnCreate()
{
    CAutoFunTrace trace(L"CUiUpdateConfirm::OnCreate");
    BuildWindowLayout(m_pm, GetHWND(), {kUpdateDialogLayoutId, L"XML"}, nullptr, this);
    // A control missing from the layout leaves its pointer null; Show refuses a window without
    // either button, and ShowOffer and Ask check the rest.
    m_ok = FindControlAs<CButtonUI>(m_pm, L"btn_ok");
    m_cancel = FindControlAs<CButtonUI>(m_pm, L"btn_cancel");
    m_newVersionFound = FindControlAs<CLabelUI>(m_pm, L"lb_newVersionFound");
    m_versionInfo = FindControlAs<CLabelUI>(m_pm, L"lb_versionInfo");
    m_notShowAgain = FindControlAs<COptionUI>(m_pm, L"chk_notshowagain");
}

void CUiUpdateConfirm::ShowOffer(UpdateMode mode, const CMyString& version, bool notShowAgain)
{
    if (m_notShowAgain)
        m_notShowAgain->Selected(notShowAgain);
    if (m_newVersionFound)
        m_newVersionFound->SetText(m_resources.LoadString(NewVersionTextId(mode)).GetString());
    if (m_versionInfo)
        m_versionInfo->SetText(version.GetString());
}

UpdateAnswer CUiUpdateConfirm::RunUntilAnswered()
{
    // Set before the loop so Answer, reached from Notify or HandleMessage while a message is
    // dispatched, can end it.
    m_waiting = true;
    MSG msg = {};
    while (m_waiting)
    {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        // GetMessageW gives 0 on WM_QUIT and -1 on error; both end the wait as Closed. The quit is
        // posted again with its exit code so an outer loop sees it too.
        if (got == 0 || got == -1)
        {
            // Someone asked the thread to quit: leave the question unanswered and pass the quit on.
            if (got == 0)
                ::PostQuitMessage(static_cast<int>(msg.wParam));
            Answer(UpdateAnswer::Closed);
            break;
        }
        // The toolkit translates first; only messages it leaves go through the usual translate and
        // dispatch.
        if (!CPaintManagerUI::TranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return m_answer;
}

void CUiUpdateConfirm::Answer(UpdateAnswer answer)
{
    // Only the first answer of a wait counts; later ones and any outside RunUntilAnswered are
    // dropped.
    if (!m_waiting)
        return;
    m_answer = answer;
    m_waiting = false;
}

void CUiUpdateConfirm::Notify(TNotifyUI& msg)
{
    // Only clicks with a sender; other notifications, and clicks on other controls, leave the wait
    // running.
    if (msg.sType != UiNotify::kClick || !msg.pSender)
        return;
    if (msg.pSender == m_cancel)
    {
        CAutoFunTrace trace(L"CUiUpdateConfirm::OnCancel");
        Answer(UpdateAnswer::Cancel);
    }
    else if (msg.pSender == m_ok)
    {
        CAutoFunTrace trace(L"CUiUpdateConfirm::OnUpdate");
        Answer(UpdateAnswer::Update);
    }
}
