/*
 * Resolves a pressable control's background colour, text colour and font from its state word. Each
 * getter falls back to the normal entry when the state's own entry is unset.
 */
#include "uitoolkit/controls/StateLooks.h"

namespace UiKit
{

DWORD CStateLooks::BkColor(UINT state) const
{
    DWORD color = 0;
    if (state & CTRLSTATE_PUSHED)
        color = bkColors.pushed;
    else if (state & CTRLSTATE_HOT)
        color = bkColors.hot;
    else if (state & CTRLSTATE_FOCUSED)
        color = bkColors.focused;
    // The background falls back straight to normal: with HOT | FOCUSED and no hot colour, the
    // normal colour is used, not the focused one.
    return color != 0 ? color : bkColors.normal;
}

DWORD CStateLooks::TextColor(UINT state) const
{
    // Unlike BkColor, an unset colour moves on to the next state, so HOT | FOCUSED with no hot
    // text colour gives the focused colour.
    if ((state & CTRLSTATE_PUSHED) && textColors.pushed != 0)
        return textColors.pushed;
    if ((state & CTRLSTATE_HOT) && textColors.hot != 0)
        return textColors.hot;
    if ((state & CTRLSTATE_FOCUSED) && textColors.focused != 0)
        return textColors.focused;
    return (state & CTRLSTATE_DISABLED) ? 0 : textColors.normal;
}

int CStateLooks::Font(UINT state) const
{
    if ((state & (CTRLSTATE_PUSHED | CTRLSTATE_HOT)) && hotFont != -1)
        return hotFont;
    return font;
}

} // namespace UiKit
