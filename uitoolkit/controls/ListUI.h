#pragma once

// The list: a vertical layout of a column header above a scrolling body whose children are the rows.
// The list keeps the single selection, moves it with the keyboard and the wheel, numbers its rows and
// hands them the settings they paint with and the column rectangles of the header.
//
//     <List header="hidden" itemhotbkcolor="#FFE9F5FF" vscrollbar="true">
//       <ListLabelElement text="First" />
//       <ListLabelElement text="Second" selected="true" />
//     </List>

#include "uitoolkit/controls/ListInterfaces.h"
#include "uitoolkit/core/StackLayouts.h"

namespace UiKit
{

class CListBodyUI;
class CListHeaderUI;

class CListUI : public CVerticalLayoutUI, public IListUI, public CListSettingsOwner
{
public:
    CListUI();

    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    CAccProxyObject* GetAccProxyObject() override;
    UINT GetControlFlags() const override;

    // Items: rows live in the body; headers and header items go to the header.
    CControlUI* GetItemAt(int iIndex) const override;
    int GetItemIndex(CControlUI* pControl) const override;
    bool SetItemIndex(CControlUI* pControl, int iIndex) override;
    int GetCount() const override;
    bool Add(CControlUI* pControl) override;
    bool AddAt(CControlUI* pControl, int iIndex) override;
    bool Remove(CControlUI* pControl) override;
    bool RemoveAt(int iIndex) override;
    void RemoveAll() override;

    void SetPos(RECT rc, bool bPixels = false) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    void NotifyGotAccFocus() override;

    // IListUI
    TListInfoUI* GetListInfo() override;
    int GetCurSel() const override;
    bool SelectItem(int iIndex, bool bTakeFocus = false, bool bTriggerEvent = true) override;
    void OnHoverItemChanged(int iIndex) override;
    CListHeaderUI* GetHeader() const override;
    CContainerUI* GetList() const override;

    bool GetScrollSelect() const;
    void SetScrollSelect(bool bScrollSelect);
    void EnsureVisible(int iIndex);
    void Scroll(int dx, int dy);

    // Stored as given: the padding is used as pixels.
    void SetItemTextPadding(RECT rc);

    // Scrolling acts on the body.
    SIZE GetScrollPos(bool bPixels = false) const override;
    SIZE GetScrollRange(bool bPixels = false) const override;
    void SetScrollPos(SIZE szPos, bool bPixels = false) override;
    void LineUp() override;
    void LineDown() override;
    void PageUp() override;
    void PageDown() override;
    void HomeUp() override;
    void EndDown() override;
    void LineLeft() override;
    void LineRight() override;
    void PageLeft() override;
    void PageRight() override;
    void HomeLeft() override;
    void EndRight() override;
    void EnableScrollBar(bool bEnableVertical = true, bool bEnableHorizontal = false) override;
    CScrollBarUI* GetVerticalScrollBar() const override;
    CScrollBarUI* GetHorizontalScrollBar() const override;
    void SetVScrollBarFloat(bool bFloat) override;
    void ShowVScrollBar(bool bShow) override;
    void SetIsTouchMode(bool bTouchMode) override;
    bool IsTouchMode() const override;
    void SetIsTouchScrollEnabled(bool bEnable) override;
    bool IsTouchScrollEnabled() const override;
    int GetChildPadding(bool bPixels = false) const override;
    void SetChildPadding(int iPadding, bool bPixels = false) override;

protected:
    void OnItemSettingChanged(Setting setting) override;

private:
    bool IsHeader(CControlUI* pControl) const;
    static bool IsHeaderItem(CControlUI* pControl);
    static IListItemUI* AsListItem(CControlUI* pControl);
    void UpdateColumnCount();
    // Gives the rows from `first` to `last` (inclusive, clamped) their body index.
    void RenumberRows(int first, int last);
    // Places the header items and copies their rectangles into the column rectangles.
    void TakeColumnsFromHeader();
    // Keyboard and wheel selection: selects a candidate only when there is one.
    void SelectCandidate(int iCandidate);
    void DoKeyDown(TEventUI& event);

    bool m_bScrollSelect = false;
    int m_iCurSel = -1;
    CListBodyUI* m_pList = nullptr;
    CListHeaderUI* m_pHeader = nullptr;
};

// The scrolling part of a list: lays the rows out at least as wide as the header, tells the list's
// window about changes ("listupdated") and scrolling ("listscroll"), and hands its events to the list.
class CListBodyUI : public CVerticalLayoutUI
{
public:
    explicit CListBodyUI(CListUI* pOwner);

    bool Add(CControlUI* pControl) override;
    bool AddAt(CControlUI* pControl, int iIndex) override;
    bool Remove(CControlUI* pControl) override;
    bool RemoveAt(int iIndex) override;
    void RemoveAll() override;
    void SetPos(RECT rc, bool bPixels = false) override;
    void SetScrollPos(SIZE szPos, bool bPixels = false) override;
    void DoEvent(TEventUI& event) override;

    // 1 after an item was added, 2 after one was removed, 3 after all were removed; reset by layout.
    int GetPendingChange() const;

private:
    RECT WorkingRect(bool bTakeBars) const;
    void ShiftColumns(int dx);
    void UpdateHorizontalBar(RECT& rcWork, int cxNeeded);

    CListUI* m_pOwner;
    int m_iPendingChange = 0;
};

} // namespace UiKit
