// The markup attributes of the base control and the attribute-list reader.

#include "uitoolkit/core/ControlUI.h"

#include "support/Log.h"
#include "uitoolkit/core/AttributeTable.h"
#include "uitoolkit/core/AttributeValues.h"

#include <cwchar>
#include <mutex>
#include <set>
#include <string>

namespace UiKit
{

namespace
{

using Rule = TAttributeRule<CControlUI>;

// Takes the four numbers of the value as a rectangle. Example: left 10, top 20, right 110, bottom
// 70 gives a fixed offset of (10, 20), a width of 100 and a height of 50.
void SetPos(CControlUI& c, LPCWSTR v)
{
    const RECT rc = ParseRect(v);
    // A negative left or top takes the offset from right or bottom instead. This matches
    // CControlUI::SetPos, where a negative fixed offset measures from the parent's right or bottom
    // edge.
    const SIZE szXY = {rc.left >= 0 ? rc.left : rc.right, rc.top >= 0 ? rc.top : rc.bottom};
    c.SetFixedXY(szXY);
    // SetFixedWidth and SetFixedHeight drop negative results, so an inverted rectangle leaves the
    // old size in place.
    c.SetFixedWidth(rc.right - rc.left);
    c.SetFixedHeight(rc.bottom - rc.top);
}

// Reads one number as a uniform border width, or several as per-side widths.
void SetBorderSizes(CControlUI& c, LPCWSTR v)
{
    long numbers[4];
    if (ParseNumberList(v, numbers, 4) <= 1)
    {
        c.SetBorderSize(static_cast<int>(numbers[0]));
        // Zeroing the per-side widths matters because PaintBorder checks them before the uniform
        // size; leftover side widths would hide the uniform border.
        c.SetBorderSize(RECT{0, 0, 0, 0});
    }
    else
    {
        // With more than one number, the per-side rectangle is set and the uniform width is left
        // as it was.
        c.SetBorderSize(RECT{numbers[0], numbers[1], numbers[2], numbers[3]});
    }
}

// Maps each attribute name to the setter it drives. A value is parsed per rule, so the same text
// can become a rect, colour, size, bool or integer. "bkcolor" and "bkcolor1" both set the first
// background colour.
const Rule kControlRules[] = {
    {L"pos", SetPos},
    {L"relativepos",
     [](CControlUI& c, LPCWSTR v) {
         // The four numbers are read as move-X, move-Y, zoom-X and zoom-Y percentages rather than
         // as edges.
         const RECT rc = ParseRect(v);
         c.SetRelativePos(SIZE{rc.left, rc.top}, SIZE{rc.right, rc.bottom});
     }},
    {L"padding", [](CControlUI& c, LPCWSTR v) { c.SetPadding(ParseRect(v)); }},
    {L"bkcolor", [](CControlUI& c, LPCWSTR v) { c.SetBkColor(ParseColor(v)); }},
    {L"bkcolor1", [](CControlUI& c, LPCWSTR v) { c.SetBkColor(ParseColor(v)); }},
    {L"bkcolor2", [](CControlUI& c, LPCWSTR v) { c.SetBkColor2(ParseColor(v)); }},
    {L"bkcolor3", [](CControlUI& c, LPCWSTR v) { c.SetBkColor3(ParseColor(v)); }},
    {L"bordercolor", [](CControlUI& c, LPCWSTR v) { c.SetBorderColor(ParseColor(v)); }},
    {L"focusbordercolor", [](CControlUI& c, LPCWSTR v) { c.SetFocusBorderColor(ParseColor(v)); }},
    {L"colorhsl", [](CControlUI& c, LPCWSTR v) { c.SetColorHSL(ParseBool(v)); }},
    {L"bordersize", SetBorderSizes},
    {L"leftbordersize", [](CControlUI& c, LPCWSTR v) { c.SetLeftBorderSize(_wtoi(v)); }},
    {L"topbordersize", [](CControlUI& c, LPCWSTR v) { c.SetTopBorderSize(_wtoi(v)); }},
    {L"rightbordersize", [](CControlUI& c, LPCWSTR v) { c.SetRightBorderSize(_wtoi(v)); }},
    {L"bottombordersize", [](CControlUI& c, LPCWSTR v) { c.SetBottomBorderSize(_wtoi(v)); }},
    {L"borderstyle", [](CControlUI& c, LPCWSTR v) { c.SetBorderStyle(_wtoi(v)); }},
    {L"borderround", [](CControlUI& c, LPCWSTR v) { c.SetBorderRound(ParseSize(v)); }},
    {L"bkimage", [](CControlUI& c, LPCWSTR v) { c.SetBkImage(v); }},
    {L"width", [](CControlUI& c, LPCWSTR v) { c.SetFixedWidth(_wtoi(v)); }},
    {L"height", [](CControlUI& c, LPCWSTR v) { c.SetFixedHeight(_wtoi(v)); }},
    {L"minwidth", [](CControlUI& c, LPCWSTR v) { c.SetMinWidth(_wtoi(v)); }},
    {L"minheight", [](CControlUI& c, LPCWSTR v) { c.SetMinHeight(_wtoi(v)); }},
    {L"maxwidth", [](CControlUI& c, LPCWSTR v) { c.SetMaxWidth(_wtoi(v)); }},
    {L"maxheight", [](CControlUI& c, LPCWSTR v) { c.SetMaxHeight(_wtoi(v)); }},
    {L"name", [](CControlUI& c, LPCWSTR v) { c.SetName(v); }},
    {L"text", [](CControlUI& c, LPCWSTR v) { c.SetText(v); }},
    {L"tooltip", [](CControlUI& c, LPCWSTR v) { c.SetToolTip(v); }},
    {L"userdata", [](CControlUI& c, LPCWSTR v) { c.SetUserData(v); }},
    {L"enabled", [](CControlUI& c, LPCWSTR v) { c.SetEnabled(ParseBool(v)); }},
    {L"mouse", [](CControlUI& c, LPCWSTR v) { c.SetMouseEnabled(ParseBool(v)); }},
    {L"keyboard", [](CControlUI& c, LPCWSTR v) { c.SetKeyboardEnabled(ParseBool(v)); }},
    {L"visible", [](CControlUI& c, LPCWSTR v) { c.SetVisible(ParseBool(v)); }},
    {L"showvirtualkeyboard", [](CControlUI& c, LPCWSTR v) { c.SetShowVirtualKeyboard(ParseBool(v)); }},
    {L"float", [](CControlUI& c, LPCWSTR v) { c.SetFloat(ParseBool(v)); }},
    {L"shortcut", [](CControlUI& c, LPCWSTR v) { c.SetShortcut(v[0]); }},
    {L"menu", [](CControlUI& c, LPCWSTR v) { c.SetContextMenuUsed(ParseBool(v)); }},
    {L"virtualwnd", [](CControlUI& c, LPCWSTR v) { c.SetVirtualWnd(v); }},
    {L"transparent", [](CControlUI& c, LPCWSTR v) { c.SetTransparent(ParseBool(v)); }},
    {L"tabstop", [](CControlUI& c, LPCWSTR v) { c.SetSupportTabStop(ParseBool(v)); }},
    {L"focuspadding", [](CControlUI& c, LPCWSTR v) { c.SetFocusPadding(ParseRect(v)); }},
    {L"focusround", [](CControlUI& c, LPCWSTR v) { c.SetFocusRound(ParseSize(v)); }},
    {L"focuscolor", [](CControlUI& c, LPCWSTR v) { c.SetFocusFrameColor(ParseColor(v)); }},
};

// Bounds the names remembered: a hostile layout may bring any number of them.
constexpr std::size_t kMaxUnknownNamesLogged = 64;

} // namespace

// Warns once per distinct unknown name. The static mutex makes concurrent callers share one set.
// Once the set holds kMaxUnknownNamesLogged names, later unknown names are neither stored nor
// logged.
void ReportUnknownAttribute(LPCWSTR name)
{
    static std::mutex lock;
    static std::set<std::wstring> logged;
    std::lock_guard<std::mutex> guard(lock);
    if (logged.size() >= kMaxUnknownNamesLogged || !logged.insert(name).second)
        return;
    LOG_WARNING << L"Unknown attribute " << name;
}

void CControlUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    // A missing name or value is ignored without a warning.
    if (!pstrName || !pstrValue)
        return;
    // A false return from the rule table is what marks the name as unknown.
    if (!ApplyAttributeRule(kControlRules, *this, pstrName, pstrValue))
        ReportUnknownAttribute(pstrName);
}

// Parses text such as width="80" height="20" and hands each pair to SetAttribute. It stops
// silently at the first malformed spot, keeping the pairs already applied, and returns this for
// chaining.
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
        // The name must be followed directly by =" and nothing else. A missing equals sign or
        // quote ends parsing.
        if (nameEnd[0] != L'=' || nameEnd[1] != L'"')
            return this;
        const CUiString sItem(pstrList, static_cast<int>(nameEnd - pstrList));
        LPCWSTR valueStart = nameEnd + 2;
        // The value runs to the next quote, so a value can never itself contain a quote character.
        LPCWSTR valueEnd = wcschr(valueStart, L'"');
        if (!valueEnd)
            return this;
        const CUiString sValue(valueStart, static_cast<int>(valueEnd - valueStart));
        SetAttribute(sItem, sValue);
        pstrList = valueEnd + 1;
        // Exactly one space must separate pairs. Reaching the terminator after the last value also
        // returns here, which is the normal end.
        if (*pstrList++ != L' ')
            return this;
    }
    return this;
}

} // namespace UiKit
