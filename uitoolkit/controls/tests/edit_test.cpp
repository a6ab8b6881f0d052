// The edit over its native window: focus, typing, selection, clipboard, undo, limits, read-only and
// password modes, notifications and painting. The meeting-number edit's tests live beside it, with the
// options window's controls.

#include "support/Clipboard.h"
#include "testing/NativeEditInput.h"
#include "testing/PaintedPixels.h"
#include "testing/UiTestWindow.h"
#include "uitoolkit/controls/EditLimit.h"
#include "uitoolkit/controls/EditUI.h"
#include "uitoolkit/controls/StandardControls.h"
#include "uitoolkit/core/StackLayouts.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

using namespace UiKit;
using testing_support::CUiTestWindow;

namespace
{

// The client size of the test window; SetUp creates the window at this size and the pixel helpers
// read back the same width and height.
const int kWidth = 240;
const int kHeight = 120;

// Each test starts with a white vertical layout that holds two 30-pixel-high edits inside a shown
// window, painted once. The second edit, other, gives the tests a place to move the focus away to
// and back from.
class EditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The root and both edits are handed to the window through Attach and never deleted by the
        // test.
        auto* root = new CVerticalLayoutUI;
        root->SetBkColor(0xFFFFFFFF);
        edit = new CEditUI;
        edit->SetFixedHeight(30);
        edit->SetName(L"edit");
        other = new CEditUI;
        other->SetFixedHeight(30);
        root->Add(edit);
        root->Add(other);
        // An ASSERT here ends SetUp on failure, so Attach and PaintNow only run on a window that
        // was actually created.
        ASSERT_NE(nullptr, window.CreateShown(kWidth, kHeight));
        window.Attach(root);
        window.PaintNow();
    }

    HWND Focus(CNativeEditUI* control) { return testing_support::FocusNativeEdit(control); }
    static void Type(HWND hWnd, const std::wstring& keys) { testing_support::TypeChars(hWnd, keys); }
    static std::pair<int, int> Selection(HWND hWnd) { return testing_support::EditSelection(hWnd); }

    // InkIn counts the painted pixels inside rc on the kWidth by kHeight client; the password test
    // compares these counts between texts.
    int InkIn(const RECT& rc) { return testing_support::InkIn(window, kWidth, kHeight, rc); }
    // Pixels of exactly the prompt's grey.
    int GreyIn(const RECT& rc) { return testing_support::ColourIn(window, kWidth, kHeight, rc, 0x808080); }

    // Held for the whole fixture at scale 100, so pixel sizes such as the text padding are
    // compared unscaled.
    testing_support::CScaleGuard guard{100};
    CUiTestWindow window;
    // Plain pointers into the tree built in SetUp, kept so tests can reach both edits directly.
    CEditUI* edit = nullptr;
    CEditUI* other = nullptr;
};

} // namespace

// Works on a lone edit that is never put in a window: its class name, the interfaces it answers
// to, its default flags, background and padding, then the value each markup attribute sets.
TEST(EditAttributes, VocabularyFlagsAndSizes)
{
    testing_support::CScaleGuard guard(100);
    CEditUI edit;
    EXPECT_EQ(std::wstring(L"EditUI"), edit.GetClass());
    EXPECT_EQ(&edit, edit.GetInterface(L"Edit"));
    EXPECT_EQ(&edit, edit.GetInterface(L"Label"));
    EXPECT_EQ(nullptr, edit.GetInterface(L"MeetingNumberEdit"));
    // The flags are compared as one value; disabling the edit further down brings them to 0.
    EXPECT_EQ(19u, edit.GetControlFlags());
    EXPECT_EQ(0xFFFFFFFFu, edit.GetBkColor());
    EXPECT_EQ(4, edit.GetTextPadding().left);
    EXPECT_EQ(3, edit.GetTextPadding().bottom);
    // A single attribute string sets every option at once; normalimage is passed in but nothing
    // here reads it back.
    edit.ApplyAttributeList(L"readonly=\"true\" numberonly=\"true\" password=\"true\" maxchar=\"20\" "
                            L"nativebkcolor=\"#FFFFFF00\" prompttext=\"Name\" validchars=\"0123456789\" "
                            L"showprompttextwhenfocus=\"true\" normalimage=\"n.png\"");
    EXPECT_TRUE(edit.IsReadOnly());
    EXPECT_TRUE(edit.IsNumberOnly());
    // numberonly shows up as ES_NUMBER in the style kept for the native window, and turning it off
    // clears the style to 0.
    EXPECT_EQ(UINT(ES_NUMBER), edit.GetWindowStyls());
    EXPECT_TRUE(edit.IsPasswordMode());
    EXPECT_EQ(L'*', edit.GetPasswordChar());
    EXPECT_EQ(20u, edit.GetMaxChar());
    EXPECT_EQ(0xFFFFFF00u, edit.GetNativeEditBkColor());
    EXPECT_EQ(std::wstring(L"Name"), edit.GetPromptText().GetData());
    EXPECT_EQ(std::wstring(L"0123456789"), edit.GetValidChars().GetData());
    EXPECT_TRUE(edit.IsShowPromptTextWhenFocus());
    // AreAllValid tests each character against the validchars list: "123" passes, and "12a" fails
    // on the 'a'.
    EXPECT_TRUE(edit.AreAllValid(L"123"));
    EXPECT_FALSE(edit.AreAllValid(L"12a"));
    edit.SetNumberOnly(false);
    EXPECT_EQ(0u, edit.GetWindowStyls());
    // A native window exists only after the edit is focused inside a window, so an edit never
    // placed in one has none.
    EXPECT_EQ(nullptr, edit.GetEditWnd());
    edit.SetEnabled(false);
    EXPECT_EQ(0u, edit.GetControlFlags());
}

