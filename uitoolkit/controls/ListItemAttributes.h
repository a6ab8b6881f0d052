#pragma once

// The markup attributes that lists and combo boxes share for painting their rows ("itemalign",
// "itemtextcolor", "itemhotimage" ...), applied through the owner's own setters.

#include "uitoolkit/controls/ListInterfaces.h"
#include "uitoolkit/controls/TextStyleWords.h"
#include "uitoolkit/core/AttributeValues.h"

#include <cwchar>

namespace UiKit
{

// True when the name was one of the shared row attributes.
template <class TOwner> bool ApplyListItemAttribute(TOwner& owner, LPCWSTR pstrName, LPCWSTR pstrValue)
{
    struct ColorAttribute
    {
        LPCWSTR name;
        void (TOwner::*setter)(DWORD);
    };
    static const ColorAttribute kColors[] = {
        {L"itemtextcolor", &TOwner::SetItemTextColor},
        {L"itembkcolor", &TOwner::SetItemBkColor},
        {L"itemselectedtextcolor", &TOwner::SetSelectedItemTextColor},
        {L"itemselectedbkcolor", &TOwner::SetSelectedItemBkColor},
        {L"itemhottextcolor", &TOwner::SetHotItemTextColor},
        {L"itemhotbkcolor", &TOwner::SetHotItemBkColor},
        {L"itemdisabledtextcolor", &TOwner::SetDisabledItemTextColor},
        {L"itemdisabledbkcolor", &TOwner::SetDisabledItemBkColor},
        {L"itemlinecolor", &TOwner::SetItemLineColor},
    };
    struct ImageAttribute
    {
        LPCWSTR name;
        void (TOwner::*setter)(LPCWSTR);
    };
    static const ImageAttribute kImages[] = {
        {L"itembkimage", &TOwner::SetItemBkImage},
        {L"itemselectedimage", &TOwner::SetSelectedItemImage},
        {L"itemhotimage", &TOwner::SetHotItemImage},
        {L"itemdisabledimage", &TOwner::SetDisabledItemImage},
    };
    for (const ColorAttribute& color : kColors)
    {
        if (wcscmp(pstrName, color.name) == 0)
        {
            (owner.*color.setter)(ParseColor(pstrValue));
            return true;
        }
    }
    for (const ImageAttribute& image : kImages)
    {
        if (wcscmp(pstrName, image.name) == 0)
        {
            (owner.*image.setter)(pstrValue);
            return true;
        }
    }
    TListInfoUI* info = owner.GetListInfo();
    if (wcscmp(pstrName, L"itemalign") == 0)
        ApplyHorizontalAlignWords(info->uTextStyle, pstrValue);
    else if (wcscmp(pstrName, L"itemendellipsis") == 0)
        SetStyleBit(info->uTextStyle, DT_END_ELLIPSIS, ParseBool(pstrValue));
    else if (wcscmp(pstrName, L"itemtextpadding") == 0)
        owner.SetItemTextPadding(ParseRect(pstrValue));
    else if (wcscmp(pstrName, L"itemaltbk") == 0)
        owner.SetAlternateBk(ParseBool(pstrValue));
    else if (wcscmp(pstrName, L"itemshowhtml") == 0)
        owner.SetItemShowHtml(ParseBool(pstrValue));
    else
        return false;
    return true;
}

} // namespace UiKit
