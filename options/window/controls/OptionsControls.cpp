/*
 * Registers with the toolkit's control factory a maker for the markup name "MeetingNumberEdit"
 * that returns a new CMeetingNumberEditUI.
 */
#include "options/window/controls/OptionsControls.h"

#include "options/window/controls/MeetingNumberEditUI.h"
#include "uitoolkit/core/ControlFactory.h"

namespace
{
UiKit::CControlUI* MakeMeetingNumberEdit()
{
    return new UiKit::CMeetingNumberEditUI;
}
} // namespace

void RegisterOptionsControls()
{
    UiKit::RegisterControlMaker(L"MeetingNumberEdit", MakeMeetingNumberEdit);
}
