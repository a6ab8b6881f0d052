// Labels and text controls: attributes, sizing and painting.

#include "testing/UiTestWindow.h"
#include "uitoolkit/controls/LabelUI.h"
#include "uitoolkit/controls/StandardControls.h"
#include "uitoolkit/controls/TextUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace UiKit;
using testing_support::CDibPixels;
using testing_support::CRecordedNotify;
using testing_support::CUiTestWindow;

// Each case applies one attribute to a fresh label and checks that the "set" bits are on and the
// "clear" bits are off. When "set" is 0 only the clear check bites. "TRUE" enabling nothing shows
// that value comparison is case-sensitive, and in word lists the later word wins.
TEST(LabelAttributes, StyleWordsAndValues)
{
    testing_support::CScaleGuard guard(100);
    struct Case
    {
        const wchar_t* name;
        const wchar_t* value;
        UINT set;
        UINT clear;
    };
    const Case cases[] = {
        {L"align", L"center", DT_CENTER, DT_RIGHT},
        {L"align", L"right,center", DT_RIGHT, DT_CENTER}, // "right" is applied after "center"
        {L"align", L"center right", DT_RIGHT, DT_CENTER},
        {L"align", L"left", 0, DT_CENTER | DT_RIGHT},
        {L"align", L"singleline", DT_SINGLELINE, DT_WORDBREAK},
        {L"align", L"multiline", DT_WORDBREAK, DT_SINGLELINE},
        {L"valign", L"top", 0, DT_VCENTER | DT_BOTTOM},
        {L"valign", L"bottom", DT_BOTTOM, DT_VCENTER},
        {L"endellipsis", L"true", DT_END_ELLIPSIS, 0},
        {L"endellipsis", L"TRUE", 0, DT_END_ELLIPSIS},
        {L"noprefix", L"false", 0, DT_NOPREFIX},
        {L"editcontrol", L"true", DT_EDITCONTROL, 0},
        {L"pathellipsis", L"true", DT_PATH_ELLIPSIS, 0},
    };
    for (const Case& c : cases)
    {
        CLabelUI label;
        label.SetAttribute(c.name, c.value);
        EXPECT_EQ(c.set, label.GetTextStyle() & c.set) << c.name << L"=" << c.value;
        EXPECT_EQ(0u, label.GetTextStyle() & c.clear) << c.name << L"=" << c.value;
    }
    CLabelUI label;
    // A label with no attributes has exactly this style.
    EXPECT_EQ(UINT(DT_VCENTER | DT_NOPREFIX), label.GetTextStyle());
    // The disabled colour parses without a leading '#'. The padding is read as left, top, right,
    // bottom, which makes right 3.
    label.ApplyAttributeList(L"font=\"2\" textcolor=\"#FF112233\" disabledtextcolor=\"FF445566\" "
                             L"textpadding=\"1,2,3,4\" showhtml=\"true\" autowidth=\"true\"");
    EXPECT_EQ(2, label.GetFont());
    EXPECT_EQ(0xFF112233u, label.GetTextColor());
    EXPECT_EQ(0xFF445566u, label.GetDisabledTextColor());
    EXPECT_EQ(3, label.GetTextPadding().right);
    EXPECT_TRUE(label.IsShowHtml());
    EXPECT_TRUE(label.GetAutoWidth());
    EXPECT_EQ(std::wstring(L"LabelUI"), label.GetClass());
    EXPECT_EQ(&label, label.GetInterface(L"Label"));
}

// At scale 150, GetTextPadding(true) returns the scaled value (2 becomes 3 and 8 becomes 12),
// while the plain call returns the value as written.
TEST(LabelAttributes, PaddingIsStoredInPixels)
{
    testing_support::CScaleGuard guard(150);
    CLabelUI label;
    label.SetAttribute(L"textpadding", L"2,4,6,8");
    EXPECT_EQ(3, label.GetTextPadding(true).left);
    EXPECT_EQ(12, label.GetTextPadding(true).bottom);
    EXPECT_EQ(8, label.GetTextPadding().bottom);
}

