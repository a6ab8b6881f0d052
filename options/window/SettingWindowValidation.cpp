// The check that enables the meeting options window's Continue button, and what the window says while
// Continue is off: the first reason, in a note above the buttons, with the field it speaks of marked.
// A value the service gave that the user has not touched never turns Continue off: it goes back as it
// came.

#include "options/window/SettingWindow.h"

#include "options/window/ControlValues.h"
#include "options/window/JoinDomains.h"
#include "options/window/OptionsContext.h"
#include "records/ServiceLimits.h"
#include "uitoolkit/controls/EditLimit.h"

#include <initializer_list>
#include <set>

using namespace UiKit;
using options_window::IsSelected;
using options_window::TextOf;

namespace
{

// Border colour put on the field a blocker names. The field's own colour is restored from
// m_fieldBorders when the mark moves away.
constexpr DWORD kMarkedBorderColour = 0xFFB3261E;

// Takes its argument by value, so the caller's text keeps its blanks; only the copy loses them at
// both ends.
CMyString Trimmed(CMyString text)
{
    text.TrimLeft();
    text.TrimRight();
    return text;
}

} // namespace

// PasswordBlocker and JoinDomainsBlocker use these four controls without checking them. Validate
// and OnContinue therefore run the checks only while this returns true.
bool CUiSettingWnd::HasCheckedControls() const
{
    return m_ui.password && m_ui.passwordEdit && m_ui.signedInUsers && m_ui.joinDomainsEdit;
}

// Refused alternate hosts are marked first, so the picker's marks and full-note are current before
// the blocker is looked for. Continue is then enabled only when no reason was found, and the first
// reason is shown.
void CUiSettingWnd::Validate()
{
    if (!HasCheckedControls())
        return;
    MarkAlternateHosts();
    const Blocker blocker = FindBlocker();
    if (m_ui.continueButton)
        m_ui.continueButton->SetEnabled(blocker.reason.IsEmpty());
    ShowBlocker(blocker);

    // The schedule-for combo follows its check box only while the meeting does not exist yet. For
    // an existing meeting this leaves the combo's state alone.
    if (m_ui.scheduleFor && m_scheduleForCombo && !m_meetingExists)
        ::EnableWindow(m_scheduleForCombo.Get(), m_ui.scheduleFor->IsSelected());
}

CUiSettingWnd::Blocker CUiSettingWnd::FindBlocker() const
{
    // The order sets which single reason the user sees, and the first non-empty reason wins. For
    // example, a password switched on but left empty, together with a bad join domain, shows only
    // the password note.
    for (Blocker (CUiSettingWnd::*check)() const :
         {&CUiSettingWnd::HalfCharacterBlocker, &CUiSettingWnd::PasswordBlocker, &CUiSettingWnd::JoinDomainsBlocker,
          &CUiSettingWnd::ThirdPartyAudioBlocker, &CUiSettingWnd::AlternateHostsBlocker,
          &CUiSettingWnd::TrackingRowsBlocker})
    {
        Blocker blocker = (this->*check)();
        if (!blocker.reason.IsEmpty())
            return blocker;
    }
    return Blocker();
}

// The edits keep their text whole as it is typed, pasted or set; text that reached one otherwise and
// holds half a character would be sent with a replacement character in its place, not as shown.
CUiSettingWnd::Blocker CUiSettingWnd::HalfCharacterBlocker() const
{
    // The four edits are checked in this order; a missing edit is checked as empty text, and the
    // first one holding half a character is the field marked.
    for (CControlUI* edit : std::initializer_list<CControlUI*>{m_ui.passwordEdit, m_ui.joinDomainsEdit,
                                                              m_ui.thirdPartyEdit, m_ui.peopleEdit})
    {
        const CMyString text = edit ? TextOf(edit) : CMyString();
        if (HoldsHalfACharacter(text.GetString(), static_cast<size_t>(text.GetLength())))
            return Blocker{L"To continue, retype the end of the marked field: part of a character in it was lost.",
                           edit};
    }
    return Blocker();
}

CUiSettingWnd::Blocker CUiSettingWnd::PasswordBlocker() const
{
    // Blocks only when the password is switched on and its edit is empty. The text is not trimmed,
    // so blanks alone count as a password.
    if (!m_ui.password->IsSelected() || !TextOf(m_ui.passwordEdit).IsEmpty())
        return Blocker();
    return Blocker{L"To continue, type the meeting password, or turn the password off.", m_ui.passwordEdit};
}

CUiSettingWnd::Blocker CUiSettingWnd::JoinDomainsBlocker() const
{
    // Without the right to restrict join domains, or with the signed-in-users box off, the domains
    // are not checked.
    if (!OptionsContext().Profile().CanRestrictJoinDomains() || !m_ui.signedInUsers->IsSelected())
        return Blocker();
    const CMyString domains = TextOf(m_ui.joinDomainsEdit);
    CMyString bad;
    // Text equal to what the window showed passes even if it would not, because an untouched
    // service value goes back as it came. An empty bad entry means an empty piece between
    // semicolons.
    if (domains == m_shown.joinDomains || !FindInvalidJoinDomain(domains, bad))
        return Blocker();
    CMyString reason;
    if (bad.IsEmpty())
        reason = L"To continue, remove the empty entry from the join domains: each entry between semicolons is a "
                 L"domain such as example.com.";
    else
        reason.Format(L"To continue, correct the join domains: each entry between semicolons is a domain such as "
                      L"example.com, and %s is not.",
                      QuotedForNote(bad).GetString());
    return Blocker{reason, m_ui.joinDomainsEdit};
}

