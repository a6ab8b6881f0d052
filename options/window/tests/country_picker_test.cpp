// The dial-in country picker driven by real messages: the countries sorted in the collation of the
// interface language (and ordinally when that language has no locale or its locale cannot be made),
// checking and unchecking with the mouse and the keyboard, the last country kept, the filter, the
// chosen countries' text, and what Done, Return, Escape and the close box hand back.

#include "options/window/CountryCollation.h"
#include "options/window/SelectCountries.h"
#include "options/window/SelectCountryItem.h"
#include "options/window/ToolkitResources.h"
#include "options/window/UiLanguage.h"
#include "testing/MessagePump.h"
#include "testing/ToolkitKeys.h"
#include "testing/UiTestWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace UiKit;

namespace
{

// Interface languages the cases switch to: two French ones, German, and English.
constexpr LANGID kEnglish = 0x0409;
constexpr LANGID kFrench = 0x040C;
constexpr LANGID kGerman = 0x0407;
constexpr LANGID kSwissFrench = 0x100C;

// The sink's record: calls counts every report, while codes and tollFree hold only the latest one.
struct CDone
{
    int calls = 0;
    std::vector<std::wstring> codes;
    bool tollFree = false;
};

class CDoneSink : public ICountrySelectionDoneSink
{
public:
    // Clears the earlier codes before copying, so after several reports only the last selection
    // remains and calls still counts them all.
    void OnCountrySelectionDone(const std::vector<CMyString>& selectedCodes, bool includeTollFree) override
    {
        ++done.calls;
        done.codes.clear();
        for (const CMyString& code : selectedCodes)
            done.codes.push_back(code.GetString());
        done.tollFree = includeTollFree;
    }
    CDone done;
};

// Sets the interface language for one scope. On leaving, it resets the language and any forced
// collation-locale failure, so a case run in a loop does not carry its setting into the next.
class CLanguageScope
{
public:
    explicit CLanguageScope(LANGID language) { SetUiLanguageForTest(language); }
    ~CLanguageScope()
    {
        SetUiLanguageForTest(0);
        SetCollationLocaleFailureForTest(nullptr);
    }
    CLanguageScope(const CLanguageScope&) = delete;
    CLanguageScope& operator=(const CLanguageScope&) = delete;
};

std::vector<CMyString> Codes(std::initializer_list<const wchar_t*> codes)
{
    std::vector<CMyString> list;
    for (const wchar_t* code : codes)
        list.emplace_back(code);
    return list;
}

class CountryPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UseComponentToolkitResources();
        // Six named countries. "XX" is offered in allCountries but has no entry here, which gives
        // a row with an empty name.
        names = {{L"DE", L"Allemagne"}, {L"EG", L"\u00C9gypte"}, {L"ES", L"Espagne"}, {L"ZM", L"Zambie"},
                 {L"AT", L"Autriche"}, {L"EE", L"Estonie"}};
        // ES starts as the only chosen country, so its row starts locked, and toll-free starts on.
        info.selectedCountries = Codes({L"ES"});
        info.allCountries = Codes({L"ZM", L"ES", L"EG", L"DE", L"AT", L"EE", L"XX"});
        info.includedTollfree = 1;
        // The owner window is created and shown first, because Open creates the picker with it as
        // owner and centres it on it.
        ASSERT_NE(nullptr, owner.CreateShown(300, 200));
    }
    void TearDown() override { picker.reset(); }

    // Each call builds a fresh picker, replacing the one before. It is filled after Create and
    // painted at once, so its controls have positions before any click is sent.
    void Open()
    {
        picker = std::make_unique<CSelectCountries>(names, &sink);
        ASSERT_NE(nullptr, picker->Create(owner.GetHWND(), L"Dial-in Countries", kCountryPickerStyle, kCountryPickerExStyle));
        picker->SetData(info);
        picker->WndCenterOnOwner(owner.GetHWND());
        picker->WndShow(SW_SHOW);
        Paint();
    }
    // Forces a synchronous paint so the controls' rectangles are laid out. Click reads GetPos and
    // needs current coordinates.
    void Paint()
    {
        ::InvalidateRect(picker->GetHWND(), nullptr, FALSE);
        ::UpdateWindow(picker->GetHWND());
    }
    // Searches the rows in list order for the code and returns null when no row carries it.
    CSelectCountryItem* Row(const wchar_t* code)
    {
        CListUI* list = picker->GetList();
        for (int i = 0; i < list->GetCount(); ++i)
        {
            auto* row = static_cast<CSelectCountryItem*>(list->GetItemAt(i));
            if (row->GetCode() == code)
                return row;
        }
        return nullptr;
    }
    // Codes in list order. With visibleOnly set, rows hidden by the search filter are left out.
    std::vector<std::wstring> RowCodes(bool visibleOnly)
    {
        std::vector<std::wstring> codes;
        CListUI* list = picker->GetList();
        for (int i = 0; i < list->GetCount(); ++i)
            if (!visibleOnly || list->GetItemAt(i)->IsVisible())
                codes.push_back(static_cast<CSelectCountryItem*>(list->GetItemAt(i))->GetCode().GetString());
        return codes;
    }
    // Codes of the checked rows in list order, not in the order they were chosen.
    std::vector<std::wstring> Checked()
    {
        std::vector<std::wstring> codes;
        for (const std::wstring& code : RowCodes(false))
            if (Row(code.c_str())->GetCheckBox()->IsSelected())
                codes.push_back(code);
        return codes;
    }
    // Repaints, then sends a move, a button down and a button up at a point 8 pixels in from the
    // control's left edge and halfway down, as a real click arrives. Example: a box at left 10,
    // top 40, bottom 60 is clicked at (18, 50).
    void Click(CControlUI* control)
    {
        Paint();
        const RECT& pos = control->GetPos();
        const LPARAM at = MAKELPARAM(pos.left + 8, (pos.top + pos.bottom) / 2);
        picker->SendMessage(WM_MOUSEMOVE, 0, at);
        picker->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        picker->SendMessage(WM_LBUTTONUP, 0, at);
    }
    // As the window's message loop delivers a key: the managers' filters first, then the window.
    bool Key(WPARAM key)
    {
        // Returns what DeliverKey reports. The cases read true as the picker having taken the key,
        // so the key is not passed on as typed text.
        return testing_support::DeliverKey(picker->GetHWND(), key);
    }
    void Type(const std::wstring& text)
    {
        // One WM_CHAR per character, sent straight to the picker window rather than through the
        // key path Key uses.
        for (wchar_t ch : text)
            picker->SendMessage(WM_CHAR, ch, 1);
    }
    std::wstring SelectedText() { return picker->GetSelectedText()->GetText().GetData(); }
    bool Closed()
    {
        // Pumps messages for up to 2000 ms until the picker's window no longer exists, because
        // closing may finish only after messages are handled.
        return testing_support::PumpUntil([&] { return !picker->WndIsWindow(); }, 2000);
    }

    // Display scale held at 100 percent for the fixture, so the click points are worked out in
    // unscaled pixels.
    testing_support::CScaleGuard scale{100};
    testing_support::CUiTestWindow owner;
    // Code-to-name table handed to each new picker. A code without an entry shows an empty name.
    std::map<CMyString, CMyString> names;
    DialinCountryInfo info;
    CDoneSink sink;
    std::unique_ptr<CSelectCountries> picker;
};

} // namespace

