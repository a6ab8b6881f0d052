#pragma once

// The toolkit's text control and the base of every text-bearing control: draws the control's text in a
// skin font and colour, with DrawText style flags and an inner padding, as plain or marked-up text,
// and can size its width to the text.

#include "uitoolkit/core/ControlUI.h"

#include <string>

namespace UiKit
{

class CLabelUI : public CControlUI
{
public:
    CLabelUI();

    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    CAccProxyObject* GetAccProxyObject() override;
    void SetText(LPCWSTR pstrText) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    SIZE EstimateSize(SIZE szAvailable) override;
    void PaintText(HDC hDC) override;
    void PaintBorder(HDC hDC) override;

    void SetTextStyle(UINT uStyle);
    UINT GetTextStyle() const;
    void SetTextColor(DWORD dwTextColor);
    DWORD GetTextColor() const;
    void SetDisabledTextColor(DWORD dwTextColor);
    DWORD GetDisabledTextColor() const;
    void SetFont(int index);
    int GetFont() const;
    RECT GetTextPadding(bool bPixels = false) const;
    void SetTextPadding(RECT rc, bool bPixels = false);
    bool IsShowHtml() const;
    void SetShowHtml(bool bShowHtml = true);
    bool GetAutoWidth() const;
    void SetAutoWidth(bool bAutoWidth);
    void ApplyAutoWidth();
    std::wstring GetDisplayText() const;

protected:
    // Fills unset colours from the manager's defaults and keeps them.
    void TakeDefaultColors();
    RECT TextRect() const;
    SIZE EstimateWithMargin(int margin);
    // Plain text in the font and the label's style, or marked-up text in htmlStyle.
    void DrawLabelText(HDC hDC, DWORD color, int font, UINT htmlStyle);

    DWORD m_dwTextColor = 0;
    DWORD m_dwDisabledTextColor = 0;
    int m_iFont = -1;
    UINT m_uTextStyle = DT_VCENTER | DT_NOPREFIX;
    RECT m_rcTextPadding = {0, 0, 0, 0};
    bool m_bShowHtml = false;
    bool m_bAutoWidth = false;
};

} // namespace UiKit
