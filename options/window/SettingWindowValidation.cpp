// The check that enables the meeting options window's Continue button.

#include "options/window/SettingWindow.h"

#include "options/window/ControlValues.h"
#include "options/window/JoinDomains.h"
#include "options/window/OptionsContext.h"

using namespace UiKit;
using options_window::IsSelected;
using options_window::TextOf;

void CUiSettingWnd::Validate()
{
    if (!m_ui.password || !m_ui.passwordEdit || !m_ui.signedInUsers || !m_ui.joinDomainsEdit)
        return;
    bool usable = !m_ui.password->IsSelected() || !TextOf(m_ui.passwordEdit).IsEmpty();
    if (usable && OptionsContext().Profile().CanRestrictJoinDomains() && m_ui.signedInUsers->IsSelected())
        usable = AreJoinDomainsValid(TextOf(m_ui.joinDomainsEdit));
    if (usable && IsSelected(m_ui.audioThirdParty))
    {
        CMyString audio = TextOf(m_ui.thirdPartyEdit);
        audio.TrimLeft();
        audio.TrimRight();
        usable = !audio.IsEmpty();
    }
    if (usable)
        usable = AreTypedAlternateHostsValid();
    if (usable)
        usable = AreTrackingRowsValid();
    if (m_ui.continueButton)
        m_ui.continueButton->SetEnabled(usable);

    if (m_ui.scheduleFor && m_scheduleForCombo && !m_meetingExists)
        ::EnableWindow(m_scheduleForCombo.Get(), m_ui.scheduleFor->IsSelected());
}

bool CUiSettingWnd::AreTrackingRowsValid() const
{
    for (const auto& row : m_trackingRows)
    {
        if (!row->Check())
            return false;
    }
    return true;
}

bool CUiSettingWnd::AreTypedAlternateHostsValid() const
{
    if (!IsAlternateHostsOffered() || !m_ui.peopleEdit)
        return true;
    std::vector<CMyString> pieces;
    CMyString(m_ui.peopleEdit->GetText().GetData()).Split(L";", pieces);
    for (CMyString piece : pieces)
    {
        piece.TrimLeft();
        piece.TrimRight();
        if (!piece.IsEmpty() && !piece.IsValidEmail())
            return false;
    }
    return true;
}
