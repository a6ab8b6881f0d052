/*
 * Runs the dial-in country picker. SetData builds the sorted list of country codes and names,
 * including any chosen country the account no longer offers. RebuildList creates the rows once per
 * fill and shows those whose name contains the search text. ShowSelection brings the check boxes,
 * their enabled state, the full note and the chosen-countries text in line with m_selected.
 * Changes come back through OnClickCountry for rows, OnNotify for the search, the toll-free box
 * and Done, and MessageHandler for keys while the search box has focus. Done hands the selection
 * to the sink and closes; WM_DESTROY unbinds everything.
 */
#include "options/window/SelectCountries.h"

#include "options/window/CountryCollation.h"
#include "options/window/ListStepping.h"
#include "options/window/SelectCountryItem.h"
#include "options/window/UiLanguage.h"
#include "options/window/OptionsContext.h"
#include "options/window/WindowNote.h"
#include "records/ServiceLimits.h"
#include "support/Log.h"
#include "uitoolkit/controls/TextUI.h"
#include "uitoolkit/core/StackLayouts.h"

#include <algorithm>

using namespace UiKit;

namespace
{

constexpr UINT kIntroductionStringId = 143;
constexpr UINT kSelectedTitleStringId = 144;
constexpr UINT kDoneStringId = 145;
constexpr UINT kTollFreeStringId = 146;
constexpr UINT kSearchPromptStringId = 147;
// After the name of a chosen country the account no longer offers (the component's own text).
constexpr wchar_t kNotOfferedSuffix[] = L" (no longer offered)";

// A control the layout lacks is skipped.
void SetResourceText(CControlUI* control, UINT id)
{
    if (control)
        control->SetText(OptionsString(id).GetString());
}

// The control goes into a vertical layout of its place and room that scrolls when the control grows
// taller: the chosen countries, one a line, may be as many as a meeting takes.
void ScrollWithinItsRoom(CControlUI* control)
{
    // Only a control whose parent is a container is wrapped.
    auto* parent = control ? dynamic_cast<CContainerUI*>(control->GetParent()) : nullptr;
    if (!parent)
        return;
    // The room takes the control's fixed height and padding, so it occupies the control's old
    // place. The control's own padding is then zeroed so it is not applied twice.
    auto* room = new CVerticalLayoutUI;
    room->SetFixedHeight(control->GetFixedHeight());
    room->SetPadding(control->GetPadding());
    const int index = parent->GetItemIndex(control);
    // Taken out whole, not destroyed.
    const bool destroys = parent->IsAutoDestroy();
    parent->SetAutoDestroy(false);
    parent->Remove(control);
    parent->SetAutoDestroy(destroys);
    control->SetPadding(RECT{0, 0, 0, 0});
    // If the room cannot be inserted, it is deleted and the control goes back at its old index
    // without scrolling.
    if (!parent->AddAt(room, index))
    {
        delete room;
        parent->AddAt(control, index);
        return;
    }
    room->Add(control);
    room->EnableScrollBar(true, false);
}

// Lowered copies are what the search filter compares, which makes matching case-insensitive.
CMyString Lowered(const CMyString& text)
{
    CMyString lowered = text;
    lowered.MakeLower();
    return lowered;
}

} // namespace

CSelectCountries::CSelectCountries(const std::map<CMyString, CMyString>& nameByCode, ICountrySelectionDoneSink* sink)
    : m_nameByCode(nameByCode), m_sink(sink)
{
}

// A window that still exists is destroyed here, so its WM_DESTROY handling runs while the object
// is still whole.
CSelectCountries::~CSelectCountries()
{
    if (WndIsWindow())
        WndDestroy();
}

LRESULT CSelectCountries::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg)
    {
    case WM_CREATE:
        CreatePopup();
        return 0;
    case WM_DESTROY:
        // The controls die with the window: the filter is removed and the pointers are cleared
        // before any later call could use them.
        Unbind();
        m_countries.clear();
        break;
    default:
        break;
    }
    return CQUIWindowBaseImpl::HandleMessage(uMsg, wParam, lParam);
}

