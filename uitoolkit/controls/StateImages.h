#pragma once

// The state word the toolkit's controls keep (CTRLSTATE_HOT, _PUSHED, _FOCUSED, _DISABLED ...) and the
// state images it picks. CStateImages holds the images of a control's states (normal, hot, pushed,
// focused, disabled) and the orders in which they are tried: the image of the state first, then the
// normal image under it. An image string that fails to draw is emptied so that it is not tried again.

#include "uitoolkit/core/ControlUI.h"

namespace UiKit
{

struct CStateImages
{
    CUiString normal;
    CUiString hot;
    CUiString pushed; // pressable controls only
    CUiString focused;
    CUiString disabled;

    // Sets the normal, hot, focused or disabled image from a markup attribute name ("normalimage" ...);
    // false for other names.
    bool SetFromAttribute(LPCWSTR name, LPCWSTR value);

    // The order of a text-entry control: disabled, focused, hot. When focusedFallsBackToHot, a focused
    // control without a focused image shows its hot image.
    void Paint(CControlUI& control, HDC hDC, UINT state, bool focusedFallsBackToHot);
    // The order of a pressable control: disabled, pushed, hot, focused. True when an image was drawn.
    bool PaintPressable(CControlUI& control, HDC hDC, UINT state);
    // The image of the first of those states that state holds; null for none.
    CUiString* PickPressable(UINT state);
    // Refreshes the focused and disabled bits of state from the control, then paints.
    void PaintStatus(CControlUI& control, HDC hDC, UINT& state, bool focusedFallsBackToHot);

private:
    // Draws chosen (when given) or, where it is empty or fails, the normal image; true when drawn.
    bool DrawOverNormal(CControlUI& control, HDC hDC, CUiString* chosen);
};

// The setters of the four state images for a control that keeps them in a CStateImages; each repaints
// the control.
class CStateImageSetters
{
public:
    void SetNormalImage(LPCWSTR pStrImage);
    void SetHotImage(LPCWSTR pStrImage);
    void SetFocusedImage(LPCWSTR pStrImage);
    void SetDisabledImage(LPCWSTR pStrImage);

protected:
    explicit CStateImageSetters(CControlUI& control) : m_control(control) {}
    ~CStateImageSetters() = default;
    CStateImageSetters(const CStateImageSetters&) = delete;
    CStateImageSetters& operator=(const CStateImageSetters&) = delete;

    CStateImages m_images;

private:
    void SetImage(CUiString& image, LPCWSTR value);

    CControlUI& m_control;
};

// Mouse enter and leave set and clear CTRLSTATE_HOT in state while the control is enabled (or, with
// tracking, while tracking is true), and repaint it; true for those two events either way.
bool TrackHotState(CControlUI& control, const TEventUI& event, UINT& state);
bool TrackHotState(CControlUI& control, const TEventUI& event, UINT& state, bool tracking);

// Sets or clears CTRLSTATE_FOCUSED and CTRLSTATE_DISABLED in state as the control is now.
void RefreshFocusAndDisabled(const CControlUI& control, UINT& state);

// Draws a non-empty image string (with its modifier, if any); one that fails to draw is emptied. True
// when drawn.
bool DrawStateImage(CControlUI& control, HDC hDC, CUiString& image, LPCWSTR modify = nullptr);

} // namespace UiKit
