#pragma once

// A label that reacts to the mouse and the keyboard: a state word (focused, disabled, hot, pushed,
// captured) picks its background colour, images and text colour, and a completed click or the release
// of Return or Space (Down for a drop-down button) activates it with "click".

#include "uitoolkit/controls/LabelUI.h"
#include "uitoolkit/controls/StateImages.h"

namespace UiKit
{

class CButtonUI : public CLabelUI
{
public:
    CButtonUI();

    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    CAccProxyObject* GetAccProxyObject() override;
    UINT GetControlFlags() const override;
    bool Activate() override;
    void SetEnabled(bool bEnable = true) override;
    bool IsMsgFocusControlWant(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    SIZE EstimateSize(SIZE szAvailable) override;
    void PaintBkColor(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;
    void PaintBorder(HDC hDC) override;

    virtual void PaintStatusBKImage(HDC hDC);
    virtual void PaintStatusForeImage(HDC hDC);
    virtual void PaintForeImage(HDC hDC);

    UINT GetButtonState() const;
    void SetHotBkColor(DWORD dwColor);
    void SetPushedBkColor(DWORD dwColor);
    void SetFocusedBkColor(DWORD dwColor);
    void SetHotTextColor(DWORD dwColor);
    void SetPushedTextColor(DWORD dwColor);
    void SetFocusedTextColor(DWORD dwColor);
    void SetHotFont(int index);
    int GetHotFont() const;
    void SetShowHandCursor(bool bShow);
    void SetDropdownButton(bool bDropdown);
    bool IsDropdownButton() const;
    void SetNormalImage(LPCWSTR pStrImage);
    void SetHotImage(LPCWSTR pStrImage);
    void SetPushedImage(LPCWSTR pStrImage);
    void SetFocusedImage(LPCWSTR pStrImage);
    void SetDisabledImage(LPCWSTR pStrImage);
    LPCWSTR GetNormalImage() const;

protected:
    bool ContainsPoint(POINT pt) const;

    UINT m_uButtonState = 0;
    DWORD m_dwHotBkColor = 0;
    DWORD m_dwPushedBkColor = 0;
    DWORD m_dwFocusedBkColor = 0;
    DWORD m_dwHotTextColor = 0;
    DWORD m_dwPushedTextColor = 0;
    DWORD m_dwFocusedTextColor = 0;
    CUiString m_sNormalImage;
    CUiString m_sHotImage;
    CUiString m_sHotForeImage;
    CUiString m_sPushedImage;
    CUiString m_sPushedForeImage;
    CUiString m_sFocusedImage;
    CUiString m_sDisabledImage;
    CUiString m_sDisabledForeImage;
    bool m_bShowHandCursor = false;
    int m_iHotFont = -1;
    CUiString m_sForeStatusImage;
    bool m_bDropdownButton = false;
};

} // namespace UiKit
