/*
 * Picks which state image a control draws and draws it over the normal image, in one order for
 * text-entry controls and another for pressable ones. A paint chooses an image pointer from the
 * state word, then DrawOverNormal tries it and falls back to the normal image. DrawStateImage is
 * the one place that draws; it empties a string that fails to draw, so the state images are
 * changed by painting itself. The setters and the hot and focus helpers keep the state word
 * current and repaint the control.
 */
#include "uitoolkit/controls/StateImages.h"

#include "uitoolkit/core/AttributeTable.h"

#include <cwchar>

namespace UiKit
{

bool CStateImages::SetFromAttribute(LPCWSTR name, LPCWSTR value)
{
    using S = CStateImages;
    // The table is static, so it is built once and shared by every instance. There is no entry for
    // the pushed image, so markup cannot set it through this method.
    static const TAttributeRule<S> kRules[] = {
        {L"normalimage", [](S& s, LPCWSTR v) { s.normal = v; }},
        {L"hotimage", [](S& s, LPCWSTR v) { s.hot = v; }},
        {L"focusedimage", [](S& s, LPCWSTR v) { s.focused = v; }},
        {L"disabledimage", [](S& s, LPCWSTR v) { s.disabled = v; }},
    };
    return ApplyAttributeRule(kRules, *this, name, value);
}

// Disabled is tested first, so a state of CTRLSTATE_DISABLED | CTRLSTATE_FOCUSED draws the
// disabled image. Here focused is tested before hot, the reverse of PickPressable.
void CStateImages::Paint(CControlUI& control, HDC hDC, UINT state, bool focusedFallsBackToHot)
{
    CUiString* chosen = nullptr;
    if (state & CTRLSTATE_DISABLED)
        chosen = &disabled;
    else if (state & CTRLSTATE_FOCUSED)
        chosen = (focusedFallsBackToHot && focused.IsEmpty()) ? &hot : &focused;
    else if (state & CTRLSTATE_HOT)
        chosen = &hot;
    // When no bit matched, chosen stays null and only the normal image is tried.
    DrawOverNormal(control, hDC, chosen);
}

bool CStateImages::PaintPressable(CControlUI& control, HDC hDC, UINT state)
{
    return DrawOverNormal(control, hDC, PickPressable(state));
}

// Pushed outranks hot and hot outranks focused, so a hovered, focused button shows its hot image.
CUiString* CStateImages::PickPressable(UINT state)
{
    if (state & CTRLSTATE_DISABLED)
        return &disabled;
    if (state & CTRLSTATE_PUSHED)
        return &pushed;
    if (state & CTRLSTATE_HOT)
        return &hot;
    if (state & CTRLSTATE_FOCUSED)
        return &focused;
    return nullptr;
}

// An empty chosen string, or one that fails and is emptied, lets the normal image show instead;
// false only when both give nothing.
bool CStateImages::DrawOverNormal(CControlUI& control, HDC hDC, CUiString* chosen)
{
    if (chosen && DrawStateImage(control, hDC, *chosen))
        return true;
    return DrawStateImage(control, hDC, normal);
}

void CStateImages::PaintStatus(CControlUI& control, HDC hDC, UINT& state, bool focusedFallsBackToHot)
{
    // The bits are refreshed first so that the choice in Paint sees the control's focus and
    // enabled state as they are now.
    RefreshFocusAndDisabled(control, state);
    Paint(control, hDC, state, focusedFallsBackToHot);
}

void CStateImageSetters::SetNormalImage(LPCWSTR pStrImage)
{
    SetImage(m_images.normal, pStrImage);
}

void CStateImageSetters::SetHotImage(LPCWSTR pStrImage)
{
    SetImage(m_images.hot, pStrImage);
}

void CStateImageSetters::SetFocusedImage(LPCWSTR pStrImage)
{
    SetImage(m_images.focused, pStrImage);
}

void CStateImageSetters::SetDisabledImage(LPCWSTR pStrImage)
{
    SetImage(m_images.disabled, pStrImage);
}

void CStateImageSetters::SetImage(CUiString& image, LPCWSTR value)
{
    image = value;
    // The repaint lets the new image show at once; an empty value clears that state's image.
    m_control.Invalidate();
}

bool TrackHotState(CControlUI& control, const TEventUI& event, UINT& state)
{
    return TrackHotState(control, event, state, control.IsEnabled());
}

bool TrackHotState(CControlUI& control, const TEventUI& event, UINT& state, bool tracking)
{
    // Other events return false, so a caller can pass every event through here and only handle the
    // rest itself.
    if (event.Type != UIEVT_MOUSEENTER && event.Type != UIEVT_MOUSELEAVE)
        return false;
    if (tracking)
    {
        state = event.Type == UIEVT_MOUSEENTER ? (state | CTRLSTATE_HOT) : (state & ~UINT(CTRLSTATE_HOT));
        control.Invalidate();
    }
    // True even when not tracking, so the caller still treats the enter or leave as handled.
    return true;
}

void RefreshFocusAndDisabled(const CControlUI& control, UINT& state)
{
    state = control.IsFocused() ? (state | CTRLSTATE_FOCUSED) : (state & ~UINT(CTRLSTATE_FOCUSED));
    state = control.IsEnabled() ? (state & ~UINT(CTRLSTATE_DISABLED)) : (state | CTRLSTATE_DISABLED);
}

bool DrawStateImage(CControlUI& control, HDC hDC, CUiString& image, LPCWSTR modify)
{
    if (image.IsEmpty())
        return false;
    if (control.DrawImage(hDC, image, modify))
        return true;
    image.Empty();
    return false;
}

} // namespace UiKit
