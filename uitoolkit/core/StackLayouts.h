#pragma once

// Layouts that stack their children: the vertical layout from top to bottom and the horizontal one from
// left to right. Fixed sizes are taken first and the space left is shared among the children without a
// size; an optional separator band lets the user drag the layout's own height (width).

#include "uitoolkit/core/ContainerUI.h"
#include "uitoolkit/core/PressCapture.h"

namespace UiKit
{

enum VL_ALIGN
{
    VL_ALIGN_LEFT = 0,
    VL_ALIGN_CENTER = 1,
    VL_ALIGN_RIGHT = 2,
};

enum HL_ALIGN
{
    HL_ALIGN_TOP = 0,
    HL_ALIGN_CENTER = 1,
    HL_ALIGN_BOTTOM = 2,
};

// What the two stacking layouts share: the separator band along their main axis, with which the user
// drags the layout's own height (vertical) or width (horizontal), previewed or applied at once.
class CSeparatedLayoutUI : public CContainerUI
{
public:
    UINT GetControlFlags() const override;
    void DoEvent(TEventUI& event) override;
    void DoPostPaint(HDC hDC, const RECT& rcPaint) override;

    void SetSepImmMode(bool bImmediately);
    bool IsSepImmMode() const;
    RECT GetThumbRect(bool bUseNew = false) const;

protected:
    explicit CSeparatedLayoutUI(bool bAlongX);
    // The layout of both stacking layouts, one algorithm along either axis: children without a size
    // along the axis share the space the others leave; across it every child takes its fixed size,
    // else the whole client area less its padding, placed by the alignment (0 at the start, 1
    // centred, 2 at the end).
    void StackChildren(int align);

    int m_iSepSize = 0;
    UINT m_uButtonState = 0;
    // The drag of the separator band.
    CPressCapture m_press{m_uButtonState};
    RECT m_rcNewPos = {0, 0, 0, 0};
    bool m_bImmMode = false;

private:
    // Moves the dragged edge of the new rectangle; false when the move is ignored.
    bool DragTo(POINT pt);

    const bool m_bAlongX;
};

class CVerticalLayoutUI : public CSeparatedLayoutUI
{
public:
    CVerticalLayoutUI();
    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    void SetPos(RECT rc, bool bPixels = false) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;

    void SetAlign(VL_ALIGN align);
    VL_ALIGN GetAlign() const;
    void SetSepHeight(int iHeight);
    int GetSepHeight() const;

protected:
    VL_ALIGN m_align = VL_ALIGN_LEFT;
};

class CHorizontalLayoutUI : public CSeparatedLayoutUI
{
public:
    CHorizontalLayoutUI();
    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    void SetPos(RECT rc, bool bPixels = false) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;

    void SetAlign(HL_ALIGN align);
    HL_ALIGN GetAlign() const;
    void SetSepWidth(int iWidth);
    int GetSepWidth() const;

protected:
    HL_ALIGN m_align = HL_ALIGN_TOP;
};

} // namespace UiKit
