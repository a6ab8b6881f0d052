#pragma once

// A progress bar with a draggable thumb, moved by the mouse, the wheel or the arrow keys; every change
// made by the user is reported as "valuechanged".

#include "uitoolkit/controls/ProgressUI.h"
#include "uitoolkit/core/PressCapture.h"

namespace UiKit
{

class CSliderUI : public CProgressUI
{
public:
    CSliderUI();

    LPCWSTR GetClass() const override;
    UINT GetControlFlags() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    CAccProxyObject* GetAccProxyObject() override;
    void SetEnabled(bool bEnable = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintBorder(HDC hDC) override;

    int GetChangeStep(bool bPixels = false) const;
    void SetChangeStep(int step, bool bPixels = false);
    void SetThumbSize(SIZE szXY, bool bPixels = false);
    RECT GetThumbRect(bool bPixels = false) const;
    void SetThumbImage(LPCWSTR pStrImage);
    void SetThumbHotImage(LPCWSTR pStrImage);
    void SetThumbPushedImage(LPCWSTR pStrImage);
    bool IsEditable() const;
    void SetEditable(bool bEditable);
    UINT GetButtonState() const;

private:
    bool IsActive() const;
    int Range() const;
    int GetDeviation() const;
    // The value a point on the track stands for; false when the track has no room to move the thumb.
    bool ValueAt(POINT pt, int& value) const;
    // Reports "valuechanged"; false when a handler took the slider away.
    bool ReportChange();

    SIZE m_szThumb;
    UINT m_uButtonState = 0;
    // The drag of the thumb.
    CPressCapture m_press{m_uButtonState};
    int m_nStep;
    CUiString m_sThumbImage;
    CUiString m_sThumbHotImage;
    CUiString m_sThumbPushedImage;
    CUiString m_sThumbImageModify;
    bool m_bEditable = true;
};

} // namespace UiKit
