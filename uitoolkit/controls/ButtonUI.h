#pragma once

// A label that reacts to the mouse and the keyboard: a state word (focused, disabled, hot, pushed,
// captured) picks its background colour, images and text colour, and a completed click or the release
// of Return or Space (Down for a drop-down button) activates it with "click".

#include "uitoolkit/controls/LabelUI.h"
#include "uitoolkit/controls/StateLooks.h"
#include "uitoolkit/core/PressCapture.h"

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
    // Sets one of the images of a set of looks and repaints.
    void SetLookImage(CUiString& image, LPCWSTR value);
    // The background colour given, or the label's where it is 0.
    void PaintLookBkColor(HDC hDC, DWORD color);
    // The text in the colour and font the looks give for the state, else the label's.
    void PaintLookText(HDC hDC, const CStateLooks& looks);

    UINT m_uButtonState = 0;
    // Holds CTRLSTATE_PUSHED with the capture; the pushed bit follows the mouse in and out.
    CPressCapture m_press{m_uButtonState};
    CStateLooks m_looks;
    bool m_bShowHandCursor = false;
    CUiString m_sForeStatusImage;
    bool m_bDropdownButton = false;
};

} // namespace UiKit