TEST_F(CountryPickerTest, CountriesAreSortedInTheCollationOfTheInterfaceLanguage)
{
    struct Case
    {
        LANGID language;
        const wchar_t* failingLocale;
        std::vector<std::wstring> order;
    };
    // "\u00C9gypte" sorts among the E's in French and German collation, after "Z" by character codes;
    // a code missing from the table has an empty name and sorts first.
    const std::vector<std::wstring> collated = {L"XX", L"DE", L"AT", L"EG", L"ES", L"EE", L"ZM"};
    // English has no collation locale, and a French case whose locale is forced to fail falls back
    // to this character-code order as well.
    const std::vector<std::wstring> ordinal = {L"XX", L"DE", L"AT", L"ES", L"EE", L"ZM", L"EG"};
    const Case cases[] = {
        {kFrench, nullptr, collated},
        {kSwissFrench, nullptr, collated},
        {kGerman, nullptr, collated},
        {kEnglish, nullptr, ordinal},
        {kFrench, L"French_France", ordinal},
    };
    // Each case builds its own picker under its own language scope and destroys the window before
    // the next Open replaces the object.
    for (const Case& c : cases)
    {
        CLanguageScope language(c.language);
        SetCollationLocaleFailureForTest(c.failingLocale);
        Open();
        EXPECT_EQ(c.order, RowCodes(false)) << std::hex << c.language;
        picker->WndDestroy();
    }
}

TEST(CountryCollation, EachLanguageHasItsLocale)
{
    struct Case
    {
        LANGID language;
        const wchar_t* locale;
    };
    // The ids are given as numbers; the first is written in decimal, the rest in hexadecimal. A
    // null locale means no collation locale for that id.
    const Case cases[] = {
        {2052, L"Chinese_china"}, {0x0404, nullptr}, {0x040C, L"French_France"}, {0x0C0C, L"French_France"},
        {0x0407, L"German_Germany"}, {0x0410, L"Italian_Italy"}, {0x0C0A, L"Spanish_Spain"},
        {0x0411, L"Japanese_Japan"}, {0x0409, nullptr}, {0x0419, nullptr},
    };
    for (const Case& c : cases)
    {
        const LPCWSTR locale = CollationLocaleName(c.language);
        // A null on either side is compared as an empty text.
        EXPECT_EQ(std::wstring(c.locale ? c.locale : L""), std::wstring(locale ? locale : L"")) << std::hex << c.language;
    }
}

