/*
 * Maps the row-painting markup attributes that lists and combo boxes share onto the owner's own
 * setters through a static name table. It returns whether the name matched, so that a caller can
 * pass other names on to its base class. Most entries go through setters; "itemalign" and
 * "itemendellipsis" instead edit uTextStyle in the owner's list info directly, so no setter runs
 * for them. TOwner must offer the named setters, GetListInfo and SetItemTextPadding.
 */
#pragma once

// The markup attributes that lists and combo boxes share for painting their rows ("itemalign",
// "itemtextcolor", "itemhotimage" ...), applied through the owner's own setters.

#include "uitoolkit/controls/ListInterfaces.h"
#include "uitoolkit/controls/TextStyleWords.h"
#include "uitoolkit/core/AttributeTable.h"
#include "uitoolkit/core/AttributeValues.h"

#include <cwchar>

namespace UiKit
{

// True when the name was one of the shared row attributes.
template <class TOwner> bool ApplyListItemAttribute(TOwner& owner, LPCWSTR pstrName, LPCWSTR pstrValue)
{
    using O = TOwner;
    // One table is built for each TOwner the template is used with. Each value is parsed as a
    // colour, bool or rect before it is stored.
    static const TAttributeRule<O> kRules[] = {
        {L"itemtextcolor", [](O& o, LPCWSTR v) { o.SetItemTextColor(ParseColor(v)); }},
        {L"itembkcolor", [](O& o, LPCWSTR v) { o.SetItemBkColor(ParseColor(v)); }},
        {L"itemselectedtextcolor", [](O& o, LPCWSTR v) { o.SetSelectedItemTextColor(ParseColor(v)); }},
        {L"itemselectedbkcolor", [](O& o, LPCWSTR v) { o.SetSelectedItemBkColor(ParseColor(v)); }},
        {L"itemhottextcolor", [](O& o, LPCWSTR v) { o.SetHotItemTextColor(ParseColor(v)); }},
        {L"itemhotbkcolor", [](O& o, LPCWSTR v) { o.SetHotItemBkColor(ParseColor(v)); }},
        {L"itemdisabledtextcolor", [](O& o, LPCWSTR v) { o.SetDisabledItemTextColor(ParseColor(v)); }},
        {L"itemdisabledbkcolor", [](O& o, LPCWSTR v) { o.SetDisabledItemBkColor(ParseColor(v)); }},
        {L"itemlinecolor", [](O& o, LPCWSTR v) { o.SetItemLineColor(ParseColor(v)); }},
        {L"itembkimage", [](O& o, LPCWSTR v) { o.SetItemBkImage(v); }},
        {L"itemselectedimage", [](O& o, LPCWSTR v) { o.SetSelectedItemImage(v); }},
        {L"itemhotimage", [](O& o, LPCWSTR v) { o.SetHotItemImage(v); }},
        {L"itemdisabledimage", [](O& o, LPCWSTR v) { o.SetDisabledItemImage(v); }},
        {L"itemalign", [](O& o, LPCWSTR v) { ApplyHorizontalAlignWords(o.GetListInfo()->uTextStyle, v); }},
        {L"itemendellipsis",
         [](O& o, LPCWSTR v) { SetStyleBit(o.GetListInfo()->uTextStyle, DT_END_ELLIPSIS, ParseBool(v)); }},
        {L"itemtextpadding", [](O& o, LPCWSTR v) { o.SetItemTextPadding(ParseRect(v)); }},
        {L"itemaltbk", [](O& o, LPCWSTR v) { o.SetAlternateBk(ParseBool(v)); }},
        {L"itemshowhtml", [](O& o, LPCWSTR v) { o.SetItemShowHtml(ParseBool(v)); }},
    };
    return ApplyAttributeRule(kRules, owner, pstrName, pstrValue);
}

} // namespace UiKit