CUiSettingWnd::Blocker CUiSettingWnd::ThirdPartyAudioBlocker() const
{
    // Trimmed, so text of blanks alone counts as empty here, while the comparison below uses the
    // untrimmed text.
    if (!IsSelected(m_ui.audioThirdParty) || !Trimmed(TextOf(m_ui.thirdPartyEdit)).IsEmpty())
        return Blocker();
    // The meeting came so; as long as the user leaves it, it goes back so.
    if (m_shown.audioOption == kAudioThirdParty && TextOf(m_ui.thirdPartyEdit) == m_shown.thirdPartyAudio)
        return Blocker();
    return Blocker{L"To continue, type the dial-in details of the 3rd-party audio.", m_ui.thirdPartyEdit};
}

CUiSettingWnd::Blocker CUiSettingWnd::AlternateHostsBlocker() const
{
    if (!IsAlternateHostsOffered() || !m_ui.peoplePicker)
        return Blocker();
    // Gathered into a set, so each address is weighed once and in the set's sorted order rather
    // than the picker's order.
    std::set<CMyString> chosen;
    m_ui.peoplePicker->CollectEmails(chosen);
    for (const CMyString& email : chosen)
    {
        const CMyString refusal = AlternateHostRefusal(email);
        if (refusal.IsEmpty())
            continue;
        CMyString reason;
        reason.Format(L"To continue, remove %s from the alternative hosts: %s.", QuotedForNote(email).GetString(),
                      refusal.GetString());
        // No field is named, so no edit border is marked; MarkAlternateHosts marks the refused
        // element in the picker instead.
        return Blocker{reason, nullptr};
    }
    // Continue takes every finished piece, the last one too: each must become a person it sends.
    for (const CTypedHost& piece : ReadTypedAlternateHosts(true))
    {
        // The picker takes as an address what the meeting may send, so a piece it does not take is refused.
        const bool weighed = piece.fate == TypedHostFate::NotAnAddress || piece.fate == TypedHostFate::Taken;
        // Only pieces the reader took as an address, or read as not an address, are weighed for
        // refusal. Any other piece can still block, but only as one left unsent over the limit.
        const CMyString refusal = weighed ? AlternateHostRefusal(piece.address) : CMyString();
        CMyString reason;
        if (!refusal.IsEmpty())
            reason.Format(L"To continue, correct or remove %s among the alternative hosts: %s.",
                          QuotedForNote(piece.address).GetString(), refusal.GetString());
        else if (IsLeftUnsent(piece.fate))
            reason.Format(L"To continue, remove %s or another alternative host: a meeting takes at most %u.",
                          QuotedForNote(piece.address).GetString(),
                          static_cast<unsigned>(service_limits::kAlternateHosts));
        if (!reason.IsEmpty())
            return Blocker{reason, nullptr};
    }
    return Blocker();
}

CUiSettingWnd::Blocker CUiSettingWnd::TrackingRowsBlocker() const
{
    for (const auto& row : m_trackingRows)
    {
        // The first row whose Check fails names the field by its label text.
        if (row->Check())
            continue;
        CMyString reason;
        reason.Format(L"To continue, give %s a value.", QuotedForNote(row->GetLabelText()).GetString());
        return Blocker{reason, nullptr};
    }
    return Blocker();
}

void CUiSettingWnd::ShowBlocker(const Blocker& blocker)
{
    // Borders change only when the marked field changes. The old field gets its recorded colour
    // back, and a new field is marked only if its own colour is recorded, so every mark can be
    // undone.
    if (m_markedField != blocker.field)
    {
        const auto original = m_fieldBorders.find(m_markedField);
        if (original != m_fieldBorders.end())
            m_markedField->SetBorderColor(original->second);
        m_markedField = nullptr;
        if (blocker.field && m_fieldBorders.count(blocker.field))
        {
            blocker.field->SetBorderColor(kMarkedBorderColour);
            m_markedField = blocker.field;
        }
    }
    // The window height is refitted only when ShowWindowNote returns true.
    if (ShowWindowNote(m_notes.continueOff, blocker.reason))
        FitWindowHeight();
}

bool CUiSettingWnd::IsPeoplePickerFull() const
{
    return m_ui.peoplePicker && m_ui.peoplePicker->IsFull();
}

void CUiSettingWnd::MarkAlternateHosts()
{
    if (!m_ui.peoplePicker)
        return;
    for (int i = 0; i < m_ui.peoplePicker->GetCount(); ++i)
    {
        auto* element = dynamic_cast<CBuddySelectBoxElementUI*>(m_ui.peoplePicker->GetItemAt(i));
        // An element already marked refused is not weighed again, so a mark once put stays through
        // later validations.
        if (element && !element->IsMarkedRefused())
        {
            const CMyString refusal = AlternateHostRefusal(element->GetEmail());
            if (!refusal.IsEmpty())
                element->MarkRefused(refusal);
        }
    }
    CMyString full;
    // The places counted against the limit that the picker does not show, which the note calls
    // blank or repeated. The subtraction is unsigned.
    const size_t unshown = service_limits::kAlternateHosts - AlternateHostRoom();
    if (IsAlternateHostsOffered() && IsPeoplePickerFull() && unshown == 0)
        full.Format(L"A meeting takes at most %u alternative hosts: remove one to add another.",
                    static_cast<unsigned>(service_limits::kAlternateHosts));
    else if (IsAlternateHostsOffered() && IsPeoplePickerFull())
        full.Format(L"A meeting takes at most %u alternative hosts, and this one keeps %u that are blank or "
                    L"repeated: remove one to add another.",
                    static_cast<unsigned>(service_limits::kAlternateHosts), static_cast<unsigned>(unshown));
    // When the picker is not full, or alternate hosts are not offered, the note gets empty text.
    ShowWindowNote(m_notes.hostsFull, full);
    FitAlternateHostPanel();
}