TEST_F(CountryPickerTest, CheckingAndUncheckingKeepsTheOrderOfChoiceAndTheLastCountry)
{
    CLanguageScope language(kEnglish);
    Open();
    EXPECT_EQ(std::vector<std::wstring>{L"ES"}, Checked());
    EXPECT_FALSE(Row(L"ES")->IsEnabled()) << "the only chosen country cannot be unchecked";
    EXPECT_TRUE(picker->GetTollFreeBox()->IsSelected());

    // After ZM and DE the choice order is ES, ZM, DE, and the selected text keeps that order
    // rather than the list order of DE, ES, ZM.
    Click(Row(L"ZM")->GetCheckBox());
    Click(Row(L"DE")->GetCheckBox());
    EXPECT_TRUE(Row(L"ES")->IsEnabled()) << "a second choice frees the first again";
    EXPECT_EQ(L"Espagne\r\nZambie\r\nAllemagne", SelectedText()) << "one name a line, in the order chosen";
    // Unchecking ES and then ZM leaves DE as the only choice, so DE's row locks.
    Click(Row(L"ES")->GetCheckBox());
    Click(Row(L"ZM")->GetCheckBox());
    EXPECT_EQ(L"Allemagne", SelectedText());
    EXPECT_FALSE(Row(L"DE")->IsEnabled());
    Click(Row(L"DE")->GetCheckBox());
    EXPECT_EQ(std::vector<std::wstring>{L"DE"}, Checked()) << "a click on the last country leaves it checked";

    // EG is added and toll-free turned off. Done then reports DE and EG with a false flag, once,
    // and the picker closes.
    Click(Row(L"EG")->GetCheckBox());
    Click(picker->GetTollFreeBox());
    Click(picker->GetDoneButton());
    EXPECT_EQ(1, sink.done.calls);
    EXPECT_EQ((std::vector<std::wstring>{L"DE", L"EG"}), sink.done.codes);
    EXPECT_FALSE(sink.done.tollFree);
    EXPECT_TRUE(Closed());
}

TEST_F(CountryPickerTest, TheSearchFiltersInAnyCase)
{
    CLanguageScope language(kEnglish);
    Open();
    picker->GetSearchEdit()->SetFocus();
    struct Step
    {
        const wchar_t* typed; // appended; null clears
        std::vector<std::wstring> visible;
    };
    // The filter matches names in any case, not codes. "E" keeps the rows whose name has an e,
    // which drops XX's empty name; "ES" keeps Espagne and Estonie; after clearing, "TON" matches
    // only Estonie; and "TONQ" matches nothing.
    const Step steps[] = {
        {L"E", {L"DE", L"AT", L"ES", L"EE", L"ZM", L"EG"}},
        {L"S", {L"ES", L"EE"}},
        {nullptr, {L"XX", L"DE", L"AT", L"ES", L"EE", L"ZM", L"EG"}},
        {L"TON", {L"EE"}},
        {L"Q", {}},
    };
    for (const Step& step : steps)
    {
        if (step.typed)
        {
            Type(step.typed);
        }
        else
        {
            // Clearing goes through the edit: select all, then Backspace through the key path, so
            // the list follows the edit's change.
            picker->GetSearchEdit()->SetSelAll();
            Key(VK_BACK);
        }
        EXPECT_EQ(step.visible, RowCodes(true)) << picker->GetSearchEdit()->GetText().GetData();
    }
    EXPECT_EQ(std::vector<std::wstring>{L"ES"}, Checked()) << "filtering changes no choice";
}

TEST_F(CountryPickerTest, KeysInTheSearchEditMoveAndToggleTheCurrentCountry)
{
    CLanguageScope language(kEnglish);
    Open();
    picker->GetSearchEdit()->SetFocus();
    CListUI* list = picker->GetList();
    // English list order is XX, DE, AT, ES, EE, ZM, EG. Up with no current row wraps to EG, and
    // Down from EG wraps to index 0, XX.
    Key(VK_UP);
    EXPECT_EQ(L"EG", std::wstring(RowCodes(false)[list->GetCurSel()])) << "up from nothing wraps to the last";
    Key(VK_DOWN);
    EXPECT_EQ(0, list->GetCurSel()) << "down from the last wraps to the first";
    // The next Down makes DE current. Space checks it, so DE and ES are checked in list order, and
    // Return unchecks it without reporting Done.
    Key(VK_DOWN);
    EXPECT_TRUE(Key(VK_SPACE)) << "the space toggles and is not typed";
    EXPECT_EQ((std::vector<std::wstring>{L"DE", L"ES"}), Checked());
    EXPECT_TRUE(Key(VK_RETURN));
    EXPECT_EQ(std::vector<std::wstring>{L"ES"}, Checked()) << "Return toggles the current country back";
    EXPECT_EQ(0, sink.done.calls);

    // Down passes over the disabled last choice.
    Key(VK_DOWN);
    // Down from DE lands on AT. The next Down passes over ES, disabled as the only choice, and
    // lands on EE.
    EXPECT_EQ(L"AT", std::wstring(RowCodes(false)[list->GetCurSel()]));
    Key(VK_DOWN);
    EXPECT_EQ(L"EE", std::wstring(RowCodes(false)[list->GetCurSel()]));
}