void CSelectCountries::Unbind()
{
    // The filter is removed only when BindControls managed to add it.
    if (m_filterAdded && GetPaintManager())
        GetPaintManager()->RemovePreMessageFilter(this);
    m_filterAdded = false;
    // Every control pointer goes back to its default, and the filter text is cleared so the next
    // creation shows all countries.
    m_ui = Controls();
    m_filter.Empty();
}

void CSelectCountries::BindControls()
{
    CAutoFunTrace trace(L"CSelectCountries::BindControls");
    m_ui.introduction = FindControl(L"lb_introduction");
    SetResourceText(m_ui.introduction, kIntroductionStringId);
    m_ui.search = dynamic_cast<CRichEditUI*>(FindControl(L"edit_search"));
    if (m_ui.search)
    {
        m_ui.search->SetPromptText(OptionsString(kSearchPromptStringId).GetString());
        // The rich edit reports text changes only with ENM_CHANGE in its mask. The key filter is
        // installed only when a search box exists.
        m_ui.search->SetEventMask(m_ui.search->GetEventMask() | ENM_CHANGE);
        m_filterAdded = GetPaintManager()->AddPreMessageFilter(this);
    }
    m_ui.selectedTitle = FindControl(L"lb_selected_title");
    SetResourceText(m_ui.selectedTitle, kSelectedTitleStringId);
    m_ui.selected = FindControl(L"txt_selected");
    ScrollWithinItsRoom(m_ui.selected);
    m_ui.done = FindControl(L"btn_done");
    SetResourceText(m_ui.done, kDoneStringId);
    m_ui.tollFree = dynamic_cast<COptionUI*>(FindControl(L"chk_toll_free"));
    SetResourceText(m_ui.tollFree, kTollFreeStringId);
    m_ui.list = dynamic_cast<CListUI*>(FindControl(L"list_countries"));
    // The countries a meeting takes at most: below the list, once the user reached them.
    auto* listHolder = m_ui.list ? dynamic_cast<CContainerUI*>(m_ui.list->GetParent()) : nullptr;
    if (listHolder)
        m_ui.fullNote =
            AddWindowNote(listHolder, listHolder->GetItemIndex(m_ui.list) + 1, kCountriesFullNoteName, RECT{0, 0, 0, 0});
}

// Full once the chosen count reaches service_limits::kDialinCountries. At the limit, ShowSelection
// disables every unchecked row.
bool CSelectCountries::IsFull() const
{
    return m_selected.size() >= service_limits::kDialinCountries;
}

void CSelectCountries::OnDialogCancel()
{
    // Cancelling closes without reporting to the sink, so the changes made in the picker are not
    // passed on.
    PostMessage(WM_CLOSE);
}

// An unknown code has an empty name; ShownNameOf shows the code itself instead.
CMyString CSelectCountries::NameOf(const CMyString& code) const
{
    const auto found = m_nameByCode.find(code);
    return found == m_nameByCode.end() ? CMyString() : found->second;
}

CMyString CSelectCountries::ShownNameOf(const CMyString& code) const
{
    const CMyString name = NameOf(code);
    return name.IsEmpty() ? code : name;
}

