#pragma once

// The four state images of a text-entry control (normal, hot, focused, disabled) and the order in which
// they are tried: the image of the state first, then the normal image under it. An image string that
// fails to draw is emptied so that it is not tried again.

#include "uitoolkit/core/ControlUI.h"

namespace UiKit
{

struct CStateImages
{
    CUiString normal;
    CUiString hot;
    CUiString focused;
    CUiString disabled;

    // Sets one of the four from a markup attribute name ("normalimage" ...); false for other names.
    bool SetFromAttribute(LPCWSTR name, LPCWSTR value);

    // state holds CTRLSTATE_DISABLED, CTRLSTATE_FOCUSED and CTRLSTATE_HOT bits. When focusedFallsBackToHot,
    // a focused control without a focused image shows its hot image.
    void Paint(CControlUI& control, HDC hDC, UINT state, bool focusedFallsBackToHot);
    // Refreshes the focused and disabled bits of state from the control, then paints.
    void PaintStatus(CControlUI& control, HDC hDC, UINT& state, bool focusedFallsBackToHot);
};

// Mouse enter and leave set and clear CTRLSTATE_HOT in state while the control is enabled, and repaint
// it; true for those two events (whether enabled or not).
bool TrackHotState(CControlUI& control, const TEventUI& event, UINT& state);

// Draws a non-empty image string; one that fails to draw is emptied. True when drawn.
bool DrawStateImage(CControlUI& control, HDC hDC, CUiString& image);

} // namespace UiKit