// Once the standard controls are registered, the paint manager builds an edit from its markup
// name. The test owns the returned control and deletes it.
TEST(EditFactory, MarkupNamesMakeTheEdits)
{
    RegisterStandardControls();
    CControlUI* edit = CPaintManagerUI::CreateControl(L"Edit");
    ASSERT_NE(nullptr, edit);
    EXPECT_NE(nullptr, edit->GetInterface(L"Edit"));
    delete edit;
}

// Focusing the edit creates one visible EditWnd that takes the focus, holds the edit's text and
// sits inside the item, shrunk by the 4-pixel side padding and the 3-pixel top and bottom padding.
// One win_edit_start is sent.
TEST_F(EditTest, FocusPlacesOneNativeWindowOverTheTextAndReusesIt)
{
    edit->SetText(L"hello");
    HWND native = Focus(edit);
    ASSERT_NE(nullptr, native);
    EXPECT_TRUE(::IsWindowVisible(native));
    EXPECT_EQ(native, ::GetFocus());
    EXPECT_EQ(std::wstring(L"hello"), edit->GetNativeText());
    wchar_t className[64] = {};
    ::GetClassNameW(native, className, 64);
    EXPECT_EQ(std::wstring(L"EditWnd"), className);
    RECT rc = {};
    ::GetWindowRect(native, &rc);
    ::MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&rc), 2);
    const RECT item = edit->GetPos();
    EXPECT_GE(rc.left, item.left + 4);
    EXPECT_LE(rc.right, item.right - 4);
    EXPECT_GE(rc.top, item.top + 3);
    EXPECT_LE(rc.bottom, item.bottom - 3);
    EXPECT_EQ(1u, window.Count(L"win_edit_start"));

    // Moving the focus to the other edit hides the native window and sends win_edit_end. Focusing
    // again returns the same handle, so the window is reused, not rebuilt.
    Focus(other);
    EXPECT_FALSE(::IsWindowVisible(native));
    EXPECT_EQ(1u, window.Count(L"win_edit_end"));
    EXPECT_EQ(native, Focus(edit));
    EXPECT_TRUE(::IsWindowVisible(native));

    // A hidden edit hides its native window and gives the focus up.
    edit->SetVisible(false);
    EXPECT_FALSE(::IsWindowVisible(native));
    // Hiding the focused edit also leaves the manager with no focused control.
    EXPECT_EQ(nullptr, window.Manager().GetFocus());
}