void CSelectCountries::SetData(const DialinCountryInfo& info)
{
    CAutoFunTrace trace(L"CSelectCountries::SetData");
    // Each fill replaces the selection, the country list and the toll-free state.
    m_selected = info.selectedCountries;
    m_countries.clear();
    for (const CMyString& code : info.allCountries)
        m_countries.emplace_back(code, NameOf(code));
    // A chosen country the account no longer offers has a row too, so that it is seen and can be
    // unchecked.
    for (const CMyString& code : m_selected)
    {
        const bool listed = std::any_of(m_countries.begin(), m_countries.end(),
                                        [&code](const std::pair<CMyString, CMyString>& country) {
                                            return country.first == code;
                                        });
        if (listed)
            continue;
        // For a code with no name, the row reads the code followed by kNotOfferedSuffix, for
        // example "XX (no longer offered)".
        CMyString name = ShownNameOf(code);
        name += kNotOfferedSuffix;
        m_countries.emplace_back(code, name);
    }
    const LANGID language = GetUiLanguage();
    // The stable sort keeps input order for names that CountryNameLess treats as equal.
    std::stable_sort(m_countries.begin(), m_countries.end(),
                     [language](const std::pair<CMyString, CMyString>& a, const std::pair<CMyString, CMyString>& b) {
                         return CountryNameLess(language, a.second, b.second);
                     });
    m_tollFree = info.includedTollfree != 0;
    // Rows of an earlier fill would keep the countries of that fill.
    if (m_ui.list)
        m_ui.list->RemoveAll();
    RebuildList();
}

CSelectCountryItem* CSelectCountries::RowAt(int index) const
{
    return m_ui.list ? dynamic_cast<CSelectCountryItem*>(m_ui.list->GetItemAt(index)) : nullptr;
}

void CSelectCountries::RebuildList()
{
    if (!m_ui.list)
        return;
    // Rows are created only when the list is empty, after SetData's RemoveAll. Filtering only
    // changes which rows are visible.
    if (m_ui.list->GetCount() == 0)
    {
        for (const auto& country : m_countries)
        {
            auto* row = new CSelectCountryItem(GetPaintManager(), this, this, country.first, country.second, false);
            if (!m_ui.list->Add(row))
                delete row;
        }
    }
    const CMyString filter = Lowered(m_filter);
    for (int i = 0; i < m_ui.list->GetCount(); ++i)
    {
        CSelectCountryItem* row = RowAt(i);
        if (!row)
            continue;
        // The search text may match anywhere in the name: "ger" shows both Germany and Algeria.
        row->SetVisible(filter.IsEmpty() || Lowered(row->GetCountryName()).Find(filter.GetString()) >= 0);
    }
    if (m_ui.tollFree)
        m_ui.tollFree->SelectedWithoutNotify(m_tollFree);
    ShowSelection();
}

void CSelectCountries::ShowSelection()
{
    if (!m_ui.list)
        return;
    // Two passes are needed: the first checks the boxes and gathers the checked rows, and the
    // second needs that whole set to decide which rows are enabled. Rows hidden by the filter are
    // included.
    std::vector<CSelectCountryItem*> checked;
    for (int i = 0; i < m_ui.list->GetCount(); ++i)
    {
        CSelectCountryItem* row = RowAt(i);
        if (!row || !row->GetCheckBox())
            continue;
        const bool selected = std::find(m_selected.begin(), m_selected.end(), row->GetCode()) != m_selected.end();
        row->GetCheckBox()->SelectedWithoutNotify(selected);
        if (selected)
            checked.push_back(row);
    }
    // The last chosen country cannot be unchecked; at the limit, no other can be checked.
    const bool full = IsFull();
    for (int i = 0; i < m_ui.list->GetCount(); ++i)
    {
        CSelectCountryItem* row = RowAt(i);
        if (!row || !row->GetCheckBox())
            continue;
        const bool lastChosen = checked.size() == 1 && checked[0] == row;
        const bool enabled = !lastChosen && !(full && !row->GetCheckBox()->IsSelected());
        // SetEnabled is called only when the state actually changes.
        if (row->IsEnabled() != enabled)
            row->SetEnabled(enabled);
    }
    CMyString fullNote;
    // When the picker is not full, the note gets empty text.
    if (full)
        fullNote.Format(L"A meeting takes at most %u countries: uncheck one to choose another.",
                        static_cast<unsigned>(service_limits::kDialinCountries));
    ShowWindowNote(m_ui.fullNote, fullNote);
    if (!m_ui.selected)
        return;
    CMyString text;
    // The chosen countries are listed in m_selected order, one per line; a code with no name shows
    // as the code.
    for (const CMyString& code : m_selected)
    {
        if (!text.IsEmpty())
            text += L"\r\n";
        text += ShownNameOf(code);
    }
    m_ui.selected->SetText(text.GetString());
    // As tall as its lines; its room scrolls past the layout's height.
    if (auto* lines = dynamic_cast<CTextUI*>(m_ui.selected))
        FitTextHeight(lines, 0);
}

