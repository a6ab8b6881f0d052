/*
 * Declares the scroll bar control: its range, position and line step, the rectangles and states of
 * the two arrow buttons and the thumb, and a table of part images. The table holds one string per
 * part and per image state. It is filled through SetPartImage or the twenty one-line setters that
 * forward to it, and DrawPartImage reads it back when painting. Presses and the repeat timer reach
 * private helpers that step a line or a page back or forward. A drag of the thumb is held by a
 * press capture bound to the thumb's state field.
 */
#pragma once

// The skinned scroll bar: two arrow buttons, a thumb, a rail image on the thumb and a background, each
// with normal, hot, pushed and disabled images. A bar owned by a container drives the container's
// scrolling; a bar without owner moves its own position and sends "scroll".

#include "uitoolkit/core/ControlUI.h"
#include "uitoolkit/core/PressCapture.h"

namespace UiKit
{

class CContainerUI;

class CScrollBarUI : public CControlUI
{
public:
    CScrollBarUI();

    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    void SetPos(RECT rc, bool bPixels = false) override;
    void SetVisible(bool bVisible = true) override;
    void SetEnabled(bool bEnable = true) override;
    void SetFocus() override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;

    CContainerUI* GetOwner() const;
    void SetOwner(CContainerUI* pOwner);
    bool IsHorizontal() const;
    void SetHorizontal(bool bHorizontal = true);
    int GetScrollRange(bool bPixels = false) const;
    void SetScrollRange(int nRange, bool bPixels = false);
    int GetScrollPos(bool bPixels = false) const;
    void SetScrollPos(int nPos, bool bPixels = false);
    int GetLineSize(bool bPixels = false) const;
    void SetLineSize(int nSize, bool bPixels = false);
    bool GetShowButton1() const;
    void SetShowButton1(bool bShow);
    bool GetShowButton2() const;
    void SetShowButton2(bool bShow);
    bool IsShown() const;
    void SetShow(bool bShow);
    bool IsNeeded() const;
    void SetNeeded(bool bNeeded);

    const RECT& GetButton1Rect() const;
    const RECT& GetButton2Rect() const;
    const RECT& GetThumbRect() const;
    UINT GetButton1State() const;
    UINT GetButton2State() const;
    UINT GetThumbState() const;

    // The four images of each part, indexed by state: normal, hot, pushed, disabled.
    enum Part { PartButton1, PartButton2, PartThumb, PartRail, PartBk, PartCount };
    // Each enumerator doubles as an index into m_images, and the Count members size its two
    // dimensions, so a new part or state must go before its Count member.
    enum ImageState { ImageNormal, ImageHot, ImagePushed, ImageDisabled, ImageStateCount };
    // Part and state pick one cell of m_images, twenty in all: five parts by four states.
    LPCWSTR GetPartImage(Part part, ImageState state) const;
    void SetPartImage(Part part, ImageState state, LPCWSTR pStrImage);

    // Each setter is a fixed pair of indices handed to SetPartImage, with no logic of its own.
    void SetButton1NormalImage(LPCWSTR s) { SetPartImage(PartButton1, ImageNormal, s); }
    void SetButton1HotImage(LPCWSTR s) { SetPartImage(PartButton1, ImageHot, s); }
    void SetButton1PushedImage(LPCWSTR s) { SetPartImage(PartButton1, ImagePushed, s); }
    void SetButton1DisabledImage(LPCWSTR s) { SetPartImage(PartButton1, ImageDisabled, s); }
    void SetButton2NormalImage(LPCWSTR s) { SetPartImage(PartButton2, ImageNormal, s); }
    void SetButton2HotImage(LPCWSTR s) { SetPartImage(PartButton2, ImageHot, s); }
    void SetButton2PushedImage(LPCWSTR s) { SetPartImage(PartButton2, ImagePushed, s); }
    void SetButton2DisabledImage(LPCWSTR s) { SetPartImage(PartButton2, ImageDisabled, s); }
    void SetThumbNormalImage(LPCWSTR s) { SetPartImage(PartThumb, ImageNormal, s); }
    void SetThumbHotImage(LPCWSTR s) { SetPartImage(PartThumb, ImageHot, s); }
    void SetThumbPushedImage(LPCWSTR s) { SetPartImage(PartThumb, ImagePushed, s); }
    void SetThumbDisabledImage(LPCWSTR s) { SetPartImage(PartThumb, ImageDisabled, s); }
    void SetRailNormalImage(LPCWSTR s) { SetPartImage(PartRail, ImageNormal, s); }
    void SetRailHotImage(LPCWSTR s) { SetPartImage(PartRail, ImageHot, s); }
    void SetRailPushedImage(LPCWSTR s) { SetPartImage(PartRail, ImagePushed, s); }
    void SetRailDisabledImage(LPCWSTR s) { SetPartImage(PartRail, ImageDisabled, s); }
    void SetBkNormalImage(LPCWSTR s) { SetPartImage(PartBk, ImageNormal, s); }
    void SetBkHotImage(LPCWSTR s) { SetPartImage(PartBk, ImageHot, s); }
    void SetBkPushedImage(LPCWSTR s) { SetPartImage(PartBk, ImagePushed, s); }
    void SetBkDisabledImage(LPCWSTR s) { SetPartImage(PartBk, ImageDisabled, s); }

    static const UINT kRepeatTimerId = 10;

private:
    void LayOutParts();
    bool IsPartShown(int index) const;
    void OnPress(POINT pt);
    void OnTimer();
    void LineBack();
    void LineForward();
    void PageBack();
    void PageForward();
    void SendScrollIfOwnerless();
    // Draws the first image that draws among the state's images of a part; images that fail are cleared.
    bool DrawPartImage(HDC hDC, Part part, UINT state, const RECT* prcPart);
    int Along(POINT pt) const;
    int Start(const RECT& rc) const;
    int End(const RECT& rc) const;

    // A new bar is vertical, with range 100, position 0 and a line step of 8.
    bool m_bHorizontal = false;
    int m_nRange = 100;
    int m_nScrollPos = 0;
    int m_nLineSize = 8;
    CContainerUI* m_pOwner = nullptr;
    int m_nLastScrollPos = 0;
    int m_nLastScrollOffset = 0;
    int m_nScrollRepeatDelay = 0;
    // Rows by Part, columns by ImageState.
    CUiString m_images[PartCount][ImageStateCount];
    // Either arrow button can be hidden on its own; both show on a new bar.
    bool m_bShowButton1 = true;
    RECT m_rcButton1 = {0, 0, 0, 0};
    UINT m_uButton1State = 0;
    bool m_bShowButton2 = true;
    RECT m_rcButton2 = {0, 0, 0, 0};
    UINT m_uButton2State = 0;
    RECT m_rcThumb = {0, 0, 0, 0};
    // Declared before m_thumbPress, which is built from a reference to it; members initialize in
    // declaration order, so this must stay above it.
    UINT m_uThumbState = 0;
    // The drag of the thumb, pushed while it lasts.
    CPressCapture m_thumbPress{m_uThumbState};
    CUiString m_sImageModify;
    bool m_bShow = true;
    bool m_bNeeded = true;
};

} // namespace UiKit
