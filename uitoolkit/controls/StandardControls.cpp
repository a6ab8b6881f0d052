/*
 * Registers a maker for each standard control under the name a layout uses for it, so the control
 * factory can build that control from markup. Every maker is one instantiation of the Make
 * template, which default-constructs the class with new and returns it as a CControlUI pointer.
 * The markup name and the class name do not always match; the name is the key that layouts and the
 * factory look up.
 */
#include "uitoolkit/controls/StandardControls.h"

#include "uitoolkit/controls/BubbleUI.h"
#include "uitoolkit/controls/ButtonUI.h"
#include "uitoolkit/controls/ComboUI.h"
#include "uitoolkit/controls/EditUI.h"
#include "uitoolkit/controls/GifImageUI.h"
#include "uitoolkit/controls/GroupBoxUI.h"
#include "uitoolkit/controls/IconUI.h"
#include "uitoolkit/controls/LabelUI.h"
#include "uitoolkit/controls/ListContainerElementUI.h"
#include "uitoolkit/controls/ListElementUI.h"
#include "uitoolkit/controls/ListHeaderUI.h"
#include "uitoolkit/controls/ListUI.h"
#include "uitoolkit/controls/OptionUI.h"
#include "uitoolkit/controls/ProgressUI.h"
#include "uitoolkit/controls/RichEditUI.h"
#include "uitoolkit/controls/SliderUI.h"
#include "uitoolkit/controls/TabBarUI.h"
#include "uitoolkit/controls/TextUI.h"
#include "uitoolkit/controls/WinObjectUI.h"
#include "uitoolkit/core/ControlFactory.h"

namespace UiKit
{

namespace
{
// One template serves every registration below; each call allocates a fresh, default-constructed
// control and gives the pointer to the caller.
template <class T> CControlUI* Make()
{
    return new T;
}
} // namespace

void RegisterStandardControls()
{
    // The plain text controls come first; "Text" and "Label" map to separate classes.
    RegisterControlMaker(L"Label", Make<CLabelUI>);
    RegisterControlMaker(L"Text", Make<CTextUI>);
    RegisterControlMaker(L"Button", Make<CButtonUI>);
    RegisterControlMaker(L"Option", Make<COptionUI>);
    // A check box is an option (its class name says so) with the check vocabulary and its own
    // accessible object.
    RegisterControlMaker(L"CheckBox", Make<CCheckBoxUI>);
    RegisterControlMaker(L"Progress", Make<CProgressUI>);
    // The slider is registered apart from "Progress" although it derives from the progress bar.
    RegisterControlMaker(L"Slider", Make<CSliderUI>);
    RegisterControlMaker(L"GroupBox", Make<CGroupBoxUI>);
    RegisterControlMaker(L"Icon", Make<CIconUI>);
    // The bubble controls are a button and an option that carry a count bubble.
    RegisterControlMaker(L"BubbleButton", Make<CBubbleButtonUI>);
    RegisterControlMaker(L"BubbleOption", Make<CBubbleOptionUI>);
    RegisterControlMaker(L"GifImage", Make<CGifImageUI>);
    // The vertical and horizontal bars are separate classes over the two stacking layouts.
    RegisterControlMaker(L"VerticalTabBar", Make<CVerticalTabBarUI>);
    RegisterControlMaker(L"HorizontalTabBar", Make<CHorizontalTabBarUI>);
    // This name differs from the class name in word order; it is also the name
    // CHorizontalTabBarExUI::GetInterface answers to.
    RegisterControlMaker(L"HorizontalTabExBar", Make<CHorizontalTabBarExUI>);
    // The bubble tab reports the simple tab's class name, but it still needs a maker of its own to
    // be built with its bubble.
    RegisterControlMaker(L"TabBarSimpleItem", Make<CTabBarSimpleItemUI>);
    RegisterControlMaker(L"TabBarBubbleItem", Make<CTabBarBubbleItemUI>);
    RegisterControlMaker(L"WinObject", Make<CWinObjectUI>);
    // The list and its parts are registered one by one, so markup can name each element kind
    // directly.
    RegisterControlMaker(L"List", Make<CListUI>);
    RegisterControlMaker(L"ListHeader", Make<CListHeaderUI>);
    RegisterControlMaker(L"ListHeaderItem", Make<CListHeaderItemUI>);
    RegisterControlMaker(L"ListTextElement", Make<CListTextElementUI>);
    RegisterControlMaker(L"ListLabelElement", Make<CListLabelElementUI>);
    RegisterControlMaker(L"ListContainerElement", Make<CListContainerElementUI>);
    RegisterControlMaker(L"Combo", Make<CComboUI>);
    RegisterControlMaker(L"Edit", Make<CEditUI>);
    RegisterControlMaker(L"RichEdit", Make<CRichEditUI>);
}

} // namespace UiKit
