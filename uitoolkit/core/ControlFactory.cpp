// The control factory: markup element names (exact case) and the makers registered for them. The
// core registers its own containers and layouts here, the control library and the windows above it
// theirs through RegisterControlMaker; a name without a maker gives null.

#include "uitoolkit/core/ControlFactory.h"
#include "uitoolkit/core/PaintManagerUI.h"

#include "uitoolkit/core/ContainerUI.h"
#include "uitoolkit/core/ControlUI.h"
#include "uitoolkit/core/GridLayouts.h"
#include "uitoolkit/core/ScrollBarUI.h"
#include "uitoolkit/core/StackLayouts.h"

#include <map>
#include <string>

namespace UiKit
{

namespace
{

template <class T> CControlUI* Make()
{
    return new T;
}

using MakerTable = std::map<std::wstring, ControlMaker>;

MakerTable& Makers()
{
    static MakerTable makers = {
        {L"Control", Make<CControlUI>},
        {L"Container", Make<CContainerUI>},
        {L"ScrollBar", Make<CScrollBarUI>},
        {L"VerticalLayout", Make<CVerticalLayoutUI>},
        {L"HorizontalLayout", Make<CHorizontalLayoutUI>},
        {L"TileLayout", Make<CTileLayoutUI>},
        {L"TabLayout", Make<CTabLayoutUI>},
        {L"ChildLayout", Make<CChildLayoutUI>},
        {L"EditStyleLayout", Make<CEditStyleLayoutUI>},
    };
    return makers;
}

} // namespace

bool RegisterControlMaker(LPCWSTR name, ControlMaker make)
{
    if (!name || !*name || !make)
        return false;
    Makers()[name] = make;
    return true;
}

CControlUI* CPaintManagerUI::CreateControl(LPCWSTR pstrClass)
{
    if (!pstrClass)
        return nullptr;
    const MakerTable& makers = Makers();
    const auto found = makers.find(pstrClass);
    return found != makers.end() ? found->second() : nullptr;
}

} // namespace UiKit