TEST_F(EditTest, TypingSelectionClipboardAndUndo)
{
    HWND native = Focus(edit);
    ASSERT_NE(nullptr, native);
    // The notification list is cleared first, so the textchanged count covers only the three
    // characters typed below.
    window.Notifications().clear();
    Type(native, L"abc");
    EXPECT_EQ(std::wstring(L"abc"), edit->GetText().GetData());
    EXPECT_EQ(3u, window.Count(L"textchanged"));

    ::SendMessageW(native, EM_SETSEL, 1, 3);
    EXPECT_EQ(std::make_pair(1, 3), Selection(native));
    ::SendMessageW(native, WM_COPY, 0, 0);
    std::wstring copied;
    ASSERT_TRUE(CClipboardText::Read(copied));
    EXPECT_EQ(std::wstring(L"bc"), copied);
    ::SendMessageW(native, WM_CUT, 0, 0);
    // The cut leaves "a" with the caret at its end. Pasting "bc" twice then gives "a" + "bc" +
    // "bc" = "abcbc".
    EXPECT_EQ(std::wstring(L"a"), edit->GetText().GetData());
    ::SendMessageW(native, WM_PASTE, 0, 0);
    ::SendMessageW(native, WM_PASTE, 0, 0);
    EXPECT_EQ(std::wstring(L"abcbc"), edit->GetText().GetData());
    ::SendMessageW(native, WM_UNDO, 0, 0);
    // The test only requires that undo changes the text; it does not pin what the text becomes.
    EXPECT_NE(std::wstring(L"abcbc"), edit->GetText().GetData());

    // Caret movement: Home, then typing inserts at the start.
    ::SendMessageW(native, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"xyz"));
    ::SendMessageW(native, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(std::make_pair(0, 0), Selection(native));
    ::SendMessageW(native, WM_KEYDOWN, VK_RIGHT, 0);
    Type(native, L"-");
    EXPECT_EQ(std::wstring(L"x-yz"), edit->GetText().GetData());

    // Return is a notification, never text.
    const size_t returns = window.Count(L"return");
    ::SendMessageW(native, WM_KEYDOWN, VK_RETURN, 0);
    Type(native, L"\r");
    EXPECT_EQ(returns + 1, window.Count(L"return"));
    EXPECT_EQ(std::wstring::npos, std::wstring(edit->GetText().GetData()).find(L'\r'));
}

TEST_F(EditTest, ValidCharsFilterTypingAndPastingOnly)
{
    // With a valid-chars list, the typed 'a' is dropped while the digits around it are kept.
    edit->SetValidChars(L"0123456789");
    HWND native = Focus(edit);
    ASSERT_NE(nullptr, native);
    Type(native, L"1a2");
    EXPECT_EQ(std::wstring(L"12"), edit->GetText().GetData());
    // A paste that holds any character outside the list is refused whole, not filtered, so "34a"
    // adds nothing while "34" pasted through Ctrl+V is appended.
    ASSERT_TRUE(CClipboardText::Write(L"34a"));
    ::SendMessageW(native, WM_PASTE, 0, 0);
    EXPECT_EQ(std::wstring(L"12"), edit->GetText().GetData());
    ASSERT_TRUE(CClipboardText::Write(L"34"));
    ::SendMessageW(native, WM_CHAR, 22, 0); // Ctrl+V
    EXPECT_EQ(std::wstring(L"1234"), edit->GetText().GetData());
    // Backspace still deletes, although '\b' is not in the list.
    Type(native, L"\b");
    EXPECT_EQ(std::wstring(L"123"), edit->GetText().GetData());
    ::SendMessageW(native, EM_SETSEL, 0, -1);
    ::SendMessageW(native, WM_CHAR, 24, 0); // Ctrl+X is outside the list: dropped
    ::SendMessageW(native, WM_CHAR, 26, 0); // Ctrl+Z likewise
    EXPECT_EQ(std::wstring(L"123"), edit->GetText().GetData());
}

TEST_F(EditTest, LimitsReadOnlyAndLongTexts)
{
    // A limit of 4 keeps the first four typed characters, so "abcdef" becomes "abcd".
    edit->SetMaxChar(4);
    HWND native = Focus(edit);
    ASSERT_NE(nullptr, native);
    Type(native, L"abcdef");
    EXPECT_EQ(std::wstring(L"abcd"), edit->GetText().GetData());

    edit->SetReadOnly(true);
    Type(native, L"x");
    EXPECT_EQ(std::wstring(L"abcd"), edit->GetText().GetData());
    // Read-only is applied to the existing native window's style, not only at creation, and typing
    // then adds nothing.
    EXPECT_TRUE(::GetWindowLongW(native, GWL_STYLE) & ES_READONLY);
    edit->SetReadOnly(false);

    // Texts beyond 255 characters are read whole.
    const std::wstring longText(600, L'q');
    edit->SetMaxChar(1000);
    edit->SetText(longText.c_str());
    EXPECT_EQ(longText, edit->GetNativeText());
    EXPECT_EQ(longText, std::wstring(edit->GetText().GetData()));
}

