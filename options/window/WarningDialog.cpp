/*
 * Builds the warning dialog from its layout in the resource library and shows either the plain
 * warning label or the duration text with its account-limit link. ShowModal creates the window,
 * and WM_CREATE runs OnCreate to build the layout and find the controls. Only after Create returns
 * does the dialog grow to fit its text, centre itself and enter the modal loop. Notify stores the
 * check box and then ends the loop with 1 for OK or 2 for Back; the link opens its target.
 */
#include "options/window/WarningDialog.h"

#include "options/window/MarkupText.h"
#include "options/window/OptionsContext.h"
#include "options/window/ToolkitResources.h"
#include "options/window/WindowNote.h"
#include "records/WarningSwitch.h"
#include "support/Log.h"
#include "uitoolkit/controls/LinkOpener.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/WindowLayout.h"

using namespace UiKit;

namespace
{

constexpr UINT kTitleStringId = 111;
constexpr UINT kUpgradeLinkStringId = 152;
constexpr UINT kContactStringId = 153;
constexpr UINT kLimitStringId = 154;
constexpr DWORD kDialogStyle = 0x96C80000;
constexpr DWORD kDialogExStyle = WS_EX_WINDOWEDGE;

CMyString Escaped(UINT stringId)
{
    return EscapeMarkupText(OptionsString(stringId));
}

} // namespace

// Only an isShowUpgradeLink of exactly 1 gives the upgrade link. With only an address, the text is
// the limit, the contact string and a mailto link that shows that address. The link always targets
// the address, even when the name is shown.
CMyString AccountLimitMarkup(const UpgradeLinkInfo& upgrade)
{
    CMyString text;
    if (upgrade.isShowUpgradeLink == 1)
    {
        text.Format(L"%s  {a %s}%s{/a}", Escaped(kLimitStringId).GetString(),
                    EscapeLinkTarget(upgrade.upgradeLink).GetString(),
                    Escaped(kUpgradeLinkStringId).GetString());
        return text;
    }
    const CMyString& contact = upgrade.contactName.IsEmpty() ? upgrade.contactEmail : upgrade.contactName;
    if (contact.IsEmpty())
        return Escaped(kLimitStringId);
    text.Format(L"%s %s {a mailto:%s}%s{/a}", Escaped(kLimitStringId).GetString(),
                Escaped(kContactStringId).GetString(), EscapeLinkTarget(upgrade.contactEmail).GetString(),
                EscapeMarkupText(contact).GetString());
    return text;
}

CUiWarningWithNotShowAgain::CUiWarningWithNotShowAgain(int warning) : m_warning(warning) {}

// A window made by CreateDialogWindow and never closed still exists here, so it is destroyed along
// with this object.
CUiWarningWithNotShowAgain::~CUiWarningWithNotShowAgain()
{
    if (::IsWindow(GetHWND()))
        ::DestroyWindow(GetHWND());
}

bool CUiWarningWithNotShowAgain::IsWarningEnabled(int warning)
{
    // The global qualifier reaches the records function; without it the call would recurse into
    // this member.
    return ::IsWarningEnabled(warning);
}

HWND CUiWarningWithNotShowAgain::CreateDialogWindow(HWND owner)
{
    UseComponentToolkitResources();
    const CMyString title = OptionsString(kTitleStringId);
    if (!Create(owner, title.GetString(), kDialogStyle, kDialogExStyle))
        return nullptr;
    // The window grows before it is centred, so it is centred at its final size.
    GrowForTheWarning();
    CenterWindow();
    return GetHWND();
}

