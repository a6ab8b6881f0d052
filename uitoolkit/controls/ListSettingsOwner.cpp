/*
 * Each setter writes one field of the shared row settings (m_ListInfo), then calls
 * OnItemSettingChanged with a category, so the deriving owner decides what the change costs. The
 * categories are Font, TextStyle, TextColor, ShowHtml and MultiExpand, which each cover one
 * setter, and Look, which groups the background, selected, hot and disabled colours and images,
 * the alternate-background flag and the line colour. No setter checks its value, and every call
 * reports a change, except SetItemShowHtml.
 */
#include "uitoolkit/controls/ListInterfaces.h"

namespace UiKit
{

// The font is stored as an index, not as a font object, and is reported as Setting::Font.
void CListSettingsOwner::SetItemFont(int index)
{
    m_ListInfo.nFont = index;
    OnItemSettingChanged(Setting::Font);
}

void CListSettingsOwner::SetItemTextStyle(UINT uStyle)
{
    m_ListInfo.uTextStyle = uStyle;
    OnItemSettingChanged(Setting::TextStyle);
}

void CListSettingsOwner::SetItemTextColor(DWORD dwTextColor)
{
    m_ListInfo.dwTextColor = dwTextColor;
    OnItemSettingChanged(Setting::TextColor);
}

void CListSettingsOwner::SetItemShowHtml(bool bShowHtml)
{
    // Setting the flag it already holds does nothing, so no change is reported and the owner does
    // no layout. For example, SetItemShowHtml(true) twice reports only once.
    if (m_ListInfo.bShowHtml == bShowHtml)
        return;
    m_ListInfo.bShowHtml = bShowHtml;
    OnItemSettingChanged(Setting::ShowHtml);
}

void CListSettingsOwner::SetMultiExpanding(bool bMultiExpandable)
{
    m_ListInfo.bMultiExpandable = bMultiExpandable;
    OnItemSettingChanged(Setting::MultiExpand);
}

// Everything from here to the line colour is reported as Setting::Look, so the owner can treat
// them alike and only repaint.
void CListSettingsOwner::SetItemBkColor(DWORD dwBkColor)
{
    m_ListInfo.dwBkColor = dwBkColor;
    OnItemSettingChanged(Setting::Look);
}

// The image is kept as its string; it is not loaded or checked here.
void CListSettingsOwner::SetItemBkImage(LPCWSTR pStrImage)
{
    m_ListInfo.sBkImage = pStrImage;
    OnItemSettingChanged(Setting::Look);
}

void CListSettingsOwner::SetAlternateBk(bool bAlternateBk)
{
    m_ListInfo.bAlternateBk = bAlternateBk;
    OnItemSettingChanged(Setting::Look);
}

void CListSettingsOwner::SetSelectedItemTextColor(DWORD dwTextColor)
{
    m_ListInfo.dwSelectedTextColor = dwTextColor;
    OnItemSettingChanged(Setting::Look);
}

void CListSettingsOwner::SetSelectedItemBkColor(DWORD dwBkColor)
{
    m_ListInfo.dwSelectedBkColor = dwBkColor;
    OnItemSettingChanged(Setting::Look);
}

void CListSettingsOwner::SetSelectedItemImage(LPCWSTR pStrImage)
{
    m_ListInfo.sSelectedImage = pStrImage;
    OnItemSettingChanged(Setting::Look);
}

void CListSettingsOwner::SetHotItemTextColor(DWORD dwTextColor)
{
    m_ListInfo.dwHotTextColor = dwTextColor;
    OnItemSettingChanged(Setting::Look);
}

void CListSettingsOwner::SetHotItemBkColor(DWORD dwBkColor)
{
    m_ListInfo.dwHotBkColor = dwBkColor;
    OnItemSettingChanged(Setting::Look);
}

void CListSettingsOwner::SetHotItemImage(LPCWSTR pStrImage)
{
    m_ListInfo.sHotImage = pStrImage;
    OnItemSettingChanged(Setting::Look);
}

void CListSettingsOwner::SetDisabledItemTextColor(DWORD dwTextColor)
{
    m_ListInfo.dwDisabledTextColor = dwTextColor;
    OnItemSettingChanged(Setting::Look);
}

void CListSettingsOwner::SetDisabledItemBkColor(DWORD dwBkColor)
{
    m_ListInfo.dwDisabledBkColor = dwBkColor;
    OnItemSettingChanged(Setting::Look);
}

void CListSettingsOwner::SetDisabledItemImage(LPCWSTR pStrImage)
{
    m_ListInfo.sDisabledImage = pStrImage;
    OnItemSettingChanged(Setting::Look);
}

void CListSettingsOwner::SetItemLineColor(DWORD dwLineColor)
{
    m_ListInfo.dwLineColor = dwLineColor;
    OnItemSettingChanged(Setting::Look);
}

} // namespace UiKit
