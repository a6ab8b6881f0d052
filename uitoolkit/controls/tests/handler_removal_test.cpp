// Every control kind x every notification it raises x a handler that (a) removes the control that
// raised it, (b) removes the container it sits in, or (c) destroys the window: nothing crashes or
// touches freed memory (the toolkit's tests run over the quarantining heap, which turns a use after free
// into a crash or a failed test), the window that remains still answers a click, and a window whose
// root went in "windowinit" does not paint without end. Removals destroy at once (every container's
// delayed destroy is off): the harshest a handler can do. The stage and the table's test are shared
// (testing/HandlerRemovalStage.h); the meeting-number edit's cases run with the options window's
// controls.

#include "testing/HandlerRemovalStage.h"
#include "uitoolkit/controls/ComboUI.h"
#include "uitoolkit/controls/ComboWnd.h"
#include "uitoolkit/controls/ListElementUI.h"
#include "uitoolkit/controls/ListUI.h"
#include "uitoolkit/controls/NativeEditUI.h"
#include "uitoolkit/controls/RichEditUI.h"
#include "uitoolkit/controls/StandardControls.h"
#include "uitoolkit/controls/TextUI.h"
#include "uitoolkit/core/ContainerUI.h"
#include "uitoolkit/core/DialogBuilder.h"
#include "uitoolkit/core/GridLayouts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace UiKit;
using namespace handler_removal;

