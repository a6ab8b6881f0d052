/*
 * Points the toolkit at this component's module, its folder and the resource library before a
 * window is built. The toolkit and options controls are registered once per process through a
 * static initialiser.
 */
#include "options/window/ToolkitResources.h"

#include "options/window/OptionsContext.h"
#include "options/window/controls/OptionsControls.h"
#include "support/Paths.h"
#include "uitoolkit/controls/StandardControls.h"
#include "uitoolkit/core/PaintManagerUI.h"

void UseComponentToolkitResources()
{
    static const bool registered = (UiKit::RegisterStandardControls(), RegisterOptionsControls(), true);
    (void)registered;
    UiKit::CPaintManagerUI::SetInstance(GetThisModuleHandle());
    UiKit::CPaintManagerUI::SetResourcePath(UiKit::CPaintManagerUI::GetInstancePath());
    UiKit::CPaintManagerUI::SetResourceDll(OptionsContext().ResourceModule());
}
