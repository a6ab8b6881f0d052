#pragma once

// A label that shows a value inside a range as a filled part of its area (a colour and/or a fore image
// growing from the left or from the bottom), with the text drawn over it.

#include "uitoolkit/controls/LabelUI.h"

namespace UiKit
{

class CProgressUI : public CLabelUI
{
public:
    CProgressUI();

    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    CAccProxyObject* GetAccProxyObject() override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    void PaintStatusImage(HDC hDC) override;

    bool IsHorizontal() const;
    void SetHorizontal(bool bHorizontal = true);
    bool IsStretchForeImage() const;
    void SetStretchForeImage(bool bStretch = true);
    int GetMinValue() const;
    void SetMinValue(int nMin);
    int GetMaxValue() const;
    void SetMaxValue(int nMax);
    int GetValue() const;
    void SetValue(int nValue);
    LPCWSTR GetForeImage() const;
    void SetForeImage(LPCWSTR pStrImage);
    DWORD GetForeColor() const;
    void SetForeColor(DWORD dwColor);

protected:
    // Makes the range non-empty (maximum := minimum + 1) and clamps the value into it.
    void NormaliseRange();

    bool m_bHorizontal = true;
    bool m_bStretchForeImage = true;
    int m_nMax = 100;
    int m_nMin = 0;
    int m_nValue = 0;
    CUiString m_sProgressImage;
    CUiString m_sProgressImageModify;
    DWORD m_dwForeColor = 0;
};

} // namespace UiKit
