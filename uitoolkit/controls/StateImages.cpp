#include "uitoolkit/controls/StateImages.h"

#include <cwchar>

namespace UiKit
{

bool CStateImages::SetFromAttribute(LPCWSTR name, LPCWSTR value)
{
    CUiString* target = nullptr;
    if (wcscmp(name, L"normalimage") == 0)
        target = &normal;
    else if (wcscmp(name, L"hotimage") == 0)
        target = &hot;
    else if (wcscmp(name, L"focusedimage") == 0)
        target = &focused;
    else if (wcscmp(name, L"disabledimage") == 0)
        target = &disabled;
    if (!target)
        return false;
    *target = value;
    return true;
}

void CStateImages::Paint(CControlUI& control, HDC hDC, UINT state, bool focusedFallsBackToHot)
{
    CUiString* chosen = nullptr;
    if (state & CTRLSTATE_DISABLED)
        chosen = &disabled;
    else if (state & CTRLSTATE_FOCUSED)
        chosen = (focusedFallsBackToHot && focused.IsEmpty()) ? &hot : &focused;
    else if (state & CTRLSTATE_HOT)
        chosen = &hot;
    if (chosen && DrawStateImage(control, hDC, *chosen))
        return;
    DrawStateImage(control, hDC, normal);
}

void CStateImages::PaintStatus(CControlUI& control, HDC hDC, UINT& state, bool focusedFallsBackToHot)
{
    state = control.IsFocused() ? (state | CTRLSTATE_FOCUSED) : (state & ~UINT(CTRLSTATE_FOCUSED));
    state = control.IsEnabled() ? (state & ~UINT(CTRLSTATE_DISABLED)) : (state | CTRLSTATE_DISABLED);
    Paint(control, hDC, state, focusedFallsBackToHot);
}

bool TrackHotState(CControlUI& control, const TEventUI& event, UINT& state)
{
    if (event.Type != UIEVT_MOUSEENTER && event.Type != UIEVT_MOUSELEAVE)
        return false;
    if (control.IsEnabled())
    {
        state = event.Type == UIEVT_MOUSEENTER ? (state | CTRLSTATE_HOT) : (state & ~UINT(CTRLSTATE_HOT));
        control.Invalidate();
    }
    return true;
}

bool DrawStateImage(CControlUI& control, HDC hDC, CUiString& image)
{
    if (image.IsEmpty())
        return false;
    if (control.DrawImage(hDC, image))
        return true;
    image.Empty();
    return false;
}

} // namespace UiKit
