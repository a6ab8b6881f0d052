/*
 * Holds, as wide-string constants, the names that separate parts of the toolkit must spell alike:
 * one namespace holds notification types and the other interface names. Each constant is a
 * terminated array, so it converts to LPCWSTR wherever a text is expected, and its sizeof includes
 * the terminator. The values are plain texts: a literal with the same characters compares equal,
 * so a misspelling is caught only where code uses the constant.
 */
#pragma once

// The names the toolkit's parts must agree on: the type of each notification (TNotifyUI::sType) and
// the interfaces a control answers in GetInterface. Compare and send these, never the text, so that a
// misspelt name does not compile.

namespace UiKit
{

namespace UiNotify
{
// Notification texts are lower case, some with words joined by underscores and some run together.
// Each must stay distinct from every other, or a receiver comparing sType could not tell the two
// kinds apart.
constexpr wchar_t kClick[] = L"click";
constexpr wchar_t kComboAfterDropDown[] = L"cmb_after_dropdown";
constexpr wchar_t kComboBeforeDropDown[] = L"cmb_before_dropdown";
constexpr wchar_t kComboDropDownClosed[] = L"cmb_dropdown_closed";
constexpr wchar_t kDialogCancel[] = L"dialogidcancel";
constexpr wchar_t kDialogOk[] = L"dialogidok";
constexpr wchar_t kFocusIndicatorChanged[] = L"focus_indicator_changed";
constexpr wchar_t kHeaderClick[] = L"headerclick";
constexpr wchar_t kItemActivate[] = L"itemactivate";
constexpr wchar_t kItemClick[] = L"itemclick";
constexpr wchar_t kItemSelect[] = L"itemselect";
constexpr wchar_t kKillFocus[] = L"killfocus";
constexpr wchar_t kLink[] = L"link";
constexpr wchar_t kListScroll[] = L"listscroll";
constexpr wchar_t kListUpdated[] = L"listupdated";
constexpr wchar_t kMenu[] = L"menu";
constexpr wchar_t kMouseEnter[] = L"mouseenter";
constexpr wchar_t kMouseLeave[] = L"mouseleave";
constexpr wchar_t kQueryAccText[] = L"query_acc_text";
constexpr wchar_t kReturn[] = L"return";
constexpr wchar_t kReturnKeyUp[] = L"return_keyup";
constexpr wchar_t kRichEditRequestSize[] = L"richeditreqsize";
constexpr wchar_t kScroll[] = L"scroll";
constexpr wchar_t kSelectChanged[] = L"selectchanged";
constexpr wchar_t kSetFocus[] = L"setfocus";
constexpr wchar_t kTabSelect[] = L"tabselect";
constexpr wchar_t kTextChanged[] = L"textchanged";
constexpr wchar_t kTimer[] = L"timer";
constexpr wchar_t kValueChanged[] = L"valuechanged";
constexpr wchar_t kWindowDownArrowPressed[] = L"win_down_arrow_pressed";
constexpr wchar_t kWindowEditEnd[] = L"win_edit_end";
constexpr wchar_t kWindowEditStart[] = L"win_edit_start";
constexpr wchar_t kWindowInit[] = L"windowinit";
} // namespace UiNotify

namespace UiInterface
{
// Interface names are capitalised, unlike the notification texts.
constexpr wchar_t kBubbleButton[] = L"BubbleButton";
constexpr wchar_t kBubbleOption[] = L"BubbleOption";
constexpr wchar_t kButton[] = L"Button";
constexpr wchar_t kChildLayout[] = L"ChildLayout";
constexpr wchar_t kCombo[] = L"Combo";
constexpr wchar_t kContainer[] = L"Container";
constexpr wchar_t kControl[] = L"Control";
constexpr wchar_t kEdit[] = L"Edit";
constexpr wchar_t kEditStyleLayout[] = L"EditStyleLayout";
constexpr wchar_t kGifImage[] = L"GifImage";
constexpr wchar_t kGroupBox[] = L"GroupBox";
constexpr wchar_t kHorizontalLayout[] = L"HorizontalLayout";
// kIContainer and kContainer are different texts, so a comparison against one never matches the
// other.
constexpr wchar_t kIContainer[] = L"IContainer";
constexpr wchar_t kIList[] = L"IList";
constexpr wchar_t kIListOwner[] = L"IListOwner";
constexpr wchar_t kIcon[] = L"Icon";
constexpr wchar_t kLabel[] = L"Label";
constexpr wchar_t kList[] = L"List";
constexpr wchar_t kListContainerElement[] = L"ListContainerElement";
// Its text is the only one here in lower case with underscores. A comparison sees only the text,
// not the constant's name.
constexpr wchar_t kListContainerAccessible[] = L"Acc_list_item_container_impl";
constexpr wchar_t kListElement[] = L"ListElement";
constexpr wchar_t kListHeader[] = L"ListHeader";
constexpr wchar_t kListHeaderItem[] = L"ListHeaderItem";
constexpr wchar_t kListItem[] = L"ListItem";
constexpr wchar_t kListLabelElement[] = L"ListLabelElement";
constexpr wchar_t kListTextElement[] = L"ListTextElement";
constexpr wchar_t kMeetingNumberEdit[] = L"MeetingNumberEdit";
constexpr wchar_t kOption[] = L"Option";
constexpr wchar_t kProgress[] = L"Progress";
constexpr wchar_t kRichEdit[] = L"RichEdit";
constexpr wchar_t kScrollBar[] = L"ScrollBar";
constexpr wchar_t kSlider[] = L"Slider";
// The name under which a tab bar is asked for its ITabBarUI when Ctrl+Tab switches pages.
constexpr wchar_t kTabBar[] = L"TabBar";
constexpr wchar_t kTabLayout[] = L"TabLayout";
constexpr wchar_t kText[] = L"Text";
constexpr wchar_t kTileLayout[] = L"TileLayout";
constexpr wchar_t kVerticalLayout[] = L"VerticalLayout";
constexpr wchar_t kWinObject[] = L"WinObject";
} // namespace UiInterface

} // namespace UiKit
