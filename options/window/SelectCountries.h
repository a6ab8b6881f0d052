#pragma once

// The dial-in country picker: a captioned popup listing every country the account allows, sorted by
// name in the collation of the user's interface language, a check box each, with a search edit that
// filters the list, the chosen countries repeated as text and a toll-free box. Done hands the choice
// to the done sink; closing otherwise hands nothing back. The last chosen country cannot be unchecked,
// and no more can be checked than a meeting takes (the picker says so). A chosen country the account
// no longer offers has a row of its own, so that it is seen and can be unchecked.
//
//     // the options window, on its country link (the object made once, the window each time):
//     if (!m_countryPicker) m_countryPicker = std::make_unique<CSelectCountries>(m_nameByCode, this);
//     if (!m_countryPicker->WndIsWindow())
//         m_countryPicker->Create(GetHWND(), title, kCountryPickerStyle, kCountryPickerExStyle);
//     if (!m_countryPicker->WndIsVisible()) {
//         m_countryPicker->SetData(m_dialinCountries);
//         m_countryPicker->WndCenterOnOwner(GetHWND());
//         m_countryPicker->WndShow(SW_SHOW);
//     }
//     // when the options window closes:
//     if (m_countryPicker && m_countryPicker->WndIsWindow()) m_countryPicker->WndDestroy();

#include "options/window/CountrySinks.h"
#include "options/window/PopupWindowBase.h"
#include "records/SettingRecords.h"
#include "uitoolkit/controls/ListUI.h"
#include "uitoolkit/controls/OptionUI.h"
#include "uitoolkit/controls/RichEditUI.h"
#include "uitoolkit/controls/TextUI.h"
#include "uitoolkit/controls/LabelUI.h"
#include "uitoolkit/controls/ButtonUI.h"

#include <map>
#include <utility>
#include <vector>

constexpr DWORD kCountryPickerStyle = 0x86C80000; // WS_POPUP | clip | WS_CAPTION | WS_SYSMENU
constexpr DWORD kCountryPickerExStyle = WS_EX_WINDOWEDGE;
constexpr unsigned kCountryPickerLayoutId = 503;
// The picker's title in the resource library.
constexpr unsigned kCountryPickerTitleStringId = 142;
// The name of the note the picker makes below its list once as many countries are chosen as a meeting
// takes.
constexpr wchar_t kCountriesFullNoteName[] = L"note_countries_full";

class CSelectCountryItem;

class CSelectCountries : public CQUIWindowBaseImpl, public IOnClickCountrySink, public UiKit::IMessageFilterUI
{
public:
    // nameByCode: country code -> name, read, not owned (must outlive the picker); sink not owned.
    CSelectCountries(const std::map<CMyString, CMyString>& nameByCode, ICountrySelectionDoneSink* sink);
    ~CSelectCountries() override;

    LPCWSTR GetWndClassName() const override { return L"CSelectCountriesForTelephony"; }
    UINT GetClassStyle() const override { return CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS; }
    UINT GetLayoutResourceId() const override { return kCountryPickerLayoutId; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void BindControls() override;
    void OnNotify(UiKit::TNotifyUI& msg) override;
    void OnDialogOK() override { Done(); }
    void OnDialogCancel() override;

    // Loads the choice and the countries of the record and rebuilds the list.
    void SetData(const DialinCountryInfo& info);
    void OnClickCountry(const CMyString& code, bool checked) override;
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

    // Hands the choice to the sink and closes.
    void Done();

    const std::vector<CMyString>& GetSelectedCodes() const { return m_selected; }
    const std::vector<std::pair<CMyString, CMyString>>& GetCountries() const { return m_countries; }
    bool GetTollFree() const { return m_tollFree; }
    UiKit::CListUI* GetList() const { return m_ui.list; }
    UiKit::CRichEditUI* GetSearchEdit() const { return m_ui.search; }
    UiKit::CControlUI* GetSelectedText() const { return m_ui.selected; }
    UiKit::COptionUI* GetTollFreeBox() const { return m_ui.tollFree; }
    UiKit::CControlUI* GetDoneButton() const { return m_ui.done; }

private:
    struct Controls
    {
        UiKit::CControlUI* introduction = nullptr;
        UiKit::CRichEditUI* search = nullptr;
        UiKit::CControlUI* selectedTitle = nullptr;
        UiKit::CControlUI* selected = nullptr;
        UiKit::COptionUI* tollFree = nullptr;
        UiKit::CControlUI* done = nullptr;
        UiKit::CListUI* list = nullptr;
        // Made by the picker: the most countries a meeting takes, shown once they are chosen.
        UiKit::CTextUI* fullNote = nullptr;
    };

    CMyString NameOf(const CMyString& code) const;
    // The name, or the code of a country the table does not name.
    CMyString ShownNameOf(const CMyString& code) const;
    // As many countries are chosen as a meeting takes.
    bool IsFull() const;
    void RebuildList();
    void ShowSelection();
    CSelectCountryItem* RowAt(int index) const;
    void Unbind();

    const std::map<CMyString, CMyString>& m_nameByCode;
    std::vector<CMyString> m_selected;
    std::vector<std::pair<CMyString, CMyString>> m_countries;
    bool m_tollFree = false;
    CMyString m_filter;
    ICountrySelectionDoneSink* m_sink = nullptr;
    Controls m_ui;
    bool m_filterAdded = false;
};