void CUiWarningWithNotShowAgain::GrowForTheWarning()
{
    CTextUI* shown = m_warning == kDurationWarning ? m_durationWarning : nullptr;
    if (!shown)
        return;
    // A contact's name as long as the service gives it takes more lines than the layout has room for.
    const int grown = FitTextHeight(shown, shown->GetFixedHeight());
    // With least set to the current fixed height, grown is the logical units the text needs beyond
    // it. It is turned into pixels before it adds to the window's height.
    if (grown <= 0)
        return;
    RECT window = {};
    ::GetWindowRect(GetHWND(), &window);
    ::SetWindowPos(GetHWND(), nullptr, 0, 0, window.right - window.left,
                   window.bottom - window.top + CHighDpi::ToPixel(grown), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CUiWarningWithNotShowAgain::ShowModal()
{
    CAutoFunTrace trace(L"CUiWarningWithNotShowAgain::ShowModal");
    if (!CreateDialogWindow(::GetActiveWindow()))
        return 0;
    return static_cast<int>(CWindowWnd::ShowModal());
}

LRESULT CUiWarningWithNotShowAgain::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // OnCreate runs inside Create, before the paint manager has a layout, so WM_CREATE is answered
    // here rather than passed to the paint manager.
    if (uMsg == WM_CREATE)
    {
        OnCreate();
        return 0;
    }
    LRESULT result = 0;
    if (m_pm.MessageHandler(uMsg, wParam, lParam, result))
        return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CUiWarningWithNotShowAgain::OnCreate()
{
    CAutoFunTrace trace(L"CUiWarningWithNotShowAgain::OnCreate");
    BuildWindowLayout(m_pm, GetHWND(), {kWarningDialogLayoutId, L"XML"}, nullptr, this);

    m_ok = FindControlAs<CButtonUI>(m_pm, L"btn_ok");
    m_back = FindControlAs<CButtonUI>(m_pm, L"btn_back");
    m_warningText = FindControlAs<CLabelUI>(m_pm, L"lb_warning");
    m_durationWarning = FindControlAs<CTextUI>(m_pm, L"lb_durationWarning");
    m_notShowAgain = FindControlAs<COptionUI>(m_pm, L"chk_notshowagain");

    const bool duration = m_warning == kDurationWarning;
    if (m_warningText)
        m_warningText->SetVisible(!duration);
    if (m_durationWarning)
        m_durationWarning->SetVisible(duration);
    if (m_back)
        m_back->SetVisible(duration);

    if (duration)
    {
        ShowDurationWarning();
    }
    else
    {
        // Any number other than the duration warning doubles as the string id of its text.
        if (m_warningText)
            m_warningText->SetText(OptionsString(static_cast<UINT>(m_warning)).GetString());
        if (m_durationWarning)
            m_durationWarning->SetFixedHeight(0);
    }
    // The box is ticked when the warning is currently off, so it opens showing the stored switch.
    if (m_notShowAgain)
        m_notShowAgain->Selected(!IsWarningEnabled(m_warning));
}

void CUiWarningWithNotShowAgain::ShowDurationWarning()
{
    if (m_warningText)
        m_warningText->SetFixedHeight(0);
    if (!m_durationWarning)
        return;
    CMyString text;
    // The heading is the string with the duration warning's own number, followed by the
    // account-limit markup built from the options context's upgrade info.
    text.Format(L"{f 2}{b}%s{/b}{n}%s{/f}", Escaped(kDurationWarning).GetString(),
                AccountLimitMarkup(OptionsContext().Config().GetUpgradeInfo()).GetString());
    m_durationWarning->SetText(text.GetString());
}

void CUiWarningWithNotShowAgain::Notify(TNotifyUI& msg)
{
    if (msg.sType == UiNotify::kClick && msg.pSender && msg.pSender == m_ok)
    {
        StoreSwitch();
        Close(1);
    }
    else if (msg.sType == UiNotify::kClick && msg.pSender && msg.pSender == m_back)
    {
        StoreSwitch();
        Close(2);
    }
    else if (msg.sType == UiNotify::kLink && msg.pSender && msg.pSender == m_durationWarning)
    {
        // AccountLimitMarkup holds at most one link and the escaped heading holds none, so link 0
        // is the one clicked.
        if (const CUiString* target = m_durationWarning->GetLinkContent(0))
            OpenLink(target->GetData());
    }
}

void CUiWarningWithNotShowAgain::StoreSwitch() const
{
    // A ticked box turns the warning off.
    if (m_notShowAgain)
        SetWarningEnabled(m_warning, !m_notShowAgain->IsSelected());
}
