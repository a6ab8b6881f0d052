// The rich edit over the system's real text services: the host's answers, typing and commands from sent
// messages, selection, clipboard and undo, limits, read-only and password modes, the prompt, long texts
// painted and scrolled, single-line fields (made so once laid out, filled before it, taking line
// breaks), link detection and the link seam, and the notifications.

#include "support/Log.h"
#include "support/Clipboard.h"
#include "testing/MessagePump.h"
#include "testing/UiTestWindow.h"
#include "testing/PaintedPixels.h"
#include "testing/PropertySeeds.h"
#include "testing/RichEditProbe.h"
#include "uitoolkit/controls/EditLimit.h"
#include "uitoolkit/controls/LinkOpener.h"
#include "uitoolkit/controls/RichEditUI.h"
#include "uitoolkit/controls/StandardControls.h"
#include "uitoolkit/controls/TextHost.h"
#include "uitoolkit/core/ScrollBarUI.h"
#include "uitoolkit/core/StackLayouts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace UiKit;
using testing_support::CUiTestWindow;

namespace
{

// The window's size, also passed to InkIn as the size of the painted image.
const int kWidth = 300;
const int kHeight = 200;

// The links the seam was asked to open, in order; SetUp clears it.
std::vector<std::wstring> g_opened;

// Returns true so OpenLink reports the link as opened.
bool RecordLink(LPCWSTR url)
{
    g_opened.push_back(url);
    return true;
}

// Holds Ctrl or Shift down in the thread's key state while it lives.
class CKeyHeld
{
public:
    // 0x80 is the "down" bit of a key in the thread's keyboard state, so GetKeyState sees Ctrl or
    // Shift pressed while this object lives.
    explicit CKeyHeld(int key) : m_key(key) { Set(0x80); }
    ~CKeyHeld() { Set(0); }

private:
    void Set(BYTE value)
    {
        // The whole state is read first and only one key is changed, so the other keys keep their
        // state.
        BYTE state[256] = {};
        ::GetKeyboardState(state);
        state[m_key] = value;
        ::SetKeyboardState(state);
    }
    int m_key;
};

class RichEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_opened.clear();
        // Links go to RecordLink while the test runs, so nothing is really opened; TearDown
        // removes the seam.
        SetLinkOpener(&RecordLink);
        root = new CVerticalLayoutUI;
        root->SetBkColor(0xFFFFFFFF);
        rich = new CRichEditUI;
        rich->SetFixedHeight(120);
        rich->SetAttribute(L"vscrollbar", L"true");
        rich->SetAttribute(L"autovscroll", L"true");
        other = new CRichEditUI;
        other->SetFixedHeight(40);
        root->Add(rich);
        root->Add(other);
        ASSERT_NE(nullptr, window.CreateShown(kWidth, kHeight));
        window.Attach(root);
        window.PaintNow();
        ASSERT_NE(nullptr, rich->GetTextHost());
    }
    void TearDown() override { SetLinkOpener(nullptr); }

    // lParam 1 is a repeat count of 1.
    void Char(wchar_t ch) { window.SendMessage(WM_CHAR, ch, 1); }
    void Type(const std::wstring& text)
    {
        for (wchar_t ch : text)
            Char(ch);
    }
    void Key(WPARAM key)
    {
        // In the key-up lParam, bits 30 and 31 mark the key as previously down and now being
        // released; the low word is a repeat count of 1.
        window.SendMessage(WM_KEYDOWN, key, 1);
        window.SendMessage(WM_KEYUP, key, 0xC0000001);
    }
    std::wstring Text() const { return rich->GetText().GetData(); }

    // Paints before counting, so the count shows the control's current state.
    int InkIn(const RECT& rc)
    {
        window.PaintNow();
        return testing_support::InkIn(window, kWidth, kHeight, rc);
    }

    testing_support::CScaleGuard guard{100};
    CUiTestWindow window;
    CVerticalLayoutUI* root = nullptr;
    CRichEditUI* rich = nullptr;
    CRichEditUI* other = nullptr;
};

} // namespace