void CSelectCountries::OnClickCountry(const CMyString& code, bool checked)
{
    CAutoFunTrace trace(L"CSelectCountries::OnClickCountry");
    const bool selected = std::find(m_selected.begin(), m_selected.end(), code) != m_selected.end();
    // A check adds the code only if it is absent and the picker is not full, and an uncheck
    // removes every copy. ShowSelection then resets the boxes, so a refused check is unticked
    // again.
    if (checked && !selected && !IsFull())
        m_selected.push_back(code);
    else if (!checked)
        m_selected.erase(std::remove(m_selected.begin(), m_selected.end(), code), m_selected.end());
    ShowSelection();
}

void CSelectCountries::OnNotify(TNotifyUI& msg)
{
    // Notifications are ignored without a paint manager or a sender.
    if (!GetPaintManager() || !msg.pSender)
        return;
    if (msg.sType == UiNotify::kClick && msg.pSender == m_ui.done)
        Done();
    else if (msg.sType == UiNotify::kSelectChanged && msg.pSender == m_ui.tollFree)
        m_tollFree = m_ui.tollFree->IsSelected();
    else if (msg.sType == UiNotify::kTextChanged && msg.pSender == m_ui.search)
    {
        m_filter = m_ui.search->GetText().GetData();
        RebuildList();
    }
}

void CSelectCountries::Done()
{
    CAutoFunTrace trace(L"CSelectCountries::Done");
    // The sink gets the codes in the order they were chosen, then the picker closes through a
    // posted WM_CLOSE.
    if (m_sink)
        m_sink->OnCountrySelectionDone(m_selected, m_tollFree);
    PostMessage(WM_CLOSE);
}

// This runs as a pre-message filter, before the focused control sees the key; only WM_KEYDOWN is
// handled.
LRESULT CSelectCountries::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled)
{
    if (uMsg != WM_KEYDOWN || !m_ui.list || !GetPaintManager())
        return 0;
    CControlUI* focus = GetPaintManager()->GetFocus();
    if (focus && focus == m_ui.search)
    {
        if (wParam == VK_RETURN || wParam == VK_SPACE)
        {
            CSelectCountryItem* row = RowAt(m_ui.list->GetCurSel());
            if (row && row->GetCheckBox())
            {
                // The key is the row's: it neither ends the picker nor is typed into the search. A
                // disabled box is the last chosen country, which stays checked.
                if (row->GetCheckBox()->IsEnabled())
                    row->GetCheckBox()->Selected(!row->GetCheckBox()->IsSelected());
                bHandled = true;
            }
        }
        else if (wParam == VK_UP || wParam == VK_DOWN)
        {
            // The highlight moves while focus stays in the search box. bHandled is left as it was.
            StepListSelection(*m_ui.list, wParam == VK_DOWN ? 1 : -1);
        }
        return 0;
    }
    if (focus && focus == m_ui.list && wParam == VK_TAB)
    {
        // A negative GetKeyState means Shift is held: Shift+Tab goes back to the search box, and
        // Tab goes on to the toll-free box.
        CControlUI* next = (::GetKeyState(VK_SHIFT) < 0) ? static_cast<CControlUI*>(m_ui.search)
                                                         : static_cast<CControlUI*>(m_ui.tollFree);
        if (next)
            next->SetFocus();
        bHandled = true;
    }
    return 0;
}
