// The control factory: markup element names (exact case) and the classes they make. Controls of the
// control library get their makers through RegisterControlMaker; a name without a maker gives null,
// like any unknown name.

#include "uitoolkit/core/ControlFactory.h"
#include "uitoolkit/core/PaintManagerUI.h"

#include "uitoolkit/core/ContainerUI.h"
#include "uitoolkit/core/ControlUI.h"
#include "uitoolkit/core/GridLayouts.h"
#include "uitoolkit/core/ScrollBarUI.h"
#include "uitoolkit/core/StackLayouts.h"

#include <cwchar>

namespace UiKit
{

namespace
{

using MakeControl = ControlMaker;

template <class T> CControlUI* Make()
{
    return new T;
}

struct FactoryEntry
{
    LPCWSTR name;
    MakeControl make;
};

FactoryEntry kFactory[] = {
    {L"Control", Make<CControlUI>},
    {L"Container", Make<CContainerUI>},
    {L"ScrollBar", Make<CScrollBarUI>},
    {L"VerticalLayout", Make<CVerticalLayoutUI>},
    {L"HorizontalLayout", Make<CHorizontalLayoutUI>},
    {L"TileLayout", Make<CTileLayoutUI>},
    {L"TabLayout", Make<CTabLayoutUI>},
    {L"ChildLayout", Make<CChildLayoutUI>},
    {L"EditStyleLayout", Make<CEditStyleLayoutUI>},
    {L"List", nullptr},
    {L"ListHeader", nullptr},
    {L"ListHeaderItem", nullptr},
    {L"ListTextElement", nullptr},
    {L"ListLabelElement", nullptr},
    {L"ListContainerElement", nullptr},
    {L"Combo", nullptr},
    {L"GroupBox", nullptr},
    {L"Label", nullptr},
    {L"Text", nullptr},
    {L"Edit", nullptr},
    {L"Button", nullptr},
    {L"Option", nullptr},
    {L"CheckBox", nullptr},
    {L"Progress", nullptr},
    {L"Slider", nullptr},
    {L"RichEdit", nullptr},
    {L"MeetingNumberEdit", nullptr},
    {L"WinObject", nullptr},
    {L"BubbleButton", nullptr},
    {L"BubbleOption", nullptr},
    {L"GifImage", nullptr},
    {L"VerticalTabBar", nullptr},
    {L"HorizontalTabBar", nullptr},
    {L"HorizontalTabExBar", nullptr},
    {L"TabBarSimpleItem", nullptr},
    {L"TabBarBubbleItem", nullptr},
    {L"Icon", nullptr},
};

} // namespace

bool RegisterControlMaker(LPCWSTR name, ControlMaker make)
{
    if (!name || !make)
        return false;
    for (FactoryEntry& entry : kFactory)
    {
        if (wcscmp(entry.name, name) == 0)
        {
            entry.make = make;
            return true;
        }
    }
    return false;
}

CControlUI* CPaintManagerUI::CreateControl(LPCWSTR pstrClass)
{
    if (!pstrClass)
        return nullptr;
    for (const FactoryEntry& entry : kFactory)
        if (wcscmp(entry.name, pstrClass) == 0)
            return entry.make ? entry.make() : nullptr;
    return nullptr;
}

} // namespace UiKit
