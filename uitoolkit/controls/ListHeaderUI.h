#pragma once

// The column header of a list: a horizontal layout of header items. Each item paints a state image, a
// text and a separator image, reports presses as "headerclick" and lets the user change its width by
// dragging its separator strip. The list takes the items' rectangles as its columns.

#include "uitoolkit/controls/StateImages.h"
#include "uitoolkit/core/PressCapture.h"
#include "uitoolkit/core/StackLayouts.h"

namespace UiKit
{

class CListHeaderUI : public CHorizontalLayoutUI
{
public:
    CListHeaderUI();

    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    // Height: the fixed height, else the tallest item and at least the default font plus 6; width: the
    // sum of all items' widths (hidden ones included). Pixels.
    SIZE EstimateSize(SIZE szAvailable) override;
};

// While it lives, the items of a hidden header count as visible, so that the header can place them and
// the list can take their rectangles as its columns.
class CHeaderItemsShown
{
public:
    explicit CHeaderItemsShown(CListHeaderUI* header);
    CHeaderItemsShown(const CHeaderItemsShown&) = delete;
    CHeaderItemsShown& operator=(const CHeaderItemsShown&) = delete;
    ~CHeaderItemsShown();

private:
    void Lend(bool visible);

    CListHeaderUI* m_header;
    bool m_lend;
};

class CListHeaderItemUI : public CControlUI
{
public:
    CListHeaderItemUI();

    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    UINT GetControlFlags() const override;
    void SetEnabled(bool bEnable = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    SIZE EstimateSize(SIZE szAvailable) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    bool IsDragable() const;
    void SetDragable(bool bDragable);
    // Pixels: positive, a strip at the right edge; negative, a strip of the absolute width at the left.
    int GetSepWidth() const;
    void SetSepWidth(int iWidth);
    UINT GetTextStyle() const;
    void SetTextStyle(UINT uStyle);
    DWORD GetTextColor() const;
    void SetTextColor(DWORD dwTextColor);
    RECT GetTextPadding(bool bPixels = false) const;
    void SetTextPadding(RECT rc, bool bPixels = false);
    int GetFont() const;
    void SetFont(int index);
    bool IsShowHtml() const;
    void SetShowHtml(bool bShowHtml = true);
    LPCWSTR GetNormalImage() const;
    void SetNormalImage(LPCWSTR pStrImage);
    LPCWSTR GetHotImage() const;
    void SetHotImage(LPCWSTR pStrImage);
    LPCWSTR GetPushedImage() const;
    void SetPushedImage(LPCWSTR pStrImage);
    LPCWSTR GetFocusedImage() const;
    void SetFocusedImage(LPCWSTR pStrImage);
    LPCWSTR GetSepImage() const;
    void SetSepImage(LPCWSTR pStrImage);
    UINT GetButtonState() const;

    // The separator strip over the item's full height.
    RECT GetThumbRect() const;

protected:
    // The separator strip widened by 4 pixels towards the item's inside: where presses start a drag.
    RECT GetHitStrip() const;
    void DragSeparator(POINT pt);
    void RelayOutHeader();

    bool m_bDragable = true;
    UINT m_uButtonState = 0;
    // The drag of the separator.
    CPressCapture m_press{m_uButtonState};
    int m_iSepWidth = 4;
    DWORD m_dwTextColor = 0;
    int m_iFont = -1;
    UINT m_uTextStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    bool m_bShowHtml = false;
    RECT m_rcTextPadding = {0, 0, 0, 0};
    // Normal, hot, pushed and focused.
    CStateImages m_images;
    CUiString m_sSepImage;
    CUiString m_sSepImageModify;
};

} // namespace UiKit