TEST(LabelFactory, ElementNamesMakeTheirClasses)
{
    RegisterStandardControls();
    struct Case
    {
        const wchar_t* element;
        const wchar_t* cls;
    };
    const Case cases[] = {{L"Label", L"LabelUI"}, {L"Text", L"TextUI"}, {L"Button", L"ButtonUI"},
                          {L"Option", L"OptionUI"}, {L"CheckBox", L"OptionUI"}};
    for (const Case& c : cases)
    {
        CControlUI* control = CPaintManagerUI::CreateControl(c.element);
        ASSERT_NE(nullptr, control) << c.element;
        EXPECT_EQ(std::wstring(c.cls), control->GetClass());
        delete control;
    }
}

// Puts one white label with eight W's in the default font (-1) into a shown 200 x 40 window and
// paints it once. The first paint is what fixes an unset text colour.
class LabelWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        label = new CLabelUI;
        label->SetBkColor(0xFFFFFFFF);
        label->SetText(L"WWWWWWWW");
        label->SetFont(-1);
        ASSERT_NE(nullptr, window.CreateShown(200, 40));
        window.Attach(label);
        window.PaintNow();
    }

    int PixelsOf(CDibPixels& pixels, DWORD colour)
    {
        int count = 0;
        // The count compares exact 0x00RRGGBB values over the whole client, so callers must strip
        // the alpha byte from ARGB colours first.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                count += pixels.At(x, y) == colour ? 1 : 0;
        return count;
    }

    // The guard is declared first, so it is constructed before the window and destroyed after it.
    testing_support::CScaleGuard guard{100};
    CUiTestWindow window;
    CLabelUI* label = nullptr;
};

TEST_F(LabelWindowTest, UnsetColourTakesTheDefaultAndKeepsIt)
{
    // The first paint (in SetUp) took the manager's default font colour.
    const DWORD taken = window.Manager().GetDefaultFontColor();
    EXPECT_EQ(taken, label->GetTextColor());
    CDibPixels pixels(200, 40);
    testing_support::PrintClient(window, pixels);
    // The colour is masked to 24 bits because the DIB pixels hold no alpha.
    EXPECT_GT(PixelsOf(pixels, taken & 0xFFFFFF), 10);
    window.Manager().SetDefaultFontColor(0xFF0000FF);
    testing_support::PrintClient(window, pixels);
    // No pixels turn blue after the default changes, because the label keeps the colour it took on
    // the first paint.
    EXPECT_EQ(0, PixelsOf(pixels, 0x0000FF));
    EXPECT_EQ(taken, label->GetTextColor());
}

TEST_F(LabelWindowTest, DisabledPaintsInTheDisabledColour)
{
    label->SetTextColor(0xFFFF0000);
    label->SetDisabledTextColor(0xFF00FF00);
    CDibPixels pixels(200, 40);
    testing_support::PrintClient(window, pixels);
    EXPECT_GT(PixelsOf(pixels, 0xFF0000), 10);
    label->SetEnabled(false);
    testing_support::PrintClient(window, pixels);
    EXPECT_EQ(0, PixelsOf(pixels, 0xFF0000));
    // Once disabled, none of the enabled colour remains, so the whole text is drawn in the
    // disabled colour.
    EXPECT_GT(PixelsOf(pixels, 0x00FF00), 10);
}

// With auto width the fixed width tracks the text length. Once markup is shown, the width stays at
// its last value and longer text leaves it unchanged.
TEST_F(LabelWindowTest, AutoWidthFollowsTheTextUnlessMarkedUp)
{
    label->SetAutoWidth(true);
    const int wide = label->GetFixedWidth(true);
    EXPECT_GT(wide, 20);
    label->SetText(L"W");
    EXPECT_LT(label->GetFixedWidth(true), wide);
    label->SetShowHtml(true);
    const int kept = label->GetFixedWidth(true);
    label->SetText(L"WWWWWWWWWWWW");
    EXPECT_EQ(kept, label->GetFixedWidth(true));
}

