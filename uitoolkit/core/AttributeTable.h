#pragma once

// The form every control class gives its markup attributes: a table of names and what setting each
// does, looked up before the attribute goes on to the base class.
//
//     static const TAttributeRule<CMyUI> kRules[] = {
//         {L"hotimage", [](CMyUI& c, LPCWSTR v) { c.SetHotImage(v); }},
//     };
//     if (!ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
//         CBaseUI::SetAttribute(pstrName, pstrValue);

#include <windows.h>

#include <cstddef>
#include <cwchar>

namespace UiKit
{

template <class T> struct TAttributeRule
{
    LPCWSTR name;
    void (*apply)(T& control, LPCWSTR value);
};

// Applies the rule of `rules` named `name` (exact case); false when none is.
template <class T, std::size_t N>
bool ApplyAttributeRule(const TAttributeRule<T> (&rules)[N], T& control, LPCWSTR name, LPCWSTR value)
{
    for (const TAttributeRule<T>& rule : rules)
    {
        if (wcscmp(rule.name, name) == 0)
        {
            rule.apply(control, value);
            return true;
        }
    }
    return false;
}

// Logs, once per name, an attribute no class of a control knew (a bounded number of names in all).
void ReportUnknownAttribute(LPCWSTR name);

} // namespace UiKit
