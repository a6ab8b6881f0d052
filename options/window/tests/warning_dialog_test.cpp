// The warning dialog: what it shows for the duration warning and for any other warning, the answers
// of its buttons and of the system close with what each stores as the warning's switch, its link (only
// web pages and mail addresses are opened) and the escaping of profile texts in its markup.

#include "options/window/MarkupText.h"
#include "options/window/WarningDialog.h"
#include "options/window/tests/ModalTestSupport.h"
#include "options/window/tests/OptionsTestSupport.h"
#include "records/WarningSwitch.h"
#include "testing/UiTestWindow.h"
#include "uitoolkit/controls/LinkOpener.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace options_testing;
using namespace UiKit;

namespace
{

// A function-local static, so RecordLink, a plain function pointer with no capture, can reach the
// list.
std::vector<std::wstring>& OpenedLinks()
{
    static std::vector<std::wstring> links;
    return links;
}

// Stands in for the link opener and only records each link it is asked to open.
bool RecordLink(const wchar_t* link)
{
    OpenedLinks().push_back(link);
    return true;
}

// Installs the recorder and empties the list for the life of one fixture, then removes the opener;
// copying is deleted so only one object resets it.
class CLinkRecorder
{
public:
    CLinkRecorder()
    {
        SetLinkOpener(&RecordLink);
        OpenedLinks().clear();
    }
    ~CLinkRecorder() { SetLinkOpener(nullptr); }
    CLinkRecorder(const CLinkRecorder&) = delete;
    CLinkRecorder& operator=(const CLinkRecorder&) = delete;
};

// Puts a profile in place whose configuration holds an upgradeInfo object with these four keys.
void UseUpgradeInfo(int showLink, const char* link, const char* contactName, const char* contactEmail)
{
    ProfileSetup profile;
    Json::Value info;
    info["isShowUpgradeLink"] = showLink;
    info["upgradeLink"] = link;
    info["contactName"] = contactName;
    info["contactEmail"] = contactEmail;
    profile.config["upgradeInfo"] = info;
    UseProfile(profile);
}

CControlUI* Find(CUiWarningWithNotShowAgain& dialog, const wchar_t* name)
{
    return dialog.GetPaintManager().FindControl(name);
}

bool Shown(CUiWarningWithNotShowAgain& dialog, const wchar_t* name)
{
    CControlUI* control = Find(dialog, name);
    return control && control->IsVisible();
}

// Each test starts with the upgrade link shown and no contact, and TearDown puts a default profile
// back. The members are built in declaration order: the environment first, then the link recorder.
class WarningDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { UseUpgradeInfo(1, "https://example.com/upgrade", "", ""); }
    void TearDown() override { UseProfile(ProfileSetup()); }

    COptionsEnvironment m_environment;
    CLinkRecorder m_links;
};

TEST_F(WarningDialogTest, TheDurationWarningShowsItsTextLinkAndBackButton)
{
    CUiWarningWithNotShowAgain dialog(kDurationWarning);
    ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
    EXPECT_FALSE(Shown(dialog, L"lb_warning"));
    EXPECT_TRUE(Shown(dialog, L"lb_durationWarning"));
    EXPECT_TRUE(Shown(dialog, L"btn_back"));
    EXPECT_TRUE(Shown(dialog, L"btn_ok"));
    const std::wstring text = Find(dialog, L"lb_durationWarning")->GetText().GetData();
    EXPECT_EQ(L"{f 2}{b}Meetings with three or more participants end after 40 minutes.{/b}{n}"
              L"Your account limits meetings to 40 minutes.  {a https://example.com/upgrade}Upgrade now{/a}{/f}",
              text);
    // The general warning label is collapsed to no height as well as hidden, so it takes no room
    // above the duration text.
    EXPECT_EQ(0, Find(dialog, L"lb_warning")->GetFixedHeight());
    EXPECT_FALSE(static_cast<COptionUI*>(Find(dialog, L"chk_notshowagain"))->IsSelected());

    // Zero-filled, so the caption reads empty if GetWindowTextW copies nothing.
    wchar_t caption[100] = {};
    ::GetWindowTextW(dialog.GetHWND(), caption, 100);
    EXPECT_STREQ(L"Orvantel Meetings for Outlook", caption);
}