TEST_F(LabelWindowTest, HeightIsTheFontPlusAMargin)
{
    const int fontHeight = window.Manager().GetFontInfo(-1)->tm.tmHeight;
    // With no fixed height the estimate is the font height plus 4, and a fixed height replaces it.
    EXPECT_EQ(fontHeight + 4, label->EstimateSize(SIZE{200, 40}).cy);
    label->SetFixedHeight(30);
    EXPECT_EQ(30, label->EstimateSize(SIZE{200, 40}).cy);
}

// A text control without links starts with only word breaking, left padding 2, and neither tab
// stop nor cursor flags. Link lookups out of range, including -1, return null. It answers to both
// the "Text" and "Label" interface names.
TEST(TextControl, NoLinksNoTabStopAndWrappingDefaults)
{
    testing_support::CScaleGuard guard(100);
    CTextUI text;
    EXPECT_EQ(UINT(DT_WORDBREAK), text.GetTextStyle());
    EXPECT_EQ(2, text.GetTextPadding().left);
    EXPECT_EQ(0u, text.GetControlFlags() & (CTRLFLAG_TABSTOP | CTRLFLAG_SETCURSOR));
    EXPECT_EQ(0, text.GetLinkItemCount());
    EXPECT_EQ(nullptr, text.GetLinkContent(0));
    EXPECT_EQ(nullptr, text.GetLinkContent(-1));
    EXPECT_EQ(&text, text.GetInterface(L"Text"));
    EXPECT_EQ(&text, text.GetInterface(L"Label"));
}

namespace
{
LPARAM At(const POINT& pt)
{
    // MAKELPARAM packs each coordinate into 16 bits, which suits the small positive client points
    // used here.
    return MAKELPARAM(pt.x, pt.y);
}

POINT Centre(const RECT& rc)
{
    // The division rounds down, so the point stays inside even one-pixel-wide rectangles.
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// A marked-up text control with two links, 300 x 40, as the window's root.
class TextLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        text = new CTextUI;
        text->ApplyAttributeList(L"showhtml=\"true\" bkcolor=\"#FFFFFFFF\" textcolor=\"#FF000000\"");
        // In {a data}text{/a} the data part comes back from GetLinkContent and the text part is
        // what gets painted.
        text->SetText(L"go {a first}here{/a} or {a second}there{/a}");
        ASSERT_NE(nullptr, window.CreateShown(300, 40));
        window.Attach(text);
        window.PaintNow();
        // Notifications from building and painting are dropped, so each test sees only those it
        // causes.
        window.Notifications().clear();
    }

    std::vector<CRecordedNotify> Links()
    {
        std::vector<CRecordedNotify> links;
        for (const auto& n : window.Notifications())
            if (n.type == L"link")
                links.push_back(n);
        return links;
    }

    void Click(POINT pt)
    {
        // The move comes before the press, in the same order a real mouse sends them.
        window.SendMessage(WM_MOUSEMOVE, 0, At(pt));
        window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(pt));
        window.SendMessage(WM_LBUTTONUP, 0, At(pt));
    }

    testing_support::CScaleGuard guard{100};
    CUiTestWindow window;
    CTextUI* text = nullptr;
};
} // namespace

