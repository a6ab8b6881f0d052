#pragma once

// What a list or a combo box shares with its rows: the settings every row paints with (TListInfoUI),
// the owner interface through which rows report selection and hovering (IListOwnerUI), and the list
// interface that adds the header and the body (IListUI). The row side, IListItemUI, lives in the core.

#include "uitoolkit/core/ListItemInterface.h"
#include "uitoolkit/core/UiEvents.h"
#include "uitoolkit/core/UiTypes.h"

#include <windows.h>

namespace UiKit
{

class CContainerUI;
class CListHeaderUI;

const int UILIST_MAX_COLUMNS = 32;

// Usage values of TListInfoUI::nUsage.
enum : int
{
    UILIST_USAGE_LIST = 0,
    UILIST_USAGE_COMBO = 1,
};

typedef struct tagTListInfoUI
{
    int nColumns = 0;
    RECT rcColumn[UILIST_MAX_COLUMNS] = {};
    int nFont = -1;
    UINT uTextStyle = DT_VCENTER;
    RECT rcTextPadding = {0, 0, 0, 0};
    DWORD dwTextColor = 0xFF000000;
    DWORD dwBkColor = 0;
    CUiString sBkImage;
    bool bAlternateBk = false;
    DWORD dwSelectedTextColor = 0xFF000000;
    DWORD dwSelectedBkColor = 0xFFC1E3FF;
    CUiString sSelectedImage;
    DWORD dwHotTextColor = 0xFF000000;
    DWORD dwHotBkColor = 0xFFE9F5FF;
    CUiString sHotImage;
    DWORD dwDisabledTextColor = 0xFFCCCCCC;
    DWORD dwDisabledBkColor = 0xFFFFFFFF;
    CUiString sDisabledImage;
    DWORD dwLineColor = 0;
    bool bShowHtml = false;
    bool bMultiExpandable = false;
    int nUsage = UILIST_USAGE_LIST;
} TListInfoUI;

class IListOwnerUI
{
public:
    virtual TListInfoUI* GetListInfo() = 0;
    virtual int GetCurSel() const = 0;
    virtual bool SelectItem(int iIndex, bool bTakeFocus = false, bool bTriggerEvent = true) = 0;
    virtual void DoEvent(TEventUI& event) = 0;
    virtual void OnHoverItemChanged(int iIndex) = 0;

protected:
    ~IListOwnerUI() = default;
};

class IListUI : public IListOwnerUI
{
public:
    virtual CListHeaderUI* GetHeader() const = 0;
    virtual CContainerUI* GetList() const = 0;

protected:
    ~IListUI() = default;
};

// The settings every row paints with, kept by lists and combo boxes: the setters store and tell the
// owner which setting changed, the owner decides whether that means a new layout or a repaint.
class CListSettingsOwner
{
public:
    enum class Setting
    {
        Font,
        TextStyle,
        TextColor,
        ShowHtml,
        Look, // background and state colours and images, the separator line
        MultiExpand,
    };

    int GetItemFont() const { return m_ListInfo.nFont; }
    UINT GetItemTextStyle() const { return m_ListInfo.uTextStyle; }
    RECT GetItemTextPadding() const { return m_ListInfo.rcTextPadding; }
    DWORD GetItemTextColor() const { return m_ListInfo.dwTextColor; }
    DWORD GetItemBkColor() const { return m_ListInfo.dwBkColor; }
    LPCWSTR GetItemBkImage() const { return m_ListInfo.sBkImage; }
    bool IsAlternateBk() const { return m_ListInfo.bAlternateBk; }
    DWORD GetSelectedItemTextColor() const { return m_ListInfo.dwSelectedTextColor; }
    DWORD GetSelectedItemBkColor() const { return m_ListInfo.dwSelectedBkColor; }
    LPCWSTR GetSelectedItemImage() const { return m_ListInfo.sSelectedImage; }
    DWORD GetHotItemTextColor() const { return m_ListInfo.dwHotTextColor; }
    DWORD GetHotItemBkColor() const { return m_ListInfo.dwHotBkColor; }
    LPCWSTR GetHotItemImage() const { return m_ListInfo.sHotImage; }
    DWORD GetDisabledItemTextColor() const { return m_ListInfo.dwDisabledTextColor; }
    DWORD GetDisabledItemBkColor() const { return m_ListInfo.dwDisabledBkColor; }
    LPCWSTR GetDisabledItemImage() const { return m_ListInfo.sDisabledImage; }
    DWORD GetItemLineColor() const { return m_ListInfo.dwLineColor; }
    bool IsItemShowHtml() const { return m_ListInfo.bShowHtml; }
    bool IsMultiExpanding() const { return m_ListInfo.bMultiExpandable; }

    void SetItemFont(int index);
    void SetItemTextStyle(UINT uStyle);
    void SetItemTextColor(DWORD dwTextColor);
    void SetItemBkColor(DWORD dwBkColor);
    void SetItemBkImage(LPCWSTR pStrImage);
    void SetAlternateBk(bool bAlternateBk);
    void SetSelectedItemTextColor(DWORD dwTextColor);
    void SetSelectedItemBkColor(DWORD dwBkColor);
    void SetSelectedItemImage(LPCWSTR pStrImage);
    void SetHotItemTextColor(DWORD dwTextColor);
    void SetHotItemBkColor(DWORD dwBkColor);
    void SetHotItemImage(LPCWSTR pStrImage);
    void SetDisabledItemTextColor(DWORD dwTextColor);
    void SetDisabledItemBkColor(DWORD dwBkColor);
    void SetDisabledItemImage(LPCWSTR pStrImage);
    void SetItemLineColor(DWORD dwLineColor);
    // Only a changed value is stored and reported.
    void SetItemShowHtml(bool bShowHtml = true);
    void SetMultiExpanding(bool bMultiExpandable);

protected:
    CListSettingsOwner() = default;
    ~CListSettingsOwner() = default;

    virtual void OnItemSettingChanged(Setting setting) = 0;

    TListInfoUI m_ListInfo;
};

} // namespace UiKit