TEST(RichEditAttributes, StylesWordsAndColours)
{
    struct Case
    {
        const wchar_t* name;
        const wchar_t* value;
        DWORD set;
        DWORD clear;
    };
    // Each case gives the style bits the attribute must set and those it must clear. "multiline"
    // is turned off only by "false": "no" leaves ES_MULTILINE set. "align" sets one of ES_CENTER
    // and ES_RIGHT and clears the other.
    const Case cases[] = {
        {L"vscrollbar", L"true", WS_VSCROLL | ES_DISABLENOSCROLL, 0},
        {L"hscrollbar", L"true", WS_HSCROLL | ES_DISABLENOSCROLL, 0},
        {L"autovscroll", L"true", ES_AUTOVSCROLL, 0},
        {L"autohscroll", L"true", ES_AUTOHSCROLL, 0},
        {L"multiline", L"false", 0, ES_MULTILINE},
        {L"multiline", L"no", ES_MULTILINE, 0},
        {L"readonly", L"true", ES_READONLY, 0},
        {L"password", L"true", ES_PASSWORD, 0},
        {L"align", L"center", ES_CENTER, ES_RIGHT},
        {L"align", L"right", ES_RIGHT, ES_CENTER},
        {L"nohideselect", L"true", ES_NOHIDESEL, 0},
    };
    for (const Case& c : cases)
    {
        // A new control for each case, so bits from one attribute do not show up in the next.
        CRichEditUI rich;
        rich.SetAttribute(c.name, c.value);
        EXPECT_EQ(c.set, rich.GetWinStyle() & c.set) << c.name;
        EXPECT_EQ(0u, rich.GetWinStyle() & c.clear) << c.name;
    }
    CRichEditUI rich;
    EXPECT_EQ(std::wstring(L"RichEditUI"), rich.GetClass());
    EXPECT_EQ(&rich, rich.GetInterface(L"RichEdit"));
    EXPECT_EQ(UINT(CTRLFLAG_TABSTOP | CTRLFLAG_SETCURSOR | CTRLFLAG_TEXTINPUT), rich.GetControlFlags());
    // With the keyboard disabled, only the tab-stop flag goes.
    rich.SetKeyboardEnabled(false);
    EXPECT_EQ(UINT(CTRLFLAG_SETCURSOR | CTRLFLAG_TEXTINPUT), rich.GetControlFlags());
    // By default the rich edit wants Tab; "wanttab" false below turns that off.
    EXPECT_TRUE(rich.IsMsgFocusControlWant(WM_NEXTDLGCTL, VK_TAB, 0));
    rich.ApplyAttributeList(L"wanttab=\"false\" wantreturn=\"false\" wantctrlreturn=\"false\" rich=\"false\" "
                            L"maxchar=\"12\" font=\"2\" prompttext=\"Notes\" validchars=\"ab\" "
                            L"wantrichcolor=\"true\" textcolor=\"#FF112233\" disablezooming=\"true\"");
    EXPECT_FALSE(rich.IsWantTab());
    EXPECT_FALSE(rich.IsMsgFocusControlWant(WM_NEXTDLGCTL, VK_TAB, 0));
    EXPECT_FALSE(rich.IsWantReturn());
    EXPECT_FALSE(rich.IsWantCtrlReturn());
    EXPECT_FALSE(rich.IsRich());
    EXPECT_EQ(12, rich.GetLimitText());
    EXPECT_EQ(2, rich.GetFont());
    EXPECT_EQ(std::wstring(L"Notes"), rich.GetPromptText().GetData());
    EXPECT_EQ(std::wstring(L"ab"), rich.GetValidChars().GetData());
    // The textcolor was applied after "wantrichcolor", so the colour stays 0.
    EXPECT_EQ(0u, rich.GetTextColor()); // ignored after "wantrichcolor"
    // Without services every text operation is a no-op.
    EXPECT_EQ(std::wstring(), rich.GetText().GetData());
    LRESULT result = 7;
    // The control has no services, so the message is not handled: S_FALSE comes back and `result`
    // keeps its 7.
    EXPECT_EQ(S_FALSE, rich.TxSendMessage(WM_CHAR, 'a', 0, &result));
    EXPECT_EQ(7, result);
    EXPECT_EQ(nullptr, rich.GetTextHost());
}

// The rich edit's own words are not reported as unknown; a misspelt one is. A name is reported once per
// process, so the names here are applied by no other test of this file.
TEST(RichEditAttributes, OnlyUnknownNamesAreLogged)
{
    // Static so the lambda, which captures nothing, can append to it.
    static std::vector<std::wstring> unknown;
    const LogSink old = SetLogSink([](const std::wstring& entry) {
        if (entry.find(L"Unknown attribute") != std::wstring::npos)
            unknown.push_back(entry);
    });
    CRichEditUI rich;
    // "promptalign" and "autodetectlinks" are known; only "promptalgin" is reported.
    rich.ApplyAttributeList(L"promptalign=\"center\" autodetectlinks=\"true\" promptalgin=\"center\"");
    // The old sink is put back before the assertions, so a failed ASSERT does not leave this sink
    // installed.
    SetLogSink(old);
    ASSERT_EQ(1u, unknown.size());
    EXPECT_NE(std::wstring::npos, unknown[0].find(L"promptalgin"));
}

TEST(LinkOpenerRules, OnlyWebAndMailLinksOpen)
{
    g_opened.clear();
    SetLinkOpener(&RecordLink);
    // Only http, https (in any letter case) and mailto links open. A file URL, a plain path,
    // script, a name with no scheme, a link with a line break inside it and an empty string do
    // not.
    const struct
    {
        const wchar_t* url;
        bool opens;
    } cases[] = {
        {L"https://orvantel.example/j/1", true},
        {L"HTTP://orvantel.example", true},
        {L"mailto:someone@orvantel.example", true},
        {L"file:///c:/windows/system32/calc.exe", false},
        {L"c:\\windows\\system32\\calc.exe", false},
        {L"javascript:alert(1)", false},
        {L"www.orvantel.example", false},
        {L"https://orvantel.example/\r\nx", false},
        {L"", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.opens, IsOpenableLink(c.url)) << c.url;
        EXPECT_EQ(c.opens, OpenLink(c.url)) << c.url;
    }
    // OpenLink passes only the three openable links to the seam.
    EXPECT_EQ(3u, g_opened.size());
    EXPECT_FALSE(IsOpenableLink(nullptr));
    SetLinkOpener(nullptr);
}

