#pragma once

// The toolkit gallery in a test window: built from its layout (QUARN_TEST_UIKIT_GALLERY, the resource
// library must be the toolkit's resource module), attached to the window's manager, painted and put
// into its states (ControlStates.h). The standard controls must be registered, and the options
// window's (RegisterOptionsControls) where its meeting-number edit is to be shown.

#include "testing/UiTestWindow.h"
#include "testing/gallery/ControlStates.h"
#include "testing/quarn/QuarnTestIds.h"
#include "uitoolkit/core/DialogBuilder.h"

namespace gallery
{

// The gallery's root control, or null when the layout did not build.
inline UiKit::CControlUI* ShowGallery(testing_support::CUiTestWindow& window)
{
    UiKit::CDialogBuilder builder;
    UiKit::CControlUI* root = builder.Create(QUARN_TEST_UIKIT_GALLERY, L"XML", nullptr, &window.Manager());
    if (!root || !window.Attach(root))
        return nullptr;
    window.PaintNow();
    ApplyControlStates(root);
    window.PaintNow();
    return root;
}

} // namespace gallery
