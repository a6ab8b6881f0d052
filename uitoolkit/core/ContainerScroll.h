#pragma once

// The scrolling a container owns: its vertical and horizontal bars (made, attached, placed, hit-tested
// and painted), the position and range they hold, the line, page and end steps with the keys and the
// wheel that ask for them, a step's one joined invalidation, and touch dragging with its fling.
//
// The container forwards its scrolling operations here. Whatever the part asks of the container goes
// through the container's own operations (position, steps, showing the bar, enabling the bars, laying
// out), so a class that overrides one of them still takes part as it always did.

#include "uitoolkit/core/ControlUI.h"

namespace UiKit
{

class CContainerUI;
class CScrollBarUI;

// The container's fling timer (a manager timer of the container).
const UINT TOUCH_SCROLL_TIMER_ID = 0x7F00;

class CContainerScroll
{
public:
    enum class Step
    {
        LineBack,
        LineForward,
        PageBack,
        PageForward,
        Start,
        End,
    };

    explicit CContainerScroll(CContainerUI& owner);
    ~CContainerScroll();
    CContainerScroll(const CContainerScroll&) = delete;
    CContainerScroll& operator=(const CContainerScroll&) = delete;

    // --- the bars
    CScrollBarUI* VerticalBar() const { return m_pVertical; }
    CScrollBarUI* HorizontalBar() const { return m_pHorizontal; }
    // Deletes a bar that is not wanted, makes a missing one that is (with the manager's default list).
    void EnableBars(bool bVertical, bool bHorizontal);
    void AttachBars(CPaintManagerUI* pManager, bool bInit);
    void SetBarsMouseEnabled(bool bEnable);
    // The first bar's answer to FindControl, the vertical bar's first.
    CControlUI* FindInBars(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags) const;
    // rc less the fixed width of a visible vertical bar and the fixed height of a visible horizontal one.
    RECT LessShownBars(RECT rc) const;
    void PaintBars(HDC hDC, const RECT& rcPaint) const;
    // Places the bars beside the client rectangle rc and shows, hides and sizes the vertical one for
    // the content height a layout needed, laying the container out again where that changes its area.
    void PlaceBars(RECT rc, int cyRequired);
    void SetVerticalFloat(bool bFloat) { m_bFloatVertical = bFloat; }
    void ShowVertical(bool bShow);

    // --- markup
    // "vscrollbar": remembered as whether a drag shows the vertical bar.
    void ApplyVerticalBarAttribute(bool bShow);
    // "vscrollbarstyle" and "hscrollbarstyle": the bar is made as needed and takes the list.
    void ApplyBarStyle(bool bVertical, LPCWSTR pstrList);

    // --- position (pixels): each axis from its bar while that bar is visible, else 0
    SIZE Pos() const;
    SIZE Range() const;
    // Moves the visible bars, then every placed child by what they moved, in one invalidation.
    void MoveTo(SIZE szPos);
    void Scroll(bool bVertical, Step step);
    // A key or wheel step while a bar is visible and enabled (the vertical one first): true when taken.
    // A wheel step toward an end the container is at already is not taken: it goes on to the container
    // around it.
    bool TakeStepEvent(const TEventUI& event);

    // --- touch
    void SetTouchMode(bool bTouchMode);
    bool IsTouchMode() const { return m_bTouchMode; }
    void SetTouchScroll(bool bEnable);
    bool IsTouchScrollEnabled() const { return m_bTouchScroll || m_bTouchMode; }
    void AttachTouchHandler(CControlUI* pControl);
    void DetachTouchHandler(CControlUI* pControl);
    // In touch mode the container starts with a hidden vertical bar.
    void InitTouchMode();
    void FlingStep();
    void StopFlingTimer();

private:
    int StepSize(bool bVertical, Step step) const;
    // Whether a line step back (forward) finds the container at its start (end) already.
    bool IsAtEnd(bool bVertical, Step step) const;
    void ScrollBy(int dx, int dy);
    int PageHeight() const;
    int PageWidth() const;
    bool IsVerticalShown() const;
    void RelayOut();
    CPaintManagerUI* Manager() const;

    bool OnItemEvent(void* pParam);
    void TouchDown(POINT pt);
    void TouchMove(POINT pt);
    void TouchUp();
    void StopFling(bool bRaiseEnd);

    CContainerUI& m_owner;
    CScrollBarUI* m_pVertical = nullptr;
    CScrollBarUI* m_pHorizontal = nullptr;
    POINT m_ptPress = {0, 0};
    SIZE m_szPressScrollPos = {0, 0};
    SIZE m_szLastScrollPos = {0, 0};
    DWORD m_dwLastTick = 0;
    int m_nVelocity = 0;
    bool m_bFloatVertical = false;
    // Set while PlaceBars lays the container out again after showing the vertical bar.
    bool m_bScrollProcess = false;
    bool m_bTouchMode = false;
    bool m_bTouchScroll = false;
    bool m_bTouchDown = false;
    bool m_bShowVerticalWhileDragging = false;
};

} // namespace UiKit