// The native edit's limit counts UTF-16 units and never cuts a character in half: a character outside
// the basic plane is typed or pasted whole or not at all.
TEST_F(EditTest, TheLimitNeverKeepsHalfACharacter)
{
    // smile is one character made of two UTF-16 units, so with a limit of 4, "abc" plus smile
    // would need 5 units.
    const std::wstring smile = L"\U0001F600";
    edit->SetMaxChar(4);
    HWND native = Focus(edit);
    ASSERT_NE(nullptr, native);
    Type(native, L"abc" + smile);
    EXPECT_EQ(std::wstring(L"abc"), edit->GetText().GetData()) << "typed";
    // Once the pair is dropped, "d" still fits as the fourth unit.
    Type(native, L"d");
    EXPECT_EQ(std::wstring(L"abcd"), edit->GetText().GetData()) << "the dropped pair takes nothing after it";

    ::SendMessageW(native, EM_SETSEL, 0, -1);
    // With everything selected, typing replaces it, and "ab" plus the pair is exactly 4 units.
    Type(native, L"ab" + smile);
    EXPECT_EQ(L"ab" + smile, std::wstring(edit->GetText().GetData())) << "a pair that fits is typed whole";

    // "x" plus two pairs is 5 units. The paste keeps "x" and the first pair (3 units) and leaves
    // the second pair out rather than half of it.
    ASSERT_TRUE(CClipboardText::Write(L"x" + smile + smile));
    ::SendMessageW(native, EM_SETSEL, 0, -1);
    ::SendMessageW(native, WM_PASTE, 0, 0);
    EXPECT_EQ(L"x" + smile, std::wstring(edit->GetText().GetData())) << "pasted";
    // "x" plus the pair uses 3 of the 4 units, so the one unit left takes the pasted "q" in front
    // of it.
    ASSERT_TRUE(CClipboardText::Write(L"q"));
    ::SendMessageW(native, EM_SETSEL, 0, 0);
    ::SendMessageW(native, WM_CHAR, 22, 0); // Ctrl+V
    EXPECT_EQ(L"qx" + smile, std::wstring(edit->GetText().GetData())) << "what fits is pasted by the edit";
}