// The paint records each link's data and rectangle in text order. Having links makes the control a
// tab stop that sets the cursor, and disabling it clears both flags.
TEST_F(TextLinkTest, APaintRecordsTheLinksAndMakesATabStop)
{
    ASSERT_EQ(2, text->GetLinkItemCount());
    EXPECT_EQ(std::wstring(L"first"), std::wstring(text->GetLinkContent(0)->GetData()));
    EXPECT_EQ(std::wstring(L"second"), std::wstring(text->GetLinkContent(1)->GetData()));
    const RECT first = *text->GetLinkRect(0);
    const RECT second = *text->GetLinkRect(1);
    EXPECT_LT(first.right, second.left) << "the links lie in text order";
    EXPECT_GT(first.right - first.left, 5);
    EXPECT_EQ(UINT(CTRLFLAG_TABSTOP | CTRLFLAG_SETCURSOR),
              text->GetControlFlags() & (CTRLFLAG_TABSTOP | CTRLFLAG_SETCURSOR));
    text->SetEnabled(false);
    EXPECT_EQ(0u, text->GetControlFlags() & (CTRLFLAG_TABSTOP | CTRLFLAG_SETCURSOR));
}

// Each link notification carries the link's index in wParam and the text control as sender. The
// links are clicked in reverse order so the indices show they follow the clicks, and (2, 2) lies
// on the plain word before the first link.
TEST_F(TextLinkTest, ClicksOnLinksReportTheirIndex)
{
    Click(Centre(*text->GetLinkRect(1)));
    Click(Centre(*text->GetLinkRect(0)));
    Click(POINT{2, 2}); // no link there
    const auto links = Links();
    ASSERT_EQ(2u, links.size());
    EXPECT_EQ(1u, links[0].wParam);
    EXPECT_EQ(0u, links[1].wParam);
    EXPECT_EQ(text, links[0].sender);

    text->SetEnabled(false);
    // A repaint after disabling comes before the clicks, and the click is then expected to raise
    // no notification.
    window.PaintNow();
    window.Notifications().clear();
    Click(Centre(*text->GetLinkRect(0)));
    EXPECT_TRUE(Links().empty()) << "a disabled text reports no link";
}

TEST_F(TextLinkTest, HoverRepaintsOnlyWhenTheLinkUnderTheMouseChanges)
{
    const POINT overFirst = Centre(*text->GetLinkRect(0));
    auto movedAndInvalidated = [this](POINT pt) {
        ::ValidateRect(window, nullptr);
        window.SendMessage(WM_MOUSEMOVE, 0, At(pt));
        return ::GetUpdateRect(window, nullptr, FALSE) != FALSE;
    };
    EXPECT_TRUE(movedAndInvalidated(overFirst));
    // Moving within the same link does not repaint. Moving to the other link or off all links
    // does.
    EXPECT_FALSE(movedAndInvalidated(POINT{overFirst.x + 1, overFirst.y}));
    EXPECT_TRUE(movedAndInvalidated(Centre(*text->GetLinkRect(1))));
    EXPECT_TRUE(movedAndInvalidated(POINT{2, 2}));
}

// Return and Space each report link 0 on the focused control, and other keys report nothing, so
// exactly two notifications arrive.
TEST_F(TextLinkTest, ReturnOrSpaceOnTheFocusedTextReportsTheFirstLink)
{
    text->SetFocus();
    window.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    window.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    window.SendMessage(WM_KEYDOWN, 'A', 0);
    const auto links = Links();
    ASSERT_EQ(2u, links.size());
    EXPECT_EQ(0u, links[0].wParam);
    EXPECT_EQ(0u, links[1].wParam);
}

TEST_F(TextLinkTest, OnlyTwentyEightLinksAreKept)
{
    std::wstring markup;
    // This builds 30 one-letter links named l0 to l29. The control keeps the first 28, so l27 is
    // the last one stored and index 28 is null.
    for (int i = 0; i < 30; ++i)
        markup += L"{a l" + std::to_wstring(i) + L"}x{/a} ";
    text->SetFixedHeight(40);
    text->SetText(markup.c_str());
    window.PaintNow();
    EXPECT_EQ(CTextUI::kMaxLinks, text->GetLinkItemCount());
    EXPECT_EQ(std::wstring(L"l27"), std::wstring(text->GetLinkContent(27)->GetData()));
    EXPECT_EQ(nullptr, text->GetLinkContent(28));
}
