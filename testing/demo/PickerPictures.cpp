/*
 * Paints two of the options window's pickers and writes their pictures through the caller's
 * writeClient, printing whether each was written. ShowPickers switches to the component toolkit's
 * resources, then builds the people picker from the inline layout in a test window, fills it,
 * chooses two people, types "an" and moves down once in its search popup before picturing the
 * window and the popup. The country picker is then filled from the country table, pictured and
 * destroyed. A hold of 0 means 300 ms of message pumping before each picture.
 */
#include "testing/demo/PickerPictures.h"

#include "options/window/BuddySelectBoxUI.h"
#include "options/window/BuddySelectHandler.h"
#include "options/window/CountryTable.h"
#include "options/window/SearchResultsWnd.h"
#include "options/window/SelectCountries.h"
#include "options/window/ToolkitResources.h"
#include "scheduler/GlobalInfo.h"
#include "testing/MessagePump.h"
#include "testing/UiTestWindow.h"

#include <cstdio>
#include <map>
#include <memory>

namespace
{

// ShowPeoplePicker looks up the names "picker" and "holder" with FindControl; without a "picker"
// it returns before taking any picture.
constexpr wchar_t kPickerLayout[] =
    L"<Window><VerticalLayout inset=\"16,12,16,12\" bkcolor=\"#FFFFFFFF\" childpadding=\"6\">"
    L"<Label text=\"Alternative hosts:\" height=\"22\" textcolor=\"#FF333333\" />"
    L"<HorizontalLayout name=\"holder\" height=\"28\" bkcolor=\"#FFFFFFFF\" bordersize=\"1\" bordercolor=\"#FFC4C8CF\">"
    L"<BuddySelectBox name=\"picker\" inset=\"2,2,2,2\" elementheight=\"20\" elementpadding=\"2,2,0,2\""
    L" elementtextpadding=\"8,0,8,0\" richeditinset=\"4,4,4,4\" richedittextcolor=\"#FF333333\" />"
    L"</HorizontalLayout><Control /></VerticalLayout></Window>";

class CPickerControls : public UiKit::IDialogBuilderCallback
{
public:
    // The dialog builder asks this for each element class it does not know, so the BuddySelectBox
    // element in the layout is made by CreatePeoplePickerControl.
    UiKit::CControlUI* CreateControl(LPCWSTR pstrClass) override { return CreatePeoplePickerControl(pstrClass); }
};

// Runs the windows' messages for that long.
void Pump(DWORD milliseconds)
{
    // The predicate never holds, so PumpUntil runs messages for the whole time given.
    testing_support::PumpUntil([] { return false; }, milliseconds);
}

BuddyInfo Person(const wchar_t* name, const wchar_t* email)
{
    BuddyInfo info;
    info.displayName = name;
    info.email = email;
    return info;
}

void Report(const wchar_t* name, bool written)
{
    wprintf(L"%ls: %ls\n", name, written ? L"written" : L"not written");
}

void ShowPeoplePicker(const std::wstring& folder, DWORD hold, WriteClientPicture writeClient)
{
    testing_support::CUiTestWindow window;
    CPickerControls controls;
    if (!window.CreateShown(460, 150))
        return;
    // SWP_NOSIZE keeps the 460 by 150 client size from CreateShown; only the position changes.
    SetWindowPos(window.GetHWND(), nullptr, 80, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    UiKit::CDialogBuilder builder;
    window.Attach(builder.Create(UiKit::STRINGorID(kPickerLayout), nullptr, &controls, &window.Manager()));
    auto* picker = dynamic_cast<CBuddySelectBoxUI*>(window.Manager().FindControl(L"picker"));
    if (!picker)
        return;
    picker->SetAutoHeightHolder(window.Manager().FindControl(L"holder"));
    picker->SetEditPromptText(L"Enter names or e-mail addresses");
    CBuddySelectHandler handler(&window.Manager(), &controls);
    handler.AttachSelectBox(picker);
    // The last person has no display name, so the list also holds an entry made of an address
    // alone.
    handler.SetBuddies({Person(L"Ann Lee", L"ann.lee@example.com"), Person(L"Joanna Berg", L"jberg@example.com"),
                        Person(L"Morgan Lee", L"morgan@example.com"), Person(L"Hannah Stone", L"hannah@example.org"),
                        Person(L"Sam Ortiz", L"sam@example.com"), Person(L"", L"anna@sample.org")});
    handler.SetVisibleRows(kBuddyPopupVisibleRows);
    window.PaintNow();
    // Chosen by e-mail address, these two become the box's chosen people before anything is typed.
    handler.OnBuddyChosen(CMyString(L"morgan@example.com"), picker);
    handler.OnBuddyChosen(CMyString(L"sam@example.com"), picker);
    picker->GetEdit()->SetFocus();
    // Each character goes as WM_CHAR; whether a search popup opens depends on the handler, so
    // every later use of GetPopup checks it for null.
    for (const wchar_t* c = L"an"; *c; ++c)
        window.SendMessage(WM_CHAR, *c, 1);
    if (handler.GetPopup())
        handler.GetPopup()->HandleKey(VK_DOWN);
    Pump(hold ? hold : 300);
    Report(L"people_picker", writeClient(window.GetHWND(), folder + L"\\people_picker.bmp"));
    if (handler.GetPopup())
        Report(L"people_search_popup", writeClient(handler.GetPopup()->GetHWND(), folder + L"\\people_search_popup.bmp"));
    // The popup is hidden and messages run briefly before the test window goes out of scope.
    handler.HidePopup();
    Pump(50);
}

void ShowCountryPicker(const std::wstring& folder, DWORD hold, WriteClientPicture writeClient)
{
    std::map<CMyString, CMyString> nameByCode;
    std::map<CMyString, CMyString> codeByName;
    ReadCountryTable(GetGlobalInfo().LoadText(kCountryTableId, "JSON"), nameByCode, codeByName);
    DialinCountryInfo info;
    // Austria is chosen for the meeting, but the account no longer offers it.
    for (const auto& country : nameByCode)
    {
        if (country.first != CMyString(L"AT"))
            info.allCountries.push_back(country.first);
    }
    info.selectedCountries = {CMyString(L"US"), CMyString(L"DE"), CMyString(L"AT")};
    info.includedTollfree = 1;
    CSelectCountries picker(nameByCode, nullptr);
    if (!picker.Create(nullptr, GetResourceString(kCountryPickerTitleStringId).GetString(), kCountryPickerStyle,
                       kCountryPickerExStyle))
        return;
    picker.SetData(info);
    picker.WndCenterOnOwner(nullptr);
    picker.WndShow(SW_SHOW);
    Pump(hold ? hold : 300);
    Report(L"country_picker", writeClient(picker.GetHWND(), folder + L"\\country_picker.bmp"));
    picker.WndDestroy();
}

} // namespace

void ShowPickers(const std::wstring& folder, DWORD hold, WriteClientPicture writeClient)
{
    // This comes first so that both pickers, built below, load their layouts and strings from the
    // component toolkit's resources.
    UseComponentToolkitResources();
    ShowPeoplePicker(folder, hold, writeClient);
    ShowCountryPicker(folder, hold, writeClient);
}