// Return and Space on the current country are the country's keys also when it is the last one chosen,
// which stays checked: the picker stays open and the search gets no blank.
TEST_F(CountryPickerTest, KeysOnTheLockedLastCountryLeaveItCheckedAndThePickerOpen)
{
    CLanguageScope language(kEnglish);
    Open();
    picker->GetSearchEdit()->SetFocus();
    CListUI* list = picker->GetList();
    // Down from nothing makes the first row current, and Space checks it. The click then unchecks
    // ES, so the current row becomes the only choice and locks.
    Key(VK_DOWN);
    const std::wstring current = RowCodes(false)[list->GetCurSel()];
    ASSERT_NE(L"ES", current);
    Key(VK_SPACE);
    Click(Row(L"ES")->GetCheckBox());
    // The click may have moved focus, so the search edit takes it back before the keys are sent.
    picker->GetSearchEdit()->SetFocus();
    ASSERT_EQ(std::vector<std::wstring>{current}, Checked());
    ASSERT_FALSE(Row(current.c_str())->IsEnabled());
    ASSERT_EQ(current, std::wstring(RowCodes(false)[list->GetCurSel()]))
        << "the locked country is the current one";

    // A key taken by the picker is neither translated into a typed character nor made a "dialogidok".
    for (const WPARAM key : {VK_SPACE, VK_RETURN})
    {
        EXPECT_TRUE(Key(key)) << key;
        EXPECT_EQ(std::vector<std::wstring>{current}, Checked()) << key;
    }
    // A short pump gives a close the chance to happen; the window must still exist afterwards.
    testing_support::PumpUntil([&] { return !picker->WndIsWindow(); }, 100);
    EXPECT_TRUE(picker->WndIsWindow()) << "Return did not end the picker";
    EXPECT_EQ(0, sink.done.calls);
}

TEST_F(CountryPickerTest, ReturnWithoutCurrentCountryIsDoneAndEscapeOrTheCloseBoxHandBackNothing)
{
    struct Case
    {
        const wchar_t* how;
        int doneCalls;
    };
    // Each case reopens the picker with ES as the only choice and no current row. Return reports
    // Done with ES; Escape and the close command report nothing; all three close the picker.
    const Case cases[] = {{L"return", 1}, {L"escape", 0}, {L"close box", 0}};
    CLanguageScope language(kEnglish);
    for (const Case& c : cases)
    {
        // Reset for each case so one case's count does not carry into the next.
        sink.done = CDone();
        Open();
        picker->GetSearchEdit()->SetFocus();
        const std::wstring how = c.how;
        if (how == L"return")
            Key(VK_RETURN);
        else if (how == L"escape")
            Key(VK_ESCAPE);
        else
            picker->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_TRUE(Closed()) << how;
        EXPECT_EQ(c.doneCalls, sink.done.calls) << how;
        if (c.doneCalls)
        {
            EXPECT_EQ((std::vector<std::wstring>{L"ES"}), sink.done.codes);
        }
        // The picker object lives on in the fixture after its window closes, but its control
        // accessors now give null.
        EXPECT_EQ(nullptr, picker->GetList()) << "the window's controls are forgotten with it";
    }
}

TEST_F(CountryPickerTest, FillingAgainShowsTheNewCountriesAndChoice)
{
    CLanguageScope language(kEnglish);
    Open();
    // Refills the open picker. The list is rebuilt in English order as DE, ZM, both rows are
    // checked and toll-free is off, while the selected text follows the order given: ZM, then DE.
    info.allCountries = Codes({L"ZM", L"DE"});
    info.selectedCountries = Codes({L"ZM", L"DE"});
    info.includedTollfree = 0;
    picker->SetData(info);
    EXPECT_EQ((std::vector<std::wstring>{L"DE", L"ZM"}), RowCodes(false));
    EXPECT_EQ((std::vector<std::wstring>{L"DE", L"ZM"}), Checked());
    EXPECT_EQ(L"Zambie\r\nAllemagne", SelectedText());
    EXPECT_FALSE(picker->GetTollFreeBox()->IsSelected());
}