namespace
{

// Posts a click into the open drop list at its item of that index.
void PostItemClick(CStage& stage, HWND list, int index)
{
    // Does nothing when there is no list window, no combo, or an index past the last item. The
    // messages are posted, not sent, so they run in a later pass of the message loop, not inside
    // this call.
    auto* combo = static_cast<CComboUI*>(stage.Named(L"subject"));
    if (!list || !combo || index >= combo->GetCount())
        return;
    const LPARAM at = Middle(combo->GetItemAt(index)->GetPos());
    ::PostMessageW(list, WM_MOUSEMOVE, 0, at);
    ::PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(list, WM_LBUTTONUP, 0, at);
}

// menu="true" gives the right-click cases their "menu" notification; "neighbour" is a second
// target for mouse-leave and kill-focus.
const wchar_t kButton[] = L"<Button name=\"subject\" height=\"30\" text=\"Press\" menu=\"true\" />"
                          L"<Button name=\"neighbour\" height=\"30\" text=\"Next\" />";
// Both options share group g, so Right from "subject" moves the selection to "second", the sender
// that case waits for.
const wchar_t kOption[] = L"<Option name=\"subject\" height=\"30\" text=\"One\" group=\"g\" />"
                          L"<Option name=\"second\" height=\"30\" text=\"Two\" group=\"g\" />";
const wchar_t kCheckBox[] = L"<CheckBox name=\"subject\" height=\"30\" text=\"Check\" />";
// The {a target} markup makes the first link rectangle that the link case clicks.
const wchar_t kText[] =
    L"<Text name=\"subject\" height=\"30\" showhtml=\"true\" text=\"{a target}linklinklink{/a}\" />";
const wchar_t kSlider[] = L"<Slider name=\"subject\" height=\"20\" value=\"10\" thumbsize=\"10,18\" />";
// A 20-pixel header and nine 20-pixel rows make 200 pixels in a list 150 high, so the wheel has
// room to scroll.
const wchar_t kList[] =
    L"<List name=\"subject\" height=\"150\" vscrollbar=\"true\">"
    L"<ListHeader height=\"20\"><ListHeaderItem name=\"column\" width=\"200\" text=\"Name\" />"
    L"</ListHeader>"
    L"<ListLabelElement name=\"row0\" height=\"20\" text=\"Zero\" />"
    L"<ListLabelElement name=\"row1\" height=\"20\" text=\"One\" />"
    L"<ListContainerElement name=\"row2\" height=\"20\"><Label text=\"Two\" />"
    L"</ListContainerElement>"
    L"<ListLabelElement height=\"20\" text=\"3\" /><ListLabelElement height=\"20\" text=\"4\" />"
    L"<ListLabelElement height=\"20\" text=\"5\" /><ListLabelElement height=\"20\" text=\"6\" />"
    L"<ListLabelElement height=\"20\" text=\"7\" /><ListLabelElement height=\"20\" text=\"8\" />"
    L"</List>";
// Three 20-pixel items fit inside the 150-pixel drop box; "item1" is the sender for the in-list
// click case.
const wchar_t kCombo[] = L"<Combo name=\"subject\" height=\"24\" dropboxsize=\"0,150\">"
                         L"<ListLabelElement name=\"item0\" height=\"20\" text=\"Alpha\" />"
                         L"<ListLabelElement name=\"item1\" height=\"20\" text=\"Beta\" />"
                         L"<ListLabelElement name=\"item2\" height=\"20\" text=\"Gamma\" /></Combo>";
// With editable and autocomplete, typing goes to the combo's own edit.
const wchar_t kEditableCombo[] =
    L"<Combo name=\"subject\" height=\"24\" editable=\"true\" autocomplete=\"true\" "
    L"textpadding=\"2,2,20,2\" dropboxsize=\"0,150\">"
    L"<ListLabelElement height=\"20\" text=\"Alpha\" />"
    L"<ListLabelElement height=\"20\" text=\"Beta\" /></Combo>";
const wchar_t kEdit[] = L"<Edit name=\"subject\" height=\"24\" text=\"abc\" />";
const wchar_t kRichEdit[] = L"<RichEdit name=\"subject\" height=\"60\" text=\"abc\" wantreturn=\"false\" />";
const wchar_t kTabs[] = L"<TabLayout name=\"subject\" height=\"60\"><Button name=\"page0\" text=\"A\" />"
                        L"<Button name=\"page1\" text=\"B\" /></TabLayout>";
const wchar_t kTabBar[] =
    L"<HorizontalTabBar name=\"bar\" height=\"26\">"
    L"<TabBarSimpleItem name=\"subject\" width=\"60\" text=\"One\" group=\"tabs\" />"
    L"<TabBarSimpleItem name=\"tab1\" width=\"60\" text=\"Two\" group=\"tabs\" selected=\"true\" />"
    L"</HorizontalTabBar>";
const wchar_t kScrollBar[] =
    L"<ScrollBar name=\"subject\" height=\"16\" hor=\"true\" range=\"100\" linesize=\"5\" />";
// A plain control, used only as a timer's owner.
const wchar_t kTimed[] = L"<Control name=\"subject\" height=\"30\" />";
// Several controls in one layout; each case names its own sender among them.
const wchar_t kOthers[] = L"<Label name=\"label\" height=\"24\" text=\"Label\" menu=\"true\" />"
                          L"<BubbleButton name=\"bubble\" height=\"24\" text=\"Inbox\" bubbletext=\"3\" />"
                          L"<BubbleOption name=\"bubbleoption\" height=\"24\" text=\"Calls\" />"
                          L"<GifImage name=\"gif\" height=\"24\" />";
// The text row starts empty; its case writes link markup into column 0 before clicking.
const wchar_t kTextList[] = L"<List name=\"subject\" height=\"80\" itemshowhtml=\"true\">"
                            L"<ListHeader height=\"20\"><ListHeaderItem width=\"200\" /></ListHeader>"
                            L"<ListTextElement name=\"textrow\" height=\"24\" /></List>";

void OpenCombo(CStage& stage)
{
    stage.Click(L"subject");
}

// The combo is focused first, so the Down key opens the combo's drop list.
void OpenComboByKey(CStage& stage)
{
    stage.Focus(L"subject");
    stage.Key(VK_DOWN);
}

// Sets the combo's drop timer at 5 ms and pumps messages until the handler has fired.
void OpenComboByTimer(CStage& stage)
{
    CControlUI* combo = stage.Named(L"subject");
    stage.Manager().SetTimer(combo, CComboUI::kDropTimerId, 5);
    PumpUntil([&] { return stage.Fired(); });
}

// Focus goes to the combo's edit, so Down reaches the combo through its edit.
void OpenEditableComboByDown(CStage& stage)
{
    auto* combo = static_cast<CComboUI*>(stage.Named(L"subject"));
    combo->GetEdit()->SetFocus();
    stage.Key(VK_DOWN);
}

// The list closes each way once open: an item chosen, Escape, Return, a press outside, the window
// losing the foreground.
std::function<void(CStage&)> OpenThenClose(std::function<void(CStage&)> open,
                                           std::function<void(CStage&, HWND)> close)
{
    // The close step is stored before opening, because opening is what brings the list up. The
    // stored lambda holds `stage` by reference, so the stage must outlive the pumping below.
    return [open, close](CStage& stage) {
        stage.whileOpen = [&stage, close](HWND list) { close(stage, list); };
        open(stage);
        PumpUntil([&] { return stage.Fired(); });
    };
}

void CloseByItem(CStage& stage, HWND list)
{
    // Index 1 is item1 ("Beta"), the sender that ComboItemClickInTheList waits for.
    PostItemClick(stage, list, 1);
}

// Escape is posted to the main window, not to the list.
void CloseByEscape(CStage& stage, HWND)
{
    ::PostMessageW(stage.Window(), WM_KEYDOWN, VK_ESCAPE, 1);
}

// Down is posted before Return, so the selection moves before Return closes the list.
void CloseByReturn(CStage& stage, HWND)
{
    ::PostMessageW(stage.Window(), WM_KEYDOWN, VK_DOWN, 1);
    ::PostMessageW(stage.Window(), WM_KEYDOWN, VK_RETURN, 1);
}

// A left press posted to the main window at client point 300,280.
void CloseByPressOutside(CStage& stage, HWND)
{
    ::PostMessageW(stage.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 280));
}

