#pragma once

// What every row of a list or combo box keeps and does the same way, whether the row is a single
// control or a container: its index, selection, hover state and owner; painting its background from
// the owner's settings; reporting clicks, taps and activation. The row classes hold one and forward.

#include "support/Log.h"
#include "uitoolkit/controls/ListInterfaces.h"
#include "uitoolkit/core/ControlUI.h"

#include <cwchar>

namespace UiKit
{

class CListRowState
{
public:
    explicit CListRowState(CControlUI& row) : m_row(row) {}
    CListRowState(const CListRowState&) = delete;
    CListRowState& operator=(const CListRowState&) = delete;

    int GetIndex() const { return m_iIndex; }
    void SetIndex(int iIndex) { m_iIndex = iIndex; }
    IListOwnerUI* GetOwner() const { return m_pOwner; }
    // The owner becomes the control's "IListOwner" interface (none for null).
    void SetOwner(CControlUI* pOwner);
    TListInfoUI* GetInfo() const;
    bool IsUseInComboBox() const;
    bool IsUseInNormalList() const;

    bool IsSelected() const { return m_bSelected; }
    // False for a disabled row; selecting tells the owner.
    bool Select(bool bSelect);
    bool IsHovered() const { return (m_uButtonState & CTRLSTATE_HOT) != 0; }
    bool Hover(bool bHover);
    bool IsSelectable() const { return m_row.IsVisible() && m_row.IsEnabled(); }
    // After the row's visibility changed: a hidden selected row gives up the selection.
    void AfterVisibilityChange();
    void AfterEnabledChange();
    // After the base Activate succeeded: "itemactivate".
    void NotifyActivated();
    DWORD GetItemBkColor() const { return m_dwItemBkColor; }
    void SetItemBkColor(DWORD dwColor);

    // Invalidates the part of the row its parent's client area and every further ancestor show.
    void Invalidate();
    // Background colour, state image, background image and separator line from the owner's settings.
    // lineInset: how far above the bottom the line runs.
    void DrawItemBk(HDC hDC, const RECT& rcItem, int lineInset);
    // The text colour for the row's state; plain leaves out the hot and selected colours.
    DWORD TextColor(bool bPlain) const;

    // Hover, click and tap handling shared by single-control and container rows; true when the event
    // was consumed.
    bool DoPointerEvent(TEventUI& event);
    // Double click and Return: activate. True when consumed.
    bool DoActivationEvent(TEventUI& event);
    // Gives the event to the owner; false without owner (the row then handles it itself).
    bool ForwardToOwner(TEventUI& event);

private:
    bool IsParentTouchScrolling() const;
    void Click();

    CControlUI& m_row;
    int m_iIndex = -1;
    bool m_bSelected = false;
    UINT m_uButtonState = 0;
    IListOwnerUI* m_pOwner = nullptr;
    DWORD m_dwItemBkColor = 0;
    DWORD m_dwButtonDownTick = 0;
    bool m_bPressRecorded = false;
};

} // namespace UiKit

namespace UiKit
{

// A row class over a control or a container: the owner's row interface, answered by a CListRowState.
template <class TBase> class CListRowUI : public TBase, public IListItemUI
{
public:
    CListRowUI() : m_row(*this) {}

    LPVOID GetInterface(LPCWSTR pstrName) override
    {
        if (pstrName && wcscmp(pstrName, UiInterface::kListItem) == 0)
            return static_cast<IListItemUI*>(this);
        return TBase::GetInterface(pstrName);
    }
    UINT GetControlFlags() const override { return CTRLFLAG_WANTRETURN; }
    bool Activate() override
    {
        CAutoFunTrace trace(L"CListRowUI::Activate");
        if (!TBase::Activate())
            return false;
        m_row.NotifyActivated();
        return true;
    }
    void SetVisible(bool bVisible = true) override
    {
        TBase::SetVisible(bVisible);
        m_row.AfterVisibilityChange();
    }
    void SetEnabled(bool bEnable = true) override
    {
        TBase::SetEnabled(bEnable);
        m_row.AfterEnabledChange();
    }
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override
    {
        // Any value selects: the markup only ever names the rows that start selected.
        if (wcscmp(pstrName, L"selected") == 0)
            Select(true);
        else
            TBase::SetAttribute(pstrName, pstrValue);
    }

    int GetIndex() const override { return m_row.GetIndex(); }
    void SetIndex(int iIndex) override { m_row.SetIndex(iIndex); }
    IListOwnerUI* GetOwner() override { return m_row.GetOwner(); }
    void SetOwner(CControlUI* pOwner) override { m_row.SetOwner(pOwner); }
    bool IsSelected() const override { return m_row.IsSelected(); }
    bool Select(bool bSelect = true) override { return m_row.Select(bSelect); }
    bool IsExpanded() const override { return false; }
    bool Expand(bool = true) override { return false; }
    void DrawItemText(HDC, const RECT&, bool = false) override {}
    bool IsItemHovered() const override { return m_row.IsHovered(); }
    bool HoverItem(bool bHover = true) override { return m_row.Hover(bHover); }
    bool IsSelectable() const override { return m_row.IsSelectable(); }
    void SetItemBkColor(DWORD dwColor) override { m_row.SetItemBkColor(dwColor); }
    DWORD GetItemBkColor() const { return m_row.GetItemBkColor(); }
    bool IsUseInComboBox() const { return m_row.IsUseInComboBox(); }
    bool IsUseInNormalList() const { return m_row.IsUseInNormalList(); }

protected:
    CListRowState m_row;
};

} // namespace UiKit
