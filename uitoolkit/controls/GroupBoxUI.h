#pragma once

// A container that frames its children: the background image is the frame, and the control's text is
// a caption drawn over it, the frame left out behind the caption so that its line is interrupted there.

#include "uitoolkit/core/ContainerUI.h"

namespace UiKit
{

class CGroupBoxUI : public CContainerUI
{
public:
    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    void PaintBkImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    RECT GetTextPadding(bool bPixels = false) const;
    void SetTextPadding(RECT rc, bool bPixels = false);
    UINT GetTextStyle() const;
    void SetTextStyle(UINT uStyle);
    DWORD GetTextColor() const;
    void SetTextColor(DWORD dwColor);
    int GetFont() const;
    void SetFont(int index);

    // Where the caption stands: the caption area less nothing, sized to the measured text. Empty
    // without text or manager.
    RECT CaptionBox(HDC hDC) const;

private:
    RECT CaptionArea() const;

    RECT m_rcTextPadding = {0, 0, 0, 0};
    UINT m_uTextStyle = 0;
    DWORD m_dwTextColor = 0;
    int m_iFont = -1;
};

} // namespace UiKit
