#pragma once

// What the control tests share: a layout built from markup into a shown test window, and mouse
// positions as message parameters.

#include "testing/UiTestWindow.h"
#include "uitoolkit/controls/StandardControls.h"
#include "uitoolkit/core/DialogBuilder.h"

#include <string>

namespace controls_test
{

inline LPARAM At(int x, int y)
{
    return MAKELPARAM(x, y);
}

// Builds "<Window>...</Window>" markup into the window, lays it out and paints it; the notifications of
// the build are forgotten. The root, or null when the markup did not build.
inline UiKit::CControlUI* BuildInto(testing_support::CUiTestWindow& window, const std::wstring& xml)
{
    UiKit::RegisterStandardControls();
    UiKit::CDialogBuilder builder;
    UiKit::CControlUI* root = builder.Create(xml.c_str(), nullptr, nullptr, &window.Manager());
    if (!root || !window.Attach(root))
        return nullptr;
    window.PaintNow();
    window.Notifications().clear();
    return root;
}

} // namespace controls_test
