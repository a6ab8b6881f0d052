#pragma once

// Single-control rows of lists and combo boxes. CListElementUI is their base (index, selection, hover,
// owner, background); CListLabelElementUI shows the control's text; CListTextElementUI shows one text
// per column of the owning list, optionally marked up with links.

#include "uitoolkit/controls/ListInterfaces.h"
#include "uitoolkit/controls/ListRowState.h"
#include "uitoolkit/core/ControlUI.h"

#include <memory>
#include <vector>

namespace UiKit
{

class CListElementUI : public CListRowUI<CControlUI>
{
public:
    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    // A row of a combo box's drop list is accessible as such, a row of a list as a list row.
    CAccProxyObject* GetAccProxyObject() override;
    void DoEvent(TEventUI& event) override;

    void DrawItemBk(HDC hDC, const RECT& rcItem);
};

class CListLabelElementUI : public CListElementUI
{
public:
    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    void DoEvent(TEventUI& event) override;
    SIZE EstimateSize(SIZE szAvailable) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    void DrawItemText(HDC hDC, const RECT& rcItem, bool bPlain = false) override;

protected:
    // The row height for its owner's item font and padding (0 without manager or owner).
    int EstimateRowHeight();
};

class CListTextElementUI : public CListLabelElementUI
{
public:
    static const int kMaxLinks = 8;

    CListTextElementUI();

    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    UINT GetControlFlags() const override;
    void SetOwner(CControlUI* pOwner) override;
    void DoEvent(TEventUI& event) override;
    SIZE EstimateSize(SIZE szAvailable) override;
    void DrawItemText(HDC hDC, const RECT& rcItem, bool bPlain = false) override;

    using CListLabelElementUI::GetText;
    using CListLabelElementUI::SetText;
    // The text of a column, or null when the column has none.
    LPCWSTR GetText(int iColumn) const;
    void SetText(int iColumn, LPCWSTR pstrText);
    int GetLinkCount() const;
    RECT GetLinkRect(int iLink) const;
    CUiString GetLinkText(int iLink) const;

protected:
    int LinkAt(POINT pt) const;

    // The links found by the last paint; their slots are made by the first paint with markup, so that
    // long lists of plain rows stay small.
    struct LinkSlots
    {
        RECT rects[kMaxLinks] = {};
        CUiString texts[kMaxLinks];
    };
    int m_nLinks = 0;
    std::unique_ptr<LinkSlots> m_pLinks;
    int m_nHoverLink = -1;
    IListUI* m_pOwnerList = nullptr;
    // One text per column; a column without text has none (not an empty one). Each text is a block of
    // its own, so that setting a column leaves the other columns' texts where they are.
    std::vector<std::unique_ptr<wchar_t[]>> m_aTexts;
    static const size_t kFirstColumnSlots = 4;
};

} // namespace UiKit