// The one cut of every limited edit, over the cases that matter: a pair at the cut, before it, after it,
// a lone unit, no room and no limit.
TEST(EditLimit, TextIsCutOnlyBetweenCharacters)
{
    // Each case gives a text, the room in UTF-16 units, and how many units WholeCharactersIn may
    // keep.
    struct Case
    {
        const wchar_t* text;
        size_t room;
        size_t fits;
    };
    // For example, "ab" plus a pair with room 3 keeps 2, because the pair needs units 3 and 4. A
    // pair followed by "x" with room 1 keeps 0. A lone \xDC00 counts as one unit, so "a\xDC00b"
    // keeps 2 of 2.
    const Case cases[] = {
        {L"abc", 5, 3},          {L"abc", 2, 2},          {L"ab\U0001F600", 3, 2}, {L"ab\U0001F600", 4, 4},
        {L"\U0001F600x", 1, 0}, {L"\U0001F600x", 2, 2}, {L"\U0001F600", 0, 0},   {L"a\xDC00" L"b", 2, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fits, WholeCharactersIn(c.text, wcslen(c.text), c.room)) << c.room;

    // RoomLeft(10, 8, 1) gives 3, which matches 10 - 8 + 1. A length of 12 past a limit of 10
    // gives 0 rather than a wrapped value, and a limit of 0 gives room beyond any length.
    EXPECT_EQ(3u, RoomLeft(10, 8, 1));
    EXPECT_EQ(0u, RoomLeft(10, 12, 0));
    EXPECT_GT(RoomLeft(0, 100000, 0), 100000u) << "no limit";

    // The gate keeps state between calls, so their order matters. A high half dropped for lack of
    // room also drops the low half after it, while a high half let in with room 2 lets its low
    // half through even at room 1.
    CTypedCharacterGate gate;
    EXPECT_TRUE(gate.Drops(0xD83D, 1)) << "a pair without room for both";
    EXPECT_TRUE(gate.Drops(0xDE00, 1)) << "and its second half";
    EXPECT_FALSE(gate.Drops(L'a', 1));
    EXPECT_FALSE(gate.Drops(0xD83D, 2));
    EXPECT_FALSE(gate.Drops(0xDE00, 1)) << "the second half of a pair let in";
    EXPECT_FALSE(gate.Drops(0xDE00, 5)) << "a lone second half is the edit's own to take or not";

    struct Held
    {
        const wchar_t* text;
        bool half;
    };
    // HoldsHalfACharacter is true when any unpaired surrogate is present at the start, middle or
    // end, including a low half that comes before a high half. Complete pairs and the empty text
    // are false.
    const Held held[] = {
        {L"", false},           {L"abc", false},         {L"a\U0001F600b", false}, {L"\U0001F600\U0001F600", false},
        {L"ab\xD83D", true},    {L"\xDE00" L"ab", true}, {L"a\xD83D" L"b", true},  {L"\xDE00\xD83D", true},
    };
    for (const Held& h : held)
        EXPECT_EQ(h.half, HoldsHalfACharacter(h.text, wcslen(h.text))) << testing::PrintToString(std::wstring(h.text));
}

TEST_F(EditTest, PasswordModePaintsOneStarPerCharacter)
{
    edit->SetText(L"iiii");
    // As a baseline, wide 'm' glyphs paint more ink than thin 'i' glyphs, so the ink count follows
    // the glyphs.
    const int thin = InkIn(edit->GetPos());
    edit->SetText(L"mmmm");
    EXPECT_GT(InkIn(edit->GetPos()), thin);

    // Stars do not depend on the characters, only on their number.
    edit->SetPasswordMode(true);
    // In password mode "mmmm" and "iiii" paint the same ink. Eight stars paint more than one and a
    // half times the ink of four.
    const int stars = InkIn(edit->GetPos());
    edit->SetText(L"iiii");
    EXPECT_EQ(stars, InkIn(edit->GetPos()));
    EXPECT_GT(stars, 0);
    edit->SetText(L"iiiiiiii");
    EXPECT_GT(InkIn(edit->GetPos()), stars * 3 / 2);

    HWND native = Focus(edit);
    ASSERT_NE(nullptr, native);
    // The native window also gets ES_PASSWORD and reports '*' as its password character.
    EXPECT_TRUE(::GetWindowLongW(native, GWL_STYLE) & ES_PASSWORD);
    EXPECT_EQ(LRESULT(L'*'), ::SendMessageW(native, EM_GETPASSWORDCHAR, 0, 0));
}

TEST_F(EditTest, PromptAndNativeBackground)
{
    edit->SetPromptText(L"Type here");
    // With empty text, more than 10 pixels of the prompt grey are painted. A single character of
    // text brings them below a quarter of that count.
    const int prompt = GreyIn(edit->GetPos());
    EXPECT_GT(prompt, 10);
    edit->SetText(L"x");
    EXPECT_LT(GreyIn(edit->GetPos()), prompt / 4);
    edit->SetText(L"");

    HWND native = Focus(edit);
    ASSERT_NE(nullptr, native);
    HDC dc = ::GetDC(native);
    // Until a native background colour is set, WM_CTLCOLOREDIT returns 0. After 0xFFFFFF00 is set,
    // it returns a brush whose colour reads RGB(0xFF, 0xFF, 0x00).
    EXPECT_EQ(0, ::SendMessageW(window, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(native)));
    edit->SetNativeEditBkColor(0xFFFFFF00);
    auto brush = reinterpret_cast<HBRUSH>(
        ::SendMessageW(window, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(native)));
    ASSERT_NE(nullptr, brush);
    LOGBRUSH info = {};
    ::GetObjectW(brush, sizeof(info), &info);
    EXPECT_EQ(RGB(0xFF, 0xFF, 0x00), info.lbColor);
    ::ReleaseDC(native, dc);
}

TEST_F(EditTest, PressInsideAFocusedEditSelectsAllOfItsText)
{
    edit->SetText(L"select me");
    HWND native = Focus(edit);
    ASSERT_NE(nullptr, native);
    ::SendMessageW(native, EM_SETSEL, 2, 2);
    const RECT item = edit->GetPos();
    // In the text padding, outside the native window.
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(item.left + 1, item.top + 1));
    window.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(item.left + 1, item.top + 1));
    EXPECT_EQ(std::make_pair(0, 9), Selection(native));
}

TEST_F(EditTest, DestroyingTheEditDestroysItsNativeWindow)
{
    HWND native = Focus(edit);
    ASSERT_NE(nullptr, native);
    auto* root = static_cast<CContainerUI*>(window.Manager().GetRoot());
    // With delayed destroy turned off, Remove destroys the edit at once, and its native window
    // goes with it.
    root->SetDelayedDestroy(false);
    root->Remove(edit);
    EXPECT_FALSE(::IsWindow(native));
}