// WM_CANCELMODE goes to the drop list window itself.
void CloseByCancelMode(CStage&, HWND list)
{
    ::PostMessageW(list, WM_CANCELMODE, 0, 0);
}

// A press on another window's frame; nowhere in particular, so that the window does not begin a move
// loop of its own when it gets the press.
void CloseByFramePress(CStage& stage, HWND)
{
    ::PostMessageW(stage.Window(), WM_NCLBUTTONDOWN, HTNOWHERE, MAKELPARAM(10, 10));
}

// Clears the stage's foreground value, so the foreground source reports no window.
void CloseByForeground(CStage&, HWND)
{
    g_foreground = nullptr;
}

// Each row gives the case's name, its layout, the notification type, the sender's name, a second
// name, the route that reaches the handler, and the action that raises the notification.
const TCase kCases[] = {
    {L"ButtonClickByMouse", kButton, L"click", L"subject", L"", ERoute::Notifier,
     [](CStage& s) { s.Click(L"subject"); }},
    {L"ButtonClickBySpace", kButton, L"click", L"subject", L"", ERoute::Notifier,
     [](CStage& s) {
         // Focus first, so the space key goes to the button.
         s.Focus(L"subject");
         s.Key(VK_SPACE);
     }},
    {L"ButtonClickSenderDelegate", kButton, L"click", L"subject", L"", ERoute::SenderDelegate,
     [](CStage& s) { s.Click(L"subject"); }},
    {L"ButtonMouseEnter", kButton, L"mouseenter", L"subject", L"", ERoute::Notifier,
     [](CStage& s) { ::SendMessageW(s.Window(), WM_MOUSEMOVE, 0, Middle(s.Named(L"subject")->GetPos())); }},
    {L"ButtonMouseLeave", kButton, L"mouseleave", L"subject", L"", ERoute::Notifier,
     [](CStage& s) {
         ::SendMessageW(s.Window(), WM_MOUSEMOVE, 0, Middle(s.Named(L"subject")->GetPos()));
         ::SendMessageW(s.Window(), WM_MOUSEMOVE, 0, Middle(s.Named(L"neighbour")->GetPos()));
     }},
    {L"ButtonMenu", kButton, L"menu", L"subject", L"", ERoute::Notifier,
     [](CStage& s) {
         // The right button is pressed and released first, then WM_CONTEXTMENU is sent with the
         // screen point of client (20,15).
         s.Click(L"subject", WM_RBUTTONDOWN, WM_RBUTTONUP);
         POINT pt = {20, 15};
         ::ClientToScreen(s.Window(), &pt);
         // A handler run by the right click may already have destroyed the window, so the send is
         // skipped when the handle is gone.
         if (::IsWindow(s.Window()))
             ::SendMessageW(s.Window(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(s.Window()),
                            MAKELPARAM(pt.x, pt.y));
     }},
    {L"ButtonSetFocusByRightClick", kButton, L"setfocus", L"subject", L"", ERoute::Notifier,
     [](CStage& s) { s.Click(L"subject", WM_RBUTTONDOWN, WM_RBUTTONUP); }},
    {L"ButtonClickByDoubleClick", kButton, L"click", L"subject", L"", ERoute::Notifier,
     [](CStage& s) { s.Click(L"subject", WM_LBUTTONDBLCLK, WM_LBUTTONUP); }},
    {L"ButtonKillFocus", kButton, L"killfocus", L"subject", L"", ERoute::Notifier,
     [](CStage& s) {
         // The click on "neighbour" takes focus away from "subject", which raises killfocus.
         s.Focus(L"subject");
         s.Click(L"neighbour");
     }},
    {L"OptionClick", kOption, L"click", L"subject", L"", ERoute::Notifier,
     [](CStage& s) { s.Click(L"subject"); }},
    {L"OptionSelectChanged", kOption, L"selectchanged", L"subject", L"", ERoute::Notifier,
     [](CStage& s) { s.Click(L"subject"); }},
    {L"OptionSelectChangedByArrow", kOption, L"selectchanged", L"second", L"", ERoute::Notifier,
     [](CStage& s) {
         // From "subject", Right selects "second", which raises the notification as sender.
         s.Focus(L"subject");
         s.Key(VK_RIGHT);
     }},
    {L"CheckBoxSelectChanged", kCheckBox, L"selectchanged", L"subject", L"", ERoute::Notifier,
     [](CStage& s) { s.Click(L"subject"); }},
    {L"TextLink", kText, L"link", L"subject", L"", ERoute::Notifier,
     [](CStage& s) {
         // The link rectangle comes through the "Text" interface; ASSERT_NE returns from this
         // lambda only.
         const RECT* link = static_cast<CTextUI*>(s.Named(L"subject")->GetInterface(L"Text"))->GetLinkRect(0);
         ASSERT_NE(nullptr, link);
         s.ClickAt(Middle(*link));
     }},
    {L"SliderValueChangedByClick", kSlider, L"valuechanged", L"subject", L"", ERoute::Notifier,
     [](CStage& s) { s.Click(L"subject"); }},
    {L"SliderValueChangedByKey", kSlider, L"valuechanged", L"subject", L"", ERoute::Notifier,
     [](CStage& s) {
         // With the slider focused, Right changes its value.
         s.Focus(L"subject");
         s.Key(VK_RIGHT);
     }},
    {L"ListRowItemClick", kList, L"itemclick", L"row1", L"", ERoute::Notifier,
     [](CStage& s) { s.Click(L"row1"); }},
    {L"ListContainerRowItemClick", kList, L"itemclick", L"row2", L"", ERoute::Notifier,
     [](CStage& s) { s.Click(L"row2"); }},
    {L"ListItemSelectByClick", kList, L"itemselect", L"subject", L"", ERoute::Notifier,
     [](CStage& s) { s.Click(L"row1"); }},
    {L"ListItemSelectByKey", kList, L"itemselect", L"subject", L"", ERoute::Notifier,
     [](CStage& s) {
         // With the list focused, Down selects a row.
         s.Focus(L"subject");
         s.Key(VK_DOWN);
     }},
    {L"ListItemSelectByRightClick", kList, L"itemselect", L"subject", L"", ERoute::Notifier,
     [](CStage& s) { s.Click(L"row1", WM_RBUTTONDOWN, WM_RBUTTONUP); }},
    {L"ListRowItemActivate", kList, L"itemactivate", L"row1", L"", ERoute::Notifier,
     [](CStage& s) { s.Click(L"row1", WM_LBUTTONDBLCLK, WM_LBUTTONUP); }},
    {L"ListHeaderClick", kList, L"headerclick", L"column", L"", ERoute::Notifier,
     [](CStage& s) { s.Click(L"column"); }},
    {L"ListUpdated", kList, L"listupdated", L"subject", L"", ERoute::Notifier,
     [](CStage& s) {
         // NeedUpdate followed by a paint makes the list lay out again, which raises listupdated.
         s.Named(L"subject")->NeedUpdate();
         s.TestWindow().PaintNow();
     }},
    {L"ListScrollByWheel", kList, L"listscroll", L"", L"subject", ERoute::Notifier,
     [](CStage& s) {
         // WM_MOUSEWHEEL carries screen coordinates, so client point 30,100 is converted first;
         // -WHEEL_DELTA is one notch down.
         POINT pt = {30, 100};
         ::ClientToScreen(s.Window(), &pt);
         ::SendMessageW(s.Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                        MAKELPARAM(pt.x, pt.y));
     }},
    {L"ComboBeforeDropdown", kCombo, L"cmb_before_dropdown", L"subject", L"", ERoute::Notifier, OpenCombo},
    {L"ComboAfterDropdown", kCombo, L"cmb_after_dropdown", L"subject", L"", ERoute::Notifier, OpenCombo},
    {L"ComboAfterDropdownByKey", kCombo, L"cmb_after_dropdown", L"subject", L"", ERoute::Notifier,
     OpenComboByKey},
    {L"ComboAfterDropdownByTimer", kCombo, L"cmb_after_dropdown", L"subject", L"", ERoute::Notifier,
     OpenComboByTimer},
    {L"ComboAfterDropdownByEditDown", kEditableCombo, L"cmb_after_dropdown", L"subject", L"",
     ERoute::Notifier, OpenEditableComboByDown},
    {L"ComboItemClickInTheList", kCombo, L"itemclick", L"item1", L"", ERoute::SenderDelegate,
     OpenThenClose(OpenCombo, CloseByItem)},
    {L"ComboItemSelectByItem", kCombo, L"itemselect", L"subject", L"", ERoute::Notifier,
     OpenThenClose(OpenCombo, CloseByItem)},
    {L"ComboItemSelectByTimerThenItem", kCombo, L"itemselect", L"subject", L"", ERoute::Notifier,
     OpenThenClose(OpenComboByTimer, CloseByItem)},
    {L"ComboItemSelectByReturn", kCombo, L"itemselect", L"subject", L"", ERoute::Notifier,
     OpenThenClose(OpenComboByKey, CloseByReturn)},
    {L"ComboClosedByItem", kCombo, L"cmb_dropdown_closed", L"subject", L"", ERoute::Notifier,
     OpenThenClose(OpenCombo, CloseByItem)},
    {L"ComboClosedByEscape", kCombo, L"cmb_dropdown_closed", L"subject", L"", ERoute::Notifier,
     OpenThenClose(OpenComboByKey, CloseByEscape)},
    {L"ComboClosedByReturn", kCombo, L"cmb_dropdown_closed", L"subject", L"", ERoute::Notifier,
     OpenThenClose(OpenCombo, CloseByReturn)},
    {L"ComboClosedByPressOutside", kCombo, L"cmb_dropdown_closed", L"subject", L"", ERoute::Notifier,
     OpenThenClose(OpenComboByTimer, CloseByPressOutside)},
    {L"ComboClosedByForeground", kCombo, L"cmb_dropdown_closed", L"subject", L"", ERoute::Notifier,
     OpenThenClose(OpenComboByTimer, CloseByForeground)},
    {L"ComboClosedByCancelMode", kCombo, L"cmb_dropdown_closed", L"subject", L"", ERoute::Notifier,
     OpenThenClose(OpenCombo, CloseByCancelMode)},
    {L"ComboClosedByFramePress", kCombo, L"cmb_dropdown_closed", L"subject", L"", ERoute::Notifier,
     OpenThenClose(OpenComboByKey, CloseByFramePress)},
    {L"EditableComboClosedByEscape", kEditableCombo, L"cmb_dropdown_closed", L"subject", L"",
     ERoute::Notifier, OpenThenClose(OpenEditableComboByDown, CloseByEscape)},
    {L"EditableComboItemSelectByTyping", kEditableCombo, L"itemselect", L"subject", L"", ERoute::Notifier,
     [](CStage& s) {
         // Focus is put on the combo's own edit, so the typed 'b' reaches it.
         static_cast<CComboUI*>(s.Named(L"subject"))->GetEdit()->SetFocus();
         s.Char(L'b');
     }},
    {L"EditTextChanged", kEdit, L"textchanged", L"subject", L"", ERoute::Notifier,
     [](CStage& s) {
         // The click on the edit comes before typing, so the character reaches it.
         s.Click(L"subject");
         s.Char(L'x');
     }},
    {L"EditReturn", kEdit, L"return", L"subject", L"", ERoute::Notifier,
     [](CStage& s) {
         s.Click(L"subject");
         s.KeyToFocus(VK_RETURN);
     }},
    {L"EditStart", kEdit, L"win_edit_start", L"subject", L"", ERoute::Notifier,
     [](CStage& s) { s.Click(L"subject"); }},
    {L"EditEnd", kEdit, L"win_edit_end", L"subject", L"", ERoute::Notifier,
     [](CStage& s) {
         // "sentinel" is not part of kEdit; clicking it takes focus off the edit, which ends
         // editing.
         s.Click(L"subject");
         s.Click(L"sentinel");
     }},
    {L"RichEditTextChanged", kRichEdit, L"textchanged", L"subject", L"", ERoute::Notifier,
     [](CStage& s) {
         s.Focus(L"subject");
         s.Char(L'x');
     }},
    {L"RichEditReturn", kRichEdit, L"return", L"subject", L"", ERoute::Notifier,
     [](CStage& s) {
         // Return is sent as WM_KEYDOWN to the main window while the rich edit has focus.
         s.Focus(L"subject");
         ::SendMessageW(s.Window(), WM_KEYDOWN, VK_RETURN, 1);
     }},
    {L"TabLayoutSelect", kTabs, L"tabselect", L"subject", L"", ERoute::Notifier,
     [](CStage& s) {
         // page0 holds focus when SelectItem(1) switches to the other page.
         s.Focus(L"page0");
         static_cast<CTabLayoutUI*>(s.Named(L"subject"))->SelectItem(1);
     }},
    {L"TabBarItemSelectChanged", kTabBar, L"selectchanged", L"subject", L"", ERoute::Notifier,
     [](CStage& s) { s.Click(L"subject"); }},
    {L"TabBarSwitchByKey", kTabBar, L"selectchanged", L"subject", L"", ERoute::Notifier,
     [](CStage& s) {
         // From the selected "tab1", Left switches to "subject".
         s.Focus(L"tab1");
         s.Key(VK_LEFT);
     }},
    {L"ScrollBarScroll", kScrollBar, L"scroll", L"subject", L"", ERoute::Notifier,
     [](CStage& s) {
         // The click lands 4 pixels in from the scroll bar's right end, at its vertical middle.
         const RECT& pos = s.Named(L"subject")->GetPos();
         s.ClickAt(MAKELPARAM(pos.right - 4, (pos.top + pos.bottom) / 2));
     }},
    {L"ControlTimer", kTimed, L"timer", L"subject", L"", ERoute::Notifier,
     [](CStage& s) {
         // A timer with id 5 and a 5 ms interval on the plain control; messages are pumped until
         // the handler has fired.
         s.Manager().SetTimer(s.Named(L"subject"), 5, 5);
         PumpUntil([&] { return s.Fired(); });
     }},
    {L"LabelMenu", kOthers, L"menu", L"label", L"", ERoute::Notifier,
     [](CStage& s) {
         // Same sequence as ButtonMenu: right click first, then WM_CONTEXTMENU if the window still
         // exists.
         s.Click(L"label", WM_RBUTTONDOWN, WM_RBUTTONUP);
         POINT pt = {20, 10};
         ::ClientToScreen(s.Window(), &pt);
         if (::IsWindow(s.Window()))
             ::SendMessageW(s.Window(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(s.Window()), MAKELPARAM(pt.x, pt.y));
     }},
    {L"BubbleButtonClick", kOthers, L"click", L"bubble", L"", ERoute::Notifier, [](CStage& s) { s.Click(L"bubble"); }},
    {L"BubbleOptionSelectChanged", kOthers, L"selectchanged", L"bubbleoption", L"", ERoute::Notifier,
     [](CStage& s) { s.Click(L"bubbleoption"); }},
    {L"GifImageClick", kOthers, L"click", L"gif", L"", ERoute::Notifier, [](CStage& s) { s.Click(L"gif"); }},
    {L"ListTextElementLink", kTextList, L"link", L"textrow", L"", ERoute::Notifier,
     [](CStage& s) {
         // Column 0 gets link markup and the window is painted, so the link rectangles exist
         // before the count is checked.
         auto* row = static_cast<CListTextElementUI*>(s.Named(L"textrow"));
         row->SetText(0, L"{a target}linklinklink{/a}");
         s.TestWindow().PaintNow();
         ASSERT_GT(row->GetLinkCount(), 0);
         s.ClickAt(Middle(row->GetLinkRect(0)));
     }},
    {L"DialogIdOk", kButton, L"dialogidok", L"", L"subject", ERoute::Notifier,
     [](CStage& s) { s.Key(VK_RETURN); }},
    {L"WindowInit", kButton, L"windowinit", L"root", L"", ERoute::Notifier, [](CStage& s) { s.Show(); }},
};

// Adds nothing to CRemovalFixture; it gives the parameterised suite its own name.
class HandlerRemovalTest : public CRemovalFixture
{
};

} // namespace

TEST_P(HandlerRemovalTest, NothingIsTouchedAfterwardsAndTheRestAnswers)
{
    // Runs the parameter's shared test with that case's action.
    RunRemovalCase(*GetParam().test, GetParam().action);
}

// AllParams expands kCases into parameters, and ParamName gives each instance its name.
INSTANTIATE_TEST_SUITE_P(Table, HandlerRemovalTest, testing::ValuesIn(AllParams(kCases)), ParamName);