TEST(TextHostAnswers, InterfacesFormatsBitsAndDetachedOwner)
{
    testing_support::CScaleGuard guard(100);
    CUiTestWindow window;
    // A hidden window is enough, since nothing here is painted.
    ASSERT_NE(nullptr, window.CreateHidden(200, 100));
    auto* root = new CVerticalLayoutUI;
    // Removing `rich` from `root` then deletes it at once, which the end of the test needs.
    root->SetDelayedDestroy(false);
    auto* rich = new CRichEditUI;
    // Style 0 is not multi-line, so TXTBIT_MULTILINE is clear below.
    rich->SetWinStyle(0); // single line, neither auto-scroll nor a horizontal bar
    root->Add(rich);
    window.Attach(root);
    CTxtWinHost* host = rich->GetTextHost();
    ASSERT_NE(nullptr, host);

    // All four interface IDs answer the same ITextHost2 pointer. Each successful QueryInterface
    // adds a reference, which the Release balances.
    for (const GUID& iid : {kIID_ITextHost, kIID_ITextHost2, kIID_ITextHostOld, GUID(IID_IUnknown)})
    {
        void* answer = nullptr;
        EXPECT_EQ(S_OK, host->QueryInterface(iid, &answer));
        EXPECT_EQ(static_cast<ITextHost2*>(host), answer);
        host->Release();
    }
    // Set to a non-null value first, so the check shows that the failed query writes null.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, host->QueryInterface(IID_IDispatch, &none));
    EXPECT_EQ(nullptr, none);

    DWORD bits = 0;
    // Word wrap is only reported once the host has a client rectangle; after PlaceClientRect gives
    // it 120 pixels, it is reported.
    host->TxGetPropertyBits(0xFFFFFFFF, &bits);
    EXPECT_FALSE(bits & TXTBIT_WORDWRAP) << "not laid out: no width to wrap at";
    host->PlaceClientRect(RECT{0, 0, 120, 20});
    host->TxGetPropertyBits(0xFFFFFFFF, &bits);
    EXPECT_TRUE(bits & TXTBIT_WORDWRAP);
    EXPECT_FALSE(bits & TXTBIT_MULTILINE);
    EXPECT_TRUE(bits & TXTBIT_RICHTEXT);
    EXPECT_TRUE(bits & TXTBIT_HIDESELECTION);

    DWORD length = 0;
    // 0 asks for the default limit of 32767 characters, while -1 gives the largest DWORD.
    host->ApplyMaxLength(0);
    host->TxGetMaxLength(&length);
    EXPECT_EQ(32767u, length);
    host->ApplyMaxLength(-1);
    host->TxGetMaxLength(&length);
    EXPECT_EQ(DWORD(-1), length);

    CFontHandle bold(::CreateFontW(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"));
    CFontHandle plain(::CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"));
    host->ApplyFont(bold.Get());
    host->ApplyFont(plain.Get());
    const CHARFORMATW* format = nullptr;
    host->TxGetCharFormat(&format);
    ASSERT_NE(nullptr, format);
    EXPECT_TRUE(format->dwEffects & CFE_BOLD);
    EXPECT_EQ(std::wstring(L"Tahoma"), format->szFaceName);
    // A height of -16 is 16 pixels, which at 96 dots per inch is 16 * 1440 / 96 = 240 twips.
    EXPECT_EQ(16 * 1440 / 96, format->yHeight);

    // A password character of 0 would show the text: the host answers '*'.
    TCHAR password[2] = {};
    // The answer is '*' rather than the 0 the buffer starts with.
    host->TxGetPasswordChar(password);
    EXPECT_EQ(L'*', password[0]);

    // Once the control let it go, the host answers without reaching back.
    host->AddRef();
    // The extra reference taken just before keeps the host alive after Remove has deleted the
    // control, so the calls below reach a host with no owner. The last Release drops that
    // reference.
    root->Remove(rich);
    EXPECT_EQ(S_FALSE, host->TxNotify(EN_CHANGE, nullptr));
    EXPECT_FALSE(host->TxShowScrollBar(SB_VERT, TRUE));
    EXPECT_EQ(nullptr, host->TxGetDC());
    EXPECT_FALSE(host->TxCreateCaret(nullptr, 1, 10));
    host->TxInvalidateRect(nullptr, FALSE);
    host->TxSetFocus();
    host->Release();
}

TEST_F(RichEditTest, TextSetAndReadBackWithNotifications)
{
    window.Notifications().clear();
    rich->SetText(L"hello world");
    EXPECT_EQ(std::wstring(L"hello world"), Text());
    EXPECT_EQ(11, rich->GetTextLength());
    EXPECT_GE(window.Count(L"textchanged"), 1u);
    // Selects "world", characters 6 to 10.
    rich->SetSel(6, 11);
    long start = 0;
    long end = 0;
    rich->GetSel(start, end);
    EXPECT_EQ(6, start);
    EXPECT_EQ(11, end);
    // The true argument makes the replacement undoable, which the EM_UNDO below relies on.
    rich->ReplaceSel(L"there", true);
    EXPECT_EQ(std::wstring(L"hello there"), Text());
    // In "hello there", characters 3 to 7 are "lo th".
    EXPECT_EQ(std::wstring(L"lo th"), rich->GetTextRange(3, 8));
    // The text is 11 characters long, so 8..500 is cut to 8..11, which is "ere".
    EXPECT_EQ(std::wstring(L"ere"), rich->GetTextRange(8, 500)); // cut to the text
    // A range that lies wholly below 0 gives an empty string.
    EXPECT_EQ(std::wstring(), rich->GetTextRange(-5, -1));
    LRESULT result = 0;
    rich->TxSendMessage(EM_UNDO, 0, 0, &result);
    EXPECT_EQ(std::wstring(L"hello world"), Text());
    // The event mask keeps change reports whatever a caller sets.
    rich->SetEventMask(ENM_SELCHANGE);
    EXPECT_EQ(DWORD(ENM_SELCHANGE | ENM_CHANGE), rich->GetEventMask());
}

TEST_F(RichEditTest, TypingCaretSelectionAndClipboard)
{
    rich->SetFocus();
    ASSERT_TRUE(rich->IsFocused());
    window.Notifications().clear();
    // Each typed character sends its own "textchanged": three for "abc".
    Type(L"abc");
    EXPECT_EQ(std::wstring(L"abc"), Text());
    EXPECT_EQ(3u, window.Count(L"textchanged"));
    Key(VK_HOME);
    Type(L"x");
    EXPECT_EQ(std::wstring(L"xabc"), Text());
    // End then Left puts the caret before the 'c' of "xabc", so 'y' goes in as "xabyc".
    Key(VK_END);
    Key(VK_LEFT);
    Type(L"y");
    EXPECT_EQ(std::wstring(L"xabyc"), Text());
    // Copies "ab" (characters 1 and 2). Pasting it at the end, position 5, gives "xabycab".
    rich->SetSel(1, 3);
    LRESULT result = 0;
    rich->TxSendMessage(WM_COPY, 0, 0, &result);
    rich->SetSel(5, 5);
    rich->TxSendMessage(WM_PASTE, 0, 0, &result);
    EXPECT_EQ(std::wstring(L"xabycab"), Text());
    rich->SetSel(0, 1);
    // Cuts the leading 'x'.
    rich->TxSendMessage(WM_CUT, 0, 0, &result);
    EXPECT_EQ(std::wstring(L"abycab"), Text());

    // Keys reach only the focused rich edit.
    other->SetFocus();
    // Focus has moved to `other`, so the 'z' goes there.
    Type(L"z");
    EXPECT_EQ(std::wstring(L"abycab"), Text());
    EXPECT_EQ(std::wstring(L"z"), std::wstring(other->GetText().GetData()));
}

TEST_F(RichEditTest, ReturnTabAndValidChars)
{
    rich->SetFocus();
    // By default Enter is wanted: it puts a line break ('\r') into the text and sends no "return".
    Key(VK_RETURN);
    EXPECT_EQ(0u, window.Count(L"return"));
    EXPECT_NE(std::wstring::npos, Text().find(L'\r'));

    rich->SetText(L"");
    // Without wantreturn, Enter sends "return" and "return_keyup" instead of typing a break.
    rich->SetWantReturn(false);
    Key(VK_RETURN);
    EXPECT_EQ(1u, window.Count(L"return"));
    EXPECT_EQ(1u, window.Count(L"return_keyup"));
    EXPECT_EQ(std::wstring(), Text());
    {
        // With Shift held, Enter sends no further "return", so the count stays at 1.
        CKeyHeld shift(VK_SHIFT);
        window.SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    }
    EXPECT_EQ(1u, window.Count(L"return"));

    rich->SetText(L"");
    rich->SetWantReturn(true);
    // Enter is wanted again, but Ctrl+Enter is not: it is reported as "return" and types nothing.
    rich->SetWantCtrlReturn(false);
    {
        CKeyHeld control(VK_CONTROL);
        window.SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    }
    EXPECT_EQ(2u, window.Count(L"return"));
    EXPECT_EQ(std::wstring(), Text());

    // Only digits get in: 'a' is dropped, Backspace removes the '2' and '3' is added, which leaves
    // "13".
    rich->SetValidChars(L"0123456789");
    Type(L"1a2");
    Key(VK_BACK);
    Type(L"3");
    EXPECT_EQ(std::wstring(L"13"), Text());
}

TEST_F(RichEditTest, LimitReadOnlyAndPassword)
{
    // The limit of 5 drops "fg".
    rich->SetLimitText(5);
    rich->SetFocus();
    Type(L"abcdefg");
    EXPECT_EQ(std::wstring(L"abcde"), Text());

    rich->SetReadOnly(true);
    Type(L"x");
    EXPECT_EQ(std::wstring(L"abcde"), Text());
    // A read-only edit neither creates nor shows a caret.
    EXPECT_FALSE(rich->GetTextHost()->TxCreateCaret(nullptr, 1, 12));
    EXPECT_FALSE(rich->GetTextHost()->TxShowCaret(TRUE));
    rich->SetReadOnly(false);

    // A password field draws stars, never its text; the text itself stays readable to the program.
    auto* password = new CRichEditUI;
    // A single-line password field, laid out by the PaintNow below.
    password->SetAttribute(L"password", L"true");
    password->SetAttribute(L"multiline", L"false");
    password->SetFixedHeight(30);
    root->Add(password);
    window.PaintNow();
    password->SetText(L"iiii");
    EXPECT_EQ(std::wstring(L"iiii"), std::wstring(password->GetText().GetData()));
    const int stars = InkIn(password->GetPos());
    EXPECT_GT(stars, 0);
    password->SetText(L"mmmm");
    // Stars do not depend on the text, so "mmmm" gives the same ink as "iiii".
    EXPECT_EQ(stars, InkIn(password->GetPos()));
    other->SetText(L"iiii");
    const int thin = InkIn(other->GetPos());
    other->SetText(L"mmmm");
    // The plain edit shows its text, so the wide 'm' gives more ink than the narrow 'i'.
    EXPECT_GT(InkIn(other->GetPos()), thin);
}

// The limit counts UTF-16 units and never cuts a character in half: typed, pasted, replaced or set, a
// character outside the basic plane goes in whole or not at all.
TEST_F(RichEditTest, TheLimitNeverKeepsHalfACharacter)
{
    // One character that takes two UTF-16 units, a surrogate pair.
    const std::wstring smile = L"\U0001F600";
    rich->SetLimitText(4);
    // "abc" and the pair make 5 units against a limit of 4, so the pair is dropped whole.
    rich->SetText((L"abc" + smile).c_str());
    EXPECT_EQ(std::wstring(L"abc"), Text()) << "set";
    // "ab" and the pair make 4 units, which fits; the 'z' would be the fifth, so it is cut.
    rich->SetText((L"ab" + smile + L"z").c_str());
    EXPECT_EQ(L"ab" + smile, Text()) << "set, the pair fitting";

    rich->SetFocus();
    // With everything selected, typing replaces it all. After "abc" only 1 unit is left, which
    // cannot hold the pair.
    rich->SetSelAll();
    Type(L"abc" + smile);
    EXPECT_EQ(std::wstring(L"abc"), Text()) << "typed";
    Type(L"d");
    EXPECT_EQ(std::wstring(L"abcd"), Text()) << "the dropped pair takes nothing after it";

    // Replaces "bcd", 3 units, so the text without the selection is "a", leaving room for 3 units.
    // Two pairs need 4 units, so only one goes in.
    rich->SetSel(1, 4);
    rich->ReplaceSel((smile + smile).c_str(), true);
    EXPECT_EQ(L"a" + smile, Text()) << "replaced: one pair fits the room of three";

    // Pasting over all the text leaves room for 4 units: "x" and one pair make 3, and the second
    // pair would make 5.
    ASSERT_TRUE(CClipboardText::Write(L"x" + smile + smile));
    rich->SetSelAll();
    LRESULT result = 0;
    rich->TxSendMessage(WM_PASTE, 0, 0, &result);
    EXPECT_EQ(L"x" + smile, Text()) << "pasted";
    // Pasting at position 0 adds "q" to the 3 units already there, exactly 4.
    rich->SetSel(0, 0);
    ASSERT_TRUE(CClipboardText::Write(L"q"));
    rich->TxSendMessage(WM_PASTE, 0, 0, &result);
    EXPECT_EQ(L"qx" + smile, Text()) << "what fits is pasted by the services";
}

TEST_F(RichEditTest, PromptShowsOnlyWhileEmpty)
{
    // The prompt's grey, 0x808080, is counted in `other`'s rectangle, which is empty so far.
    other->SetPromptText(L"Write a note");
    other->SetPromptTextColor(0xFF808080);
    const RECT rc = other->GetPos();
    auto grey = [&] {
        window.PaintNow();
        return testing_support::ColourIn(window, kWidth, kHeight, rc, 0x808080);
    };
    // The empty control shows the prompt, so more than 10 grey pixels are found. Once a character
    // is typed, fewer than a quarter of them remain.
    const int prompt = grey();
    EXPECT_GT(prompt, 10);
    other->SetFocus();
    Type(L"x");
    EXPECT_LT(grey(), prompt / 4);
}

TEST_F(RichEditTest, HundredThousandCharactersPaintedAndScrolled)
{
    std::wstring text;
    while (text.size() < 100000)
        text += L"Line of the long text " + std::to_wstring(text.size()) + L"\r";
    text.resize(100000);
    // The default limit is 32767 (see ApplyMaxLength(0) above), so it is raised before setting
    // 100000 characters.
    rich->SetLimitText(200000);
    rich->SetText(text.c_str());
    const std::wstring back = Text();
    EXPECT_EQ(100000u, back.size()); // not cut at 32,767
    EXPECT_EQ(text.substr(99990), back.substr(99990));

    window.PaintNow();
    CScrollBarUI* bar = rich->GetVerticalScrollBar();
    ASSERT_NE(nullptr, bar);
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_GT(bar->GetScrollRange(true), 1000);
    const RECT rc = rich->GetPos();
    // The text area stops where the scroll bar starts, so the bar's own pixels are not counted as
    // ink.
    const RECT textArea = {rc.left, rc.top, bar->GetPos().left, rc.bottom};
    EXPECT_GT(InkIn(textArea), 50);

    rich->EndDown();
    window.PaintNow();
    EXPECT_GT(bar->GetScrollPos(true), 1000);
    EXPECT_GT(InkIn(textArea), 50);
    rich->HomeUp();
    EXPECT_EQ(0, bar->GetScrollPos(true));
    rich->LineDown();
    EXPECT_GT(bar->GetScrollPos(true), 0);
    // Setting the control's scroll position moves its bar to the same value.
    rich->SetScrollPos(SIZE{0, 400}, true);
    EXPECT_EQ(400, bar->GetScrollPos(true));
}

// Text set before the control's first layout (as a window fills its fields while it is built) is
// wrapped at the width the layout then gives, as text set afterwards is.
TEST_F(RichEditTest, TextSetBeforeTheFirstLayoutWrapsAtTheWidthItIsGiven)
{
    std::wstring text;
    while (text.size() < 3000)
        text += L"Dial 555 0100 and then the code " + std::to_wstring(text.size()) + L" ";
    auto* late = new CRichEditUI;
    late->SetFixedHeight(40);
    root->Add(late);
    // The text is set before any layout, so the control does not yet know its width.
    late->SetText(text.c_str());
    window.PaintNow();
    // `other` is already laid out, so its text wraps at its width straight away.
    other->SetText(text.c_str());
    window.PaintNow();
    ASSERT_EQ(other->GetPos().right - other->GetPos().left, late->GetPos().right - late->GetPos().left);

    LRESULT lateLines = 0;
    LRESULT otherLines = 0;
    late->TxSendMessage(EM_GETLINECOUNT, 0, 0, &lateLines);
    other->TxSendMessage(EM_GETLINECOUNT, 0, 0, &otherLines);
    EXPECT_GT(otherLines, 10);
    // Given the same width, the text set before layout and the text set after it wrap into the
    // same number of lines.
    EXPECT_EQ(otherLines, lateLines);
}

TEST_F(RichEditTest, ClickedWebLinkOpensThroughTheSeamOnce)
{
    rich->SetAutoDetectLinks(true);
    rich->SetText(L"see https://orvantel.example/j/81 now");
    window.PaintNow();
    POINTL pt = {};
    LRESULT result = 0;
    // Character 10 of the text falls inside the link, which starts at character 4. The click is
    // made a few pixels inside that character's position.
    rich->TxSendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&pt), 10, &result);
    const LPARAM at = MAKELPARAM(pt.x + 2, pt.y + 4);
    window.SendMessage(WM_MOUSEMOVE, 0, at);
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    window.SendMessage(WM_LBUTTONUP, 0, at);
    // The test pumps messages for up to 2000 ms, so the link may be opened after the click itself
    // has returned.
    testing_support::PumpUntil([] { return !g_opened.empty(); }, 2000);
    ASSERT_EQ(1u, g_opened.size());
    EXPECT_EQ(std::wstring(L"https://orvantel.example/j/81"), g_opened[0]);
    EXPECT_TRUE(rich->GetActionLinkerURL().IsEmpty());

    // A link range beyond the text is cut to it; a link that is not a web or mail link is not opened.
    rich->SetText(L"file:c:/x");
    // A fake link notification that reaches past the end of the 9-character text.
    ENLINK link = {};
    link.msg = WM_LBUTTONUP;
    link.chrg.cpMin = 0;
    link.chrg.cpMax = 5000;
    rich->OnTxNotify(EN_LINK, &link);
    EXPECT_EQ(std::wstring(L"file:c:/x"), std::wstring(rich->GetActionLinkerURL().GetData()));
    // "file:" is not openable, so the seam is not called; the stored link is cleared once messages
    // have been pumped.
    testing_support::PumpUntil([&] { return rich->GetActionLinkerURL().IsEmpty(); }, 2000);
    EXPECT_EQ(1u, g_opened.size());
}

TEST_F(RichEditTest, DestroyedWhileAttachedLeavesNoFilter)
{
    rich->SetFocus();
    // With delayed destroy off, Remove deletes the focused rich edit at once.
    root->SetDelayedDestroy(false);
    root->Remove(rich);
    rich = nullptr;
    // Messages that the removed control would have filtered reach the manager without it.
    window.SendMessage(WM_CHAR, 'q', 1);
    // The character and the mouse move are handled with the removed control gone, and `other`
    // still takes typing afterwards.
    window.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    other->SetFocus();
    Type(L"ok");
    EXPECT_EQ(std::wstring(L"ok"), std::wstring(other->GetText().GetData()));
}

TEST_F(RichEditTest, SelectionNotificationsFocusRequestsAndTheDrawnCaret)
{
    rich->SetText(L"abcdef");
    // SetEventMask keeps ENM_CHANGE and adds selection changes, so SetSel sends "selectchanged".
    rich->SetEventMask(ENM_SELCHANGE);
    window.Notifications().clear();
    rich->SetSel(1, 2);
    EXPECT_GE(window.Count(L"selectchanged"), 1u);

    // The services' focus request does not focus a control marked "nofocus".
    other->SetAttribute(L"nofocus", L"true");
    // The services ask for focus, but `other` is marked "nofocus", so it does not take it.
    other->GetTextHost()->TxSetFocus();
    EXPECT_FALSE(other->IsFocused());
    rich->GetTextHost()->TxSetFocus();
    EXPECT_TRUE(rich->IsFocused());

    // Over a transparent background the control draws the caret itself and repaints it on a timer.
    const int timers = window.Manager().GetTimerCount();
    // Over a transparent background the caret is drawn by the control, which adds a timer to
    // repaint it; the setting is put back at the end.
    window.Manager().SetBackgroundTransparent(true);
    rich->GetTextHost()->TxCreateCaret(nullptr, 2, 14);
    rich->GetTextHost()->TxShowCaret(TRUE);
    window.PaintNow();
    EXPECT_GT(window.Manager().GetTimerCount(), timers);
    window.Manager().SetBackgroundTransparent(false);
}

namespace
{

// A list of domains much wider than a control of the fixture's width.
std::wstring WideDomainList()
{
    // Forty entries such as "dept0.example.com;", roughly 700 characters in all: far wider than
    // the 300 pixel field.
    std::wstring text;
    for (int i = 0; i < 40; ++i)
        text += L"dept" + std::to_wstring(i) + L".example.com;";
    return text;
}

using testing_support::LineCount;
using testing_support::PositionOf;

} // namespace

// A field laid out as a multi-line edit and then made single line with sideways scrolling (as a window
// makes a field of a layout it does not own one line) tells its services so: a text wider than the
// field stays on one line, whole, drawn in the first line's band only, and the caret taken to the end
// scrolls it sideways. Made multi-line again, it wraps again.
TEST_F(RichEditTest, MadeSingleLineOnceLaidOutAWideTextStaysOnOneLineAndScrollsSideways)
{
    // The field is laid out as a multi-line edit first, so the text wraps before the switch.
    auto* field = new CRichEditUI;
    field->SetFixedHeight(40);
    root->Add(field);
    window.PaintNow();
    const std::wstring text = WideDomainList();
    field->SetText(text.c_str());
    ASSERT_GT(LineCount(field), 1) << "a multi-line edit wraps at its width";
    LRESULT secondLine = 0;
    field->TxSendMessage(EM_LINEINDEX, 1, 0, &secondLine);
    const RECT client = field->GetTextHost()->QueryClientRect();
    const RECT firstBand = {client.left, client.top, client.right, PositionOf(field, secondLine).y};
    const RECT belowFirst = {client.left, firstBand.bottom, client.right, client.bottom};
    ASSERT_LT(firstBand.bottom, client.bottom);
    ASSERT_GT(InkIn(belowFirst), 0) << "the wrapped line is drawn under the first";

    // Changed after layout: the services must drop both multi-line and word wrap, as the bits read
    // below show.
    field->SetMultiLine(false);
    field->SetAutoHScroll(true);
    EXPECT_FALSE(field->IsMultiLine());
    EXPECT_TRUE(field->IsAutoHScroll());
    DWORD bits = 0;
    field->GetTextHost()->TxGetPropertyBits(TXTBIT_MULTILINE | TXTBIT_WORDWRAP, &bits);
    EXPECT_EQ(0u, bits);
    DWORD scrolling = 0;
    field->GetTextHost()->TxGetScrollBars(&scrolling);
    EXPECT_TRUE(scrolling & ES_AUTOHSCROLL);
    EXPECT_EQ(1, LineCount(field)) << "the services no longer wrap";
    EXPECT_EQ(text, std::wstring(field->GetText().GetData()));
    // After the switch the line is drawn in the first band and nothing is drawn below it.
    EXPECT_GT(InkIn(firstBand), 50);
    EXPECT_EQ(0, InkIn(belowFirst));

    // End moves the caret to the end of the text, which scrolls the line sideways until the last
    // character is inside the client area.
    field->SetFocus();
    Key(VK_END);
    const long last = static_cast<long>(text.size()) - 1;
    EXPECT_GE(PositionOf(field, last).x, client.left) << "the end is in view";
    EXPECT_LT(PositionOf(field, last).x, client.right);
    EXPECT_LT(PositionOf(field, 0).x, client.left) << "the start scrolled out on the left";
    EXPECT_GT(InkIn(firstBand), 50);
    EXPECT_EQ(0, InkIn(belowFirst));
    Key(VK_HOME);
    EXPECT_EQ(client.left, PositionOf(field, 0).x);

    // Multi-line without sideways scrolling makes the services wrap the same text again.
    field->SetMultiLine(true);
    field->SetAutoHScroll(false);
    EXPECT_GT(LineCount(field), 1) << "multi-line without sideways scrolling wraps again";
    EXPECT_EQ(text, std::wstring(field->GetText().GetData()));
}

// A single-line field filled before its first layout (as a window fills its fields while it builds
// them) shows its text once laid out, scrolled within the width it is given as if it had been filled
// at that width: the end of the line, where the caret is, in view; End and Home reach each end; and a
// narrower width keeps the caret's end in view.
TEST_F(RichEditTest, ASingleLineFieldFilledBeforeItsLayoutScrollsWithinItsWidth)
{
    auto* field = new CRichEditUI;
    field->SetFixedHeight(30);
    // The inset takes 6 pixels on the left and 6 on the right, so a width of 120 leaves a client
    // area 108 wide.
    field->SetInset(RECT{6, 4, 6, 4});
    field->SetAttribute(L"multiline", L"false");
    field->SetAttribute(L"autohscroll", L"true");
    root->Add(field);
    const std::wstring text = WideDomainList();
    field->SetText(text.c_str());
    // The text was set before this first layout.
    window.PaintNow();
    const long last = static_cast<long>(text.size()) - 1;
    auto endInView = [&] {
        const RECT client = field->GetTextHost()->QueryClientRect();
        const LONG x = PositionOf(field, last).x;
        return x >= client.left && x < client.right;
    };
    EXPECT_EQ(1, LineCount(field));
    EXPECT_TRUE(endInView());
    EXPECT_GT(InkIn(field->GetTextHost()->QueryClientRect()), 50) << "the text is in view";

    field->SetFocus();
    Key(VK_HOME);
    EXPECT_EQ(field->GetTextHost()->QueryClientRect().left, PositionOf(field, 0).x);
    Key(VK_END);
    EXPECT_TRUE(endInView());

    // A narrower width after layout must still keep the caret's end, the end of the text, in view.
    field->SetFixedWidth(120);
    window.PaintNow();
    ASSERT_EQ(120 - 12, field->GetTextHost()->QueryClientRect().right - field->GetTextHost()->QueryClientRect().left);
    EXPECT_TRUE(endInView());
    EXPECT_GT(InkIn(field->GetTextHost()->QueryClientRect()), 20);
}

// A single-line edit takes text with line breaks on one line, whichever way it comes (set, put in
// place of a selection, pasted by message or by Ctrl+V): each break (a CR LF pair is one) becomes a
// space and nothing after it is lost; a limit then cuts the line between characters as always. A
// multi-line edit keeps its breaks.
TEST_F(RichEditTest, ASingleLineEditTakesEachLineBreakAsASpace)
{
    // A piece is either plain text or one line break.
    struct Piece
    {
        const wchar_t* text;
        bool lineBreak;
    };
    // Pieces 5 to 12 are line breaks. A "\r" piece followed by a "\n" piece makes a CR LF pair,
    // like piece 5.
    static const Piece kPieces[] = {
        {L"a.com", false}, {L";", false},     {L" ", false},     {L"dept7.example.org", false},
        {L"\U0001F600", false}, {L"\r\n", true}, {L"\r", true}, {L"\n", true},
        {L"\v", true},     {L"\f", true},     {L"\x85", true},   {L"\x2028", true},
        {L"\x2029", true},
    };
    enum Way
    {
        kSet,
        kReplaced,
        kPastedByMessage,
        kPastedByKey,
        kWays
    };
    static const char* const kWayNames[] = {"set", "replaced", "pasted by message", "pasted by Ctrl+V"};
    struct Case
    {
        std::vector<size_t> pieces;
        Way way;
        int limit; // 0: the default, more than any case holds
    };
    // The text a case inserts: its pieces joined in order.
    auto given = [](const Case& c) {
        std::wstring text;
        for (size_t piece : c.pieces)
            text += kPieces[piece].text;
        return text;
    };
    auto expected = [](const Case& c) {
        std::wstring line;
        for (size_t i = 0; i < c.pieces.size(); ++i)
        {
            const Piece& piece = kPieces[c.pieces[i]];
            // A "\n" right after a "\r" piece completes a CR LF pair, so it adds no second space.
            const bool pairsWithCr = i > 0 && std::wstring(kPieces[c.pieces[i - 1]].text) == L"\r";
            if (!piece.lineBreak)
                line += piece.text;
            else if (!(std::wstring(piece.text) == L"\n" && pairsWithCr))
                line += L" ";
        }
        // Set text replaces everything, so the limit cuts the line itself, at a whole character.
        if (c.way == kSet)
            return c.limit > 0 ? WholeCharactersOf(line, static_cast<size_t>(c.limit)) : line;
        // The other ways insert between the two brackets "[]", which use 2 units of the limit. A
        // limit of 5 leaves 3 units, so "ab" and a pair would give "[ab]".
        const size_t room = c.limit > 0 ? static_cast<size_t>(c.limit) - 2 : line.size();
        return L"[" + WholeCharactersOf(line, room) + L"]";
    };
    // Prints each piece as hex UTF-16 units, so the failure message shows the breaks without their
    // raw characters.
    auto describe = [&](const Case& c) {
        std::string out = std::string(kWayNames[c.way]) + ", limit " + std::to_string(c.limit) + ":";
        for (size_t piece : c.pieces)
        {
            out += " ";
            for (const wchar_t* at = kPieces[piece].text; *at; ++at)
            {
                char unit[8];
                snprintf(unit, sizeof(unit), "%04X", static_cast<unsigned>(*at));
                out += unit;
            }
        }
        return out;
    };

    auto* field = new CRichEditUI;
    field->SetFixedHeight(30);
    root->Add(field);
    window.PaintNow();
    field->SetMultiLine(false);
    field->SetAutoHScroll(true);
    // What the field holds after the case, or why the case could not be applied.
    auto apply = [&](const Case& c, std::wstring& held) {
        // The limit is cleared before the start text is set, so "[]" always goes in; the case's
        // limit, 0 meaning the default, is applied after.
        field->SetLimitText(0);
        // The set way starts from an empty field. The other ways start from "[]" and insert at
        // position 1, between the brackets.
        field->SetText(c.way == kSet ? L"" : L"[]");
        field->SetLimitText(c.limit);
        const std::wstring text = given(c);
        LRESULT result = 0;
        switch (c.way)
        {
        case kSet:
            field->SetText(text.c_str());
            break;
        case kReplaced:
            field->SetSel(1, 1);
            field->ReplaceSel(text.c_str(), true);
            break;
        case kPastedByMessage:
        case kPastedByKey:
            // A clipboard or focus that cannot be had is reported as the reason the case was not
            // applied, not as a wrong text.
            if (!CClipboardText::Write(text))
                return std::string("the clipboard took no text");
            field->SetFocus();
            if (!field->IsFocused())
                return std::string("the field took no focus");
            field->SetSel(1, 1);
            if (c.way == kPastedByMessage)
                field->TxSendMessage(WM_PASTE, 0, 0, &result);
            else
            {
                CKeyHeld control(VK_CONTROL);
                Key('V');
            }
            break;
        default:
            return std::string("no such way");
        }
        held = field->GetText().GetData();
        // An empty reason means the case was applied and the field holds one line; `held` then
        // gets what is compared with `expected`.
        return LineCount(field) == 1 ? std::string() : "lines: " + std::to_string(LineCount(field));
    };
    // A case fails if it could not be applied or if the field holds something other than the
    // expected line.
    auto fails = [&](const Case& c) {
        std::wstring held;
        return !apply(c, held).empty() || held != expected(c);
    };

    // Sixty seeds drawn from one fixed value, so every run tries the same cases.
    for (unsigned seed : testing_support::PropertySeeds(20240917u, 60))
    {
        std::mt19937 random(seed);
        Case c;
        c.way = static_cast<Way>(std::uniform_int_distribution<int>(0, kWays - 1)(random));
        const size_t count = std::uniform_int_distribution<size_t>(1, 12)(random);
        std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
        for (size_t i = 0; i < count; ++i)
            c.pieces.push_back(pick(random));
        const int length = static_cast<int>(given(c).size());
        // One case in three gets a limit from 2 to the text's length plus 2, so the room between
        // the brackets is never negative.
        c.limit = std::uniform_int_distribution<int>(0, 2)(random) == 0
                      ? std::uniform_int_distribution<int>(2, length + 2)(random)
                      : 0;
        if (!fails(c))
            continue;
        // Only the pieces are shrunk; the way and the limit stay, and the smallest list that still
        // fails is reported.
        Case smallest = c;
        smallest.pieces = testing_support::ShrinkSteps(c.pieces, [&](const std::vector<size_t>& pieces) {
            Case fewer = c;
            fewer.pieces = pieces;
            return fails(fewer);
        });
        std::wstring held;
        // Applies the smallest case again to get what the field held and why the case failed.
        const std::string why = apply(smallest, held);
        ADD_FAILURE() << "seed " << seed << ": " << describe(smallest) << "\n  held "
                      << testing::PrintToString(held) << "\n  expected " << testing::PrintToString(expected(smallest))
                      << (why.empty() ? "" : "\n  " + why);
    }

    // A multi-line edit stores the CR LF pair as one '\r', its line break.
    rich->SetText(L"a.com;\r\nb.com");
    EXPECT_EQ(std::wstring(L"a.com;\rb.com"), Text()) << "a multi-line edit keeps its break";
}