// A contact's name as long as the service gives it: the text takes every line it needs, the dialog
// grows by as much and its buttons stay in view.
TEST_F(WarningDialogTest, TheDialogGrowsForTheLongestContactsName)
{
    // Forces a paint so the layout is final, then briefly clears the label's fixed height to
    // measure the height its text needs at the same width, and puts the height back. It returns
    // the client area's bottom as the dialog's height.
    auto measure = [](CUiWarningWithNotShowAgain& dialog) {
        ::RedrawWindow(dialog.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        CControlUI* text = Find(dialog, L"lb_durationWarning");
        const RECT pos = text->GetPos();
        const int height = text->GetFixedHeight(true);
        text->SetFixedHeight(0, true);
        const int needed = text->EstimateSize(SIZE{pos.right - pos.left, 0}).cy;
        text->SetFixedHeight(height, true);
        RECT client = {};
        ::GetClientRect(dialog.GetHWND(), &client);
        const RECT ok = Find(dialog, L"btn_ok")->GetPos();
        EXPECT_LE(needed, pos.bottom - pos.top) << "every line of the text shows";
        EXPECT_LE(ok.bottom, client.bottom) << "OK in view";
        return client.bottom;
    };
    int shortHeight = 0;
    {
        CUiWarningWithNotShowAgain dialog(kDurationWarning);
        ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
        shortHeight = measure(dialog);
    }
    std::string words;
    // Builds "Name0 Name1 …" until it holds at least 256 characters; it is then cut to exactly
    // 256.
    for (int i = 0; words.size() < 256; ++i)
        words += "Name" + std::to_string(i) + " ";
    UseUpgradeInfo(0, "", words.substr(0, 256).c_str(), "contact@example.com");
    CUiWarningWithNotShowAgain dialog(kDurationWarning);
    ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
    EXPECT_GT(measure(dialog), shortHeight) << "the dialog grew";
}

TEST_F(WarningDialogTest, AnyOtherWarningShowsItsStringWithoutBack)
{
    // The warning is switched off first, so the dialog must show its box already checked.
    SetWarningEnabled(137, false);
    CUiWarningWithNotShowAgain dialog(137);
    ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
    EXPECT_TRUE(Shown(dialog, L"lb_warning"));
    EXPECT_FALSE(Shown(dialog, L"lb_durationWarning"));
    EXPECT_FALSE(Shown(dialog, L"btn_back"));
    EXPECT_EQ(L"You cannot schedule meetings for this user.",
              std::wstring(Find(dialog, L"lb_warning")->GetText().GetData()));
    EXPECT_TRUE(static_cast<COptionUI*>(Find(dialog, L"chk_notshowagain"))->IsSelected())
        << "a warning that is off shows its box checked";
}

TEST_F(WarningDialogTest, ContactNamesAndAddressesCannotAddMarkup)
{
    // A contact name carrying link markup: the only link found must be the mail address, which
    // shows that the name's braces were drawn as text.
    UseUpgradeInfo(0, "", "Sales {a file:///c:/evil.exe}here{/a}", "sales@example.com");
    CUiWarningWithNotShowAgain dialog(kDurationWarning);
    ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
    auto* text = static_cast<CTextUI*>(Find(dialog, L"lb_durationWarning"));
    ::InvalidateRect(dialog.GetHWND(), nullptr, FALSE);
    ::UpdateWindow(dialog.GetHWND());
    ASSERT_EQ(1, text->GetLinkItemCount());
    EXPECT_STREQ(L"mailto:sales@example.com", text->GetLinkContent(0)->GetData());

    // Sends the link notification the label would raise when clicked, so the recorder sees what
    // would be opened.
    dialog.GetPaintManager().SendNotify(text, L"link");
    ASSERT_EQ(1u, OpenedLinks().size());
    EXPECT_EQ(L"mailto:sales@example.com", OpenedLinks()[0]);
}

TEST_F(WarningDialogTest, OnlyWebPagesAndMailAddressesOfTheProfileAreOpened)
{
    struct Case
    {
        const char* link;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.com/upgrade", true},
        {"file:///c:/windows/system32/calc.exe", false},
        {"C:\\Windows\\notepad.exe", false},
        {"javascript:alert(1)", false},
    };
    for (const Case& c : cases)
    {
        UseUpgradeInfo(1, c.link, "", "");
        CUiWarningWithNotShowAgain dialog(kDurationWarning);
        ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
        ::InvalidateRect(dialog.GetHWND(), nullptr, FALSE);
        ::UpdateWindow(dialog.GetHWND());
        // Cleared for each case, so the count covers only this dialog's link.
        OpenedLinks().clear();
        dialog.GetPaintManager().SendNotify(Find(dialog, L"lb_durationWarning"), L"link");
        EXPECT_EQ(c.opened ? 1u : 0u, OpenedLinks().size()) << c.link;
    }
}

TEST(MarkupTextTest, BracesAndAngleBracketsAreDrawnAsThemselves)
{
    // Each brace is wrapped in angle brackets and each angle bracket in braces; for link targets,
    // space, braces and angle brackets are percent-encoded instead.
    EXPECT_EQ(L"a<{>b<}>c{<}d{>}e", std::wstring(EscapeMarkupText(CMyString(L"a{b}c<d>e")).GetString()));
    EXPECT_EQ(L"plain", std::wstring(EscapeMarkupText(CMyString(L"plain")).GetString()));
    EXPECT_EQ(L"https://x.com/a%20b%7Dc%7B%3C%3E", std::wstring(EscapeLinkTarget(CMyString(L"https://x.com/a b}c{<>")).GetString()));
}

// result is what ShowModal must return, and stored is the value expected in the warning's registry
// value.
struct ModalCase
{
    const char* name;
    bool check;
    const char* press; // "btn_ok", "btn_back" or "close"
    int result;
    int stored; // -1: nothing stored
};

TEST_F(WarningDialogTest, ButtonsAnswerAndStoreTheBoxCloseStoresNothing)
{
    const ModalCase cases[] = {
        {"OK, box unchecked", false, "btn_ok", 1, 1},
        {"OK, box checked", true, "btn_ok", 1, 0},
        {"Back, box checked", true, "btn_back", 2, 0},
        {"system close", true, "close", 0, -1},
    };
    for (const ModalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Deleted first, so any value read afterwards was written by this press alone.
        RegDeleteValueView(HKEY_CURRENT_USER, kPluginKey, L"warning_151");
        CUiWarningWithNotShowAgain dialog(kDurationWarning);
        CWhileModal answer(L"UiWarningWithNotShowAgain", [&](HWND window) {
            if (c.check)
                ClickAt(window, Find(dialog, L"chk_notshowagain"));
            if (std::string(c.press) == "close")
                ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
            else
                ClickAt(window, Find(dialog, std::wstring(c.press, c.press + strlen(c.press)).c_str()));
        });
        EXPECT_EQ(c.result, dialog.ShowModal());
        // Preset to 99, so a read that does not write the value cannot pass for 0 or 1.
        DWORD stored = 99;
        const bool exists = RegGetDWORD(HKEY_CURRENT_USER, kPluginKey, L"warning_151", &stored);
        if (c.stored < 0)
        {
            EXPECT_FALSE(exists);
        }
        else
        {
            EXPECT_TRUE(exists);
            EXPECT_EQ(static_cast<DWORD>(c.stored), stored);
        }
        // The warning counts as on both when 1 was stored and when nothing was stored; only a
        // stored 0 turns it off.
        EXPECT_EQ(c.stored != 0, CUiWarningWithNotShowAgain::IsWarningEnabled(kDurationWarning));
    }
}

} // namespace
