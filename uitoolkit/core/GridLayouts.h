#pragma once

// Further container layouts: the tile layout (a grid of equal cells), the tab layout (one child shown
// at a time), the child layout (a tree built from another layout) and the flowing layout (children
// placed like words, wrapping to new lines, optionally reporting the height it needs).

#include "uitoolkit/core/ContainerUI.h"
#include "uitoolkit/core/LayoutChain.h"

namespace UiKit
{

class CTileLayoutUI : public CContainerUI
{
public:
    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    CAccProxyObject* GetAccProxyObject() override;
    UINT GetControlFlags() const override;
    void SetPos(RECT rc, bool bPixels = false) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;

    SIZE GetItemSize(bool bPixels = false) const;
    void SetItemSize(SIZE szItem, bool bPixels = false);
    int GetColumns() const;
    void SetColumns(int nCols);

private:
    int RowHeight(int firstIndex, int cellWidth) const;

    SIZE m_szItem = {0, 0};
    int m_nColumns = 1;
};

class CTabLayoutUI : public CContainerUI
{
public:
    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    void SetPos(RECT rc, bool bPixels = false) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    bool Add(CControlUI* pControl) override;
    bool AddAt(CControlUI* pControl, int iIndex) override;
    bool Remove(CControlUI* pControl) override;
    void RemoveAll() override;

    int GetCurSel() const;
    bool SelectItem(int iIndex);
    bool SelectItem(CControlUI* pControl);

private:
    int m_iCurSel = -1;
};

class CChildLayoutUI : public CContainerUI
{
public:
    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    void Init() override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;

    void SetChildLayoutXML(LPCWSTR pstrXml);
    CUiString GetChildLayoutXML() const;
    // The layouts that lead to the markup this layout was made from (the dialog builder sets it): a
    // layout among them is not built again.
    void SetBuiltWithin(const CLayoutChain& chain);

private:
    CUiString m_sXmlFile;
    CLayoutChain m_builtWithin;
};

class CEditStyleLayoutUI : public CContainerUI
{
public:
    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    void SetPos(RECT rc, bool bPixels = false) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    SIZE EstimateSize(SIZE szAvailable) override;
    void SetScrollPos(SIZE szPos, bool bPixels = false) override;
    bool Add(CControlUI* pControl) override;
    bool AddAt(CControlUI* pControl, int iIndex) override;
    bool Remove(CControlUI* pControl) override;
    bool RemoveAt(int iIndex) override;
    void RemoveAll() override;

    void SetSpace(int iSpace, bool bPixels = false);
    int GetSpace(bool bPixels = false) const;
    void SetLineSpace(int iSpace, bool bPixels = false);
    int GetLineSpace(bool bPixels = false) const;
    void SetAutoHeight(bool bAuto);
    bool IsAutoHeight() const;

private:
    // Flows the children in an area of the given width starting at the origin; places them when asked.
    // Returns the height of the lines (line y + line height).
    int Flow(int availableWidth, POINT origin, bool place);

    int m_iSpace = 0;
    int m_iLineSpace = 0;
    bool m_bAutoHeight = true;
};

} // namespace UiKit
