// Labels and text controls: attributes, sizing and painting.

#include "testing/UiTestWindow.h"
#include "uitoolkit/controls/LabelUI.h"
#include "uitoolkit/controls/StandardControls.h"
#include "uitoolkit/controls/TextUI.h"

#include <gtest/gtest.h>

#include <string>

using namespace UiKit;
using testing_support::CDibPixels;
using testing_support::CUiTestWindow;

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
    EXPECT_EQ(UINT(DT_VCENTER | DT_NOPREFIX), label.GetTextStyle());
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
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                count += pixels.At(x, y) == colour ? 1 : 0;
        return count;
    }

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
    EXPECT_GT(PixelsOf(pixels, taken & 0xFFFFFF), 10);
    window.Manager().SetDefaultFontColor(0xFF0000FF);
    testing_support::PrintClient(window, pixels);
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
    EXPECT_GT(PixelsOf(pixels, 0x00FF00), 10);
}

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
    EXPECT_EQ(fontHeight + 4, label->EstimateSize(SIZE{200, 40}).cy);
    label->SetFixedHeight(30);
    EXPECT_EQ(30, label->EstimateSize(SIZE{200, 40}).cy);
}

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
