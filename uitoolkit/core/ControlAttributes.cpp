// The markup attributes of the base control and the attribute-list reader.

#include "uitoolkit/core/ControlUI.h"

#include "uitoolkit/core/AttributeValues.h"

#include <cwchar>

namespace UiKit
{

namespace
{

bool Is(LPCWSTR name, LPCWSTR expected)
{
    return wcscmp(name, expected) == 0;
}

} // namespace

void CControlUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName || !pstrValue)
        return;
    if (Is(pstrName, L"pos"))
    {
        const RECT rc = ParseRect(pstrValue);
        const SIZE szXY = {rc.left >= 0 ? rc.left : rc.right, rc.top >= 0 ? rc.top : rc.bottom};
        SetFixedXY(szXY);
        SetFixedWidth(rc.right - rc.left);
        SetFixedHeight(rc.bottom - rc.top);
    }
    else if (Is(pstrName, L"relativepos"))
    {
        const RECT rc = ParseRect(pstrValue);
        SetRelativePos(SIZE{rc.left, rc.top}, SIZE{rc.right, rc.bottom});
    }
    else if (Is(pstrName, L"padding"))
        SetPadding(ParseRect(pstrValue));
    else if (Is(pstrName, L"bkcolor") || Is(pstrName, L"bkcolor1"))
        SetBkColor(ParseColor(pstrValue));
    else if (Is(pstrName, L"bkcolor2"))
        SetBkColor2(ParseColor(pstrValue));
    else if (Is(pstrName, L"bkcolor3"))
        SetBkColor3(ParseColor(pstrValue));
    else if (Is(pstrName, L"bordercolor"))
        SetBorderColor(ParseColor(pstrValue));
    else if (Is(pstrName, L"focusbordercolor"))
        SetFocusBorderColor(ParseColor(pstrValue));
    else if (Is(pstrName, L"colorhsl"))
        SetColorHSL(ParseBool(pstrValue));
    else if (Is(pstrName, L"bordersize"))
    {
        long numbers[4];
        if (ParseNumberList(pstrValue, numbers, 4) <= 1)
        {
            SetBorderSize(static_cast<int>(numbers[0]));
            SetBorderSize(RECT{0, 0, 0, 0});
        }
        else
        {
            SetBorderSize(RECT{numbers[0], numbers[1], numbers[2], numbers[3]});
        }
    }
    else if (Is(pstrName, L"leftbordersize"))
        SetLeftBorderSize(_wtoi(pstrValue));
    else if (Is(pstrName, L"topbordersize"))
        SetTopBorderSize(_wtoi(pstrValue));
    else if (Is(pstrName, L"rightbordersize"))
        SetRightBorderSize(_wtoi(pstrValue));
    else if (Is(pstrName, L"bottombordersize"))
        SetBottomBorderSize(_wtoi(pstrValue));
    else if (Is(pstrName, L"borderstyle"))
        SetBorderStyle(_wtoi(pstrValue));
    else if (Is(pstrName, L"borderround"))
        SetBorderRound(ParseSize(pstrValue));
    else if (Is(pstrName, L"bkimage"))
        SetBkImage(pstrValue);
    else if (Is(pstrName, L"width"))
        SetFixedWidth(_wtoi(pstrValue));
    else if (Is(pstrName, L"height"))
        SetFixedHeight(_wtoi(pstrValue));
    else if (Is(pstrName, L"minwidth"))
        SetMinWidth(_wtoi(pstrValue));
    else if (Is(pstrName, L"minheight"))
        SetMinHeight(_wtoi(pstrValue));
    else if (Is(pstrName, L"maxwidth"))
        SetMaxWidth(_wtoi(pstrValue));
    else if (Is(pstrName, L"maxheight"))
        SetMaxHeight(_wtoi(pstrValue));
    else if (Is(pstrName, L"name"))
        SetName(pstrValue);
    else if (Is(pstrName, L"text"))
        SetText(pstrValue);
    else if (Is(pstrName, L"tooltip"))
        SetToolTip(pstrValue);
    else if (Is(pstrName, L"userdata"))
        SetUserData(pstrValue);
    else if (Is(pstrName, L"enabled"))
        SetEnabled(ParseBool(pstrValue));
    else if (Is(pstrName, L"mouse"))
        SetMouseEnabled(ParseBool(pstrValue));
    else if (Is(pstrName, L"keyboard"))
        SetKeyboardEnabled(ParseBool(pstrValue));
    else if (Is(pstrName, L"visible"))
        SetVisible(ParseBool(pstrValue));
    else if (Is(pstrName, L"showvirtualkeyboard"))
        SetShowVirtualKeyboard(ParseBool(pstrValue));
    else if (Is(pstrName, L"float"))
        SetFloat(ParseBool(pstrValue));
    else if (Is(pstrName, L"shortcut"))
        SetShortcut(pstrValue[0]);
    else if (Is(pstrName, L"menu"))
        SetContextMenuUsed(ParseBool(pstrValue));
    else if (Is(pstrName, L"virtualwnd"))
        SetVirtualWnd(pstrValue);
    else if (Is(pstrName, L"transparent"))
        SetTransparent(ParseBool(pstrValue));
    else if (Is(pstrName, L"tabstop"))
        SetSupportTabStop(ParseBool(pstrValue));
    else if (Is(pstrName, L"focuspadding"))
        SetFocusPadding(ParseRect(pstrValue));
    else if (Is(pstrName, L"focusround"))
        SetFocusRound(ParseSize(pstrValue));
    else if (Is(pstrName, L"focuscolor"))
        SetFocusFrameColor(ParseColor(pstrValue));
}

CControlUI* CControlUI::ApplyAttributeList(LPCWSTR pstrList)
{
    if (!pstrList)
        return this;
    // Names and values are taken as whole spans: a long value costs one copy, not one per character.
    while (*pstrList != L'\0')
    {
        LPCWSTR nameEnd = pstrList;
        while (*nameEnd != L'\0' && *nameEnd != L'=')
            ++nameEnd;
        if (nameEnd[0] != L'=' || nameEnd[1] != L'"')
            return this;
        const CUiString sItem(pstrList, static_cast<int>(nameEnd - pstrList));
        LPCWSTR valueStart = nameEnd + 2;
        LPCWSTR valueEnd = wcschr(valueStart, L'"');
        if (!valueEnd)
            return this;
        const CUiString sValue(valueStart, static_cast<int>(valueEnd - valueStart));
        SetAttribute(sItem, sValue);
        pstrList = valueEnd + 1;
        if (*pstrList++ != L' ')
            return this;
    }
    return this;
}

} // namespace UiKit
